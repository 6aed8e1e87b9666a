#pragma once
// The item details view as data: what every control of the view page and the merge page shows
// for the selected item, keyed by the control's name (the position, size and field panels, the
// twelve memos, the seven type combo boxes, ErrorLabel), and the mouse-up on an item grid row
// that selects an item, fills the view, draws its masks and renders its previews. The windows
// only bind this content to their widgets by name; the CLI prints it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/ItemRecord.h"
#include "core/StringGrid.h"
#include "core/Text.h"
#include "graphics/MaskPictures.h"

namespace gw {

class Workspace;
struct TTextLists;

struct TItemDetails {
    // Every panel of the view by name: its caption ("" when empty).
    std::map<std::string, std::string, std::less<>> captions;
    // Every memo by name: its lines.
    std::map<std::string, TextList, std::less<>> memos;
    // Every type combo box by name: the selected line, -1 when none is selected.
    std::map<std::string, int, std::less<>> combos;
    bool errorLabelVisible = false;

    // The caption of a panel of the view; a name that is no panel of it is a program fault
    // (std::logic_error).
    std::string& Caption(std::string_view name);
    const std::string& Caption(std::string_view name) const;
    TextList& Memo(std::string_view name);
    const TextList& Memo(std::string_view name) const;
    int& Combo(std::string_view name);
    int Combo(std::string_view name) const;
};

// The view of a freshly created window: every caption empty, every memo empty, no line
// selected, ErrorLabel hidden.
TItemDetails FreshItemDetails();

// A single as the view shows it: rounded to `precision` significant digits and written with
// `digits` decimals and the given decimal separator; a value with more integer digits than
// the precision is written in scientific notation ("1.5E12"). NaN and infinities are "NAN",
// "INF" and "-INF".
std::string FormatSingle(double value, int precision, int digits, std::string_view separator);

// Empties the view: every caption, memo and type selection that belongs to an item. The type
// boxes go back to line 0 ("-", no type) and ErrorLabel is hidden.
void ClearItemDetails(TItemDetails& view);

// Fills the view from the item: ClearItemDetails, then every control the item's chunks give a
// value. Without an item the view is emptied and the ID panels say "None". Singles are
// written with the decimal separator given.
void ShowItemDetails(TItemDetails& view, const TItemRecord* item, const TTextLists& texts,
                     std::string_view separator = ".");

// The merge page for one graphics group (g 0 normal, 1 shadow, 2 effects): its zoom-0 block
// list in MergeMemo and its layout of c rows and r columns of cells.
void ShowMergeLayout(TItemDetails& view, int g, const TGraphicsGroup& group);

// The whole view after a mouse-up on the row of `item` in the grid of render mode `mode` (0,
// 3 or 6): the details when HEAD Byte1 is above 0, an empty view otherwise, and PalIDPanel
// with the colour table id the group's palette slot picks (unchanged when the item has no
// COLORS chunk or the slot is above 5).
TItemDetails ItemDetails(const TItemDetails& previous, const TItemRecord* item, int mode,
                         const TTextLists& texts, std::string_view separator = ".");

// What the item view holds besides its widgets: the content of its controls and the pictures
// of its five paint boxes with the colours they are drawn in.
struct TItemView {
    TItemDetails details = FreshItemDetails();
    TMaskBoxes maskBoxes;
    TMaskColours maskColours;
    std::string decimalSeparator = ".";
    // How many selections have filled the details (an item's, or the empty view).
    int64_t selections = 0;
};

// The masks, the height map and the connection picture of the item into the paint boxes; a
// picture the item does not have is cleared. Without an item, or for an item shown empty
// (HEAD Byte1 0), every box is cleared.
void ShowItemPictures(TItemView& view, const TItemRecord* item);

// How a mouse-up on an item grid ended.
enum class TGridSelection {
    Ignored,   // the container is being opened: nothing changed
    NoRow,     // the title row or no row: only shownBlockCount was reset
    NoItem,    // the row's ID names no item: the view is emptied, its ID panels say "None"
    Shown,     // the item is shown; it has no COLORS chunk or its colour table does not exist
    Rendered,  // the item is shown and its previews are rendered
};

// EffectsGridMouseUp: the mouse-up on row `row` of the item grid of render mode `mode` (0
// AnlagenGrid, 3 ShadowsGrid, 6 EffectsGrid). Stops the effect animation, selects the row's
// item, fills view, draws its pictures, chooses the colour table of the mode's group and
// renders that group's previews (no files). Previews of another item never stay: without
// previews every preview cell is hidden. A palette slot above 5 ends with a RangeError after
// the details and pictures are shown; a column-0 text that is no number with a
// ConversionError.
TGridSelection EffectsGridMouseUp(Workspace& ws, TItemView& view, int mode, int row);

// The grid of a render mode: AnlagenGrid (0), ShadowsGrid (3), EffectsGrid (any other).
const TStringGrid& ItemGridOf(const Workspace& ws, int mode);

}  // namespace gw

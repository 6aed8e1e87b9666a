#pragma once
// The 43 grids of the BGruppen.dat page as plain string tables, their filling from the data
// set, the help texts, and the editing rules. The GUI shows these tables and runs the input
// dialog; every decision about cells, data and memo lines is taken here.
//
// The page's handlers, in core calls (bg.bgruppen.grids and bg.bgruppen.BGruppenMemo are shown
// after each):
//   showing the window     FillBGruppenGrids(bg, 1)
//   a mouse-up on a cell   BGruppenGridClick; if the returned setup is not None, set up the
//                          input dialog as it says, and on OK call ApplyBGruppenEdit
//   "... Datei lesen"      LoadBGruppenFile (BGruppenReader.h)
//   the two save buttons   SaveBGruppenFile(bg, file, button tag) (BGruppenWriter.h)
//   the reset button       ResetBGruppenData(bg, false), then FillBGruppenGrids(bg, 1)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bgruppen/BGruppenData.h"
#include "core/StringGrid.h"

namespace gw {

struct TBGruppenContext;

inline constexpr int kGroupGridKinds = 7;

// Tags of the single grids; group grid K of group N (1 = Pioniere .. 5 = Aristokraten) has
// the tag 100 * N + K.
enum TBGruppenGridTag : int {
    kBedarfsGridTag = 40,
    kInfrastrukturGridTag = 41,
    kErzGridTag = 50,
    kBaumaterialGridTag = 51,
    kWAffenGridTag = 52,
    kWissenGridTag = 53,
    kRohstoffGridTag = 54,
    kBaustufenGridTag = 55,
};

struct TBGruppenGridLayout {
    std::string name;  // the control name, e.g. "PionierGrid1", "ErzGrid"
    int tag;
    int cols;
    int rows;
    int fixedCols;
    int fixedRows;
};

// All 43 grids in page order: the five group tabs, "Div.Einstellungen", "Bedarfsgüter",
// "Infrastrukturgüter".
const std::vector<TBGruppenGridLayout>& BGruppenGridLayouts();

struct TBGruppenGrids {
    // groupGrids[group][kind - 1]: group 0 = Pioniere .. 4 = Aristokraten, kind 1 .. 7.
    std::array<std::array<TStringGrid, kGroupGridKinds>, kGruppen> groupGrids;
    TStringGrid ErzGrid;
    TStringGrid BaumaterialGrid;
    TStringGrid WAffenGrid;
    TStringGrid WissenGrid;
    TStringGrid RohstoffGrid;
    TStringGrid BaustufenGrid;
    TStringGrid BedarfsGrid;
    TStringGrid InfrastrukturGrid;

    // Every grid sized and tagged, with its captions and the original values as fixed text.
    TBGruppenGrids();

    // The grid with this tag, or nullptr.
    TStringGrid* ByTag(int tag);
    const TStringGrid* ByTag(int tag) const;
};

// originalsMode := mode, then the current part of every grid is written from the original
// values (mode 1) or the working data (mode 0).
void FillBGruppenGrids(const TBGruppenContext& bg, int mode);

// Empties BGruppenMemo and adds the help text of the grid with this tag from GridStrings;
// nothing happens when GridStrings has no section for it.
void ShowGridHelp(const TBGruppenContext& bg, int tag);

// True if text is a whole number (leading blanks, optional sign, digits) in min .. max.
bool ValidateIntText(int64_t minimum, int64_t maximum, std::string_view text);

// The items of the input dialog's list of a kind: 0 goods names, 1 infrastructure names,
// 2 stage names, 3 priorities, 4 MainStrings line 432 (no entry) followed by the
// infrastructure names. Each table ends at its first empty name.
std::vector<std::string> InputListItems(const TBGruppenContext& bg, int kind);

// What a click on a grid cell asks of the input dialog.
enum class TInputSetup {
    None,          // nothing to ask: the click was handled (help, log, toggle) or addresses nothing
    Plain,         // SetupListInput with the list hidden and the edit shown, SetInputText(text)
    List,          // SetupListInput with the list of listKind, itemIndex preselected, edit hidden
    ValueAndList,  // SetupListInput with list and edit shown, SetInputText(text)
    Bonus,         // SetupBonusInput(values[0], values[1], masks[0], masks[1])
    Triple,        // SetupTripleInput(values[0], values[1], values[2])
};

struct TGridEdit {
    TInputSetup setup = TInputSetup::None;
    int tag = 0;  // the full tag of the clicked grid
    int col = 0;
    int row = 0;
    std::string text;    // Plain, ValueAndList: the edit's text (UTF-8)
    int listKind = 0;    // List, ValueAndList
    int itemIndex = -1;  // List, ValueAndList: the preselected item
    std::array<int32_t, 3> values{};
    std::array<int, 2> masks{};
};

// The result fields of the input dialog after OK.
struct TInputResult {
    std::string Value1Text;
    std::string Value2Text;
    std::string Value3Text;
    int ClimateMask1 = 0;
    int ClimateMask2 = 0;
    int SelectedIndex = -1;
};

// A mouse-up on cell (col, row) of the grid with this tag: logs the click where the grid does,
// sets gridTag, shows help texts and applies toggles at once, and says which dialog the edit
// needs. When setup is not None, the caller shows the dialog and on OK calls
// ApplyBGruppenEdit with its result; Cancel changes nothing.
TGridEdit BGruppenGridClick(const TBGruppenContext& bg, int tag, int col, int row);

// Validates the dialog's result for the edit, stores it into the working data and rewrites the
// cells concerned; refused values add their error line to BGruppenMemo. A decimal text that is
// not a number throws ConversionError and changes nothing.
void ApplyBGruppenEdit(const TBGruppenContext& bg, const TGridEdit& edit,
                       const TInputResult& result);

}  // namespace gw

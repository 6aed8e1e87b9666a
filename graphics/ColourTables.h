#pragma once
// Colour tables: the palettes stored in front of the ANLAGEN tag, the current table with the
// transparent and black indices that decoding uses, and the JASC palette files.
#include <array>
#include <cstdint>
#include <string>

#include "core/ItemRecord.h"
#include "core/Text.h"

namespace gw {

struct TGraphicsContext;
struct TGraphicsState;

// A colour value: red in the lowest byte, then green, blue and the fourth byte on top.
using TColourValue = uint32_t;
inline constexpr TColourValue kFuchsia = 0x00FF00FFu;  // red 255, green 0, blue 255, fourth 0

inline uint8_t ColourRed(TColourValue c) {
    return static_cast<uint8_t>(c);
}
inline uint8_t ColourGreen(TColourValue c) {
    return static_cast<uint8_t>(c >> 8);
}
inline uint8_t ColourBlue(TColourValue c) {
    return static_cast<uint8_t>(c >> 16);
}
inline uint8_t ColourFourth(TColourValue c) {
    return static_cast<uint8_t>(c >> 24);
}

struct TColourTable {
    uint16_t id = 0;
    // The four stored bytes after the black rule: blue, green, red, fourth from the lowest up.
    std::array<uint32_t, 256> raw{};
    // After the black and the magenta rule (TColourValue layout).
    std::array<TColourValue, 256> colours{};
    std::string name;  // up to 32 bytes as stored (not converted)
    bool hasMagenta = false;
    int32_t entryPos = 0;  // the table's ENTRY tag
    int32_t bodyPos = 0;   // its BODY tag
    int32_t namePos = -1;  // its NAME tag; -1 when none was found
};

// The radio buttons of TranspGroup: which panel gives transparentIndex.
enum class TTranspMode { Fuchsia, Black, User };

// The state of the palette page that the core keeps; the GUI shows it.
struct TPalettePage {
    std::string fuchsiaPanel;  // TranspfPanel: highest fuchsia index of the current table
    std::string blackPanel;    // BlackPanel: highest index whose colour value is 0
    std::string userPanel;     // TranspbPanel: the palette cell the user selected
    TTranspMode transpMode = TTranspMode::Fuchsia;  // clFuchsiaRadio checked at start
    std::string anzPalettenPanel;                   // AnzPalettenPanel
    std::string palIdPanel;                         // PalIDPanel
    TextList PaletteMemo;
    int64_t filesWritten = 0;  // palette files written so far, counted as each is in place
};

// Reads every table entry in front of the first ANLAGEN tag into gx.graphics.colourTables (rebuilt
// from scratch) and fills ColourGrid. Adds "Creating color table failed" when there is no ANLAGEN.
void LoadColourTables(const TGraphicsContext& gx);

// The first table with this id, or nullptr.
const TColourTable* FindColourTable(const TGraphicsState& graphics, int64_t id);
// gx.graphics.currentColourTable, or nullptr before the first selection.
const TColourTable* CurrentColourTable(const TGraphicsState& graphics);

// Makes the table current and sets the fuchsia and black panels (the user panel is emptied).
// Id 0 changes nothing. With save, also writes ID.pal into gx.settings.paths.cluts and adds
// "Saving:   " + the file name to PaletteMemo. Throws RangeError for an id no table has,
// FileError when the file cannot be written.
void SelectColourTable(const TGraphicsContext& gx, int64_t id, bool save);

// Chooses the colour table of the item's group from its COLORS chunk and the palette slot of
// the group's first zoom level. Returns false when the item has no COLORS chunk, and with a
// debug line when the id names no table: the caller skips the item. A slot above 5 is a
// RangeError.
bool SelectItemColourTable(const TGraphicsContext& gx, const TItemRecord& item, TGroupKind group);

// The JASC palette text of a table (CR LF lines).
std::string PaletteFileText(const TColourTable& table);

// SavePalettesClick: nothing while containerBusy or with fewer than two tables listed;
// otherwise WriteAllPalettes. Returns whether it ran.
bool SavePalettesClick(const TGraphicsContext& gx);
// Writes every table of ColourGrid as ID.pal with SelectColourTable (save), moving the
// palette progress bar; PaletteMemo ends with "done". Between two files it asks the host
// whether to stop; told so, it ends there without "done", and the files written stay.
void WriteAllPalettes(const TGraphicsContext& gx);

// ColourGridMouseUp on a row: the id of column 1 goes to PalIDPanel and becomes current.
// Ignored while containerBusy and on the title row.
void ColourGridSelect(const TGraphicsContext& gx, int row);
// mbColorPalette1SelColorChange: the user panel takes the cell's index unless its colour is
// fuchsia.
void SelectPaletteCell(const TGraphicsContext& gx, int index);

// The numbers of the panels, read at the start of every block decode. A panel that holds no
// number (the user panel before a cell was selected) is a ConversionError.
int32_t TransparentIndex(const TGraphicsState& graphics);
int32_t BlackIndex(const TGraphicsState& graphics);

}  // namespace gw

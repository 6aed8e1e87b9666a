#pragma once
// Colour tables in the palette formats image editors read, beside the JASC .pal of the palette
// page: GIMP .gpl, Adobe .act and a 16 x 16 PNG swatch (one pixel per colour, index i at
// column i mod 16, row i div 16).
#include <optional>
#include <string>
#include <string_view>

#include "graphics/ColourTables.h"

namespace gw {

struct TGraphicsContext;

enum class TPaletteFormat { Jasc, Gpl, Act, Png };

// "jasc", "gpl", "act" or "png"; nullopt for any other name.
std::optional<TPaletteFormat> PaletteFormatByName(std::string_view name);
// The file name ending: ".pal", ".gpl", ".act" or ".png".
std::string_view PaletteFileExtension(TPaletteFormat format);

// The highest index whose colour is fuchsia (the transparent index of the palette page's
// default), or nullopt when the table has none.
std::optional<int> FuchsiaIndex(const TColourTable& table);

// GIMP palette: "GIMP Palette", "Name: " (the table's name in UTF-8, or "Table ID"),
// "Columns: 16", then "R G B" and a TAB and "Index N" per colour; LF lines.
std::string GplFileText(const TColourTable& table);
// Adobe colour table: 256 x red, green, blue, then the count (256) and the transparent index
// (FuchsiaIndex, 0xFFFF without one) as big-endian u16: 772 bytes.
std::string ActFileBytes(const TColourTable& table);
// The 16 x 16 swatch as a PNG file, every pixel opaque.
std::string SwatchPngBytes(const TColourTable& table);
// The file of a table in one of the formats.
std::string PaletteFileBytes(const TColourTable& table, TPaletteFormat format);

// As WriteAllPalettes, in the given format: every table of ColourGrid as ID + ending in
// gx.settings.paths.cluts, "Saving:   " + the file name per table in PaletteMemo, then "done".
// A table id that occurs twice writes the first table of that id twice.
void WriteAllPalettesAs(const TGraphicsContext& gx, TPaletteFormat format);

}  // namespace gw

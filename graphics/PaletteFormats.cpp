/*
 * Turns colour tables into the bytes of palette files and writes the tables listed in ColourGrid
 * to disk. WriteAllPalettesAs walks the grid rows, looks up each id among the loaded tables, has
 * PaletteFileBytes choose the builder for the format and writes the result. The builders only read
 * the table and return the whole file as a string. The memo and the count of written files live in
 * the shared palette page state, so an export that stops early still shows how far it got.
 */
#include "graphics/PaletteFormats.h"

#include <charconv>
#include <cstdio>

#include "core/Errors.h"
#include "core/Settings.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"
#include "graphics/PngWriter.h"

namespace gw {

// The comparison is exact, so an upper-case name or one with a leading dot gives nullopt.
std::optional<TPaletteFormat> PaletteFormatByName(std::string_view name) {
    if (name == "jasc")
        return TPaletteFormat::Jasc;
    if (name == "gpl")
        return TPaletteFormat::Gpl;
    if (name == "act")
        return TPaletteFormat::Act;
    if (name == "png")
        return TPaletteFormat::Png;
    return std::nullopt;
}

std::string_view PaletteFileExtension(TPaletteFormat format) {
    switch (format) {
        case TPaletteFormat::Gpl:
            return ".gpl";
        case TPaletteFormat::Act:
            return ".act";
        case TPaletteFormat::Png:
            return ".png";
        case TPaletteFormat::Jasc:
            break;
    }
    return ".pal";
}

std::optional<int> FuchsiaIndex(const TColourTable& table) {
    // Downwards, so the first hit is the highest index: with fuchsia at 0 and 255 the answer is
    // 255.
    for (int i = 255; i >= 0; --i)
        if (table.colours[static_cast<size_t>(i)] == kFuchsia)
            return i;
    return std::nullopt;
}

std::string GplFileText(const TColourTable& table) {
    // A name is one line: control characters become spaces.
    std::string name = ConvertToUtf8(table.name);
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count as
    // below 0x20 and be blanked.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    // True for an empty name as well as for one of spaces alone.
    if (name.find_first_not_of(' ') == std::string::npos)
        name = "Table " + std::to_string(table.id);
    std::string out = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
    for (size_t i = 0; i < table.colours.size(); ++i) {
        const TColourValue c = table.colours[i];
        char line[64];
        // The longest line, three values of 255 at index 255, has 22 characters, so n stays below
        // the buffer size and is the length to append.
        const int n = std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %zu\n", ColourRed(c),
                                    ColourGreen(c), ColourBlue(c), i);
        out.append(line, static_cast<size_t>(n));
    }
    return out;
}

std::string ActFileBytes(const TColourTable& table) {
    std::string out;
    out.reserve(772);
    for (const TColourValue c : table.colours) {
        out += static_cast<char>(ColourRed(c));
        out += static_cast<char>(ColourGreen(c));
        out += static_cast<char>(ColourBlue(c));
    }
    const auto be16 = [&out](unsigned v) {
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    };
    // 256 becomes the bytes 01 00; a fuchsia index of 255 then gives 00 FF, and a table without
    // fuchsia FF FF.
    be16(256);
    be16(static_cast<unsigned>(FuchsiaIndex(table).value_or(0xFFFF)));
    return out;
}

std::string SwatchPngBytes(const TColourTable& table) {
    TRgbaImage image(16, 16);
    for (int i = 0; i < 256; ++i) {
        const TColourValue c = table.colours[static_cast<size_t>(i)];
        // Index 37, for example, lands at column 5, row 2.
        image.SetPixel(i % 16, i / 16, Rgba(ColourRed(c), ColourGreen(c), ColourBlue(c)));
    }
    return EncodePng(image);
}

std::string PaletteFileBytes(const TColourTable& table, TPaletteFormat format) {
    switch (format) {
        case TPaletteFormat::Gpl:
            return GplFileText(table);
        case TPaletteFormat::Act:
            return ActFileBytes(table);
        case TPaletteFormat::Png:
            return SwatchPngBytes(table);
        case TPaletteFormat::Jasc:
            break;
    }
    return PaletteFileText(table);
}

void WriteAllPalettesAs(const TGraphicsContext& gx, TPaletteFormat format) {
    auto& page = gx.graphics.palette;
    page.PaletteMemo.clear();
    const TStringGrid& grid = gx.graphics.ColourGrid;
    const int last = grid.RowCount() - 1;
    gx.Host().SetProgress(ProgressBar::Palette, 0, last);
    // Row 0 is skipped, so the last row's number is also the number of files to write and the
    // progress maximum.
    for (int r = 1; r <= last; ++r) {
        // A stop comes between two files; those written stay.
        if (r > 1 && gx.Host().CancelRequested())
            return;
        const std::string& idText = grid.Cell(1, r);
        int64_t id = 0;
        const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // The whole cell must be a number: from_chars accepts no leading blank, the end check
        // refuses trailing text such as 12x, and an empty cell fails too. The throw ends the
        // export, with the earlier files kept.
        if (ec != std::errc() || end != idText.data() + idText.size())
            throw ConversionError("'" + idText + "' is not a valid integer value (ColourGrid)");
        const TColourTable* t = FindColourTable(gx.graphics, id);
        if (!t)
            throw RangeError("Colour table " + std::to_string(id) + " does not exist");
        const std::filesystem::path file =
            PathFromUtf8(gx.settings.paths.cluts) /
            (std::to_string(id) + std::string(PaletteFileExtension(format)));
        // Logged before the write, so if that throws, the last memo line names the file concerned
        // while filesWritten does not count it.
        page.PaletteMemo.push_back("Saving:   " + PathToUtf8(file));
        WriteFileAtomically(file, PaletteFileBytes(*t, format));
        ++page.filesWritten;
        gx.Host().SetProgress(ProgressBar::Palette, r, last);
    }
    // Reached only when no row failed; a cancelled export returns without this line.
    page.PaletteMemo.push_back("done");
}

}  // namespace gw

/*
 * Builds the list of 256-colour tables from the loaded container, keeps one of them current and
 * writes tables out as .pal text files. LoadColourTables walks the ENTRY tags in front of ANLAGEN
 * and fills colourTables and ColourGrid in step, and until it has run the other functions find no
 * table. SelectColourTable is the common way to switch tables: the grid click, the item lookup and
 * the save run all go through it, and it resets the fuchsia, black and user panels.
 * TransparentIndex and BlackIndex parse those panel texts back into numbers, so the panels are
 * working state and not just display.
 */
#include "graphics/ColourTables.h"

#include <algorithm>
#include <charconv>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemParser.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextLists.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"

namespace gw {

namespace {

// Columns: ENTRY position, id, BODY position, NAME position, name, and the mark for a table with
// magenta.
constexpr int kColourGridCols = 6;

// Matches three exact triples, not a range: 252,4,252 counts, 250,6,250 does not. Blue and red are
// equal in each triple, so their order cannot matter.
bool IsMagentaVariant(uint8_t b, uint8_t g, uint8_t r) {
    return (b == 252 && g == 4 && r == 252) || (b == 248 && g == 8 && r == 248) ||
           (b == 254 && g == 2 && r == 254);
}

// Reads the 256 colours at bodyPos + 8 with the black and the magenta rule.
void ReadColours(const TGraphicsContext& gx, int64_t bodyPos, TColourTable& t) {
    const int image = gx.files.activeImage;
    t.hasMagenta = false;
    for (size_t i = 0; i < 256; ++i) {
        const int64_t at = bodyPos + 8 + 4 * static_cast<int64_t>(i);
        uint8_t b = static_cast<uint8_t>(ReadInt(gx.files, image, 1, at));
        uint8_t g = static_cast<uint8_t>(ReadInt(gx.files, image, 1, at + 1));
        uint8_t r = static_cast<uint8_t>(ReadInt(gx.files, image, 1, at + 2));
        const auto x = static_cast<uint8_t>(ReadInt(gx.files, image, 1, at + 3));
        // The fourth byte counts too: 3, 4, 5 with x = 0 sum to 12 and turn black, with x = 1 they
        // stay. Only b, g and r are cleared; x is kept.
        const int sum = b + g + r + x;
        // Near-black noise is made black.
        if (sum >= 1 && sum <= 12)
            b = g = r = 0;
        // raw has blue in the low byte and is taken after the black rule but before the magenta
        // rule, so it still shows which variant the file held. colours has red in the low byte and
        // pure magenta.
        t.raw[i] = b | (g << 8) | (r << 16) | (uint32_t{x} << 24);
        if (IsMagentaVariant(b, g, r)) {
            b = 255;
            g = 0;
            r = 255;
        }
        t.colours[i] = r | (g << 8) | (b << 16) | (uint32_t{x} << 24);
        // The whole 32-bit value is compared, so an entry whose x byte differs from the top byte
        // of kFuchsia does not count, even when its red, green and blue match.
        if (t.colours[i] == kFuchsia)
            t.hasMagenta = true;
    }
}

// The last search of a text to the end of the file. A later search that starts inside the
// stretch already searched has the same answer: damaged files with thousands of table
// entries and no NAME tag are then not searched to their end once per entry.
class TSearchMemo {
  public:
    explicit TSearchMemo(std::string_view text) : text_(text) {}
    bool Find(const TGraphicsContext& gx, int image, int32_t& pos) {
        // After a search from 100 that hit at 500, a start at 300 is answered with 500, while 501
        // searches again. After a miss, every later start is a miss too. The image is not part of
        // the check, so one memo serves one image with unchanged contents.
        if (from_ >= 0 && pos >= from_ && (!hit_ || pos <= found_)) {
            if (hit_)
                pos = found_;
            return hit_;
        }
        int32_t p = pos;
        hit_ = FindTextForward(gx.files, image, -1, text_, p);
        from_ = pos;
        found_ = p;
        if (hit_)
            pos = p;
        return hit_;
    }

  private:
    // Only a view: the text handed to the constructor must outlive the memo.
    std::string_view text_;
    // -1 until the first search; found_ means something only while hit_ is true.
    int32_t from_ = -1;
    int32_t found_ = -1;
    bool hit_ = false;
};

// The whole text must be one decimal number that fits 32 bits: an empty text, a leading blank or
// plus sign, or "12a" throws ConversionError. The panel name only goes into the message.
int32_t PanelNumber(const std::string& text, const char* panel) {
    int32_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ConversionError("\"" + text + "\" is an invalid integer (" + panel + ")");
    return v;
}

}  // namespace

void LoadColourTables(const TGraphicsContext& gx) {
    auto& page = gx.graphics.palette;
    page.PaletteMemo.clear();
    page.PaletteMemo.push_back("Creating color table info");
    // The list is rebuilt at every open, so ids of an earlier container cannot be found.
    gx.graphics.colourTables.clear();
    gx.graphics.currentColourTable = -1;
    gx.graphics.ColourGrid.SetSize(kColourGridCols, std::max(gx.graphics.ColourGrid.RowCount(), 1));
    // Cuts the grid back to row 0; the tables follow from row 1, so grid row r belongs to
    // colourTables[r - 1].
    gx.graphics.ColourGrid.SetRowCount(1);

    const int image = gx.files.activeImage;
    int32_t a = 0;
    // From here on, a is the end of the table area and bounds the ENTRY and NAME searches. Without
    // the tag the load ends quietly with an empty list.
    if (!FindTextForward(gx.files, image, -1, "ANLAGEN", a)) {
        gx.AddDebugLine("Creating color table failed");
        page.anzPalettenPanel = "0";
        return;
    }
    int32_t c = 0;
    int n = 1;
    TGridAppender rows(gx.graphics.ColourGrid);
    TSearchMemo bodySearch("BODY");
    for (;;) {
        int32_t e = c;
        if (!FindTextForward(gx.files, image, a, "ENTRY", e)) {
            gx.AddDebugLine("Color table size " + std::to_string(n));
            ++n;
            break;
        }
        // A damaged file can hold a table entry every few bytes; each takes 2 KB.
        const auto tables = static_cast<int64_t>(gx.graphics.colourTables.size()) + 1;
        // The estimate per table is its struct plus one string for each grid column. A 64 MiB file
        // may take 256 + 16 * 64 = 1280 MiB. The check comes before the row is added.
        if (tables * static_cast<int64_t>(sizeof(TColourTable) + 6 * sizeof(std::string)) >
            (int64_t{256} << 20) + 16 * int64_t{gx.files.loadedSize})
            throw RangeError("Range check error: " + std::to_string(tables) +
                             " colour tables are more than a file of " +
                             std::to_string(gx.files.loadedSize) + " bytes can hold");
        const int row = rows.Append();
        TColourTable t;
        t.entryPos = e;
        // The id is cut to 16 bits, so no table can have an id below 0 or above 65535.
        t.id = static_cast<uint16_t>(ReadInt(gx.files, image, 2, int64_t{e} + 20));
        gx.graphics.ColourGrid.Cell(0, row) = std::to_string(e);
        gx.graphics.ColourGrid.Cell(1, row) = std::to_string(t.id);
        int32_t b = e;
        // A missing BODY ends the whole load with an exception; tables read before it stay in the
        // list.
        if (!bodySearch.Find(gx, image, b))
            throw RangeError("Colour table " + std::to_string(t.id) + " (ENTRY at position " +
                             std::to_string(e) + "): no BODY tag behind it");
        t.bodyPos = b;
        gx.graphics.ColourGrid.Cell(2, row) = std::to_string(b);
        ReadColours(gx, b, t);
        gx.graphics.ColourGrid.Cell(5, row) = t.hasMagenta ? "ok" : "--";
        // The NAME search may start up to 10 bytes before BODY, never before the file.
        const int32_t nameFrom = std::max(b - 10, 0);
        // A table's NAME lies in front of the next table's ENTRY: a table without one must not
        // take a later table's name and skip the tables in between.
        int32_t next = b;
        if (!FindTextForward(gx.files, image, a, "ENTRY", next))
            next = a;
        int32_t nm = nameFrom;
        if (FindTextForward(gx.files, image, next, "NAME", nm)) {
            t.namePos = nm;
            gx.graphics.ColourGrid.Cell(3, row) = std::to_string(nm);
            const int32_t len = ReadInt(gx.files, image, 2, int64_t{nm} + 6);
            if (len >= 2) {
                // The last counted byte is left out and the name is capped: length 9 keeps 8
                // bytes, length 100 keeps 32, and 0 or 1 leaves the name empty.
                const auto keep = static_cast<size_t>(std::min(len - 1, 32));
                t.name.resize(keep);
                for (size_t i = 0; i < keep; ++i)
                    t.name[i] = static_cast<char>(
                        ReadInt(gx.files, image, 1, int64_t{nm} + 8 + static_cast<int64_t>(i)));
                // Only the grid gets the UTF-8 form; t.name keeps the bytes as read.
                gx.graphics.ColourGrid.Cell(4, row) = ConvertToUtf8(t.name);
            }
            c = nm;
        } else {
            c = nameFrom;
        }
        // The next table is searched behind this one's ENTRY tag, so that a NAME or BODY tag
        // lying in front of it cannot make the loop find the same table again.
        c = std::max(c, e + 1);
        gx.graphics.colourTables.push_back(std::move(t));
        // Leaves the last table read as the current one. The panels are not set here; that takes a
        // SelectColourTable call.
        gx.graphics.currentColourTable = static_cast<int>(gx.graphics.colourTables.size()) - 1;
        ++n;
    }
    rows.Finish();
    page.anzPalettenPanel = std::to_string(n - 1);
    gx.AddDebugLine("Creating color table finished");
}

// With duplicate ids the first table in load order wins. The pointer leads into the vector, so it
// must not be kept across a reload.
const TColourTable* FindColourTable(const TGraphicsState& graphics, int64_t id) {
    for (const auto& t : graphics.colourTables)
        if (t.id == id)
            return &t;
    return nullptr;
}

const TColourTable* CurrentColourTable(const TGraphicsState& graphics) {
    const int i = graphics.currentColourTable;
    if (i < 0 || i >= static_cast<int>(graphics.colourTables.size()))
        return nullptr;
    return &graphics.colourTables[static_cast<size_t>(i)];
}

std::string PaletteFileText(const TColourTable& table) {
    std::string out = "JASC-PAL\r\n0100\r\n256\r\n";
    // The longest line, "255 255 255" with its line end, is 13 bytes, so the text never outgrows
    // the reserve.
    out.reserve(out.size() + 256 * 14);
    // Written from colours, not raw: magenta variants appear as 255 0 255, and the x byte is
    // dropped.
    for (const TColourValue c : table.colours) {
        out += std::to_string(ColourRed(c));
        out += ' ';
        out += std::to_string(ColourGreen(c));
        out += ' ';
        out += std::to_string(ColourBlue(c));
        out += "\r\n";
    }
    return out;
}

void SelectColourTable(const TGraphicsContext& gx, int64_t id, bool save) {
    // Id 0 leaves the current table and all panels as they were.
    if (id == 0)
        return;
    auto& page = gx.graphics.palette;
    std::filesystem::path file;
    if (save) {
        file = PathFromUtf8(gx.settings.paths.cluts) / (std::to_string(id) + ".pal");
        page.PaletteMemo.push_back("Saving:   " + PathToUtf8(file));
    }
    const TColourTable* t = FindColourTable(gx.graphics, id);
    // Thrown before anything is switched, so an unknown id keeps the earlier table and its panels.
    if (!t)
        throw RangeError("Colour table " + std::to_string(id) + " does not exist");
    gx.graphics.currentColourTable = static_cast<int>(t - gx.graphics.colourTables.data());
    if (save)
        WriteFileAtomically(file, PaletteFileText(*t));

    // A table without fuchsia or without black reports index 0, which looks the same as a real hit
    // at 0. The user's index belongs to the old table and is dropped.
    page.fuchsiaPanel.assign(1, '0');
    page.blackPanel.assign(1, '0');
    page.userPanel.clear();
    bool fuchsiaSet = false;
    bool blackSet = false;
    // Runs downwards, so the highest index wins: black at 0 and 17 gives 17. Black here needs all
    // 32 bits zero, the x byte included.
    for (int i = 255; i >= 0 && !(fuchsiaSet && blackSet); --i) {
        const TColourValue c = t->colours[static_cast<size_t>(i)];
        if (!fuchsiaSet && c == kFuchsia) {
            page.fuchsiaPanel = std::to_string(i);
            fuchsiaSet = true;
        }
        if (!blackSet && c == 0) {
            page.blackPanel = std::to_string(i);
            blackSet = true;
        }
    }
}

bool SelectItemColourTable(const TGraphicsContext& gx, const TItemRecord& item, TGroupKind group) {
    const int32_t itemId = item.entry.id;
    // Items without COLORS are skipped silently by every caller.
    if (item.colors.position <= 0)
        return false;
    // The slot comes from zoom level 0, whichever level is active, and picks one of the item's six
    // table ids.
    const uint16_t slot = item.group(group).zoom[0].paletteSlot;
    if (slot > 5)
        throw RangeError("Range check error: palette slot " + std::to_string(slot) + " of item " +
                         std::to_string(itemId) + " is above 5");
    const int32_t id = item.colors.values[slot];
    gx.graphics.palette.palIdPanel = std::to_string(id);
    if (id < 0 || !FindColourTable(gx.graphics, id)) {
        gx.AddDebugLine("Item " + std::to_string(itemId) + ": colour table " + std::to_string(id) +
                        " does not exist; item skipped");
        return false;
    }
    SelectColourTable(gx, id, false);
    return true;
}

void WriteAllPalettes(const TGraphicsContext& gx) {
    auto& page = gx.graphics.palette;
    page.PaletteMemo.clear();
    const int last = gx.graphics.ColourGrid.RowCount() - 1;
    gx.Host().SetProgress(ProgressBar::Palette, 0, last);
    for (int r = 1; r <= last; ++r) {
        // The first row is written without asking for a cancel. A cancelled run keeps its files
        // and the last selected table, and adds no "done" line.
        if (r > 1 && gx.Host().CancelRequested())
            return;
        const std::string& idText = gx.graphics.ColourGrid.Cell(1, r);
        page.palIdPanel = idText;
        SelectColourTable(gx, PanelNumber(idText, "ColourGrid"), true);
        ++page.filesWritten;
        gx.Host().SetProgress(ProgressBar::Palette, r, last);
    }
    page.PaletteMemo.push_back("done");
}

bool SavePalettesClick(const TGraphicsContext& gx) {
    if (gx.container.containerBusy || gx.graphics.ColourGrid.RowCount() <= 2)
        return false;
    WriteAllPalettes(gx);
    // True means the run was started; a cancelled run returns it as well.
    return true;
}

void ColourGridSelect(const TGraphicsContext& gx, int row) {
    // Row 0 holds no table, so a click there changes nothing.
    if (gx.container.containerBusy || row < 1 || row >= gx.graphics.ColourGrid.RowCount())
        return;
    const std::string& idText = gx.graphics.ColourGrid.Cell(1, row);
    gx.graphics.palette.palIdPanel = idText;
    SelectColourTable(gx, PanelNumber(idText, "ColourGrid"), false);
}

void SelectPaletteCell(const TGraphicsContext& gx, int index) {
    const TColourTable* t = CurrentColourTable(gx.graphics);
    if (!t || index < 0 || index > 255)
        return;
    // A fuchsia cell is ignored, and an earlier choice stays in the panel.
    if (t->colours[static_cast<size_t>(index)] != kFuchsia)
        gx.graphics.palette.userPanel = std::to_string(index);
}

int32_t TransparentIndex(const TGraphicsState& graphics) {
    const auto& page = graphics.palette;
    if (page.transpMode == TTranspMode::Fuchsia)
        return PanelNumber(page.fuchsiaPanel, "TranspfPanel");
    // SelectColourTable empties this panel, so in this mode the call throws ConversionError until
    // an index has been put in again.
    return PanelNumber(page.userPanel, "TranspbPanel");
}

int32_t BlackIndex(const TGraphicsState& graphics) {
    return PanelNumber(graphics.palette.blackPanel, "BlackPanel");
}

}  // namespace gw

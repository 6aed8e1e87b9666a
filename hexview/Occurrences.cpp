/*
 * Lists where a text occurs, as plain positions or as lines of bytes taken near each hit.
 * Whole-file listings go through FindAll, which reports hits and progress on the calling thread,
 * while the item listing runs FindText once per grid row within that item's range. Each line is
 * completed before it goes to the sink, so an error in the middle of one leaves only whole lines
 * there.
 */
#include "hexview/Occurrences.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/Primitives.h"
#include "hexview/FindAll.h"
#include "hexview/HexListing.h"
#include "hexview/SpanBytes.h"

namespace gw {

namespace {

// Calls hit(pos) for every position where text starts, each at least skip bytes behind the
// previous one; the sink hears of the progress.
template <typename F>
void ForEachHit(std::span<const uint8_t> data, std::string_view text, int64_t skip, TLineSink& sink,
                F&& hit) {
    FindAll(data, text, skip, hit,
            [&sink](int64_t done, int64_t total) { sink.Progress(done, total); });
}

// The ID in column 0 of a row; nothing for an empty cell.
std::optional<int32_t> RowId(const std::string& cell) {
    if (cell.empty())
        return std::nullopt;
    int32_t id = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), id);
    // Requiring end at the cell's end rejects trailing characters, so "12a" throws instead of
    // counting as 12.
    if (ec != std::errc() || end != cell.data() + cell.size())
        throw ConversionError("\"" + cell + "\" is an invalid integer");
    return id;
}

const TItemRecord* RowItem(const TItemList& itemList, int row, int32_t id) {
    // Row 0 is the heading, so row 1 belongs to record 0. The index is only a first guess,
    // confirmed by the ID; the linear search runs when it misses.
    const auto index = static_cast<size_t>(row - 1);
    if (index < itemList.size() && itemList[index]->entry.id == id)
        return itemList[index].get();
    for (const auto& rec : itemList)
        if (rec->entry.id == id)
            return rec.get();
    return nullptr;
}

}  // namespace

int64_t ListOccurrences(std::span<const uint8_t> data, std::string_view text, TLineSink& FoundBox) {
    int64_t n = 0;
    ForEachHit(data, text, kFoundSkip, FoundBox, [&](int64_t pos) {
        ++n;
        FoundBox.AddLine(std::to_string(pos));
    });
    // Reached only when the search ran through; if the sink throws, no count line is written.
    FoundBox.AddLine("Found " + std::to_string(n));
    return n;
}

std::string FitUtf8(std::string_view text, int width) {
    int chars = 0;
    size_t cut = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // only where a character starts. "äbc" at width 2 is cut at byte 3, giving "äb".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;  // a continuation byte
        if (chars == width) {
            cut = i;
            break;
        }
        ++chars;
    }
    std::string fitted(text.substr(0, cut));
    if (chars < width)
        fitted.append(static_cast<size_t>(width - chars), ' ');
    return fitted;
}

bool ShowItemOccurrences(std::span<const uint8_t> container, const TStringGrid& AnlagenGrid,
                         const TItemList& itemList, std::string_view text,
                         const TOccurrenceForm& form, TLineSink& ListMemo) {
    if (text.size() < kMinItemSearchText)
        return false;
    const int64_t p = form.padding;
    const int64_t length = form.lineLength;
    // The characters are left out only for "Title only" without "With text".
    const bool chars = !form.titleOnly || form.withText;
    const int rows = AnlagenGrid.RowCount();
    std::string line;
    for (int r = 1; r < rows; ++r) {
        const std::string& idCell = AnlagenGrid.Cell(0, r);
        const std::optional<int32_t> id = RowId(idCell);
        const TItemRecord* item = id ? RowItem(itemList, r, *id) : nullptr;
        if (!item)
            continue;
        const int64_t pos = item->entry.position;
        // The int32 at pos + 12 gives the item's extent: position 1000 with value 50 ends at 1062.
        // FindText takes end as the limit for where a match may start.
        const int64_t end = pos + int64_t{ReadInt32(container, pos + 12)} + 12;
        const int64_t hit = FindText(container, text, pos, end);
        // Only the first hit in an item is listed, so a row gives one line at most.
        if (hit >= 0) {
            const std::string idText = PadLeft(idCell, 4);
            if (form.titleOnly)
                line = idText + ' ' + FitUtf8(AnlagenGrid.Cell(4, r), kTitleWidth) + ' ';
            else
                line = PadLeft(idText, 8) + ":  ";
            // Throws when the shifted range leaves the container, before AddLine sees the
            // unfinished line.
            AppendHexPairs(line, container, hit + p, length);
            line += ' ';
            if (chars)
                AppendHexChars(line, container, hit + p, length);
            ListMemo.AddLine(line);
        }
        ListMemo.Progress(r, rows - 1);
    }
    return true;
}

bool ShowFileOccurrences(std::span<const uint8_t> file, std::string_view text,
                         const TOccurrenceForm& form, TLineSink& ListMemo) {
    if (text.size() < kMinFileSearchText)
        return false;
    const int64_t p = form.padding;
    const int64_t length = form.lineLength;
    std::string line;
    // A step of 2 drops a hit one byte behind the last: "aa" in "aaaa" is listed at 0 and 2, not
    // at 1.
    ForEachHit(file, text, 2, ListMemo, [&](int64_t pos) {
        // The assignment discards the previous hit's text, as line is shared by all calls.
        line = PadNumber(pos, 8, true);
        line += ' ';
        AppendHexPairs(line, file, pos + p, length);
        line += ' ';
        if (form.withText)
            AppendHexChars(line, file, pos + p, length);
        ListMemo.AddLine(line);
    });
    return true;
}

}  // namespace gw

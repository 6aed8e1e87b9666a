/*
 * Parses one item of the container image by searching it for chunk names, one kind after another
 * in the order of ChunkDescs, and filling the item record from the chunks found. ParseItemChunks
 * needs the entry that ReadItemEntry fills. The scan state is shared by the chunks of an item: a
 * found chunk moves scanPos, and the search for the next kind starts there. The other functions
 * look up lines by their beginning and read zero-terminated text from the image.
 */
#include "core/ItemParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/ChunkKinds.h"
#include "core/ChunkReaders.h"
#include "core/ContainerValues.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemRecord.h"
#include "core/Primitives.h"
#include "core/StringGrid.h"
#include "core/TextLists.h"

namespace gw {

// Gives the first line that starts with text, or -1. An empty text finds nothing, although it is
// the beginning of any line. The first bytes are compared ahead of the rest to pass over other
// lines quickly.
int FindTypeLine(const TextList& list, std::string_view text) {
    if (text.empty())
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].size() >= text.size() && list[i][0] == text[0] &&
            list[i].compare(0, text.size(), text) == 0)
            return static_cast<int>(i);
    return -1;
}

// Builds one index for each distinct list, even when several chunk kinds share it. The index holds
// the list's address and line numbers, so the lists must neither move nor change while it is in
// use.
TTypeLineIndex::TTypeLineIndex(const TTextLists& texts) {
    for (const TChunkDesc& chunk : ChunkDescs()) {
        if (!chunk.typeList)
            continue;
        const TextList* list = &(texts.*chunk.typeList);
        if (std::any_of(lists_.begin(), lists_.end(),
                        [&](const TByFirstByte& l) { return l.list == list; }))
            continue;
        TByFirstByte& index = lists_.emplace_back();
        index.list = list;
        // Counted by first byte, then placed: each group keeps the list's order.
        std::array<uint32_t, 257> next{};
        // For the lines "B1", "A1", "B2" the counts become starts of 0 for "A", 1 for "B" and 3
        // for "C", and the placed line numbers are 1, 0, 2.
        for (const std::string& line : *list)
            if (!line.empty())
                ++next[static_cast<unsigned char>(line[0]) + 1];
        for (size_t b = 1; b < next.size(); ++b)
            next[b] += next[b - 1];
        // The starts are copied before the placing below, which moves each used entry of next to
        // the end of its group.
        index.from = next;
        index.lines.resize(next.back());
        for (size_t i = 0; i < list->size(); ++i)
            if (const std::string& line = (*list)[i]; !line.empty())
                index.lines[next[static_cast<unsigned char>(line[0])]++] = static_cast<int>(i);
    }
}

// Gives the same answer as FindTypeLine, since a group holds its lines in list order, but compares
// only lines with the right first byte. Lists are told apart by address, so a copy of an indexed
// list takes the slow way at the end.
int TTypeLineIndex::Find(const TextList& list, std::string_view text) const {
    for (const TByFirstByte& index : lists_) {
        if (index.list != &list)
            continue;
        if (text.empty())
            return -1;
        // Unsigned, so that bytes from 128 up do not become negative indexes. b + 1 is at most
        // 256, the last entry of from.
        const auto b = static_cast<unsigned char>(text[0]);
        for (uint32_t k = index.from[b]; k < index.from[b + 1]; ++k) {
            const std::string& line = list[static_cast<size_t>(index.lines[k])];
            if (line.size() >= text.size() && line.compare(0, text.size(), text) == 0)
                return index.lines[k];
        }
        return -1;
    }
    return FindTypeLine(list, text);
}

// The length leaves out the zero byte. The search is bounded by the image's length, not by the
// item or the loaded file.
int64_t ZTextLength(const TFileImages& files, int64_t pos) {
    const TFileImage& img = files.images[kContainerImage];
    if (!img.Contains(pos, 1))
        ReadInt(files, 0, 1, pos);  // throws the usual range error
    const uint8_t* start = img.Data() + pos;
    const void* zero = std::memchr(start, 0, img.Length() - static_cast<size_t>(pos));
    if (!zero)
        throw RangeError("Range check error: text at position " + std::to_string(pos) +
                         " runs past the end of the file image");
    return static_cast<const uint8_t*>(zero) - start;
}

// Cuts a longer text to maxKeep bytes without looking for its end: with maxKeep 4, "ABCDEF" gives
// "ABCD" and "AB" stays whole.
std::string ReadZText(const TFileImages& files, int64_t pos, size_t maxKeep) {
    const TFileImage& img = files.images[kContainerImage];
    if (!img.Contains(pos, 1))
        ReadInt(files, 0, 1, pos);
    const auto* start = reinterpret_cast<const char*>(img.Data() + pos);
    const size_t avail = img.Length() - static_cast<size_t>(pos);
    const size_t scan = std::min(avail, maxKeep);
    const void* zero = std::memchr(start, 0, scan);
    if (zero)
        return std::string(start, static_cast<const char*>(zero) - start);
    // The image ended before maxKeep bytes were seen, so the text has no end. If exactly maxKeep
    // bytes are left, they are returned as a cut text.
    if (scan < maxKeep)
        throw RangeError("Range check error: text at position " + std::to_string(pos) +
                         " runs past the end of the file image");
    return std::string(start, maxKeep);
}

// To be called only while an exception is being handled, since the bare throw needs one. The three
// named kinds keep their type for outer handlers, any other GildwerkError becomes a plain one, and
// the rest pass through unchanged.
void RethrowWithContext(const std::string& prefix) {
    try {
        throw;
    } catch (const RangeError& e) {
        throw RangeError(prefix + e.what());
    } catch (const ConversionError& e) {
        throw ConversionError(prefix + e.what());
    } catch (const FileError& e) {
        throw FileError(prefix + e.what());
    } catch (const GildwerkError& e) {
        throw GildwerkError(prefix + e.what());
    }
}

// A chunk that is not found is no error: p is a copy, so scanPos stays and the next kind is
// searched from the same place.
void ParseChunk(const TParseContext& ctx, TItemRecord& item, TScanState& scan, int64_t itemEnd,
                const TChunkDesc& chunk, std::string_view name) {
    const TFileImages& files = ctx.files;
    int32_t p = scan.scanPos;
    if (!FindTextForward(files, 0, itemEnd, name, p))
        return;
    try {
        // The size is checked even where it is not used.
        const int64_t at = int64_t{p} + chunk.SizeOffset();
        const int width = chunk.SizeWidth();
        const int32_t size = width == 4   ? container::Int(files, at)
                             : width == 2 ? container::Word(files, at)
                                          : ReadInt(files, 0, width, at);
        chunk.Position(item) = p;
        const TChunkRead read{ctx, scan, item, chunk, p, size};
        if (chunk.read)
            chunk.read(read);
        else
            ReadChunkFields(read);
    } catch (const GildwerkError&) {
        RethrowWithContext("chunk " + std::string(name) + " at position " + std::to_string(p) +
                           ": ");
    }
    // The WARE and FIREPOS jumps keep the later "FIRE" search off the name FIREPOS.
    int64_t next = chunk.scanJumps ? p : scan.scanPos;
    // A four-letter name found at 100 while scanPos is 40 moves it to 100 + 4 + 12 = 116 with
    // scanJumps, else to 56 unless the reader has moved scanPos itself.
    next += static_cast<int64_t>(name.size()) + 12;
    // The sum is made in 64 bits, so it cannot wrap before this check.
    if (next > std::numeric_limits<int32_t>::max())
        throw RangeError("Range check error: scan position " + std::to_string(next));
    scan.scanPos = static_cast<int32_t>(next);
}

void ReadItemEntry(const TFileImages& files, int32_t pos, TItemRecord& item) {
    item.entry.position = pos;
    item.entry.size = container::Int(files, int64_t{pos} + 12);
    item.entry.integer1 = container::Int(files, int64_t{pos} + 16);
    item.entry.id = container::Int(files, int64_t{pos} + 20);
}

// The caller sets scan.row beforehand. The id goes into the grid ahead of the checks, so it stands
// there even when the item then fails to parse.
int64_t ParseItemChunks(const TParseContext& ctx, TItemRecord& item, TScanState& scan) {
    ctx.AnlagenGrid.Cell(0, scan.row) = std::to_string(item.entry.id);
    const int64_t itemEnd = item.entry.End();
    // Bytes behind the loaded file may still hold an earlier, longer file.
    if (itemEnd > ctx.files.loadedSize)
        throw RangeError("size " + std::to_string(item.entry.size) +
                         " runs past the end of the file (" + std::to_string(ctx.files.loadedSize) +
                         " bytes)");
    // Each item is searched from its own start, whatever position the item before it left behind.
    scan.scanPos = item.entry.position;
    // A chunk's Number() is its index here, so the list must hold a name for each chunk
    // description.
    const TextList& ids = ctx.texts.IdentifierList;
    for (const TChunkDesc& chunk : ChunkDescs())
        ParseChunk(ctx, item, scan, itemEnd, chunk, ids[static_cast<size_t>(chunk.Number())]);
    return itemEnd;
}

}  // namespace gw

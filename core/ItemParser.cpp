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

int FindTypeLine(const TextList& list, std::string_view text) {
    if (text.empty())
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].size() >= text.size() && list[i][0] == text[0] &&
            list[i].compare(0, text.size(), text) == 0)
            return static_cast<int>(i);
    return -1;
}

TTypeLineIndex::TTypeLineIndex(const TTextLists& texts) {
    for (const TChunkDesc& chunk : ChunkDescs()) {
        if (!chunk.typeList)
            continue;
        const TextList* list = &(texts.*chunk.typeList);
        if (std::any_of(lists_.begin(), lists_.end(),
                        [&](const TListIndex& l) { return l.list == list; }))
            continue;
        TListIndex& index = lists_.emplace_back();
        index.list = list;
        size_t beginnings = 0;
        for (const std::string& line : *list)
            beginnings += std::min(line.size(), kMaxBeginning);
        size_t size = 16;
        while (size < 2 * beginnings)
            size *= 2;
        index.places.resize(size);
        const size_t mask = size - 1;
        // In list order, so that a beginning keeps the first line that has it.
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string& line = (*list)[i];
            uint32_t hash = kHashStart;
            for (size_t n = 1; n <= std::min(line.size(), kMaxBeginning); ++n) {
                hash = HashStep(hash, line[n - 1]);
                for (size_t at = hash & mask;; at = (at + 1) & mask) {
                    TBeginning& place = index.places[at];
                    if (place.line < 0) {
                        place = {hash, static_cast<int32_t>(i), static_cast<uint32_t>(n)};
                        break;
                    }
                    if (place.hash == hash && place.length == n &&
                        std::memcmp((*list)[static_cast<size_t>(place.line)].data(), line.data(),
                                    n) == 0)
                        break;  // an earlier line has it
                }
            }
        }
    }
}

int TTypeLineIndex::Find(const TextList& list, std::string_view text) const {
    if (text.empty())
        return -1;
    if (text.size() > kMaxBeginning)
        return FindTypeLine(list, text);
    for (const TListIndex& index : lists_) {
        if (index.list != &list)
            continue;
        uint32_t hash = kHashStart;
        for (const char c : text)
            hash = HashStep(hash, c);
        const size_t mask = index.places.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const TBeginning& place = index.places[at];
            if (place.line < 0)
                return -1;
            if (place.hash == hash && place.length == text.size() &&
                std::memcmp(list[static_cast<size_t>(place.line)].data(), text.data(),
                            text.size()) == 0)
                return place.line;
        }
    }
    return FindTypeLine(list, text);
}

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

void ReadZText(const TFileImages& files, int64_t pos, size_t maxKeep, std::string& out) {
    const TFileImage& img = files.images[kContainerImage];
    if (!img.Contains(pos, 1))
        ReadInt(files, 0, 1, pos);
    const auto* start = reinterpret_cast<const char*>(img.Data() + pos);
    const size_t avail = img.Length() - static_cast<size_t>(pos);
    const size_t scan = std::min(avail, maxKeep);
    const void* zero = std::memchr(start, 0, scan);
    if (zero) {
        out.assign(start, static_cast<const char*>(zero) - start);
        return;
    }
    if (scan < maxKeep)
        throw RangeError("Range check error: text at position " + std::to_string(pos) +
                         " runs past the end of the file image");
    out.assign(start, maxKeep);
}

std::string ReadZText(const TFileImages& files, int64_t pos, size_t maxKeep) {
    std::string text;
    ReadZText(files, pos, maxKeep, text);
    return text;
}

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
    next += static_cast<int64_t>(name.size()) + 12;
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

int64_t ParseItemChunks(const TParseContext& ctx, TItemRecord& item, TScanState& scan) {
    ctx.AnlagenGrid.Cell(0, scan.row) = std::to_string(item.entry.id);
    const int64_t itemEnd = item.entry.End();
    // Bytes behind the loaded file may still hold an earlier, longer file.
    if (itemEnd > ctx.files.loadedSize)
        throw RangeError("size " + std::to_string(item.entry.size) +
                         " runs past the end of the file (" + std::to_string(ctx.files.loadedSize) +
                         " bytes)");
    scan.scanPos = item.entry.position;
    const TextList& ids = ctx.texts.IdentifierList;
    for (const TChunkDesc& chunk : ChunkDescs())
        ParseChunk(ctx, item, scan, itemEnd, chunk, ids[static_cast<size_t>(chunk.Number())]);
    return itemEnd;
}

}  // namespace gw

#include "core/ChunkReaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "core/ChunkKinds.h"
#include "core/ContainerValues.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemParser.h"
#include "core/ItemRecord.h"
#include "core/StringGrid.h"
#include "core/TextLists.h"

namespace gw {

namespace {

using container::Byte;
using container::Int;
using container::Single;
using container::Word;

[[noreturn]] void Overflow(std::string_view what, int64_t count, size_t capacity) {
    throw RangeError("Range check error: " + std::to_string(count) + " " + std::string(what) +
                     " in a table of " + std::to_string(capacity));
}

// Reads the value at pos into place; the place's type is the field's.
void ReadValue(const TFileImages& files, int64_t pos, const TFieldDesc& f, TFieldPlace place) {
    std::visit(
        [&](auto* v) {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) {
                *v = Single(files, pos);
            } else if constexpr (std::is_integral_v<T>) {
                int64_t value = 0;
                if constexpr (std::is_same_v<T, uint8_t>)
                    value = Byte(files, pos);
                else if constexpr (std::is_same_v<T, uint16_t>)
                    value = Word(files, pos);
                else
                    value = Int(files, pos);
                *v = static_cast<T>(std::min(value, f.atMost));
            } else {
                throw std::logic_error("the text " + f.label + " is read by its chunk's reader");
            }
        },
        place);
}

// Copies count values of type T from src, step bytes apart, into the record at dst, stride bytes
// apart, as ReadValue would. False at an int32 ReadInt refuses (negative and not -1), which the
// checked reads then report; the values in front of it are stored as they would store them.
template <class T>
bool CopyValues(const uint8_t* src, int32_t step, size_t count, int64_t atMost, uint8_t* dst,
                int32_t stride) {
    for (size_t i = 0; i < count; ++i, src += step, dst += stride) {
        T out;
        if constexpr (std::is_same_v<T, float>) {
            const uint32_t bits = container::detail::Le32(src);
            std::memcpy(&out, &bits, sizeof out);
        } else {
            int64_t value = src[0];
            if constexpr (std::is_same_v<T, uint16_t>) {
                value |= src[1] << 8;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                int32_t v = 0;
                if (!container::detail::ContainerInt(src, v))
                    return false;
                value = v;
            }
            out = static_cast<T>(std::min(value, atMost));
        }
        std::memcpy(dst, &out, sizeof out);
    }
    return true;
}

// Copies a field's values, which lie in the image from src on, into the record where it keeps
// them. False leaves the field to the checked reads.
bool CopyField(const uint8_t* src, int32_t step, size_t count, const TFieldDesc& f,
               TItemRecord& item) {
    if (f.recordOffset < 0)
        return false;
    uint8_t* dst = reinterpret_cast<uint8_t*>(&item) + f.recordOffset;
    switch (f.type) {
        case TFieldType::Byte:
            return CopyValues<uint8_t>(src, step, count, f.atMost, dst, f.recordStride);
        case TFieldType::Word:
            return CopyValues<uint16_t>(src, step, count, f.atMost, dst, f.recordStride);
        case TFieldType::Int32:
            return CopyValues<int32_t>(src, step, count, f.atMost, dst, f.recordStride);
        case TFieldType::Single:
            return CopyValues<float>(src, step, count, f.atMost, dst, f.recordStride);
        default:
            return false;
    }
}

// The size of the chunk's header into the field that keeps it, which must hold it.
void StoreSize(const TChunkRead& c, const TFieldDesc& f) {
    std::visit(
        [&](auto* v) {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_integral_v<T>) {
                constexpr int64_t lo = std::numeric_limits<T>::min();
                constexpr int64_t hi = std::numeric_limits<T>::max();
                if (c.size < lo || c.size > hi)
                    throw RangeError("Range check error: " + std::string(c.chunk.name) + " size " +
                                     std::to_string(c.size) + " does not fit " +
                                     std::to_string(lo) + " .. " + std::to_string(hi));
                *v = static_cast<T>(c.size);
            } else {
                throw std::logic_error("the size of " + std::string(c.chunk.name) +
                                       " is kept in a number");
            }
        },
        f.Place(c.item));
}

void ReadTable(const TChunkRead& c, const TFieldDesc& table) {
    const int32_t n = c.size / table.step;
    if (n > static_cast<int64_t>(table.count))
        Overflow(table.overflowName, n, table.count);
    // Column by column where every value lies in the image and no column holds int32s (an
    // unreadable one would leave later entries of earlier columns read); else entry by entry.
    if (!table.entryDone && n > 0) {
        int64_t columnsEnd = 0;
        bool direct = true;
        for (const TFieldDesc& column : table.columns)
            if (column.HasOffset()) {
                direct = direct && column.recordOffset >= 0 && column.type != TFieldType::Int32;
                columnsEnd = std::max<int64_t>(columnsEnd, column.offset + column.Width());
            }
        const TFileImage& img = c.ctx.files.images[kContainerImage];
        const int64_t span = table.offset + int64_t{table.step} * (n - 1) + columnsEnd;
        if (direct && img.Contains(c.p, span)) {
            const uint8_t* entries = img.Data() + c.p + table.offset;
            for (const TFieldDesc& column : table.columns)
                if (column.HasOffset())
                    CopyField(entries + column.offset, table.step, static_cast<size_t>(n), column,
                              c.item);
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const int64_t entry = c.p + table.offset + int64_t{table.step} * i;
        const auto u = static_cast<size_t>(i);
        for (const TFieldDesc& column : table.columns)
            if (column.HasOffset())
                ReadValue(c.ctx.files, entry + column.offset, column, column.Place(c.item, u));
        if (table.entryDone)
            table.entryDone(c.item, u);
    }
}

// The AnlagenGrid cells of the chunk's fields that have a grid column.
void ShowInGrid(const TChunkRead& c) {
    for (const TFieldDesc& f : c.chunk.fields)
        if (f.gridColumn >= 0)
            c.ctx.AnlagenGrid.Cell(f.gridColumn, c.scan.row) =
                std::to_string(std::get<int64_t>(f.Value(c.item)));
}

// Matches the zero-terminated text at pos against a type list. Returns the text's full length.
// The text ends inside its item (before behind): one running on into the items behind it would
// be measured again by each of them.
int64_t MatchTypeText(const TParseContext& ctx, int64_t pos, int64_t behind, const TextList& list,
                      int& line, std::string& kept) {
    const TFileImages& files = ctx.files;
    const TFileImage& img = files.images[kContainerImage];
    const int64_t stop = std::min<int64_t>(behind, static_cast<int64_t>(img.Length()));
    const void* zero = pos >= 0 && pos < stop
                           ? std::memchr(img.Data() + pos, 0, static_cast<size_t>(stop - pos))
                           : nullptr;
    if (!zero) {
        if (stop < behind)
            ZTextLength(files, pos);  // the usual range error of a read outside the image
        throw RangeError("Range check error: text at position " + std::to_string(pos) +
                         " runs past the end of its item (position " + std::to_string(behind) +
                         ")");
    }
    const auto* bytes = reinterpret_cast<const char*>(img.Data() + pos);
    const int64_t len = static_cast<const char*>(zero) - bytes;
    const std::string_view text(bytes, static_cast<size_t>(len));
    line = ctx.typeLines ? ctx.typeLines->Find(list, text) : FindTypeLine(list, text);
    kept = line >= 0 ? std::string(bytes, static_cast<size_t>(std::min<int64_t>(len, 20))) : "";
    return len;
}

uint8_t GridCoordinate(float v) {
    const double g = std::trunc(static_cast<double>(v) / 0.1667 + 0.1);
    if (!(g >= 0 && g <= 255))
        throw RangeError("Range check error: ENTRANCE grid coordinate of " + std::to_string(v) +
                         " is outside 0 .. 255");
    return static_cast<uint8_t>(g);
}

// One field read from its description.
void ReadDescribedField(const TChunkRead& c, const TFieldDesc& field, const uint8_t* chunk) {
    if (field.chunkSize) {
        StoreSize(c, field);
    } else if (field.type == TFieldType::Table) {
        ReadTable(c, field);
    } else if (field.HasOffset() && field.condition.Holds(c.size) &&
               !(chunk &&
                 CopyField(chunk + field.offset, field.step, field.count, field, c.item))) {
        for (size_t i = 0; i < field.count; ++i)
            ReadValue(c.ctx.files, c.p + field.offset + int64_t{field.step} * int64_t(i), field,
                      field.Place(c.item, i));
    }
}

// A single number copied from the chunk into the record, as ReadValue stores it. False where
// ReadValue refuses the value (an int32 that is negative and not -1).
bool CopyOne(const uint8_t* src, const TFieldStep& step, TItemRecord& item) {
    uint8_t* dst = reinterpret_cast<uint8_t*>(&item) + step.recordOffset;
    switch (step.type) {
        case TFieldType::Byte:
            return CopyValues<uint8_t>(src, 0, 1, step.atMost, dst, 0);
        case TFieldType::Word:
            return CopyValues<uint16_t>(src, 0, 1, step.atMost, dst, 0);
        case TFieldType::Int32:
            return CopyValues<int32_t>(src, 0, 1, step.atMost, dst, 0);
        case TFieldType::Single:
            return CopyValues<float>(src, 0, 1, step.atMost, dst, 0);
        default:
            return false;
    }
}

}  // namespace

void ReadChunkFields(const TChunkRead& c) {
    const std::vector<TFieldDesc>& fields = c.chunk.fields;
    // One check for the fields the record keeps in place; the others are read value by value.
    const TFileImage& img = c.ctx.files.images[kContainerImage];
    const uint8_t* chunk =
        c.chunk.directEnd > 0 && img.Contains(c.p, c.chunk.directEnd) ? img.Data() + c.p : nullptr;
    for (const TFieldStep& step : c.chunk.steps) {
        if (step.kind == TFieldStep::Copy && chunk) {
            if (step.condition.Holds(c.size) && !CopyOne(chunk + step.offset, step, c.item))
                ReadDescribedField(c, fields[step.field], nullptr);
        } else {
            ReadDescribedField(c, fields[step.field], chunk);
        }
        // The grid cells are written together, once the last value they show is read.
        if (step.showGrid)
            ShowInGrid(c);
    }
}

void ReadTypeText(const TChunkRead& c, TTypeTextChunk& chunk) {
    int line = -1;
    std::string kept;
    const int64_t len = MatchTypeText(c.ctx, c.p + c.chunk.DataStart(), c.item.entry.Behind(),
                                      c.ctx.texts.*c.chunk.typeList, line, kept);
    if (line >= 0) {
        chunk.lineNumber = line;
        chunk.text = std::move(kept);
        chunk.textLength = static_cast<int32_t>(len);
    } else {
        chunk.lineNumber = 0;
        chunk.text.clear();
        chunk.textLength = 0;
    }
}

void ReadTypeTextPair(const TChunkRead& c, TTypeTextPairChunk& chunk) {
    int64_t at = c.p + c.chunk.DataStart();
    for (size_t i = 0; i < 2; ++i) {
        int line = -1;
        std::string kept;
        const int64_t len = MatchTypeText(c.ctx, at, c.item.entry.Behind(),
                                          c.ctx.texts.*c.chunk.typeList, line, kept);
        chunk.lineNumber[i] = line >= 0 ? line : 0;
        chunk.text[i] = line >= 0 ? std::move(kept) : "UNUSED";
        at += len + 1;
    }
}

void ReadBauSample(const TChunkRead& c) {
    auto& s = c.item.bauSample;
    s.textLength = c.size;
    s.text.clear();
    if (c.size > 0) {
        const auto keep = static_cast<size_t>(std::min(c.size, 255));
        s.text.resize(keep);
        for (size_t i = 0; i < keep; ++i)
            s.text[i] = static_cast<char>(
                Byte(c.ctx.files, c.p + c.chunk.DataStart() + static_cast<int64_t>(i)));
    }
}

void ReadMask(const TChunkRead& c, TMaskChunk& mask) {
    mask.columns = 3 * c.item.head.byte1;
    const int32_t rows = c.size / 4;
    mask.rowBits.fill(0);
    mask.rows = rows;
    if (rows > static_cast<int32_t>(mask.rowBits.size()))
        Overflow("mask rows", rows, mask.rowBits.size());
    for (int32_t j = 0; j < rows; ++j)
        mask.rowBits[static_cast<size_t>(j)] =
            static_cast<uint32_t>(Int(c.ctx.files, c.p + c.chunk.DataStart() + 4 * j)) &
            0x7FFFFFFFu;
}

void ReadHighMap(const TChunkRead& c) {
    auto& h = c.item.highMap;
    h.size = c.size;
    const int32_t w = 2 * c.item.head.byte1;
    if (w == 0)
        throw RangeError("Division by zero: HIGHMAP in an item whose HEAD Byte1 is 0");
    const int32_t rows = c.size / w;
    h.width = w;
    h.rows = rows;
    for (auto& r : h.cells)
        r.fill(0);
    const auto maxRows = h.cells.size();
    const auto maxColumns = h.cells[0].size();
    if (rows > static_cast<int32_t>(maxRows))
        Overflow("height map rows", rows, maxRows);
    if (rows > 0 && w > static_cast<int32_t>(maxColumns))
        Overflow("height map columns", w, maxColumns);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t col = 0; col < w; ++col)
            h.cells[static_cast<size_t>(j)][static_cast<size_t>(col)] =
                Byte(c.ctx.files, c.p + c.chunk.DataStart() + static_cast<int64_t>(j) * w + col);
}

void ReadColors(const TChunkRead& c) {
    auto& colors = c.item.colors;
    colors.size = c.size;
    const int32_t n = c.size / 4;
    for (size_t i = 0; i < 5; ++i)
        colors.values[i] = -1;
    if (n > static_cast<int32_t>(colors.values.size()))
        Overflow("COLORS values", n, colors.values.size());
    // Value i is shown in column 5 + i; values 4 and 5 have no column of their own: kept, not
    // shown.
    const int lastCol = c.ctx.AnlagenGrid.ColCount() - 1;
    for (int32_t i = 0; i < n; ++i) {
        colors.values[static_cast<size_t>(i)] = Int(c.ctx.files, c.p + c.chunk.DataStart() + 4 * i);
        if (5 + i <= lastCol)
            c.ctx.AnlagenGrid.Cell(5 + i, c.scan.row) =
                std::to_string(colors.values[static_cast<size_t>(i)]);
    }
}

void ReadHouse(const TChunkRead& c) {
    if (c.scan.graphics)
        c.scan.graphics->ReadHouseGraphics(c.item, static_cast<int32_t>(c.p), c.scan.row);
}

void EntranceGridCoordinates(TItemRecord& item, size_t point) {
    auto& e = item.entrance;
    e.gridX.at(point) = GridCoordinate(e.x.at(point));
    e.gridY.at(point) = GridCoordinate(e.y.at(point));
}

}  // namespace gw

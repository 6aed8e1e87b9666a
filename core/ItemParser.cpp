#include "core/ItemParser.h"

#include <cmath>
#include <cstring>

#include "core/ContainerValues.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemRecord.h"
#include "core/Primitives.h"
#include "core/StringGrid.h"
#include "core/TextLists.h"

namespace gw {

namespace {

using container::Byte;
using container::Int;
using container::Single;
using container::Word;

[[noreturn]] void Overflow(const char* what, int64_t count, int capacity) {
    throw RangeError("Range check error: " + std::to_string(count) + " " + what +
                     " in a table of " + std::to_string(capacity));
}

// Matches the zero-terminated text at pos against a type list. Returns the text's full length.
int64_t MatchTypeText(const TFileImages& files, int64_t pos, const TextList& list, int& line,
                      std::string& kept) {
    const int64_t len = ZTextLength(files, pos);
    const auto* bytes = reinterpret_cast<const char*>(files.images[kContainerImage].Data() + pos);
    line = FindTypeLine(list, std::string_view(bytes, static_cast<size_t>(len)));
    kept = line >= 0 ? std::string(bytes, static_cast<size_t>(std::min<int64_t>(len, 20))) : "";
    return len;
}

void ReadTypeText(const TFileImages& files, int64_t p, const TextList& list, TTypeTextChunk& c) {
    int line = -1;
    std::string kept;
    const int64_t len = MatchTypeText(files, p + 16, list, line, kept);
    if (line >= 0) {
        c.lineNumber = line;
        c.text = std::move(kept);
        c.textLength = static_cast<int32_t>(len);
    } else {
        c.lineNumber = 0;
        c.text.clear();
        c.textLength = 0;
    }
}

void ReadTypeTextPair(const TFileImages& files, int64_t p, const TextList& list,
                      TTypeTextPairChunk& c) {
    int64_t at = p + 16;
    for (size_t i = 0; i < 2; ++i) {
        int line = -1;
        std::string kept;
        const int64_t len = MatchTypeText(files, at, list, line, kept);
        c.lineNumber[i] = line >= 0 ? line : 0;
        c.text[i] = line >= 0 ? std::move(kept) : "UNUSED";
        at += len + 1;
    }
}

void ReadMask(const TFileImages& files, int64_t p, int32_t size, const TItemRecord& item,
              TMaskChunk& m) {
    m.columns = 3 * item.head.byte1;
    const int32_t rows = size / 4;
    m.rowBits.fill(0);
    m.rows = rows;
    if (rows > 32)
        Overflow("mask rows", rows, 32);
    for (int32_t j = 0; j < rows; ++j)
        m.rowBits[static_cast<size_t>(j)] =
            static_cast<uint32_t>(Int(files, p + 16 + 4 * j)) & 0x7FFFFFFFu;
}

void ReadPoints(const TFileImages& files, int64_t p, uint16_t size, TPointsChunk& c) {
    c.size = size;
    const int n = size / 8;
    if (n > 21)
        Overflow("points", n, 21);
    for (int i = 0; i < n; ++i) {
        c.points[static_cast<size_t>(i)].x = Single(files, p + 8 + 8 * i);
        c.points[static_cast<size_t>(i)].y = Single(files, p + 12 + 8 * i);
    }
}

uint8_t GridCoordinate(float v) {
    const double g = std::trunc(static_cast<double>(v) / 0.1667 + 0.1);
    if (!(g >= 0 && g <= 255))
        throw RangeError("Range check error: ENTRANCE grid coordinate of " + std::to_string(v) +
                         " is outside 0 .. 255");
    return static_cast<uint8_t>(g);
}

void ReadChunk(const TParseContext& ctx, TScanState& scan, TItemRecord& item, int k, int64_t p,
               int32_t size) {
    const TFileImages& files = ctx.files;
    const auto& t = ctx.texts;
    switch (k) {
        case 1: {
            auto& c = item.version2;
            c.size = size;
            c.word0 = Word(files, p + 16);
            c.word1 = Word(files, p + 18);
            if (size == 12) {
                c.integer0 = Int(files, p + 20);
                c.integer1 = Int(files, p + 24);
            } else {
                c.word2 = Word(files, p + 20);
                c.integer0 = Int(files, p + 22);
                c.integer1 = Int(files, p + 26);
                c.word3 = Word(files, p + 30);
                c.integer2 = Int(files, p + 32);
                c.integer3 = Int(files, p + 36);
            }
            break;
        }
        case 2: {
            auto& h = item.head;
            h.size = size;
            uint8_t* bytes1to8[] = {&h.byte1, &h.byte2, &h.byte3, &h.byte4,
                                    &h.byte5, &h.byte6, &h.byte7, &h.byte8};
            for (int i = 0; i < 8; ++i) {
                *bytes1to8[i] = Byte(files, p + 16 + i);
                if (i == 1) {
                    ctx.AnlagenGrid.Cell(1, scan.row) = std::to_string(h.byte1);
                    ctx.AnlagenGrid.Cell(2, scan.row) = std::to_string(h.byte2);
                }
            }
            h.word1 = Word(files, p + 24);
            h.byte9 = Byte(files, p + 26);
            h.byte10 = Byte(files, p + 27);
            h.word2 = Word(files, p + 28);
            h.word3 = Word(files, p + 30);
            h.byte11 = Byte(files, p + 32);
            h.byte12 = Byte(files, p + 33);
            h.byte13 = Byte(files, p + 34);
            h.byte14 = Byte(files, p + 35);
            h.single1 = Single(files, p + 36);
            h.word4 = Word(files, p + 40);
            h.word5 = Word(files, p + 42);
            h.integer1 = Int(files, p + 44);
            h.byte15 = Byte(files, p + 48);
            h.byte16 = Byte(files, p + 49);
            h.byte17 = Byte(files, p + 50);
            h.byte18 = Byte(files, p + 51);
            if (size > 36) {
                h.word6 = Word(files, p + 52);
                h.word7 = Word(files, p + 54);
                h.word8 = Word(files, p + 56);
                h.word9 = Word(files, p + 58);
            }
            if (size > 44) {
                h.word10 = Word(files, p + 60);
                h.word11 = Word(files, p + 62);
                h.word12 = Word(files, p + 64);
                h.word13 = Word(files, p + 66);
            }
            if (size > 52)
                h.integer2 = Int(files, p + 68);
            break;
        }
        case 3:
            ReadTypeText(files, p, t.ProdTypeList, item.prodType);
            break;
        case 4: {
            auto& c = item.prod3;
            c.size = size;
            for (int i = 0; i < 4; ++i)
                c.words[static_cast<size_t>(i)] = Word(files, p + 16 + 2 * i);
            for (int i = 0; i < 8; ++i)
                c.singles[static_cast<size_t>(i)] = Single(files, p + 24 + 4 * i);
            for (int i = 0; i < 10; ++i)
                c.bytes[static_cast<size_t>(i)] = Byte(files, p + 56 + i);
            for (int i = 0; i < 8; ++i)
                c.words[static_cast<size_t>(4 + i)] = Word(files, p + 66 + 2 * i);
            c.bytes[10] = Byte(files, p + 82);
            c.bytes[11] = Byte(files, p + 83);
            break;
        }
        case 5:
            ReadTypeText(files, p, t.InframinList, item.inframin);
            break;
        case 6:
            ReadTypeText(files, p, t.ForschTypeList, item.forschType);
            break;
        case 7:
            ReadTypeTextPair(files, p, t.WareList, item.ware);
            break;
        case 8:
            ReadTypeTextPair(files, p, t.RohstoffList, item.rohstoff);
            break;
        case 9: {
            auto& c = item.bauSample;
            c.textLength = size;
            c.text.clear();
            if (size > 0) {
                const auto keep = static_cast<size_t>(std::min(size, 255));
                c.text.resize(keep);
                for (size_t i = 0; i < keep; ++i)
                    c.text[i] = static_cast<char>(Byte(files, p + 16 + static_cast<int64_t>(i)));
            }
            break;
        }
        case 10:
            ReadMask(files, p, size, item, item.walkMask);
            break;
        case 11:
            ReadMask(files, p, size, item, item.shotMask);
            break;
        case 12:
            ReadMask(files, p, size, item, item.ownMask);
            break;
        case 13: {
            auto& c = item.highMap;
            c.size = size;
            const int32_t w = 2 * item.head.byte1;
            if (w == 0)
                throw RangeError("Division by zero: HIGHMAP in an item whose HEAD Byte1 is 0");
            const int32_t rows = size / w;
            c.width = w;
            c.rows = rows;
            for (auto& r : c.cells)
                r.fill(0);
            if (rows > 24)
                Overflow("height map rows", rows, 24);
            if (rows > 0 && w > 24)
                Overflow("height map columns", w, 24);
            for (int32_t j = 0; j < rows; ++j)
                for (int32_t col = 0; col < w; ++col)
                    c.cells[static_cast<size_t>(j)][static_cast<size_t>(col)] =
                        Byte(files, p + 16 + static_cast<int64_t>(j) * w + col);
            break;
        }
        case 14: {
            auto& c = item.firePos;
            if (size < 0 || size > 65535)
                throw RangeError("Range check error: FIREPOS size " + std::to_string(size) +
                                 " does not fit 0 .. 65535");
            c.size = static_cast<uint16_t>(size);
            const int32_t n = size / 12;
            if (n > 21)
                Overflow("points", n, 21);
            for (int32_t i = 0; i < n; ++i) {
                auto& pt = c.points[static_cast<size_t>(i)];
                pt.x = Single(files, p + 16 + 12 * i);
                pt.y = Single(files, p + 20 + 12 * i);
                pt.z = Single(files, p + 24 + 12 * i);
            }
            break;
        }
        case 15:
            item.objectPos.size = size;
            break;
        case 16:
            ReadPoints(files, p, static_cast<uint16_t>(size), item.schuss);
            break;
        case 17:
            ReadPoints(files, p, static_cast<uint16_t>(size), item.fire);
            break;
        case 18:
            ReadPoints(files, p, static_cast<uint16_t>(size), item.ausPos);
            break;
        case 19: {
            auto& c = item.conpo2;
            c.size = size;
            const int32_t n = size / 3;
            if (n > 64)
                Overflow("CONPO2 entries", n, 64);
            for (int32_t i = 0; i < n; ++i) {
                const auto u = static_cast<size_t>(i);
                c.x[u] = Byte(files, p + 8 + 3 * i);
                c.y[u] = Byte(files, p + 9 + 3 * i);
                c.orientation[u] = std::min<uint8_t>(Byte(files, p + 10 + 3 * i), 3);
            }
            break;
        }
        case 20: {
            auto& c = item.wplane;
            c.size = static_cast<uint16_t>(size);
            c.integer1 = Int(files, p + 8);
            for (int i = 0; i < 12; ++i)
                c.singles1[static_cast<size_t>(i)] = Single(files, p + 12 + 4 * i);
            if (size > 52) {
                c.integer2 = Int(files, p + 60);
                for (int i = 0; i < 12; ++i)
                    c.singles2[static_cast<size_t>(i)] = Single(files, p + 64 + 4 * i);
            }
            break;
        }
        case 21: {
            auto& c = item.entrance;
            c.size = size;
            const int32_t n = size / 8;
            if (n > 32)
                Overflow("ENTRANCE points", n, 32);
            for (int32_t i = 0; i < n; ++i) {
                const auto u = static_cast<size_t>(i);
                c.x[u] = Single(files, p + 16 + 8 * i);
                c.y[u] = Single(files, p + 20 + 8 * i);
                c.gridX[u] = GridCoordinate(c.x[u]);
                c.gridY[u] = GridCoordinate(c.y[u]);
            }
            break;
        }
        case 22: {
            auto& c = item.colors;
            c.size = size;
            const int32_t n = size / 4;
            for (size_t i = 0; i < 5; ++i)
                c.values[i] = -1;
            if (n > 6)
                Overflow("COLORS values", n, 6);
            const int lastCol = ctx.AnlagenGrid.ColCount() - 1;
            for (int32_t i = 0; i < n; ++i) {
                c.values[static_cast<size_t>(i)] = Int(files, p + 16 + 4 * i);
                // Values 4 and 5 have no column of their own: kept, not shown.
                if (5 + i <= lastCol)
                    ctx.AnlagenGrid.Cell(5 + i, scan.row) =
                        std::to_string(c.values[static_cast<size_t>(i)]);
            }
            break;
        }
        case 23:
            item.houseGraphicsPos = static_cast<int32_t>(p);
            if (scan.graphics)
                scan.graphics->ReadHouseGraphics(item, static_cast<int32_t>(p), scan.row);
            break;
        default:
            throw RangeError("Range check error: chunk kind " + std::to_string(k));
    }
}

int32_t& ChunkPosition(TItemRecord& r, int k) {
    switch (k) {
        case 1:
            return r.version2.position;
        case 2:
            return r.head.position;
        case 3:
            return r.prodType.position;
        case 4:
            return r.prod3.position;
        case 5:
            return r.inframin.position;
        case 6:
            return r.forschType.position;
        case 7:
            return r.ware.position;
        case 8:
            return r.rohstoff.position;
        case 9:
            return r.bauSample.position;
        case 10:
            return r.walkMask.position;
        case 11:
            return r.shotMask.position;
        case 12:
            return r.ownMask.position;
        case 13:
            return r.highMap.position;
        case 14:
            return r.firePos.position;
        case 15:
            return r.objectPos.position;
        case 16:
            return r.schuss.position;
        case 17:
            return r.fire.position;
        case 18:
            return r.ausPos.position;
        case 19:
            return r.conpo2.position;
        case 20:
            return r.wplane.position;
        case 21:
            return r.entrance.position;
        case 22:
            return r.colors.position;
        case 23:
            return r.houseGraphicsPos;
        default:
            throw RangeError("Range check error: chunk kind " + std::to_string(k));
    }
}

}  // namespace

int FindTypeLine(const TextList& list, std::string_view text) {
    if (text.empty())
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].size() >= text.size() && list[i].compare(0, text.size(), text) == 0)
            return static_cast<int>(i);
    return -1;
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
    if (scan < maxKeep)
        throw RangeError("Range check error: text at position " + std::to_string(pos) +
                         " runs past the end of the file image");
    return std::string(start, maxKeep);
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
                int k, std::string_view name) {
    const TFileImages& files = ctx.files;
    int32_t p = scan.scanPos;
    if (!FindTextForward(files, 0, itemEnd, name, p))
        return;
    try {
        // The size is checked even where it is not used.
        const int32_t size = (k >= 16 && k <= 20) ? ReadInt(files, 0, 2, int64_t{p} + 6)
                                                  : ReadInt(files, 0, 4, int64_t{p} + 12);
        ChunkPosition(item, k) = p;
        ReadChunk(ctx, scan, item, k, p, size);
    } catch (const GildwerkError&) {
        RethrowWithContext("chunk " + std::string(name) + " at position " + std::to_string(p) +
                           ": ");
    }
    // The WARE and FIREPOS jumps keep the later "FIRE" search off the name FIREPOS.
    int64_t next = scan.scanPos;
    if (k == 7 || k == 14)
        next = p;
    next += static_cast<int64_t>(name.size()) + 12;
    if (next > std::numeric_limits<int32_t>::max())
        throw RangeError("Range check error: scan position " + std::to_string(next));
    scan.scanPos = static_cast<int32_t>(next);
}

}  // namespace gw

// The chunk descriptions against the shipped identifier list, against their own layouts, and
// against what the parser puts into TItemRecord.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <type_traits>

#include "core/ChunkKinds.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/ItemRecord.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::ByteWriter;
using test::Chunk;
using test::SmallChunk;

// The types with a fixed width that are copied as they are; texts, tables and cells are read in
// other ways and need their own checks.
bool IsNumber(TFieldType t) {
    return t == TFieldType::Byte || t == TFieldType::Word || t == TFieldType::Int32 ||
           t == TFieldType::Single;
}

TEST(ChunkKinds, NumberedAsTheShippedIdentifierList) {
    const TextList ids = LoadTextList(test::ResourceDir() / "IDENTIFIERS.txt");
    // Chunk k is compared with entry k, so entry 0 belongs to no chunk and the list needs at least
    // kChunkKindCount + 1 entries. Stopping here keeps the index below in range.
    ASSERT_GT(ids.size(), static_cast<size_t>(kChunkKindCount));
    for (int k = 1; k <= kChunkKindCount; ++k) {
        const TChunkDesc& chunk = ChunkDesc(static_cast<TChunkKind>(k));
        SCOPED_TRACE(chunk.name);
        // Compares addresses, not contents: ChunkDesc has to return the element of the shared
        // list, with kind k at index k - 1.
        EXPECT_EQ(&chunk, &ChunkDescs()[static_cast<size_t>(k - 1)]);
        EXPECT_EQ(chunk.Number(), k);
        EXPECT_EQ(chunk.name, ids[static_cast<size_t>(k)]);
        // SCHUSS .. WPLANE have the small header.
        EXPECT_EQ(chunk.header == TChunkHeader::Small, k >= 16 && k <= 20);
        // WARE and FIREPOS move the later searches.
        EXPECT_EQ(chunk.scanJumps, k == 7 || k == 14);
    }
    // Numbers on either side of the valid ones must raise an error and not index past the list.
    EXPECT_THROW(ChunkDesc(static_cast<TChunkKind>(0)), RangeError);
    EXPECT_THROW(ChunkDesc(static_cast<TChunkKind>(24)), RangeError);
}

// Byte ranges [from, to) of a chunk or an entry.
using Span = std::pair<int64_t, int64_t>;

// The ranges must lie in [from, to), not overlap, and fill it.
void ExpectTiling(std::vector<Span> spans, int64_t from, int64_t to) {
    // Sorting by start lets one pass find gaps and overlaps alike: each range has to begin where
    // the one before ended. [0,2) and [4,6) fail at +2 as a gap, [0,4) and [2,6) fail at +4 as an
    // overlap. The list is a copy, so the caller's order is kept.
    std::sort(spans.begin(), spans.end());
    int64_t at = from;
    for (const auto& [a, b] : spans) {
        EXPECT_EQ(a, at) << "a gap or an overlap at +" << at;
        // Goes on from the end of this range even after a mismatch, so one fault does not make
        // every later range fail too.
        at = b;
    }
    EXPECT_EQ(at, to);
}

// Two checks of the descriptions alone, with no container involved: the columns of a table must
// fill one entry, and the fields of a fixed layout must fill the chunk's data. A forgotten byte or
// a wrong offset in a description fails here.
TEST(ChunkKinds, FieldsFillTheirLayoutsAndTablesTheirEntries) {
    for (const TChunkDesc& chunk : ChunkDescs()) {
        SCOPED_TRACE(chunk.name);
        for (const TFieldDesc& f : chunk.fields) {
            SCOPED_TRACE(f.label);
            if (f.chunkSize) {
                // The field that shows the chunk's size lies in the header, so it must agree with
                // the header's own offset and width. It is the one kind of field allowed in front
                // of DataStart.
                EXPECT_EQ(f.offset, chunk.SizeOffset());
                EXPECT_EQ(f.Width(), chunk.SizeWidth());
            } else if (f.HasOffset()) {
                EXPECT_GE(f.offset, chunk.DataStart());  // never inside the header
            }
            if (f.type == TFieldType::Table) {
                EXPECT_EQ(f.offset, chunk.DataStart());
                std::vector<Span> columns;
                // Columns without an offset are not stored in the file and take no part in filling
                // the entry.
                for (const TFieldDesc& c : f.columns)
                    if (c.HasOffset())
                        columns.emplace_back(c.offset, c.offset + c.Width());
                ExpectTiling(columns, 0, f.step);
                // A full table fits the size field that describes it.
                const int64_t largest = int64_t{f.step} * static_cast<int64_t>(f.count);
                // A two-byte size is unsigned and reaches 65535; a four-byte one is signed.
                // Raising a table's count or step beyond that would describe chunks whose size
                // cannot be written.
                EXPECT_LE(largest, chunk.SizeWidth() == 2 ? 0xFFFF : 0x7FFFFFFF);
            }
        }
        // The fields present at each size the chunk is laid out for fill its data, in order.
        for (const int32_t size : chunk.layouts) {
            SCOPED_TRACE(size);
            std::vector<Span> spans;
            // Below any valid offset, so the first field passes the order check even at 0.
            int64_t last = -1;
            for (const TFieldDesc& f : chunk.fields) {
                // The size field belongs to the header, and a field whose condition does not hold
                // is absent at this size. Both would break the tiling.
                if (f.chunkSize || !f.HasOffset() || !f.condition.Holds(size))
                    continue;
                // A layout of fixed size can consist only of values whose width is known
                // beforehand.
                ASSERT_TRUE(IsNumber(f.type)) << f.label;
                EXPECT_GT(f.offset, last) << f.label << " comes before a field in front of it";
                last = f.offset;
                // The step matters only between several values, so a single value counts with its
                // own width. With a list, the step may exceed the width; other fields then have to
                // fill the space between, which is why the tiling is checked only after all fields
                // are collected.
                const int64_t step = f.count > 1 ? f.step : f.Width();
                EXPECT_GE(step, f.Width());
                for (size_t i = 0; i < f.count; ++i)
                    spans.emplace_back(f.offset + step * static_cast<int64_t>(i),
                                       f.offset + step * static_cast<int64_t>(i) + f.Width());
            }
            // The sizes in layouts count the data behind the header, so the end is DataStart plus
            // size.
            ExpectTiling(spans, chunk.DataStart(), int64_t{chunk.DataStart()} + size);
        }
    }
}

// Calls visit(name, field, i) for value i of every field and table column of every chunk.
template <class Visit>
void ForEachValue(Visit&& visit) {
    // Cells are left out, as they are read through their own accessor and have no Place. For a
    // table the count comes from the table and the accessor from the column. The name passed on is
    // the key by which the next test recognises a value that occurs in several layouts.
    for (const TChunkDesc& chunk : ChunkDescs())
        for (const TFieldDesc& f : chunk.fields) {
            const std::string name = std::string(chunk.name) + " " + f.label;
            if (f.type == TFieldType::Table) {
                for (const TFieldDesc& c : f.columns)
                    for (size_t i = 0; i < f.count; ++i)
                        visit(name + " " + c.label, c, i);
            } else if (f.type != TFieldType::Cells) {
                for (size_t i = 0; i < f.count; ++i)
                    visit(name, f, i);
            }
        }
}

// Works on one record in four steps: it notes where each value lives, writes and reads back
// through each accessor, compares all places for overlaps, and tries the index limits.
TEST(ChunkKinds, EveryFieldHasItsOwnPlaceInTheRecord) {
    const auto record = NewItemRecord();
    TItemRecord& r = *record;
    const auto* base = reinterpret_cast<const char*>(&r);
    // Byte ranges of the record: a field of two layouts has one place, two fields never share.
    std::map<std::string, std::pair<const char*, size_t>> places;
    auto claim = [&](const std::string& who, const void* at, size_t width) {
        const auto* p = static_cast<const char*>(at);
        EXPECT_TRUE(p >= base && p + width <= base + sizeof r) << who << " lies outside the record";
        // emplace keeps the entry already there when the name is known, so the check below
        // compares a second layout's place with the first one's.
        const auto [it, isNew] = places.emplace(who, std::make_pair(p, width));
        EXPECT_EQ(it->second.first, p) << who << " is in two places";
    };
    ForEachValue([&](const std::string& name, const TFieldDesc& f, size_t i) {
        const std::string who = name + " " + std::to_string(i);
        std::visit([&](auto* p) { claim(who, p, sizeof *p); }, f.Place(r, i));
        // The parser's straight copy of numbers writes where the accessor points.
        if (IsNumber(f.type) && !f.chunkSize) {
            // The parser copies by recordOffset and recordStride, the accessor goes by Place. The
            // two are independent paths to the same member, so value i must be at recordOffset + i
            // * recordStride for both.
            EXPECT_GE(f.recordOffset, 0) << who;
            std::visit(
                [&](auto* p) {
                    EXPECT_EQ(reinterpret_cast<const char*>(p),
                              base + f.recordOffset + static_cast<ptrdiff_t>(i) * f.recordStride)
                        << who;
                },
                f.Place(r, i));
        }
        // What is put there is read back, as the record holds it.
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                // Restored at the end, so each value is tested on an otherwise unchanged record.
                const T before = *p;
                if constexpr (std::is_same_v<T, std::string>) {
                    *p = "abc";
                    EXPECT_EQ(std::get<std::string_view>(f.Value(r, i)), "abc") << who;
                } else if constexpr (std::is_same_v<T, float>) {
                    *p = 2.5f;
                    EXPECT_EQ(std::get<float>(f.Value(r, i)), 2.5f) << who;
                } else {
                    *p = 200;
                    // 200 fits into an unsigned byte but not a signed one, where it would come
                    // back as -56.
                    EXPECT_EQ(std::get<int64_t>(f.Value(r, i)), 200) << who;
                    // The type is the member's (a size field holds its header's type).
                    if (!f.chunkSize) {
                        // A copy of Width() bytes into a member of another size would overwrite
                        // its neighbour or leave part of it unset.
                        EXPECT_EQ(f.Width(), static_cast<int32_t>(sizeof(T))) << who;
                    }
                }
                *p = before;
            },
            f.Place(r, i));
    });
    // The chunk positions live in the record too, so they join the overlap check.
    for (const TChunkDesc& chunk : ChunkDescs())
        claim(std::string(chunk.name) + " position", &chunk.Position(r), sizeof(int32_t));
    std::vector<std::pair<const char*, std::string>> starts;
    for (const auto& [who, place] : places)
        starts.emplace_back(place.first, who);
    // Once sorted by address, comparing neighbours is enough: if each place begins at or after the
    // end of the one before, no two places can overlap.
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i].first, starts[i - 1].first + places[starts[i - 1].second].second)
            << starts[i - 1].second << " and " << starts[i].second << " share a place";

    for (const TChunkDesc& chunk : ChunkDescs()) {
        SCOPED_TRACE(chunk.name);
        // A different value for each chunk, such as 70 for kind 7, read back through the const
        // overload, which has to reach the same member.
        chunk.Position(r) = 10 * chunk.Number();
        EXPECT_EQ(chunk.Position(static_cast<const TItemRecord&>(r)), 10 * chunk.Number());
        // A list or a table holds as many values as the record keeps, and not one more.
        for (const TFieldDesc& f : chunk.fields) {
            if (f.type == TFieldType::Table) {
                for (const TFieldDesc& c : f.columns) {
                    // The last valid index must work and the next one must throw. The limit is the
                    // table's count, as the columns share it.
                    EXPECT_NO_THROW(c.Place(r, f.count - 1)) << c.label;
                    EXPECT_THROW(c.Place(r, f.count), std::out_of_range) << c.label;
                }
            } else if (f.type != TFieldType::Cells && f.count > 1) {
                EXPECT_THROW(f.Place(r, f.count), std::out_of_range) << f.label;
            }
        }
    }
}

// --- The parser against the descriptions --------------------------------------------------

int64_t StoredInteger(const std::string& bytes, int64_t pos, int width) {
    // The bytes land in the low end of v, which is right on a little-endian machine. One and two
    // bytes stay unsigned, so FF FF gives 65535; four bytes are taken as signed, so FF FF FF FF
    // gives -1. The caller has to make sure that pos + width lies inside bytes.
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + pos, static_cast<size_t>(width));
    if (width == 4)
        return static_cast<int32_t>(v);
    return v;
}

// Expects the record's value i of f to be the stored one at pos.
void ExpectStored(const std::string& bytes, int64_t pos, const TFieldDesc& f, const TItemRecord& r,
                  size_t i) {
    SCOPED_TRACE(f.label + " " + std::to_string(i));
    // Must come before the reads below, which copy from the raw buffer without a check of their
    // own.
    ASSERT_LE(pos + f.Width(), static_cast<int64_t>(bytes.size()));
    const TFieldValue got = f.Value(r, i);
    if (f.type == TFieldType::Single) {
        float stored = 0;
        std::memcpy(&stored, bytes.data() + pos, 4);
        // Exact comparison is right here, since the value is copied and not computed.
        EXPECT_EQ(std::get<float>(got), stored);
    } else {
        // The record holds integers limited to atMost, so a larger stored value is expected back
        // as atMost.
        EXPECT_EQ(std::get<int64_t>(got), std::min(StoredInteger(bytes, pos, f.Width()), f.atMost));
    }
}

// Every value the chunk at its position stores, read back through the description.
void ExpectChunkReadBack(const std::string& bytes, const TChunkDesc& chunk, const TItemRecord& r,
                         const TStringGrid& grid, int row) {
    // The position is where the chunk's name begins, counted from the start of the container; 0
    // means that the item has no such chunk. All offsets below are relative to it.
    const int64_t p = chunk.Position(r);
    ASSERT_GT(p, 0);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(p), chunk.name.size()), chunk.name);
    // Read from the file itself and not from the record, so that the record's own size field can
    // be checked against it.
    const auto size =
        static_cast<int32_t>(StoredInteger(bytes, p + chunk.SizeOffset(), chunk.SizeWidth()));
    for (const TFieldDesc& f : chunk.fields) {
        SCOPED_TRACE(f.label);
        if (f.chunkSize) {
            EXPECT_EQ(std::get<int64_t>(f.Value(r)), size);
        } else if (f.type == TFieldType::Table) {
            const size_t n = chunk.Entries(r, f);
            // Whole entries only: the number follows from the stored size, not from the most the
            // table can hold.
            EXPECT_EQ(n, static_cast<size_t>(size / f.step));
            EXPECT_GT(n, 0u) << "the fixture should fill the table";
            for (size_t i = 0; i < n; ++i)
                for (const TFieldDesc& c : f.columns)
                    if (c.HasOffset())
                        ExpectStored(bytes,
                                     p + f.offset + f.step * static_cast<int64_t>(i) + c.offset, c,
                                     r, i);
        } else if (f.type == TFieldType::Cells) {
            // The shape is asked of the record, because it can depend on values read from this
            // very chunk.
            const TCellShape shape = f.shape(r);
            EXPECT_GT(shape.rows, 0u);
            for (size_t y = 0; y < shape.rows; ++y)
                for (size_t x = 0; x < shape.columns; ++x) {
                    uint8_t stored = 0;
                    if (f.cellBits) {
                        // Here a row is one four-byte mask with column x in bit x: a stored 5 sets
                        // columns 0 and 2, and 0x40000000 sets only column 30. Columns from 31 on
                        // are expected as 0 whatever the file holds.
                        const int64_t bits = StoredInteger(bytes, p + f.offset + f.step * y, 4);
                        stored = x < 31 ? (bits >> x) & 1 : 0;
                    } else {
                        // Without a step the rows follow one another directly, so the row length
                        // is the number of columns.
                        const int64_t rowLength = f.step > 0 ? f.step : shape.columns;
                        stored = static_cast<uint8_t>(bytes.at(p + f.offset + rowLength * y + x));
                    }
                    EXPECT_EQ(f.cell(r, y, x), stored) << "cell " << y << ", " << x;
                }
        } else if (f.type == TFieldType::Text && f.HasOffset()) {
            // Texts are kept as stored, cut short; a list's texts follow one another.
            int64_t at = p + f.offset;
            for (size_t i = 0; i < f.count; ++i) {
                const auto got = std::get<std::string_view>(f.Value(r, i));
                EXPECT_FALSE(got.empty()) << "the fixture's texts are in the shipped lists";
                // Compares only as many characters as were kept, since the record may hold a
                // shortened text.
                EXPECT_EQ(bytes.substr(static_cast<size_t>(at), got.size()), got);
                // Moves on by the stored length, not the kept one, plus the closing zero: after
                // "LEDER" the next text begins 6 bytes further on.
                at += static_cast<int64_t>(std::strlen(bytes.c_str() + at)) + 1;
            }
        } else if (f.HasOffset() && f.condition.Holds(size)) {
            // A list counted by the chunk's size may be partly filled; otherwise the condition has
            // already said that the whole list is present.
            const size_t n = f.countedBySize ? chunk.Entries(r, f) : f.count;
            EXPECT_GT(n, 0u);
            for (size_t i = 0; i < n; ++i)
                ExpectStored(bytes, p + f.offset + f.step * static_cast<int64_t>(i), f, r, i);
        }
        // Values with a grid column are what the item's row shows there.
        for (size_t i = 0; f.gridColumn >= 0 && i < f.count; ++i) {
            const int column = f.gridColumn + static_cast<int>(i);
            // Values beyond the stored ones have no counterpart in the file, so their columns are
            // not checked.
            const bool stored = !f.countedBySize || i < chunk.Entries(r, f);
            if (column < grid.ColCount() && stored) {
                EXPECT_EQ(grid.Cell(column, row), std::to_string(std::get<int64_t>(f.Value(r, i))));
            }
        }
    }
}

// After the first byte, byte i holds i + 1, so a field read from a wrong offset gives a different
// number. The value fits a byte for all sizes used here.
std::string HeadOfSize(int size) {
    ByteWriter p;
    for (int i = 0; i < size; ++i)
        p.u8(i == 0 ? 4 : i + 1);
    return Chunk("HEAD", p);
}

// Builds four items that together cover the kinds and layouts, opens the container with the real
// parser, and reads every chunk found back through its description.
TEST(ChunkKinds, TheParserFillsTheRecordAsTheDescriptionsSay) {
    std::vector<test::ItemSpec> items(4);
    // Every kind, with graphics; texts from the shipped lists.
    items[0].chunks = test::SampleChunks({1, 2});
    // These texts are written out because ExpectChunkReadBack requires each to be kept in the
    // record, which depends on the shipped lists.
    items[0].chunks.push_back(Chunk("PRODTYPE", ByteWriter().zstr("MARKT")));
    items[0].chunks.push_back(test::SampleChunk(4));
    items[0].chunks.push_back(Chunk("INFRAMIN", ByteWriter().zstr("INFRA_EVER")));
    items[0].chunks.push_back(Chunk("FORSCHTYPE", ByteWriter().zstr("BOGNER")));
    items[0].chunks.push_back(Chunk("WARE", ByteWriter().zstr("LEDER").zstr("STOFFE")));
    items[0].chunks.push_back(Chunk("ROHSTOFF", ByteWriter().zstr("WOLLE").zstr("TABAK")));
    for (int k = 9; k <= 22; ++k)
        items[0].chunks.push_back(test::SampleChunk(k));
    items[0].house = test::HouseSpec{};
    // The other layouts and six colours.
    ByteWriter plane;
    // Two sets of one integer and twelve floats, 2 * (4 + 48) = 104 bytes. The floats run from
    // -2.0 to 3.75 in steps of 0.25; all are distinct and exact in binary.
    for (int set = 0; set < 2; ++set) {
        plane.i32(3 + set);
        for (int i = 0; i < 12; ++i)
            plane.f32(0.25f * static_cast<float>(i + 12 * set) - 2.0f);
    }
    ByteWriter colours;
    for (int i = 1; i <= 6; ++i)
        colours.i32(10 * i + 1);
    items[1].chunks = {
        Chunk("VERSION2", ByteWriter().u16(1).u16(2).i32(30).i32(-1)),
        HeadOfSize(44),
        Chunk("BAUSAMPLE", std::string(300, 'b')),
        Chunk("SHOTMASK", ByteWriter().i32(0x40000000).i32(5)),
        SmallChunk("CONPO2", ByteWriter().u8(9).u8(8).u8(200)),
        SmallChunk("WPLANE", plane),
        Chunk("COLORS", colours),
    };
    // One item can show only one layout of a kind, so the remaining HEAD sizes need items of their
    // own.
    items[2].chunks = {HeadOfSize(52)};
    items[3].chunks = {HeadOfSize(36)};

    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    for (size_t i = 0; i < items.size(); ++i) {
        // The ids 1 to 4 follow the order of the items, so the id, the list index plus one and the
        // grid row agree.
        items[i].id = static_cast<int32_t>(i + 1);
        b.AddItem(items[i]);
    }
    const std::string bytes = b.Build();
    test::TempDir dir;
    // Declared before the workspace, which holds a pointer to it, and so destroyed after it.
    RecordingHost host;
    Workspace ws{&host};
    test::InitTestWorkspace(ws);
    ASSERT_TRUE(test::OpenContainerBytes(ws, dir / "a.dat", bytes));
    ASSERT_EQ(ws.container.itemList.size(), items.size());

    // Filled while reading back and compared with the descriptions at the end, so that a kind that
    // was never parsed cannot pass unnoticed.
    std::set<TChunkKind> found;
    std::set<std::pair<TChunkKind, int32_t>> layouts;
    for (size_t row = 0; row < items.size(); ++row) {
        const TItemRecord& r = *ws.container.itemList[row];
        for (const TChunkDesc& chunk : ChunkDescs()) {
            if (chunk.Position(r) == 0)
                continue;
            SCOPED_TRACE(std::string(chunk.name) + " of item " + std::to_string(row + 1));
            found.insert(chunk.kind);
            const int64_t p = chunk.Position(r);
            layouts.emplace(chunk.kind, static_cast<int32_t>(StoredInteger(
                                            bytes, p + chunk.SizeOffset(), chunk.SizeWidth())));
            // The item at index 0 is shown in grid row 1, hence the + 1.
            ExpectChunkReadBack(bytes, chunk, r, ws.container.AnlagenGrid,
                                static_cast<int>(row + 1));
        }
    }
    // The fixture reaches every kind and every layout.
    EXPECT_EQ(found.size(), static_cast<size_t>(kChunkKindCount));
    // A layout newly added to a description fails here until one of the items above holds a chunk
    // of that size.
    for (const TChunkDesc& chunk : ChunkDescs())
        for (const int32_t size : chunk.layouts)
            EXPECT_TRUE(layouts.count({chunk.kind, size}))
                << chunk.name << " of size " << size << " is not in the fixture";
}

}  // namespace
}  // namespace gw

/*
 * Describes the layout of each chunk kind as data: which fields it has, at which offset, under
 * which size condition, and where the record keeps them. One function per layout fills a
 * TChunkBuilder, and BuildChunkDescs lines the results up in the order of TChunkKind.
 * DescsWithRecordPlaces then adds what can be derived: the byte offsets of number fields within
 * TItemRecord and a list of steps, some of them plain copies. ChunkDescs does this once, on first
 * use, and ChunkDesc looks up a single kind. Offsets count from the start of the chunk, header
 * included.
 */
#include "core/ChunkKinds.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <variant>

#include "core/ChunkDescBuilder.h"
#include "core/ChunkReaders.h"
#include "core/Errors.h"
#include "core/ItemRecord.h"
#include "core/TextLists.h"

namespace gw {

namespace {

using chunkdesc::PartOf;
using chunkdesc::TChunkBuilder;

// --- The descriptions ---------------------------------------------------------------------

TChunkDesc Version2() {
    using C = TVersion2Chunk;
    // Two layouts share the same members. With size 12 the data runs from +16 to +27 and has no
    // Word2 or Word3; with size 24 it runs to +39.
    TChunkBuilder<&TItemRecord::version2> b(TChunkKind::Version2, "VERSION2");
    b.Position<&C::position>();
    b.Size<&C::size>();
    b.Add<&C::word0>("Word0", 16);
    b.Add<&C::word1>("Word1", 18);
    // The wide and narrow conditions exclude each other, so of the two fields named Integer0 (at
    // +22 and +20) only one applies to a given chunk. Integer1 works the same way.
    const TFieldCondition wide{TFieldCondition::SizeIsNot, 12};
    b.Add<&C::word2>("Word2", 20, wide);
    b.Add<&C::integer0>("Integer0", 22, wide);
    b.Add<&C::integer1>("Integer1", 26, wide);
    b.Add<&C::word3>("Word3", 30, wide);
    b.Add<&C::integer2>("Integer2", 32, wide);
    b.Add<&C::integer3>("Integer3", 36, wide);
    const TFieldCondition narrow{TFieldCondition::SizeIs, 12};
    b.Add<&C::integer0>("Integer0", 20, narrow);
    b.Add<&C::integer1>("Integer1", 24, narrow);
    b.Layouts({12, 24});
    return b.Build();
}

TChunkDesc Head() {
    using C = THeadChunk;
    // The layout grew at its end, and each condition names the size before the growth. Size 36
    // ends at +52, where Word6 starts; 44 ends at +60, 52 at +68 and 56 at +72. A new field needs
    // the condition that matches its offset.
    TChunkBuilder<&TItemRecord::head> b(TChunkKind::Head, "HEAD");
    b.Position<&C::position>();
    b.Size<&C::size>();
    b.Add<&C::byte1>("Byte1", 16).gridColumn = 1;
    b.Add<&C::byte2>("Byte2", 17).gridColumn = 2;
    b.Add<&C::byte3>("Byte3", 18);
    b.Add<&C::byte4>("Byte4", 19);
    b.Add<&C::byte5>("Byte5", 20);
    b.Add<&C::byte6>("Byte6", 21);
    b.Add<&C::byte7>("Byte7", 22);
    b.Add<&C::byte8>("Byte8", 23);
    b.Add<&C::word1>("Word1", 24);
    b.Add<&C::byte9>("Byte9", 26);
    b.Add<&C::byte10>("Byte10", 27);
    b.Add<&C::word2>("Word2", 28);
    b.Add<&C::word3>("Word3", 30);
    b.Add<&C::byte11>("Byte11", 32);
    b.Add<&C::byte12>("Byte12", 33);
    b.Add<&C::byte13>("Byte13", 34);
    b.Add<&C::byte14>("Byte14", 35);
    b.Add<&C::single1>("Single1", 36);
    b.Add<&C::word4>("Word4", 40);
    b.Add<&C::word5>("Word5", 42);
    b.Add<&C::integer1>("Integer1", 44);
    b.Add<&C::byte15>("Byte15", 48);
    b.Add<&C::byte16>("Byte16", 49);
    b.Add<&C::byte17>("Byte17", 50);
    b.Add<&C::byte18>("Byte18", 51);
    const TFieldCondition above36{TFieldCondition::SizeAbove, 36};
    b.Add<&C::word6>("Word6", 52, above36);
    b.Add<&C::word7>("Word7", 54, above36);
    b.Add<&C::word8>("Word8", 56, above36);
    b.Add<&C::word9>("Word9", 58, above36);
    const TFieldCondition above44{TFieldCondition::SizeAbove, 44};
    b.Add<&C::word10>("Word10", 60, above44);
    b.Add<&C::word11>("Word11", 62, above44);
    b.Add<&C::word12>("Word12", 64, above44);
    b.Add<&C::word13>("Word13", 66, above44);
    b.Add<&C::integer2>("Integer2", 68, {TFieldCondition::SizeAbove, 52});
    b.Layouts({36, 44, 52, 56});
    return b.Build();
}

// PRODTYPE, INFRAMIN, FORSCHTYPE: the text from +16 with its zero byte.
template <auto Part>
TChunkDesc TypeText(TChunkKind kind, std::string_view name, const TextList TTextLists::*list) {
    using C = TTypeTextChunk;
    // There is no size field here, so TChunkDesc::Entries gives 0 for these kinds. The length and
    // line number have no offset of their own in the chunk.
    TChunkBuilder<Part> b(kind, name);
    b.template Position<&C::position>();
    b.TypeList(list);
    b.template Add<&C::textLength>("text length", kNoOffset);
    b.template Add<&C::lineNumber>("line number", kNoOffset);
    b.template Add<&C::text>("text", 16);
    // The lambda captures nothing, so it converts to a plain function pointer; Part is known at
    // compile time and picks the member of the record to fill.
    b.Read([](const TChunkRead& c) { ReadTypeText(c, PartOf<Part>(c.item)); });
    return b.Build();
}

TChunkDesc Prod3() {
    using C = TItemRecord::TProd3Chunk;
    TChunkBuilder<&TItemRecord::prod3> b(TChunkKind::Prod3, "PROD3");
    b.Position<&C::position>();
    b.Size<&C::size>();
    // Words and bytes are each split into two runs in the chunk but stay one array in the record.
    // "Word5" at +66 is therefore element 4 of words, right after "Word4" at +22. The last byte is
    // at +83, which matches size 68 counted from +16.
    b.Run<&C::words>("Word", 1, 4, 16);
    b.Run<&C::singles>("Single", 1, 8, 24);
    b.Run<&C::bytes>("Byte", 1, 10, 56);
    b.Run<&C::words>("Word", 5, 12, 66);
    b.Run<&C::bytes>("Byte", 11, 12, 82);
    b.Layouts({68});  // read in full whatever the size says
    return b.Build();
}

// WARE, ROHSTOFF: two texts from +16, each with its zero byte.
template <auto Part>
TChunkDesc TypeTextPair(TChunkKind kind, std::string_view name, const TextList TTextLists::*list,
                        bool scanJumps) {
    using C = TTypeTextPairChunk;
    // Both kinds share this layout and differ in the list of type names and in scanJumps, which is
    // set for WARE alone.
    TChunkBuilder<Part> b(kind, name);
    b.template Position<&C::position>();
    b.TypeList(list);
    if (scanJumps)
        b.ScanJumps();
    b.template List<&C::lineNumber>("line numbers", kNoOffset);
    b.template List<&C::text>("texts", 16);
    b.Read([](const TChunkRead& c) { ReadTypeTextPair(c, PartOf<Part>(c.item)); });
    return b.Build();
}

TChunkDesc BauSample() {
    using C = TBauSampleChunk;
    TChunkBuilder<&TItemRecord::bauSample> b(TChunkKind::BauSample, "BAUSAMPLE");
    b.Position<&C::position>();
    // The size in the chunk header is kept as the text length, so this one member serves both
    // purposes.
    b.Size<&C::textLength>("text length");
    b.Add<&C::text>("text", 16);
    b.Read(&ReadBauSample);
    return b.Build();
}

// WALKMASK, SHOTMASK, OWNMASK: one int32 per row from +16, bit k the cell of column k.
template <auto Part>
TChunkDesc Mask(TChunkKind kind, std::string_view name) {
    using C = TMaskChunk;
    TChunkBuilder<Part> b(kind, name);
    b.template Position<&C::position>();
    b.template Add<&C::columns>("columns", kNoOffset);
    b.template Add<&C::rows>("rows", kNoOffset);
    // Rows are 4 bytes apart, 32 at most, and the width is always 32 columns whatever the columns
    // field says. The row count is clamped before the cast, since a negative number would become a
    // huge size_t. The reference points into the builder's field vector, so set cellBits before
    // adding another field.
    TFieldDesc& cells = b.Cells(
        "cells", 16, 4, 32,
        [](const TItemRecord& r) {
            return TCellShape{static_cast<size_t>(std::clamp(PartOf<Part>(r).rows, 0, 32)), 32};
        },
        [](const TItemRecord& r, size_t row, size_t col) {
            return PartOf<Part>(r).Cell(static_cast<int>(row), static_cast<int>(col));
        });
    cells.cellBits = true;
    b.Read([](const TChunkRead& c) { ReadMask(c, PartOf<Part>(c.item)); });
    return b.Build();
}

TChunkDesc HighMap() {
    using C = THighMapChunk;
    // The row length is passed as 0 because it varies with the width. Both dimensions are clamped
    // to 0..24 before they become a shape, so a record with width 30 shows 24 columns; at() throws
    // if a caller asks for a cell outside the array.
    TChunkBuilder<&TItemRecord::highMap> b(TChunkKind::HighMap, "HIGHMAP");
    b.Position<&C::position>();
    b.Size<&C::size>();
    b.Add<&C::width>("width", kNoOffset);
    b.Add<&C::rows>("rows", kNoOffset);
    b.Cells(
        "cells", 16, 0, 24,
        [](const TItemRecord& r) {
            return TCellShape{static_cast<size_t>(std::clamp(r.highMap.rows, 0, 24)),
                              static_cast<size_t>(std::clamp(r.highMap.width, 0, 24))};
        },
        [](const TItemRecord& r, size_t row, size_t col) {
            return r.highMap.cells.at(row).at(col);
        });
    b.Read(&ReadHighMap);
    return b.Build();
}

TChunkDesc FirePos() {
    using C = TFirePosChunk;
    using B = TChunkBuilder<&TItemRecord::firePos>;
    B b(TChunkKind::FirePos, "FIREPOS");
    b.Position<&C::position>();
    b.ScanJumps();
    b.Size<&C::size>();
    // An entry is 12 bytes, and the size field tells how many there are: size 36 gives 3 points.
    // At most 21 are counted, so size 300 gives 21, not 25.
    b.Table("points", 16, 12, 21, "points",
            {B::Field<&C::points, &TPoint3::x>("x", 0), B::Field<&C::points, &TPoint3::y>("y", 4),
             B::Field<&C::points, &TPoint3::z>("z", 8)});
    return b.Build();
}

TChunkDesc ObjectPos() {
    using C = TObjectPosChunk;
    // Only the position and the size are described; the chunk has no further fields.
    TChunkBuilder<&TItemRecord::objectPos> b(TChunkKind::ObjectPos, "OBJECTPOS");
    b.Position<&C::position>();
    b.Size<&C::size>();
    return b.Build();
}

// SCHUSS, FIRE, AUSPOS: points of two singles from +8.
template <auto Part>
TChunkDesc Points(TChunkKind kind, std::string_view name) {
    using C = TPointsChunk;
    using B = TChunkBuilder<Part>;
    // The small header makes the data start at +8 instead of +16, and Size then describes the size
    // as a Word instead of an Int32.
    B b(kind, name, TChunkHeader::Small);
    b.template Position<&C::position>();
    b.template Size<&C::size>();
    b.Table("points", 8, 8, 21, "points",
            {B::template Field<&C::points, &TPoint2::x>("x", 0),
             B::template Field<&C::points, &TPoint2::y>("y", 4)});
    return b.Build();
}

TChunkDesc Conpo2() {
    using C = TConpo2Chunk;
    using B = TChunkBuilder<&TItemRecord::conpo2>;
    B b(TChunkKind::Conpo2, "CONPO2", TChunkHeader::Small);
    b.Position<&C::position>();
    b.Size<&C::size>();
    TFieldDesc orientation = B::Field<&C::orientation>("orientation", 2);
    // Set on a local copy, because the braces below copy the column into the table; a change to
    // orientation after that would have no effect.
    orientation.atMost = 3;
    b.Table("entries", 8, 3, 64, "CONPO2 entries",
            {B::Field<&C::x>("x", 0), B::Field<&C::y>("y", 1), orientation});
    return b.Build();
}

TChunkDesc WPlane() {
    using C = TWPlaneChunk;
    // With size 52 the data from +8 ends at +60, exactly where Integer2 begins; with size 104 it
    // ends at +112. The second half applies only to sizes above 52.
    TChunkBuilder<&TItemRecord::wplane> b(TChunkKind::WPlane, "WPLANE", TChunkHeader::Small);
    b.Position<&C::position>();
    b.Size<&C::size>();
    b.Add<&C::integer1>("Integer1", 8);
    b.List<&C::singles1>("Singles1", 12);
    const TFieldCondition above52{TFieldCondition::SizeAbove, 52};
    b.Add<&C::integer2>("Integer2", 60, above52);
    b.List<&C::singles2>("Singles2", 64, above52);
    b.Layouts({52, 104});
    return b.Build();
}

TChunkDesc Entrance() {
    using C = TEntranceChunk;
    using B = TChunkBuilder<&TItemRecord::entrance>;
    B b(TChunkKind::Entrance, "ENTRANCE");
    b.Position<&C::position>();
    b.Size<&C::size>();
    // Grid x and grid y take no bytes of the 8-byte entry, which holds only x and y. They have a
    // place in the record alone, and EntranceGridCoordinates is handed over as the function for a
    // finished entry.
    b.Table("points", 16, 8, 32, "ENTRANCE points",
            {B::Field<&C::x>("x", 0), B::Field<&C::y>("y", 4),
             B::Field<&C::gridX>("grid x", kNoOffset), B::Field<&C::gridY>("grid y", kNoOffset)},
            &EntranceGridCoordinates);
    return b.Build();
}

TChunkDesc Colors() {
    using C = TColorsChunk;
    TChunkBuilder<&TItemRecord::colors> b(TChunkKind::Colors, "COLORS");
    b.Position<&C::position>();
    b.Size<&C::size>();
    // A reference into the builder's field vector: adding another field may move the vector, so
    // finish these settings first. The number of values follows from the chunk size, up to the
    // length of the array.
    TFieldDesc& values = b.List<&C::values>("values", 16);
    values.countedBySize = true;
    values.gridColumn = 5;
    b.Read(&ReadColors);
    return b.Build();
}

TChunkDesc Haeuser() {
    // The nullptr part means the record itself, so position and size are direct members of
    // TItemRecord rather than of a chunk struct.
    TChunkBuilder<nullptr> b(TChunkKind::Haeuser, "HAEUSER");
    b.Position<&TItemRecord::houseGraphicsPos>();
    b.Size<&TItemRecord::houseSize>();  // kept by the graphics reader
    b.Read(&ReadHouse);
    return b.Build();
}

std::array<TChunkDesc, kChunkKindCount> BuildChunkDescs() {
    using R = TItemRecord;
    using K = TChunkKind;
    using L = TTextLists;
    // The order must match the values of TChunkKind, which start at 1, because ChunkDesc takes
    // entry kind - 1. Leaving one out would still compile: the entries behind it would shift and
    // the last would be an empty description.
    return {
        Version2(),
        Head(),
        TypeText<&R::prodType>(K::ProdType, "PRODTYPE", &L::ProdTypeList),
        Prod3(),
        TypeText<&R::inframin>(K::Inframin, "INFRAMIN", &L::InframinList),
        TypeText<&R::forschType>(K::ForschType, "FORSCHTYPE", &L::ForschTypeList),
        TypeTextPair<&R::ware>(K::Ware, "WARE", &L::WareList, true),
        TypeTextPair<&R::rohstoff>(K::Rohstoff, "ROHSTOFF", &L::RohstoffList, false),
        BauSample(),
        Mask<&R::walkMask>(K::WalkMask, "WALKMASK"),
        Mask<&R::shotMask>(K::ShotMask, "SHOTMASK"),
        Mask<&R::ownMask>(K::OwnMask, "OWNMASK"),
        HighMap(),
        FirePos(),
        ObjectPos(),
        Points<&R::schuss>(K::Schuss, "SCHUSS"),
        Points<&R::fire>(K::Fire, "FIRE"),
        Points<&R::ausPos>(K::AusPos, "AUSPOS"),
        Conpo2(),
        WPlane(),
        Entrance(),
        Colors(),
        Haeuser(),
    };
}

}  // namespace

int32_t TFieldDesc::Width() const {
    switch (type) {
        case TFieldType::Byte:
            return 1;
        case TFieldType::Word:
            return 2;
        case TFieldType::Int32:
        case TFieldType::Single:
            return 4;
        case TFieldType::Text:
        case TFieldType::Table:
        case TFieldType::Cells:
            break;
    }
    // Texts, tables and cells have no fixed width. Callers that use the width as a step or in a
    // sum get 0 for them.
    return 0;
}

const TFieldDesc* TChunkDesc::SizeField() const {
    for (const TFieldDesc& f : fields)
        if (f.chunkSize)
            return &f;
    // Kinds described without Size(), such as PRODTYPE and the masks, have no such field, so
    // callers must expect null.
    return nullptr;
}

size_t TChunkDesc::Entries(const TItemRecord& item, const TFieldDesc& field) const {
    const TFieldDesc* size = SizeField();
    // The step is the divisor below, so a field without one yields no entries instead of a
    // division by zero.
    if (!size || field.step <= 0)
        return 0;
    // Only whole entries count: size 30 with a step of 8 gives 3, and the 6 bytes left over are
    // ignored. A zero or negative size gives 0, and field.count is the upper limit.
    const int64_t n = std::get<int64_t>(size->Value(item)) / field.step;
    return n <= 0 ? 0 : std::min(static_cast<size_t>(n), field.count);
}

namespace {

// Notes where a number field keeps its values in the record, found by asking its accessor on
// a record of our own; a value kept anywhere else keeps the offset -1.
void NoteRecordPlace(TFieldDesc& f, TItemRecord& probe, size_t values) {
    // Only the four number types can be copied as raw bytes; texts, tables and cells keep their
    // accessors as the only way in.
    if (f.type != TFieldType::Byte && f.type != TFieldType::Word && f.type != TFieldType::Int32 &&
        f.type != TFieldType::Single)
        return;
    // The place must have the field's own type: the copy writes that many bytes.
    const TFieldPlace place = f.Place(probe, 0);
    const bool sameType = f.type == TFieldType::Byte    ? std::holds_alternative<uint8_t*>(place)
                          : f.type == TFieldType::Word  ? std::holds_alternative<uint16_t*>(place)
                          : f.type == TFieldType::Int32 ? std::holds_alternative<int32_t*>(place)
                                                        : std::holds_alternative<float*>(place);
    if (!sameType)
        return;
    const auto* base = reinterpret_cast<const char*>(&probe);
    const auto offsetOf = [&](size_t i) {
        return std::visit([&](auto* v) { return reinterpret_cast<const char*>(v) - base; },
                          f.Place(probe, i));
    };
    const ptrdiff_t at = offsetOf(0);
    // The distance between the first two values holds for the rest, as they are elements of one
    // array; an int32 array gives 4. With a single value, element 1 is not asked for, since at(1)
    // could throw.
    const ptrdiff_t stride = values > 1 ? offsetOf(1) - at : 0;
    const ptrdiff_t last = at + stride * static_cast<ptrdiff_t>(values > 0 ? values - 1 : 0);
    const auto inside = [&](ptrdiff_t o) {
        return o >= 0 && o + f.Width() <= static_cast<ptrdiff_t>(sizeof(TItemRecord));
    };
    // Both ends are checked, because a value kept in memory outside the record would give a
    // meaningless offset.
    if (!inside(at) || !inside(last) || stride < 0)
        return;
    f.recordOffset = static_cast<int32_t>(at);
    f.recordStride = static_cast<int32_t>(stride);
}

std::array<TChunkDesc, kChunkKindCount> DescsWithRecordPlaces() {
    std::array<TChunkDesc, kChunkKindCount> descs = BuildChunkDescs();
    const auto probe = std::make_unique<TItemRecord>();
    for (TChunkDesc& d : descs) {
        // The number of fields stands for "no grid column", as no index equals it. In HEAD the
        // size is field 0, Byte1 is 1 and Byte2 is 2, so the result is 2.
        d.lastGridField = d.fields.size();
        for (size_t i = 0; i < d.fields.size(); ++i)
            if (d.fields[i].gridColumn >= 0)
                d.lastGridField = i;
        for (TFieldDesc& f : d.fields) {
            if (f.type == TFieldType::Table) {
                // Columns get their places for all entries of the table, but a table does not
                // extend directEnd, which covers only the chunk's own number fields.
                for (TFieldDesc& column : f.columns)
                    NoteRecordPlace(column, *probe, f.count);
            } else if (!f.chunkSize) {
                NoteRecordPlace(f, *probe, f.count);
                if (f.recordOffset >= 0 && f.HasOffset())
                    d.directEnd = std::max<int64_t>(
                        d.directEnd, f.offset + int64_t{f.step} * int64_t(f.count - 1) + f.Width());
            }
        }
        // Runs after the loop above because a step copies the record offset found there. Steps and
        // fields have the same order and number.
        for (size_t i = 0; i < d.fields.size(); ++i) {
            const TFieldDesc& f = d.fields[i];
            TFieldStep& step = d.steps.emplace_back();
            const bool number = f.type == TFieldType::Byte || f.type == TFieldType::Word ||
                                f.type == TFieldType::Int32 || f.type == TFieldType::Single;
            // A plain copy needs a single number with an offset in the chunk and a known place in
            // the record. Every other field, lists included, keeps the default kind.
            if (number && !f.chunkSize && f.HasOffset() && f.recordOffset >= 0 && f.count == 1)
                step.kind = TFieldStep::Copy;
            step.type = f.type;
            step.showGrid = i == d.lastGridField;
            step.condition = f.condition;
            step.offset = f.offset;
            step.recordOffset = f.recordOffset;
            step.atMost = f.atMost;
            // An index rather than a pointer, so it stays right when the description is moved or
            // copied.
            step.field = static_cast<uint32_t>(i);
        }
    }
    return descs;
}

}  // namespace

const std::array<TChunkDesc, kChunkKindCount>& ChunkDescs() {
    // Built on the first call and kept until the program ends, so references to a description stay
    // valid. C++ lets only one thread do the building while others wait.
    static const std::array<TChunkDesc, kChunkKindCount> descs = DescsWithRecordPlaces();
    return descs;
}

const TChunkDesc& ChunkDesc(TChunkKind kind) {
    const int k = static_cast<int>(kind);
    // Kinds count from 1, so kind 1 is entry 0 of the array. Zero and values above kChunkKindCount
    // throw before the subtraction could give a wrong index.
    if (k < 1 || k > kChunkKindCount)
        throw RangeError("Range check error: chunk kind " + std::to_string(k));
    return ChunkDescs()[static_cast<size_t>(k - 1)];
}

}  // namespace gw

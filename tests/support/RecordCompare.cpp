/*
 * Lists as text the fields in which two item records disagree, and wraps the bytes of one item in
 * a container so that they can be read back. RecordDifferences makes one Differences collector and
 * passes it through CompareChunks, which follows the chunk description table, and through
 * CompareEntry and CompareGroup, which name the graphics fields by hand. They all append to its
 * lines, so the result comes in the order of the walk. The two records are not interchangeable: a
 * is the one before writing and b the one after, because block offsets are converted on a's side
 * alone.
 */
#include "tests/support/RecordCompare.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "core/ChunkKinds.h"
#include "core/ItemRecord.h"
#include "tests/support/ContainerBuilder.h"

namespace gw::test {

namespace {

// A field's name, or what makes it: names of table entries and cells are made only for a
// difference.
template <class W>
std::string NameOf(const W& what) {
    if constexpr (std::is_invocable_v<W>)
        return what();
    else
        return std::string(what);
}

// Takes its own copy of the name and appends to it, so calls can be nested: row 2, column 5 of a
// field f becomes f[2][5].
std::string Indexed(std::string what, size_t i) {
    what += '[';
    what += std::to_string(i);
    what += ']';
    return what;
}

// Collects one line per difference, in the form "name: a / b". Overload resolution picks the
// comparison: floats and TFieldValue have their own Same, everything else goes to the generic one.
class Differences {
  public:
    std::vector<std::string> lines;

    // Both values must have the same type T here, so a caller with mixed integer widths converts
    // one side first.
    template <class W, class T>
    void Same(const W& what, const T& a, const T& b) {
        if (!(a == b))
            lines.push_back(NameOf(what) + ": " + Text(a) + " / " + Text(b));
    }
    // Singles compare by their bits, so that a NaN read back is the same NaN.
    template <class W>
    void Same(const W& what, float a, float b) {
        // By bits, 0.0 and -0.0 differ although == calls them equal. The line prints six decimals,
        // so both sides can look alike: 0.0000001 and 0.0000002 both appear as 0.000000.
        uint32_t x, y;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        if (x != y)
            lines.push_back(NameOf(what) + ": " + std::to_string(a) + " / " + std::to_string(b));
    }
    // Unpacks the variant and hands the value to the overload for its type, so a float inside it
    // is still compared by bits. The index check comes first because std::get throws when the
    // other side holds another alternative.
    template <class W>
    void Same(const W& what, const TFieldValue& a, const TFieldValue& b) {
        if (a.index() != b.index()) {
            lines.push_back(NameOf(what) + ": of another type");
        } else if (std::holds_alternative<float>(a)) {
            Same(what, std::get<float>(a), std::get<float>(b));
        } else if (std::holds_alternative<int64_t>(a)) {
            Same(what, std::get<int64_t>(a), std::get<int64_t>(b));
        } else {
            // The copies to std::string select the quoting Text below; std::to_string has no form
            // for a string_view.
            Same(what, std::string(std::get<std::string_view>(a)),
                 std::string(std::get<std::string_view>(b)));
        }
    }

  private:
    // The quotes make an empty text or a trailing space visible in the line.
    static std::string Text(const std::string& s) { return '"' + s + '"'; }
    static std::string Text(bool v) { return v ? "true" : "false"; }
    // Takes the numbers. The bool and string forms above are not templates and win for an exact
    // match; without the bool form a flag would print as 1 or 0.
    template <class T>
    static std::string Text(const T& v) {
        return std::to_string(v);
    }
};

// Just the sizes that CompareChunks meets in the description table. The other worked-out sizes are
// left out where they are compared, in CompareEntry and RecordDifferences.
bool IsWorkedOutSize(TChunkKind kind) {
    return kind == TChunkKind::ObjectPos || kind == TChunkKind::Haeuser;
}

// Driven by ChunkDescs, so a chunk or field added to that table is compared without a change here.
// Fields are compared even when a chunk is absent on one side, so one missing chunk can give a
// "present" line and further lines for its values.
void CompareChunks(Differences& d, const TItemRecord& a, const TItemRecord& b,
                   const TRecordCompare& options) {
    for (const TChunkDesc& chunk : ChunkDescs()) {
        const std::string name(chunk.name);
        d.Same(name + " present", chunk.Position(a) > 0, chunk.Position(b) > 0);
        for (const TFieldDesc& f : chunk.fields) {
            const std::string what = name + " " + f.label;
            // Skips the size field alone; the other fields of the same chunk are still compared.
            if (f.chunkSize && options.sizesWorkedOut && IsWorkedOutSize(chunk.kind))
                continue;
            // A table is named by entry and column, so column c of the third entry of field f
            // reads f[2].c.
            if (f.type == TFieldType::Table) {
                for (size_t e = 0; e < f.count; ++e)
                    for (const TFieldDesc& column : f.columns)
                        d.Same([&] { return Indexed(what, e) + "." + column.label; },
                               column.Value(a, e), column.Value(b, e));
            } else if (f.type == TFieldType::Cells) {
                // The shape is worked out from each record and can differ between the two, unlike
                // the fixed count of the other fields.
                const TCellShape sa = f.shape(a), sb = f.shape(b);
                d.Same(what + " rows", sa.rows, sb.rows);
                d.Same(what + " columns", sa.columns, sb.columns);
                // The loops below run over a's shape and use the same indices on b, so they need
                // equal shapes. The difference itself is already in the lines above.
                if (sa.rows != sb.rows || sa.columns != sb.columns)
                    continue;
                for (size_t r = 0; r < sa.rows; ++r)
                    for (size_t c = 0; c < sa.columns; ++c)
                        d.Same([&] { return Indexed(Indexed(what, r), c); }, f.cell(a, r, c),
                               f.cell(b, r, c));
            } else {
                // A field with a single value keeps its plain name; with a count of 3 the names
                // end in [0] to [2].
                for (size_t i = 0; i < f.count; ++i)
                    d.Same([&] { return f.count > 1 ? Indexed(what, i) : what; }, f.Value(a, i),
                           f.Value(b, i));
            }
        }
    }
}

// Serves both the graphics ENTRY and the effects ENTRY; what is the prefix that tells their lines
// apart. The three singles go through the bitwise comparison.
void CompareEntry(Differences& d, const std::string& what, const TGraphicsEntry& a,
                  const TGraphicsEntry& b, const TRecordCompare& options) {
    d.Same(what + " present", a.position > 0, b.position > 0);
    if (!options.sizesWorkedOut)
        d.Same(what + " Anz Bytes", a.anzBytes, b.anzBytes);
    d.Same(what + " Word1", a.word1, b.word1);
    d.Same(what + " Word2", a.word2, b.word2);
    d.Same(what + " Single1", a.single1, b.single1);
    d.Same(what + " Single2", a.single2, b.single2);
    d.Same(what + " Single3", a.single3, b.single3);
}

// Compares one of the three groups, with g as the prefix of its lines. Positions count only as
// present or absent, because writing an item back may move its chunks.
void CompareGroup(Differences& d, const std::string& g, const TGraphicsGroup& a,
                  const TGraphicsGroup& b) {
    d.Same(g + " BODY2 present", a.body2.position > 0, b.body2.position > 0);
    d.Same(g + " BODY2 size", a.body2.size, b.body2.size);
    // The names count from 1 while the index counts from 0, so words[0] is reported as Word1.
    for (size_t i = 0; i < a.body2.words.size(); ++i)
        d.Same(g + " BODY2 Word" + std::to_string(i + 1), a.body2.words[i], b.body2.words[i]);
    for (size_t i = 0; i < a.body2.singles.size(); ++i)
        d.Same(g + " BODY2 Single" + std::to_string(i + 1), a.body2.singles[i], b.body2.singles[i]);
    d.Same(g + " ANIM present", a.anim.position > 0, b.anim.position > 0);
    d.Same(g + " ANIM size", a.anim.size, b.anim.size);
    for (size_t i = 0; i < 4; ++i) {
        d.Same(g + " ANIM word " + std::to_string(i), a.anim.words[i], b.anim.words[i]);
        d.Same(g + " ANIM value " + std::to_string(i), a.anim.values[i], b.anim.values[i]);
    }
    d.Same(g + " SOUND2 present", a.sound2.position > 0, b.sound2.position > 0);
    d.Same(g + " SOUND2 size", a.sound2.size, b.sound2.size);
    // Compared as a whole, so a difference gives the single line "false / true" and not the bytes
    // themselves.
    d.Same(g + " SOUND2 data", a.sound2.data == b.sound2.data, true);
    d.Same(g + " GFXDATA present", a.gfxData.position > 0, b.gfxData.position > 0);
    d.Same(g + " GFXDATA size", a.gfxData.size, b.gfxData.size);
    d.Same(g + " GFXDATA name", a.gfxData.name, b.gfxData.name);
    for (size_t i = 0; i < a.gfxData.words.size(); ++i)
        d.Same(g + " GFXDATA Word" + std::to_string(i + 1), a.gfxData.words[i], b.gfxData.words[i]);
    for (size_t z = 0; z < 3; ++z) {
        const std::string zoom = g + " zoom " + std::to_string(z);
        const TZoomTextures& ta = a.zoom[z];
        const TZoomTextures& tb = b.zoom[z];
        d.Same(zoom + " TEXTURES present", a.texturesPos[z] > 0, b.texturesPos[z] > 0);
        d.Same(zoom + " structure size", ta.structureSize, tb.structureSize);
        d.Same(zoom + " value16", ta.value16, tb.value16);
        d.Same(zoom + " blockCount", ta.blockCount, tb.blockCount);
        d.Same(zoom + " first width", ta.firstWidth, tb.firstWidth);
        d.Same(zoom + " first height", ta.firstHeight, tb.firstHeight);
        d.Same(zoom + " paletteSlot", ta.paletteSlot, tb.paletteSlot);
        d.Same(zoom + " word4", ta.word4, tb.word4);
        d.Same(zoom + " blocks", ta.blocks.size(), tb.blocks.size());
        // Stops at the shorter list, since the differing number of blocks has just been reported.
        for (size_t i = 0; i < ta.blocks.size() && i < tb.blocks.size(); ++i) {
            const TBshBlock& x = ta.blocks[i];
            const TBshBlock& y = tb.blocks[i];
            const std::string block = zoom + " block " + std::to_string(i);
            d.Same(block + " name", x.name, y.name);
            d.Same(block + " word12", x.word12, y.word12);
            d.Same(block + " word14", x.word14, y.word14);
            // Written back as its distance from block 0; a block in front of block 0 keeps its
            // stored offset.
            const int64_t distance = int64_t{x.dataOffset} - ta.blocks[0].dataOffset;
            // With block 0 at 100, a block at 350 is expected as 250 in b. A block at 40 has the
            // distance -60 and is expected unchanged as 40. The subtraction is done in 64 bits so
            // that it cannot overflow.
            const int64_t offset = i == 0 || distance < 0 ? x.dataOffset : distance;
            d.Same(block + " dataOffset", offset, int64_t{y.dataOffset});
            d.Same(block + " value20", x.value20, y.value20);
            d.Same(block + " value24", x.value24, y.value24);
            d.Same(block + " width", x.width, y.width);
            d.Same(block + " height", x.height, y.height);
            d.Same(block + " paletteSlot", x.paletteSlot, y.paletteSlot);
            d.Same(block + " word4", x.word4, y.word4);
            d.Same(block + " encoding", x.encoding, y.encoding);
        }
    }
    d.Same(g + " TITLE present", a.titlePos > 0, b.titlePos > 0);
    d.Same(g + " TITLE", a.titleText, b.titleText);
}

}  // namespace

std::vector<std::string> RecordDifferences(const TItemRecord& a, const TItemRecord& b,
                                           TRecordCompare options) {
    Differences d;
    if (!options.sizesWorkedOut)
        d.Same("ENTRY size", a.entry.size, b.entry.size);
    d.Same("ENTRY Integer1", a.entry.integer1, b.entry.integer1);
    d.Same("ENTRY ID", a.entry.id, b.entry.id);
    CompareChunks(d, a, b, options);
    d.Same("chunk codes", a.chunkCodes.count, b.chunkCodes.count);
    // Runs to the smaller of the two counts; the line above has reported a difference in the
    // counts.
    for (int32_t i = 0; i < a.chunkCodes.count && i < b.chunkCodes.count; ++i)
        d.Same("chunk code " + std::to_string(i), a.chunkCodes.codes[static_cast<size_t>(i)],
               b.chunkCodes.codes[static_cast<size_t>(i)]);
    CompareEntry(d, "graphics ENTRY", a.graphicsEntry, b.graphicsEntry, options);
    d.Same("SHADOW present", a.shadowPos > 0, b.shadowPos > 0);
    // Of the three SHADOW values only the first is a worked-out size; the two after it are
    // compared whatever the options say.
    if (!options.sizesWorkedOut)
        d.Same("SHADOW+12", a.shadowValues[0], b.shadowValues[0]);
    d.Same("SHADOW+16", a.shadowValues[1], b.shadowValues[1]);
    d.Same("SHADOW+20", a.shadowValues[2], b.shadowValues[2]);
    CompareEntry(d, "effects ENTRY", a.effectEntry, b.effectEntry, options);
    CompareGroup(d, "normal", a.normal(), b.normal());
    CompareGroup(d, "shadow", a.shadow(), b.shadow());
    CompareGroup(d, "effects", a.effects(), b.effects());
    d.Same("blockErrorFlag", a.blockErrorFlag, b.blockErrorFlag);
    return d.lines;
}

// Takes the ENTRY header apart and lets ContainerBuilder put it together again: the size is at
// byte 12, integer1 at 16, the id at 20, and the item's chunks start at 24. Throws
// std::invalid_argument when the bytes are shorter than that header or start with another tag.
std::string ContainerOfItem(std::string_view itemBytes, size_t tailData) {
    if (itemBytes.size() < 24 || itemBytes.substr(0, 5) != "ENTRY")
        throw std::invalid_argument("ContainerOfItem: no ENTRY chunk");
    // Reads little-endian, so 2C 01 00 00 gives 300. The step through uint8_t keeps a byte of 0x80
    // or more from being sign-extended over the higher bits.
    auto int32At = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(itemBytes[at + i])) << (8 * i);
        return static_cast<int32_t>(v);
    };
    ItemSpec item;
    item.integer1 = int32At(16);
    item.id = int32At(20);
    // Everything behind the header goes in as one piece, without being split into chunks.
    item.chunks.emplace_back(itemBytes.substr(24));
    // The size is taken from the bytes and not from their length, so a size field that disagrees
    // with the length is passed on as it stands.
    item.sizeField = int32At(12);
    ContainerBuilder b;
    b.minTailData = tailData;
    b.AddItem(std::move(item));
    return b.Build();
}

}  // namespace gw::test

/*
 * Turns a ContainerBuilder's description into container bytes in two steps. Assembler::Front
 * writes the header, colour tables and items into one string, while TailData collects the blocks'
 * pixel data per zoom level and hands back the offset of each block. Emit then knows all lengths,
 * so it fixes the tail positions and the header value before it passes the front and the tail to a
 * sink. Build and WriteTo differ only in that sink: a string or a file. The chunk functions supply
 * item payloads, and ByteWriter does the byte order for all of them.
 */
#include "sample/ContainerBuilder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/Container.h"

namespace gw::sample {

// --- ByteWriter -----------------------------------------------------------------------------

ByteWriter& ByteWriter::u8(uint32_t v) {
    // The mask lets callers pass a wider value that is only shifted: u16(0x1234) comes here as
    // 0x1234 and 0x12 and leaves the bytes 34 12.
    bytes_.push_back(static_cast<char>(v & 0xFF));
    return *this;
}
ByteWriter& ByteWriter::u16(uint32_t v) {
    return u8(v).u8(v >> 8);
}
ByteWriter& ByteWriter::i32(int64_t v) {
    // The conversion wraps modulo 2^32, so negative values come out in two's complement: -1
    // becomes four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    return u16(u & 0xFFFF).u16(u >> 16);
}
ByteWriter& ByteWriter::f32(float v) {
    uint32_t u;
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is written as
    // 00 00 80 3F.
    std::memcpy(&u, &v, sizeof u);
    return i32(u);
}
ByteWriter& ByteWriter::raw(std::string_view b) {
    bytes_.append(b);
    return *this;
}
ByteWriter& ByteWriter::zstr(std::string_view t) {
    return raw(t).u8(0);
}
ByteWriter& ByteWriter::tag(std::string_view name, size_t width) {
    raw(name);
    // A name as long as the field gets no zero byte, and a longer one is written whole, which
    // would move everything behind it. Names must therefore fit the width.
    if (name.size() < width)
        fill(width - name.size());
    return *this;
}
ByteWriter& ByteWriter::fill(size_t n, uint8_t v) {
    bytes_.append(n, static_cast<char>(v));
    return *this;
}

// --- Chunks ---------------------------------------------------------------------------------

std::string Chunk(std::string_view name, std::string_view payload,
                  std::optional<int64_t> sizeField) {
    // The size counts the payload alone, not the 16 bytes of name and size: 4 payload bytes give a
    // 20-byte chunk with size 4. A given sizeField changes only this number; the payload is still
    // written in full.
    return ByteWriter()
        .tag(name)
        .i32(sizeField.value_or(static_cast<int64_t>(payload.size())))
        .raw(payload);
}

std::string SmallChunk(std::string_view name, std::string_view payload,
                       std::optional<uint16_t> sizeField) {
    // The header takes 8 bytes here. The default size is cut to 16 bits, so it is right only for
    // payloads below 65536 bytes.
    return ByteWriter()
        .tag(name, 6)
        .u16(sizeField.value_or(static_cast<uint16_t>(payload.size())))
        .raw(payload);
}

namespace {

// Gives n pairs of floats, 8 bytes per pair; the second value grows half as fast as the first.
// Points2(2, 1.0f) holds 1, 1 and 2, 1.5.
std::string Points2(int n, float base) {
    ByteWriter w;
    for (int i = 0; i < n; ++i)
        w.f32(base + static_cast<float>(i)).f32(base + 0.5f * i);
    return w;
}

}  // namespace

std::string SampleChunk(int kind) {
    ByteWriter p;
    switch (kind) {
        case 1:  // VERSION2, long form
            // 6 + 8 + 2 + 8 = 24 payload bytes.
            p.u16(1).u16(2).u16(3).i32(4).i32(5).u16(6).i32(7).i32(8);
            return Chunk("VERSION2", p);
        case 2:  // HEAD of size 56
            for (int b = 1; b <= 8; ++b)
                p.u8(b == 1 ? 4 : b == 2 ? 3 : b);
            p.u16(101).u8(9).u8(10).u16(102).u16(103);
            for (int b = 11; b <= 14; ++b)
                p.u8(b);
            p.f32(1.5f).u16(104).u16(105).i32(106);
            for (int b = 15; b <= 18; ++b)
                p.u8(b);
            for (int w = 6; w <= 13; ++w)
                p.u16(100 + w);
            p.i32(107);
            // The parts above add up to 8 + 8 + 4 + 12 + 4 + 16 + 4 = 56 bytes; a changed field
            // width must be made up for elsewhere to keep that size.
            return Chunk("HEAD", p);
        case 3:
            return Chunk("PRODTYPE", ByteWriter().zstr("PT1"));
        case 4:  // PROD3: 68 data bytes
            // 8 + 32 + 10 + 16 + 2 = 68 bytes.
            for (int i = 0; i < 4; ++i)
                p.u16(201 + i);
            for (int i = 0; i < 8; ++i)
                p.f32(0.25f * (i + 1));
            for (int i = 0; i < 10; ++i)
                p.u8(i + 1);
            for (int i = 0; i < 8; ++i)
                p.u16(205 + i);
            p.u8(11).u8(12);
            return Chunk("PROD3", p);
        case 5:
            return Chunk("INFRAMIN", ByteWriter().zstr("IM1"));
        case 6:
            return Chunk("FORSCHTYPE", ByteWriter().zstr("FT1"));
        case 7:
            return Chunk("WARE", ByteWriter().zstr("W1").zstr("W2"));
        case 8:
            return Chunk("ROHSTOFF", ByteWriter().zstr("R1").zstr("R2"));
        case 9:
            return Chunk("BAUSAMPLE", "sample");
        case 10:
        case 11:
        case 12: {
            // The three kinds share one payload and differ only in the name, so this list must
            // follow the order of the case labels. The rows set bit 0, then bits 0 and 30, then
            // all 32 bits.
            const char* names[] = {"WALKMASK", "SHOTMASK", "OWNMASK"};
            p.i32(0x1).i32(0x40000001).i32(-1);
            return Chunk(names[kind - 10], p);
        }
        case 13:  // 3 rows of 8 cells
            for (int i = 0; i < 24; ++i)
                p.u8(i);
            return Chunk("HIGHMAP", p);
        case 14:
            for (int i = 0; i < 2; ++i)
                p.f32(1.0f + i).f32(2.0f + i).f32(3.0f + i);
            return Chunk("FIREPOS", p);
        case 15:
            // With no payload the chunk is just its 16-byte header with size 0; WriterObjectPos
            // builds the filled form.
            return Chunk("OBJECTPOS", "");
        case 16:
            return SmallChunk("SCHUSS", Points2(2, 1.0f));
        case 17:
            return SmallChunk("FIRE", Points2(3, 2.0f));
        case 18:
            return SmallChunk("AUSPOS", Points2(1, 3.0f));
        case 19:
            p.u8(1).u8(2).u8(0).u8(3).u8(4).u8(7);
            return SmallChunk("CONPO2", p);
        case 20:
            // One int32 and twelve floats make 52 bytes, which is one plane; WriterObjectPos puts
            // two of them in a row.
            p.i32(5);
            for (int i = 0; i < 12; ++i)
                p.f32(0.5f * i);
            return SmallChunk("WPLANE", p);
        case 21:
            p.f32(1.0f).f32(0.5f).f32(0.0f).f32(0.1667f);
            return Chunk("ENTRANCE", p);
        case 22:
            p.i32(1).i32(2);
            return Chunk("COLORS", p);
        default:
            throw std::invalid_argument("SampleChunk: kind " + std::to_string(kind));
    }
}

std::vector<std::string> SampleChunks(std::initializer_list<int> kinds) {
    std::vector<std::string> out;
    for (int k : kinds)
        out.push_back(SampleChunk(k));
    return out;
}

namespace {

std::string WriterMask(std::string_view name) {
    // Differs from kinds 10 to 12 of SampleChunk in the third row only, where -1 would also set
    // bit 31.
    return Chunk(name, ByteWriter().i32(1).i32(0x40000001).i32(0x7FFFFFFF));
}

std::string WriterObjectPos() {
    ByteWriter conpo2;
    conpo2.u8(1).u8(2).u8(0).u8(3).u8(4).u8(3);
    ByteWriter wplane;
    wplane.i32(5);
    for (int i = 0; i < 12; ++i)
        wplane.f32(0.5f * i);
    // The second plane doubles the payload to 104 bytes. Its first float is -0.25f * 0, a negative
    // zero, so it is stored as 00 00 00 80 and not as four zero bytes.
    wplane.i32(6);
    for (int i = 0; i < 12; ++i)
        wplane.f32(-0.25f * i);
    // The parts lie inside the payload, so the size of OBJECTPOS spans them all: 24 + 32 + 16 + 14
    // + 112 + 32 = 230 bytes, headers included.
    return Chunk("OBJECTPOS", SampleChunk(16) + SampleChunk(17) + SampleChunk(18) +
                                  SmallChunk("CONPO2", conpo2) + SmallChunk("WPLANE", wplane) +
                                  SampleChunk(21));
}

}  // namespace

// Kinds 16 to 21 do not appear at the top level here, since WriterObjectPos nests them. The order
// of the list is the order in the item.
std::vector<std::string> WriterLayoutChunks() {
    return {SampleChunk(1),
            SampleChunk(2),
            Chunk("PRODTYPE", ByteWriter().zstr("MARKT")),
            SampleChunk(4),
            Chunk("INFRAMIN", ByteWriter().zstr("INFRA_EVER")),
            Chunk("FORSCHTYPE", ByteWriter().zstr("BOGNER")),
            Chunk("WARE", ByteWriter().zstr("NAHRUNG").zstr("LEDER")),
            Chunk("ROHSTOFF", ByteWriter().zstr("WOLLE").zstr("TABAK")),
            SampleChunk(9),
            WriterMask("WALKMASK"),
            WriterMask("SHOTMASK"),
            WriterMask("OWNMASK"),
            SampleChunk(13),
            SampleChunk(14),
            WriterObjectPos(),
            SampleChunk(22)};
}

ColourTableSpec RampTable(uint16_t id, std::string name) {
    ColourTableSpec t;
    t.id = id;
    // Red rises, green falls and blue rises at half speed: index 100 gives 0x00649B32, that is red
    // 100, green 155, blue 50.
    for (uint32_t i = 0; i < 256; ++i)
        t.bgrx[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
    // The loop leaves pure green at index 0 and 0x00FF007F at index 255, so both fixed colours
    // have to be set after it.
    t.bgrx[0] = 0;
    t.bgrx[255] = 0x00FF00FFu;  // blue 255, green 0, red 255
    t.name = std::move(name);
    return t;
}

// --- Assembly -------------------------------------------------------------------------------

namespace {

// Pixel data of the three zoom levels: literal bytes and generated filler in order.
struct TailData {
    struct Piece {
        std::string bytes;
        int64_t generated = 0;
    };
    // One list per zoom level, in the order in which the bytes are written to the tail.
    std::array<std::vector<Piece>, 3> pieces;
    std::array<int64_t, 3> length{};

    // Returns where the block starts, counted from the beginning of the zoom level's data: after a
    // first block of 100 bytes the second gets 100. A block without pixel data gets the same
    // offset as its successor. The zoom must be 0 to 2.
    int32_t Add(int zoom, const BlockSpec& b) {
        const auto z = static_cast<size_t>(zoom);
        const int64_t at = length[z];
        // A block may have both kinds of data; the literal bytes then come first and the offset
        // covers the two together.
        if (!b.pixels.empty())
            pieces[z].push_back({b.pixels, 0});
        if (b.generatedPixels > 0)
            pieces[z].push_back({{}, b.generatedPixels});
        length[z] += static_cast<int64_t>(b.pixels.size()) + b.generatedPixels;
        return static_cast<int32_t>(at);
    }
};

// Holds references, so builder and layout must outlive it. Front appends to the layout's position
// lists, so one Assembler serves for one build.
class Assembler {
  public:
    Assembler(const ContainerBuilder& b, BuiltLayout& layout) : b_(b), layout_(layout) {}

    // Everything in front of the tail pixel data, with the tail's TEXTURES headers as marks.
    std::string Front(TailData& tail) {
        ByteWriter w;
        w.fill(12).i32(0);  // header; the int32 at 12 is patched in Finish
        for (const auto& t : b_.colourTables) {
            // Taken before the tag is written, so it points at ENTRY. A table takes 24 + 1032
            // bytes plus its NAME part; with the name "ramp", 13 more, a first table at 16 puts
            // the second at 1085.
            layout_.tablePositions.push_back(static_cast<int32_t>(w.size()));
            w.tag("ENTRY").i32(0).i32(0).u16(t.id).u16(0);
            w.raw("BODY").i32(1024);
            for (uint32_t c : t.bgrx)
                w.i32(c);
            if (t.name) {
                const auto len = t.nameLength.value_or(static_cast<uint16_t>(t.name->size() + 1));
                w.tag("NAME", 6).u16(len).zstr(*t.name);
            }
        }
        // Items are collected apart from w because the ANLAGEN tag in front of them needs their
        // total size.
        std::string items;
        for (const auto& item : b_.items)  // items start behind the 16-byte ANLAGEN tag
            items += Item(item, w.size() + 16 + items.size(), tail);
        if (b_.anlagenTag) {
            layout_.anlagenPos = static_cast<int32_t>(w.size());
            w.tag("ANLAGEN").i32(static_cast<int64_t>(items.size()));
        } else {
            // Keep the item positions computed above valid.
            w.fill(16);
        }
        w.raw(items);
        return w;
    }

    // The size covers the two zero words as well as the data, hence the 8: 100 data bytes give
    // 108. The header is 24 bytes long, a number that Emit relies on for its positions.
    static std::string TailHeader(int64_t dataLength) {
        return ByteWriter().tag("TEXTURES").i32(dataLength + 8).i32(0).i32(0);
    }

  private:
    // The argument at is the absolute position of the item's ENTRY tag. Exactly one entry goes
    // into each position list per item, so the two lists share their index.
    std::string Item(const ItemSpec& item, size_t at, TailData& tail) {
        ByteWriter body;
        body.i32(item.integer1).i32(item.id);
        for (const auto& c : item.chunks)
            body.raw(c);
        int32_t housePos = 0;
        if (item.house) {
            // The 16 bytes are the item's own tag and size, which are not in body yet. This must
            // be read before HAEUSER is appended: an item without chunks has it at at + 24.
            housePos = static_cast<int32_t>(at + 16 + body.size());
            body.raw(House(*item.house, tail));
        }
        body.raw(item.trailing);
        layout_.itemPositions.push_back(static_cast<int32_t>(at));
        layout_.housePositions.push_back(housePos);
        return ByteWriter()
            .tag("ENTRY")
            .i32(item.sizeField.value_or(static_cast<int64_t>(body.size())))
            .raw(body.str());
    }

    static std::string GraphicsEntryHeader(size_t contentSize) {
        // anzBytes counts what follows the size field.
        return ByteWriter()
            .tag("ENTRY")
            .i32(static_cast<int64_t>(contentSize + 16))
            .u16(11)
            .u16(12)
            .f32(1.0f)
            .f32(2.0f)
            .f32(3.0f);
    }

    std::string House(const HouseSpec& h, TailData& tail) {
        // Returns before any Group call, so such a house adds no pixel data to the tail either.
        if (h.zeroSize)
            return Chunk("HAEUSER", "");
        const bool w = h.writerLayout;
        // The Group calls fill the tail as they run, so pixel data lies in the order normal,
        // shadow, effects. The normal title is held back because it belongs behind the shadow
        // group.
        std::string normal = Group(h.normal, tail, /*withTitle=*/false, w);
        if (h.shadow) {
            const std::string group = Group(*h.shadow, tail, true, w);
            // The 8 stands for the two int32 that follow this one: a group of 200 bytes gives 208.
            const int64_t first = w ? static_cast<int64_t>(8 + group.size()) : h.shadowValues[0];
            ByteWriter s;
            s.tag("SHADOW").i32(first).i32(h.shadowValues[1]).i32(h.shadowValues[2]);
            normal += s.str() + group;
        }
        if (h.normal.title)
            normal += Chunk("TITLE", ByteWriter().zstr(*h.normal.title));
        std::string content;
        // The inner entry's byte count takes in the shadow group and the normal title, which are
        // already part of normal at this point.
        if (h.innerEntry)
            content = GraphicsEntryHeader(normal.size()) + normal;
        else
            content = normal;
        if (h.effects) {
            std::string effects = Group(*h.effects, tail, true, w);
            content += GraphicsEntryHeader(effects.size()) + effects;
        }
        // Searches in HAEUSER stop 16 bytes before its end; keep room behind the last tag.
        if (!w)
            content.append(16, '\0');
        return Chunk("HAEUSER", content);
    }

    std::string Group(const GroupSpec& g, TailData& tail, bool withTitle, bool writerLayout) {
        ByteWriter w;
        if (g.body2) {
            ByteWriter p;
            for (int i = 0; i < 6; ++i)
                p.u16(21 + i);
            for (int i = 0; i < 8; ++i)
                p.f32(0.5f * (i + 1));
            w.raw(Chunk("BODY2", p));
        }
        if (g.anim) {
            ByteWriter p;
            for (int i = 0; i < 4; ++i)
                p.u16(31 + i);
            for (int i = 0; i < 4; ++i)
                p.i32(41 + i);
            w.raw(Chunk("ANIM", p));
        }
        if (g.sound2) {
            ByteWriter p;
            for (int i = 0; i < 128; ++i)
                p.u8(i);
            w.raw(Chunk("SOUND2", p));
        }
        if (g.gfxData) {
            ByteWriter p;
            p.zstr(g.gfxName);
            // Checked before the fill, because 64 - p.size() is unsigned and would wrap to a huge
            // count. The size includes the zero byte: "gfx" takes 4 bytes and gets 60 more.
            if (p.size() > 64)
                throw std::invalid_argument("GFXDATA name longer than 63 bytes");
            p.fill(64 - p.size());
            for (int i = 0; i < 10; ++i)
                p.u16(51 + i);
            w.raw(Chunk("GFXDATA", p));
        }
        for (int z = 0; z < g.textureChunks && z < 3; ++z)
            w.raw(Textures(g.zoom[z], z, tail, !writerLayout));
        if (withTitle && g.title)
            w.raw(Chunk("TITLE", ByteWriter().zstr(*g.title)));
        return w;
    }

    static std::string Textures(const TexturesSpec& t, int zoom, TailData& tail,
                                bool wordsAfterLast) {
        ByteWriter p;
        // An override changes only the number written; the blocks in the list are stored as they
        // are.
        const auto count = t.blockCount.value_or(static_cast<int64_t>(t.blocks.size()));
        p.i32(t.value16).i32(count);
        auto words = [&](const BlockSpec* b) {
            if (b)
                p.u16(b->width).u16(b->height).u16(b->paletteSlot).u16(b->word4);
            else
                p.fill(8);
        };
        // A block's four words stand in front of its name, so the first set is written before the
        // loop and each pass adds the set of the next block. One block makes 8 + 36 = 44 payload
        // bytes, or 52 with the closing zeros. An empty list leaves 8 zero bytes here.
        words(t.blocks.empty() ? nullptr : &t.blocks[0]);
        for (size_t i = 0; i < t.blocks.size(); ++i) {
            const BlockSpec& b = t.blocks[i];
            // Runs even when dataOffset replaces the result, so the pixels are stored and the
            // offsets of later blocks stay the same.
            const int32_t landed = tail.Add(zoom, b);
            p.tag(b.name).u16(b.word12).u16(b.word14);
            p.i32(b.dataOffset.value_or(landed)).i32(b.value20).i32(b.value24);
            if (i + 1 < t.blocks.size())
                words(&t.blocks[i + 1]);
            else if (wordsAfterLast)
                words(nullptr);
        }
        return Chunk("TEXTURES", p);
    }

    const ContainerBuilder& b_;
    BuiltLayout& layout_;
};

// Deterministic filler bytes (xorshift).
class Filler {
  public:
    // Xorshift never leaves the state 0, so a zero seed is replaced.
    explicit Filler(uint32_t seed) : state_(seed ? seed : 1) {}
    // Each byte takes one step and the state lives on between calls, so the bytes do not depend on
    // how a long run is cut into pieces.
    void Append(std::string& out, int64_t n) {
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(n));
        for (size_t i = old; i < out.size(); ++i) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 17;
            state_ ^= state_ << 5;
            out[i] = static_cast<char>(state_ >> 24);
        }
    }

  private:
    uint32_t state_;
};

// Writes the whole container through sink(bytes), producing generated bytes in pieces.
template <typename Sink>
BuiltLayout Emit(const ContainerBuilder& b, Sink&& sink) {
    BuiltLayout layout;
    TailData tail;
    Assembler as(b, layout);
    // Has to run first: it fills tail.length, from which the tail sizes and positions below are
    // worked out.
    std::string front = as.Front(tail);

    std::array<int64_t, 3> dataLen{};
    int64_t total = static_cast<int64_t>(front.size());
    for (int z = 0; z < b.tailTextures && z < 3; ++z) {
        // 30 bytes of pixels with a minimum of 100 give an area of 100; a longer area keeps its
        // length.
        dataLen[z] = std::max<int64_t>(tail.length[z], static_cast<int64_t>(b.minTailData));
        layout.tailTextures[z] = static_cast<int32_t>(total);
        total += 24 + dataLen[z];
    }
    layout.size = total;
    const int64_t header = b.headerValue.value_or(total);
    // Overwrites the placeholder at 12 to 15, lowest byte first, now that the total is known. It
    // must happen before the front goes to the sink.
    for (int i = 0; i < 4; ++i)
        front[12 + i] = static_cast<char>((header >> (8 * i)) & 0xFF);
    sink(front);

    Filler filler(b.seed);
    // The bounds must equal those of the loop above, or the recorded positions and the total no
    // longer match the output.
    for (int z = 0; z < b.tailTextures && z < 3; ++z) {
        std::string chunk = Assembler::TailHeader(dataLen[z]);
        for (const auto& piece : tail.pieces[z]) {
            chunk += piece.bytes;
            for (int64_t left = piece.generated; left > 0;) {
                // Filler is made in pieces of 1 MiB and handed on once 4 MiB have gathered, so
                // memory use does not grow with generatedPixels.
                const int64_t n = std::min<int64_t>(left, 1 << 20);
                filler.Append(chunk, n);
                left -= n;
                if (chunk.size() >= (1u << 22)) {
                    sink(chunk);
                    chunk.clear();
                }
            }
        }
        // The difference cannot be negative, since dataLen was raised to at least tail.length.
        chunk.append(static_cast<size_t>(dataLen[z] - tail.length[z]), '\0');
        sink(chunk);
    }
    return layout;
}

}  // namespace

std::string ContainerBuilder::Build(BuiltLayout* layout) const {
    std::string out;
    BuiltLayout l = Emit(*this, [&](const std::string& bytes) { out += bytes; });
    if (layout)
        *layout = std::move(l);
    return out;
}

BuiltLayout ContainerBuilder::WriteTo(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    BuiltLayout l = Emit(*this, [&](const std::string& bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    // Closing flushes the buffer, and a failed write or flush stays recorded in the stream, so the
    // one check after it catches both. On failure the partly written file remains.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return l;
}

}  // namespace gw::sample

// An item's whole record as JSON, chunk by chunk, the chunks and their fields named by the
// chunk descriptions.
#include "session/ItemJson.h"

#include <charconv>
#include <string>

#include "core/ChunkKinds.h"
#include "core/Text.h"

namespace gw {

namespace {

using json = nlohmann::ordered_json;

// A single as the shortest decimal that reads back to it (0.1667, not 0.16670000553131104).
json Num(float value) {
    // Without a format or precision argument, to_chars writes the fewest digits that still
    // identify the float. Even with sign and exponent that fits well within 32 characters.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Parsing the short text as a double is what keeps the output short: the float nearest 0.1667
    // becomes the double nearest 0.1667, which prints as 0.1667. A direct cast would carry the
    // float's rounding error into the extra digits. NaN and infinities pass through and are
    // written by the JSON library as null.
    return ec == std::errc() ? std::stod(std::string(buffer, end)) : static_cast<double>(value);
}

// Every string value taken from the record must go through here, because the JSON library throws
// on dump when a string is not valid UTF-8.
std::string Text(const std::string& bytes) {
    return ConvertToUtf8(bytes);
}

// A count above N is cut to N, so the loop cannot run past the array.
template <typename T, size_t N>
json Array(const std::array<T, N>& values, size_t count = N) {
    // Starting from an explicit array makes an empty result [] instead of null.
    json a = json::array();
    for (size_t i = 0; i < std::min(count, N); ++i) {
        if constexpr (std::is_floating_point_v<T>)
            a.push_back(Num(values[i]));
        else
            a.push_back(static_cast<int64_t>(values[i]));
    }
    return a;
}

// One value as the record holds it.
json Value(const TFieldValue& v) {
    // The integer case comes last because std::get throws std::bad_variant_access if the value
    // holds anything else.
    if (const auto* text = std::get_if<std::string_view>(&v))
        return Text(std::string(*text));
    if (const auto* single = std::get_if<float>(&v))
        return Num(*single);
    return std::get<int64_t>(v);
}

// A field under its label: one value, a list, a table's entries (as many as the size
// describes) or rows of cells.
json Field(const TChunkDesc& chunk, const TFieldDesc& f, const TItemRecord& r) {
    switch (f.type) {
        case TFieldType::Table: {
            json entries = json::array();
            for (size_t i = 0; i < chunk.Entries(r, f); ++i) {
                json entry = json::object();
                for (const TFieldDesc& column : f.columns)
                    entry[column.label] = Value(column.Value(r, i));
                entries.push_back(entry);
            }
            return entries;
        }
        case TFieldType::Cells: {
            const TCellShape shape = f.shape(r);
            json cells = json::array();
            for (size_t row = 0; row < shape.rows; ++row) {
                json cellRow = json::array();
                for (size_t col = 0; col < shape.columns; ++col)
                    cellRow.push_back(f.cell(r, row, col));
                cells.push_back(cellRow);
            }
            return cells;
        }
        default:
            break;
    }
    // A single value is written bare, not as a list of one; a count of 0 falls through to the loop
    // and gives [].
    if (f.count == 1)
        return Value(f.Value(r));
    json values = json::array();
    for (size_t i = 0; i < f.count; ++i)
        values.push_back(Value(f.Value(r, i)));
    return values;
}

// The chunk's position and its fields; a field laid out differently by size is given once.
json Chunk(const TChunkDesc& chunk, const TItemRecord& r) {
    // The double braces matter: a list of pairs that each start with a string becomes a JSON
    // object. It also reserves "position", so a field with that label would be skipped below.
    json j = {{"position", chunk.Position(r)}};
    for (const TFieldDesc& f : chunk.fields)
        if (!j.contains(f.label))
            j[f.label] = Field(chunk, f, r);
    return j;
}

json Block(const TBshBlock& b) {
    return {{"position", b.position},       {"name", Text(b.name)},       {"word12", b.word12},
            {"word14", b.word14},           {"dataOffset", b.dataOffset}, {"value20", b.value20},
            {"value24", b.value24},         {"width", b.width},           {"height", b.height},
            {"paletteSlot", b.paletteSlot}, {"word4", b.word4},           {"encoding", b.encoding}};
}

json Group(const TGraphicsGroup& g) {
    json body2 = {{"position", g.body2.position}, {"size", g.body2.size}};
    // Labels count from 1 while the arrays count from 0: words[0] is "Word1" and words[5] is
    // "Word6".
    for (size_t i = 0; i < 6; ++i)
        body2["Word" + std::to_string(i + 1)] = g.body2.words[i];
    for (size_t i = 0; i < 8; ++i)
        body2["Single" + std::to_string(i + 1)] = Num(g.body2.singles[i]);
    json textures = json::array();
    // zoom and texturesPos are parallel, so index z must pick the same level in both.
    for (size_t z = 0; z < 3; ++z) {
        const TZoomTextures& t = g.zoom[z];
        json blocks = json::array();
        for (const auto& b : t.blocks)
            blocks.push_back(Block(b));
        // blockCount is the number held in the record, while "blocks" lists the entries really
        // present; the two are written side by side without being compared.
        textures.push_back({{"position", g.texturesPos[z]},
                            {"structure size", t.structureSize},
                            {"value16", t.value16},
                            {"blockCount", t.blockCount},
                            {"Bitmapsize x", t.firstWidth},
                            {"Bitmapsize y", t.firstHeight},
                            {"paletteSlot", t.paletteSlot},
                            {"word4", t.word4},
                            {"blocks", blocks}});
    }
    // The size of GFXDATA goes out as "Integer1", unlike the other chunks here, which use "size".
    return {{"BODY2", body2},
            {"ANIM",
             {{"position", g.anim.position},
              {"size", g.anim.size},
              {"words", Array(g.anim.words)},
              {"values", Array(g.anim.values)}}},
            {"SOUND2",
             {{"position", g.sound2.position},
              {"size", g.sound2.size},
              {"data", Array(g.sound2.data)}}},
            {"GFXDATA",
             {{"position", g.gfxData.position},
              {"Integer1", g.gfxData.size},
              {"name", Text(g.gfxData.name)},
              {"words", Array(g.gfxData.words)}}},
            {"TEXTURES", textures},
            {"TITLE", {{"position", g.titlePos}, {"text", Text(g.titleText)}}}};
}

json GraphicsEntry(const TGraphicsEntry& e) {
    return {{"position", e.position},   {"Anz Bytes", e.anzBytes},   {"Word1", e.word1},
            {"Word2", e.word2},         {"Single1", Num(e.single1)}, {"Single2", Num(e.single2)},
            {"Single3", Num(e.single3)}};
}

}  // namespace

// Keys keep their insertion order, so the statement order here is the order of the output.
json ItemJson(const TItemRecord& r) {
    json j;
    j["ENTRY"] = {{"position", r.entry.position},
                  {"size", r.entry.size},
                  {"Integer1", r.entry.integer1},
                  {"ID", r.entry.id}};
    for (const TChunkDesc& chunk : ChunkDescs())
        j[std::string(chunk.name)] = Chunk(chunk, r);
    json codes = json::array();
    // Only the first count codes are in use; a count of 0 gives [].
    for (int i = 0; i < r.chunkCodes.count; ++i)
        codes.push_back(r.chunkCodes.codes[static_cast<size_t>(i)]);
    // The graphics part of HAEUSER.
    json& house = j["HAEUSER"];
    // house refers into j, whose ordered storage may move when a key is added. Add no new
    // top-level key to j while house is still used. If a chunk description already wrote HAEUSER,
    // these assignments extend that object and replace fields with the same label.
    house["chunkCodes"] = codes;
    house["ENTRY"] = GraphicsEntry(r.graphicsEntry);
    house["normal"] = Group(r.normal());
    // "SHADOW" and "shadow" are separate keys that differ only in case: the first holds the
    // position and values, the second the graphics group. A reader that ignores case would mix
    // them up.
    house["SHADOW"] = {{"position", r.shadowPos}, {"values", Array(r.shadowValues)}};
    house["shadow"] = Group(r.shadow());
    house["effect ENTRY"] = GraphicsEntry(r.effectEntry);
    house["effects"] = Group(r.effects());
    house["blockErrorFlag"] = r.blockErrorFlag;
    return j;
}

}  // namespace gw

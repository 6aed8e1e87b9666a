/*
 * Renders a container's items as JSON lines and CSV rows, and works out and prints the differences
 * between two containers. The JSON lines and the comparison both start from the tree that ItemJson
 * builds, while the CSV reads the grid and the chunk descriptions directly. The comparison pairs
 * items by ID, walks their two trees in step, and flattens them to path and value pairs where that
 * walk finds a mismatch. Pixel bytes come from the file images in a separate step. The resulting
 * TContainerDiff is all that the text and JSON printers read.
 */
#include "session/DataViews.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "core/ChunkKinds.h"
#include "core/Text.h"
#include "session/ItemJson.h"

namespace gw {

namespace {

using json = nlohmann::ordered_json;

// Indent -1 keeps the value on a single line, which the JSON lines rely on. The replace handler
// puts U+FFFD for bytes that are not valid UTF-8, where the default handler would throw.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string CsvField(std::string_view text) {
    // Text without any of these characters goes out as it is, blanks included. A quote inside is
    // doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string DumpJsonLines(const TContainerState& container) {
    std::string out;
    for (const auto& item : container.itemList)
        out += Dump(ItemJson(*item)) + "\n";
    return out;
}

namespace {

// The plain fields of a chunk (no tables or cells), each label once.
std::vector<const TFieldDesc*> PlainFields(const TChunkDesc& chunk) {
    // The pointers lead into chunk.fields, so the description must outlive this list. The label is
    // inserted last in the condition, so a table or cells field does not use up a label.
    std::vector<const TFieldDesc*> fields;
    std::set<std::string> seen;
    for (const TFieldDesc& f : chunk.fields)
        if (f.type != TFieldType::Table && f.type != TFieldType::Cells &&
            seen.insert(f.label).second)
            fields.push_back(&f);
    return fields;
}

std::string ValueText(const TFieldValue& v) {
    if (const auto* text = std::get_if<std::string_view>(&v))
        return ConvertToUtf8(std::string(*text));
    if (const auto* single = std::get_if<float>(&v)) {
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same float, with a point
        // whatever the locale: 0.1f gives 0.1, not 0.100000001.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *single);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    return std::to_string(std::get<int64_t>(v));
}

std::string FieldText(const TFieldDesc& f, const TItemRecord& r) {
    // A field with several elements becomes one CSV cell with blanks between the values, such as
    // "3 4 5".
    if (f.count == 1)
        return ValueText(f.Value(r));
    std::string text;
    for (size_t i = 0; i < f.count; ++i) {
        if (i > 0)
            text += ' ';
        text += ValueText(f.Value(r, i));
    }
    return text;
}

// Appends one field, with the comma in front of all but the first of a row.
void AddField(std::string& out, bool first, std::string_view text) {
    if (!first)
        out += ',';
    out += CsvField(text);
}

}  // namespace

std::string DumpCsv(const TContainerState& container) {
    const TStringGrid& grid = container.AnlagenGrid;
    // The heading and the rows both walk this array and PlainFields in the same order; a chunk
    // added here therefore appears in both.
    const std::array<const TChunkDesc*, 2> chunks = {&ChunkDesc(TChunkKind::Head),
                                                     &ChunkDesc(TChunkKind::Prod3)};
    static const std::string kEmpty;
    std::string out;
    const int columns = grid.ColCount();
    for (int c = 0; c < columns; ++c)
        AddField(out, c == 0, grid.RowCount() > 0 ? grid.Cell(c, 0) : kEmpty);
    for (const TChunkDesc* chunk : chunks)
        for (const TFieldDesc* f : PlainFields(*chunk)) {
            std::string name(chunk->name);
            name += ' ';
            name += f->label;
            // The name holds at least a blank, so out is no longer empty after the first one; the
            // comma is left out just once, and only when the grid has no columns.
            AddField(out, columns == 0 && out.empty(), name);
        }
    out += "\r\n";
    for (size_t i = 0; i < container.itemList.size(); ++i) {
        const TItemRecord& r = *container.itemList[i];
        // Row 0 of the grid holds the headings, so item 0 reads row 1. Items beyond the last grid
        // row get empty grid fields.
        const int row = static_cast<int>(i) + 1;
        for (int c = 0; c < columns; ++c)
            AddField(out, c == 0, row < grid.RowCount() ? grid.Cell(c, row) : kEmpty);
        for (const TChunkDesc* chunk : chunks) {
            // Position 0 means the item lacks the chunk. Its fields are still written, as empty
            // ones, to keep the later columns in place.
            const bool present = chunk->Position(r) != 0;
            for (const TFieldDesc* f : PlainFields(*chunk))
                AddField(out, false, present ? FieldText(*f, r) : kEmpty);
        }
        out += "\r\n";
    }
    return out;
}

// --- diff ---------------------------------------------------------------------------------

namespace {

// Keys that say where a thing lies, not what it is.
bool IsPlaceKey(std::string_view key) {
    // Flatten and SameApartFromPlaces must skip the same keys: if only the second compared them,
    // moved items would be flattened for nothing.
    return key == "position" || key == "dataOffset";
}

// Every leaf of the JSON under its path; objects add ".key", arrays "[i]".
void Flatten(const json& j, const std::string& path, std::map<std::string, std::string>& out,
             std::vector<std::string>& order) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (IsPlaceKey(it.key()))
                continue;
            // A top-level key stands without a dot, so {"HEAD":{"Word1":3}} gives the path
            // HEAD.Word1 with the value 3.
            Flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out, order);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            Flatten(j[i], path + "[" + std::to_string(i) + "]", out, order);
        // An empty array has no elements to record, so it stands as a leaf of its own. Growing
        // from empty to one element then shows as two differences: the path itself from [] to
        // (none), and path[0] from (none) to its value.
        if (j.empty() && out.emplace(path, "[]").second)
            order.push_back(path);
    } else if (out.emplace(path, Dump(j)).second) {
        // A path enters the order only when the map took it, so both hold the same paths and at()
        // on a path from the order finds its value.
        order.push_back(path);
    }
}

// Whether two items' JSON are the same apart from their places in the file, compared without
// building a path for every leaf (most items of two related containers are the same).
bool SameApartFromPlaces(const json& a, const json& b) {
    // The library keeps signed and unsigned integers as different types. A mismatch of that kind
    // costs only the flattening, where both sides have the same text and no difference is
    // recorded.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        auto ia = a.begin();
        auto ib = b.begin();
        // The two iterators move in step, each passing over its own place keys, so a key that has
        // a place entry beside it on one side only still matches. The same keys in another order
        // count as unequal here; the lookup by path settles that later.
        for (;;) {
            while (ia != a.end() && IsPlaceKey(ia.key()))
                ++ia;
            while (ib != b.end() && IsPlaceKey(ib.key()))
                ++ib;
            if (ia == a.end() || ib == b.end())
                return ia == a.end() && ib == b.end();
            if (ia.key() != ib.key() || !SameApartFromPlaces(ia.value(), ib.value()))
                return false;
            ++ia;
            ++ib;
        }
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameApartFromPlaces(a[i], b[i]))
                return false;
        return true;
    }
    // Comparing the dumped text matches what Flatten stores. It also makes two NaN values equal,
    // since both are dumped as null.
    return Dump(a) == Dump(b);
}

// The map serves lookup by path; the separate order keeps the item's own sequence for the report,
// since the map would sort blocks[10] before blocks[2].
struct TFlatItem {
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
};

TFlatItem FlatItem(const json& item) {
    TFlatItem flat;
    Flatten(item, "", flat.values, flat.order);
    return flat;
}

// The blocks of a zoom level that exist: those found, at most its count.
size_t BlockCount(const TZoomTextures& t) {
    // A count of 5 with 3 blocks found gives 3. Testing for zero and below first keeps a negative
    // count from turning into a huge size_t.
    return t.blockCount <= 0 ? 0 : std::min(static_cast<size_t>(t.blockCount), t.blocks.size());
}

// A block's pixel data, or nullopt when it lies (partly) outside the container.
std::optional<std::string_view> BlockBytes(const TFileImages& files,
                                           const TContainerState& container, size_t zoom,
                                           const TBshBlock& b) {
    const TFileImage& image = files.containerImage();
    const int64_t end =
        std::min<int64_t>(static_cast<int64_t>(image.Length()), files.containerSize);
    // Summed in 64 bits, so that a large base plus offset does not overflow.
    const int64_t from = int64_t{container.zoomDataBase[zoom]} + b.dataOffset;
    // value20 is used as the data's length in bytes. from is checked against end before end - from
    // is formed: with end 100 and from 90, a length of 10 passes and 11 does not.
    if (b.value20 < 0 || from < 0 || from > end || b.value20 > end - from)
        return std::nullopt;
    // The view points into the file image without copying, so it holds only as long as the image
    // does.
    return std::string_view(reinterpret_cast<const char*>(image.Data() + from),
                            static_cast<size_t>(b.value20));
}

bool PixelsDiffer(const TFileImages& filesA, const TContainerState& a, const TItemRecord& ra,
                  const TFileImages& filesB, const TContainerState& b, const TItemRecord& rb) {
    // Stops at the first block that differs. The stored bytes are compared, not decoded pictures,
    // so the same picture stored in another way counts as different.
    for (size_t g = 0; g < 3; ++g)
        for (size_t z = 0; z < 3; ++z) {
            const TZoomTextures& ta = ra.groups[g].zoom[z];
            const TZoomTextures& tb = rb.groups[g].zoom[z];
            const size_t n = BlockCount(ta);
            if (n != BlockCount(tb))
                return true;
            for (size_t i = 0; i < n; ++i) {
                const auto pa = BlockBytes(filesA, a, z, ta.blocks[i]);
                const auto pb = BlockBytes(filesB, b, z, tb.blocks[i]);
                // Data outside its container cannot be shown to be the same.
                if (!pa || !pb || *pa != *pb)
                    return true;
            }
        }
    return false;
}

std::pair<std::string, std::string> SplitChunk(const std::string& path) {
    const size_t dot = path.find_first_of(".[");
    if (dot == std::string::npos)
        return {path, ""};
    // The dot is dropped but a bracket stays with the field: HEAD.Word1 splits into HEAD and
    // Word1, X[0].y into X and [0].y.
    return {path.substr(0, dot), path.substr(path[dot] == '.' ? dot + 1 : dot)};
}

}  // namespace

TContainerDiff DiffContainers(const TFileImages& filesA, const TContainerState& a,
                              const TFileImages& filesB, const TContainerState& b,
                              const std::function<void(size_t, size_t)>& progress) {
    std::map<int32_t, const TItemRecord*> byIdB;
    // emplace does not overwrite, so the first item of an ID stays in the map. The pointers belong
    // to b's items, which must stay alive during the comparison.
    for (const auto& item : b.itemList)
        byIdB.emplace(item->entry.id, item.get());
    std::set<int32_t> idsA;
    TContainerDiff diff;
    size_t done = 0;
    for (const auto& item : a.itemList) {
        // Reports 0, 64, 128 and so on. The count rises before repeated IDs are skipped, so it
        // follows the position in A's list.
        if (progress && done++ % 64 == 0)
            progress(done - 1, a.itemList.size());
        const int32_t id = item->entry.id;
        if (!idsA.insert(id).second)
            continue;
        const auto other = byIdB.find(id);
        if (other == byIdB.end()) {
            diff.onlyA.push_back(id);
            continue;
        }
        TItemDifference d;
        d.id = id;
        const json ja = ItemJson(*item);
        const json jb = ItemJson(*other->second);
        TFlatItem fa;
        TFlatItem fb;
        // For equal trees both flat items stay empty, the two loops below add nothing, and the
        // pixel data alone decides.
        if (!SameApartFromPlaces(ja, jb)) {
            fa = FlatItem(ja);
            fb = FlatItem(jb);
        }
        auto add = [&d](const std::string& path, std::string va, std::string vb) {
            auto [chunk, field] = SplitChunk(path);
            d.fields.push_back({std::move(chunk), std::move(field), std::move(va), std::move(vb)});
        };
        for (const std::string& path : fa.order) {
            const auto in = fb.values.find(path);
            const std::string& va = fa.values.at(path);
            if (in == fb.values.end())
                add(path, va, "(none)");
            else if (in->second != va)
                add(path, va, in->second);
        }
        // Paths that only B has come after all of A's, in B's order; shared paths were already
        // handled above.
        for (const std::string& path : fb.order)
            if (!fa.values.contains(path))
                add(path, "(none)", fb.values.at(path));
        d.pixelsDiffer = PixelsDiffer(filesA, a, *item, filesB, b, *other->second);
        if (!d.fields.empty() || d.pixelsDiffer)
            diff.changed.push_back(std::move(d));
    }
    if (progress)
        progress(a.itemList.size(), a.itemList.size());
    // Keeps a repeated ID of B from being reported twice; idsA is complete by now, which the test
    // against it needs.
    std::set<int32_t> reportedB;
    for (const auto& item : b.itemList) {
        const int32_t id = item->entry.id;
        if (!idsA.contains(id) && reportedB.insert(id).second)
            diff.onlyB.push_back(id);
    }
    return diff;
}

std::string DiffText(const TContainerDiff& diff) {
    std::string out;
    for (const int32_t id : diff.onlyA)
        out += "only in A: " + std::to_string(id) + "\n";
    for (const int32_t id : diff.onlyB)
        out += "only in B: " + std::to_string(id) + "\n";
    for (const TItemDifference& d : diff.changed) {
        out += "item " + std::to_string(d.id) + ":\n";
        for (const TFieldDifference& f : d.fields)
            out += "  " + f.chunk + (f.field.empty() ? "" : " " + f.field) + ": " + f.a + " -> " +
                   f.b + "\n";
        if (d.pixelsDiffer)
            out += "  pixel data differ\n";
    }
    return out;
}

std::string DiffJson(const TContainerDiff& diff) {
    json changed = json::array();
    for (const TItemDifference& d : diff.changed) {
        json fields = json::array();
        // The values are already JSON text, so the number 3 arrives here as the string "3", and a
        // text value keeps its own quotes inside the string.
        for (const TFieldDifference& f : d.fields)
            fields.push_back({{"chunk", f.chunk}, {"field", f.field}, {"a", f.a}, {"b", f.b}});
        changed.push_back({{"id", d.id}, {"fields", fields}, {"pixelsDiffer", d.pixelsDiffer}});
    }
    const json j = {{"onlyInA", diff.onlyA}, {"onlyInB", diff.onlyB}, {"changed", changed}};
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace gw

#pragma once
// Views of a whole container as data: every item's record as a line of JSON, one CSV row per
// item, and the differences between the items of two containers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ContainerState.h"
#include "core/FileImage.h"

namespace gw {

// One field of a CSV row: quoted (with doubled quotes) when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

// Every item's record (as `show` gives it) on one line each, LF after each, in container order.
std::string DumpJsonLines(const TContainerState& container);

// A heading row and one row per item, CR LF after each: the columns of the item grid, then the
// fields of HEAD and of PROD3 ("HEAD Byte1", "PROD3 Single2", ...). A chunk the item does not
// have leaves its fields empty.
std::string DumpCsv(const TContainerState& container);

struct TFieldDifference {
    std::string chunk;  // ENTRY, HEAD, ..., HAEUSER
    std::string field;  // the path below the chunk: "Word1", "normal.TEXTURES[0].blocks[1].width"
    std::string a, b;   // the values as JSON; "(none)" where one side has no such field
};

struct TItemDifference {
    int32_t id = 0;
    std::vector<TFieldDifference> fields;
    bool pixelsDiffer = false;
};

struct TContainerDiff {
    std::vector<int32_t> onlyA, onlyB;     // IDs, in the order of their container
    std::vector<TItemDifference> changed;  // items in both that differ, in the order of A
    bool Equal() const { return onlyA.empty() && onlyB.empty() && changed.empty(); }
};

// Compares the items of two opened containers by ID (the first item of an ID counts). Where a
// thing lies (every "position", a block's dataOffset) is not compared, since inserting one item
// moves all behind it; pixel data is compared by its bytes, block by block. progress(done,
// total), when given, hears every 64 items of A how far the comparison is.
TContainerDiff DiffContainers(const TFileImages& filesA, const TContainerState& a,
                              const TFileImages& filesB, const TContainerState& b,
                              const std::function<void(size_t, size_t)>& progress = {});

// Plain text: "only in A: ID", "only in B: ID", then per changed item "item ID:" and one
// indented line per field ("HEAD Word1: 3 -> 4") and "pixel data differ".
std::string DiffText(const TContainerDiff& diff);
// The same as one JSON object: {"onlyInA": [...], "onlyInB": [...], "changed": [{"id",
// "fields": [{"chunk", "field", "a", "b"}], "pixelsDiffer"}]}.
std::string DiffJson(const TContainerDiff& diff);

}  // namespace gw

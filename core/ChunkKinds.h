#pragma once
// The 23 chunk kinds of an item and one description per kind: its identifier number, how its
// header holds the size, where the record keeps its position, and each of its fields with its
// label, type, offset, condition and place in TItemRecord. The parser reads a chunk by its
// description and `show` prints it by the same one, so a field is named here and nowhere else.
//
// Offsets count from the first byte of the chunk's name. A label is the one the details view
// shows (Word1, Single2, Integer0, ...) or, for what has no label there, the name `show` gives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Text.h"

namespace gw {

struct TChunkRead;
struct TItemRecord;
struct TTextLists;

// The item chunk kinds in the order the parser looks for them; the value is the kind's
// identifier number, the line of IDENTIFIERS.txt that holds its name.
enum class TChunkKind : uint8_t {
    Version2 = 1,
    Head,
    ProdType,
    Prod3,
    Inframin,
    ForschType,
    Ware,
    Rohstoff,
    BauSample,
    WalkMask,
    ShotMask,
    OwnMask,
    HighMap,
    FirePos,
    ObjectPos,
    Schuss,
    Fire,
    AusPos,
    Conpo2,
    WPlane,
    Entrance,
    Colors,
    Haeuser,
};
inline constexpr int kChunkKindCount = 23;

// How a chunk's header holds its size.
enum class TChunkHeader : uint8_t {
    Normal,  // the name in 12 bytes, an int32 size at +12, the data from +16
    Small,   // the name in 6 bytes, a u16 size at +6, the data from +8 (inside OBJECTPOS)
};

enum class TFieldType : uint8_t {
    Byte,    // u8
    Word,    // u16
    Int32,   // int32
    Single,  // IEEE-754 32-bit float
    Text,    // bytes as stored
    Table,   // entries made of the field's columns, as many as the chunk's size describes
    Cells,   // rows of byte cells (the masks, the height map)
};

// When a field is in the chunk, by the chunk's size.
struct TFieldCondition {
    enum Kind : uint8_t { Always, SizeIs, SizeIsNot, SizeAbove };
    Kind kind = Always;
    int32_t size = 0;

    bool Holds(int32_t chunkSize) const {
        switch (kind) {
            case SizeIs:
                return chunkSize == size;
            case SizeIsNot:
                return chunkSize != size;
            case SizeAbove:
                return chunkSize > size;
            case Always:
                break;
        }
        return true;
    }
};

// Where the record keeps one value of a field.
using TFieldPlace = std::variant<uint8_t*, uint16_t*, int32_t*, float*, std::string*>;
// One value of a field as the record holds it: integers widened, singles and texts as they are.
using TFieldValue = std::variant<int64_t, float, std::string_view>;

// The offset of a value that is not read from a fixed place of the chunk: the parser works it
// out (a line number, a count, a grid coordinate).
inline constexpr int32_t kNoOffset = -1;

struct TCellShape {
    size_t rows = 0, columns = 0;
};

struct TFieldDesc {
    std::string label;  // as the details view shows it (Word1, Single2, ...), or show's name
    TFieldType type = TFieldType::Int32;
    int32_t offset = kNoOffset;  // a table column's offset counts from the start of its entry
    // Byte distance between the elements of a list, the size of a table's entry, the row
    // length of cells; 0 for a list of texts, which follow one another with their zero bytes.
    int32_t step = 0;
    // Values of a list (1: one value), most entries of a table, most rows of cells.
    size_t count = 1;
    // A list of which the chunk stores as many values as its size describes (Entries), the
    // others keeping what the parser set.
    bool countedBySize = false;
    TFieldCondition condition;
    bool chunkSize = false;  // the size the chunk's header holds (at +12 or +6, as its type says)
    int gridColumn = -1;     // also shown in this column of AnlagenGrid (a list: its first value)
    int64_t atMost = std::numeric_limits<int64_t>::max();  // a larger stored value counts as this

    // A table: its columns, the name an overflow message gives it, and what is worked out
    // from an entry once its columns are read.
    std::vector<TFieldDesc> columns;
    std::string_view overflowName;
    void (*entryDone)(TItemRecord& item, size_t entry) = nullptr;

    // Cells: a row is an int32 whose bit k is the cell of column k (cellBits), or a byte per
    // cell; how many rows and columns the record holds, and one cell.
    bool cellBits = false;
    TCellShape (*shape)(const TItemRecord& item) = nullptr;
    uint8_t (*cell)(const TItemRecord& item, size_t row, size_t column) = nullptr;

    // Value i of a list, entry i of a table column; 0 for a single value.
    TFieldPlace Place(TItemRecord& item, size_t i = 0) const { return at(item, first + i); }
    TFieldValue Value(const TItemRecord& item, size_t i = 0) const { return get(item, first + i); }
    bool HasOffset() const { return offset != kNoOffset; }
    // Bytes of one value in the chunk: 1, 2 or 4; 0 for texts, tables and cells.
    int32_t Width() const;

    // Set by the descriptions: the element of the record's array that value 0 is, and the
    // accessors behind Place and Value.
    size_t first = 0;
    // Where Place(item, 0) lies in the record, in bytes from its start, and the distance to
    // Place(item, 1): the parser stores a number field's values there in one checked step.
    // -1 where the value is not a number kept inside the record.
    int32_t recordOffset = -1;
    int32_t recordStride = 0;
    TFieldPlace (*at)(TItemRecord& item, size_t element) = nullptr;
    TFieldValue (*get)(const TItemRecord& item, size_t element) = nullptr;
};

using TChunkReader = void (*)(const TChunkRead& chunk);

// How the parser reads one field of a chunk, in a few bytes: a single number the record keeps
// in place (Copy) is copied straight from the image where the chunk's direct fields all lie in
// it; everything else is read from its full description.
struct TFieldStep {
    enum Kind : uint8_t { Copy, Described };
    Kind kind = Described;
    TFieldType type = TFieldType::Int32;
    bool showGrid = false;  // the grid cells are written once this field is read
    TFieldCondition condition;
    int32_t offset = kNoOffset;
    int32_t recordOffset = -1;
    int64_t atMost = std::numeric_limits<int64_t>::max();
    uint32_t field = 0;  // its index in the chunk's fields
};

struct TChunkDesc {
    TChunkKind kind{};
    std::string_view name;  // the identifier as IDENTIFIERS.txt ships it; `show`'s key
    TChunkHeader header = TChunkHeader::Normal;
    // Later searches of the item start from this chunk (WARE; FIREPOS, so that the search for
    // "FIRE" does not find the name FIREPOS) instead of where this chunk's search started.
    bool scanJumps = false;
    // The list the chunk's type texts are matched against (its combo box's items).
    const TextList TTextLists::*typeList = nullptr;
    // The sizes the fixed fields are laid out for (empty: the content has no fixed layout).
    std::vector<int32_t> layouts;
    // In record order. A field laid out differently by size is listed once per layout, under
    // the same label; the fields present at one size come in the order of their offsets.
    std::vector<TFieldDesc> fields;
    // Reads what fields alone cannot say; without one the chunk is read field by field.
    TChunkReader read = nullptr;
    // Bytes from the chunk's name to the end of the last value of a field with a record offset:
    // where they all lie in the image, those fields are copied without a check per value.
    int64_t directEnd = 0;
    // The index of the last field with a grid column (fields.size() when none has one): the
    // grid cells are written once it is read.
    size_t lastGridField = 0;
    // The fields in the order they are read, as the parser steps through them.
    std::vector<TFieldStep> steps;

    int Number() const { return static_cast<int>(kind); }
    int32_t SizeOffset() const { return header == TChunkHeader::Small ? 6 : 12; }
    int SizeWidth() const { return header == TChunkHeader::Small ? 2 : 4; }
    int32_t DataStart() const { return header == TChunkHeader::Small ? 8 : 16; }
    // The chunk's position in the record; 0 when it is absent.
    int32_t& Position(TItemRecord& item) const { return position(item); }
    int32_t Position(const TItemRecord& item) const { return positionValue(item); }
    // The field holding the chunk's size, or nullptr when the record does not keep it.
    const TFieldDesc* SizeField() const;
    // Entries of a table, or values of a list counted by size, that the record's size
    // describes, within the field's capacity.
    size_t Entries(const TItemRecord& item, const TFieldDesc& field) const;

    int32_t& (*position)(TItemRecord& item) = nullptr;
    int32_t (*positionValue)(const TItemRecord& item) = nullptr;
};

// The descriptions in identifier order: ChunkDescs()[k - 1] is kind k.
const std::array<TChunkDesc, kChunkKindCount>& ChunkDescs();
// The description of one kind; a RangeError for a number that is no kind.
const TChunkDesc& ChunkDesc(TChunkKind kind);

}  // namespace gw

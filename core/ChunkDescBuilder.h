#pragma once
// Building the chunk descriptions: the accessors that reach a field of TItemRecord through
// member pointers, and the builder the descriptions in ChunkKinds.cpp are written with. Only
// ChunkKinds.cpp includes this.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ChunkKinds.h"
#include "core/ItemRecord.h"

namespace gw::chunkdesc {

// --- Reaching a field in the record -------------------------------------------------------

template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// The part of the record that holds a chunk's fields: a member of TItemRecord, or the record
// itself (nullptr).
template <auto Part, class Record>
auto& PartOf(Record& item) {
    if constexpr (std::is_null_pointer_v<decltype(Part)>)
        return item;
    else
        return item.*Part;
}

// Path is a member of the part (element i of it when it is an array), or an array of entries
// and a member of entry i.
template <auto Part, auto... Path, class Record>
auto& Reach(Record& item, size_t i) {
    static_assert(sizeof...(Path) == 1 || sizeof...(Path) == 2);
    if constexpr (sizeof...(Path) == 1) {
        constexpr auto member = std::get<0>(std::tuple{Path...});
        auto& m = PartOf<Part>(item).*member;
        if constexpr (IsArray<std::remove_cvref_t<decltype(m)>>::value)
            return m.at(i);
        else
            return m;
    } else {
        constexpr auto entries = std::get<0>(std::tuple{Path...});
        constexpr auto member = std::get<1>(std::tuple{Path...});
        return (PartOf<Part>(item).*entries).at(i).*member;
    }
}

template <auto Part, auto... Path>
using ElementOf =
    std::remove_cvref_t<decltype(Reach<Part, Path...>(std::declval<TItemRecord&>(), size_t{}))>;

template <class T>
constexpr TFieldType TypeOf() {
    if constexpr (std::is_same_v<T, uint8_t>)
        return TFieldType::Byte;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return TFieldType::Word;
    else if constexpr (std::is_same_v<T, int32_t>)
        return TFieldType::Int32;
    else if constexpr (std::is_same_v<T, float>)
        return TFieldType::Single;
    else
        static_assert(std::is_same_v<T, std::string>, "a field is u8, u16, int32, float or text");
    return TFieldType::Text;
}

template <auto Part, auto... Path>
TFieldPlace PlaceOf(TItemRecord& item, size_t i) {
    return &Reach<Part, Path...>(item, i);
}

template <auto Part, auto... Path>
TFieldValue ValueOf(const TItemRecord& item, size_t i) {
    const auto& v = Reach<Part, Path...>(item, i);
    using T = std::remove_cvref_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::string>)
        return std::string_view(v);
    else if constexpr (std::is_same_v<T, float>)
        return v;
    else
        return static_cast<int64_t>(v);
}

template <auto Part, auto Member>
int32_t& PositionOf(TItemRecord& item) {
    return PartOf<Part>(item).*Member;
}
template <auto Part, auto Member>
int32_t PositionValueOf(const TItemRecord& item) {
    return PartOf<Part>(item).*Member;
}

// --- Building a description ---------------------------------------------------------------

// Builds the description of a chunk whose fields are in Part of the record.
template <auto Part>
class TChunkBuilder {
  public:
    TChunkBuilder(TChunkKind kind, std::string_view name,
                  TChunkHeader header = TChunkHeader::Normal) {
        d_.kind = kind;
        d_.name = name;
        d_.header = header;
    }

    template <auto Member>
    void Position() {
        d_.position = &PositionOf<Part, Member>;
        d_.positionValue = &PositionValueOf<Part, Member>;
    }

    // A field at offset; with an array member, element 0 of it.
    template <auto... Path>
    static TFieldDesc Field(std::string label, int32_t offset, TFieldCondition condition = {}) {
        TFieldDesc f;
        f.label = std::move(label);
        f.type = TypeOf<ElementOf<Part, Path...>>();
        f.offset = offset;
        f.condition = condition;
        f.at = &PlaceOf<Part, Path...>;
        f.get = &ValueOf<Part, Path...>;
        return f;
    }

    template <auto Member>
    TFieldDesc& Add(std::string label, int32_t offset, TFieldCondition condition = {}) {
        return d_.fields.emplace_back(Field<Member>(std::move(label), offset, condition));
    }

    // The fields prefix + n for n = from .. to, one after the other from offset: label n is
    // element n - 1 of the array Member.
    template <auto Member>
    void Run(std::string_view prefix, int from, int to, int32_t offset) {
        for (int n = from; n <= to; ++n) {
            TFieldDesc& f = Add<Member>(std::string(prefix) + std::to_string(n), offset);
            f.first = static_cast<size_t>(n - 1);
            offset += f.Width();
        }
    }

    // The whole array Member as one field of many values.
    template <auto Member>
    TFieldDesc& List(std::string label, int32_t offset, TFieldCondition condition = {}) {
        TFieldDesc& f = Add<Member>(std::move(label), offset, condition);
        f.count = std::tuple_size_v<
            std::remove_cvref_t<decltype(PartOf<Part>(std::declval<TItemRecord&>()).*Member)>>;
        f.step = f.Width();
        return f;
    }

    // The size the chunk's header holds, kept in Member.
    template <auto Member>
    void Size(std::string label = "size") {
        TFieldDesc& f = Add<Member>(std::move(label), d_.SizeOffset());
        f.type = d_.header == TChunkHeader::Small ? TFieldType::Word : TFieldType::Int32;
        f.chunkSize = true;
    }

    // Up to count entries of entrySize bytes from offset, made of columns.
    TFieldDesc& Table(std::string label, int32_t offset, int32_t entrySize, size_t count,
                      std::string_view overflowName, std::vector<TFieldDesc> columns,
                      void (*entryDone)(TItemRecord&, size_t) = nullptr) {
        TFieldDesc& f = d_.fields.emplace_back();
        f.label = std::move(label);
        f.type = TFieldType::Table;
        f.offset = offset;
        f.step = entrySize;
        f.count = count;
        f.overflowName = overflowName;
        f.columns = std::move(columns);
        f.entryDone = entryDone;
        return f;
    }

    // Up to rows rows of byte cells from offset, rowLength bytes each (0: it varies).
    TFieldDesc& Cells(std::string label, int32_t offset, int32_t rowLength, size_t rows,
                      TCellShape (*shape)(const TItemRecord&),
                      uint8_t (*cell)(const TItemRecord&, size_t, size_t)) {
        TFieldDesc& f = d_.fields.emplace_back();
        f.label = std::move(label);
        f.type = TFieldType::Cells;
        f.offset = offset;
        f.step = rowLength;
        f.count = rows;
        f.shape = shape;
        f.cell = cell;
        return f;
    }

    void Layouts(std::vector<int32_t> sizes) { d_.layouts = std::move(sizes); }
    void Read(TChunkReader reader) { d_.read = reader; }
    void ScanJumps() { d_.scanJumps = true; }
    void TypeList(const TextList TTextLists::*list) { d_.typeList = list; }

    TChunkDesc Build() { return std::move(d_); }

  private:
    TChunkDesc d_;
};

}  // namespace gw::chunkdesc

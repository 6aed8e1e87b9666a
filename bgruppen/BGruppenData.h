#pragma once
// The data set of one BGruppen.dat: prices, goods, infrastructure, the five population groups,
// stage thresholds and knowledge values, and the three name tables its indexes refer to.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct TBGruppenContext;

inline constexpr int kErzSlots = 7;
inline constexpr int kBaumaterialSlots = 5;
inline constexpr int kRohstoffSlots = 17;
inline constexpr int kWaffenSlots = 8;
inline constexpr int kWissenSlots = 5;
inline constexpr int kStufenSlots = 31;
inline constexpr int kBedarfsgutSlots = 17;
inline constexpr int kInfrastrukturSlots = 17;
inline constexpr int kGruppen = 5;
inline constexpr int kTabValues = 21;
inline constexpr int kVermehrValues = 5;
inline constexpr int kNeedSlots = 10;

// Goods and infrastructure names whose slots are filled by the program; the rest are free.
inline constexpr int kBuiltinBedarfsgueter = 14;
inline constexpr int kBuiltinInfrastruktur = 12;

inline constexpr size_t kNameLength = 20;        // goods, infrastructure and extra names
inline constexpr size_t kStufenNameLength = 32;  // stage names

// Climate mask bits of a goods bonus.
enum TClimateBit : uint8_t {
    kPolar = 1,
    kNord = 2,
    kTundra = 4,
    kSteppe = 8,
    kPraerie = 16,
    kDschungel = 32
};

struct TBedarfsgutEntry {
    int32_t Id = -1;        // index into BedarfsgutNames; -1 = not set
    int32_t IdSec = -1;     // secondary good; -1 = none
    int32_t BauFirst = -1;  // index into StufenNames
    int32_t BauLast = -1;   // -1 = none
    int32_t Preis = -1;     // -1 = the entry is absent
    int32_t BonusCount = 0;
    int32_t Bonus1 = -1;
    uint8_t Climates1 = 0;
    int32_t Bonus2 = -1;
    uint8_t Climates2 = 0;
    std::array<int32_t, 3> PreisLevel{-1, 0, 0};  // [0] = -1: no price levels

    bool operator==(const TBedarfsgutEntry&) const = default;
};

struct TInfrastrukturEntry {
    int32_t Id = -1;  // index into InfrastrukturNames; -1 = the entry is absent
    std::string Name;
    int32_t IdSec = -1;
    int32_t BauFirst = -1;
    int32_t BauLast = -1;
    int32_t Preis = -1;

    bool operator==(const TInfrastrukturEntry&) const = default;
};

struct TNeedEntry {
    int32_t Id = -1;  // -1 = empty slot
    uint8_t Aufstieg = 0;
    float Menge = 0;
    int32_t Priority = 0;  // 0 LOW, 1 NORMAL, 2 HIGH
    uint8_t Force = 0;

    bool operator==(const TNeedEntry&) const = default;
};

struct TBGruppeEntry {
    int32_t Nr = 0;
    int32_t Wohnmax = 0;
    int32_t BauFirst = 0;
    int32_t BauLast = 0;
    uint8_t NoDowngrade = 0;
    uint8_t NoUpgrade = 0;
    std::array<int32_t, kTabValues> NahrungTab{};
    std::array<int32_t, kTabValues> BedarfTab{};
    std::array<int32_t, kTabValues> InfraTab{};
    std::array<float, kVermehrValues> VermehrTab{};
    std::array<TNeedEntry, kNeedSlots> GoodsNeeds{};
    std::array<TNeedEntry, kNeedSlots> InfraNeeds{};

    bool operator==(const TBGruppeEntry&) const = default;
};

struct TBGruppenData {
    std::string ErzExtraName;
    std::array<int32_t, kErzSlots> ErzPreis{};
    std::string BaumaterialExtraName;
    std::array<int32_t, kBaumaterialSlots> BaumaterialPreis{};
    std::array<int32_t, kRohstoffSlots> RohstoffPreis{};
    std::array<int32_t, kWaffenSlots> WaffenPreis{};
    std::array<int32_t, kWissenSlots> WissenWert{};
    std::array<int32_t, kWissenSlots> WissenStufe{};
    std::array<int32_t, kStufenSlots> StufenWert{};
    std::array<TBedarfsgutEntry, kBedarfsgutSlots> Bedarfsgueter{};
    std::array<TInfrastrukturEntry, kInfrastrukturSlots> Infrastruktur{};
    std::array<TBGruppeEntry, kGruppen> Gruppen{};

    bool operator==(const TBGruppenData&) const = default;
};

// The name tables that goods, infrastructure and stage indexes refer to. They live for the
// whole run and are shared by the working data and the original values; reading a file
// registers unknown names in the free slots, and nothing empties them again.
struct TBGruppenNameTables {
    std::array<std::string, kBedarfsgutSlots> BedarfsgutNames;
    std::array<std::string, kInfrastrukturSlots> InfrastrukturNames;
    std::array<std::string, kStufenSlots> StufenNames;

    TBGruppenNameTables();  // the built-in names
};

enum TNameKind : int { kBedarfsgutKind = 0, kInfrastrukturKind = 1, kStufenKind = 2 };

// Last index of the table of a kind (16, 16, 30).
int LastNameIndex(int kind);

// A slot with fewer than two characters is free.
inline bool IsFreeNameSlot(std::string_view slot) {
    return slot.size() < 2;
}

// Whether a text can stand as a name in a BGruppen.dat and read back as it is: one word of two
// to maxLength bytes above 32 (a shorter text marks a free slot), that starts no comment (";")
// and holds no key (":") and none of the words the reader searches for ("Waffen", "Force" ...).
bool IsReadableName(std::string_view name, size_t maxLength = kNameLength);

// The name (cut to the table's length) is looked up: the first slot that holds exactly it, else
// the first slot that is free (the name is stored there) or whose text holds the name at its
// first or second character; last index + 1 when there is none.
int32_t LookupName(TBGruppenNameTables& names, std::string_view name, int kind);
int32_t LookupName(const TBGruppenContext& bg, std::string_view name, int kind);

// The name at index in the table of a kind, or nullptr when the index lies outside it.
const std::string* NameAt(const TBGruppenNameTables& names, int kind, int32_t index);

}  // namespace gw

/*
 * Holds the built-in name tables and original values of the BGruppen data, and resets the working
 * data to them. The tables name goods, buildings and stages by text; BuildOriginals turns those
 * names into indices once, on the first call of BGruppenOriginals, and the result stays constant
 * from then on. ResetBGruppenData copies it over the working data, and ShownBGruppenData picks one
 * of the two sets by originalsMode. FormatQuantity and ClimateText turn stored quantities and
 * climate masks into text.
 */
#include "bgruppen/BGruppenOriginals.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string_view>

#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenNumbers.h"
#include "bgruppen/BGruppenState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/TextLists.h"

namespace gw {

const std::array<const char*, 6> ErzNames{"EISENERZ", "GOLD",       "SALZSTEIN",
                                          "STEINE",   "EDELSTEINE", "MAMORSTEIN"};
// The last two slots have no built-in name, and their original price in BuildOriginals is -1.
const std::array<const char*, kRohstoffSlots> RohstoffNames{
    "WOLLE",      "ZUCKER",   "TABAK",     "FLEISCH",    "KORN",  "MEHL",
    "EISEN",      "FLACHS",   "HOPFEN",    "TIERHAEUTE", "SEILE", "SEIDE",
    "FARBSTOFFE", "WALSPECK", "HOLZKOHLE", "",           ""};
const std::array<const char*, 4> BaumaterialNames{"WERKZEUG", "HOLZ", "ZIEGEL", "MAMOR"};
const std::array<const char*, kWaffenSlots> WaffenNames{
    "SCHWERT", "BOGEN", "ARMBRUST", "MUSKETE", "RUESTUNG", "LANZE", "AXT", "KANONESHIP"};
// WAFFEN_FERTIGUNG_01 stands here twice, so a name from this table does not identify one slot.
const std::array<const char*, kWaffenSlots> ForschNames{
    "WAFFEN_FERTIGUNG_01", "BOGNER",     "ARMBRUST",   "MUSKETE", "WAFFEN_FERTIGUNG_01",
    "WAFFEN_FERTIGUNG_02", "KAVALLERIE", "KANONE_SHIP"};
const std::array<const char*, kGruppen> GroupNames{"PIONIER", "SIEDLER", "BUERGER", "KAUFLEUTE",
                                                   "ARISTOKRATEN"};
const std::array<const char*, 3> PriorityNames{"LOW", "NORMAL", "HIGH"};
// Gives the zero-based group of each stage slot, in the order of BuiltinStufenNames: slots 0 to 3
// belong to group 0, 4 to 10 to group 1, 11 to 16 to group 2, 17 to 22 to group 3 and the rest to
// group 4. INFRA_STUFE_3A is slot 11 and so gives 2. Both tables must change together.
const std::array<int32_t, kStufenSlots> StufenGruppe{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};

const std::array<const char*, kBuiltinBedarfsgueter> BuiltinBedarfsgutNames{
    "NAHRUNG",   "LEDER",       "STOFFE",   "ALKOHOL", "SALZ", "GEWUERZE", "TABAKWAREN",
    "LAMPENOEL", "SEIDESTOFFE", "KLEIDUNG", "SCHMUCK", "WEIN", "PELZE",    "HEILKRAEUTER"};
const std::array<const char*, kBuiltinInfrastruktur> BuiltinInfrastrukturNames{
    "WIRTSHAUS", "KAPELLE", "SCHULE",     "KIRCHE", "BADEHAUS", "HOCHSCHULE",
    "THEATER",   "PARK",    "KATHETRALE", "GALGEN", "GERICHT",  "BIBLIOTHEK"};
// The position in this table is the stage number stored in BauFirst, BauLast and WissenStufe, so
// moving a name changes the meaning of stored numbers as well as the slots of StufenGruppe and
// StufenWert.
const std::array<const char*, kStufenSlots> BuiltinStufenNames{
    "INFRA_EVER",     "INFRA_STUFE_1A",      "INFRA_STUFE_1B",     "INFRA_STUFE_1C",
    "INFRA_STUFE_2A", "INFRA_STUFE_2B",      "INFRA_STUFE_2C",     "INFRA_STUFE_2D",
    "INFRA_STUFE_2E", "INFRA_STUFE_2F",      "INFRA_STUFE_2G",     "INFRA_STUFE_3A",
    "INFRA_STUFE_3B", "INFRA_STUFE_3C",      "INFRA_STUFE_3D",     "INFRA_STUFE_3E",
    "INFRA_STUFE_3F", "INFRA_STUFE_4A",      "INFRA_STUFE_4B",     "INFRA_STUFE_4C",
    "INFRA_STUFE_4D", "INFRA_STUFE_4E",      "INFRA_STUFE_4F",     "INFRA_STUFE_5A",
    "INFRA_STUFE_5B", "INFRA_STUFE_5C",      "INFRA_STUFE_5D",     "INFRA_STUFE_5E",
    "INFRA_STUFE_5F", "INFRA_STUFE_DENKMAL", "INFRA_STUFE_TRIUMPH"};

namespace {

// Index of a built-in name by its exact text; the tables below are written with names so
// that a slip shows up at once instead of as a wrong number.
template <size_t N>
int32_t IndexOf(const std::array<const char*, N>& table, std::string_view name) {
    // The comparison is exact, including case. An unknown name throws while the originals are
    // being built, so the error comes out of the first call of BGruppenOriginals; the static there
    // then stays unbuilt and the next call tries again.
    for (size_t i = 0; i < N; ++i)
        if (name == table[i])
            return static_cast<int32_t>(i);
    throw RangeError("Unknown built-in name " + std::string(name));
}

// Takes the short stage code of the tables below: "2G" becomes INFRA_STUFE_2G and gives 10. "EVER"
// is handled apart because its full name lacks the STUFE_ part; it gives 0.
int32_t Stufe(std::string_view code) {
    if (code == "EVER")
        return IndexOf(BuiltinStufenNames, "INFRA_EVER");
    return IndexOf(BuiltinStufenNames, "INFRA_STUFE_" + std::string(code));
}
int32_t Gut(std::string_view name) {
    return IndexOf(BuiltinBedarfsgutNames, name);
}
int32_t Infra(std::string_view name) {
    return IndexOf(BuiltinInfrastrukturNames, name);
}

// One good as written in the source table, with names where TBedarfsgutEntry has indices. idSec
// and bauLast may be nullptr, which BuildOriginals stores as -1; name and bauFirst are looked up
// without a test and must be set.
struct GoodRow {
    const char* name;
    const char* idSec;  // nullptr = none
    const char* bauFirst;
    const char* bauLast;
    int32_t preis;
    std::array<int32_t, 2> bonus;  // 0 = no bonus
    // One bit mask for each bonus. In the bit order of ClimateText, 56 = 8 + 16 + 32 stands for
    // STEPPE, PRAERIE and DSCHUNGEL.
    std::array<uint8_t, 2> climates;
    std::array<int32_t, 3> preisLevel;  // [0] = -1: none
};

// The rows stand in the order of BuiltinBedarfsgutNames, so the entry in slot i gets the Id i. A
// row inserted elsewhere would still get the right Id from its name, but slot and Id would no
// longer agree.
const GoodRow kGoods[] = {
    {"NAHRUNG", nullptr, "EVER", nullptr, 45, {5, 0}, {56, 0}, {-1, 0, 0}},
    {"LEDER", nullptr, "EVER", "2G", 70, {0, 0}, {0, 0}, {0, 5, 10}},
    {"STOFFE", nullptr, "EVER", "3F", 65, {5, 0}, {30, 0}, {0, 5, 10}},
    {"ALKOHOL", nullptr, "1C", nullptr, 50, {5, 0}, {56, 0}, {0, 5, 10}},
    {"SALZ", nullptr, "1C", nullptr, 30, {5, 0}, {60, 0}, {0, 5, 8}},
    {"GEWUERZE", nullptr, "2C", nullptr, 60, {5, 5}, {54, 22}, {0, 5, 10}},
    {"TABAKWAREN", nullptr, "2C", nullptr, 75, {5, 5}, {46, 40}, {0, 5, 10}},
    {"LAMPENOEL", nullptr, "3D", nullptr, 85, {0, 0}, {0, 0}, {0, 5, 5}},
    {"SEIDESTOFFE", nullptr, "3C", nullptr, 85, {5, 0}, {30, 0}, {0, 5, 5}},
    {"KLEIDUNG", "SEIDESTOFFE", "4C", nullptr, 130, {5, 0}, {26, 0}, {0, 5, 10}},
    {"SCHMUCK", nullptr, "4C", nullptr, 190, {5, 0}, {6, 0}, {0, 10, 15}},
    {"WEIN", nullptr, "4C", nullptr, 70, {0, 0}, {0, 0}, {0, 5, 5}},
    {"PELZE", nullptr, "4C", nullptr, 30, {0, 0}, {0, 0}, {-1, 0, 0}},
    {"HEILKRAEUTER", nullptr, "4C", nullptr, 30, {0, 0}, {0, 0}, {-1, 0, 0}},
};

// Follows the same nullptr rules as GoodRow. A preis of -1 is copied unchanged; in this table
// WIRTSHAUS alone has another price.
struct InfraRow {
    const char* name;
    const char* idSec;
    const char* bauFirst;
    const char* bauLast;
    int32_t preis;
};

// The order is that of BuiltinInfrastrukturNames, so slot and Id agree here too. idSec names
// another building of the same table: KATHETRALE refers to KIRCHE, which in turn refers to
// KAPELLE.
const InfraRow kInfra[] = {
    {"WIRTSHAUS", nullptr, "1B", nullptr, 50},   {"KAPELLE", nullptr, "1C", "2G", -1},
    {"SCHULE", nullptr, "2B", "3F", -1},         {"KIRCHE", "KAPELLE", "2F", nullptr, -1},
    {"BADEHAUS", nullptr, "3D", nullptr, -1},    {"HOCHSCHULE", "SCHULE", "3C", nullptr, -1},
    {"THEATER", nullptr, "4E", nullptr, -1},     {"PARK", nullptr, "4E", nullptr, -1},
    {"KATHETRALE", "KIRCHE", "5B", nullptr, -1}, {"GALGEN", nullptr, "3C", nullptr, -1},
    {"GERICHT", nullptr, "3E", nullptr, -1},     {"BIBLIOTHEK", "HOCHSCHULE", "4E", nullptr, -1},
};

// One need of a group. The name may mean a good or a building, depending on the list of GroupRow
// it stands in. No row sets both force and aufstieg, but SCHMUCK and WEIN of the last group set
// neither.
struct NeedRow {
    const char* name;
    float menge;
    int32_t priority;
    bool force;
    bool aufstieg;
};
// The values are the positions in PriorityNames and are stored as they are in
// TNeedEntry::Priority, so both must keep the same order.
constexpr int LOW = 0, NORMAL = 1, HIGH = 2;
constexpr bool A = true, noA = false;

// The source form of one group. Unlike the optional stages of goods and buildings, bauFirst and
// bauLast are both looked up without a test and must be set.
struct GroupRow {
    int32_t wohnmax;
    const char* bauFirst;
    const char* bauLast;
    uint8_t noUpgrade;
    uint8_t noDowngrade;
    std::array<float, kVermehrValues> vermehr;
    std::vector<NeedRow> goods;
    std::vector<NeedRow> infra;
};

using Tab = std::array<int32_t, kTabValues>;
// The three food tables differ in two places: at index 14 A has 1 where B and C have 0, and at
// index 8 C has -1 where A and B have 0. Values rise or stay equal from left to right, as they do
// in the tables below. An initializer that is too short would compile and be filled up with zeros.
const Tab kNahrungA{-2, -2, -2, -2, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2};
const Tab kNahrungB{-2, -2, -2, -2, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
const Tab kNahrungC{-2, -2, -2, -2, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
// Indexed by group: groups 0 and 1 share A, groups 2 and 4 share B, and group 3 uses C.
const std::array<Tab, kGruppen> kNahrung{kNahrungA, kNahrungA, kNahrungB, kNahrungC, kNahrungB};
const std::array<Tab, kGruppen> kBedarf{
    Tab{1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    Tab{-2, -2, -2, -1, -1, -1, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    Tab{-2, -2, -2, -2, -1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2},
    Tab{-2, -2, -2, -2, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2},
    Tab{-2, -2, -2, -2, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2}};
const Tab kInfraA{-2, -2, -2, -1, -1, -1, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
// Differs from kInfraA at index 10 alone, where it has 1 instead of 0.
const Tab kInfraB{-2, -2, -2, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
const std::array<Tab, kGruppen> kInfraTab{kInfraA, kInfraA, kInfraB, kInfraB, kInfraB};

// The rows stand in group order, since BuildOriginals takes row g for group g. The order within
// goods and infra matters as well: it becomes the slot order of the needs. The vectors are built
// on the first call.
const std::array<GroupRow, kGruppen>& Groups() {
    static const std::array<GroupRow, kGruppen> groups{
        GroupRow{8,
                 "EVER",
                 "1C",
                 0,
                 1,
                 {-0.25f, -0.15f, 0.0f, 0.2f, 0.5f},
                 {{"NAHRUNG", 1.0f, HIGH, true, noA},
                  {"LEDER", 0.4f, NORMAL, true, noA},
                  {"STOFFE", 0.4f, LOW, false, A},
                  {"SALZ", 0.2f, LOW, false, A}},
                 {{"WIRTSHAUS", 0.4f, LOW, false, A}, {"KAPELLE", 1.0f, LOW, false, A}}},
        GroupRow{15,
                 "2A",
                 "2G",
                 0,
                 0,
                 {-0.4f, -0.2f, 0.0f, 0.4f, 0.8f},
                 {{"NAHRUNG", 0.9f, HIGH, true, noA},
                  {"LEDER", 0.3f, NORMAL, true, noA},
                  {"STOFFE", 0.5f, NORMAL, true, noA},
                  {"SALZ", 0.2f, NORMAL, true, noA},
                  {"TABAKWAREN", 0.4f, NORMAL, false, A},
                  {"GEWUERZE", 0.4f, LOW, false, A}},
                 {{"WIRTSHAUS", 0.5f, NORMAL, true, noA},
                  {"KAPELLE", 1.0f, LOW, true, noA},
                  {"SCHULE", 0.5f, LOW, false, A},
                  {"KIRCHE", 1.0f, LOW, false, A}}},
        GroupRow{28,
                 "3A",
                 "3F",
                 0,
                 0,
                 {-0.5f, -0.25f, 0.0f, 0.5f, 1.0f},
                 {{"NAHRUNG", 0.9f, HIGH, true, noA},
                  {"STOFFE", 0.5f, NORMAL, true, noA},
                  {"SALZ", 0.25f, NORMAL, true, noA},
                  {"TABAKWAREN", 0.4f, NORMAL, true, noA},
                  {"GEWUERZE", 0.4f, NORMAL, true, noA},
                  {"LAMPENOEL", 0.2f, NORMAL, false, A},
                  {"SEIDESTOFFE", 0.4f, NORMAL, false, A}},
                 {{"WIRTSHAUS", 0.5f, NORMAL, true, noA},
                  {"KIRCHE", 1.0f, LOW, true, noA},
                  {"SCHULE", 0.75f, LOW, true, noA},
                  {"BADEHAUS", 1.0f, LOW, false, A},
                  {"HOCHSCHULE", 1.0f, LOW, false, A}}},
        GroupRow{42,
                 "4A",
                 "4F",
                 1,
                 0,
                 {-0.6f, -0.3f, 0.0f, 0.6f, 1.2f},
                 {{"NAHRUNG", 0.9f, HIGH, true, noA},
                  {"SALZ", 0.25f, NORMAL, true, noA},
                  {"TABAKWAREN", 0.4f, NORMAL, true, noA},
                  {"GEWUERZE", 0.4f, NORMAL, true, noA},
                  {"LAMPENOEL", 0.2f, NORMAL, true, noA},
                  {"STOFFE", 0.3f, NORMAL, true, noA},
                  {"SEIDESTOFFE", 0.6f, NORMAL, true, noA}},
                 {{"WIRTSHAUS", 0.4f, NORMAL, true, noA},
                  {"KIRCHE", 1.0f, LOW, true, noA},
                  {"HOCHSCHULE", 1.0f, LOW, true, noA},
                  {"BADEHAUS", 1.0f, LOW, true, noA}}},
        GroupRow{30,
                 "5A",
                 "5D",
                 1,
                 1,
                 {-0.8f, -0.4f, 0.0f, 0.8f, 1.6f},
                 {{"NAHRUNG", 0.9f, HIGH, true, noA},
                  {"KLEIDUNG", 0.7f, NORMAL, true, noA},
                  {"SCHMUCK", 0.3f, NORMAL, false, noA},
                  {"WEIN", 0.5f, NORMAL, false, noA}},
                 {{"KIRCHE", 1.0f, LOW, true, noA},
                  {"BADEHAUS", 1.0f, LOW, true, noA},
                  {"THEATER", 1.0f, LOW, true, noA},
                  {"PARK", 1.0f, LOW, true, noA}}},
    };
    return groups;
}

// The caller passes the id because the row alone does not tell which name table applies: Gut for
// goods, Infra for buildings.
TNeedEntry MakeNeed(const NeedRow& row, int32_t id) {
    TNeedEntry need;
    need.Id = id;
    need.Aufstieg = row.aufstieg ? 1 : 0;
    need.Menge = row.menge;
    need.Priority = row.priority;
    need.Force = row.force ? 1 : 0;
    return need;
}

// Translates the tables above into one complete data set. Slots that no table row reaches keep the
// values that TBGruppenData itself starts with.
TBGruppenData BuildOriginals() {
    TBGruppenData d;
    // The seventh price has no counterpart in the six ErzNames, nor the fifth building material
    // price in the four BaumaterialNames; both start at -1.
    d.ErzPreis = {15, 50, 8, 4, 52, 4, -1};
    d.RohstoffPreis = {21, 22, 25, 15, 12, 24, 45, 32, 19, 41, 99, 33, 36, 13, 9, -1, -1};
    d.BaumaterialPreis = {60, 8, 12, 22, -1};
    d.WaffenPreis = {65, 60, 80, 90, 65, 60, 63, 110};
    d.WissenStufe = {Stufe("2B"), Stufe("2E"), Stufe("3B"), Stufe("3D"), Stufe("4C")};
    d.WissenWert = {20, 25, 50, 70, 90};
    // One value per stage slot. The amounts start again lower with each new group: slot 10 (2G)
    // has 360, slot 11 (3A) has 120. The last two, 65000 each, belong to INFRA_STUFE_DENKMAL and
    // INFRA_STUFE_TRIUMPH.
    d.StufenWert = {0,    30,  80,  125,  25,   50,   80,   120,   170,  240,  360,
                    120,  200, 400, 600,  800,  1100, 250,  500,   750,  1100, 1500,
                    1900, 500, 600, 1000, 1500, 3000, 5000, 65000, 65000};

    for (size_t i = 0; i < std::size(kGoods); ++i) {
        const GoodRow& row = kGoods[i];
        TBedarfsgutEntry& e = d.Bedarfsgueter[i];
        e.Id = Gut(row.name);
        // For KLEIDUNG this stores 8, the index of SEIDESTOFFE. Index 0 is a valid good, so "none"
        // has to be -1.
        e.IdSec = row.idSec ? Gut(row.idSec) : -1;
        e.BauFirst = Stufe(row.bauFirst);
        e.BauLast = row.bauLast ? Stufe(row.bauLast) : -1;
        e.Preis = row.preis;
        e.BonusCount = 0;
        if (row.bonus[0] > 0) {
            e.BonusCount = 1;
            e.Bonus1 = row.bonus[0];
            e.Climates1 = row.climates[0];
        }
        // The second bonus sets the count to 2 whatever the first one holds, so a row may give a
        // second bonus only along with a first. GEWUERZE with {5, 5} ends with count 2 and the
        // masks 54 and 22; NAHRUNG with {5, 0} stays at 1.
        if (row.bonus[1] > 0) {
            e.BonusCount = 2;
            e.Bonus2 = row.bonus[1];
            e.Climates2 = row.climates[1];
        }
        e.PreisLevel = row.preisLevel;
    }

    for (size_t i = 0; i < std::size(kInfra); ++i) {
        const InfraRow& row = kInfra[i];
        TInfrastrukturEntry& e = d.Infrastruktur[i];
        e.Id = Infra(row.name);
        e.Name = row.name;
        e.IdSec = row.idSec ? Infra(row.idSec) : -1;
        e.BauFirst = Stufe(row.bauFirst);
        e.BauLast = row.bauLast ? Stufe(row.bauLast) : -1;
        e.Preis = row.preis;
    }

    for (int g = 0; g < kGruppen; ++g) {
        const GroupRow& row = Groups()[static_cast<size_t>(g)];
        TBGruppeEntry& e = d.Gruppen[static_cast<size_t>(g)];
        e.Nr = g;
        e.Wohnmax = row.wohnmax;
        e.BauFirst = Stufe(row.bauFirst);
        e.BauLast = Stufe(row.bauLast);
        e.NoUpgrade = row.noUpgrade;
        e.NoDowngrade = row.noDowngrade;
        e.NahrungTab = kNahrung[static_cast<size_t>(g)];
        e.BedarfTab = kBedarf[static_cast<size_t>(g)];
        e.InfraTab = kInfraTab[static_cast<size_t>(g)];
        e.VermehrTab = row.vermehr;
        // Needs fill the slots from 0 upwards without gaps. A row must not list more needs than
        // the entry has slots, here and for the buildings below.
        for (size_t j = 0; j < row.goods.size(); ++j)
            e.GoodsNeeds[j] = MakeNeed(row.goods[j], Gut(row.goods[j].name));
        for (size_t j = 0; j < row.infra.size(); ++j)
            e.InfraNeeds[j] = MakeNeed(row.infra[j], Infra(row.infra[j].name));
    }
    return d;
}

}  // namespace

const TBGruppenData& BGruppenOriginals() {
    // Built once and returned by reference to const; code that wants to change values works on a
    // copy, as ResetBGruppenData does.
    static const TBGruppenData originals = BuildOriginals();
    return originals;
}

// Overwrites the whole working data set, so unsaved edits are lost and modified goes back to
// false. With clearIds the ids are emptied as well and sourceFile is kept; without it the built-in
// ids stay and sourceFile is cleared. The shown tables and originalsMode are not touched.
void ResetBGruppenData(const TBGruppenContext& bg, bool clearIds) {
    TBGruppenData& d = bg.bgruppen.data;
    d = BGruppenOriginals();
    bg.bgruppen.modified = false;
    if (!clearIds)
        bg.bgruppen.sourceFile.clear();  // the reset button: the original values again
    d.ErzExtraName.clear();
    d.BaumaterialExtraName.clear();
    // Replaces the built-in names just copied with those of the current name table, slot by slot,
    // so this must follow the assignment of the originals.
    for (size_t i = 0; i < d.Infrastruktur.size(); ++i)
        d.Infrastruktur[i].Name = bg.bgruppen.names.InfrastrukturNames[i];
    for (size_t g = 0; g < d.Gruppen.size(); ++g)
        d.Gruppen[g].Nr = static_cast<int32_t>(g);
    if (!clearIds)
        return;
    // Only the ids become -1. Prices, stages, bonuses and quantities keep their original values,
    // so an entry that later gets just an id starts from those.
    for (auto& e : d.Bedarfsgueter)
        e.Id = -1;
    for (auto& e : d.Infrastruktur)
        e.Id = -1;
    for (auto& g : d.Gruppen) {
        for (auto& n : g.GoodsNeeds)
            n.Id = -1;
        for (auto& n : g.InfraNeeds)
            n.Id = -1;
    }
}

// Any mode other than 1 gives the working data. The reference then points into the context, so
// later edits show through it.
const TBGruppenData& ShownBGruppenData(const TBGruppenContext& bg) {
    return bg.bgruppen.originalsMode == 1 ? BGruppenOriginals() : bg.bgruppen.data;
}

// Gives at most two decimals when that text reads back as the same value, and otherwise as many as
// are needed. 0.4 becomes "0.40" and then "0.4"; 1 becomes "1.0", because one zero at most is
// dropped. 0.125 rounds to 13 hundredths, "0.13" does not read back as 0.125, and so the result is
// "0.125". Zero gives "0".
std::string FormatQuantity(float value) {
    // Halves round away from zero; the float times 100 is exact in a double.
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    std::string text = "0";
    if (hundredths != 0) {
        text = fmt::format("{:.2f}", hundredths / 100.0);
        if (text.back() == '0')
            text.pop_back();
    }
    // A value with more decimals than two would change on reading the text back: it gets the
    // shortest decimal text that reads back as the same single.
    if (!std::isfinite(value) || ParseDecimal(text) == value)
        return text;
    // The fixed format keeps exponents out of the text. 64 characters are enough for any finite
    // single in this form, including the very small ones with their long run of zeros.
    std::array<char, 64> fixed{};
    const auto result =
        std::to_chars(fixed.data(), fixed.data() + fixed.size(), value, std::chars_format::fixed);
    return std::string(fixed.data(), result.ptr);
}

// Lists the climates of the mask from bit 0 to bit 5; higher bits are ignored and a mask of 0
// gives an empty text. The mask 30 = 2 + 4 + 8 + 16 in the file spelling gives
// "NORD|TUNDRA|STEPPE|PRAERIE".
std::string ClimateText(int mask, TClimateSpelling spelling) {
    static constexpr std::array<const char*, 6> kFile{"POLAR",  "NORD",    "TUNDRA",
                                                      "STEPPE", "PRAERIE", "DSCHUNGEL"};
    // The blank after the comma is part of the names, here and in kShort. A grid text that does
    // not start with the first climate therefore begins with a blank: mask 6 gives " Nord,
    // Tundra".
    static constexpr std::array<const char*, 6> kLong{"Polar",   " Nord",    " Tundra",
                                                      " Steppe", " Praerie", " Dschungel"};
    static constexpr std::array<const char*, 6> kShort{"Pol",   " Nord",  " Tund",
                                                       " Step", " Praer", " Dsch"};
    const auto& names = spelling == TClimateSpelling::File       ? kFile
                        : spelling == TClimateSpelling::LongGrid ? kLong
                                                                 : kShort;
    const char* separator = spelling == TClimateSpelling::File ? "|" : ",";
    std::string text;
    for (size_t bit = 0; bit < names.size(); ++bit) {
        if ((mask & (1 << bit)) == 0)
            continue;
        if (!text.empty())
            text += separator;
        text += names[bit];
    }
    return text;
}

}  // namespace gw

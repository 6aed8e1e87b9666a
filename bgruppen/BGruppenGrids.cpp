#include "bgruppen/BGruppenGrids.h"

#include <optional>
#include <utility>

#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenNumbers.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Text.h"
#include "core/TextLists.h"

namespace gw {

namespace {

constexpr const char* kRangeError = "Error: Value is out of allowed range";
constexpr const char* kBonusError = "Error: Bonusvalue is out of allowed range";

const std::array<const char*, kGruppen> kGroupGridPrefix{"Pionier", "Siedler", "Buerger",
                                                         "Kaufleute", "Aristokraten"};

constexpr int kBedarfsFirstRow = 18;  // BedarfsGrid row of goods slot 0

struct GroupGrid {
    int group;  // 0 .. 4
    int kind;   // 1 .. 7
};

std::optional<GroupGrid> GroupGridOf(int tag) {
    const int group = tag / 100 - 1;
    const int kind = tag % 100;
    if (group < 0 || group >= kGruppen || kind < 1 || kind > kGroupGridKinds)
        return std::nullopt;
    return GroupGrid{group, kind};
}

bool IsAristokraten(int group) {
    return group == kGruppen - 1;
}

// Current columns of the needs grids: Ware, Aufstieg (none for Aristokraten), Menge,
// Priorität, Force.
struct NeedColumns {
    int ware, aufstieg, menge, priority, force;
};
NeedColumns NeedCols(int group, int first) {
    if (IsAristokraten(group))
        return {first, -1, first + 1, first + 2, first + 3};
    return {first, first + 1, first + 2, first + 3, first + 4};
}
int CurrentNeedColumn(int group) {
    return IsAristokraten(group) ? 4 : 5;
}

std::string Name(const TBGruppenNameTables& names, int kind, int32_t index) {
    const std::string* name = NameAt(names, kind, index);
    return name ? ConvertToUtf8(*name) : std::string();
}

std::string PriorityText(int32_t priority) {
    return priority >= 0 && priority < static_cast<int32_t>(PriorityNames.size())
               ? PriorityNames[static_cast<size_t>(priority)]
               : "";
}

std::string Text(int32_t value) {
    return std::to_string(value);
}

void PutNeed(TStringGrid& grid, int row, const NeedColumns& c, const TNeedEntry& need,
             const TBGruppenNameTables& names, int nameKind) {
    if (need.Id < 0) {
        for (int col : {c.ware, c.aufstieg, c.menge, c.priority, c.force})
            if (col >= 0)
                grid.Cell(col, row).clear();
        return;
    }
    grid.Cell(c.ware, row) = Name(names, nameKind, need.Id);
    if (c.aufstieg >= 0)
        grid.Cell(c.aufstieg, row) = need.Aufstieg ? "JA" : "";
    grid.Cell(c.menge, row) = FormatQuantity(need.Menge);
    grid.Cell(c.priority, row) = PriorityText(need.Priority);
    grid.Cell(c.force, row) = need.Force ? "TRUE" : "FALSE";
}

void PutHeader(TStringGrid& grid, int row, const TBGruppeEntry& g,
               const TBGruppenNameTables& names) {
    grid.Cell(0, row) = Text(g.Wohnmax);
    grid.Cell(1, row) = Name(names, kStufenKind, g.BauFirst);
    grid.Cell(2, row) = g.BauLast < 1 ? "" : Name(names, kStufenKind, g.BauLast);
    grid.Cell(3, row) = g.NoUpgrade ? "TRUE" : "";
    grid.Cell(4, row) = g.NoDowngrade ? "TRUE" : "";
}

template <typename T, size_t N, typename Format>
void PutValues(TStringGrid& grid, int row, const std::array<T, N>& values, Format format) {
    for (size_t k = 0; k < N; ++k)
        grid.Cell(static_cast<int>(k) + 1, row) = format(values[k]);
}

// Bonus columns 5 and 6 of BedarfsGrid; the refill joins two bonuses with " + ", an edit
// with "+".
void PutBonus(TStringGrid& grid, int row, const TBedarfsgutEntry& e, const char* separator) {
    if (e.BonusCount == 1) {
        grid.Cell(5, row) = Text(e.Bonus1);
        grid.Cell(6, row) = ClimateText(e.Climates1, TClimateSpelling::LongGrid);
    } else if (e.BonusCount >= 2) {
        grid.Cell(5, row) = Text(e.Bonus1) + separator + Text(e.Bonus2);
        grid.Cell(6, row) = ClimateText(e.Climates1, TClimateSpelling::ShortGrid) + " + " +
                            ClimateText(e.Climates2, TClimateSpelling::ShortGrid);
    } else {
        grid.Cell(5, row).clear();
        grid.Cell(6, row).clear();
    }
}

std::string PreisLevelText(const std::array<int32_t, 3>& levels) {
    return Text(levels[0]) + "," + Text(levels[1]) + "," + Text(levels[2]);
}

// Columns 1 .. 7 of a goods row.
void PutGoods(TStringGrid& grid, int row, const TBedarfsgutEntry& e,
              const TBGruppenNameTables& names) {
    grid.Cell(1, row) = e.IdSec >= 0 ? Name(names, kBedarfsgutKind, e.IdSec) : "";
    grid.Cell(2, row) = Text(e.Preis);
    grid.Cell(3, row) = Name(names, kStufenKind, e.BauFirst);
    grid.Cell(4, row) = e.BauLast >= 0 ? Name(names, kStufenKind, e.BauLast) : "";
    PutBonus(grid, row, e, " + ");
    grid.Cell(7, row) = e.PreisLevel[0] >= 0 ? PreisLevelText(e.PreisLevel) : "";
}

// The five columns of an infrastructure row from column first on.
void PutInfrastructure(TStringGrid& grid, int row, int first, const std::string& name,
                       const TInfrastrukturEntry& e, const TBGruppenNameTables& names) {
    grid.Cell(first, row) = name;
    grid.Cell(first + 1, row) = e.IdSec >= 0 ? Name(names, kInfrastrukturKind, e.IdSec) : "";
    grid.Cell(first + 2, row) = e.Preis >= 0 ? Text(e.Preis) : "";
    grid.Cell(first + 3, row) = e.BauFirst >= 0 ? Name(names, kStufenKind, e.BauFirst) : "";
    grid.Cell(first + 4, row) = e.BauLast >= 0 ? Name(names, kStufenKind, e.BauLast) : "";
}

void ClearCells(TStringGrid& grid, int row, int firstCol, int lastCol) {
    for (int col = firstCol; col <= lastCol; ++col)
        grid.Cell(col, row).clear();
}

// Column 0 of the BaustufenGrid: the first stage of each group carries the group's name.
std::string BaustufenLabel(int slot) {
    switch (slot) {
        case 1:
            return "INFRA_STUFE_1A Piuoniere";
        case 4:
            return "INFRA_STUFE_2A Siedler";
        case 11:
            return "NFRA_STUFE_3A  Bürger";
        case 17:
            return "INFRA_STUFE_4A Kaufleute";
        case 23:
            return "INFRA_STUFE_5A Aristokraten";
        case 30:
            return "NFRA_STUFE_TRIUMPH";
        default:
            return BuiltinStufenNames[static_cast<size_t>(slot)];
    }
}

void FixedPriceRows(TStringGrid& grid, const char* caption, const char* const* names, size_t count,
                    const int32_t* prices) {
    grid.Cell(0, 0) = caption;
    grid.Cell(1, 0) = "Original";
    grid.Cell(2, 0) = "Aktuell";
    for (size_t i = 0; i < count; ++i) {
        grid.Cell(0, static_cast<int>(i) + 1) = names[i];
        grid.Cell(1, static_cast<int>(i) + 1) = Text(prices[i]);
    }
}

// The fixed name and original price of a row of ErzGrid, BaumaterialGrid or RohstoffGrid.
void RestoreFixedPrice(TStringGrid& grid, int row, const char* name, int32_t price) {
    grid.Cell(0, row) = name;
    grid.Cell(1, row) = Text(price);
}

}  // namespace

const std::vector<TBGruppenGridLayout>& BGruppenGridLayouts() {
    static const std::vector<TBGruppenGridLayout> layouts = [] {
        std::vector<TBGruppenGridLayout> v;
        for (int g = 0; g < kGruppen; ++g) {
            const std::string prefix =
                std::string(kGroupGridPrefix[static_cast<size_t>(g)]) + "Grid";
            const int base = 100 * (g + 1);
            const bool ari = IsAristokraten(g);
            v.push_back({prefix + "1", base + 1, ari ? 8 : 10, 11, ari ? 4 : 5, 0});
            v.push_back({prefix + "2", base + 2, ari ? 8 : 10, 11, ari ? 4 : 5, 0});
            v.push_back({prefix + "3", base + 3, 5, 3, 0, 2});
            v.push_back({prefix + "4", base + 4, 6, 2, 1, 1});
            for (int k = 5; k <= 7; ++k)
                v.push_back({prefix + std::to_string(k), base + k, 22, 2, 1, 1});
        }
        v.push_back({"ErzGrid", kErzGridTag, 3, 8, 2, 0});
        v.push_back({"BaumaterialGrid", kBaumaterialGridTag, 3, 6, 2, 0});
        v.push_back({"WAffenGrid", kWAffenGridTag, 3, 9, 2, 0});
        v.push_back({"WissenGrid", kWissenGridTag, 4, 6, 2, 0});
        v.push_back({"RohstoffGrid", kRohstoffGridTag, 3, 18, 2, 0});
        v.push_back({"BaustufenGrid", kBaustufenGridTag, 3, 32, 2, 2});
        v.push_back({"BedarfsGrid", kBedarfsGridTag, 8, 35, 2, kBedarfsFirstRow});
        v.push_back({"InfrastrukturGrid", kInfrastrukturGridTag, 10, 18, 5, 0});
        return v;
    }();
    return layouts;
}

TStringGrid* TBGruppenGrids::ByTag(int tag) {
    return const_cast<TStringGrid*>(std::as_const(*this).ByTag(tag));
}

const TStringGrid* TBGruppenGrids::ByTag(int tag) const {
    if (auto gg = GroupGridOf(tag))
        return &groupGrids[static_cast<size_t>(gg->group)][static_cast<size_t>(gg->kind - 1)];
    switch (tag) {
        case kErzGridTag:
            return &ErzGrid;
        case kBaumaterialGridTag:
            return &BaumaterialGrid;
        case kWAffenGridTag:
            return &WAffenGrid;
        case kWissenGridTag:
            return &WissenGrid;
        case kRohstoffGridTag:
            return &RohstoffGrid;
        case kBaustufenGridTag:
            return &BaustufenGrid;
        case kBedarfsGridTag:
            return &BedarfsGrid;
        case kInfrastrukturGridTag:
            return &InfrastrukturGrid;
        default:
            return nullptr;
    }
}

TBGruppenGrids::TBGruppenGrids() {
    for (const TBGruppenGridLayout& l : BGruppenGridLayouts()) {
        TStringGrid* grid = ByTag(l.tag);
        grid->SetSize(l.cols, l.rows);
        grid->tag = l.tag;
    }
    const TBGruppenData& o = BGruppenOriginals();
    const TBGruppenNameTables builtin;

    for (int g = 0; g < kGruppen; ++g) {
        auto& grids = groupGrids[static_cast<size_t>(g)];
        const TBGruppeEntry& og = o.Gruppen[static_cast<size_t>(g)];
        const bool ari = IsAristokraten(g);
        for (int k = 0; k < 2; ++k) {
            TStringGrid& grid = grids[static_cast<size_t>(k)];
            const int half = CurrentNeedColumn(g);
            for (int first : {0, half}) {
                int col = first;
                grid.Cell(col++, 0) = "Ware";
                if (!ari)
                    grid.Cell(col++, 0) = "Aufstieg";
                grid.Cell(col++, 0) = "Menge";
                grid.Cell(col++, 0) = "Priorität";
                grid.Cell(col, 0) = "Force";
            }
            const auto& needs = k == 0 ? og.GoodsNeeds : og.InfraNeeds;
            for (size_t j = 0; j < needs.size(); ++j)
                PutNeed(grid, static_cast<int>(j) + 1, NeedCols(g, 0), needs[j], builtin,
                        k == 0 ? kBedarfsgutKind : kInfrastrukturKind);
        }
        TStringGrid& header = grids[2];
        const char* captions[] = {"Einwohner max.", "BauFirst", "BauLast", "NoUpgrade",
                                  "NoDowngrade"};
        for (int c = 0; c < 5; ++c)
            header.Cell(c, 0) = captions[c];
        PutHeader(header, 1, og, builtin);

        grids[3].Cell(0, 0) = "VermehrTab";
        PutValues(grids[3], 0, og.VermehrTab, FormatQuantity);
        grids[3].Cell(0, 1) = "aktuell:";
        const char* tabNames[] = {"NahrungTab", "BedarfTab", "InfraTab"};
        const std::array<int32_t, kTabValues>* tabs[] = {&og.NahrungTab, &og.BedarfTab,
                                                         &og.InfraTab};
        for (int t = 0; t < 3; ++t) {
            TStringGrid& grid = grids[static_cast<size_t>(4 + t)];
            grid.Cell(0, 0) = tabNames[t];
            PutValues(grid, 0, *tabs[t], Text);
            grid.Cell(0, 1) = "aktuell:";
        }
    }

    FixedPriceRows(ErzGrid, "Erz", ErzNames.data(), ErzNames.size(), o.ErzPreis.data());
    FixedPriceRows(BaumaterialGrid, "Baumaterial", BaumaterialNames.data(), BaumaterialNames.size(),
                   o.BaumaterialPreis.data());
    FixedPriceRows(WAffenGrid, "Waffen", WaffenNames.data(), WaffenNames.size(),
                   o.WaffenPreis.data());
    FixedPriceRows(RohstoffGrid, "Rohstoff", RohstoffNames.data(), 15, o.RohstoffPreis.data());

    const char* wissenCaptions[] = {"Stufe", "Wissen", "Stufe aktuell", "Wissen"};
    for (int c = 0; c < 4; ++c)
        WissenGrid.Cell(c, 0) = wissenCaptions[c];
    for (size_t i = 0; i < o.WissenWert.size(); ++i) {
        WissenGrid.Cell(0, static_cast<int>(i) + 1) = Name(builtin, kStufenKind, o.WissenStufe[i]);
        WissenGrid.Cell(1, static_cast<int>(i) + 1) = Text(o.WissenWert[i]);
    }

    BaustufenGrid.Cell(0, 0) = "Entwicklungsstufe erreicht bei:";
    BaustufenGrid.Cell(1, 0) = "Original";
    BaustufenGrid.Cell(2, 0) = "Aktuell";
    for (int i = 0; i < kStufenSlots; ++i) {
        BaustufenGrid.Cell(0, i + 1) = BaustufenLabel(i);
        BaustufenGrid.Cell(1, i + 1) = Text(o.StufenWert[static_cast<size_t>(i)]);
    }

    const char* goodsCaptions[] = {"Bedarfsgut", "IdSec", "Preis",      "BauFirst",
                                   "BauLast",    "Bonus", "auf Inseln", "PreisLevel"};
    for (int c = 0; c < 8; ++c)
        BedarfsGrid.Cell(c, 0) = goodsCaptions[c];
    for (int i = 0; i < kBuiltinBedarfsgueter; ++i) {
        const TBedarfsgutEntry& e = o.Bedarfsgueter[static_cast<size_t>(i)];
        BedarfsGrid.Cell(0, i + 1) = Name(builtin, kBedarfsgutKind, e.Id);
        PutGoods(BedarfsGrid, i + 1, e, builtin);
        BedarfsGrid.Cell(0, i + kBedarfsFirstRow) = BuiltinBedarfsgutNames[static_cast<size_t>(i)];
    }

    const char* infraCaptions[] = {"Infrastrukturgut", "IdSec", "Preis", "BauFirst", "BauLast"};
    for (int c = 0; c < 5; ++c) {
        InfrastrukturGrid.Cell(c, 0) = infraCaptions[c];
        InfrastrukturGrid.Cell(c + 5, 0) = infraCaptions[c];
    }
    for (int i = 0; i < 9; ++i) {
        const TInfrastrukturEntry& e = o.Infrastruktur[static_cast<size_t>(i)];
        PutInfrastructure(InfrastrukturGrid, i + 1, 0, ConvertToUtf8(e.Name), e, builtin);
    }
}

void FillBGruppenGrids(const TBGruppenContext& bg, int mode) {
    bg.bgruppen.originalsMode = mode;
    const TBGruppenData& d = mode == 1 ? BGruppenOriginals() : bg.bgruppen.data;
    const TBGruppenData& o = BGruppenOriginals();
    const TBGruppenNameTables& names = bg.bgruppen.names;
    TBGruppenGrids& grids = bg.bgruppen.grids;

    // A negative price empties a row of the price grids; a price shows the row's fixed texts
    // again, which an earlier file without that entry may have emptied.
    TStringGrid& erz = grids.ErzGrid;
    for (int slot = 0; slot < kErzSlots; ++slot) {
        const int row = slot + 1;
        const int32_t price = d.ErzPreis[static_cast<size_t>(slot)];
        if (price < 0) {
            ClearCells(erz, row, 0, 2);
            continue;
        }
        erz.Cell(2, row) = Text(price);
        if (slot == kErzSlots - 1) {
            erz.Cell(0, row) = erz.Cell(1, row) = ConvertToUtf8(bg.bgruppen.data.ErzExtraName);
        } else {
            RestoreFixedPrice(erz, row, ErzNames[static_cast<size_t>(slot)],
                              o.ErzPreis[static_cast<size_t>(slot)]);
        }
    }
    TStringGrid& bau = grids.BaumaterialGrid;
    for (int slot = 0; slot < kBaumaterialSlots; ++slot) {
        const int row = slot + 1;
        const int32_t price = d.BaumaterialPreis[static_cast<size_t>(slot)];
        if (price < 0) {
            ClearCells(bau, row, 0, 2);
            continue;
        }
        bau.Cell(2, row) = Text(price);
        if (slot == kBaumaterialSlots - 1) {
            bau.Cell(0, row) = ConvertToUtf8(bg.bgruppen.data.BaumaterialExtraName);
            bau.Cell(1, row).clear();
        } else {
            RestoreFixedPrice(bau, row, BaumaterialNames[static_cast<size_t>(slot)],
                              o.BaumaterialPreis[static_cast<size_t>(slot)]);
        }
    }
    for (int slot = 0; slot < kWaffenSlots; ++slot)
        grids.WAffenGrid.Cell(2, slot + 1) = Text(d.WaffenPreis[static_cast<size_t>(slot)]);
    for (int i = 0; i < kWissenSlots; ++i) {
        grids.WissenGrid.Cell(2, i + 1) =
            Name(names, kStufenKind, d.WissenStufe[static_cast<size_t>(i)]);
        grids.WissenGrid.Cell(3, i + 1) = Text(d.WissenWert[static_cast<size_t>(i)]);
    }
    TStringGrid& roh = grids.RohstoffGrid;
    for (int slot = 0; slot < kRohstoffSlots; ++slot) {
        const int row = slot + 1;
        const int32_t price = d.RohstoffPreis[static_cast<size_t>(slot)];
        if (slot >= 15) {
            if (price < 0) {
                ClearCells(roh, row, 0, 1);
            } else {
                roh.Cell(0, row) = RohstoffNames[static_cast<size_t>(slot)];
                roh.Cell(1, row).clear();
            }
        }
        roh.Cell(2, row) = price < 0 ? "" : Text(price);
    }
    for (int i = 0; i < kStufenSlots; ++i)
        grids.BaustufenGrid.Cell(2, i + 1) = Text(d.StufenWert[static_cast<size_t>(i)]);

    TStringGrid& goods = grids.BedarfsGrid;
    for (int slot = 0; slot < kBedarfsgutSlots; ++slot) {
        const int row = slot + kBedarfsFirstRow;
        const TBedarfsgutEntry& e = d.Bedarfsgueter[static_cast<size_t>(slot)];
        const bool absent = e.Preis < 0 || (mode == 1 && slot >= kBuiltinBedarfsgueter);
        if (absent) {
            ClearCells(goods, row, 0, 7);
            continue;
        }
        goods.Cell(0, row) = slot >= kBuiltinBedarfsgueter
                                 ? Name(names, kBedarfsgutKind, e.Id)
                                 : BuiltinBedarfsgutNames[static_cast<size_t>(slot)];
        PutGoods(goods, row, e, names);
    }

    TStringGrid& infra = grids.InfrastrukturGrid;
    for (int slot = 0; slot < kInfrastrukturSlots; ++slot) {
        const int row = slot + 1;
        const TInfrastrukturEntry& e = d.Infrastruktur[static_cast<size_t>(slot)];
        if (e.Id < 0 || (mode == 1 && slot >= 9)) {
            ClearCells(infra, row, 5, 9);
            continue;
        }
        const std::string name =
            mode == 0 ? ConvertToUtf8(e.Name) : Name(names, kInfrastrukturKind, slot);
        PutInfrastructure(infra, row, 5, name, e, names);
    }

    for (int g = 0; g < kGruppen; ++g) {
        auto& gg = grids.groupGrids[static_cast<size_t>(g)];
        const TBGruppeEntry& grp = d.Gruppen[static_cast<size_t>(g)];
        const NeedColumns cols = NeedCols(g, CurrentNeedColumn(g));
        for (int j = 0; j < kNeedSlots; ++j) {
            PutNeed(gg[0], j + 1, cols, grp.GoodsNeeds[static_cast<size_t>(j)], names,
                    kBedarfsgutKind);
            PutNeed(gg[1], j + 1, cols, grp.InfraNeeds[static_cast<size_t>(j)], names,
                    kInfrastrukturKind);
        }
        PutHeader(gg[2], 2, grp, names);
        PutValues(gg[3], 1, grp.VermehrTab, FormatQuantity);
        PutValues(gg[4], 1, grp.NahrungTab, Text);
        PutValues(gg[5], 1, grp.BedarfTab, Text);
        PutValues(gg[6], 1, grp.InfraTab, Text);
    }
}

void ShowGridHelp(const TBGruppenContext& bg, int tag) {
    const TextList& lines = bg.texts.GridStrings;
    const std::string header = "[AnlagenGrid" + std::to_string(tag) + "]";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(header) == std::string::npos)
            continue;
        bg.bgruppen.BGruppenMemo.clear();
        for (size_t k = i + 1; k < lines.size() && lines[k].find('[') == std::string::npos; ++k)
            bg.bgruppen.BGruppenMemo.push_back(lines[k]);
        return;
    }
}

bool ValidateIntText(int64_t minimum, int64_t maximum, std::string_view text) {
    const auto value = ParseInteger(text);
    return value && *value >= minimum && *value <= maximum;
}

std::vector<std::string> InputListItems(const TBGruppenContext& bg, int kind) {
    std::vector<std::string> items;
    const TBGruppenNameTables& names = bg.bgruppen.names;
    auto addTable = [&](int table) {
        for (int i = 0; i <= LastNameIndex(table); ++i) {
            const std::string* name = NameAt(names, table, i);
            if (name->empty())
                break;
            items.push_back(ConvertToUtf8(*name));
        }
    };
    switch (kind) {
        case 0:
        case 1:
        case 2:
            addTable(kind);
            break;
        case 3:
            items.assign(PriorityNames.begin(), PriorityNames.end());
            break;
        case 4:
            items.push_back(bg.texts.Main(432));
            addTable(kInfrastrukturKind);
            break;
        default:
            throw RangeError("Input list kind " + std::to_string(kind) + " out of range");
    }
    return items;
}

namespace {

// A list choice that names an item of the list, else nothing (OK without a selection).
std::optional<int32_t> Chosen(const TBGruppenContext& bg, int kind, int selected) {
    const auto items = InputListItems(bg, kind);
    if (selected < 0 || selected >= static_cast<int>(items.size()))
        return std::nullopt;
    return selected;
}

TGridEdit Help(const TBGruppenContext& bg, int helpTag) {
    ShowGridHelp(bg, helpTag);
    return {};
}

TGridEdit Plain(int tag, int col, int row, std::string text) {
    TGridEdit e;
    e.setup = TInputSetup::Plain;
    e.tag = tag;
    e.col = col;
    e.row = row;
    e.text = std::move(text);
    return e;
}

TGridEdit List(int tag, int col, int row, int kind, int32_t index) {
    TGridEdit e;
    e.setup = TInputSetup::List;
    e.tag = tag;
    e.col = col;
    e.row = row;
    e.listKind = kind;
    e.itemIndex = index;
    return e;
}

TGridEdit ClickDivGrid(const TBGruppenContext& bg, TStringGrid& grid, int tag, int col, int row) {
    // Row 0 holds the captions and addresses no slot: it explains the grid like columns 0-1.
    if (col <= 1 || row == 0)
        return Help(bg, tag);
    if (tag != kWissenGridTag)
        return Plain(tag, col, row, grid.Cell(col, row));
    TGridEdit e = Plain(tag, col, row, grid.Cell(3, row));
    e.setup = TInputSetup::ValueAndList;
    e.listKind = kStufenKind;
    const int32_t k = LookupName(bg, grid.Cell(2, row), kStufenKind);
    e.itemIndex = k <= LastNameIndex(kStufenKind) ? k : -1;
    return e;
}

TGridEdit ClickGroupGrid(const TBGruppenContext& bg, TStringGrid& grid, GroupGrid gg, int tag,
                         int col, int row) {
    TBGruppeEntry& grp = bg.bgruppen.data.Gruppen[static_cast<size_t>(gg.group)];
    switch (gg.kind) {
        case 1:
        case 2: {
            const NeedColumns c = NeedCols(gg.group, CurrentNeedColumn(gg.group));
            if (col < c.ware || row == 0)
                return Help(bg, gg.kind);
            auto& needs = gg.kind == 1 ? grp.GoodsNeeds : grp.InfraNeeds;
            TNeedEntry& need = needs[static_cast<size_t>(row - 1)];
            const int nameKind = gg.kind == 1 ? kBedarfsgutKind : kInfrastrukturKind;
            if (col == c.ware)
                return List(tag, col, row, nameKind, need.Id);
            if (grid.Cell(c.ware, row).empty())
                return {};
            if (col == c.aufstieg || col == c.force) {
                need.Force = need.Force ? 0 : 1;
                need.Aufstieg = !need.Force && !IsAristokraten(gg.group) ? 1 : 0;
                if (c.aufstieg >= 0)
                    grid.Cell(c.aufstieg, row) = need.Force ? "" : "JA";
                grid.Cell(c.force, row) = need.Force ? "TRUE" : "FALSE";
                return {};
            }
            if (col == c.menge)
                return Plain(tag, col, row, FormatQuantity(need.Menge));
            if (col == c.priority)
                return List(tag, col, row, 3, need.Priority);
            return {};
        }
        case 3:
            if (row <= 1)
                return Help(bg, 3);
            switch (col) {
                case 0:
                    return Plain(tag, col, row, grid.Cell(col, row));
                case 1:
                    return List(tag, col, row, kStufenKind, grp.BauFirst);
                case 2:
                    return List(tag, col, row, kStufenKind, grp.BauLast);
                case 3:
                    grp.NoUpgrade = grp.NoUpgrade ? 0 : 1;
                    grid.Cell(3, row) = grp.NoUpgrade ? "TRUE" : "";
                    return {};
                default:
                    grp.NoDowngrade = grp.NoDowngrade ? 0 : 1;
                    grid.Cell(4, row) = grp.NoDowngrade ? "TRUE" : "";
                    return {};
            }
        case 4:
            if (row == 0 || col == 0)
                return Help(bg, 4);
            return Plain(tag, col, row,
                         FormatQuantity(grp.VermehrTab[static_cast<size_t>(col - 1)]));
        default:
            if (row == 0 || col == 0)
                return Help(bg, gg.kind);
            return Plain(tag, col, row, grid.Cell(col, row));
    }
}

TGridEdit ClickBedarfsGrid(const TBGruppenContext& bg, int tag, int col, int row) {
    // Column 1 (IdSec) has no editing rule: it explains the grid like the fixed part.
    if (row < kBedarfsFirstRow || col <= 1)
        return Help(bg, tag);
    const TBedarfsgutEntry& e =
        bg.bgruppen.data.Bedarfsgueter[static_cast<size_t>(row - kBedarfsFirstRow)];
    switch (col) {
        case 2:
            return Plain(tag, col, row, FormatQuantity(static_cast<float>(e.Preis)));
        case 3:
            return List(tag, col, row, kStufenKind, e.BauFirst);
        case 4:
            return List(tag, col, row, kStufenKind, e.BauLast);
        case 5:
        case 6: {
            TGridEdit edit = Plain(tag, col, row, "");
            edit.setup = TInputSetup::Bonus;
            edit.values = {e.Bonus1, e.Bonus2, 0};
            edit.masks = {e.Climates1, e.Climates2};
            return edit;
        }
        default: {
            TGridEdit edit = Plain(tag, col, row, "");
            edit.setup = TInputSetup::Triple;
            edit.values = e.PreisLevel;
            return edit;
        }
    }
}

TGridEdit ClickInfrastrukturGrid(const TBGruppenContext& bg, TStringGrid& grid, int tag, int col,
                                 int row) {
    if (col <= 4 || row == 0)
        return Help(bg, tag);
    const TInfrastrukturEntry& e = bg.bgruppen.data.Infrastruktur[static_cast<size_t>(row - 1)];
    if (col == 5)
        return List(tag, col, row, kInfrastrukturKind, e.Id);
    if (grid.Cell(5, row).empty())
        return {};
    switch (col) {
        case 6:
            return List(tag, col, row, 4, e.IdSec + 1);
        case 7:
            return Plain(tag, col, row, grid.Cell(col, row));
        case 8:
            return List(tag, col, row, kStufenKind, e.BauFirst);
        default:
            return List(tag, col, row, kStufenKind, e.BauLast);
    }
}

}  // namespace

TGridEdit BGruppenGridClick(const TBGruppenContext& bg, int tag, int col, int row) {
    TStringGrid* grid = bg.bgruppen.grids.ByTag(tag);
    if (!grid)
        throw RangeError("No BGruppen grid has the tag " + std::to_string(tag));
    if (tag >= kErzGridTag && tag <= kBaustufenGridTag)
        bg.bgruppen.BGruppenMemo.push_back("Grid :" + std::to_string(tag) + "  Col,Row " +
                                           std::to_string(col) + ", " + std::to_string(row));
    if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount())
        return {};
    if (auto gg = GroupGridOf(tag)) {
        bg.bgruppen.gridTag = gg->kind;
        return ClickGroupGrid(bg, *grid, *gg, tag, col, row);
    }
    bg.bgruppen.gridTag = tag;
    if (tag == kBedarfsGridTag)
        return ClickBedarfsGrid(bg, tag, col, row);
    if (tag == kInfrastrukturGridTag)
        return ClickInfrastrukturGrid(bg, *grid, tag, col, row);
    return ClickDivGrid(bg, *grid, tag, col, row);
}

namespace {

void RangeErrorLine(const TBGruppenContext& bg) {
    bg.bgruppen.BGruppenMemo.push_back(kRangeError);
}

// Stores a whole number in min .. max into target and the text into the cell, or adds the
// error line.
bool StoreInt(const TBGruppenContext& bg, std::string& cell, int32_t& target,
              const std::string& text, int64_t minimum, int64_t maximum) {
    if (!ValidateIntText(minimum, maximum, text)) {
        RangeErrorLine(bg);
        return false;
    }
    target = *ParseInteger(text);
    cell = text;
    return true;
}

void StoreStage(const TBGruppenContext& bg, std::string& cell, int32_t& target, int selected) {
    if (auto k = Chosen(bg, kStufenKind, selected)) {
        target = *k;
        cell = Name(bg.bgruppen.names, kStufenKind, *k);
    }
}

void ApplyDivGrid(const TBGruppenContext& bg, TStringGrid& grid, const TGridEdit& edit,
                  const TInputResult& r) {
    TBGruppenData& d = bg.bgruppen.data;
    const auto slot = static_cast<size_t>(edit.row - 1);
    std::string& cell = grid.Cell(edit.col, edit.row);
    switch (edit.tag) {
        case kErzGridTag:
            StoreInt(bg, cell, d.ErzPreis.at(slot), r.Value1Text, 1, 999);
            break;
        case kBaumaterialGridTag:
            StoreInt(bg, cell, d.BaumaterialPreis.at(slot), r.Value1Text, 1, 999);
            break;
        case kWAffenGridTag:
            StoreInt(bg, cell, d.WaffenPreis.at(slot), r.Value1Text, 1, 999);
            break;
        case kRohstoffGridTag:
            StoreInt(bg, cell, d.RohstoffPreis.at(slot), r.Value1Text, 1, 999);
            break;
        case kBaustufenGridTag:
            StoreInt(bg, cell, d.StufenWert.at(slot), r.Value1Text, 1, 999);
            break;
        case kWissenGridTag: {
            if (!ValidateIntText(1, 999, r.Value1Text))
                return;  // refused without a line
            d.WissenWert.at(slot) = *ParseInteger(r.Value1Text);
            grid.Cell(3, edit.row) = r.Value1Text;
            // Without a chosen stage the stage stays as it was.
            if (auto k = Chosen(bg, kStufenKind, r.SelectedIndex))
                d.WissenStufe.at(slot) = *k;
            grid.Cell(2, edit.row) = Name(bg.bgruppen.names, kStufenKind, d.WissenStufe.at(slot));
            break;
        }
        default:
            break;
    }
}

void ApplyGroupGrid(const TBGruppenContext& bg, TStringGrid& grid, GroupGrid gg,
                    const TGridEdit& edit, const TInputResult& r) {
    TBGruppeEntry& grp = bg.bgruppen.data.Gruppen[static_cast<size_t>(gg.group)];
    const int col = edit.col;
    const int row = edit.row;
    switch (gg.kind) {
        case 1:
        case 2: {
            const NeedColumns c = NeedCols(gg.group, CurrentNeedColumn(gg.group));
            auto& needs = gg.kind == 1 ? grp.GoodsNeeds : grp.InfraNeeds;
            TNeedEntry& need = needs.at(static_cast<size_t>(row - 1));
            const int nameKind = gg.kind == 1 ? kBedarfsgutKind : kInfrastrukturKind;
            if (col == c.ware) {
                if (auto k = Chosen(bg, nameKind, r.SelectedIndex)) {
                    need.Id = *k;
                    grid.Cell(col, row) = Name(bg.bgruppen.names, nameKind, *k);
                }
            } else if (col == c.menge) {
                const float value = ToDecimal(r.Value1Text);
                if (value <= 0)
                    return RangeErrorLine(bg);
                need.Menge = value;
                grid.Cell(col, row) = FormatQuantity(value);
            } else if (col == c.priority) {
                if (auto k = Chosen(bg, 3, r.SelectedIndex)) {
                    need.Priority = *k;
                    grid.Cell(col, row) = PriorityText(*k);
                }
            }
            return;
        }
        case 3:
            if (col == 0)
                StoreInt(bg, grid.Cell(col, row), grp.Wohnmax, r.Value1Text, 1, 999);
            if (col == 1)
                StoreStage(bg, grid.Cell(col, row), grp.BauFirst, r.SelectedIndex);
            if (col == 2)
                StoreStage(bg, grid.Cell(col, row), grp.BauLast, r.SelectedIndex);
            return;
        case 4: {
            const float value = ToDecimal(r.Value1Text);
            if (!(value >= -1 && value <= 1))
                return RangeErrorLine(bg);
            grp.VermehrTab.at(static_cast<size_t>(col - 1)) = value;
            grid.Cell(col, row) = FormatQuantity(value);
            return;
        }
        default: {
            auto& tab = gg.kind == 5 ? grp.NahrungTab : gg.kind == 6 ? grp.BedarfTab : grp.InfraTab;
            StoreInt(bg, grid.Cell(col, row), tab.at(static_cast<size_t>(col - 1)), r.Value1Text,
                     -2, 2);
            return;
        }
    }
}

void ApplyBonus(const TBGruppenContext& bg, TStringGrid& grid, TBedarfsgutEntry& e, int row,
                const TInputResult& r) {
    if (!ValidateIntText(-1, 999, r.Value1Text)) {
        bg.bgruppen.BGruppenMemo.push_back(kBonusError);
        return;
    }
    const int32_t first = *ParseInteger(r.Value1Text);
    e.BonusCount = 0;
    if (first > 0) {
        e.BonusCount = 1;
        e.Bonus1 = first;
        e.Climates1 = static_cast<uint8_t>(r.ClimateMask1);
    }
    if (ValidateIntText(-1, 999, r.Value2Text)) {
        const int32_t second = *ParseInteger(r.Value2Text);
        if (second > 0) {
            // A second bonus without a first one is the only bonus, so it takes the first place.
            if (e.BonusCount == 0) {
                e.Bonus1 = second;
                e.Climates1 = static_cast<uint8_t>(r.ClimateMask2);
            } else {
                e.Bonus2 = second;
                e.Climates2 = static_cast<uint8_t>(r.ClimateMask2);
            }
            ++e.BonusCount;
        }
    }
    PutBonus(grid, row, e, "+");
}

void ApplyPreisLevel(TStringGrid& grid, TBedarfsgutEntry& e, int row, const TInputResult& r) {
    std::string& cell = grid.Cell(7, row);
    const std::string* texts[] = {&r.Value1Text, &r.Value2Text, &r.Value3Text};
    std::array<int32_t, 3> values{};
    for (size_t k = 0; k < 3; ++k) {
        if (!ValidateIntText(-1, 999, *texts[k])) {
            e.PreisLevel[0] = -1;
            cell.clear();
            return;
        }
        values[k] = *ParseInteger(*texts[k]);
    }
    if (values[0] == -1 || values[1] == -1 || values[2] == -1) {
        e.PreisLevel[0] = -1;
        cell.clear();
        return;
    }
    e.PreisLevel = values;
    cell = PreisLevelText(values);
}

void ApplyBedarfsGrid(const TBGruppenContext& bg, TStringGrid& grid, const TGridEdit& edit,
                      const TInputResult& r) {
    TBedarfsgutEntry& e =
        bg.bgruppen.data.Bedarfsgueter.at(static_cast<size_t>(edit.row - kBedarfsFirstRow));
    std::string& cell = grid.Cell(edit.col, edit.row);
    switch (edit.col) {
        case 2:
            StoreInt(bg, cell, e.Preis, r.Value1Text, 1, 999);
            break;
        case 3:
            StoreStage(bg, cell, e.BauFirst, r.SelectedIndex);
            break;
        case 4:
            StoreStage(bg, cell, e.BauLast, r.SelectedIndex);
            break;
        case 5:
        case 6:
            ApplyBonus(bg, grid, e, edit.row, r);
            break;
        case 7:
            ApplyPreisLevel(grid, e, edit.row, r);
            break;
        default:
            break;
    }
}

void ApplyInfrastrukturGrid(const TBGruppenContext& bg, TStringGrid& grid, const TGridEdit& edit,
                            const TInputResult& r) {
    TInfrastrukturEntry& e = bg.bgruppen.data.Infrastruktur.at(static_cast<size_t>(edit.row - 1));
    std::string& cell = grid.Cell(edit.col, edit.row);
    const auto& table = bg.bgruppen.names.InfrastrukturNames;
    switch (edit.col) {
        case 5:
            if (auto k = Chosen(bg, kInfrastrukturKind, r.SelectedIndex)) {
                e.Id = *k;
                e.Name = table[static_cast<size_t>(*k)];
                cell = ConvertToUtf8(e.Name);
            }
            break;
        case 6:
            if (auto k = Chosen(bg, 4, r.SelectedIndex); k && *k >= 1) {
                e.IdSec = *k - 1;
                cell = ConvertToUtf8(table[static_cast<size_t>(e.IdSec)]);
            } else {
                e.IdSec = -1;
                cell.clear();
            }
            break;
        case 7:
            if (!ValidateIntText(-1, 999, r.Value1Text))
                return RangeErrorLine(bg);
            if (const int32_t price = *ParseInteger(r.Value1Text); price < 1) {
                e.Preis = -1;
                cell.clear();
            } else {
                e.Preis = price;
                cell = r.Value1Text;
            }
            break;
        case 8:
            StoreStage(bg, cell, e.BauFirst, r.SelectedIndex);
            break;
        case 9:
            StoreStage(bg, cell, e.BauLast, r.SelectedIndex);
            break;
        default:
            break;
    }
}

}  // namespace

void ApplyBGruppenEdit(const TBGruppenContext& bg, const TGridEdit& edit,
                       const TInputResult& result) {
    if (edit.setup == TInputSetup::None)
        return;
    TStringGrid* grid = bg.bgruppen.grids.ByTag(edit.tag);
    if (!grid)
        throw RangeError("No BGruppen grid has the tag " + std::to_string(edit.tag));
    // Also an edit that stops at a bad value may have changed some values.
    bg.bgruppen.modified = true;
    if (auto gg = GroupGridOf(edit.tag))
        ApplyGroupGrid(bg, *grid, *gg, edit, result);
    else if (edit.tag == kBedarfsGridTag)
        ApplyBedarfsGrid(bg, *grid, edit, result);
    else if (edit.tag == kInfrastrukturGridTag)
        ApplyInfrastrukturGrid(bg, *grid, edit, result);
    else
        ApplyDivGrid(bg, *grid, edit, result);
}

}  // namespace gw

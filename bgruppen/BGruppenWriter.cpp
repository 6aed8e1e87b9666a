#include "bgruppen/BGruppenWriter.h"

#include <string_view>

#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenNumbers.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "core/FileImage.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "core/TextLists.h"

namespace gw {

namespace {

const std::string kFrame = ";" + std::string(38, '=');
const std::string kRule = ";" + std::string(70, '-') + ";";

class Writer {
  public:
    explicit Writer(const TBGruppenContext& bg)
        : bg_(bg), d_(ShownBGruppenData(bg)), names_(bg.bgruppen.names) {}

    void Run();

  private:
    const TBGruppenContext& bg_;
    const TBGruppenData& d_;
    const TBGruppenNameTables& names_;
    int written_ = 0;

    void Line(std::string_view text) {
        WriteText(bg_.files, text);
        WriteText(bg_.files, "\r\n");
    }
    void Heading(std::string_view title) {
        Line(kFrame);
        Line(title);
        Line(kFrame);
        Line("");
    }
    void Note(const std::string& text) {
        bg_.bgruppen.BGruppenMemo.push_back("Not written: " + text);
    }

    // The name at index, or nullptr when the index names nothing.
    const std::string* Named(int kind, int32_t index) const {
        const std::string* name = NameAt(names_, kind, index);
        return name && !name->empty() ? name : nullptr;
    }
    std::string Stage(int32_t index, int32_t fallback, const std::string& what) {
        if (const std::string* name = Named(kStufenKind, index))
            return *name;
        bg_.bgruppen.BGruppenMemo.push_back(what + ": stage " + std::to_string(index) +
                                            " out of range; written as the original " +
                                            names_.StufenNames[static_cast<size_t>(fallback)]);
        return names_.StufenNames[static_cast<size_t>(fallback)];
    }

    // The Id, IdSec, BauFirst and BauLast lines of a goods or infrastructure entry. An entry
    // whose Id or BauFirst names nothing is left out (false); a bad optional index leaves
    // only its line out.
    template <typename Entry>
    bool IdLines(const std::string& what, int kind, const char* noun, const Entry& e) {
        const std::string* id = Named(kind, e.Id);
        const std::string* bauFirst = Named(kStufenKind, e.BauFirst);
        if (!id || !bauFirst) {
            Note(what + " (Id " + std::to_string(e.Id) + ", BauFirst " +
                 std::to_string(e.BauFirst) + ") names no " + noun + " or stage");
            return false;
        }
        Line("  Id:       " + *id);
        if (e.IdSec >= 0) {
            if (const std::string* idSec = Named(kind, e.IdSec))
                Line("  IdSec:    " + *idSec);
            else
                Note(what + " IdSec " + std::to_string(e.IdSec) + " names no " + noun);
        }
        Line("  BauFirst: " + *bauFirst);
        if (e.BauLast >= 0) {
            if (const std::string* bauLast = Named(kStufenKind, e.BauLast))
                Line("  BauLast:  " + *bauLast);
            else
                Note(what + " BauLast " + std::to_string(e.BauLast) + " names no stage");
        }
        return true;
    }

    template <size_t N, typename NameOf>
    void Prices(std::string_view title, const std::array<int32_t, N>& prices, NameOf nameOf);
    void Goods();
    void Weapons();
    void Infrastructure();
    void Groups();
    void Needs(const std::array<TNeedEntry, kNeedSlots>& needs, int kind, int g);
    void Stages();
};

template <size_t N, typename NameOf>
void Writer::Prices(std::string_view title, const std::array<int32_t, N>& prices, NameOf nameOf) {
    Heading(";  " + std::string(title));
    for (size_t slot = 0; slot < N; ++slot) {
        if (prices[slot] < 0)
            continue;
        const std::string name = nameOf(slot);
        // A nameless entry would make the next line its name.
        if (name.empty()) {
            Note(std::string(title) + " entry " + std::to_string(slot + 1) + " with price " +
                 std::to_string(prices[slot]) + " has no name");
            continue;
        }
        Line("  Id:\t\t" + name);
        Line("  Preis:    " + std::to_string(prices[slot]));
        Line("");
    }
}

void Writer::Goods() {
    Heading(";  Bedarfsg\xFCter");
    for (size_t slot = 0; slot < d_.Bedarfsgueter.size(); ++slot) {
        const TBedarfsgutEntry& e = d_.Bedarfsgueter[slot];
        if (e.Preis < 0)
            continue;
        if (!IdLines("Bedarfsgut " + std::to_string(slot + 1), kBedarfsgutKind, "good", e))
            continue;
        Line("  Preis:    " + std::to_string(e.Preis));
        if (e.BonusCount > 0)
            Line("  Bonus:\t" + PadLeft(std::to_string(e.Bonus1), 3) + ", " +
                 ClimateText(e.Climates1, TClimateSpelling::File));
        if (e.BonusCount > 1)
            Line("  Bonus:\t" + PadLeft(std::to_string(e.Bonus2), 3) + ", " +
                 ClimateText(e.Climates2, TClimateSpelling::File));
        if (e.PreisLevel[0] >= 0)
            Line("  PreisLevel: " + std::to_string(e.PreisLevel[0]) + "," +
                 std::to_string(e.PreisLevel[1]) + "," + std::to_string(e.PreisLevel[2]));
        Line("");
        if (slot == 11) {
            Line("; . . . . . . . . . . . . . . . ;");
            Line("");
        }
    }
}

void Writer::Weapons() {
    Heading(";  Waffen");
    for (size_t slot = 0; slot < d_.WaffenPreis.size(); ++slot) {
        Line(std::string("  Id:       ") + WaffenNames[slot]);
        Line(std::string("  Forsch:   ") + ForschNames[slot]);
        Line("  Preis:    " + std::to_string(d_.WaffenPreis[slot]));
        Line("");
    }
}

void Writer::Infrastructure() {
    Heading(";  Infrastruktur");
    int entries = 0;
    for (size_t slot = 0; slot < d_.Infrastruktur.size(); ++slot) {
        const TInfrastrukturEntry& e = d_.Infrastruktur[slot];
        if (e.Id < 0)
            continue;
        if (!IdLines("Infrastruktur " + std::to_string(slot + 1), kInfrastrukturKind, "building",
                     e))
            continue;
        ++entries;
        if (e.Preis >= 0)
            Line("  Preis:    " + std::to_string(e.Preis));
        Line("");
    }
    if (entries > 15)
        bg_.bgruppen.BGruppenMemo.push_back("Infrastruktur: " + std::to_string(entries) +
                                            " entries written; reading a file keeps the first 15");
}

// Table values joined by ","; the first eight one-character values get a blank in front, and
// the original Kaufleute InfraTab has one more at position 8.
std::string JoinTable(const std::array<int32_t, kTabValues>& tab, bool pad, bool padEight) {
    std::string text;
    for (size_t k = 0; k < tab.size(); ++k) {
        if (k > 0)
            text += ",";
        const std::string value = std::to_string(tab[k]);
        if ((pad && k < 8 && value.size() == 1) || (padEight && k == 8))
            text += " ";
        text += value;
    }
    return text;
}

void Writer::Needs(const std::array<TNeedEntry, kNeedSlots>& needs, int kind, int g) {
    for (size_t j = 0; j < needs.size(); ++j) {
        const TNeedEntry& n = needs[j];
        if (n.Id < 0)
            continue;
        const std::string* name = Named(kind, n.Id);
        if (!name) {
            Note(std::string(GroupNames[static_cast<size_t>(g)]) +
                 (kind == kBedarfsgutKind ? " Ware " : " Infrastruktur ") + std::to_string(j + 1) +
                 " (Id " + std::to_string(n.Id) + ") names nothing");
            continue;
        }
        std::string ware = "  Ware:       " + *name;
        if (n.Aufstieg)
            ware += kind == kBedarfsgutKind && n.Id == 8 ? "\t; Aufstieg !!" : "    ; Aufstieg !!";
        Line(ware);
        Line("  Menge:      " + FormatQuantity(n.Menge));
        int32_t priority = n.Priority;
        if (priority < 0 || priority > 2) {
            bg_.bgruppen.BGruppenMemo.push_back(std::string(GroupNames[static_cast<size_t>(g)]) +
                                                ": priority " + std::to_string(priority) +
                                                " out of range; written as LOW");
            priority = 0;
        }
        Line(std::string("  Priority:   ") + PriorityNames[static_cast<size_t>(priority)]);
        Line(std::string("  Force:      ") + (n.Force ? "TRUE" : "FALSE"));
        Line("");
    }
}

void Writer::Groups() {
    Line(kRule);
    Line("");
    Line("[BGRUPPE]");
    Line("");
    const TBGruppenData& originals = BGruppenOriginals();
    for (size_t g = 0; g < d_.Gruppen.size(); ++g) {
        const TBGruppeEntry& grp = d_.Gruppen[g];
        const std::string name = GroupNames[g];
        Line(kFrame);
        Line("  BGruppeNr:  " + name);
        Line("  Wohnmax:    " + std::to_string(grp.Wohnmax));
        Line("  BauFirst:   " +
             Stage(grp.BauFirst, originals.Gruppen[g].BauFirst, name + " BauFirst"));
        Line("  BauLast:    " +
             Stage(grp.BauLast, originals.Gruppen[g].BauLast, name + " BauLast"));
        if (grp.NoUpgrade)
            Line("  NoUpgrade:  TRUE");
        if (grp.NoDowngrade)
            Line("  NoDowngrade: TRUE");
        Line("  NahrungTab: " + JoinTable(grp.NahrungTab, false, false));
        Line("  BedarfTab:  " + JoinTable(grp.BedarfTab, true, false));
        Line("  InfraTab:   " +
             JoinTable(grp.InfraTab, true, bg_.bgruppen.originalsMode == 1 && g == 3));
        std::string vermehr;
        for (size_t k = 0; k < grp.VermehrTab.size(); ++k) {
            if (k > 0)
                vermehr += ",";
            vermehr += FormatQuantity(grp.VermehrTab[k]);
        }
        Line("  VermehrTab: " + vermehr);
        Line(kFrame);
        Line("");
        Line(";--------Bed\xFCrfnisse---------");
        Line("");
        Needs(grp.GoodsNeeds, kBedarfsgutKind, static_cast<int>(g));
        Line(";--------Infrastruktur---------");
        Line("");
        Needs(grp.InfraNeeds, kInfrastrukturKind, static_cast<int>(g));
    }
}

void Writer::Stages() {
    Line(kRule);
    Line("");
    Line("[BAUSTUFEN]");
    Line("");
    for (size_t i = 0; i < d_.StufenWert.size(); ++i)
        Line("  Stufe:   " + names_.StufenNames[i] + ", " + std::to_string(StufenGruppe[i]) + ", " +
             std::to_string(d_.StufenWert[i]));
    Line("");
    const TBGruppenData& originals = BGruppenOriginals();
    for (size_t i = 0; i < d_.WissenWert.size(); ++i)
        Line("  Wissen:  " +
             Stage(d_.WissenStufe[i], originals.WissenStufe[i], "Wissen " + std::to_string(i + 1)) +
             ", " + std::to_string(d_.WissenWert[i]));
    Line("");
    Line(kRule);
    Line("");
    Line("[END]");
    Line("");
}

void Writer::Run() {
    bg_.files.writePos = 0;
    bg_.files.outputImage().SetLength(20000);
    Line("");
    Line("[WAREN]");
    Line("");
    Prices("Erze", d_.ErzPreis, [&](size_t slot) {
        return slot < ErzNames.size() ? std::string(ErzNames[slot])
                                      : bg_.bgruppen.data.ErzExtraName;
    });
    Prices("Rohstoffe", d_.RohstoffPreis,
           [&](size_t slot) { return std::string(RohstoffNames[slot]); });
    Prices("Baumaterial", d_.BaumaterialPreis, [&](size_t slot) {
        return slot < BaumaterialNames.size() ? std::string(BaumaterialNames[slot])
                                              : bg_.bgruppen.data.BaumaterialExtraName;
    });
    Goods();
    Weapons();
    Infrastructure();
    Groups();
    Stages();
}

}  // namespace

std::string BuildBGruppenText(const TBGruppenContext& bg) {
    Writer(bg).Run();
    return std::string(reinterpret_cast<const char*>(bg.files.outputImage().Data()),
                       static_cast<size_t>(bg.files.writePos));
}

void WriteBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName) {
    WriteFileAtomically(fileName, BuildBGruppenText(bg));
}

void SaveBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName, int tag) {
    bg.bgruppen.originalsMode = tag;
    WriteBGruppenFile(bg, fileName);
}

}  // namespace gw

#include "bgruppen/BGruppenWriter.h"

#include <cmath>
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
        : bg_(bg),
          d_(ShownBGruppenData(bg)),
          originals_(BGruppenOriginals()),
          names_(bg.bgruppen.names) {}

    void Run();

  private:
    const TBGruppenContext& bg_;
    const TBGruppenData& d_;
    const TBGruppenData& originals_;  // what the reader keeps where the file says nothing
    const TBGruppenNameTables& names_;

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
    void Memo(const std::string& text) { bg_.bgruppen.BGruppenMemo.push_back(text); }
    void Note(const std::string& text) { Memo("Not written: " + text); }

    // The name at index, or nullptr when the index names nothing.
    const std::string* Named(int kind, int32_t index) const {
        const std::string* name = NameAt(names_, kind, index);
        return name && !name->empty() ? name : nullptr;
    }
    // The name of a list entry that keeps its place in any case: a name that would not read
    // back as it stands is left out (with a note), and the entry is written without one.
    std::string EntryName(const std::string& name, const std::string& what) {
        if (name.empty() || IsReadableName(name))
            return name;
        Memo(what + ": " + QuoteForMessage(name) +
             " cannot be read back as a name; written without it");
        return std::string();
    }
    // A name for an optional line (IdSec, a need): nullptr, with a note, when the index names
    // nothing or the name would not read back.
    const std::string* OptionalName(int kind, int32_t index, const std::string& what) {
        const std::string* name = Named(kind, index);
        if (!name)
            Note(what + " (Id " + std::to_string(index) + ") names nothing");
        else if (!IsReadableName(*name))
            Note(what + ": " + QuoteForMessage(*name) + " cannot be read back as a name");
        else
            return name;
        return nullptr;
    }
    std::string Stage(int32_t index, int32_t fallback, const std::string& what) {
        if (const std::string* name = Named(kStufenKind, index))
            return *name;
        if (!Named(kStufenKind, fallback))
            fallback = 0;
        Memo(what + ": stage " + std::to_string(index) + " out of range; written as " +
             names_.StufenNames[static_cast<size_t>(fallback)]);
        return names_.StufenNames[static_cast<size_t>(fallback)];
    }
    std::string Quantity(float value, const std::string& what) {
        if (std::isfinite(value))
            return FormatQuantity(value);
        Memo(what + ": " + std::to_string(value) + " is no number; written as 0");
        return "0";
    }

    // The IdSec, BauFirst and BauLast lines of a goods or infrastructure entry.
    template <typename Entry>
    void StageLines(const std::string& what, int kind, const Entry& e, const Entry& original) {
        if (e.IdSec >= 0)
            if (const std::string* idSec = OptionalName(kind, e.IdSec, what + " IdSec"))
                Line("  IdSec:    " + *idSec);
        Line("  BauFirst: " + Stage(e.BauFirst, original.BauFirst, what + " BauFirst"));
        if (e.BauLast >= 0) {
            if (const std::string* bauLast = Named(kStufenKind, e.BauLast))
                Line("  BauLast:  " + *bauLast);
            else
                Note(what + " BauLast " + std::to_string(e.BauLast) + " names no stage");
        }
    }

    template <size_t N, typename NameOf>
    void Prices(std::string_view title, const std::array<int32_t, N>& prices,
                const std::array<int32_t, N>& originals, int extraSlot,
                const std::string& extraName, NameOf nameOf);
    void Goods();
    void Weapons();
    void Infrastructure();
    void Groups();
    void Needs(const std::array<TNeedEntry, kNeedSlots>& needs, int kind, int g);
    void Stages();
};

// A price list is read by position, and a slot the file does not reach keeps its original
// value. So every slot up to the last one whose value differs from what leaving it out would
// give is written: a price of -1 in the middle keeps the later ones in place, a -1 where the
// original has a price stays -1. An entry without a name is written with the empty name.
template <size_t N, typename NameOf>
void Writer::Prices(std::string_view title, const std::array<int32_t, N>& prices,
                    const std::array<int32_t, N>& originals, int extraSlot,
                    const std::string& extraName, NameOf nameOf) {
    Heading(";  " + std::string(title));
    const bool nameToKeep = IsReadableName(extraName);
    size_t count = 0;
    for (size_t slot = 0; slot < N; ++slot)
        if (prices[slot] >= 0 || prices[slot] != originals[slot] ||
            (static_cast<int>(slot) == extraSlot && nameToKeep))
            count = slot + 1;
    if (extraSlot >= static_cast<int>(count) && !extraName.empty())
        Note(std::string(title) + " " + std::to_string(extraSlot + 1) + ": " +
             QuoteForMessage(extraName) + " cannot be read back as a name");
    for (size_t slot = 0; slot < count; ++slot) {
        Line("  Id:\t\t" +
             EntryName(nameOf(slot), std::string(title) + " " + std::to_string(slot + 1)));
        Line("  Preis:    " + std::to_string(prices[slot]));
        Line("");
    }
}

// Goods are read by position: entry n of the file is slot n. Every entry the reader filled is
// written, a price of -1 included, so that none moves; one without a readable name keeps its
// place with an empty name.
void Writer::Goods() {
    Heading(";  Bedarfsg\xFCter");
    for (size_t slot = 0; slot < d_.Bedarfsgueter.size(); ++slot) {
        const TBedarfsgutEntry& e = d_.Bedarfsgueter[slot];
        const TBedarfsgutEntry& original = originals_.Bedarfsgueter[slot];
        const std::string what = "Bedarfsgut " + std::to_string(slot + 1);
        if (e.Id < 0 && e.Preis < 0)
            continue;
        const std::string* id = NameAt(names_, kBedarfsgutKind, e.Id);
        if (!id) {
            Note(what + " (Id " + std::to_string(e.Id) + ") names no good");
            continue;
        }
        Line("  Id:       " + EntryName(*id, what));
        StageLines(what, kBedarfsgutKind, e, original);
        Line("  Preis:    " + std::to_string(e.Preis));
        if (e.BonusCount > 0)
            Line("  Bonus:\t" + PadLeft(std::to_string(e.Bonus1), 3) + ", " +
                 ClimateText(e.Climates1, TClimateSpelling::File));
        if (e.BonusCount > 1)
            Line("  Bonus:\t" + PadLeft(std::to_string(e.Bonus2), 3) + ", " +
                 ClimateText(e.Climates2, TClimateSpelling::File));
        // Without the line the reader keeps the original levels behind a first -1.
        const std::array<int32_t, 3> none{-1, original.PreisLevel[1], original.PreisLevel[2]};
        if (e.PreisLevel[0] >= 0 || e.PreisLevel != none)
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

// Infrastructure entries are read back by their names, at most 15 of them: an entry without a
// name that reads back, or beyond the 15th, is left out.
void Writer::Infrastructure() {
    constexpr int kMaxEntries = 15;
    Heading(";  Infrastruktur");
    int entries = 0;
    for (size_t slot = 0; slot < d_.Infrastruktur.size(); ++slot) {
        const TInfrastrukturEntry& e = d_.Infrastruktur[slot];
        const std::string what = "Infrastruktur " + std::to_string(slot + 1);
        if (e.Id < 0)
            continue;
        const std::string* id = OptionalName(kInfrastrukturKind, e.Id, what);
        if (!id)
            continue;
        if (entries == kMaxEntries) {
            Note(what + " " + *id + ": a file holds at most 15 entries");
            continue;
        }
        ++entries;
        Line("  Id:       " + *id);
        StageLines(what, kInfrastrukturKind, e, originals_.Infrastruktur[slot]);
        // Without the line the reader gives -1.
        if (e.Preis != -1)
            Line("  Preis:    " + std::to_string(e.Preis));
        Line("");
    }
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
    const std::string list = std::string(GroupNames[static_cast<size_t>(g)]) +
                             (kind == kBedarfsgutKind ? " Ware " : " Infrastruktur ");
    for (size_t j = 0; j < needs.size(); ++j) {
        const TNeedEntry& n = needs[j];
        if (n.Id < 0)
            continue;
        const std::string what = list + std::to_string(j + 1);
        const std::string* name = OptionalName(kind, n.Id, what);
        if (!name)
            continue;
        std::string ware = "  Ware:       " + *name;
        if (n.Aufstieg)
            ware += kind == kBedarfsgutKind && n.Id == 8 ? "\t; Aufstieg !!" : "    ; Aufstieg !!";
        Line(ware);
        Line("  Menge:      " + Quantity(n.Menge, what + " Menge"));
        int32_t priority = n.Priority;
        if (priority < 0 || priority > 2) {
            Memo(what + ": priority " + std::to_string(priority) + " out of range; written as LOW");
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
    for (size_t g = 0; g < d_.Gruppen.size(); ++g) {
        const TBGruppeEntry& grp = d_.Gruppen[g];
        const std::string name = GroupNames[g];
        Line(kFrame);
        Line("  BGruppeNr:  " + name);
        Line("  Wohnmax:    " + std::to_string(grp.Wohnmax));
        Line("  BauFirst:   " +
             Stage(grp.BauFirst, originals_.Gruppen[g].BauFirst, name + " BauFirst"));
        Line("  BauLast:    " +
             Stage(grp.BauLast, originals_.Gruppen[g].BauLast, name + " BauLast"));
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
            vermehr += Quantity(grp.VermehrTab[k], name + " VermehrTab");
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
    for (size_t i = 0; i < d_.WissenWert.size(); ++i)
        Line(
            "  Wissen:  " +
            Stage(d_.WissenStufe[i], originals_.WissenStufe[i], "Wissen " + std::to_string(i + 1)) +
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
    // The seventh ore and the fifth building material are named by the working data's extra
    // names in both modes; the shown data decide whether those slots are written.
    Prices("Erze", d_.ErzPreis, originals_.ErzPreis, 6, d_.ErzExtraName, [&](size_t slot) {
        return slot < ErzNames.size() ? std::string(ErzNames[slot])
                                      : bg_.bgruppen.data.ErzExtraName;
    });
    Prices("Rohstoffe", d_.RohstoffPreis, originals_.RohstoffPreis, -1, std::string(),
           [&](size_t slot) { return std::string(RohstoffNames[slot]); });
    Prices("Baumaterial", d_.BaumaterialPreis, originals_.BaumaterialPreis, 4,
           d_.BaumaterialExtraName, [&](size_t slot) {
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
    if (tag == 0) {
        // The working data are in that file now.
        bg.bgruppen.sourceFile = PathToUtf8(fileName);
        bg.bgruppen.modified = false;
    }
}

}  // namespace gw

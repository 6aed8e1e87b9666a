#include "bgruppen/BGruppenReader.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenGrids.h"
#include "bgruppen/BGruppenNumbers.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "core/TextLists.h"

namespace gw {

namespace {

// The bytes of the loaded file in sideImage; bytes behind loadedSize may be left over from a
// larger file and never belong to a value.
struct LoadedBytes {
    const uint8_t* data;
    int64_t end;
};

LoadedBytes Loaded(const TBGruppenContext& bg) {
    const TFileImage& img = bg.files.images[kSideImage];
    const int64_t end =
        std::clamp<int64_t>(bg.files.loadedSize, 0, static_cast<int64_t>(img.Length()));
    return {img.Data(), end};
}

int64_t SkipKey(const LoadedBytes& f, int64_t i) {
    if (i < 0)
        i = 0;
    while (i < f.end && f.data[i] > 32)
        ++i;
    while (i < f.end && f.data[i] <= 32)
        ++i;
    return i;
}

bool IsLineBreak(uint8_t c) {
    return c == '\r' || c == '\n';
}

// The first word behind the key at pos on the key's own line, and where that line ends. A name
// is one word; what follows it on its line is a comment, and a key with nothing behind it has
// no name (the next line's word is not taken).
struct NameWord {
    std::string word;
    int32_t lineEnd;
};

NameWord WordOnLine(const LoadedBytes& f, int64_t pos) {
    int64_t i = std::max<int64_t>(pos, 0);
    while (i < f.end && f.data[i] > 32)
        ++i;
    while (i < f.end && f.data[i] <= 32 && !IsLineBreak(f.data[i]))
        ++i;
    const int64_t start = i;
    while (i < f.end && f.data[i] > 32)
        ++i;
    NameWord w{
        std::string(reinterpret_cast<const char*>(f.data + start), static_cast<size_t>(i - start)),
        0};
    while (i < f.end && !IsLineBreak(f.data[i]))
        ++i;
    w.lineEnd = static_cast<int32_t>(i);
    return w;
}

// Finds a key that lies wholly inside the loaded file, starting before limit; moves p to it.
bool Find(const TBGruppenContext& bg, std::string_view key, int64_t limit, int32_t& p) {
    const int64_t last =
        static_cast<int64_t>(bg.files.loadedSize) - static_cast<int64_t>(key.size()) + 1;
    limit = std::max<int64_t>(0, std::min(limit, last));
    return FindTextForward(bg.files, kSideImage, limit, key, p);
}

// The parts of a value before the first n commas and the rest, as a table line is split.
// A missing comma leaves an empty part, which does not convert.
std::string TakeBeforeComma(std::string& rest) {
    const size_t comma = rest.find(',');
    if (comma == std::string::npos)
        return std::string();
    std::string part = rest.substr(0, comma);
    rest.erase(0, comma + 1);
    return part;
}

class Reader {
  public:
    explicit Reader(const TBGruppenContext& bg) : bg_(bg), d_(bg.bgruppen.data) {}

    void Run();

  private:
    const TBGruppenContext& bg_;
    TBGruppenData& d_;

    void Note(std::string line) { bg_.bgruppen.BGruppenMemo.push_back(std::move(line)); }

    std::string Value(int32_t p) const { return ReadValue(bg_, p, false); }
    // The value of key searched from p below limit; when the key is missing p stays and the
    // value behind p is taken, as a search-based reader does.
    std::string KeyValue(std::string_view key, int64_t limit, int32_t& p) const {
        Find(bg_, key, limit, p);
        return Value(p);
    }
    int32_t Int(const std::string& text, std::string_view key, int32_t p) const {
        return ToInteger(text,
                         "value of " + std::string(key) + " at position " + std::to_string(p));
    }
    float Dec(const std::string& text, std::string_view key, int32_t p) const {
        return ToDecimal(text,
                         "value of " + std::string(key) + " at position " + std::to_string(p));
    }

    // The name behind the key at p, or nothing when the key's line holds none: no word, or a
    // word that could not be written back as a name (a key, a comment, a section word). The
    // note says why, followed by consequence; an empty line is no fault where quiet. p moves to
    // the end of the line, so that nothing in the rest of it is taken for a key.
    std::optional<std::string> Name(int32_t& p, size_t maxLength, const std::string& what,
                                    std::string_view consequence, bool quiet = false) {
        const NameWord w = WordOnLine(Loaded(bg_), p);
        p = std::max(p, w.lineEnd);
        if (IsReadableName(w.word, std::max(maxLength, w.word.size())))
            return w.word.substr(0, maxLength);
        if (!w.word.empty())
            Note(what + ": " + QuoteForMessage(w.word) + " is no name" + std::string(consequence));
        else if (!quiet)
            Note(what + ": no name" + std::string(consequence));
        return std::nullopt;
    }

    // A name resolved in its table, or nothing when the table has no slot left for it.
    std::optional<int32_t> Resolve(const std::string& name, int kind, std::string_view what,
                                   std::string_view consequence) {
        const int32_t k = LookupName(bg_, name, kind);
        if (k <= LastNameIndex(kind))
            return k;
        static constexpr const char* kTables[] = {"goods", "infrastructure", "stage"};
        Note(std::string(what) + ": " + QuoteForMessage(name) + " is no known " + kTables[kind] +
             " name and the name table has no free slot" + std::string(consequence));
        return std::nullopt;
    }
    // The stage named behind the key at p; when there is none, or the name is unknown, the
    // previous value (or INFRA_EVER) is kept.
    int32_t Stage(int32_t& p, int32_t previous, const std::string& what) {
        const int32_t kept = previous >= 0 && previous < kStufenSlots ? previous : 0;
        const std::string keeps = "; kept " + bg_.bgruppen.names.StufenNames[kept];
        if (auto name = Name(p, kStufenNameLength, what, keeps))
            if (auto k = Resolve(*name, kStufenKind, what, keeps))
                return *k;
        return kept;
    }
    // The same for a stage key searched from p below limit; a missing key keeps the value.
    int32_t StageOf(std::string_view key, int64_t limit, int32_t& p, int32_t previous,
                    const std::string& what) {
        if (Find(bg_, key, limit, p))
            return Stage(p, previous, what);
        const int32_t kept = previous >= 0 && previous < kStufenSlots ? previous : 0;
        Note(what + ": no " + std::string(key) + " found; kept " +
             bg_.bgruppen.names.StufenNames[kept]);
        return kept;
    }

    template <size_t N>
    void PriceList(int32_t start, int32_t end, std::array<int32_t, N>& prices,
                   std::string_view title, int extraSlot, std::string* extraName);
    void Goods(int32_t start, int32_t end);
    int32_t RegisterInfrastructure(const std::string& name, int slot, const std::string& what);
    void Infrastructure(int32_t start, int32_t end);
    void Groups(int32_t start, int32_t end);
    void Needs(std::array<TNeedEntry, kNeedSlots>& needs, int kind, int g, int32_t& p, int32_t h);
    void Table(std::string_view key, int32_t e, int32_t& p, std::array<int32_t, kTabValues>& tab);
    void Stages(int32_t start, int32_t end);
    void Knowledge(int32_t start);
};

void Reader::Run() {
    ResetBGruppenData(bg_, true);
    // A missing section word leaves the window boundary where it was, so the neighbouring
    // sections are read from shifted windows; the note tells why data may be missing.
    auto next = [&](std::string_view word, int32_t& position) {
        if (!Find(bg_, word, bg_.files.loadedSize, position))
            Note("Section word \"" + std::string(word) + "\" not found");
    };
    int32_t a = 0;
    int32_t b = 0;
    next("Erze", a);
    next("Rohstoffe", b);
    PriceList(a, b, d_.ErzPreis, "Erze", 6, &d_.ErzExtraName);
    a = b;
    next("Baumaterial", b);
    PriceList(a, b, d_.RohstoffPreis, "Rohstoffe", -1, nullptr);
    a = b;
    next("Bedarfsg", b);
    PriceList(a, b, d_.BaumaterialPreis, "Baumaterial", 4, &d_.BaumaterialExtraName);
    a = b;
    next("Waffen", b);
    Goods(a, b);
    a = b;
    next("Infrastruktur", b);
    PriceList(a, b, d_.WaffenPreis, "Waffen", -1, nullptr);
    a = b;
    next("[BGRUPPE]", b);
    Infrastructure(a, b);
    a = b;
    next("[BAUSTUFEN]", b);
    Groups(a, b);
    a = b;
    next("Wissen", b);
    Stages(a, b);
    Knowledge(b);
    // Every infrastructure entry shows the name it is written under; an absent one the name
    // a reset would give it now that the read has registered its names.
    const auto& names = bg_.bgruppen.names.InfrastrukturNames;
    for (size_t k = 0; k < d_.Infrastruktur.size(); ++k) {
        TInfrastrukturEntry& e = d_.Infrastruktur[k];
        e.Name = names[e.Id >= 0 ? static_cast<size_t>(e.Id) : k];
    }
}

// Prices are taken by position; only the extra slot's name is kept. An entry without a name is
// read as well: the writer puts one with a price and an empty name.
template <size_t N>
void Reader::PriceList(int32_t start, int32_t end, std::array<int32_t, N>& prices,
                       std::string_view title, int extraSlot, std::string* extraName) {
    int32_t p = start;
    for (size_t i = 0; i < N && Find(bg_, "Id:", end, p); ++i) {
        const int32_t idPos = p;
        if (static_cast<int>(i) == extraSlot)
            *extraName =
                Name(p, kNameLength, std::string(title) + " " + std::to_string(i + 1), "", true)
                    .value_or("");
        else
            p = std::max(p, WordOnLine(Loaded(bg_), p).lineEnd);
        const std::string price = KeyValue("Preis:", end, p);
        prices[i] = Int(price, "Preis:", p);
        // An entry without keys must not be found again as the next one.
        if (p <= idPos)
            p = idPos + 3;
    }
}

void Reader::Goods(int32_t start, int32_t end) {
    int32_t p = start;
    int count = 0;
    for (int i = 0; i < kBedarfsgutSlots && Find(bg_, "Id:", end, p); ++i) {
        TBedarfsgutEntry& e = d_.Bedarfsgueter[static_cast<size_t>(i)];
        const int32_t idPos = p;
        const std::string what = "Bedarfsgut " + std::to_string(i + 1);
        // The entry keeps its place whatever its name: the n-th entry is slot n. A good beyond
        // the built-in ones names its slot, unless its name stands in another slot already:
        // then it is that good, and no slot holds the name twice.
        const auto name = Name(p, kNameLength, what, "");
        auto& table = bg_.bgruppen.names.BedarfsgutNames;
        std::string& slotName = table[static_cast<size_t>(i)];
        e.Id = i;
        if (i >= kBuiltinBedarfsgueter) {
            if (name) {
                const auto held = std::find(table.begin(), table.end(), *name);
                if (held != table.end())
                    e.Id = static_cast<int32_t>(held - table.begin());
                else
                    slotName = *name;
            }
        } else if (name && *name != slotName) {
            Note(what + ": " + QuoteForMessage(*name) + " is read as " + slotName + " (the first " +
                 std::to_string(kBuiltinBedarfsgueter) + " goods are known by their place)");
        }
        int32_t q = p;
        Find(bg_, "Preis:", end, q);
        count = i + 1;

        e.IdSec = -1;
        if (Find(bg_, "IdSec:", q, p)) {
            const std::string sec = what + " IdSec";
            if (auto secName = Name(p, kNameLength, sec, "; none"))
                e.IdSec = Resolve(*secName, kBedarfsgutKind, sec, "; none").value_or(-1);
        }
        e.BauFirst = StageOf("BauFirst:", end, p, e.BauFirst, what + " BauFirst");
        e.BauLast = -1;
        if (Find(bg_, "BauLast:", q, p))
            e.BauLast = Stage(p, e.BauLast, what + " BauLast");
        const std::string price = KeyValue("Preis:", end, p);
        e.Preis = Int(price, "Preis:", p);

        int32_t n = p;
        if (!Find(bg_, "Id:", end, n))
            n = end;
        e.BonusCount = 0;
        for (int k = 0; k < 2 && Find(bg_, "Bonus:", n, p); ++k) {
            const int32_t bonusPos = p;
            const int32_t bonus = Int(ReadValueToComma(bg_, p), "Bonus:", bonusPos);
            Find(bg_, ",", end, p);
            // The climates stand behind the comma on the same line; an empty list is no cue
            // to look at the next line.
            const LoadedBytes f = Loaded(bg_);
            int64_t c = p + 1;
            while (c < f.end && !IsLineBreak(f.data[c]))
                ++c;
            const std::string climates(reinterpret_cast<const char*>(f.data) + p + 1,
                                       static_cast<size_t>(std::max<int64_t>(c - p - 1, 0)));
            int mask = 0;
            if (climates.find("POL") != std::string::npos)
                mask += kPolar;
            if (climates.find("NORD") != std::string::npos)
                mask += kNord;
            if (climates.find("TUND") != std::string::npos)
                mask += kTundra;
            if (climates.find("STEP") != std::string::npos)
                mask += kSteppe;
            if (climates.find("PRAE") != std::string::npos)
                mask += kPraerie;
            if (climates.find("DSCH") != std::string::npos)
                mask += kDschungel;
            e.BonusCount = k + 1;
            (k == 0 ? e.Bonus1 : e.Bonus2) = bonus;
            (k == 0 ? e.Climates1 : e.Climates2) = static_cast<uint8_t>(mask);
        }

        if (Find(bg_, "PreisLevel:", n, p)) {
            std::string rest = Value(p);
            const std::string first = TakeBeforeComma(rest);
            e.PreisLevel[0] = Int(first, "PreisLevel:", p);
            const std::string second = TakeBeforeComma(rest);
            e.PreisLevel[1] = Int(second, "PreisLevel:", p);
            e.PreisLevel[2] = Int(rest, "PreisLevel:", p);
        } else {
            e.PreisLevel[0] = -1;
        }
        if (p <= idPos)
            p = idPos + 3;
    }
    // A built-in good the file does not list has no name to be written under; it stays empty
    // like every other entry the file lacks.
    std::string missing;
    for (int i = count; i < kBedarfsgutSlots; ++i) {
        TBedarfsgutEntry& e = d_.Bedarfsgueter[static_cast<size_t>(i)];
        if (e.Id >= 0 || e.Preis < 0)
            continue;
        e.Preis = -1;
        if (!missing.empty())
            missing += ", ";
        missing += BuiltinBedarfsgutNames[static_cast<size_t>(i)];
    }
    if (!missing.empty())
        Note("Bedarfsgüter: the file lists " + std::to_string(count) +
             " entries; left empty: " + missing);
}

// An infrastructure entry is known by its name, which is written back as it stands: its own
// slot when that holds the name (or is free), else the slot that holds it, else the first free
// one. With no free slot left, an entry beyond the built-in ones takes its own slot over; a
// built-in one keeps the built-in name.
int32_t Reader::RegisterInfrastructure(const std::string& name, int slot, const std::string& what) {
    auto& table = bg_.bgruppen.names.InfrastrukturNames;
    std::string& own = table[static_cast<size_t>(slot)];
    if (IsFreeNameSlot(own) || own == name) {
        own = name;
        return slot;
    }
    for (int k = 0; k < kInfrastrukturSlots; ++k)
        if (table[static_cast<size_t>(k)] == name)
            return k;
    for (int k = kBuiltinInfrastruktur; k < kInfrastrukturSlots; ++k)
        if (IsFreeNameSlot(table[static_cast<size_t>(k)])) {
            table[static_cast<size_t>(k)] = name;
            return k;
        }
    if (slot < kBuiltinInfrastruktur) {
        Note(what + ": " + QuoteForMessage(name) + " is read as " + own +
             " (the name table has no free slot)");
        return slot;
    }
    Note(what + ": name " + QuoteForMessage(own) + " replaced by " + QuoteForMessage(name) +
         " (no free name slot)");
    own = name;
    return slot;
}

void Reader::Infrastructure(int32_t start, int32_t end) {
    constexpr int kMaxEntries = 15;
    int32_t p = start;
    int slot = 0;
    for (int i = 0; slot < kMaxEntries && Find(bg_, "Id:", end, p); ++i) {
        const int32_t idPos = p;
        const std::string what = "Infrastruktur " + std::to_string(i + 1);
        // An entry is known by its name; one without a name cannot be kept.
        const auto name = Name(p, kNameLength, what, "; the entry is left out");
        if (!name)
            continue;
        TInfrastrukturEntry& e = d_.Infrastruktur[static_cast<size_t>(slot)];
        e.Name = *name;
        e.Id = RegisterInfrastructure(e.Name, slot, what);
        ++slot;

        int32_t n = p;
        if (!Find(bg_, "Id:", end, n))
            n = end;
        e.IdSec = -1;
        if (Find(bg_, "IdSec:", n, p)) {
            const std::string sec = what + " IdSec";
            if (auto secName = Name(p, kNameLength, sec, "; none"))
                e.IdSec = Resolve(*secName, kInfrastrukturKind, sec, "; none").value_or(-1);
        }
        e.BauFirst = StageOf("BauFirst:", n, p, e.BauFirst, what + " BauFirst");
        e.BauLast = -1;
        if (Find(bg_, "BauLast:", n, p))
            e.BauLast = Stage(p, e.BauLast, what + " BauLast");
        e.Preis = -1;
        if (Find(bg_, "Preis:", n, p))
            e.Preis = Int(Value(p), "Preis:", p);
        if (p <= idPos)
            p = idPos + 3;
    }
    int32_t probe = p;
    if (slot == kMaxEntries && Find(bg_, "Id:", end, probe))
        Note("Infrastruktur: more than 15 entries; the rest are ignored");
}

void Reader::Table(std::string_view key, int32_t e, int32_t& p,
                   std::array<int32_t, kTabValues>& tab) {
    Find(bg_, key, e, p);
    const std::string value = Value(p);
    std::string_view rest = value;
    for (size_t k = 0; k + 1 < tab.size(); ++k) {
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            throw ConversionError(QuoteForMessage(value) +
                                  " holds fewer than 21 values (value of " + std::string(key) +
                                  " at position " + std::to_string(p) + ")");
        tab[k] = Int(std::string(rest.substr(0, comma)), key, p);
        rest.remove_prefix(comma + 1);
    }
    tab.back() = Int(std::string(rest), key, p);
}

// The needs of one list fill its slots in file order; a need whose name cannot be kept is left
// out, and its slot goes to the next one.
void Reader::Needs(std::array<TNeedEntry, kNeedSlots>& needs, int kind, int g, int32_t& p,
                   int32_t h) {
    const std::string list = std::string(GroupNames[static_cast<size_t>(g)]) +
                             (kind == kBedarfsgutKind ? " Ware" : " Infrastruktur");
    size_t j = 0;
    for (int line = 1; j < needs.size() && Find(bg_, "Ware:", h, p); ++line) {
        TNeedEntry n = needs[j];
        const int32_t warePos = p;
        const std::string what = list + " " + std::to_string(line);
        const auto name = Name(p, kNameLength, what, "; the need is left out");
        n.Menge = Dec(KeyValue("Menge:", h, p), "Menge:", p);
        const std::string priority = KeyValue("Priority:", h, p);
        n.Priority = priority.find("NORM") != std::string::npos ? 1
                     : priority.find("HI") != std::string::npos ? 2
                                                                : 0;
        const std::string force = KeyValue("Force", h, p);
        n.Force = 1;
        n.Aufstieg = 0;
        if (force.find("FAL") != std::string::npos) {
            n.Force = 0;
            n.Aufstieg = g < kGruppen - 1 ? 1 : 0;
        }
        if (p <= warePos)
            p = warePos + 5;
        if (!name)
            continue;
        if (auto id = Resolve(*name, kind, what, "; the need is left out")) {
            n.Id = *id;
            needs[j++] = n;
        }
    }
    int32_t probe = p;
    if (j == needs.size() && Find(bg_, "Ware:", h, probe)) {
        Note(list + ": more than 10 needs; the rest are ignored");
        p = h;  // the needs that follow must not be read as the next list
    }
}

void Reader::Groups(int32_t start, int32_t e) {
    int32_t p = start;
    int g = 0;
    for (; g < kGruppen && Find(bg_, "BGruppeNr:", e, p); ++g) {
        TBGruppeEntry& grp = d_.Gruppen[static_cast<size_t>(g)];
        const int32_t groupPos = p;
        const std::string what = GroupNames[static_cast<size_t>(g)];
        int32_t h = p;
        Find(bg_, "Nahrung", e, h);
        grp.Nr = g;
        grp.Wohnmax = Int(KeyValue("Wohnmax:", h, p), "Wohnmax:", p);
        grp.BauFirst = StageOf("BauFirst:", h, p, grp.BauFirst, what + " BauFirst");
        grp.BauLast = StageOf("BauLast:", h, p, grp.BauLast, what + " BauLast");
        grp.NoUpgrade = 0;
        if (Find(bg_, "NoUpgrade:", h, p) && Value(p).find("TR") != std::string::npos)
            grp.NoUpgrade = 1;
        // A commented-out NoDowngrade line means no NoDowngrade.
        grp.NoDowngrade = 0;
        int32_t commented = p;
        if (!Find(bg_, ";  NoDowngrade:", h, commented) && Find(bg_, "NoDowngrade:", h, p) &&
            Value(p).find("TR") != std::string::npos)
            grp.NoDowngrade = 1;

        Table("NahrungTab:", e, p, grp.NahrungTab);
        Table("BedarfTab:", e, p, grp.BedarfTab);
        Table("InfraTab:", e, p, grp.InfraTab);
        Find(bg_, "VermehrTab:", e, p);
        const std::string value = Value(p);
        std::string_view rest = value;
        for (size_t k = 0; k + 1 < grp.VermehrTab.size(); ++k) {
            const size_t comma = rest.find(',');
            if (comma == std::string_view::npos)
                throw ConversionError(QuoteForMessage(value) +
                                      " holds fewer than 5 values (value of VermehrTab: at "
                                      "position " +
                                      std::to_string(p) + ")");
            grp.VermehrTab[k] = Dec(std::string(rest.substr(0, comma)), "VermehrTab:", p);
            rest.remove_prefix(comma + 1);
        }
        grp.VermehrTab.back() = Dec(std::string(rest), "VermehrTab:", p);

        h = p;
        Find(bg_, "Infrastruktur", e, h);
        Needs(grp.GoodsNeeds, kBedarfsgutKind, g, p, h);
        // The last group's needs run up to BAUSTUFEN, but not into a surplus group block.
        h = p;
        if (!Find(bg_, "BGruppeNr:", e, h) && g == kGruppen - 1)
            Find(bg_, "BAUSTUFEN", bg_.files.loadedSize, h);
        Needs(grp.InfraNeeds, kInfrastrukturKind, g, p, h);
        if (p <= groupPos)
            p = groupPos + 10;
    }
    int32_t probe = p;
    if (g == kGruppen && Find(bg_, "BGruppeNr:", e, probe))
        Note("More than five population groups; the rest are ignored");
}

void Reader::Stages(int32_t start, int32_t end) {
    int32_t p = start;
    size_t i = 0;
    for (; i < d_.StufenWert.size() && Find(bg_, "Stufe:", end, p); ++i) {
        const int32_t stufePos = p;
        Find(bg_, ",", end, p);  // behind the stage name, which is not read
        std::string rest = Value(p);
        const size_t comma = rest.find(',');  // the group number is dropped
        if (comma != std::string::npos)
            rest.erase(0, comma + 1);
        d_.StufenWert[i] = Int(rest, "Stufe:", stufePos);
        if (p <= stufePos)
            p = stufePos + 6;
    }
    int32_t probe = p;
    if (i == d_.StufenWert.size() && Find(bg_, "Stufe:", end, probe))
        Note("More than 31 Stufe: lines; the rest are ignored");
}

// Each knowledge line names its stage, which the grid lets the user choose, and its value.
void Reader::Knowledge(int32_t start) {
    int32_t p = start;
    for (size_t i = 0; i < d_.WissenWert.size() && Find(bg_, "Wissen:", bg_.files.loadedSize, p);
         ++i) {
        const int32_t wissenPos = p;
        const std::string what = "Wissen " + std::to_string(i + 1);
        const std::string beforeComma = ReadValueToComma(bg_, p);
        const std::string name =
            beforeComma.substr(0, std::find_if(beforeComma.begin(), beforeComma.end(), [](char c) {
                                      return static_cast<unsigned char>(c) <= 32;
                                  }) - beforeComma.begin());
        const int32_t previous = d_.WissenStufe[i];
        const int32_t kept = previous >= 0 && previous < kStufenSlots ? previous : 0;
        const std::string keeps = "; kept " + bg_.bgruppen.names.StufenNames[kept];
        d_.WissenStufe[i] = kept;
        if (!IsReadableName(name, kStufenNameLength))
            Note(what + ": " + (name.empty() ? "no stage" : QuoteForMessage(name) + " is no name") +
                 keeps);
        else if (auto k = Resolve(name, kStufenKind, what, keeps))
            d_.WissenStufe[i] = *k;
        Find(bg_, ",", bg_.files.loadedSize, p);
        d_.WissenWert[i] = Int(Value(p), "Wissen:", wissenPos);
        if (p <= wissenPos)
            p = wissenPos + 7;
    }
}

}  // namespace

std::string ReadValue(const TBGruppenContext& bg, int32_t pos, bool stopAtBlank) {
    const LoadedBytes f = Loaded(bg);
    const int64_t start = SkipKey(f, pos);
    const int minCode = stopAtBlank ? 33 : 32;
    int64_t i = start;
    while (i < f.end && f.data[i] >= minCode)
        ++i;
    return std::string(reinterpret_cast<const char*>(f.data + start),
                       static_cast<size_t>(i - start));
}

std::string ReadValueToComma(const TBGruppenContext& bg, int32_t pos) {
    const LoadedBytes f = Loaded(bg);
    const int64_t start = SkipKey(f, pos);
    int64_t i = start;
    while (i < f.end && f.data[i] != ',')
        ++i;
    return std::string(reinterpret_cast<const char*>(f.data + start),
                       static_cast<size_t>(i - start));
}

void ReadBGruppenFile(const TBGruppenContext& bg) {
    Reader(bg).Run();
    FillBGruppenGrids(bg, 0);
}

TBGruppenLoad LoadBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName) {
    bg.files.activeImage = kSideImage;
    if (!LoadFileImage(bg.files, bg.Host(), bg.texts, fileName))
        return TBGruppenLoad::Missing;
    int32_t p = 0;
    if (!Find(bg, "[BGRUPPE]", bg.files.loadedSize, p)) {
        bg.Host().ShowMessage(bg.texts.Main(495));
        return TBGruppenLoad::NotBGruppen;
    }
    bg.bgruppen.originalsMode = 0;
    bg.bgruppen.sourceFile = PathToUtf8(fileName);
    ReadBGruppenFile(bg);
    return TBGruppenLoad::Read;
}

}  // namespace gw

#pragma once
// The round-trip properties of BGruppen.dat, shared by the tests and the fuzz target: what the
// writer makes of a data set that was read reads back as the same data set, and a data set
// written, read and written again gives the same bytes. Each check returns what went wrong,
// or the empty text when the property holds.
#include <sstream>
#include <string>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Errors.h"
#include "session/Workspace.h"
#include "tests/bgruppen/BGruppenTestSupport.h"

namespace gw::test {

inline std::string MemoText(const Workspace& ws) {
    std::string text;
    for (const auto& line : ws.bgruppen.BGruppenMemo)
        text += "\n  " + line;
    return text;
}

// The first field in which two data sets differ, named as a path, or empty when they agree.
inline std::string FirstDifference(const TBGruppenData& a, const TBGruppenData& b) {
    std::ostringstream out;
    auto differs = [&](const auto& x, const auto& y, const std::string& path) {
        if (x == y)
            return false;
        out << path;
        return true;
    };
    auto list = [&](const auto& x, const auto& y, const std::string& path) {
        for (size_t i = 0; i < x.size(); ++i)
            if (differs(x[i], y[i], path + "[" + std::to_string(i) + "]"))
                return true;
        return false;
    };
    if (differs(a.ErzExtraName, b.ErzExtraName, "ErzExtraName") ||
        list(a.ErzPreis, b.ErzPreis, "ErzPreis") ||
        differs(a.BaumaterialExtraName, b.BaumaterialExtraName, "BaumaterialExtraName") ||
        list(a.BaumaterialPreis, b.BaumaterialPreis, "BaumaterialPreis") ||
        list(a.RohstoffPreis, b.RohstoffPreis, "RohstoffPreis") ||
        list(a.WaffenPreis, b.WaffenPreis, "WaffenPreis") ||
        list(a.WissenWert, b.WissenWert, "WissenWert") ||
        list(a.WissenStufe, b.WissenStufe, "WissenStufe") ||
        list(a.StufenWert, b.StufenWert, "StufenWert"))
        return out.str();
    for (size_t i = 0; i < a.Bedarfsgueter.size(); ++i) {
        const auto& x = a.Bedarfsgueter[i];
        const auto& y = b.Bedarfsgueter[i];
        const std::string p = "Bedarfsgueter[" + std::to_string(i) + "].";
        if (differs(x.Id, y.Id, p + "Id") || differs(x.IdSec, y.IdSec, p + "IdSec") ||
            differs(x.BauFirst, y.BauFirst, p + "BauFirst") ||
            differs(x.BauLast, y.BauLast, p + "BauLast") ||
            differs(x.Preis, y.Preis, p + "Preis") ||
            differs(x.BonusCount, y.BonusCount, p + "BonusCount") ||
            differs(x.Bonus1, y.Bonus1, p + "Bonus1") ||
            differs(x.Climates1, y.Climates1, p + "Climates1") ||
            differs(x.Bonus2, y.Bonus2, p + "Bonus2") ||
            differs(x.Climates2, y.Climates2, p + "Climates2") ||
            list(x.PreisLevel, y.PreisLevel, p + "PreisLevel"))
            return out.str();
    }
    for (size_t i = 0; i < a.Infrastruktur.size(); ++i) {
        const auto& x = a.Infrastruktur[i];
        const auto& y = b.Infrastruktur[i];
        const std::string p = "Infrastruktur[" + std::to_string(i) + "].";
        if (differs(x.Id, y.Id, p + "Id") || differs(x.Name, y.Name, p + "Name") ||
            differs(x.IdSec, y.IdSec, p + "IdSec") ||
            differs(x.BauFirst, y.BauFirst, p + "BauFirst") ||
            differs(x.BauLast, y.BauLast, p + "BauLast") || differs(x.Preis, y.Preis, p + "Preis"))
            return out.str();
    }
    for (size_t g = 0; g < a.Gruppen.size(); ++g) {
        const auto& x = a.Gruppen[g];
        const auto& y = b.Gruppen[g];
        const std::string p = "Gruppen[" + std::to_string(g) + "].";
        if (differs(x.Nr, y.Nr, p + "Nr") || differs(x.Wohnmax, y.Wohnmax, p + "Wohnmax") ||
            differs(x.BauFirst, y.BauFirst, p + "BauFirst") ||
            differs(x.BauLast, y.BauLast, p + "BauLast") ||
            differs(x.NoDowngrade, y.NoDowngrade, p + "NoDowngrade") ||
            differs(x.NoUpgrade, y.NoUpgrade, p + "NoUpgrade") ||
            list(x.NahrungTab, y.NahrungTab, p + "NahrungTab") ||
            list(x.BedarfTab, y.BedarfTab, p + "BedarfTab") ||
            list(x.InfraTab, y.InfraTab, p + "InfraTab") ||
            list(x.VermehrTab, y.VermehrTab, p + "VermehrTab") ||
            list(x.GoodsNeeds, y.GoodsNeeds, p + "GoodsNeeds") ||
            list(x.InfraNeeds, y.InfraNeeds, p + "InfraNeeds"))
            return out.str();
    }
    return out.str();
}

inline std::string FirstDifference(const TBGruppenNameTables& a, const TBGruppenNameTables& b) {
    for (int kind : {kBedarfsgutKind, kInfrastrukturKind, kStufenKind})
        for (int32_t k = 0; k <= LastNameIndex(kind); ++k)
            if (*NameAt(a, kind, k) != *NameAt(b, kind, k))
                return "name table " + std::to_string(kind) + " slot " + std::to_string(k) +
                       ": \"" + *NameAt(a, kind, k) + "\" / \"" + *NameAt(b, kind, k) + "\"";
    return {};
}

// The first line in which two texts differ, for a failure message.
inline std::string FirstLineDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    auto cut = [&](const std::string& s) { return s.substr(from, s.find('\r', from) - from); };
    return "first difference in line \"" + cut(a) + "\" / \"" + cut(b) + "\"";
}

// Reads text into f. When it reads, the text the writer makes of the result must come
// without a note, read back to the same data set and name tables, and be written again byte
// for byte. A text that is refused, or whose reading ends with an error, has nothing to keep;
// doesRead tells which.
inline std::string ReadWriteReadViolation(BGruppenFixture& f, const std::string& text,
                                          bool* doesRead = nullptr) {
    if (doesRead)
        *doesRead = false;
    try {
        if (f.Read(text) != TBGruppenLoad::Read)
            return {};
    } catch (const GildwerkError&) {
        return {};
    }
    if (doesRead)
        *doesRead = true;
    auto& bg = f.ws.bgruppen;
    const TBGruppenData once = bg.data;
    const TBGruppenNameTables names = bg.names;
    bg.BGruppenMemo.clear();
    const std::string written = BuildBGruppenText(f.ws.ForBGruppen());
    if (!bg.BGruppenMemo.empty())
        return "the writer left a note:" + MemoText(f.ws);
    try {
        if (f.Read(written, "again.dat") != TBGruppenLoad::Read)
            return "the written text is refused";
    } catch (const GildwerkError& e) {
        return std::string("the written text does not read: ") + e.what();
    }
    if (const std::string d = FirstDifference(once, bg.data); !d.empty() || !(once == bg.data))
        return "read back differently: " + d;
    if (const std::string d = FirstDifference(names, bg.names); !d.empty())
        return "read back differently: " + d;
    const std::string again = BuildBGruppenText(f.ws.ForBGruppen());
    if (again != written)
        return "written differently the second time: " + FirstLineDifference(written, again);
    return {};
}

// Writes the working data of f, reads the text back and writes again: the same bytes, and the
// text reads without error. The notes of the first writing and its text are given back.
inline std::string WriteReadWriteViolation(BGruppenFixture& f, TextList* notes = nullptr,
                                           std::string* text = nullptr) {
    auto& bg = f.ws.bgruppen;
    bg.originalsMode = 0;
    bg.BGruppenMemo.clear();
    const std::string written = BuildBGruppenText(f.ws.ForBGruppen());
    if (notes)
        *notes = bg.BGruppenMemo;
    if (text)
        *text = written;
    try {
        if (f.Read(written, "written.dat") != TBGruppenLoad::Read)
            return "the written text is refused";
    } catch (const GildwerkError& e) {
        return std::string("the written text does not read: ") + e.what();
    }
    bg.BGruppenMemo.clear();
    const std::string again = BuildBGruppenText(f.ws.ForBGruppen());
    if (again != written)
        return "written differently the second time: " + FirstLineDifference(written, again) +
               MemoText(f.ws);
    return {};
}

}  // namespace gw::test

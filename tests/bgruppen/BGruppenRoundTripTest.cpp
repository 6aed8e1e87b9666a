// What the writer puts into a BGruppen.dat reads back as the same data set, and a data set
// written, read and written again gives the same bytes: for the cases that went wrong once,
// for the written originals and hand-made files, and for files and data sets changed at
// random.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Errors.h"
#include "session/Workspace.h"
#include "tests/bgruppen/BGruppenProperties.h"
#include "tests/bgruppen/BGruppenTestSupport.h"

namespace gw {
namespace {

using test::BGruppenFixture;
using test::Contains;
using test::FirstDifference;
using test::Lines;
using test::MemoText;
using test::OriginalText;
using test::Replace;

// The parts of the workspace these tests look at.
TBGruppenData& Data(Workspace& ws) {
    return ws.bgruppen.data;
}
TBGruppenNameTables& Names(Workspace& ws) {
    return ws.bgruppen.names;
}
TextList& Memo(Workspace& ws) {
    return ws.bgruppen.BGruppenMemo;
}

// The properties, as GoogleTest assertions.
::testing::AssertionResult Holds(const std::string& violation) {
    if (violation.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << violation;
}

::testing::AssertionResult ReadWriteReadKeepsData(BGruppenFixture& f, const std::string& text,
                                                  bool* doesRead = nullptr) {
    return Holds(test::ReadWriteReadViolation(f, text, doesRead));
}

::testing::AssertionResult ReadWriteReadKeepsData(const std::string& text) {
    // A fixture of its own gives the text fresh name tables; names registered by an earlier text
    // could otherwise decide how this one is read.
    BGruppenFixture f;
    return ReadWriteReadKeepsData(f, text);
}

::testing::AssertionResult WriteReadWriteKeepsBytes(BGruppenFixture& f, TextList* notes = nullptr,
                                                    std::string* text = nullptr) {
    return Holds(test::WriteReadWriteViolation(f, notes, text));
}

// ---------------------------------------------------------------------------------------------
// Names are one word, and no key word, comment or blank is taken as a name.

TEST(BGruppenRoundTrip, NoKeyWordOrBlankIsReadAsAName) {
    const std::string text = OriginalText();
    const std::string kleidung = "  IdSec:    SEIDESTOFFE\r\n";
    const std::string heilkraeuter =
        Lines({"  Id:       HEILKRAEUTER", "  BauFirst: INFRA_STUFE_4C", "  Preis:    30"});
    struct Case {
        const char* name;
        std::string text;
        const char* note;  // a part of a memo line, or nullptr
        std::function<void(Workspace&)> check;
    };
    // Slots 14 and 15 are the first two free ones behind the built-in goods. Both must stay empty,
    // which shows that no key word, comment or blank was registered as a new good.
    auto noNewGoodsName = [](Workspace& ws) {
        EXPECT_EQ(Names(ws).BedarfsgutNames[14], "");
        EXPECT_EQ(Names(ws).BedarfsgutNames[15], "");
    };
    const std::vector<Case> cases{
        {"empty first Ware value", Replace(text, "  Ware:       NAHRUNG", "  Ware:       "),
         "PIONIER Ware 1: no name",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             // The nameless need is dropped and the others close up: of the four needs of the
             // Pioniere, LEDER moves from slot 1 to 0 and SALZ from 3 to 2, and slot 3 becomes
             // free.
             const auto& needs = Data(ws).Gruppen[0].GoodsNeeds;
             EXPECT_EQ(needs[0].Id, 1);  // LEDER moves up
             EXPECT_FLOAT_EQ(needs[0].Menge, 0.4f);
             EXPECT_EQ(needs[2].Id, 4);  // SALZ
             EXPECT_EQ(needs[3].Id, -1);
         }},
        {"a key as a Ware name", Replace(text, "  Ware:       NAHRUNG", "  Ware:       Menge:"),
         "PIONIER Ware 1: \"Menge:\" is no name",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             EXPECT_EQ(Data(ws).Gruppen[0].GoodsNeeds[0].Id, 1);
         }},
        {"empty IdSec", Replace(text, kleidung, "  IdSec:    \r\n"), "Bedarfsgut 10 IdSec: no name",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             // An empty value may be looked for on the next line, which here is the BauFirst line
             // of the same good. IdSec has to stay -1, and that line must still be read for what
             // it is.
             const auto& e = Data(ws).Bedarfsgueter[9];
             EXPECT_EQ(e.IdSec, -1);
             EXPECT_EQ(e.BauFirst, 19);  // INFRA_STUFE_4C
         }},
        {"BauFirst inside an IdSec name",
         Replace(text, kleidung, "  IdSec:    BauFirst: INFRA_STUF\r\n"),
         "Bedarfsgut 10 IdSec: \"BauFirst:",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             // The IdSec value holds the key BauFirst: and a cut stage name. A search for the bare
             // key text would stop there and take the first stage beginning with INFRA_STUF
             // instead of the one on the line below.
             EXPECT_EQ(Data(ws).Bedarfsgueter[9].IdSec, -1);
             EXPECT_EQ(Data(ws).Bedarfsgueter[9].BauFirst, 19);  // not INFRA_STUFE_1A
         }},
        {"a comment behind an IdSec name",
         Replace(text, kleidung, "  IdSec:    SEIDESTOFFE ; silk\r\n"), nullptr,
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             EXPECT_EQ(Data(ws).Bedarfsgueter[9].IdSec, 8);
         }},
        {"a comment line where a name belongs",
         Replace(text, kleidung, "  IdSec:\r\n; SEIDESTOFFE\r\n"), "Bedarfsgut 10 IdSec: no name",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             EXPECT_EQ(Data(ws).Bedarfsgueter[9].IdSec, -1);
         }},
        {"two words as a new good",
         Replace(text, heilkraeuter,
                 heilkraeuter + Lines({"", "  Id:       ZIMT ROT", "  BauFirst: INFRA_EVER",
                                       "  Preis:    5"})),
         nullptr,
         [&](Workspace& ws) {
             EXPECT_EQ(Names(ws).BedarfsgutNames[14], "ZIMT");
             EXPECT_EQ(Data(ws).Bedarfsgueter[14].Id, 14);
         }},
        {"a new good without a name",
         Replace(text, heilkraeuter,
                 heilkraeuter + Lines({"", "  Id:", "  BauFirst: INFRA_EVER", "  Preis:    7"})),
         "Bedarfsgut 15: no name",
         [&](Workspace& ws) {
             noNewGoodsName(ws);
             // Goods keep their place in the list even without a name: the entry gets index 14
             // together with its price and stage, while slot 14 of the name table stays empty.
             EXPECT_EQ(Data(ws).Bedarfsgueter[14].Id, 14);
             EXPECT_EQ(Data(ws).Bedarfsgueter[14].Preis, 7);
             EXPECT_EQ(Data(ws).Bedarfsgueter[14].BauFirst, 0);
         }},
        {"a BauFirst with a comment",
         Replace(text, "  BauFirst:   INFRA_STUFE_2A", "  BauFirst:   INFRA_STUFE_2B ; later"),
         nullptr, [&](Workspace& ws) { EXPECT_EQ(Data(ws).Gruppen[1].BauFirst, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BGruppenFixture f;
        try {
            ASSERT_EQ(f.Read(c.text), TBGruppenLoad::Read);
        } catch (const ConversionError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        if (c.note) {
            EXPECT_TRUE(Contains(Memo(f.ws), c.note)) << MemoText(f.ws);
        }
        c.check(f.ws);
        // Reads the text once more in a fresh fixture, since the one above has already registered
        // the names of this case.
        EXPECT_TRUE(ReadWriteReadKeepsData(c.text));
    }
}

// The writer puts no name into the file that would not read back as it stands: a price entry
// or list entry keeps its place without the name, a need is left out, each with a note.
TEST(BGruppenRoundTrip, UnreadableNamesAreNotWritten) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> edit;
        const char* bad;                        // the text that must not be written
        const char* note;                       // a part of the memo line
        std::function<void(Workspace&)> check;  // on the data read back
    };
    // Puts the name into the first free goods slot, 14, and uses it in two places: in a price
    // entry and in the fifth need of the first group, which has four needs of its own. A name that
    // cannot be written thus shows both rules at once: the entry keeps its place, the need goes.
    auto newGood = [](Workspace& ws, const std::string& name) {
        Names(ws).BedarfsgutNames[14] = name;
        auto& e = Data(ws).Bedarfsgueter[14];
        e.Id = 14;
        e.BauFirst = 0;
        e.Preis = 20;
        Data(ws).Gruppen[0].GoodsNeeds[4] = {14, 0, 0.5f, 1, 1};
    };
    // The unwanted texts must not match ordinary lines of the file. \"Menge:\" and \"BauFirst:\"
    // are also keys there, so they are searched with the seven blanks or the tab that would stand
    // before them as a name, as in \"  Ware:       Menge:\". Names such as ZIMT ROT occur nowhere
    // else and are searched as they are.
    const std::vector<Case> cases{
        {"good with a blank", [&](Workspace& ws) { newGood(ws, "ZIMT ROT"); }, "ZIMT ROT",
         "Bedarfsgut 15: \"ZIMT ROT\"",
         [](Workspace& ws) {
             EXPECT_EQ(Data(ws).Bedarfsgueter[14].Preis, 20);  // kept in its place
             EXPECT_EQ(Data(ws).Gruppen[0].GoodsNeeds[4].Id, -1);
         }},
        {"good named by a key", [&](Workspace& ws) { newGood(ws, "Menge:"); },
         "       Menge:", "PIONIER Ware 5",
         [](Workspace& ws) {
             EXPECT_EQ(Data(ws).Gruppen[0].GoodsNeeds[4].Id, -1);
             EXPECT_EQ(Names(ws).BedarfsgutNames[14], "Menge:");  // the table is not emptied
         }},
        {"good holding a section word", [&](Workspace& ws) { newGood(ws, "XWaffenX"); }, "XWaffenX",
         "\"XWaffenX\"",
         [](Workspace& ws) { EXPECT_EQ(Data(ws).WaffenPreis, BGruppenOriginals().WaffenPreis); }},
        {"ore name with a key",
         [](Workspace& ws) {
             Data(ws).ErzExtraName = "BauFirst:";
             Data(ws).ErzPreis[6] = 33;
         },
         "\tBauFirst:", "Erze 7: \"BauFirst:\"",
         [](Workspace& ws) {
             EXPECT_EQ(Data(ws).ErzPreis[6], 33);
             EXPECT_EQ(Data(ws).ErzExtraName, "");
         }},
        {"building with a blank",
         [](Workspace& ws) {
             // Slot 12 is the first one behind the built-in buildings. The entry behind it,
             // KIRCHE, has a readable name, so the file holds it as the thirteenth building and
             // the read puts it into slot 12.
             Names(ws).InfrastrukturNames[12] = "ALTER TURM";
             Data(ws).Infrastruktur[12] = {12, "ALTER TURM", -1, 3, -1, 40};
             Data(ws).Infrastruktur[13] = {3, "KIRCHE", -1, 4, -1, 41};
         },
         "ALTER TURM", "Not written: Infrastruktur 13: \"ALTER TURM\"",
         [](Workspace& ws) {
             // Buildings are known by their names: the next one moves up.
             EXPECT_EQ(Data(ws).Infrastruktur[12].Id, 3);
             EXPECT_EQ(Data(ws).Infrastruktur[12].Preis, 41);
             EXPECT_EQ(Data(ws).Infrastruktur[13].Id, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BGruppenFixture f;
        c.edit(f.ws);
        TextList notes;
        std::string written;
        // Writes in mode 0, so the edited data is used and not the originals. The read in between
        // replaces the data of the fixture: the checks below see what came back from the file, not
        // what edit put in.
        EXPECT_TRUE(WriteReadWriteKeepsBytes(f, &notes, &written));
        EXPECT_EQ(written.find(c.bad), std::string::npos);
        EXPECT_TRUE(Contains(notes, c.note)) << notes.size();
        c.check(f.ws);
    }
}

// ---------------------------------------------------------------------------------------------
// A raw material with a price and no name is written with the empty name.

TEST(BGruppenRoundTrip, NamelessPriceEntriesAreWritten) {
    BGruppenFixture f;
    // The original raw materials end with slot 14, HOLZKOHLE, so this price stands in the first
    // free slot, which has no name.
    Data(f.ws).RohstoffPreis[15] = 91;
    Data(f.ws).ErzPreis[6] = 30;  // the seventh ore, whose name is empty
    TextList notes;
    std::string written;
    EXPECT_TRUE(WriteReadWriteKeepsBytes(f, &notes, &written));
    EXPECT_TRUE(notes.empty()) << notes.size();
    // The nameless entry must follow HOLZKOHLE directly and be the last one before the ruler, with
    // nothing behind the two tabs of its Id.
    EXPECT_NE(written.find(Lines({"  Id:\t\tHOLZKOHLE", "  Preis:    9", "", "  Id:\t\t",
                                  "  Preis:    91", "", ";" + std::string(38, '=')})),
              std::string::npos);
    EXPECT_EQ(Data(f.ws).RohstoffPreis[15], 91);
    EXPECT_EQ(Data(f.ws).RohstoffPreis[16], -1);
    EXPECT_EQ(Data(f.ws).ErzPreis[6], 30);
    EXPECT_EQ(Data(f.ws).ErzExtraName, "");
}

// ---------------------------------------------------------------------------------------------
// Values that the writer once left out or changed: each comes back as it was.

TEST(BGruppenRoundTrip, WrittenDataReadsBackUnchanged) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> edit;
    };
    // A price of -1 also marks a free slot, so the cases put one at the front, in the middle and
    // at the end of a list: an entry left out of the file for it could shift the prices behind it.
    // The quantities fail if they are written with two decimals, as 0.333 would come back as 0.33
    // and -0.004 as 0.
    const std::vector<Case> cases{
        {"raw-material price -1 in the middle",
         [](Workspace& ws) { Data(ws).RohstoffPreis[9] = -1; }},
        {"building-material price -1", [](Workspace& ws) { Data(ws).BaumaterialPreis[3] = -1; }},
        {"first ore price -1", [](Workspace& ws) { Data(ws).ErzPreis[0] = -1; }},
        {"last raw-material price -1", [](Workspace& ws) { Data(ws).RohstoffPreis[14] = -1; }},
        {"ore name without a price", [](Workspace& ws) { Data(ws).ErzExtraName = "KOHLE"; }},
        {"good registered as TABAK",
         [](Workspace& ws) {
             Names(ws).BedarfsgutNames[14] = "TABAK";
             auto& e = Data(ws).Bedarfsgueter[14];
             e.Id = 14;
             e.BauFirst = 0;
             e.Preis = 20;
             Data(ws).Gruppen[1].GoodsNeeds[6] = {14, 0, 0.5f, 1, 1};
         }},
        {"goods price -1 in the middle",
         [](Workspace& ws) { Data(ws).Bedarfsgueter[3].Preis = -1; }},
        {"quantities with more than two decimals",
         [](Workspace& ws) {
             Data(ws).Gruppen[0].GoodsNeeds[0].Menge = 0.333f;
             Data(ws).Gruppen[2].VermehrTab[1] = -0.004f;
             Data(ws).Gruppen[3].InfraNeeds[0].Menge = 12345.678f;
         }},
        {"knowledge stage chosen in the grid", [](Workspace& ws) { Data(ws).WissenStufe[0] = 6; }},
        {"building that names another one",
         [](Workspace& ws) {
             // Id and Name are set together because the comparison below covers both, and the name
             // read back is the one that belongs to the index. KIRCHE may then stand in the list
             // twice.
             auto& e = Data(ws).Infrastruktur[0];
             e.Id = 3;
             e.Name = "KIRCHE";
         }},
        {"price levels cleared in the grid",
         [](Workspace& ws) {
             Data(ws).Bedarfsgueter[1].PreisLevel = {-1, 7, 9};
         }},
        {"building price -5", [](Workspace& ws) { Data(ws).Infrastruktur[2].Preis = -5; }},
        {"bonus without climates before a name holding NORD",
         [](Workspace& ws) {
             // The bonus line ends without a climate and the next entry is named NORDSALZ. A
             // search for climate words that ran on past the line would find NORD in that name and
             // set Climates1.
             auto& heilkraeuter = Data(ws).Bedarfsgueter[13];
             heilkraeuter.BonusCount = 1;
             heilkraeuter.Bonus1 = 5;
             heilkraeuter.Climates1 = 0;
             Names(ws).BedarfsgutNames[14] = "NORDSALZ";
             auto& e = Data(ws).Bedarfsgueter[14];
             e.Id = 14;
             e.BauFirst = 0;
             e.Preis = 9;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BGruppenFixture f;
        c.edit(f.ws);
        // The copy has to be taken before the round trip, which overwrites the data set with what
        // it reads.
        const TBGruppenData edited = Data(f.ws);
        TextList notes;
        EXPECT_TRUE(WriteReadWriteKeepsBytes(f, &notes));
        EXPECT_TRUE(notes.empty()) << notes.front();
        EXPECT_EQ(FirstDifference(edited, Data(f.ws)), "");
        // FirstDifference names the field for the message but goes through the fields one by one
        // by hand; the comparison of the whole data sets catches a field that it does not list.
        EXPECT_EQ(edited, Data(f.ws));
    }
}

TEST(BGruppenRoundTrip, OriginalsKeepTheirLength) {
    BGruppenFixture f;
    // Names registered by a read do not reach the originals.
    const std::string text = Replace(
        Replace(OriginalText(), "  Ware:       LEDER", "  Ware:       ZIMT"),
        "  Id:\t\tMAMORSTEIN\r\n  Preis:    4\r\n\r\n",
        "  Id:\t\tMAMORSTEIN\r\n  Preis:    4\r\n\r\n  Id:\t\tKOHLE\r\n  Preis:    -1\r\n\r\n");
    ASSERT_EQ(f.Read(text), TBGruppenLoad::Read);
    EXPECT_EQ(Data(f.ws).ErzExtraName, "KOHLE");
    // The read has changed the data set and registered ZIMT, and KOHLE above proves that it took
    // effect. In mode 1 none of this may show: the text must match the originals byte for byte,
    // whatever the workspace holds.
    f.ws.bgruppen.originalsMode = 1;
    EXPECT_EQ(BuildBGruppenText(f.ws.ForBGruppen()), OriginalText());
    EXPECT_EQ(OriginalText().size(), 12681u);
}

// ---------------------------------------------------------------------------------------------
// Properties: read -> write -> read keeps the data set, write -> read -> write the bytes.

// Hand-made files beside the written originals.
std::vector<std::string> FixtureTexts() {
    const std::string text = OriginalText();
    Workspace working;
    working.bgruppen.originalsMode = 0;
    std::vector<std::string> fixtures{text, BuildBGruppenText(working.ForBGruppen())};
    // Two new goods that lean on the reader's special cases: ZIMT names TEE before TEE has an
    // entry, gives its stage by a prefix, has the price -1 and a first bonus without climates, and
    // the price levels of TEE begin with an empty one.
    const std::string newGoods =
        Lines({"  Id:       ZIMT", "  IdSec:    TEE", "  BauFirst: INFRA_STUFE_2", "  Preis:    -1",
               "  Bonus:\t  3, ", "  Bonus:\t 12, NORD|POLAR", "", "  Id:       TEE",
               "  BauFirst: INFRA_EVER", "  BauLast:  INFRA_STUFE_5F", "  Preis:    14",
               "  PreisLevel: -1,7,8", ""});
    const std::string goodsEnd =
        "  Id:       HEILKRAEUTER\r\n  BauFirst: INFRA_STUFE_4C\r\n"
        "  Preis:    30\r\n\r\n";
    fixtures.push_back(Replace(text, goodsEnd, goodsEnd + newGoods));
    fixtures.push_back(
        Replace(Replace(Replace(text, "  Id:       WIRTSHAUS", "  Id:       SCHENKE"),
                        "  Ware:       SCHULE", "  Ware:       SCHENKE"),
                "  BauFirst: INFRA_STUFE_4E\r\n\r\n;--",
                "  BauFirst: INFRA_STUFE_4E\r\n\r\n  Id:       BRUNNEN\r\n  IdSec:    MARKT\r\n"
                "  BauFirst: INFRA_STUFE_3A\r\n  Preis:    -5\r\n\r\n  Id:       MARKT\r\n"
                "  BauFirst: INFRA_STUFE_3A\r\n\r\n;--"));
    fixtures.push_back(Replace(Replace(text, "  Preis:    41\r\n", "  Preis:    -1\r\n"),
                               "  Menge:      0.4\r\n", "  Menge:      0.333\r\n"));
    fixtures.push_back(
        Replace(text, "  Wissen:  INFRA_STUFE_2B, 20", "  Wissen:  INFRA_STUFE_5F, 1"));
    return fixtures;
}

TEST(BGruppenRoundTrip, FixturesReadBackTheSame) {
    for (const std::string& text : FixtureTexts()) {
        BGruppenFixture f;
        bool reads = false;
        EXPECT_TRUE(ReadWriteReadKeepsData(f, text, &reads));
        // A text that is refused or ends with an error counts as no violation, so without this
        // check a fixture that no longer reads would pass unnoticed.
        EXPECT_TRUE(reads);
    }
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    // What follows the last line end is kept as a line too, empty if the text ends with one:
    // \"a\\r\\nb\\r\\n\" gives a, b and an empty line. JoinLines therefore restores the exact
    // text, and the result has at least one line.
    lines.push_back(text.substr(from));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Values a user or a broken file might put behind a key.
const std::vector<std::string>& Tokens() {
    // Built once, at the first call, and handed out by reference. The list mixes values that fit
    // some key with ones that fit none: numbers in several notations, keys and section words where
    // a name belongs, comments, prefixes of stage names, and ALZ, which matches SALZ from its
    // second character.
    static const std::vector<std::string> tokens{"",
                                                 "-1",
                                                 "0",
                                                 "91",
                                                 "-5",
                                                 "999999",
                                                 "0.333",
                                                 "-0.004",
                                                 "12345.678",
                                                 "1e3",
                                                 "TABAK",
                                                 "ZIMT",
                                                 "ZIMT ROT",
                                                 "ALZ",
                                                 "Menge:",
                                                 "BauFirst:",
                                                 "Id:",
                                                 "Waffen",
                                                 "XBAUSTUFEN",
                                                 ";",
                                                 "; x",
                                                 "A",
                                                 "TABAKWAREN",
                                                 "KIRCHE",
                                                 "SCHENKE",
                                                 "INFRA_EVER",
                                                 "INFRA_STUFE_3",
                                                 "INFRA_STUFE_4C",
                                                 "NORD|DSCH",
                                                 "1,2,3",
                                                 " 5, STEPPE",
                                                 "TRUE",
                                                 "FALSE",
                                                 "HIGH",
                                                 "A_VERY_LONG_NAME_OF_A_THING"};
    return tokens;
}

std::string MutateFile(const std::string& text, std::mt19937& rng) {
    std::vector<std::string> lines = SplitLines(text);
    // Gives an index from 0 to n - 1. n must not be 0, as n - 1 would wrap around to the largest
    // size_t. The line list stays far from empty, since at most four steps run and a step removes
    // at most one line for good.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        const size_t at = pick(lines.size());
        // A reference into the vector, which an erase or an insert makes invalid. The cases that
        // change the number of lines therefore leave the switch without using it again.
        std::string& line = lines[at];
        switch (pick(6)) {
            case 0: {  // another value behind the key
                const size_t colon = line.find(':');
                if (colon != std::string::npos)
                    line = line.substr(0, colon + 1) + "    " + Tokens()[pick(Tokens().size())];
                break;
            }
            case 1:  // a line lost
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2:  // a line doubled
                // The inserted value is itself an element of the vector; std::vector::insert copes
                // with that when it takes a single value.
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
                break;
            case 3: {  // a block of lines moved elsewhere
                // Takes one to six lines, but no more than are left from here: with 100 lines and
                // at = 98, a wish for 5 gives 2.
                const size_t n = std::min<size_t>(1 + pick(6), lines.size() - at);
                std::vector<std::string> block(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                               lines.begin() + static_cast<std::ptrdiff_t>(at + n));
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at),
                            lines.begin() + static_cast<std::ptrdiff_t>(at + n));
                // Picked after the erase, when the list is shorter. The added 1 allows the place
                // behind the last line, and keeps the range valid even if the block was the whole
                // text.
                const size_t to = pick(lines.size() + 1);
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), block.begin(),
                             block.end());
                break;
            }
            case 4: {  // one byte changed
                static const std::string bytes = " \t:;,-.0159AZ_|\xFC";
                // An empty line has no byte to change, and pick(0) has no valid range.
                if (!line.empty())
                    line[pick(line.size())] = bytes[pick(bytes.size())];
                break;
            }
            default:  // a word appended
                line += (pick(2) ? " " : "") + Tokens()[pick(Tokens().size())];
                break;
        }
    }
    return JoinLines(lines);
}

TEST(BGruppenRoundTrip, MutatedFilesReadBackTheSame) {
    const std::vector<std::string> fixtures = FixtureTexts();
    // The fixed seed makes a failing file number repeatable. The numbers of mt19937 are laid down
    // by the C++ standard, those of uniform_int_distribution are not, so another standard library
    // may produce other files; the failing text is saved below for that reason too.
    std::mt19937 rng(20240613);
    int read = 0;
    constexpr int kFiles = 1000;
    BGruppenFixture f;
    for (int i = 0; i < kFiles; ++i) {
        const std::string text =
            MutateFile(fixtures[static_cast<size_t>(i) % fixtures.size()], rng);
        // The fixture is shared by the files, and a read adds to the name tables without emptying
        // them. Names of earlier files would soon fill the three free goods slots, and a later
        // result would depend on the files before it.
        Names(f.ws) = TBGruppenNameTables();  // as a fresh start of the program
        bool reads = false;
        const auto result = ReadWriteReadKeepsData(f, text, &reads);
        EXPECT_TRUE(result) << "file " << i;
        if (!result) {
            test::WriteFile(testing::TempDir() + "bgruppen-roundtrip-" + std::to_string(i) + ".dat",
                            text);
        }
        // Adds 1 for a text that was read and 0 for one that was refused or ended with an error,
        // where nothing was compared.
        read += reads;
    }
    // Most changes leave a readable file; the property must have been tried on them.
    EXPECT_GT(read, kFiles / 2);
}

// A data set changed at random within what reads, the grids and the reset can give it.
void MutateData(Workspace& ws, std::mt19937& rng) {
    // Both bounds are included here, unlike in the pick of MutateFile, so an array of n values
    // needs n - 1 as the upper one.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A quarter of the prices are -1 outright, which also marks a free slot; the others run from
    // -3 to 999 and can hit -1 as well.
    auto price = [&] { return pick(0, 3) == 0 ? -1 : pick(-3, 999); };
    static const std::vector<std::string> names{"",           "ZIMT",
                                                "TEE",        "TABAK",
                                                "ZIMT ROT",   "Menge:",
                                                "X",          "NAHRUNG",
                                                "KIRCHE",     "XWaffenX",
                                                ";KOMMENTAR", "SCHENKE",
                                                "MARKT",      "A_VERY_LONG_NAME_OF_",
                                                "BAUSTUFEN",  "GEWUERZ"};
    auto name = [&] {
        return names[static_cast<size_t>(pick(0, static_cast<int>(names.size()) - 1))];
    };
    auto quantity = [&] {
        static const float q[] = {0.4f, 1.0f, 0.333f, -0.004f, 12345.678f, 0.0f, 2.5f, 1e-7f};
        return q[pick(0, 7)];
    };
    TBGruppenData& d = Data(ws);
    TBGruppenNameTables& n = Names(ws);
    const int steps = pick(1, 12);
    for (int s = 0; s < steps; ++s) {
        switch (pick(0, 13)) {
            case 0:
                d.ErzPreis[static_cast<size_t>(pick(0, kErzSlots - 1))] = price();
                d.ErzExtraName = name();
                break;
            case 1:
                d.RohstoffPreis[static_cast<size_t>(pick(0, kRohstoffSlots - 1))] = price();
                break;
            case 2:
                d.BaumaterialPreis[static_cast<size_t>(pick(0, kBaumaterialSlots - 1))] = price();
                d.BaumaterialExtraName = name();
                break;
            case 3: {  // a goods entry: present ones stay a prefix of the list
                // The first count entries get their own index as Id and the rest -1, with 0 for an
                // empty list and kBedarfsgutSlots for a full one. A gap in the middle is something
                // that neither the reader nor the grids give.
                const int count = pick(0, kBedarfsgutSlots);
                for (int i = 0; i < kBedarfsgutSlots; ++i)
                    d.Bedarfsgueter[static_cast<size_t>(i)].Id = i < count ? i : -1;
                // The chosen entry may lie behind the present ones: with count 5 and entry 9 the
                // new values stand beside an Id of -1.
                auto& e = d.Bedarfsgueter[static_cast<size_t>(pick(0, kBedarfsgutSlots - 1))];
                e.Preis = price();
                // The upper ends go as far as the lookups do: 17 is what a goods name gets when
                // the table is full, and 31 is what the unknown stage name INFRA_STUFE_9Z gave in
                // the reader's tests.
                e.IdSec = pick(-1, 17);
                e.BauFirst = pick(-1, 31);
                e.BauLast = pick(-1, 31);
                e.BonusCount = pick(0, 2);
                e.Bonus1 = pick(-1, 120);
                e.Climates1 = static_cast<uint8_t>(pick(0, 63));
                e.Bonus2 = pick(-1, 120);
                e.Climates2 = static_cast<uint8_t>(pick(0, 63));
                e.PreisLevel = {pick(-1, 20), pick(-1, 20), pick(-1, 20)};
                break;
            }
            case 4:
                n.BedarfsgutNames[static_cast<size_t>(pick(kBuiltinBedarfsgueter, 16))] = name();
                break;
            case 5:
                // Leaves the built-in names alone and renames one of the free slots up to 16. A
                // building set by an earlier step keeps the Name it copied, which can then differ
                // from the table.
                n.InfrastrukturNames[static_cast<size_t>(pick(kBuiltinInfrastruktur, 16))] = name();
                break;
            case 6: {
                auto& e = d.Infrastruktur[static_cast<size_t>(pick(0, 14))];
                e.Id = pick(-1, 16);
                if (e.Id >= 0)
                    e.Name = n.InfrastrukturNames[static_cast<size_t>(e.Id)];
                e.IdSec = pick(-1, 17);
                e.BauFirst = pick(-1, 31);
                e.BauLast = pick(-1, 31);
                e.Preis = price();
                break;
            }
            case 7: {
                const int g = pick(0, kGruppen - 1);
                auto& grp = d.Gruppen[static_cast<size_t>(g)];
                // Both need lists have the same type, so the conditional yields the array itself
                // and need refers into the data set. With differing types it would be a copy, and
                // the changes would be lost.
                auto& need =
                    (pick(0, 1) ? grp.GoodsNeeds : grp.InfraNeeds)[static_cast<size_t>(pick(0, 9))];
                need.Id = pick(-1, 17);
                need.Menge = quantity();
                need.Priority = pick(-1, 3);
                need.Force = static_cast<uint8_t>(pick(0, 1));
                // Keeps the rule of the reader: a need that is not forced means Aufstieg, except
                // in the last group.
                need.Aufstieg = !need.Force && g < kGruppen - 1;
                break;
            }
            case 8: {
                auto& grp = d.Gruppen[static_cast<size_t>(pick(0, kGruppen - 1))];
                grp.Wohnmax = pick(-5, 2000);
                grp.BauFirst = pick(-1, 31);
                grp.BauLast = pick(-1, 31);
                grp.NoUpgrade = static_cast<uint8_t>(pick(0, 1));
                grp.NoDowngrade = static_cast<uint8_t>(pick(0, 1));
                break;
            }
            case 9: {
                auto& grp = d.Gruppen[static_cast<size_t>(pick(0, kGruppen - 1))];
                // Chooses each table with the same chance: one third for NahrungTab, and half of
                // the remaining two thirds for each of the other two.
                auto& tab = pick(0, 2) == 0   ? grp.NahrungTab
                            : pick(0, 1) == 0 ? grp.BedarfTab
                                              : grp.InfraTab;
                tab[static_cast<size_t>(pick(0, kTabValues - 1))] = pick(-20, 20);
                grp.VermehrTab[static_cast<size_t>(pick(0, kVermehrValues - 1))] = quantity();
                break;
            }
            case 10:
                d.WissenStufe[static_cast<size_t>(pick(0, kWissenSlots - 1))] = pick(-1, 31);
                d.WissenWert[static_cast<size_t>(pick(0, kWissenSlots - 1))] = pick(-1, 999);
                break;
            case 11:
                // The range goes beyond 65535, so a value kept in 16 bits on the way would come
                // back changed.
                d.StufenWert[static_cast<size_t>(pick(0, kStufenSlots - 1))] = pick(-1, 70000);
                d.WaffenPreis[static_cast<size_t>(pick(0, kWaffenSlots - 1))] = price();
                break;
            case 12:
                // May come at any step and takes back data changed before it, so the steps that
                // follow work on a freshly reset data set.
                ResetBGruppenData(ws.ForBGruppen(), pick(0, 1) == 1);
                break;
            default: {  // the grids' reading of an empty need slot
                auto& grp = d.Gruppen[static_cast<size_t>(pick(0, kGruppen - 1))];
                grp.GoodsNeeds[static_cast<size_t>(pick(0, 9))].Id = -1;
                break;
            }
        }
    }
}

TEST(BGruppenRoundTrip, MutatedDataSetsWriteTheSameBytes) {
    std::mt19937 rng(7);
    BGruppenFixture f;
    for (int i = 0; i < 500; ++i) {
        // Names and data both start anew, so a failure depends on this data set and the state of
        // the generator, not on what the last read left in the shared fixture.
        Names(f.ws) = TBGruppenNameTables();  // as a fresh start of the program
        Data(f.ws) = BGruppenOriginals();
        MutateData(f.ws, rng);
        // The notes are not looked at: names such as ZIMT ROT or Menge: are kept out of the file
        // with a note, and the data read back may then differ from what was written. What must
        // hold is that the second writing repeats the bytes of the first.
        EXPECT_TRUE(WriteReadWriteKeepsBytes(f)) << "data set " << i;
    }
}

}  // namespace
}  // namespace gw

/*
 * Tests what the BGruppen.dat reader makes of whole files and of single values, mostly by
 * replacing a few lines in the text written for the originals and reading the result through a
 * BGruppenFixture. A read fills the data set, name tables, memo and grids of the fixture's
 * workspace, and the writer then works from that same workspace, so the tests look at the outcome
 * before the next read or write changes it. Damaged and overfull files are also written out again
 * and read back, since bad input must still leave data that gives a readable file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Errors.h"
#include "session/Workspace.h"
#include "tests/bgruppen/BGruppenTestSupport.h"

namespace gw {
namespace {

using test::BGruppenFixture;
using test::Contains;
using test::Lines;
using test::OriginalText;
using test::Replace;
using test::ReplaceAll;

TEST(BGruppenReader, RoundTripKeepsDataAndBytes) {
    BGruppenFixture f;
    // Saving the originals, as the "BGruppen.dat mit Originaleinstellungen erzeugen" button.
    SaveBGruppenFile(f.ws.ForBGruppen(), f.dir / "orig.dat", 1);
    const std::string original = test::ReadFile(f.dir / "orig.dat");
    ASSERT_EQ(original.size(), 12681u);

    ASSERT_EQ(LoadBGruppenFile(f.ws.ForBGruppen(), f.dir / "orig.dat"), TBGruppenLoad::Read);
    // A fresh fixture stands at originalsMode 1, as the refused files below show; a successful
    // read switches to the data that was read.
    EXPECT_EQ(f.ws.bgruppen.originalsMode, 0);
    EXPECT_EQ(f.ws.bgruppen.data, BGruppenOriginals());
    EXPECT_TRUE(f.ws.bgruppen.BGruppenMemo.empty());
    EXPECT_EQ(f.ws.bgruppen.grids.InfrastrukturGrid.Cell(5, 12), "BIBLIOTHEK");  // mode 0 fill

    const std::string once = BuildBGruppenText(f.ws.ForBGruppen());
    ASSERT_EQ(f.Read(once, "once.dat"), TBGruppenLoad::Read);
    EXPECT_EQ(BuildBGruppenText(f.ws.ForBGruppen()), once);
}

TEST(BGruppenReader, LookupName) {
    // The calls share one table and their order counts. Unknown goods names take the free slots
    // behind the 14 built-in ones: ZIMT gets 14, the long name 15, cut from 26 characters to 20,
    // and TEE 16. That was the last slot, so KAFFEE gets 17, which is no valid index into the
    // table.
    TBGruppenNameTables names;
    EXPECT_EQ(LookupName(names, "INFRA_STUFE_1", kStufenKind), 1);  // a prefix matches
    EXPECT_EQ(LookupName(names, "ALZ", kBedarfsgutKind), 4);        // from the second character
    EXPECT_EQ(LookupName(names, "INFRA_STUFE_9Z", kStufenKind), 31);
    EXPECT_EQ(LookupName(names, "ZIMT", kBedarfsgutKind), 14);
    EXPECT_EQ(names.BedarfsgutNames[14], "ZIMT");
    EXPECT_EQ(LookupName(names, "ZIMT", kBedarfsgutKind), 14);
    EXPECT_EQ(LookupName(names, "A_VERY_LONG_NAME_OF_A_GOOD", kBedarfsgutKind), 15);
    EXPECT_EQ(names.BedarfsgutNames[15], "A_VERY_LONG_NAME_OF_");
    EXPECT_EQ(LookupName(names, "TEE", kBedarfsgutKind), 16);
    EXPECT_EQ(LookupName(names, "KAFFEE", kBedarfsgutKind), 17);  // table full
}

TEST(BGruppenReader, ValueReaders) {
    BGruppenFixture f;
    const std::string text =
        "[BGRUPPE]\r\n  Preis:\r\nWORD rest\r\n  Bonus:\t 15, POLAR\r\n  Ware: A B";
    f.Read(text);
    // The value readers take the offset of a key in the text that was read last, so offsets found
    // in the local copy hold as long as that text is the loaded one.
    const int32_t preis = static_cast<int32_t>(text.find("Preis:"));
    EXPECT_EQ(ReadValue(f.ws.ForBGruppen(), preis, false),
              "WORD rest");  // an empty value takes the next line
    EXPECT_EQ(ReadValue(f.ws.ForBGruppen(), preis, true), "WORD");
    EXPECT_EQ(ReadValueToComma(f.ws.ForBGruppen(), static_cast<int32_t>(text.find("Bonus:"))),
              "15");
    EXPECT_EQ(ReadValue(f.ws.ForBGruppen(), static_cast<int32_t>(text.find("Ware:")), false),
              "A B");  // EOF

    // A shorter file read later never shows the rest of the earlier one.
    f.Read("[BGRUPPE]\r\n  Ware:", "short.dat");
    // Offset 13 is where Ware: starts: 9 characters of [BGRUPPE], 2 of the line end and 2 blanks.
    // In the longer text Preis: stood at the same offset, so a leftover of that text would turn up
    // here.
    EXPECT_EQ(ReadValue(f.ws.ForBGruppen(), 13, false), "");
    EXPECT_EQ(ReadValueToComma(f.ws.ForBGruppen(), 13), "");
}

TEST(BGruppenReader, FileWithoutBGruppeIsRefused) {
    BGruppenFixture f;
    // The originals have 15 in this place. The 77 shows that a refused file is turned away before
    // the data set is reset.
    f.ws.bgruppen.data.ErzPreis[0] = 77;
    // The second text ends two characters short of the complete [BGRUPPE], so the search has to
    // fail right at the end of the text.
    for (std::string_view text : {std::string_view(""), std::string_view("[WAREN]\r\n[BGRUPP")}) {
        EXPECT_EQ(f.Read(text), TBGruppenLoad::NotBGruppen);
        ASSERT_FALSE(f.host.messages.empty());
        EXPECT_EQ(f.host.messages.back(), test::MainLine(495));
    }
    EXPECT_EQ(f.ws.bgruppen.originalsMode, 1);
    EXPECT_EQ(f.ws.bgruppen.data.ErzPreis[0], 77);
}

TEST(BGruppenReader, SpecialKeysAndNames) {
    BGruppenFixture f;
    std::string text = OriginalText();
    // Pioniere: NoDowngrade commented out; Siedler: a commented-out NoUpgrade still counts.
    text = Replace(text, "  NoDowngrade: TRUE", ";  NoDowngrade: TRUE");
    text = Replace(text, "  BauLast:    INFRA_STUFE_2G\r\n",
                   "  BauLast:    INFRA_STUFE_2G\r\n;  NoUpgrade:  TRUE\r\n");
    // A stage given by a prefix, two unknown goods names in needs.
    text = Replace(text, "  BauFirst:   INFRA_STUFE_2A", "  BauFirst:   INFRA_STUFE_2");
    text = Replace(text, "  Ware:       LEDER", "  Ware:       ZIMT");
    // The call before has used up the LEDER of the Pioniere, so the same search now hits that of
    // the Siedler. Both needs must get the index 14: the comment behind the name is cut off and
    // ZIMT is registered once.
    text = Replace(text, "  Ware:       LEDER", "  Ware:       ZIMT    ; new");
    ASSERT_EQ(f.Read(text), TBGruppenLoad::Read);
    const auto& g = f.ws.bgruppen.data.Gruppen;
    EXPECT_EQ(g[0].NoDowngrade, 0);
    EXPECT_EQ(g[1].NoUpgrade, 1);
    // INFRA_STUFE_2 is the beginning of several stage names, and the first of them, index 4, is
    // taken.
    EXPECT_EQ(g[1].BauFirst, 4);
    EXPECT_EQ(g[0].GoodsNeeds[1].Id, 14);
    EXPECT_EQ(g[1].GoodsNeeds[1].Id, 14);
    EXPECT_EQ(f.ws.bgruppen.names.BedarfsgutNames[14], "ZIMT");
    // Force FALSE means Aufstieg, except for the Aristokraten.
    EXPECT_EQ(g[0].GoodsNeeds[2].Aufstieg, 1);
    EXPECT_EQ(g[4].GoodsNeeds[2].Force, 0);
    EXPECT_EQ(g[4].GoodsNeeds[2].Aufstieg, 0);
    // The new name is written and read back.
    f.ws.bgruppen.BGruppenMemo.clear();
    EXPECT_NE(BuildBGruppenText(f.ws.ForBGruppen()).find("  Ware:       ZIMT\r\n"),
              std::string::npos);
    EXPECT_TRUE(f.ws.bgruppen.BGruppenMemo.empty());
}

TEST(BGruppenReader, ConversionErrorKeepsWhatWasRead) {
    BGruppenFixture f;
    const std::string text = OriginalText();
    // A good file first puts 17 into the data set and the grid. After the failed read below, 18 in
    // the data set and 17 in the grid show how far that read came: prices are stored one by one,
    // the grids are not refilled.
    ASSERT_EQ(f.Read(Replace(text, "  Preis:    15\r\n", "  Preis:    17\r\n")),
              TBGruppenLoad::Read);
    EXPECT_EQ(f.ws.bgruppen.grids.ErzGrid.Cell(2, 1), "17");

    std::string bad = Replace(text, "  Preis:    15\r\n", "  Preis:    18\r\n");
    bad = Replace(bad, "  Preis:    50\r\n", "  Preis:    5O ; gold\r\n");
    try {
        f.Read(bad, "bad.dat");
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("\"5O ; gold\" is an invalid integer"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(f.ws.bgruppen.originalsMode, 0);
    EXPECT_EQ(f.ws.bgruppen.data.ErzPreis[0], 18);
    EXPECT_EQ(f.ws.bgruppen.data.ErzPreis[1], 50);            // the reset value
    EXPECT_EQ(f.ws.bgruppen.data.Bedarfsgueter[0].Id, -1);    // not reached
    EXPECT_EQ(f.ws.bgruppen.grids.ErzGrid.Cell(2, 1), "17");  // grids keep the earlier file
}

// Entries the data set has no room or no name for are dropped with a memo line, and the
// written file stays readable.
TEST(BGruppenReader, OpenPointsLeaveANoteAndAValidFile) {
    const std::string text = OriginalText();
    std::string needs = "";
    for (int i = 0; i < 11; ++i)
        needs += Lines({"  Ware:       SALZ", "  Menge:      " + std::to_string(i + 1),
                        "  Priority:   LOW", "  Force:      TRUE", ""});
    // Cutting at PELZE and going on at the next ruler line drops the last two goods, PELZE and
    // HEILKRAEUTER, while the sections behind them stay in the file.
    const std::string pelzeOn = text.substr(text.find("  Id:       PELZE"));
    const std::string goodsEnd = pelzeOn.substr(pelzeOn.find(";=="));
    const std::string aristokraten = text.substr(text.rfind(";===", text.find("ARISTOKRATEN")));
    const std::string sixth =
        aristokraten.substr(0, aristokraten.find(";----------------------------------"));

    struct Case {
        const char* name;
        std::string text;
        const char* note;
        std::function<void(const Workspace&, const std::string& written)> check;
    };
    const std::vector<Case> cases{
        {"fewer goods entries", text.substr(0, text.find("  Id:       PELZE")) + goodsEnd,
         "left empty: PELZE, HEILKRAEUTER",
         [](const Workspace& ws, const std::string& written) {
             EXPECT_EQ(ws.bgruppen.data.Bedarfsgueter[12].Preis, -1);
             EXPECT_EQ(written.find("PELZE"), std::string::npos);
         }},
        {"eleven goods needs",
         Replace(text,
                 ";--------Bed\xFC"
                 "rfnisse---------\r\n\r\n",
                 ";--------Bed\xFC"
                 "rfnisse---------\r\n\r\n" +
                     needs),
         "PIONIER Ware: more than 10 needs",
         [](const Workspace& ws, const std::string&) {
             // The eleven needs have the quantities 1 to 11, so a 10 in the last slot proves that
             // the first ten were kept in order. The surplus one must not run on into the
             // infrastructure needs.
             const auto& p = ws.bgruppen.data.Gruppen[0];
             EXPECT_FLOAT_EQ(p.GoodsNeeds[9].Menge, 10.0f);
             EXPECT_EQ(p.InfraNeeds[0].Id, 0);  // WIRTSHAUS, not the eleventh SALZ
             EXPECT_EQ(p.InfraNeeds[1].Id, 1);
         }},
        {"six groups",
         Replace(text, "\r\n;----------------------------------------",
                 "\r\n" + sixth + ";----------------------------------------", 1),
         "More than five population groups",
         [](const Workspace& ws, const std::string&) {
             EXPECT_EQ(ws.bgruppen.data.Gruppen[4], BGruppenOriginals().Gruppen[4]);
         }},
        {"extra infrastructure",
         Replace(text, "  BauFirst: INFRA_STUFE_4E\r\n\r\n;--",
                 "  BauFirst: INFRA_STUFE_4E\r\n\r\n"
                 "  Id:       BRUNNEN\r\n  IdSec:    MARKT\r\n  BauFirst: INFRA_STUFE_3A\r\n\r\n"
                 "  Id:       TURM\r\n  BauFirst: INFRA_STUFE_3A\r\n\r\n"
                 "  Id:       MARKT\r\n  BauFirst: INFRA_STUFE_3A\r\n\r\n;--"),
         nullptr,
         [](const Workspace& ws, const std::string& written) {
             // BRUNNEN names MARKT before MARKT has an entry of its own, and both must end up with
             // the same name index. The names are compared through the table because the place of
             // an entry and the index of its name need not agree.
             const auto& infra = ws.bgruppen.data.Infrastruktur;
             const auto& names = ws.bgruppen.names.InfrastrukturNames;
             EXPECT_EQ(names[static_cast<size_t>(infra[12].Id)], "BRUNNEN");
             EXPECT_EQ(names[static_cast<size_t>(infra[12].IdSec)], "MARKT");
             EXPECT_EQ(names[static_cast<size_t>(infra[13].Id)], "TURM");
             EXPECT_EQ(infra[14].Id, infra[12].IdSec);
             EXPECT_NE(written.find("  Id:       TURM\r\n"), std::string::npos);
             EXPECT_NE(written.find("  Id:       BRUNNEN\r\n  IdSec:    MARKT\r\n"),
                       std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BGruppenFixture f;
        ASSERT_EQ(f.Read(c.text), TBGruppenLoad::Read);
        if (c.note) {
            EXPECT_TRUE(Contains(f.ws.bgruppen.BGruppenMemo, c.note))
                << f.ws.bgruppen.BGruppenMemo.size();
        }
        const std::string written = BuildBGruppenText(f.ws.ForBGruppen());
        if (c.check)
            c.check(f.ws, written);
        f.ws.bgruppen.BGruppenMemo.clear();
        ASSERT_EQ(f.Read(written, "again.dat"), TBGruppenLoad::Read);
        EXPECT_FALSE(Contains(f.ws.bgruppen.BGruppenMemo, "Not written"));
    }
}

// Corrupted variants of the original file: each ends with a conversion error or reads, never
// crashes or hangs, and whatever the data set holds afterwards is written as a readable file.
TEST(BGruppenReader, CorruptedVariants) {
    const std::string text = OriginalText();
    const std::string nahrung = "  NahrungTab: -2,-2,-2,-2,-1,-1,-1,-1,0,0,0,0,0,0,1,1,2,2,2,2,2";
    std::string junk;
    uint32_t seed = 12345;
    // The seed is fixed and the unsigned product wraps at 32 bits, so the junk is the same on
    // every run. The shift leaves 9 bits, of which the cast to char keeps the low 8.
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>(seed >> 23);
    }
    // Without the section word the junk would be refused as NotBGruppen, and none of it would be
    // parsed.
    junk.insert(3000, "[BGRUPPE]");

    struct Case {
        const char* name;
        std::string text;
        const char* error;  // a part of the conversion error, or nullptr when the file reads
    };
    // Some cuts are counted. The NahrungTab line loses its last two characters, \",2\", which
    // leaves 20 of 21 values. \"INFRA_STUFE_4C, 90\" has 18 characters: keeping 17 ends the file
    // in \", 9\", still a number, while keeping 16 ends it behind the comma and blank with an
    // empty value. The long junk value has 1048576 letters, and the message must shorten it.
    const std::vector<Case> cases{
        {"letters in a price", Replace(text, "  Preis:    15\r\n", "  Preis:    1S\r\n"),
         "\"1S\" is an invalid integer"},
        {"comment behind a price", Replace(text, "  Preis:    45\r\n", "  Preis:    45 ; x\r\n"),
         "\"45 ; x\""},
        {"overflowing price", Replace(text, "  Preis:    15\r\n", "  Preis:    99999999999\r\n"),
         "invalid integer"},
        {"short table", Replace(text, nahrung, nahrung.substr(0, nahrung.size() - 2)),
         "fewer than 21 values"},
        {"blank behind a table", Replace(text, nahrung, nahrung + " "), "\"2 \""},
        {"letters in VermehrTab", Replace(text, "-0.25,-0.15,0,0.2,0.5", "-0.25,-0.15,0,O.2,0.5"),
         "\"O.2\" is an invalid floating point number"},
        {"short VermehrTab", Replace(text, "-0.25,-0.15,0,0.2,0.5", "-0.25,-0.15,0,0.2"),
         "fewer than 5 values"},
        {"missing Wohnmax", Replace(text, "  Wohnmax:    8\r\n", ""), "\"PIONIER\""},
        {"long junk value",
         Replace(text, "  Preis:    15\r\n", "  Preis:    " + std::string(1 << 20, 'A') + "\r\n"),
         "AAAA...\" is an invalid integer"},
        {"file ends in the last value", text.substr(0, text.find("INFRA_STUFE_4C, 90") + 17),
         nullptr},
        {"file ends behind the last comma", text.substr(0, text.find("INFRA_STUFE_4C, 90") + 16),
         "\"\" is an invalid integer"},
        {"file ends in a table line", text.substr(0, text.find(nahrung) + 30), nullptr},
        {"missing [BAUSTUFEN]", Replace(text, "[BAUSTUFEN]", "[STUFEN]"), nullptr},
        {"missing Rohstoffe word", Replace(text, ";  Rohstoffe", ";  Rohwaren"), nullptr},
        {"missing Preis of an ore", Replace(text, "  Preis:    15\r\n", ""), nullptr},
        {"only [BGRUPPE]", "[BGRUPPE]", nullptr},
        {"keys without values", "[BGRUPPE]\r\nBGruppeNr:Wohnmax:BauFirst:Nahrung\r\n[BAUSTUFEN]",
         "\"[BAUSTUFEN]\" is an invalid integer"},
        {"binary junk", junk, ""},
        {"CR only", ReplaceAll(text, "\r\n", "\r"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BGruppenFixture f;
        try {
            ASSERT_EQ(f.Read(c.text), TBGruppenLoad::Read);
            // An empty error text accepts both outcomes: a read without error passes here, and in
            // the handler the empty text is found in whatever message comes. The binary junk
            // relies on this.
            if (c.error && *c.error)
                ADD_FAILURE() << "read without error";
        } catch (const ConversionError& e) {
            if (!c.error)
                ADD_FAILURE() << e.what();
            else
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // Holds after a conversion error as well as after a full read, so the writer below works
        // on what the data set got and not on the originals.
        EXPECT_EQ(f.ws.bgruppen.originalsMode, 0);
        const std::string written = BuildBGruppenText(f.ws.ForBGruppen());
        EXPECT_NO_THROW(EXPECT_EQ(f.Read(written, "again.dat"), TBGruppenLoad::Read));
    }
}

}  // namespace
}  // namespace gw

/*
 * Checks the text that BuildBGruppenText makes from a fresh Workspace against fixed sizes and
 * excerpts. The first test builds twice from one workspace, switching originalsMode in between,
 * and shows that the two results differ by a single blank. The second searches one build for
 * excerpts from its head, goods, groups and end, which pin blanks, tabs and line ends as well as
 * values.
 */
#include <gtest/gtest.h>

#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "session/Workspace.h"
#include "tests/bgruppen/BGruppenTestSupport.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::Lines;

TEST(BGruppenWriter, OriginalsAndStartupDataDifferOnlyInKaufleuteInfraTabBlank) {
    Workspace ws;
    ws.bgruppen.originalsMode = 1;
    const std::string originals = BuildBGruppenText(ws.ForBGruppen());
    EXPECT_EQ(originals.size(), 12681u);
    EXPECT_EQ(ws.files.writePos, 12681);

    // The same workspace is used again, so the size below also shows that the second build starts
    // a new text instead of appending to the first.
    ws.bgruppen.originalsMode = 0;
    const std::string working = BuildBGruppenText(ws.ForBGruppen());
    ASSERT_EQ(working.size(), 12680u);
    const std::string kaufleute = "  InfraTab:   -2,-2,-2,-1,-1,-1, 0, 0,";
    // The Pioniere row starts with the same characters but goes on with "0,0,0,1" and no blank, so
    // the tail is needed to land on the Kaufleute row.
    const size_t at = originals.find(kaufleute + " 0,0,1,1,1,2");
    ASSERT_NE(at, std::string::npos);
    // The texts agree up to this row, so the offset found in originals holds for working too. The
    // length is 38 + 11 = 49: the prefix plus the tail without its leading blank.
    EXPECT_EQ(working.compare(at, kaufleute.size() + 11, kaufleute + "0,0,1,1,1,2"), 0);
    // Putting the blank back 38 characters into the row must give originals exactly, which rules
    // out a second difference anywhere else.
    std::string patched = working;
    patched.insert(at + kaufleute.size(), 1, ' ');
    EXPECT_EQ(patched, originals);
    EXPECT_TRUE(ws.bgruppen.BGruppenMemo.empty());
}

TEST(BGruppenWriter, OriginalTextPieces) {
    Workspace ws;
    const std::string text = BuildBGruppenText(ws.ForBGruppen());
    const std::string frame = ";" + std::string(38, '=');
    // Head and the first ore.
    EXPECT_EQ(text.substr(0, 80), Lines({"", "[WAREN]", "", frame, ";  Erze", frame, "",
                                         "  Id:\t\tEISENERZ", "  Preis:    15"})
                                      .substr(0, 80));
    // The first goods entry.
    EXPECT_NE(text.find(Lines({";  Bedarfsg\xFCter", frame, "", "  Id:       NAHRUNG",
                               "  BauFirst: INFRA_EVER", "  Preis:    45",
                               "  Bonus:\t  5, STEPPE|PRAERIE|DSCHUNGEL", ""})),
              std::string::npos);
    // The dotted line follows slot 11 (WEIN).
    EXPECT_NE(text.find(Lines({"  Id:       WEIN", "  BauFirst: INFRA_STUFE_4C", "  Preis:    70",
                               "  PreisLevel: 0,5,5", "", "; . . . . . . . . . . . . . . . ;", "",
                               "  Id:       PELZE"})),
              std::string::npos);
    // Pioniere head and tables.
    EXPECT_NE(text.find(Lines(
                  {frame, "  BGruppeNr:  PIONIER", "  Wohnmax:    8", "  BauFirst:   INFRA_EVER",
                   "  BauLast:    INFRA_STUFE_1C", "  NoDowngrade: TRUE",
                   "  NahrungTab: -2,-2,-2,-2,-1,-1,-1,-1,0,0,0,0,0,0,1,1,2,2,2,2,2",
                   "  BedarfTab:   1, 1, 1, 1, 1, 1, 1, 1,1,2,2,2,2,2,2,2,2,2,2,2,2",
                   "  InfraTab:   -2,-2,-2,-1,-1,-1, 0, 0,0,0,0,1,1,2,2,2,2,2,2,2,2",
                   "  VermehrTab: -0.25,-0.15,0,0.2,0.5", frame, "",
                   ";--------Bed\xFCrfnisse---------", "", "  Ware:       NAHRUNG",
                   "  Menge:      1.0", "  Priority:   HIGH", "  Force:      TRUE", ""})),
              std::string::npos);
    // A need with Aufstieg: four blanks before the comment, a TAB for SEIDESTOFFE only.
    EXPECT_NE(text.find(Lines({"  Ware:       STOFFE    ; Aufstieg !!", "  Menge:      0.4",
                               "  Priority:   LOW", "  Force:      FALSE"})),
              std::string::npos);
    // The \r\n in the literal also pins that nothing follows the remark on its line.
    EXPECT_NE(text.find("  Ware:       SEIDESTOFFE\t; Aufstieg !!\r\n"), std::string::npos);
    EXPECT_NE(text.find("  Ware:       WIRTSHAUS    ; Aufstieg !!\r\n"), std::string::npos);
    // Siedler has neither NoUpgrade nor NoDowngrade.
    EXPECT_NE(text.find("  BauLast:    INFRA_STUFE_2G\r\n  NahrungTab: "), std::string::npos);
    // The end.
    const std::string end = Lines({"  Wissen:  INFRA_STUFE_3D, 70", "  Wissen:  INFRA_STUFE_4C, 90",
                                   "", ";" + std::string(70, '-') + ";", "", "[END]", ""});
    EXPECT_TRUE(text.ends_with(end));
}

}  // namespace
}  // namespace gw

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "core/Errors.h"
#include "core/MessageCatalogue.h"
#include "core/Text.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::ResourceDir;
using test::TempDir;
using test::WriteFile;

const char* const kSmallCatalogue =
    "# comment\r\n"
    "en: Cannot write file %1: %2\r\n"
    "de: Die Datei %1 lässt sich nicht schreiben: %2\r\n"
    "\n"
    "en: Cannot write file %1: it is read-only\n"
    "de: Die Datei %1 ist schreibgeschützt\n"
    "en: Permission denied\n"
    "de: Keine Berechtigung\n"
    "en: Item %1 (ENTRY at position %2): %3\n"
    "de: Objekt %1 (ENTRY an Position %2): %3\n"
    "en: %1 at position %2 runs past the end\n"
    "de: %1 an Position %2 reicht über das Ende\n"
    "en: Block %1 of %2 x %3 pixels\n"
    "de: %2 × %3 Pixel in Block %1\n"
    "en: Save them before %1?\\nReally?\n"
    "de: Vor dem %1 speichern?\\nWirklich?\n";

TEST(MessageCatalogue, LocalizeFillsTheVariablePartsAndFallsBackToEnglish) {
    const TMessageCatalogue cat = TMessageCatalogue::Parse(kSmallCatalogue);
    ASSERT_TRUE(cat.Problems().empty()) << cat.Problems().front();
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        // Variable parts keep their bytes, UTF-8 and separators included.
        {"Cannot write file /tmp/Grüße/a.png: No space",
         "Die Datei /tmp/Grüße/a.png lässt sich nicht schreiben: No space"},
        // The more specific entry wins over the general one.
        {"Cannot write file x.txt: it is read-only", "Die Datei x.txt ist schreibgeschützt"},
        // A variable part that is a catalogue message is translated as well.
        {"Cannot write file x.txt: Permission denied",
         "Die Datei x.txt lässt sich nicht schreiben: Keine Berechtigung"},
        // The longest fixed beginning wins, and the inner message is looked up again.
        {"Item 5 (ENTRY at position 10): HAEUSER at position 20 runs past the end",
         "Objekt 5 (ENTRY an Position 10): HAEUSER an Position 20 reicht über das Ende"},
        // The German form may order the parts differently.
        {"Block 7 of 32 x 16 pixels", "32 × 16 Pixel in Block 7"},
        // Line breaks written as \n in the file.
        {"Save them before closing?\nReally?", "Vor dem closing speichern?\nWirklich?"},
        // An empty variable part is still a match.
        {"Cannot write file : Permission denied",
         "Die Datei  lässt sich nicht schreiben: Keine Berechtigung"},
        // No entry: the message stays English; so does a prefix or a part of an entry.
        {"Range check error: zoom level 3", "Range check error: zoom level 3"},
        {"Cannot write file", "Cannot write file"},
        {"Permission denied!", "Permission denied!"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat.Localize(c.message), c.shown) << c.message;
    EXPECT_EQ(cat.Translate("Cannot write file %1: %2"),
              "Die Datei %1 lässt sich nicht schreiben: %2");
    EXPECT_EQ(cat.Translate("Cannot write file"), "");
}

TEST(MessageCatalogue, HostileMessagesStayAsTheyAre) {
    const TMessageCatalogue cat = TMessageCatalogue::Parse(
        "en: %1 at %2 at %3 at %4 on %5 end\n"
        "de: %1 bei %2 bei %3 bei %4 auf %5 Ende\n");
    ASSERT_TRUE(cat.Problems().empty());
    EXPECT_EQ(cat.Localize("a at b at c at d on e end"), "a bei b bei c bei d auf e Ende");
    // Hundreds of separators and no match: trying every way to split them would take years.
    std::string many;
    for (int i = 0; i < 800; ++i)
        many += "x at ";
    many += "y end";
    EXPECT_EQ(cat.Localize(many), many);
    // A very long message is not matched at all.
    const std::string longOne = "a at b at c at " + std::string(100000, 'x') + " on e end";
    EXPECT_EQ(cat.Localize(longOne), longOne);
}

TEST(MessageCatalogue, LinesThatDoNotFitAreReportedAndSkipped) {
    struct Case {
        const char* text;
        size_t problems;
        size_t entries;
    };
    const Case cases[] = {
        {"en: One %1 two\nde: Eins %1 zwei\n", 0, 1},
        {"en: One %1 two\n", 1, 0},                           // no German line
        {"de: Eins\n", 1, 0},                                 // no English line
        {"en: One %1 two\nen: Three\nde: Drei\n", 1, 1},      // the first has no German line
        {"en: One %1 two\nde: Eins zwei\n", 1, 0},            // placeholder lost
        {"en: One %1 two\nde: Eins %1 %2 zwei\n", 1, 0},      // placeholder added
        {"en: One %1%2 two\nde: Eins %1%2 zwei\n", 1, 0},     // no text between placeholders
        {"en: %1 %2\nde: %2 %1\n", 1, 0},                     // nothing to recognise it by
        {"en: One %1 %1\nde: Eins %1 %1\n", 1, 0},            // a placeholder twice
        {"en: K\xE4se %1\nde: K\xE4se %1\n", 1, 0},           // not UTF-8
        {"One\n", 1, 0},                                      // neither en: nor de:
        {"en: 100% %1 sure\nde: %1 zu 100% sicher\n", 0, 1},  // a lone % is text
    };
    for (const Case& c : cases) {
        const TMessageCatalogue cat = TMessageCatalogue::Parse(c.text);
        EXPECT_EQ(cat.Problems().size(), c.problems) << c.text;
        EXPECT_EQ(cat.Entries().size(), c.entries) << c.text;
    }
    // A later entry for the same English text replaces the earlier one.
    const TMessageCatalogue twice =
        TMessageCatalogue::Parse("en: Hello %1\nde: Hallo %1\nen: Hello %1\nde: Servus %1\n");
    EXPECT_EQ(twice.Localize("Hello Welt"), "Servus Welt");
    // No catalogue file: every message stays English.
    TempDir dir;
    EXPECT_TRUE(TMessageCatalogue::Load(dir.path() / "missing.txt").Empty());
}

TMessageCatalogue Shipped() {
    return TMessageCatalogue::Load(ResourceDir() / kMessageCatalogueFile);
}

TEST(MessageCatalogue, ShippedCatalogueIsCleanAndKeepsEveryPlaceholder) {
    const TMessageCatalogue cat = Shipped();
    ASSERT_FALSE(cat.Empty());
    for (const std::string& p : cat.Problems())
        ADD_FAILURE() << p;
    for (const auto& e : cat.Entries()) {
        // A message built from the template with recognisable parts comes out German, with
        // each part exactly once.
        const std::vector<int> numbers = MessagePlaceholders(e.english);
        std::vector<std::string> parts;
        for (int i = 1;
             i <= (numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end())); ++i)
            parts.push_back("<part" + std::to_string(i) + ">");
        const std::string shown = cat.Localize(FillMessage(e.english, parts));
        EXPECT_EQ(shown, FillMessage(e.german, parts)) << e.english;
        for (int n : numbers) {
            const std::string part = parts[static_cast<size_t>(n - 1)];
            EXPECT_EQ(shown.find(part), shown.rfind(part)) << e.english;
            EXPECT_NE(shown.find(part), std::string::npos) << e.english;
        }
        EXPECT_NE(e.german, e.english);
    }
}

// The errors the core really raises, as the windows show them.
TEST(MessageCatalogue, ShippedCatalogueTranslatesTheCoresFileErrors) {
    const TMessageCatalogue cat = Shipped();
    TempDir dir;
    WriteFile(dir.path() / "file", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    const std::string missing = PathToUtf8(dir.path() / "missing" / "a.txt");
    struct Case {
        std::function<void()> action;
        std::string shown;
    };
    const Case cases[] = {
        {[&] { WriteFileAtomically(dir.path() / "missing" / "a.txt", "x"); },
         "Im Ordner von " + missing +
             " lässt sich keine Datei anlegen: Datei oder Verzeichnis nicht gefunden"},
        {[&] { ReadInputFile(dir.path() / "missing" / "a.txt"); },
         "Die Datei " + missing + " lässt sich nicht lesen: Datei oder Verzeichnis nicht gefunden"},
        {[&] { ReadInputFile(dir.path() / "folder"); },
         "Die Datei " + PathToUtf8(dir.path() / "folder") +
             " lässt sich nicht lesen: das ist ein Verzeichnis, keine gewöhnliche Datei"},
        {[&] { WriteFileAtomically(dir.path() / "folder", "x"); },
         "Die Datei " + PathToUtf8(dir.path() / "folder") +
             " lässt sich nicht schreiben: das ist ein Verzeichnis, keine gewöhnliche Datei"},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << "no error for " << c.shown;
        } catch (const FileError& e) {
            EXPECT_EQ(cat.Localize(e.what()), c.shown) << e.what();
        }
    }
}

// The C escapes of a literal that the windows' texts use.
std::string Unescape(const std::string& literal) {
    std::string text;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) {
            ++i;
            text += literal[i] == 'n' ? '\n' : literal[i];
        } else {
            text += literal[i];
        }
    }
    return text;
}

// The texts the windows pass to tr() are message templates; each needs its German form.
TEST(MessageCatalogue, EveryTrTextOfTheWindowsHasAGermanForm) {
    const TMessageCatalogue cat = Shipped();
    const std::filesystem::path src(GILDWERK_SOURCE_DIR);
    // tr("..." "...") with adjacent literals joined.
    const std::regex call(R"re(\btr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::set<std::string> texts;
    for (const char* room :
         {"app", "ui", "graphics/ui", "bgruppen/ui", "hexview/ui", "itemview/ui", "session/ui"}) {
        if (!std::filesystem::is_directory(src / room))
            continue;
        for (const auto& f : std::filesystem::directory_iterator(src / room)) {
            if (f.path().extension() != ".cpp" && f.path().extension() != ".h")
                continue;
            std::ifstream in(f.path());
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string code = ss.str();
            for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
                std::string text;
                const std::string lits = (*m)[1];
                for (std::sregex_iterator l(lits.begin(), lits.end(), literal); l != end; ++l)
                    text += (*l)[1];
                texts.insert(Unescape(text));
            }
        }
    }
    EXPECT_GE(texts.size(), 10u);  // the scan finds the windows' texts at all
    for (const std::string& t : texts)
        EXPECT_NE(cat.Translate(t), "") << "no German form for tr(\"" << t << "\")";
}

}  // namespace
}  // namespace gw

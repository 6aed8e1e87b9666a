#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/ui/BGruppenPage.h"
#include "core/Text.h"
#include "hexview/ui/HexDisplayForm.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/gui/GuiTestSupport.h"
#include "ui/MessageTranslator.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// The program as main() starts it: the message catalogue of its folder installed.
struct GermanProgram {
    test::ProgramFolder folder;
    test::TempDir data;
    TMessageTranslator messages{TMessageTranslator::LoadCatalogue(folder.Dir())};
    bool installed = QApplication::installTranslator(&messages);
    std::vector<std::string> boxes;
    // Records every message box, pictures it when screenshots are asked for, and closes it.
    test::DialogAnswer<QMessageBox> answer{[this](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        if (const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR"); out && *out) {
            fs::create_directories(out);
            box.grab().save(QString::fromUtf8(out) + "/message-german.png");
        }
        box.done(QMessageBox::Ok);
    }};
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;

    GermanProgram() { form.SampleFolder = ToQ(PathToUtf8(data / "sample")); }
};

TEST(MessageLanguage, AnActionsErrorAndOurLogLinesComeInGerman) {
    GermanProgram p;
    ASSERT_TRUE(p.installed);
    ASSERT_FALSE(p.messages.isEmpty());
    p.form.SampleButton->click();
    ASSERT_TRUE(p.boxes.empty()) << p.boxes[0];

    // The export's folder cannot be made: a file is in the way.
    test::WriteFile(p.data / "blocked", "x");
    const std::string high = PathToUtf8(p.data / "blocked" / "High");
    p.ws.settings.paths.gelaende[0] = high;
    p.ws.settings.paths.DeriveGraphicsPaths();
    p.form.CreateSheet->SaveAllBitmapsButton->click();
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0], "Der Ordner „" + high +
                              "“ für die exportierten Bilder ließ sich nicht anlegen: Ist kein "
                              "Verzeichnis");

    // A file that is no container: the box is German.
    const std::string empty = PathToUtf8(p.data / "empty.dat");
    test::WriteFile(p.data / "empty.dat", std::string(64, 'x'));
    EXPECT_FALSE(p.form.OpenContainerFile(ToQ(empty)));
    ASSERT_EQ(p.boxes.size(), 2u);
    EXPECT_EQ(p.boxes[1], "Kein Container: " + empty +
                              " enthält kein ANLAGEN-Tag. Der geöffnete Container bleibt "
                              "unverändert.");

    // The program's own log lines are German; those whose wording is fixed stay as they are.
    p.host.AddDebugLine("No ANLAGEN tag found: the item table stays empty");
    p.host.AddDebugLine("Creating color table failed");
    const QStringList log = p.w.form2->DebugLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], "Kein ANLAGEN-Tag gefunden: die Objekttabelle bleibt leer");
    EXPECT_EQ(log[log.size() - 1], "Creating color table failed");

    // The population-group page's notes: the German labels inside stay as they are.
    p.ws.bgruppen.BGruppenMemo.push_back("Not written: Bedarfsgut 3 (Id 40) names no good");
    p.form.BGruppenSheet->ShowBGruppenMemo();
    EXPECT_TRUE(p.form.BGruppenSheet->BGruppenMemo->toPlainText().endsWith(
        "Nicht geschrieben: Bedarfsgut 3 (Id 40) bezeichnet keine Ware"))
        << p.form.BGruppenSheet->BGruppenMemo->toPlainText().toStdString();

    // The windows' own hints.
    EXPECT_EQ(p.w.form2->TestSave->toolTip(), "Schreibt die Bilder des Objekts als PNG-Dateien");
}

TEST(MessageLanguage, WithoutACatalogueTheMessagesStayEnglish) {
    test::ProgramFolder folder;
    fs::remove(folder / kMessageCatalogueFile);
    TMessageTranslator messages{TMessageTranslator::LoadCatalogue(folder.Dir())};
    EXPECT_TRUE(messages.isEmpty());
    QApplication::installTranslator(&messages);
    EXPECT_EQ(LocalizeMessage("Cannot write file a.txt: Permission denied"),
              "Cannot write file a.txt: Permission denied");
}

}  // namespace
}  // namespace gw

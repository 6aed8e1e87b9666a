/*
 * Runs the program's start-up against a prepared program folder and checks what the windows show,
 * which message boxes appear and when the text lists are released. Each test sets up the files of
 * its ProgramFolder first and builds a StartedProgram afterwards, since that constructor already
 * runs CreateWindows on the folder. The outcome is then read from its members: boxes for the
 * messages, w for the windows, ws for the loaded lists. A failed start still leaves form1, with
 * Terminated() and ExitCode() set, but no form2, so tests that use the second window first make
 * sure that the start succeeded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <map>

#include "app/MainForm.h"

#include "app/Captions.h"
#include "app/GuiHost.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ShadowPage.h"
#include "itemview/ui/ViewPage.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/gui/GuiTestSupport.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"

namespace gw {
namespace {

// One run of the program's start-up in a program folder.
struct StartedProgram {
    // The order of the members matters, because C++ initialises them from top to bottom. The
    // catcher has to exist before CreateWindows can raise a message box, ws takes the address of
    // host, and w is built from both. Destruction runs in reverse, so the windows go before the
    // workspace they were given.
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w;
    explicit StartedProgram(const test::ProgramFolder& pf) : w(CreateWindows(ws, host, pf.Dir())) {}

    QString Caption(const char* name) const {
        // findChild searches all levels of children, so a control on a nested page is found by its
        // object name alone. form2 is asked second and only if it exists, since a failed start
        // leaves it null.
        auto* control = w.form1->findChild<QWidget*>(name);
        if (!control && w.form2)
            control = w.form2->findChild<QWidget*>(name);
        // An unknown name gives a readable text instead of a null access, so the comparison fails
        // with the control's name in its output.
        return control ? ControlCaption(control) : QString("<no control %1>").arg(name);
    }
};

struct PanelCase {
    const char* panel;
    std::string expected;
};

// Uses EXPECT, not ASSERT, so that one wrong panel does not hide the others. The panel name is
// added because the two compared strings would not tell which control failed.
void ExpectPanels(const StartedProgram& run, const std::vector<PanelCase>& cases) {
    for (const PanelCase& c : cases)
        EXPECT_EQ(run.Caption(c.panel).toStdString(), c.expected) << c.panel;
}

TEST(GuiStartup, WithoutSettingsFileTheNewFileValuesAreShown) {
    test::ProgramFolder pf;
    StartedProgram run(pf);
    ASSERT_FALSE(run.w.form1->Terminated());
    EXPECT_TRUE(run.boxes.messages.empty());
    ASSERT_TRUE(run.w.form2 && run.w.inputForm);

    // The start has written this file itself. Counting '\n' counts finished lines, and rfind with
    // position 0 can match only at the very beginning, which makes the second check a prefix test.
    const std::string ini = test::ReadFile(pf / "Gildwerk.ini");
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 13);
    EXPECT_EQ(ini.rfind("[PGM-INFO]\r\n", 0), 0u);

    // The folder is joined to the relative paths with no separator in between, so the expected
    // paths rely on Dir() ending with one.
    const std::string d = pf.Dir();
    ExpectPanels(run, {{"PfadPanel", d},
                       {"GelPfadPanelHigh", d + "AnlagenData/High"},
                       {"GelPfadPanelMedium", d + "AnlagenData/Medium"},
                       {"GelPfadPanelLow", d + "AnlagenData/Low"},
                       {"ElementsPfadPanel", d + "AnlagenData/Elements"},
                       {"BGruppenPfadPanel", d + "AnlagenData/BGruppen"},
                       {"ClutsPfadPanel", d + "AnlagenData/Cluts"},
                       {"BSHPfadPanel", d + "AnlagenData"},
                       {"ShadowsPfadPanelH", d + "AnlagenData/High/Shadows"},
                       {"EffectsPfadPanelM", d + "AnlagenData/Medium/Effects"},
                       {"AlphaPfadPanelL", d + "AnlagenData/Low/Alpha"}});
    // Nothing is shown before the program shows it.
    EXPECT_FALSE(run.w.form1->isVisible());
    EXPECT_FALSE(run.w.form2->isVisible());
}

TEST(GuiStartup, MissingKeysGiveTheirFallbacks) {
    test::ProgramFolder pf;
    // With a single key present, the fallbacks turn out not to be uniform: the High path becomes
    // empty, while Medium and Low become the AnlagenData folder. The effects and shadows paths
    // build on the path of their size, so an empty High gives "" + "/Effects" = "/Effects", and
    // the Medium shadows end up in AnlagenData/Shadows.
    const std::string settings = "[PGM-PATHS]\r\nCluts=/some/where\r\n";
    test::WriteFile(pf / "Gildwerk.ini", settings);
    StartedProgram run(pf);
    ASSERT_FALSE(run.w.form1->Terminated());
    const std::string d = pf.Dir();
    ExpectPanels(run, {{"ClutsPfadPanel", "/some/where"},
                       {"PfadPanel", ""},
                       {"GelPfadPanelHigh", ""},
                       {"GelPfadPanelMedium", d + "AnlagenData"},
                       {"GelPfadPanelLow", d + "AnlagenData"},
                       {"EffectsPfadPanelH", "/Effects"},
                       {"ShadowsPfadPanelM", d + "AnlagenData/Shadows"},
                       {"ElementsPfadPanel", d + "AnlagenData/Elements"},
                       {"BGruppenPfadPanel", d + "AnlagenData/BGruppen"},
                       {"BSHPfadPanel", d + "AnlagenData"}});
    // An existing settings file is read, never rewritten at start.
    EXPECT_EQ(test::ReadFile(pf / "Gildwerk.ini"), settings);
}

TEST(GuiStartup, MissingResourceFileEndsTheProgramBeforeTheWindow) {
    struct Case {
        const char* removed;
        std::string message;
    };
    // The message for AMainStrings.txt is fixed text, because the lines of that file cannot be
    // used when it is the one that is absent. The other messages are lines of it: 497 for
    // AGridStrings.txt, 499 for the remaining two.
    const Case cases[] = {
        {"AMainStrings.txt", "File AMainStrings.txt not found"},
        {"AGridStrings.txt", test::ProgramFolder::ShippedMainLine(497)},
        {"WARE.txt", test::ProgramFolder::ShippedMainLine(499)},
        {"BMPENCODING.txt", test::ProgramFolder::ShippedMainLine(499)},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case means that just one file has been removed. Comparing with a
        // one-element list also proves that the start stops at the first problem and shows no
        // second box.
        test::ProgramFolder pf;
        std::filesystem::remove(pf / c.removed);
        StartedProgram run(pf);
        EXPECT_EQ(run.boxes.messages, std::vector<std::string>{c.message}) << c.removed;
        EXPECT_TRUE(run.w.form1->Terminated()) << c.removed;
        EXPECT_EQ(run.w.form1->ExitCode(), 0) << c.removed;
        EXPECT_FALSE(run.w.form1->isVisible());
        EXPECT_FALSE(run.w.form2) << "no second window after a failed start";
        // The settings file is written only after the resource files have loaded, so a failed
        // start leaves none behind.
        EXPECT_FALSE(std::filesystem::exists(pf / "Gildwerk.ini"));
    }
}

TEST(GuiStartup, ResourceFileTooShortEndsWithItsError) {
    test::ProgramFolder pf;
    pf.WriteMarkerMainStrings(200);
    StartedProgram run(pf);
    // Has to be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(run.boxes.messages.size(), 1u);
    EXPECT_NE(run.boxes.messages[0].find("AMainStrings.txt"), std::string::npos);
    EXPECT_TRUE(run.w.form1->Terminated());
    // A file that is there but cannot be used ends with exit code 1, whereas a missing file ends
    // with 0.
    EXPECT_EQ(run.w.form1->ExitCode(), 1);
}

TEST(GuiStartup, EveryCaptionComesFromItsLine) {
    test::ProgramFolder pf;
    pf.WriteMarkerMainStrings();
    StartedProgram run(pf);
    ASSERT_FALSE(run.w.form1->Terminated());
    auto L = [](int n) { return QString("L%1").arg(n); };

    // Every control of the main window's caption table shows its line, a control named
    // twice the line set last (step 12 after step 10).
    std::map<std::string, int> expected;
    // A later entry overwrites an earlier one in the map, so DetailLabelLines has to come second.
    // The loop goes over addresses, which avoids copying both tables into the initialiser list.
    for (const std::vector<TCaptionLine>* table : {&MainCaptionLines(), &DetailLabelLines()})
        for (const TCaptionLine& c : *table)
            expected[c.control] = c.line;
    // The hex display window.
    for (const auto& [line, name] : {std::pair{176, "HexSheet"},
                                     {171, "DebugSheet"},
                                     {172, "DebugCheck"},
                                     {173, "ClrDebugMemoButton"}})
        expected[name] = line;
    for (const auto& [name, line] : expected)
        EXPECT_EQ(run.Caption(name.c_str()), L(line)) << name;

    TForm1& f = *run.w.form1;
    EXPECT_EQ(f.windowTitle(), L(1));
    EXPECT_EQ(run.w.form2->windowTitle(), L(121));
    // Caption() does not cover tool tips, so two of them are read directly.
    EXPECT_EQ(f.CreateSheet->AutoCheck->toolTip(), L(199));
    EXPECT_EQ(f.CreateSheet->DissectButton->toolTip(), L(213));

    // Title rows: the header of each grid view.
    struct GridCase {
        TGridView* view;
        int cols;
        int firstLine;
    };
    const GridCase grids[] = {{f.AnlagenGrid, 9, 51},
                              {f.PaletteSheet->ColourGrid, 6, 41},
                              {f.EffectsSheet->EffectsGrid, 4, 335},
                              {f.ShadowSheet->ShadowsGrid, 4, 335}};
    for (const GridCase& g : grids) {
        // The loop below asks for a header per expected column, so a wrong column count has to end
        // the test here. The title row is not counted as a row, which is why a grid without
        // entries has 0.
        ASSERT_EQ(g.view->model()->columnCount(), g.cols) << g.view->objectName().toStdString();
        EXPECT_EQ(g.view->model()->rowCount(), 0);
        for (int c = 0; c < g.cols; ++c)
            EXPECT_EQ(g.view->model()->headerData(c, Qt::Horizontal).toString(),
                      L(g.firstLine + c));
    }
    EXPECT_EQ(run.ws.graphics.ShadowsGrid.tag, 3);
    EXPECT_EQ(run.ws.graphics.EffectsGrid.tag, 6);

    // Showing the main window captions the input dialog.
    f.show();
    EXPECT_EQ(run.w.inputForm->windowTitle(), L(431));
    f.hide();
}

TEST(GuiStartup, TypeListsFillTheirComboBoxes) {
    test::ProgramFolder pf;
    // The same Windows-1252 line in both lists: only ROHSTOFF.txt is converted.
    test::WriteFile(pf / "ROHSTOFF.txt", "- none\r\nK\xD6HLE coal\r\n");
    // Byte D6 is Ö in Windows-1252, and C3 96 is the same letter in UTF-8, so the entry from
    // WARE.txt must differ from the converted text. The "- none" line is an ordinary entry and
    // counts too, which gives 2 and 3 entries.
    test::WriteFile(pf / "WARE.txt", "- none\r\nK\xD6HLE coal\r\nSALZ\r\n");
    StartedProgram run(pf);
    ASSERT_FALSE(run.w.form1->Terminated());
    const ViewPage& v = *run.w.form1->ViewSheet;
    for (QComboBox* box : {v.fields.RohTypeComboBox1, v.fields.RohTypeComboBox2}) {
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(1), QString::fromUtf8("K\xC3\x96HLE coal"));
    }
    for (QComboBox* box : {v.fields.WareTypeComboBox1, v.fields.WareTypeComboBox2}) {
        ASSERT_EQ(box->count(), 3);
        EXPECT_NE(box->itemText(1), QString::fromUtf8("K\xC3\x96HLE coal"));
    }
    // The test does not write these three lists itself, so the number of entries is compared with
    // the loaded list and not with a literal.
    EXPECT_EQ(static_cast<size_t>(v.fields.ProdTypeComboBox->count()),
              run.ws.texts.ProdTypeList.size());
    EXPECT_EQ(static_cast<size_t>(v.fields.ForschTypeComboBox->count()),
              run.ws.texts.ForschTypeList.size());
    EXPECT_EQ(static_cast<size_t>(v.fields.InframinTypeComboBox->count()),
              run.ws.texts.InframinList.size());
}

TEST(GuiStartup, PreviewCellsAreLaidOutInSixColumns) {
    test::ProgramFolder pf;
    StartedProgram run(pf);
    const ViewPage& v = *run.w.form1->ViewSheet;
    const QColor face = v.palette().color(QPalette::Button);
    for (int i = 0; i < PreviewPanel::kPreviewCount; ++i) {
        const TImageBox* cell = v.Previews->previewCells[static_cast<size_t>(i)];
        ASSERT_NE(cell, nullptr) << i;
        // A cell is 55 pixels wide and the step is 59, which leaves a gap of 4. Cell 7 lies in
        // column 1 and row 1, at x = 520 + 59 = 579 and y = 8 + 59 = 67.
        EXPECT_EQ(cell->geometry(), QRect(520 + 59 * (i % 6), 8 + 59 * (i / 6), 55, 55)) << i;
        EXPECT_TRUE(v.isAncestorOf(cell));
        // Pixel (27, 27) is the middle of the cell. It has the button colour as long as no item is
        // previewed.
        EXPECT_EQ(cell->Picture().pixelColor(27, 27), face);
    }
}

TEST(GuiStartup, ClosingTheMainWindowReleasesTheListsAndEndsTheRun) {
    test::ProgramFolder pf;
    StartedProgram run(pf);
    // The spy has to be connected before the close, because the signal is emitted while close()
    // runs.
    QSignalSpy closed(run.w.form1.get(), &TForm1::Closed);
    run.w.form1->show();
    run.w.form1->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(run.ws.texts.MainStrings.empty());
    EXPECT_TRUE(run.ws.texts.WareList.empty());
    EXPECT_TRUE(run.ws.graphics.BshList.empty());
    EXPECT_TRUE(run.ws.container.itemList.empty());
}

TEST(GuiStartup, ClosingDuringAnActionReleasesTheListsWhenItEnds) {
    test::ProgramFolder pf;
    StartedProgram run(pf);
    run.w.form1->show();
    // With no action running, close() empties the lists before it returns, as the test above
    // shows. Inside RunAction the release is put off until the action is over, and it is done by
    // the time RunAction returns.
    RunAction(nullptr, [&] {
        // A long action lets the close event through while it still uses the lists.
        run.w.form1->close();
        EXPECT_FALSE(run.ws.texts.MainStrings.empty());
    });
    EXPECT_TRUE(run.ws.texts.MainStrings.empty());
}

}  // namespace
}  // namespace gw

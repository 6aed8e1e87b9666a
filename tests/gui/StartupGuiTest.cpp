#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>

#include "app/MainForm.h"

#include "app/GuiHost.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/ShadowPage.h"
#include "itemview/ui/ViewPage.h"
#include "itemview/ui/PreviewPanel.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/gui/GuiTestSupport.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"

namespace gw {
namespace {

// One run of the program's start-up in a program folder.
struct StartedProgram {
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w;
    explicit StartedProgram(const test::ProgramFolder& pf) : w(CreateWindows(ws, host, pf.Dir())) {}

    QString Caption(const char* name) const {
        auto* control = w.form1->findChild<QWidget*>(name);
        if (!control && w.form2)
            control = w.form2->findChild<QWidget*>(name);
        return control ? ControlCaption(control) : QString("<no control %1>").arg(name);
    }
};

struct PanelCase {
    const char* panel;
    std::string expected;
};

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

    const std::string ini = test::ReadFile(pf / "Gildwerk.ini");
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 13);
    EXPECT_EQ(ini.rfind("[PGM-INFO]\r\n", 0), 0u);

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
    const Case cases[] = {
        {"AMainStrings.txt", "File AMainStrings.txt not found"},
        {"AGridStrings.txt", test::ProgramFolder::ShippedMainLine(497)},
        {"WARE.txt", test::ProgramFolder::ShippedMainLine(499)},
        {"BMPENCODING.txt", test::ProgramFolder::ShippedMainLine(499)},
    };
    for (const Case& c : cases) {
        test::ProgramFolder pf;
        std::filesystem::remove(pf / c.removed);
        StartedProgram run(pf);
        EXPECT_EQ(run.boxes.messages, std::vector<std::string>{c.message}) << c.removed;
        EXPECT_TRUE(run.w.form1->Terminated()) << c.removed;
        EXPECT_EQ(run.w.form1->ExitCode(), 0) << c.removed;
        EXPECT_FALSE(run.w.form1->isVisible());
        EXPECT_FALSE(run.w.form2) << "no second window after a failed start";
        EXPECT_FALSE(std::filesystem::exists(pf / "Gildwerk.ini"));
    }
}

TEST(GuiStartup, ResourceFileTooShortEndsWithItsError) {
    test::ProgramFolder pf;
    pf.WriteMarkerMainStrings(200);
    StartedProgram run(pf);
    ASSERT_EQ(run.boxes.messages.size(), 1u);
    EXPECT_NE(run.boxes.messages[0].find("AMainStrings.txt"), std::string::npos);
    EXPECT_TRUE(run.w.form1->Terminated());
    EXPECT_EQ(run.w.form1->ExitCode(), 1);
}

TEST(GuiStartup, EveryCaptionComesFromItsLine) {
    test::ProgramFolder pf;
    pf.WriteMarkerMainStrings();
    StartedProgram run(pf);
    ASSERT_FALSE(run.w.form1->Terminated());
    auto L = [](int n) { return QString("L%1").arg(n); };

    const std::pair<int, const char*> captions[] = {
        {6, "OpenButton"},
        {101, "ErrorLabel"},
        {111, "ZoomSheet"},
        {112, "ZoomLabel"},
        {113, "Zoom0RadioButton"},
        {114, "Zoom1RadioButton"},
        {115, "Zoom2RadioButton"},
        {131, "PaletteSheet"},
        {132, "AnzPalettenLabel"},
        {133, "LblSelectedColor"},
        {134, "LblColorUnderCursor"},
        {135, "TranspGroup"},
        {136, "clFuchsiaRadio"},
        {137, "clUserRadio"},
        {138, "clBlackRadio"},
        {140, "SavePalettes"},
        {151, "TabSheet13"},
        {152, "Zoom0Label37"},
        {153, "Zoom0Label38"},
        {154, "Zoom0Label39"},
        {155, "FormatLabel"},
        {156, "TotalSizeN"},
        {156, "TotalSizeS"},
        {156, "TotalSizeE"},
        {186, "CreateSheet"},
        {187, "PathGroupBox"},
        {188, "Zoom0Label"},
        {189, "Zoom1Label"},
        {190, "Zoom2Label"},
        {191, "ElementePfadLabel"},
        {192, "BGruppenPfadLabel"},
        {193, "ClutsPfadLabel"},
        {194, "ShadowPfadLabel"},
        {194, "ShadowPfadLabel1"},
        {194, "ShadowPfadLabel2"},
        {195, "EffektPfadLabel"},
        {195, "EffektPfadLabel1"},
        {195, "EffektPfadLabel2"},
        {196, "BSHPfadLabel"},
        {197, "AlphaPfadLabel1"},
        {197, "AlphaPfadLabel2"},
        {197, "AlphaPfadLabel3"},
        {198, "AutoCheck"},
        {200, "SaveGroupBox"},
        {201, "SaveAllBitmapsButton"},
        {203, "SaveSBitmapsButton"},
        {204, "SaveEBitmapsButton"},
        {205, "SaveBuildingsButton"},
        {206, "SaveShBuildingsButton"},
        {207, "AlphaCheck"},
        {211, "WriteNewButton"},
        {212, "DissectButton"},
        {221, "ViewSheet"},
        {230, "StrucLabel3a"},
        {230, "StrucLabel4a"},
        {230, "StrucLabel5a"},
        {230, "StrucLabel6a"},
        {233, "StrucLabel6b"},
        {234, "StrucLabel6c"},
        {331, "EffectsSheet"},
        {346, "ShadowSheet"},
        {347, "ShadowLabel"},
        {351, "BGruppenSheet"},
        {352, "ReadBGruppeButton"},
        {353, "SaveBGruppeButton"},
        {354, "SaveOrigBGruppeButton"},
        {355, "ResetBGruppeButton"},
        {360, "PioniereTab"},
        {361, "SiedlerTab"},
        {362, "BuergerTab"},
        {363, "KaufleuteTab"},
        {364, "AristokratenTab"},
        {365, "EinstellungenTab"},
        {366, "BedarfsTab"},
        {367, "InfrstrukturTab"},
        // The hex display window.
        {176, "HexSheet"},
        {171, "DebugSheet"},
        {172, "DebugCheck"},
        {173, "ClrDebugMemoButton"},
        // Step 12: found by name, later assignments win.
        {222, "AdrLabel1"},
        {222, "AdrLabel13"},
        {223, "StrucLabel1"},
        {223, "StrucLabel12"},
        {231, "StrucLabel11"},
        {232, "StrucLabel13"},
        {235, "StrucLabel16"},
        {235, "StrucLabel17"},
    };
    for (const auto& [line, name] : captions)
        EXPECT_EQ(run.Caption(name), L(line)) << name;
    for (int i = 1; i <= 33; ++i)
        EXPECT_EQ(run.Caption(qPrintable(QString("HeadLabel%1").arg(i))), L(240 + i));
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(run.Caption(qPrintable(QString("Prod3Label%1").arg(i))), L(275 + i));

    TForm1& f = *run.w.form1;
    EXPECT_EQ(f.windowTitle(), L(1));
    EXPECT_EQ(run.w.form2->windowTitle(), L(121));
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
        EXPECT_EQ(cell->geometry(), QRect(520 + 59 * (i % 6), 8 + 59 * (i / 6), 55, 55)) << i;
        EXPECT_TRUE(v.isAncestorOf(cell));
        EXPECT_EQ(cell->Picture().pixelColor(27, 27), face);
    }
}

TEST(GuiStartup, ClosingTheMainWindowReleasesTheListsAndEndsTheRun) {
    test::ProgramFolder pf;
    StartedProgram run(pf);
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
    RunAction(nullptr, [&] {
        // A long action lets the close event through while it still uses the lists.
        run.w.form1->close();
        EXPECT_FALSE(run.ws.texts.MainStrings.empty());
    });
    EXPECT_TRUE(run.ws.texts.MainStrings.empty());
}

}  // namespace
}  // namespace gw

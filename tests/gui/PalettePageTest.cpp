// The palette page: ColourGrid, the palette control with its hint, selection and hover, the
// transparent-colour choice, the palette export, and the colour dialog of the CONPO2/ENTRANCE
// panels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <functional>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/ViewPage.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "ui/GridView.h"

namespace gw {
namespace {

using test::DialogAnswer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Stored colours are blue in the lowest byte, then green, red and the fourth byte.
constexpr uint32_t kStoredFuchsia = 0x00FF00FFu;
constexpr uint32_t kStoredGrey = 0x00808080u;
const QColor kCell10(0x12, 0x34, 0xAB);

// Table 7: fuchsia at 0 and 200, black at 3, a known colour at 10, grey elsewhere.
test::ColourTableSpec Table7() {
    test::ColourTableSpec t;
    t.id = 7;
    t.bgrx.fill(kStoredGrey);
    t.bgrx[0] = t.bgrx[200] = kStoredFuchsia;
    t.bgrx[3] = 0;
    t.bgrx[10] = 0x001234ABu;
    t.name = "sieben";
    return t;
}

struct PaletteProgram {
    test::ProgramFolder folder;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;
    PalettePage& page = *form.PaletteSheet;

    PaletteProgram() {
        form.show();
        form.PageControl1->setCurrentWidget(&page);
        QApplication::processEvents();
    }
    bool Open() {
        test::ContainerBuilder b;
        b.AddTable(test::RampTable(5)).AddTable(Table7()).AddTable(test::RampTable(9));
        test::ItemSpec item;
        item.id = 1;
        item.chunks = test::SampleChunks({2, 22});
        b.AddItem(item);
        test::WriteFile(data / "Anlagen.dat", b.Build());
        return form.OpenContainerFile(ToQ(PathToUtf8(data / "Anlagen.dat")));
    }
    void ClickGridRow(int gridRow) {
        TGridView* grid = page.ColourGrid;
        const QRect r = grid->visualRect(grid->model()->index(gridRow - 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void ClickCell(int index) {
        QTest::mouseClick(page.mbColorPalette1, Qt::LeftButton, {},
                          TColourPalette::CellRect(index).center());
    }
    std::string Panel(const TPanel* p) const { return p->Caption().toStdString(); }
};

TEST(PalettePage, ColourGridClickSelectsTheTable) {
    PaletteProgram p;
    ASSERT_TRUE(p.Open());
    // After the open the palette shows the last table.
    EXPECT_EQ(p.page.mbColorPalette1->Colours()[255], QColor(255, 0, 255));

    p.ClickGridRow(2);
    EXPECT_EQ(p.Panel(p.page.PalIDPanel), "7");
    ASSERT_NE(CurrentColourTable(p.ws.graphics), nullptr);
    EXPECT_EQ(CurrentColourTable(p.ws.graphics)->id, 7);
    EXPECT_EQ(p.page.mbColorPalette1->Colours()[10], kCell10);
    EXPECT_EQ(p.Panel(p.page.TranspfPanel), "200");
    EXPECT_EQ(p.Panel(p.page.BlackPanel), "3");
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "");

    // Return on a row is a click too.
    p.page.ColourGrid->setCurrentIndex(p.page.ColourGrid->model()->index(0, 0));
    QTest::keyClick(p.page.ColourGrid, Qt::Key_Return);
    EXPECT_EQ(p.Panel(p.page.PalIDPanel), "5");
    EXPECT_EQ(p.Panel(p.page.TranspfPanel), "255");
    EXPECT_EQ(p.Panel(p.page.BlackPanel), "0");

    // Ignored while an open runs.
    p.ws.container.containerBusy = true;
    p.ClickGridRow(3);
    EXPECT_EQ(p.Panel(p.page.PalIDPanel), "5");
    EXPECT_TRUE(p.boxes.messages.empty());
}

TEST(PalettePage, PaletteCellsHintSelectionHoverAndTransparentChoice) {
    PaletteProgram p;
    ASSERT_TRUE(p.Open());
    p.ClickGridRow(2);
    TColourPalette& palette = *p.page.mbColorPalette1;

    EXPECT_EQ(palette.HintText(10), "RGB(18, 52, 171)\nHex: #1234AB");
    const QPoint at10 = TColourPalette::CellRect(10).center();
    QHelpEvent help(QEvent::ToolTip, at10, palette.mapToGlobal(at10));
    QApplication::sendEvent(&palette, &help);
    EXPECT_EQ(QToolTip::text(), "RGB(18, 52, 171)\nHex: #1234AB");

    // Selecting a cell: the preview takes its colour, the user panel its index unless the
    // colour is fuchsia.
    p.ClickCell(10);
    EXPECT_EQ(p.page.sc->Color(), kCell10);
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "10");
    p.ClickCell(200);
    EXPECT_EQ(p.page.sc->Color(), QColor(255, 0, 255));
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "10");
    QTest::keyClick(&palette, Qt::Key_Right);
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "201");
    QTest::keyClick(&palette, Qt::Key_Down);
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "217");

    // Hover.
    QTest::mouseMove(&palette, TColourPalette::CellRect(3).center());
    EXPECT_EQ(p.page.uc->Color(), QColor(0, 0, 0));

    // The radio buttons say which panel gives the transparent index.
    EXPECT_EQ(TransparentIndex(p.ws.graphics), 200);
    p.page.clUserRadio->click();
    EXPECT_EQ(TransparentIndex(p.ws.graphics), 217);
    p.page.clBlackRadio->click();
    EXPECT_EQ(p.ws.graphics.palette.transpMode, TTranspMode::Black);
    EXPECT_EQ(TransparentIndex(p.ws.graphics), 217);
    p.page.clFuchsiaRadio->click();
    EXPECT_EQ(TransparentIndex(p.ws.graphics), 200);

    // A table change empties the user panel and drops the selection; the same cell chosen
    // again fills the panel again.
    p.ClickGridRow(2);
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "");
    EXPECT_EQ(palette.SelectedIndex(), -1);
    p.ClickCell(217);
    EXPECT_EQ(p.Panel(p.page.TranspbPanel), "217");
}

TEST(PalettePage, SavePalettesWritesEveryTable) {
    PaletteProgram p;
    test::TempDir cluts;
    p.ws.settings.paths.cluts = PathToUtf8(cluts.path());
    p.form.ShowPaths();

    // Before the first open the button does nothing.
    p.page.SavePalettes->click();
    EXPECT_TRUE(std::filesystem::is_empty(cluts.path()));

    ASSERT_TRUE(p.Open());
    p.page.SavePalettes->click();
    EXPECT_TRUE(p.boxes.messages.empty());
    const std::string pal7 = test::ReadFile(cluts / "7.pal");
    EXPECT_THAT(pal7, StartsWith("JASC-PAL\r\n0100\r\n256\r\n255 0 255\r\n128 128 128\r\n"));
    for (const char* name : {"5.pal", "9.pal"})
        EXPECT_TRUE(std::filesystem::exists(cluts / name)) << name;
    const QStringList memo = p.page.PaletteMemo->toPlainText().split('\n');
    EXPECT_THAT(memo, ElementsAre(ToQ("Saving:   " + PathToUtf8(cluts / "5.pal")),
                                  ToQ("Saving:   " + PathToUtf8(cluts / "7.pal")),
                                  ToQ("Saving:   " + PathToUtf8(cluts / "9.pal")), "done"));
    EXPECT_EQ(p.page.PaletteProgressBar->maximum(), 3);
    EXPECT_EQ(p.page.PaletteProgressBar->value(), 3);
    EXPECT_EQ(p.Panel(p.page.PalIDPanel), "9");

    // A folder that does not exist is created with every folder above it.
    p.ws.settings.paths.cluts = PathToUtf8(cluts / "neu" / "Cluts");
    p.page.SavePalettes->click();
    EXPECT_TRUE(p.boxes.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(cluts / "neu" / "Cluts" / "9.pal"));
    // One that cannot be created ends the command with a message naming it; the program goes
    // on.
    test::WriteFile(cluts / "datei", "x");
    p.ws.settings.paths.cluts = PathToUtf8(cluts / "datei" / "Cluts");
    p.page.SavePalettes->click();
    ASSERT_EQ(p.boxes.messages.size(), 1u);
    EXPECT_THAT(p.boxes.messages[0], HasSubstr(PathToUtf8(cluts / "datei" / "Cluts")));
    p.ClickGridRow(2);
    EXPECT_EQ(p.Panel(p.page.PalIDPanel), "7");
}

// The palette save of many tables stays responsive as the picture export does: the window
// answers between two files, clicks meanwhile are dropped, "Abbrechen" stops it between two
// files, the files written stay, and the page, the status bar and the debug log say how many
// went where.
TEST(PalettePage, SaveStaysResponsiveAndAbbrechenStopsBetweenFiles) {
    PaletteProgram p;
    constexpr int kTables = 40;
    test::ContainerBuilder b;
    for (int i = 1; i <= kTables; ++i)
        b.AddTable(test::RampTable(static_cast<uint16_t>(i)));
    test::ItemSpec item;
    item.id = 1;
    item.chunks = test::SampleChunks({2, 22});
    b.AddItem(item);
    test::WriteFile(p.data / "Anlagen.dat", b.Build());
    ASSERT_TRUE(p.form.OpenContainerFile(ToQ(PathToUtf8(p.data / "Anlagen.dat"))));
    const std::filesystem::path out = p.data / "paletten" / "Cluts";
    p.ws.settings.paths.cluts = PathToUtf8(out);
    auto filesInOut = [&] {
        int64_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            n += entry.path().extension() == ".pal" ? 1 : 0;
        return n;
    };

    QSignalSpy gridUp(p.page.ColourGrid, &TGridView::MouseUp);
    int ticks = 0;
    int64_t writtenAtCancel = -1;
    bool buttonsSwitched = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!p.page.Saving() || ++ticks != 3)
            return;
        buttonsSwitched =
            !p.page.SavePalettes->isEnabled() && p.page.CancelPalettesButton->isEnabled();
        // A second save and a click on the table list are dropped, not kept for later.
        QTest::mouseClick(p.page.SavePalettes, Qt::LeftButton);
        p.ClickGridRow(2);
        writtenAtCancel = p.ws.graphics.palette.filesWritten;
        QTest::mouseClick(p.page.CancelPalettesButton, Qt::LeftButton);
    });
    ticker.start();
    p.page.SavePalettes->click();
    ticker.stop();

    EXPECT_TRUE(p.boxes.messages.empty()) << p.boxes.messages.front();
    ASSERT_GE(ticks, 3);
    EXPECT_TRUE(buttonsSwitched);
    // Stopped between two files: nothing was written after the click, and it stopped early.
    ASSERT_GT(writtenAtCancel, 0);
    EXPECT_LT(writtenAtCancel, kTables);
    EXPECT_EQ(p.ws.graphics.palette.filesWritten, writtenAtCancel);
    EXPECT_EQ(filesInOut(), writtenAtCancel);
    EXPECT_EQ(p.page.PaletteProgressBar->value(), writtenAtCancel);
    EXPECT_FALSE(p.page.PaletteMemo->toPlainText().endsWith("done"));
    const QString where = ToQ(PathToUtf8(out));
    const QString count = QString(" %1 Dateien").arg(writtenAtCancel);
    for (const QString& said :
         {p.page.PaletteStatusLabel->text(), p.form.statusBar()->currentMessage(),
          p.w.form2->DebugLines().isEmpty() ? QString() : p.w.form2->DebugLines().back()}) {
        EXPECT_TRUE(said.contains("abgebrochen")) << said.toStdString();
        EXPECT_TRUE(said.contains(count)) << said.toStdString();
        EXPECT_TRUE(said.contains(where)) << said.toStdString();
    }
    EXPECT_TRUE(p.page.SavePalettes->isEnabled());
    EXPECT_FALSE(p.page.CancelPalettesButton->isEnabled());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(gridUp.count(), 0);
    EXPECT_EQ(p.ws.graphics.palette.filesWritten, writtenAtCancel);

    // The next save is not stopped by the old request and runs to the end.
    p.page.SavePalettes->click();
    EXPECT_EQ(filesInOut(), kTables);
    EXPECT_TRUE(p.page.PaletteMemo->toPlainText().endsWith("done"));
    EXPECT_TRUE(p.page.PaletteStatusLabel->text().contains("fertig"));
    EXPECT_TRUE(p.page.PaletteStatusLabel->text().contains(QString(" %1 Dateien").arg(kTables)));
    EXPECT_TRUE(p.boxes.messages.empty()) << p.boxes.messages.front();
}

TEST(PalettePage, TheFormatChoiceSavesEditorPalettes) {
    PaletteProgram p;
    test::TempDir cluts;
    p.ws.settings.paths.cluts = PathToUtf8(cluts.path());
    ASSERT_TRUE(p.Open());
    QComboBox* box = p.page.PaletteFormatComboBox;
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentIndex(), 0);  // JASC stays the default
    // Each choice writes every table in its own format, read back by its first bytes.
    struct Case {
        int choice;
        const char* file;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {1, "7.gpl",
         [](const std::string& b) {
             EXPECT_THAT(b, StartsWith("GIMP Palette\nName: sieben\nColumns: 16\n"));
             EXPECT_THAT(b, HasSubstr("\n 18  52 171\tIndex 10\n"));
         }},
        {2, "7.act",
         [](const std::string& b) {
             ASSERT_EQ(b.size(), 772u);
             EXPECT_EQ(b.substr(30, 3), "\x12\x34\xAB");
             EXPECT_EQ(b.substr(768), std::string("\x01\x00\x00\xC8", 4));  // 256, index 200
         }},
        {3, "7.png", [](const std::string& b) { EXPECT_THAT(b, StartsWith("\x89PNG\r\n")); }},
    };
    for (const Case& c : cases) {
        box->setCurrentIndex(c.choice);
        p.page.SavePalettes->click();
        EXPECT_TRUE(p.boxes.messages.empty());
        SCOPED_TRACE(c.file);
        c.check(test::ReadFile(cluts / c.file));
        EXPECT_TRUE(std::filesystem::exists(cluts / (std::string("9") + (c.file + 1))));
        EXPECT_EQ(p.page.PaletteMemo->toPlainText().split('\n').back(), "done");
    }
    EXPECT_FALSE(std::filesystem::exists(cluts / "7.pal"));
}

TEST(PalettePage, ColourDialogOfTheConpoAndEntrancePanels) {
    PaletteProgram p;
    ViewPage& view = *p.form.ViewSheet;
    p.form.PageControl1->setCurrentWidget(&view);
    view.Masks->FirePageControl->setCurrentWidget(view.findChild<QWidget*>("Conpo2Tab"));
    QApplication::processEvents();
    TPanel* conpo = view.Masks->ConpoColorPanel;
    TPanel* entrance = view.Masks->EntranceColorPanel;
    const QColor aqua(0, 255, 255), fuchsia(255, 0, 255);

    QColor preset;
    {
        DialogAnswer<QColorDialog> cancel([&](QColorDialog& d) {
            preset = d.currentColor();
            d.setCurrentColor(Qt::red);
            d.reject();
        });
        QTest::mouseClick(entrance, Qt::LeftButton, {}, entrance->rect().center());
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(preset, fuchsia);
    EXPECT_EQ(entrance->Color(), fuchsia);

    DialogAnswer<QColorDialog> choose([&](QColorDialog& d) {
        preset = d.currentColor();
        d.setCurrentColor(Qt::red);
        d.accept();
    });
    QTest::mouseClick(entrance, Qt::LeftButton, {}, entrance->rect().center());
    EXPECT_EQ(entrance->Color(), QColor(Qt::red));
    EXPECT_EQ(conpo->Color(), aqua);

    // From the keyboard.
    conpo->setFocus();
    QTest::keyClick(conpo, Qt::Key_Space);
    EXPECT_EQ(choose.shown, 2);
    EXPECT_EQ(preset, aqua);
    EXPECT_EQ(conpo->Color(), QColor(Qt::red));
    EXPECT_EQ(entrance->Color(), QColor(Qt::red));
}

}  // namespace
}  // namespace gw

// The open command in the main window: the dialog, the grids, the debug log, the progress bar,
// a damaged container, and the window's input while the scan runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/ShadowPage.h"
#include "session/OpenContainer.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "ui/GridView.h"

namespace gw {
namespace {

using test::ContainerBuilder;
using test::DialogAnswer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct OpenProgram {
    test::ProgramFolder folder;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;

    // Writes the container into the data folder and returns its name as the dialog gives it.
    QString Write(const std::string& bytes, const char* name = "Anlagen.dat") {
        test::WriteFile(data / name, bytes);
        return ToQ(PathToUtf8(data / name));
    }
    static std::vector<std::string> Column(const TGridView* grid, int col) {
        std::vector<std::string> out;
        const auto* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, col).data().toString().toStdString());
        return out;
    }
    std::string DebugLog() const { return w.form2->DebugMemo->toPlainText().toStdString(); }
};

test::ItemSpec Item(int32_t id, std::vector<std::string> chunks = {}) {
    test::ItemSpec i;
    i.id = id;
    i.chunks = std::move(chunks);
    return i;
}

// Three colour tables; item 10 with every chunk kind and all three graphics groups, item 11
// with normal graphics only, item 12 without graphics.
ContainerBuilder Fixture() {
    ContainerBuilder b;
    b.AddTable(test::RampTable(5, "erste"))
        .AddTable(test::RampTable(7))
        .AddTable(test::RampTable(9, "dritte"));
    test::ItemSpec full = Item(10);
    for (int k = 1; k <= 22; ++k)
        full.chunks.push_back(test::SampleChunk(k));
    test::HouseSpec house;
    house.normal.gfxName = "Haus10";
    house.normal.title = "Wohnhaus";
    house.shadow = test::GroupSpec{};
    house.shadow->gfxName = "Schatten10";
    house.effects = test::GroupSpec{};
    house.effects->gfxName = "Rauch10";
    full.house = house;
    b.AddItem(full);
    test::ItemSpec plain = Item(11, test::SampleChunks({2, 22}));
    plain.house = test::HouseSpec{};
    b.AddItem(plain);
    b.AddItem(Item(12, test::SampleChunks({2})));
    return b;
}

TEST(OpenGui, OpensIntoGridsDebugLogProgressBarAndPalettePage) {
    OpenProgram p;
    ASSERT_FALSE(p.form.Terminated());
    const QString file = p.Write(Fixture().Build());
    QSignalSpy progress(p.form.MainProgressBar, &QProgressBar::valueChanged);

    ASSERT_TRUE(p.form.OpenContainerFile(file));

    EXPECT_TRUE(p.boxes.messages.empty());
    EXPECT_FALSE(p.ws.container.containerBusy);
    EXPECT_EQ(p.form.PfadPanel->Caption(), file);
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("10", "11", "12"));
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 3), ElementsAre("Haus10", "gfx", ""));
    EXPECT_EQ(p.form.AnlagenGrid->model()->headerData(0, Qt::Horizontal).toString(),
              ToQ(test::ProgramFolder::ShippedMainLine(51)));
    EXPECT_THAT(OpenProgram::Column(p.form.ShadowSheet->ShadowsGrid, 2), ElementsAre("Schatten10"));
    EXPECT_THAT(OpenProgram::Column(p.form.EffectsSheet->EffectsGrid, 2), ElementsAre("Rauch10"));
    EXPECT_EQ(p.form.EffectsSheet->EffectsGrid->model()->headerData(3, Qt::Horizontal),
              ToQ(test::ProgramFolder::ShippedMainLine(338)));
    EXPECT_THAT(OpenProgram::Column(p.form.PaletteSheet->ColourGrid, 1),
                ElementsAre("5", "7", "9"));
    EXPECT_EQ(p.form.PaletteSheet->AnzPalettenPanel->Caption(), "4");
    EXPECT_THAT(p.ws.graphics.BshList, ElementsAre(kBshListHeader, HasSubstr("  10,BSH"),
                                                   HasSubstr("  11,BSH____H,noshadow,noeffect")));

    const std::string log = p.DebugLog();
    for (const char* line : {"Allocating memory\n", "Creating item table info 4\n",
                             "Anlagengrösse: ", "Zoom high :", "Zoom low  :"})
        EXPECT_THAT(log, HasSubstr(line));

    // Forward from 0, full when the open is done.
    std::vector<int> values;
    for (const auto& args : progress)
        values.push_back(args.at(0).toInt());
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(p.form.MainProgressBar->maximum(), 4);
    EXPECT_EQ(p.form.MainProgressBar->value(), 4);

    // The chosen container is remembered.
    EXPECT_THAT(test::ReadFile(p.folder / "Gildwerk.ini"),
                HasSubstr("Anlagen=" + PathToUtf8(p.data / "Anlagen.dat") + "\r\n"));

    // A second, smaller container replaces every row.
    ContainerBuilder small;
    small.AddTable(test::RampTable(3));
    small.AddItem(Item(77, test::SampleChunks({2})));
    ASSERT_TRUE(p.form.OpenContainerFile(p.Write(small.Build(), "Anlagen.addon")));
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("77"));
    EXPECT_EQ(p.form.ShadowSheet->ShadowsGrid->model()->rowCount(), 0);
    EXPECT_EQ(p.form.EffectsSheet->EffectsGrid->model()->rowCount(), 0);
    EXPECT_THAT(OpenProgram::Column(p.form.PaletteSheet->ColourGrid, 1), ElementsAre("3"));
}

TEST(OpenGui, DamagedContainerKeepsItsRowsAndTheProgramGoesOn) {
    OpenProgram p;
    ContainerBuilder b = Fixture();
    b.AddItem(Item(13, {test::Chunk("FIREPOS", std::string(22 * 12, '\0'))}));
    b.AddItem(Item(14, test::SampleChunks({2})));
    test::BuiltLayout layout;
    const QString file = p.Write(b.Build(&layout));
    const std::string iniBefore = test::ReadFile(p.folder / "Gildwerk.ini");

    EXPECT_FALSE(p.form.OpenContainerFile(file));

    ASSERT_EQ(p.boxes.messages.size(), 1u);
    EXPECT_THAT(p.boxes.messages[0],
                HasSubstr("Item 13 (ENTRY at position " + std::to_string(layout.itemPositions[3])));
    EXPECT_THAT(p.boxes.messages[0], HasSubstr("22 points in a table of 21"));
    // The rows built before the damaged item are shown; the rest stay empty.
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0),
                ElementsAre("10", "11", "12", "13", ""));
    EXPECT_THAT(OpenProgram::Column(p.form.ShadowSheet->ShadowsGrid, 0), ElementsAre("10"));
    EXPECT_THAT(OpenProgram::Column(p.form.PaletteSheet->ColourGrid, 1),
                ElementsAre("5", "7", "9"));
    EXPECT_THAT(p.DebugLog(), Not(HasSubstr("Zoom high")));
    EXPECT_EQ(test::ReadFile(p.folder / "Gildwerk.ini"), iniBefore);

    // The user works on with what was built: the busy flag does not lock the tables.
    EXPECT_FALSE(p.ws.container.containerBusy);
    EXPECT_EQ(p.ws.container.currentItem, nullptr);
    EXPECT_TRUE(p.form.OpenButton->isEnabled());
    p.form.PaletteSheet->ColourGridMouseUp(2);
    EXPECT_EQ(p.form.PaletteSheet->PalIDPanel->Caption(), "7");
    ASSERT_TRUE(p.form.OpenContainerFile(p.Write(Fixture().Build(), "Anlagen.addon")));
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("10", "11", "12"));
    EXPECT_EQ(p.boxes.messages.size(), 1u);

    // A file that is gone: its message box comes up during the open and takes the user's
    // click; the open container stays.
    bool okClicked = false;
    DialogAnswer<QMessageBox> answer([&](QMessageBox& box) {
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QObject::connect(ok, &QAbstractButton::clicked, [&] { okClicked = true; });
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_FALSE(p.form.OpenContainerFile(ToQ(PathToUtf8(p.data / "fehlt.dat"))));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(okClicked);
    EXPECT_FALSE(p.ws.container.containerBusy);
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("10", "11", "12"));

    // A file that is no container is refused before anything on screen changes.
    const QString openFile = p.form.PfadPanel->Caption();
    const QString notes = p.Write("ENTRY and more text, but no container", "notes.txt");
    p.form.AnlagenGrid->selectRow(2);
    const size_t messages = p.boxes.messages.size();
    EXPECT_FALSE(p.form.OpenContainerFile(notes));
    ASSERT_EQ(p.boxes.messages.size(), messages + 1);
    EXPECT_THAT(p.boxes.messages.back(), HasSubstr("Not a container"));
    EXPECT_EQ(p.form.PfadPanel->Caption(), openFile);
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("10", "11", "12"));
    EXPECT_EQ(p.form.AnlagenGrid->currentIndex().row(), 2);
}

TEST(OpenGui, OpenButtonAsksWithTheDialogInTheContainersFolder) {
    OpenProgram p;
    const QString file = p.Write(Fixture().Build());
    // A file dialog lists and watches its folder from its creation on; none is made before
    // the user asks for one, so that a large folder does not slow the open down.
    EXPECT_TRUE(p.form.findChildren<QFileDialog*>().isEmpty());
    EXPECT_TRUE(p.w.form2->findChildren<QFileDialog*>().isEmpty());
    ASSERT_TRUE(p.form.OpenContainerFile(file));
    EXPECT_TRUE(p.form.findChildren<QFileDialog*>().isEmpty());
    const std::string ini = test::ReadFile(p.folder / "Gildwerk.ini");
    const QString log = p.w.form2->DebugMemo->toPlainText();

    // Cancelled: nothing changes. The dialog started in the container's folder.
    QString startDir;
    QStringList preselected;
    {
        DialogAnswer<QFileDialog> cancel([&](QFileDialog& d) {
            startDir = d.directory().absolutePath();
            preselected = d.selectedFiles();
            d.reject();
        });
        p.ws.container.containerBusy = true;
        p.form.OpenButton->click();
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(startDir, ToQ(PathToUtf8(p.data.path())));
    EXPECT_THAT(preselected, ElementsAre(file));
    EXPECT_TRUE(p.ws.container.containerBusy);
    EXPECT_EQ(p.w.form2->DebugMemo->toPlainText(), log);
    EXPECT_EQ(test::ReadFile(p.folder / "Gildwerk.ini"), ini);

    // A chosen file is opened.
    ContainerBuilder other;
    other.AddTable(test::RampTable(3));
    other.AddItem(Item(55));
    const QString addon = p.Write(other.Build(), "Anlagen.addon");
    DialogAnswer<QFileDialog> choose([&](QFileDialog& d) {
        // The user types the name into the dialog's file name field.
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(addon);
        static_cast<QDialog&>(d).accept();
    });
    p.form.OpenButton->click();
    EXPECT_EQ(p.form.PfadPanel->Caption(), addon);
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("55"));
    EXPECT_FALSE(p.ws.container.containerBusy);
}

TEST(OpenGui, ClicksOnTheWindowsWaitUntilTheOpenEnds) {
    OpenProgram p;
    const QString file = p.Write(Fixture().Build());
    ASSERT_TRUE(p.form.OpenContainerFile(file));
    p.form.show();
    QApplication::processEvents();

    // Clicks queued before the scan reach the event loop between its items.
    QSignalSpy gridUp(p.form.AnlagenGrid, &TGridView::MouseUp);
    QSignalSpy openClicked(p.form.OpenButton, &QPushButton::clicked);
    auto postClick = [](QWidget* target, QPoint at) {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                target, new QMouseEvent(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    const QRect cell = p.form.AnlagenGrid->visualRect(p.form.AnlagenGrid->model()->index(0, 0));
    postClick(p.form.AnlagenGrid->viewport(), cell.center());
    postClick(p.form.OpenButton, p.form.OpenButton->rect().center());
    const int opensBefore = p.w.form2->DebugMemo->toPlainText().count("Allocating memory");

    ASSERT_TRUE(p.form.OpenContainerFile(file));
    QApplication::processEvents();

    EXPECT_EQ(gridUp.count(), 0);
    EXPECT_EQ(openClicked.count(), 0);
    EXPECT_EQ(p.w.form2->DebugMemo->toPlainText().count("Allocating memory"), opensBefore + 1);
    // Afterwards the window takes clicks again.
    postClick(p.form.AnlagenGrid->viewport(), cell.center());
    QApplication::processEvents();
    EXPECT_EQ(gridUp.count(), 1);
}

// A large container is held as a snapshot of the file: another program rewriting the file while
// the window waits for input neither waits for the window nor changes what the window shows.
TEST(OpenGui, RewritingTheOpenContainerLeavesTheWindowsCopy) {
    OpenProgram p;
    ContainerBuilder big = Fixture();
    big.minTailData = size_t{6} << 20;
    const std::string bytes = big.Build();
    const QString file = p.Write(bytes);
    ASSERT_TRUE(p.form.OpenContainerFile(file));
    p.form.show();

    std::atomic<bool> written{false};
    std::thread writer([&] {
        test::WriteFile(p.data / "Anlagen.dat", "not a container any more");
        written = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return written.load(); }, 20000);
    writer.join();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(test::ReadFile(p.data / "Anlagen.dat"), "not a container any more");

    const TFileImage& img = p.ws.files.containerImage();
    ASSERT_GE(img.Length(), bytes.size());
    EXPECT_EQ(std::memcmp(img.Data(), bytes.data(), bytes.size()), 0);
    EXPECT_THAT(OpenProgram::Column(p.form.AnlagenGrid, 0), ElementsAre("10", "11", "12"));
}

}  // namespace
}  // namespace gw

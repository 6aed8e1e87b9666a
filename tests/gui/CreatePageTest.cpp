/*
 * Drives the main window and its export page through real clicks, menu actions and events, then
 * checks captions, the settings file and the files on disk. Each test builds its own
 * CreateProgram, which ties a temporary program folder, a data folder, a workspace and the windows
 * together. Dialogs are answered by a replaced callback or a helper set up before the click, and
 * message boxes are collected, so no test waits for a user. The export test relies on the export
 * handling events while it runs, because its cancel click comes from a timer inside that same
 * call.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <set>
#include <vector>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WindowSettings.h"
#include "graphics/BlockRender.h"
#include "graphics/GraphicsState.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ViewPage.h"
#include "sample/SampleContainer.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "ui/GridView.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// The error_code overloads make a missing directory count as 0 files instead of throwing, and an
// error while stepping on ends the loop with the count so far.
size_t FilesBelow(const fs::path& dir) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        n += it->is_regular_file() ? 1 : 0;
    return n;
}

// A started program in a fresh program folder: no settings file, the default paths, none of
// their folders made.
struct CreateProgram {
    // Members are built in this order and destroyed in reverse. CreateWindows needs folder, host
    // and ws to exist already, and the references form and page need w, so moving a member up or
    // down can break the start or the teardown.
    test::ProgramFolder folder;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;
    CreatePage& page = *form.CreateSheet;

    // Redirects the sample to the temporary data folder, which does not contain a "sample"
    // directory yet.
    CreateProgram() { form.SampleFolder = ToQ(PathToUtf8(data / "sample")); }
    // The name is fixed, so a second call overwrites the first file. The result is that of
    // OpenContainerFile, and callers must check it before they use the grid.
    bool Open(const std::string& bytes) {
        test::WriteFile(data / "Anlagen.dat", bytes);
        return form.OpenContainerFile(ToQ(PathToUtf8(data / "Anlagen.dat")));
    }
    // Reads the file anew on each call, so a test can keep one result and compare it with a later
    // one.
    std::string Ini() const { return test::ReadFile(folder / kSettingsFileName); }
    std::string FirstMessage() const { return boxes.messages.empty() ? "" : boxes.messages[0]; }
};

TEST(PathPanels, ChoosingTheHighResolutionDirectoryThroughTheDialog) {
    CreateProgram p;
    PreviewPanel& zoom = *p.form.ViewSheet->Previews;
    // Starts from level 2 so that the switch to level 0 after choosing the high resolution
    // directory can be seen.
    zoom.Zoom2RadioButton->click();
    ASSERT_EQ(p.ws.graphics.activeZoom, 2);
    const fs::path chosen = p.data / "Gfx" / "H";
    fs::create_directories(chosen);
    QString startedIn;
    int asked = 0;
    // Takes the place of the directory dialog: it counts the calls, keeps the start directory it
    // was offered and answers at once.
    p.page.SelectDirectory = [&](const QString& start) {
        ++asked;
        startedIn = start;
        return ToQ(chosen.string());
    };

    // The panels say that they can be clicked.
    EXPECT_EQ(p.page.GelPfadPanelHigh->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(p.page.BSHPfadPanel->toolTip().contains("anklicken"));
    EXPECT_NE(p.page.ShadowsPfadPanelH->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(p.page.GelPfadPanelHigh, Qt::LeftButton);
    ASSERT_EQ(asked, 1);
    // With the default paths set and none of their folders made, the dialog is expected to start
    // in the program folder.
    EXPECT_EQ(startedIn, ToQ(p.folder.Dir()));
    EXPECT_EQ(p.page.GelPfadPanelHigh->Caption(), ToQ(chosen.string()));
    // One choice sets four paths: for ".../Gfx/H" the shadows go to ".../Gfx/H/Shadows", and the
    // effects and alpha directories follow in the same way.
    EXPECT_EQ(p.page.ShadowsPfadPanelH->Caption(), ToQ((chosen / "Shadows").string()));
    EXPECT_EQ(p.page.EffectsPfadPanelH->Caption(), ToQ((chosen / "Effects").string()));
    EXPECT_EQ(p.page.AlphaPfadPanelH->Caption(), ToQ((chosen / "Alpha").string()));
    for (const char* sub : {"Shadows", "Effects", "Alpha"})
        EXPECT_TRUE(fs::is_directory(chosen / sub)) << sub;
    EXPECT_TRUE(zoom.Zoom0RadioButton->isChecked());
    EXPECT_EQ(p.ws.graphics.activeZoom, 0);
    // The line end belongs to the search text, so the stored value must end right after the chosen
    // path and a longer path would not match.
    EXPECT_NE(p.Ini().find("Gelaende=" + chosen.string() + "\r\n"), std::string::npos) << p.Ini();
    EXPECT_TRUE(p.boxes.messages.empty()) << p.FirstMessage();

    // Elements: its Cluts folder is made, not the directory itself.
    const fs::path elements = p.data / "Elem";
    fs::create_directories(elements);
    p.page.SelectDirectory = [&](const QString&) { return ToQ(elements.string()); };
    QTest::mouseClick(p.page.ElementsPfadPanel, Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(elements / "Cluts"));
    // Level 0 was already active here, so this shows that the elements directory does not move the
    // zoom level elsewhere.
    EXPECT_TRUE(zoom.Zoom0RadioButton->isChecked());

    // Cancelling changes nothing: panels, zoom level, settings file.
    zoom.Zoom1RadioButton->click();
    // Taken after the click on level 1, so anything that click writes is already part of the state
    // compared below.
    const std::string ini = p.Ini();
    const QString bsh = p.page.BSHPfadPanel->Caption();
    // An empty string is what the page receives when the user cancels.
    p.page.SelectDirectory = [&](const QString&) {
        ++asked;
        return QString();
    };
    QTest::mouseClick(p.page.BSHPfadPanel, Qt::LeftButton);
    QTest::mouseClick(p.page.GelPfadPanelLow, Qt::LeftButton);
    // One call from the first choice and two cancelled ones. The callback used for the elements
    // directory does not count.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(p.page.BSHPfadPanel->Caption(), bsh);
    EXPECT_EQ(p.Ini(), ini);
    EXPECT_EQ(p.ws.graphics.activeZoom, 1);
    EXPECT_TRUE(zoom.Zoom1RadioButton->isChecked());
}

TEST(FirstStart, SampleContainerAndTheFirstExportNeedNoFolderMadeByHand) {
    CreateProgram p;
    p.form.SampleButton->click();
    ASSERT_TRUE(p.boxes.messages.empty()) << p.FirstMessage();
    EXPECT_TRUE(fs::exists(p.data / "sample" / sample::kSampleFileName));
    EXPECT_EQ(p.form.AnlagenGrid->model()->rowCount(), sample::kSampleItemCount);
    // The default graphics directory lies in the program folder and does not exist yet.
    const fs::path high = PathFromUtf8(p.ws.settings.paths.gelaende[0]);
    // rfind with position 0 can match at the start alone, so this tests that the path begins with
    // the program folder followed by "AnlagenData".
    EXPECT_EQ(high.string().rfind(p.folder.Dir() + "AnlagenData", 0), 0u) << high;
    EXPECT_FALSE(fs::exists(p.folder / "AnlagenData"));

    p.page.SaveAllBitmapsButton->click();
    EXPECT_TRUE(p.boxes.messages.empty()) << p.FirstMessage();
    EXPECT_TRUE(fs::exists(high / "101-0.png"));
    EXPECT_TRUE(fs::exists(high / "Shadows" / "101-0.png"));
    EXPECT_TRUE(fs::exists(high / "Effects" / "102-Rauch-0.png"));
    // Counted on disk, so the number in the status text is held against what the export really
    // left there.
    const size_t files = FilesBelow(high);
    EXPECT_TRUE(p.page.ExportStatusLabel->text().contains(QString::number(files)));
    EXPECT_TRUE(p.page.ExportStatusLabel->text().contains(ToQ(high.string())));
    EXPECT_FALSE(p.page.OpenExportFolderButton->isHidden());

    // One click for the item the view shows: its groups only.
    fs::remove_all(high);
    p.form.ViewSheet->Previews->Zoom0RadioButton->click();
    // The signal is emitted directly, without a mouse event. Its arguments are column 0 and row 3.
    emit p.form.AnlagenGrid->MouseUp(0, 3, Qt::LeftButton);  // item 103, the oak
    ASSERT_TRUE(p.ws.container.currentItem);
    p.page.SaveCurrentItemButton->click();
    EXPECT_TRUE(p.boxes.messages.empty()) << p.FirstMessage();
    // Seven files in all, as the directory was removed before the click. The pictures count from
    // 0, so 103-3.png is the fourth one without a suffix folder.
    EXPECT_EQ(FilesBelow(high), 4u + 1 + 2);
    EXPECT_TRUE(fs::exists(high / "103-3.png"));

    // A folder that cannot be made is named in the message.
    test::WriteFile(p.data / "blocked", "x");
    // "blocked" is a plain file, so no directory can be created below it.
    p.ws.settings.paths.gelaende[0] = (p.data / "blocked" / "High").string();
    // The shadow, effect and alpha paths are derived from gelaende, so they must be derived again
    // after it is set by hand, or they would still point to the old directory.
    p.ws.settings.paths.DeriveGraphicsPaths();
    p.page.SaveAllBitmapsButton->click();
    // Exactly one message: the first failure ends the export and does not repeat for every item or
    // group.
    ASSERT_EQ(p.boxes.messages.size(), 1u);
    EXPECT_NE(p.boxes.messages[0].find((p.data / "blocked" / "High").string()), std::string::npos)
        << p.boxes.messages[0];
}

TEST(ResponsiveExport, AbbrechenStopsTheExportWhileTheWindowAnswers) {
    CreateProgram p;
    // Forty items keep the export running long enough for the third timer tick to fall inside it.
    ASSERT_TRUE(p.Open(test::SpriteContainer(40).Build()));
    const fs::path out = p.data / "out" / "High";
    p.ws.settings.paths.gelaende[0] = out.string();
    p.ws.settings.paths.DeriveGraphicsPaths();
    p.form.PageControl1->setCurrentWidget(&p.page);
    p.form.show();
    QApplication::processEvents();

    // Records clicks that reach the item table, so that the dropped one can be proved absent at
    // the end.
    QSignalSpy gridUp(p.form.AnlagenGrid, &TGridView::MouseUp);
    int ticks = 0;
    // Stays at -1 if the cancel step is not reached, a value no file count can equal.
    int64_t writtenAtCancel = -1;
    bool buttonsDisabled = false;
    QTimer ticker;
    // An interval of 0 fires whenever events are processed, so ticks counted during the export
    // show that the export lets the event loop run.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks outside the export do not count, otherwise the cancel click could come before
        // there is anything to stop.
        if (!p.page.Exporting())
            return;
        // The window answers while the export runs.
        if (++ticks != 3)
            return;
        // Read before the clicks below, while the export is still in full progress.
        buttonsDisabled = !p.page.SaveAllBitmapsButton->isEnabled() &&
                          !p.page.SaveCurrentItemButton->isEnabled() &&
                          p.page.CancelExportButton->isEnabled();
        // A second export and a click on the item table are dropped, not kept for later.
        QTest::mouseClick(p.page.SaveAllBitmapsButton, Qt::LeftButton);
        const QRect cell = p.form.AnlagenGrid->visualRect(p.form.AnlagenGrid->model()->index(0, 0));
        // Item views take mouse events on their viewport, so the click goes there, in viewport
        // coordinates from visualRect.
        QTest::mouseClick(p.form.AnlagenGrid->viewport(), Qt::LeftButton, {}, cell.center());
        // Must be read before the cancel click, since it is the mark against which later writes
        // are measured.
        writtenAtCancel = FilesWrittenSoFar(p.ws.graphics.render);
        QTest::mouseClick(p.page.CancelExportButton, Qt::LeftButton);
    });
    ticker.start();
    // The click returns when the export is over, so the ticker can be stopped and the results
    // checked right after it.
    p.page.SaveAllBitmapsButton->click();
    ticker.stop();

    EXPECT_TRUE(p.boxes.messages.empty()) << p.FirstMessage();
    // Fatal, because with fewer than three ticks the cancel button was not clicked and the checks
    // below would mean nothing.
    ASSERT_GE(ticks, 3);
    EXPECT_TRUE(buttonsDisabled);
    // Stopped between two files: nothing was written after the click.
    EXPECT_EQ(p.ws.graphics.render.filesWritten, writtenAtCancel);
    // Holds the export's own counter against the files on disk; both must agree with the number
    // seen at the cancel click.
    EXPECT_EQ(static_cast<int64_t>(FilesBelow(out)), writtenAtCancel);
    EXPECT_LT(p.page.ProgressBar1->value(), p.page.ProgressBar1->maximum());
    EXPECT_TRUE(p.page.ExportStatusLabel->text().contains("abgebrochen"));
    EXPECT_TRUE(p.page.ExportStatusLabel->text().contains(QString::number(writtenAtCancel)));
    EXPECT_TRUE(p.page.SaveAllBitmapsButton->isEnabled());
    EXPECT_FALSE(p.page.CancelExportButton->isEnabled());
    // Gives clicks or an export that were merely queued the chance to run now, so the two checks
    // that follow would notice them.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(gridUp.count(), 0);
    EXPECT_EQ(p.ws.graphics.render.filesWritten, writtenAtCancel);

    // The next export is not stopped by the old request and runs to the end.
    p.page.SaveAllBitmapsButton->click();
    // The bar reaching its maximum, which the cancelled run did not, shows that the cancel request
    // was reset.
    EXPECT_EQ(p.page.ProgressBar1->value(), p.page.ProgressBar1->maximum());
    EXPECT_GT(static_cast<int64_t>(FilesBelow(out)), writtenAtCancel);
    EXPECT_TRUE(p.page.ExportStatusLabel->text().contains("fertig"));
}

TEST(MainWindow, MenuBarCommandsAndCtrlO) {
    CreateProgram p;
    // The caption of the open button no longer takes Ctrl+O away: the menu holds it.
    EXPECT_EQ(p.form.OpenAction->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_NE(p.form.OpenButton->shortcut(), QKeySequence(QKeySequence::Open));
    // Has to exist before the trigger, because the modal dialog blocks there until something
    // answers it. It also counts the dialogs shown.
    test::DialogAnswer<QFileDialog> cancel([](QFileDialog& d) { d.reject(); });
    p.form.OpenAction->trigger();
    EXPECT_EQ(cancel.shown, 1);
    p.form.SampleAction->trigger();
    EXPECT_EQ(p.form.AnlagenGrid->model()->rowCount(), sample::kSampleItemCount);
    // The window menu names the pages as their tabs do.
    ASSERT_TRUE(p.form.WindowMenu);
    bool viewPage = false;
    for (QAction* a : p.form.WindowMenu->actions())
        viewPage |= a->text() ==
                    p.form.PageControl1->tabText(p.form.PageControl1->indexOf(p.form.ViewSheet));
    EXPECT_TRUE(viewPage);

    // The opened sample is the first recent file, in the settings file beside the paths.
    const std::string sampleFile = PathToUtf8(p.data / "sample" / sample::kSampleFileName);
    ASSERT_FALSE(ReadWindowSettings(p.ws.settings).recentFiles.empty());
    EXPECT_EQ(ReadWindowSettings(p.ws.settings).recentFiles.front(), sampleFile);
    auto* recent = p.form.FileMenu->findChild<QMenu*>("RecentMenu");
    ASSERT_TRUE(recent);
    // The menu is not really opened here, so the signal that precedes opening is sent by hand
    // before the entries are read.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_TRUE(recent->actions().front()->text().contains(ToQ(sampleFile)));
    // An open that loads nothing (the file is gone) says so and leaves the list as it was.
    EXPECT_FALSE(p.form.OpenContainerFile(ToQ(PathToUtf8(p.data / "gone" / "Anlagen.dat"))));
    EXPECT_EQ(p.boxes.messages.size(), 1u);
    // Compares the whole list: the failed path is not added and the sample is not listed twice.
    EXPECT_EQ(ReadWindowSettings(p.ws.settings).recentFiles, std::vector{sampleFile});

    // A container dropped onto the window is opened.
    const std::string other = test::SpriteContainer(2).Build();
    test::WriteFile(p.data / "Anlagen.dat", other);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(ToQ(PathToUtf8(p.data / "Anlagen.dat")))});
    // A window that does not accept the drag would get no drop from a real user, so acceptance is
    // checked on its own before the drop is sent.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.form, &drop);
    // Lets work that the drop may have queued finish before the grid is read.
    QApplication::processEvents();
    EXPECT_EQ(p.form.AnlagenGrid->model()->rowCount(), 2);
    // The sample and the dropped container; opening by drop counts for the list like any other way
    // of opening.
    EXPECT_EQ(ReadWindowSettings(p.ws.settings).recentFiles.size(), 2u);

    // Closing remembers the window's geometry; the path lines stay as they were.
    const std::string paths = p.Ini().substr(0, p.Ini().find("[Fenster]"));
    EXPECT_NE(paths.find("\r\nAnlagen=" + PathToUtf8(p.data / "Anlagen.dat") + "\r\n"),
              std::string::npos);
    p.form.close();
    EXPECT_FALSE(ReadWindowSettings(p.ws.settings).geometry.empty());
    EXPECT_EQ(p.Ini().substr(0, paths.size()), paths);
}

}  // namespace
}  // namespace gw

/*
 * Checks the debug log in the hex window, the host that connects a workspace to the widgets, and
 * the wrapper that turns exceptions into message boxes. Lines go from the workspace through
 * GuiHost to the log form, and progress values go to whichever bar was registered under their
 * name. Both links must be set first: the workspace needs its host, and the host needs the form or
 * bar, otherwise the call has no visible effect. The form tests share LoadedWorkspace, which loads
 * the workspace before a TForm2 is built on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <new>
#include <stdexcept>

#include "app/GuiHost.h"
#include "core/Errors.h"
#include "hexview/ui/HexDisplayForm.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "ui/ActionBoundary.h"

namespace gw {
namespace {

// A workspace with its text resources, as the hex window needs them.
struct LoadedWorkspace {
    // Declared before ws, so the folder exists when InitWorkspace reads from it and is removed
    // after the workspace is gone. The constructor uses EXPECT because the ASSERT macros contain a
    // return statement that constructors do not allow.
    test::ProgramFolder pf;
    Workspace ws;
    LoadedWorkspace() { EXPECT_FALSE(InitWorkspace(ws, pf.Dir(), false)); }
};

TEST(DebugLog, AddDebugLineAppendsEveryLineAsItIs) {
    LoadedWorkspace lw;
    TForm2 form(lw.ws);
    // Picked to catch trimming and merging: an empty first line, leading blanks, a run of blanks
    // inside a line and an empty line in the middle.
    const QStringList lines = {"", "  Row 3   Error width 7", "Allocating memory", "", "ende"};
    for (const QString& line : lines)
        form.AddDebugLine(line.toStdString());
    EXPECT_EQ(form.DebugLines(), lines);
    EXPECT_FALSE(form.isVisible()) << "adding a line never shows the window";

    form.DebugCheck->setChecked(true);
    form.AddDebugLine("x");
    EXPECT_EQ(form.DebugLines().size(), lines.size() + 1) << "DebugCheck changes nothing";

    form.ClrDebugMemoButton->click();
    EXPECT_TRUE(form.DebugLines().isEmpty());
    // The first line after clearing must not be preceded by an empty one.
    form.AddDebugLine("first");
    EXPECT_EQ(form.DebugLines(), QStringList{"first"});
}

TEST(DebugLog, FollowsTheNewestLineUnlessScrolledUpAndNeverSwitchesThePage) {
    LoadedWorkspace lw;
    TForm2 form(lw.ws);
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.HexControl->currentWidget(), form.HexSheet);
    // These lines arrive while the log page is hidden, so the view must also be at the end when
    // the page is shown later.
    for (int i = 0; i < 300; ++i)
        form.AddDebugLine("line " + std::to_string(i));
    EXPECT_EQ(form.HexControl->currentWidget(), form.HexSheet);

    form.HexControl->setCurrentWidget(form.DebugSheet);
    QApplication::processEvents();
    QScrollBar* bar = form.DebugMemo->verticalScrollBar();
    // Without a real scroll range the next check would hold trivially, as 0 equals 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is in view";
    form.AddDebugLine("more");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up, the view stays where the user put it.
    bar->setValue(0);
    // Enough new lines to move the view visibly if each of them scrolled to the end.
    for (int i = 0; i < 50; ++i)
        form.AddDebugLine("more");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    form.AddDebugLine("last");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    // 300 lines, then 1, 50 and 1 more: nothing is cut off at the front.
    EXPECT_EQ(form.DebugLines().size(), 352);
    EXPECT_EQ(form.DebugLines().back(), "last");
}

TEST(DebugLog, MemoUsesAFixedPitchFontOf12Pixels) {
    LoadedWorkspace lw;
    TForm2 form(lw.ws);
    EXPECT_EQ(form.DebugMemo->font().pixelSize(), 12);
    const QFontMetrics m(form.DebugMemo->font());
    // 'i' and 'W' differ widely in a proportional font, so equal advances show that the pitch is
    // fixed.
    EXPECT_EQ(m.horizontalAdvance('i'), m.horizontalAdvance('W')) << "fixed pitch";
    EXPECT_EQ(form.DebugMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // In QPlainTextEdit 0 means no limit. Any other value would drop the oldest lines of a long
    // log.
    EXPECT_EQ(form.DebugMemo->maximumBlockCount(), 0);
}

TEST(GuiHost, ForwardsToTheDebugLogAndTheProgressBars) {
    LoadedWorkspace lw;
    GuiHost host;
    lw.ws.SetHost(&host);
    // The host is set but has no form yet. The line is neither kept nor delivered later, which the
    // single entry expected below confirms.
    lw.ws.AddDebugLine("before the window");  // dropped: the log does not exist yet
    TForm2 form(lw.ws);
    host.SetDebugForm(&form);
    lw.ws.AddDebugLine("Creating item table info 4");
    EXPECT_EQ(form.DebugLines(), QStringList{"Creating item table info 4"});

    QProgressBar bar;
    host.SetProgressBar(ProgressBar::Main, &bar);
    // The value comes first and the maximum second, so this is step 3 of 4.
    host.SetProgress(ProgressBar::Main, 3, 4);
    EXPECT_EQ(bar.maximum(), 4);
    EXPECT_EQ(bar.value(), 3);
    host.SetProgress(ProgressBar::Main, 0, 0);
    // Qt shows a bar whose minimum and maximum are both 0 as busy, so an empty job must not be
    // passed on as it is.
    EXPECT_NE(bar.minimum(), bar.maximum()) << "a 0..0 range would be a busy bar";
    host.SetProgress(ProgressBar::Save, 1, 2);  // no bar registered: ignored

    test::MessageBoxCatcher boxes;
    host.ShowMessage("Die Datei wurde nicht gefunden.");
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"Die Datei wurde nicht gefunden."});
}

TEST(ActionBoundary, AnErrorEndsTheActionWithItsMessage) {
    struct Case {
        std::function<void()> fail;
        std::string message;
    };
    // Errors show their own text, down to the bare "stoi" of a standard exception. Only running
    // out of memory is given a fixed sentence in place of what().
    const Case cases[] = {
        {[] { throw RangeError("Read outside the file image at 12"); },
         "Read outside the file image at 12"},
        {[] { throw FileError("Cannot write Buildings.txt"); }, "Cannot write Buildings.txt"},
        {[] { throw std::bad_alloc(); }, "Out of memory: the action was stopped."},
        {[] { throw std::runtime_error("stoi"); }, "stoi"},
    };
    for (const Case& c : cases) {
        // A new catcher for each case, so the list compared below holds the message of this case
        // alone.
        test::MessageBoxCatcher boxes;
        int stepsDone = 0;
        const bool ok = RunAction(nullptr, [&] {
            // Counts 1 before the failure. The second increment would make it 2 if the action went
            // on after the exception.
            ++stepsDone;
            c.fail();
            ++stepsDone;
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(stepsDone, 1) << "what was done stays, later steps do not run";
        EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message});
    }
    test::MessageBoxCatcher boxes;
    // The opposite case: an action that does not throw returns true and shows no message.
    EXPECT_TRUE(RunAction(nullptr, [] {}));
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
}  // namespace gw

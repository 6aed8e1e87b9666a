// The hex display window: its controls, the search and the listings with their failures and
// cancel, the position panels of the item view, and the window's place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"
#include "hexview/ui/HexDisplayForm.h"
#include "hexview/ui/LineListModel.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "ui/Controls.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A workspace with its text resources and the hex window over it.
struct HexWindow {
    // The order matters: ws takes the address of host, and the form is built over ws. Destruction
    // runs in reverse, so the form goes first, while the workspace and the host still exist.
    test::ProgramFolder pf;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    std::unique_ptr<TForm2> form;
    HexWindow() {
        EXPECT_FALSE(InitWorkspace(ws, pf.Dir(), false));
        form = std::make_unique<TForm2>(ws);
        host.SetDebugForm(form.get());
    }
    QString Write(const std::string& bytes, const char* name = "probe.bin") {
        test::WriteFile(data / name, bytes);
        return ToQ(PathToUtf8(data / name));
    }
    // Chooses a file as the "File:" dialog does.
    void Choose(const std::string& bytes) {
        // ChooseFile loads the bytes and makes them the image that searches and listings work on.
        // ActiveImage() is 2 for a chosen file and 0 for the container.
        ASSERT_TRUE(form->ChooseFile(Write(bytes)));
        ASSERT_EQ(form->ActiveImage(), 2);
    }
};

// size bytes of '.', with text at the given positions.
std::string Bytes(size_t size, std::initializer_list<std::pair<size_t, std::string>> texts) {
    // Each text overwrites dots, so the length stays at size as long as the text ends inside it:
    // {295, "XY"} in 300 bytes fills 295 and 296. A text running past the end would lengthen the
    // string, and a position beyond size throws.
    std::string b(size, '.');
    for (const auto& [pos, text] : texts)
        b.replace(pos, text.size(), text);
    return b;
}

// Sends a left press and release straight to the widget at its local point (3, 3). sendEvent
// delivers at once, so the handlers have run when this returns, and the widget need not be
// visible. The release carries NoButton as the held buttons because the left one is already up by
// then.
void Click(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3),
                        widget->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST(HexWindow, HasEveryControlWithItsLimitsAndStartValues) {
    HexWindow h;
    TForm2& f = *h.form;
    // "ENTRY" stands in the list twice, at rows 0 and 24, so the tests address entries by row and
    // not by text. Row 35 is the last one and gets special treatment in IdentifierBoxClick.
    ASSERT_EQ(f.IdentifierBox->count(), 36);
    EXPECT_EQ(f.IdentifierBox->item(0)->text(), "ENTRY");
    EXPECT_EQ(f.IdentifierBox->item(24)->text(), "ENTRY");
    EXPECT_EQ(f.IdentifierBox->item(35)->text(), "Big Statistics");
    struct Spin {
        QSpinBox* spin;
        int min, max, value;
    };
    for (const Spin& s : {Spin{f.LineLengthSpin, 8, 512, 36}, Spin{f.TestItem, 20, 3996, 581}}) {
        EXPECT_EQ(s.spin->minimum(), s.min) << s.spin->objectName().toStdString();
        EXPECT_EQ(s.spin->maximum(), s.max) << s.spin->objectName().toStdString();
        EXPECT_EQ(s.spin->value(), s.value) << s.spin->objectName().toStdString();
    }
    EXPECT_EQ(f.NumLinesSpin->value(), 36);
    EXPECT_EQ(f.PaddingSpin->value(), 0);
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_EQ(f.RadioButton1->text(), "Anlagen.Addon");
    EXPECT_EQ(f.TextCheckBox->text(), "Title only");
    EXPECT_EQ(f.WithTextCheckBox->text(), "With text");
    EXPECT_EQ(f.SearchPanel->toolTip(), "String to search");
    EXPECT_EQ(Tag(f.TestSave), 0);
    EXPECT_EQ(Tag(f.TestExtract), 1);
    EXPECT_EQ(Tag(f.ClrDebugMemoButton2), 1);
    EXPECT_EQ(Tag(f.ShowEffectListButton1), 2);
    // A narrow and a wide letter have the same advance only in a fixed-pitch font, which the
    // columns of the hex list rely on.
    const QFontMetrics m(f.ListMemo->font());
    EXPECT_EQ(m.horizontalAdvance('i'), m.horizontalAdvance('W')) << "fixed pitch";
    for (const char* name : {"IdentifierBox",
                             "FoundBox",
                             "SearchPanel",
                             "AdrEdit",
                             "Button1",
                             "SearchEdit",
                             "SearchButton",
                             "TextCheckBox",
                             "WithTextCheckBox",
                             "LineLengthSpin",
                             "NumLinesSpin",
                             "PaddingSpin",
                             "RadioButton1",
                             "RadioButton2",
                             "SearchFilePanel",
                             "ListMemo",
                             "DebugMemo",
                             "ClrDebugMemoButton",
                             "DebugCheck",
                             "ClrDebugMemoButton1",
                             "ClrDebugMemoButton2",
                             "ShowEffectListButton",
                             "ShowEffectListButton1",
                             "TestItem",
                             "TestSave",
                             "TestExtract",
                             "WidthLabel",
                             "HeightLabel",
                             "HexSheet",
                             "DebugSheet"})
        EXPECT_TRUE(f.findChild<QWidget*>(name)) << name;
}

TEST(HexWindow, SearchFillsFoundBoxAndItsEntriesListTheBytes) {
    HexWindow h;
    TForm2& f = *h.form;
    // 100 and 110 are less than 20 bytes apart: 110 is not listed.
    h.Choose(Bytes(400, {{100, "ABC"}, {110, "ABC"}, {300, "ABC"}}));
    EXPECT_EQ(f.SearchFilePanel->Caption(), "probe.bin");
    EXPECT_TRUE(f.RadioButton2->isChecked());
    EXPECT_EQ(f.SearchEdit->text(), "0");
    // 400 bytes at 36 per line give 11 full lines (396 bytes) and a twelfth with the last 4.
    // NumLinesSpin would allow 36 lines, so it is the end of the file that stops the list.
    EXPECT_EQ(f.ListLines().size(), 12) << "the hex list starts at 0 at once, up to the end";

    f.AdrEdit->setText("ABC");
    f.Button1->click();
    EXPECT_EQ(f.SearchPanel->Caption(), "ABC");
    // The positions come first and the count line is last, so with two hits row 2 is the count
    // line that is clicked further down.
    EXPECT_THAT(f.FoundLines(), ElementsAre("100", "300", "Found 2"));

    // A position: SearchEdit takes it and the hex list starts there.
    f.FoundBoxClick(1);
    EXPECT_EQ(f.SearchEdit->text(), "300");
    ASSERT_FALSE(f.ListLines().isEmpty());
    // 300 is 0x12C, and the bytes there are "ABC" followed by a dot.
    EXPECT_TRUE(f.ListLines().front().startsWith("0000012C: 41 42 43 2E "))
        << f.ListLines().front().toStdString();

    // The count line: every position of the text in the file with the bytes behind it.
    f.LineLengthSpin->setValue(8);
    f.WithTextCheckBox->setChecked(true);
    f.FoundBoxClick(2);
    // Position 110 appears here although FoundBox left it out: the 20-byte distance thins out only
    // the found list, while the count line lists every hit. Each line has 8 bytes from
    // LineLengthSpin, then the same bytes as text.
    EXPECT_THAT(f.ListLines(), ElementsAre("     100 41 42 43 2E 2E 2E 2E 2E  ABC.....",
                                           "     110 41 42 43 2E 2E 2E 2E 2E  ABC.....",
                                           "     300 41 42 43 2E 2E 2E 2E 2E  ABC....."));

    // A text of one character is not searched.
    f.AdrEdit->setText("A");
    f.Button1->click();
    // The refused search leaves the entries of the previous one in place, and it does so without a
    // message.
    EXPECT_THAT(f.FoundLines(), ElementsAre("100", "300", "Found 2"));
    EXPECT_TRUE(h.boxes.messages.empty());
}

TEST(HexWindow, GeometryOfTheHexListFollowsTheSpinEdits) {
    HexWindow h;
    TForm2& f = *h.form;
    h.Choose(Bytes(200, {}));
    f.LineLengthSpin->setValue(16);
    f.PaddingSpin->setValue(2);
    f.NumLinesSpin->setValue(3);
    f.SearchEdit->setText("10");
    f.SearchButton->click();
    const QStringList lines = f.ListLines();
    ASSERT_EQ(lines.size(), 3);
    // A start of 10 with a padding of 2 gives a first line labelled 0x0C = 12. The labels then
    // advance by the line length of 16 without the padding: 0x1C = 28 and 0x2C = 44.
    EXPECT_TRUE(lines[0].startsWith("0000000C: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("0000001C: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("0000002C: ")) << lines[2].toStdString();
    // Every byte of the file is a dot, 0x2E, so counting "2E " counts the bytes printed in the
    // line: 16 + 2 = 18. The padding therefore repeats bytes that the next line shows again.
    EXPECT_EQ(lines[0].count("2E "), 18) << "16 bytes and the padding";
}

TEST(HexWindow, IdentifierBoxSearchesTheContainerAndGivesTheStatistics) {
    HexWindow h;
    TForm2& f = *h.form;
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    // Two items, so that a text held once per item is found twice and the statistics get two item
    // lines.
    for (int id : {581, 582}) {
        test::ItemSpec item;
        item.id = id;
        item.chunks = test::SampleChunks({1, 2});
        b.AddItem(item);
    }
    ASSERT_TRUE(test::OpenContainerBytes(h.ws, h.data / "Anlagen.dat", b.Build()));

    f.IdentifierBox->setCurrentRow(2);  // HEAD
    f.IdentifierBoxClick(2);
    EXPECT_EQ(f.SearchPanel->Caption(), "HEAD");
    // Two positions and the count line.
    ASSERT_EQ(f.FoundLines().size(), 3);
    EXPECT_EQ(f.FoundLines().back(), "Found 2");

    // On the container, row 35 is no search: it fills ListMemo with one line per item and a
    // closing total, here 2 + 1 = 3 lines.
    f.IdentifierBoxClick(35);
    const QStringList stats = f.ListLines();
    ASSERT_EQ(stats.size(), 3);
    EXPECT_TRUE(stats[0].startsWith("    581:  Y,Y,Y,N")) << stats[0].toStdString();
    EXPECT_EQ(stats[2], "Numitems  2");

    // With a chosen file the last entry is an ordinary text.
    h.Choose(Bytes(100, {{40, "Big Statistics"}}));
    f.IdentifierBoxClick(35);
    EXPECT_THAT(f.FoundLines(), ElementsAre("40", "Found 1"));
    // Back to the container.
    f.RadioButton1->click();
    EXPECT_EQ(f.ActiveImage(), 0);
    f.IdentifierBoxClick(2);
    EXPECT_EQ(f.FoundLines().back(), "Found 2");
}

TEST(HexWindow, BadInputEndsTheActionWithAMessageAndTheLinesStay) {
    HexWindow h;
    TForm2& f = *h.form;
    // A hit 5 bytes before the end: its line of 36 bytes runs past the end.
    h.Choose(Bytes(300, {{10, "XY"}, {100, "XY"}, {295, "XY"}}));
    f.AdrEdit->setText("XY");
    f.Button1->click();
    const QStringList found = f.FoundLines();
    // Three hits and the count line, which makes row 3 the count line that the last case clicks.
    ASSERT_EQ(found.size(), 4);

    struct Case {
        const char* name;
        std::function<void()> act;
        const char* message;  // part of the message
        int linesAfter;       // ListMemo lines after the action
    };
    // The full list has 9 lines, since 300 bytes at 36 per line are 8 full lines and a rest of 12.
    // A bad position leaves these 9 alone. The listing case has already replaced them when it
    // fails: the hits at 10 and 100 are written, then the one at 295 would need bytes up to 331 of
    // 300, so 2 lines remain.
    const Case cases[] = {
        {"position with a letter",
         [&] {
             f.SearchEdit->setText("12a");
             f.SearchButton->click();
         },
         "\"12a\" is an invalid integer", 9},
        {"position with a blank inside",
         [&] {
             f.SearchEdit->setText("1 2");
             f.SearchButton->click();
         },
         "invalid integer", 9},
        {"listing past the end", [&] { emit f.FoundBox->clicked(f.FoundBoxModel->index(3)); },
         "Range check error", 2},
    };
    for (const Case& c : cases) {
        // Every case starts from the same 9 lines and no messages; otherwise the result of one
        // case could pass for that of the next.
        f.SearchEdit->setText("0");
        f.SearchButton->click();
        ASSERT_EQ(f.ListLines().size(), 9);
        h.boxes.messages.clear();
        c.act();
        ASSERT_EQ(h.boxes.messages.size(), 1u) << c.name;
        EXPECT_THAT(h.boxes.messages[0], HasSubstr(c.message)) << c.name;
        EXPECT_EQ(f.ListLines().size(), c.linesAfter) << c.name;
    }
    EXPECT_THAT(f.ListLines()[1].toStdString(), HasSubstr("     100 58 59 2E"));

    // A file that cannot be read: its message, and the container is looked at again.
    h.boxes.messages.clear();
    // The failed choice gives up the previous file too: the active image goes back to 0, the radio
    // button follows and the file name is emptied. Only the found list stays, although its
    // positions belong to the former file.
    EXPECT_FALSE(f.ChooseFile(ToQ(PathToUtf8(h.data / "missing.bin"))));
    ASSERT_EQ(h.boxes.messages.size(), 1u);
    EXPECT_EQ(h.boxes.messages[0], h.ws.texts.Main(498));
    EXPECT_EQ(f.ActiveImage(), 0);
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_TRUE(f.SearchFilePanel->Caption().isEmpty());
    EXPECT_EQ(f.FoundLines(), found) << "FoundBox keeps its entries";
}

TEST(HexWindow, CancelStopsALongListingAndKeepsItsLines) {
    HexWindow h;
    TForm2& f = *h.form;
    // Without a delay the progress dialog opens however fast the machine lists the file; the test
    // needs it to open in order to cancel it.
    f.progressDelayMs = 0;
    const std::string bytes(size_t{3} << 20, 'x');
    ASSERT_TRUE(f.ChooseFile(h.Write(bytes, "big.bin")));
    // More lines than the file can fill, so that only a cancel or the end of the file stops the
    // listing.
    f.NumLinesSpin->setValue(1000000);

    {
        // The block limits the life of this filter. If it were still installed for the second
        // listing, that one would be cancelled as well.
        test::DialogAnswer<QProgressDialog> cancel([](QProgressDialog& d) { d.cancel(); });
        f.SearchEdit->setText("0");
        f.SearchButton->click();
        EXPECT_EQ(cancel.shown, 1);
    }
    // Rounds up to whole lines: 3145728 bytes at 36 per line are 87381 full lines and a rest of 12
    // bytes, so 87382.
    const qsizetype all = (static_cast<qsizetype>(bytes.size()) + 35) / 36;
    const QStringList lines = f.ListLines();
    // The cancel is queued and takes effect when the listing next handles events. The exact number
    // of lines depends on timing, so only bounds are checked: some work was kept and the end was
    // not reached.
    EXPECT_GT(lines.size(), 1000);
    EXPECT_LT(lines.size(), all);
    EXPECT_TRUE(lines.front().startsWith("00000000: 78 78")) << lines.front().toStdString();
    EXPECT_THAT(f.ListInfoLabel->text().toStdString(), HasSubstr("abgebrochen"));
    EXPECT_TRUE(h.boxes.messages.empty()) << "a cancel is no error";
    // Passes both when the dialog has been deleted and when it still exists but is hidden.
    EXPECT_FALSE(f.findChild<QProgressDialog*>() && f.findChild<QProgressDialog*>()->isVisible());

    // Without a cancel the whole file is listed.
    test::DialogAnswer<QProgressDialog> none([](QProgressDialog&) {});
    f.SearchButton->click();
    EXPECT_EQ(f.ListLines().size(), all);
    EXPECT_THAT(f.ListInfoLabel->text().toStdString(), Not(HasSubstr("abgebrochen")));
}

TEST(HexWindow, RightClickSavesTheListAsListTxt) {
    HexWindow h;
    TForm2& f = *h.form;
    h.Choose(Bytes(64, {{0, "Hallo"}}));
    const fs::path target = h.data / "List.txt";
    {
        test::DialogAnswer<QFileDialog> cancel([](QFileDialog& d) {
            EXPECT_EQ(d.defaultSuffix(), "txt");
            EXPECT_THAT(d.selectedFiles().value(0).toStdString(), HasSubstr("List.txt"));
            d.reject();
        });
        // Emitting the signal stands in for the right click. The answer is queued and runs while
        // the dialog is open, and the dialog has been closed again when the emit returns, so the
        // results can be checked on the next line.
        emit f.ListMemo->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_FALSE(fs::exists(target)) << "cancelling writes nothing";
    }
    test::DialogAnswer<QFileDialog> accept([&](QFileDialog& d) {
        d.selectFile(ToQ(PathToUtf8(target)));
        // QFileDialog declares accept() protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(&d, "accept");
    });
    emit f.ListMemo->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(fs::exists(target));
    const std::string text = test::ReadFile(target);
    // The file must equal the list line for line, each ended by CR LF, including the last one.
    std::string expected;
    for (const QString& line : f.ListLines())
        expected += ToUtf8(line) + "\r\n";
    EXPECT_EQ(text, expected);
    // rfind with position 0 can only match at the very start, so this is a "starts with" check. 48
    // 61 6C 6C 6F is "Hallo".
    EXPECT_EQ(text.rfind("00000000: 48 61 6C 6C 6F ", 0), 0u);

    // Ctrl+C copies the selected lines.
    f.ListMemo->selectionModel()->select(f.ListMemoModel->index(1), QItemSelectionModel::Select);
    f.ListMemo->selectionModel()->select(f.ListMemoModel->index(0), QItemSelectionModel::Select);
    f.CopyListLines();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              f.ListLines()[0] + "\n" + f.ListLines()[1] + "\n");
}

TEST(HexWindow, DebugButtonsPrintTheListsAndTestButtonsNeedAnItem) {
    HexWindow h;
    TForm2& f = *h.form;
    h.ws.graphics.BshList = {"heading", "line 1"};
    f.AddDebugLine("before");
    f.ShowEffectListButton1->click();
    // The button appends below the lines already there instead of replacing them.
    EXPECT_THAT(f.DebugLines(), ElementsAre("before", "heading", "line 1"));
    f.ClrDebugMemoButton1->click();
    EXPECT_TRUE(f.DebugLines().isEmpty()) << "an empty block reference list after emptying";

    // No container: the test buttons do nothing.
    h.ws.container.containerBusy = false;
    f.TestSave->click();
    f.TestExtract->click();
    EXPECT_TRUE(h.boxes.messages.empty());
    // An item with COLORS: the test save runs what the program set.
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec item;
    // TestItem still has its start value 581, so an item with this ID is what the test buttons
    // will look for.
    item.id = 581;
    item.chunks = test::SampleChunks({1, 2, 22});
    b.AddItem(item);
    ASSERT_TRUE(test::OpenContainerBytes(h.ws, h.data / "Anlagen.dat", b.Build()));
    // testSaveItem is empty until somebody sets it. The item exists, so the click gets as far as
    // the call and reports the missing function in a message box.
    f.TestExtract->click();
    ASSERT_EQ(h.boxes.messages.size(), 1u) << "nothing set: not available";
    EXPECT_THAT(h.boxes.messages[0], HasSubstr("not available"));
    int saved = 0;
    // The form loads the item into currentItem before it calls the function, which takes no
    // arguments and has to read the item from the workspace.
    f.testSaveItem = [&] {
        ++saved;
        EXPECT_EQ(h.ws.container.currentItem->entry.id, 581);
    };
    f.TestExtract->click();
    EXPECT_EQ(saved, 1);
    // With an ID the container lacks, the function is not called, so currentItem is not handed on
    // with the wrong item in it.
    f.TestItem->setValue(582);
    f.TestExtract->click();
    EXPECT_EQ(saved, 1) << "no item 582";
}

// The program: both windows over one workspace.
struct HexProgram {
    // w has to stay the last member: its initialiser uses ws, host and folder, and members are
    // initialised in the order of declaration. As the last one it is also destroyed first.
    test::ProgramFolder folder;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
};

// The program's test extract writes the item back as "Test-" + ID + ".dat" in the program
// folder, in the bytes the container holds it in.
TEST(HexWindow, TestExtractWritesTheTestFileIntoTheProgramFolder) {
    HexProgram p;
    TForm2& f2 = *p.w.form2;
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec item;
    item.id = 581;
    item.chunks = test::SampleChunks({1, 2, 22});
    b.AddItem(item);
    // The container lies in a folder of its own, so finding the test file in the program folder
    // shows that its place does not follow the container's.
    test::TempDir dir;
    ASSERT_TRUE(test::OpenContainerBytes(p.ws, dir / "Anlagen.dat", b.Build()));
    f2.TestItem->setValue(581);
    f2.TestExtract->click();
    // No "not available" message appears, because CreateWindows has supplied the save function
    // that a bare TForm2 lacks.
    EXPECT_TRUE(p.boxes.messages.empty());
    const std::filesystem::path file = p.folder / "Test-581.dat";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(test::ReadFile(file).find("ENTRY"), std::string::npos);
}

TEST(HexWindow, PositionPanelClickFillsSearchEditOnly) {
    HexProgram p;
    TForm1& f1 = *p.w.form1;
    TForm2& f2 = *p.w.form2;
    // Every panel of the table, one of each kind here.
    for (const char* name :
         {"ObjectAdrPanel1", "ObjectAdrPanel15", "StrucPanel1", "ZoomPanel1", "MergeNumPanelN",
          "MergeXPanelS", "MergeYPanelE", "MergeNamePanelN", "SizeXN", "SizeYE"}) {
        auto* panel = f1.findChild<TPanel*>(name);
        ASSERT_TRUE(panel) << name;
        panel->SetCaption(QString("123456"));
        // Every panel in this loop gets the same caption, so the field is overwritten first.
        // Otherwise the value left by the first panel would let all later ones pass.
        f2.SearchEdit->setText("x");
        Click(panel);
        EXPECT_EQ(f2.SearchEdit->text(), "123456") << name;
        EXPECT_FALSE(f2.isVisible()) << "the hex window is not shown";
        EXPECT_TRUE(f2.ListLines().isEmpty()) << "nothing is listed";
        EXPECT_TRUE(f2.FoundLines().isEmpty()) << "nothing is searched";
    }
    // Every panel of those kinds reacts.
    int panels = 0;
    for (TPanel* panel : f1.findChildren<TPanel*>()) {
        const QString name = panel->objectName();
        if (!IsAddressPanel(name))
            continue;
        ++panels;
        // Here each panel carries its own name as caption, so the field shows which panel was
        // clicked last and needs no reset in between.
        panel->SetCaption(name);
        Click(panel);
        EXPECT_EQ(f2.SearchEdit->text(), name);
    }
    // Guards against a loop that finds few panels or none and so checks next to nothing.
    EXPECT_GT(panels, 60);
    EXPECT_FALSE(IsAddressPanel("PfadPanel"));
    EXPECT_FALSE(IsAddressPanel("GelPfadPanelHigh"));
    // The kind must stand at the start of the name; containing it further on is not enough.
    EXPECT_FALSE(IsAddressPanel("XObjectAdrPanel1"));
    EXPECT_TRUE(p.boxes.messages.empty());
}

TEST(HexWindow, ClosedWindowComesBackAndFirstPlaceIsOnTheScreen) {
    HexProgram p;
    TForm2& f2 = *p.w.form2;
    ASSERT_TRUE(p.w.hexWindowAction);
    EXPECT_EQ(p.w.hexWindowAction->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_TRUE(p.w.form1->WindowMenu->actions().contains(p.w.hexWindowAction));

    // No place is remembered yet, so this shows the window at its computed first place. The
    // available geometry leaves out areas such as a taskbar.
    ShowWindows(p.w);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(f2.frameGeometry()))
        << "fully on the screen, frame included: " << f2.frameGeometry().x() << ","
        << f2.frameGeometry().y() << " " << f2.frameGeometry().width() << "x"
        << f2.frameGeometry().height() << " in " << area.width() << "x" << area.height();
    // Closing only hides the form. The object lives on, which is what lets the menu action show it
    // again.
    f2.close();
    EXPECT_FALSE(f2.isVisible());
    p.w.hexWindowAction->trigger();
    EXPECT_TRUE(f2.isVisible());

    // A remembered place on the screen is taken; one on no screen gives the first place.
    const QSize size(700, 480);
    // boundedTo takes the smaller value in each direction, so equality means that the hint fits
    // into 700 x 480. With a larger minimum the window could not take the remembered size and the
    // size check below would fail for the wrong reason.
    ASSERT_TRUE(f2.minimumSizeHint().boundedTo(size) == f2.minimumSizeHint())
        << f2.minimumSizeHint().width() << "x" << f2.minimumSizeHint().height();
    const QRect inside(area.left() + 10, area.top() + 20, size.width(), size.height());
    p.ws.settings.hexWindow = TWindowPlace{inside.x(), inside.y(), size.width(), size.height()};
    f2.hide();
    ShowWindows(p.w);
    EXPECT_EQ(f2.pos(), inside.topLeft());
    EXPECT_EQ(f2.size(), size);
    // 5000 pixels beyond the right edge of the primary screen, as if saved on a monitor that is no
    // longer connected.
    p.ws.settings.hexWindow = TWindowPlace{area.right() + 5000, 0, size.width(), size.height()};
    ShowWindows(p.w);
    EXPECT_TRUE(area.contains(f2.frameGeometry()));

    // Leaving remembers the place in the settings file.
    f2.move(area.left() + 30, area.top() + 40);
    RememberWindowPlaces(p.w, p.ws);
    const std::string ini = test::ReadFile(p.folder / "Gildwerk.ini");
    // The comma after the second number is part of the check: it closes the number, so that 40
    // cannot match the beginning of 400. The width and height behind it are left open.
    EXPECT_THAT(ini, HasSubstr("[PGM-WINDOWS]\r\nHexWindow=" + std::to_string(area.left() + 30) +
                               "," + std::to_string(area.top() + 40) + ","));
    p.w.form1->hide();
    f2.hide();
}

TEST(HexWindow, FitIntoAreaMovesAndShrinksOntoTheArea) {
    const QRect area(0, 0, 1000, 1000);
    struct Case {
        QRect in, out;
    };
    // A rectangle that fits is only moved. {800, 900, 300, 200} ends at 1100 both ways, 100 too
    // far, and so starts at 700, 800. Only a side longer than the area is cut: in the fourth case
    // the width of 900 stays and x becomes 1000 - 900 = 100, while the height of 1080 shrinks to
    // 1000 and leaves y no place but 0.
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},  // inside: unchanged
        {{800, 900, 300, 200}, {700, 800, 300, 200}},  // beyond the lower right: moved back
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},      // beyond the upper left
        {{500, 100, 900, 1080}, {100, 0, 900, 1000}},  // too high for the screen: shrunk
        {{0, 0, 2000, 2000}, {0, 0, 1000, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoArea(c.in, area), c.out) << c.in.x() << "," << c.in.y();
}

// A picture of the window for a person to look at. Runs only when GILDWERK_SCREENSHOT_DIR names
// the folder to write it to.
TEST(HexWindowScreenshot, HexListAndDebugPage) {
    const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR");
    // An empty value counts as not set.
    if (!out || !*out)
        GTEST_SKIP() << "GILDWERK_SCREENSHOT_DIR is not set";
    const fs::path dir(out);
    fs::create_directories(dir);
    HexWindow h;
    TForm2& f = *h.form;
    // As 7 and 256 have no common factor, i * 7 % 256 runs through all 256 byte values before it
    // repeats, so the picture shows printable and unprintable bytes alike. The five bytes of
    // "HEAD_" replace five others and give the search one planted hit at 1000.
    std::string bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    bytes.replace(1000, 5, "HEAD_");
    h.Choose(bytes);
    f.AdrEdit->setText("HEAD");
    f.Button1->click();
    f.resize(1000, 700);
    f.show();
    // Handles the pending resize and layout events first, so that the picture shows the finished
    // window.
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(ToQ(PathToUtf8(dir / "hexwindow.png"))));
    for (int i = 0; i < 40; ++i)
        f.AddDebugLine("Creating item table info " + std::to_string(i));
    // grab() draws only the current page of the tabs, so the debug page has to be brought to the
    // front for its picture.
    f.HexControl->setCurrentWidget(f.DebugSheet);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(ToQ(PathToUtf8(dir / "hexwindow-debug.png"))));
    f.hide();
}

}  // namespace
}  // namespace gw

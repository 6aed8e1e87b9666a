// The BGruppen.dat page driven as a user drives it: mouse-ups and Return on grid cells, the
// input dialog answered through its controls, the file dialogs of the four buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/ui/BGruppenPage.h"
#include "bgruppen/ui/InputForm.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "ui/GridView.h"

namespace gw {
namespace {

// Answers the next modal dialog of a kind once it is shown, from inside its event loop. A
// dialog the answer leaves open is cancelled, so a failing test cannot hang.
template <class Dialog>
class ModalAnswer : public QObject {
  public:
    // The filter sits on the application object because the dialog to answer may not be open yet,
    // or not even exist. It works for as long as this object lives, so keep the object in scope
    // around the action that opens the dialog.
    explicit ModalAnswer(std::function<void(Dialog&)> answer) : answer_(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~ModalAnswer() override { qApp->removeEventFilter(this); }
    // Counts every matching dialog, so a test can check that exactly one appeared, or none.
    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        // Other windows, and dialogs that are not modal, pass by unanswered. This lets answers for
        // different dialog kinds be active at the same time.
        if (auto* dialog = qobject_cast<Dialog*>(watched); dialog && dialog->isModal()) {
            ++shown;
            // The Show event arrives before the dialog's own event loop runs, so the answer is
            // queued and carried out inside that loop. With the dialog as context object, the call
            // is dropped if the dialog is destroyed first.
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    answer_(*dialog);
                    if (dialog->isVisible())
                        dialog->reject();
                },
                Qt::QueuedConnection);
        }
        // Returning false lets the event go on to the dialog, which still has to be shown.
        return false;
    }

  private:
    std::function<void(Dialog&)> answer_;
};

// Types the texts into the edits of the dialog and presses Return, which the OK button
// answers as the default button.
std::function<void(TInputForm&)> Type(QString v1, QString v2 = {}, QString v3 = {}) {
    // The texts are captured by value because the returned function runs long after the arguments
    // of Type are gone.
    return [=](TInputForm& f) {
        // Edits that the current use of the dialog hides are left alone, so Type("17") is enough
        // for a single value. A visible edit whose text was not given is emptied.
        for (auto [edit, text] : {std::pair{f.WertEdit1, v1}, {f.WertEdit2, v2}, {f.WertEdit3, v3}})
            if (edit->isVisible())
                edit->setText(text);
        QTest::keyClick(f.WertEdit1, Qt::Key_Return);
    };
}

// The program started in a program folder with its main window shown on the page.
struct BGruppenGui {
    // Declared first, so the catcher is in place before the windows are created and stays until
    // they are gone.
    test::MessageBoxCatcher boxes;
    test::ProgramFolder pf;
    GuiHost host;
    Workspace ws{&host};
    TWindows w;
    BGruppenPage* page;

    // CreateWindows uses ws, host and pf, which are declared before w and therefore ready at this
    // point. page can only be set afterwards, as it belongs to the main window.
    BGruppenGui() : w(CreateWindows(ws, host, pf.Dir())) {
        w.form1->show();
        page = w.form1->BGruppenSheet;
        w.form1->PageControl1->setCurrentWidget(page);
    }

    TGridView* Grid(int tag) const { return page->GridByTag(tag); }
    // The text the grid shows in a cell.
    std::string Cell(int tag, int col, int row) const {
        return Grid(tag)->GridModel()->CellText(col, row).toStdString();
    }
    // A grid on a hidden tab cannot be clicked, so the tab that contains it is brought to the
    // front. Processing the events lets the layout settle before a cell's rectangle is asked for.
    void ShowTabOf(TGridView* grid) {
        for (int i = 0; i < BGruppenPage::kTabCount; ++i)
            if (page->tabContents[static_cast<size_t>(i)]->isAncestorOf(grid))
                page->BGruppenControl->setCurrentIndex(i);
        QApplication::processEvents();
    }
    void Click(int tag, int col, int row) {
        TGridView* grid = Grid(tag);
        ShowTabOf(grid);
        // The click goes to the viewport, since that is the widget in which an item view receives
        // its mouse events.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    // The keyboard way: the cell made current, then Return.
    void PressReturn(int tag, int col, int row) {
        TGridView* grid = Grid(tag);
        ShowTabOf(grid);
        grid->setFocus();
        // The model's index takes the row first, the reverse of the column and row order used by
        // these helpers.
        grid->setCurrentIndex(grid->GridModel()->index(row, col));
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // Takes the button as a parameter because the reset button can lead to the save dialog too.
    // The click returns only after the dialog is closed, so the references captured by the answer
    // stay valid.
    void Save(QPushButton* button, const std::filesystem::path& file) {
        ModalAnswer<QFileDialog> answer([&](QFileDialog& d) {
            EXPECT_EQ(d.objectName(), "SaveDialog1");
            d.selectFile(QString::fromStdString(file.string()));
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(d).accept();  // as the dialog's own OK button
        });
        button->click();
        // Without this check, a button that opened no dialog would go unnoticed here.
        EXPECT_EQ(answer.shown, 1);
    }
    void Read(const std::filesystem::path& file) {
        ModalAnswer<QFileDialog> answer([&](QFileDialog& d) {
            EXPECT_EQ(d.objectName(), "OpenDialog1");
            d.selectFile(QString::fromStdString(file.string()));
            static_cast<QDialog&>(d).accept();  // as the dialog's own OK button
        });
        page->ReadBGruppeButton->click();
        // The answer must have been used once; otherwise the file was never chosen.
        EXPECT_EQ(answer.shown, 1);
    }
    QStringList MemoLines() const { return page->BGruppenMemo->toPlainText().split('\n'); }
};

TEST(BGruppenPage, StartsWithTheOriginalValuesAndCaptions) {
    BGruppenGui g;
    EXPECT_EQ(g.ws.bgruppen.originalsMode, 1);
    EXPECT_EQ(g.w.inputForm->windowTitle().toStdString(),
              test::ProgramFolder::ShippedMainLine(431));
    EXPECT_EQ(g.page->BGruppenControl->currentWidget(), g.page->BedarfsTab);
    EXPECT_EQ(g.page->BGruppenControl->count(), 8);
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "15");
    EXPECT_EQ(g.Cell(kBaustufenGridTag, 0, 2), "INFRA_STUFE_1A Piuoniere");
    EXPECT_EQ(g.Cell(kBedarfsGridTag, 6, 18), " Steppe, Praerie, Dschungel");
    EXPECT_EQ(g.Cell(101, 5, 0), "Ware");
    // The grids are also looked up by object name, so renaming one of these breaks the test.
    for (const char* name : {"PionierGrid1", "AristokratenGrid7", "WAffenGrid", "BedarfsGrid"})
        EXPECT_NE(g.page->findChild<TGridView*>(name), nullptr) << name;
}

TEST(BGruppenPage, ErzPriceEditThenSaveInBothModesResetAndRead) {
    BGruppenGui g;
    TInputForm& input = *g.w.inputForm;
    // Filled inside the answer and checked after the dialog has closed, when the edit already
    // holds the new text.
    std::string shownText;
    {
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            shownText = f.WertEdit1->text().toStdString();
            EXPECT_FALSE(f.ListBox1->isVisible());
            EXPECT_FALSE(f.InselGroup1->isVisible());
            EXPECT_EQ(f.WertLabel1->text().toStdString(),
                      test::ProgramFolder::ShippedMainLine(433));
            Type("17")(f);
        });
        g.Click(kErzGridTag, 2, 1);
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(shownText, "15");
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "17");
    // A click on a cell is logged with the grid's tag, then column and row.
    EXPECT_EQ(g.MemoLines().last().toStdString(), "Grid :50  Col,Row 2, 1");

    // Cancel and closing the dialog change nothing; closing only hides the one dialog.
    for (auto cancel : {+[](TInputForm& f) { QTest::keyClick(&f, Qt::Key_Escape); },
                        +[](TInputForm& f) { f.close(); }}) {
        // Both ways of cancelling are passed in as plain function pointers, so one loop can run
        // them through the same checks.
        ModalAnswer<TInputForm> answer([cancel](TInputForm& f) {
            // A new text is typed before cancelling, so that a cancel which took over the value
            // would show up as 99.
            f.WertEdit1->setText("99");
            cancel(f);
        });
        g.PressReturn(kErzGridTag, 2, 1);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_FALSE(input.isVisible());
        EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "17");
    }
    // A refused price adds the error line.
    {
        // 1000 is too large for a price. The value stays at 17, and this is checked in the data
        // below and not only in the grid.
        ModalAnswer<TInputForm> answer(Type("1000"));
        g.PressReturn(kErzGridTag, 2, 1);
    }
    EXPECT_EQ(g.MemoLines().last().toStdString(), "Error: Value is out of allowed range");
    EXPECT_EQ(g.ws.bgruppen.data.ErzPreis[0], 17);

    test::TempDir dir;
    // The two buttons write different values: the working file has the edited 17, the other one
    // the original 15. Neither save changes originalsMode.
    g.Save(g.page->SaveBGruppeButton, dir / "working.dat");
    g.Save(g.page->SaveOrigBGruppeButton, dir / "orig.dat");
    const std::string working = test::ReadFile(dir / "working.dat");
    const std::string orig = test::ReadFile(dir / "orig.dat");
    EXPECT_NE(working.find("EISENERZ\r\n  Preis:    17\r\n"), std::string::npos);
    EXPECT_NE(orig.find("EISENERZ\r\n  Preis:    15\r\n"), std::string::npos);
    EXPECT_EQ(orig.size(), 12681u);
    EXPECT_EQ(g.ws.bgruppen.originalsMode, 1);

    // The edited values were saved just before, so nothing is lost by the reset and it goes ahead.
    g.page->ResetBGruppeButton->click();
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "15");

    // A file without the section word is refused with its message; the saved file is read.
    // The read borrows the main window's open dialog and gives it back with its own filter.
    const QStringList containerFilters = g.w.form1->OpenDialog().nameFilters();
    // The file is readable but has another section word, so it is refused for its content. The
    // values and the mode must stay as they were.
    test::WriteFile(dir / "other.dat", "[ANLAGEN]\r\n");
    g.Read(dir / "other.dat");
    ASSERT_EQ(g.boxes.messages.size(), 1u);
    EXPECT_EQ(g.boxes.messages[0], test::ProgramFolder::ShippedMainLine(495));
    EXPECT_EQ(g.ws.bgruppen.originalsMode, 1);
    // After the reset to 15, reading 17 shows that the value came from the file. The mode changes
    // to 0 because the original values are no longer the ones loaded.
    g.Read(dir / "working.dat");
    EXPECT_EQ(g.ws.bgruppen.originalsMode, 0);
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "17");
    // Still the one message from the refused file; a successful read shows none.
    EXPECT_EQ(g.boxes.messages.size(), 1u);
    EXPECT_EQ(g.w.form1->OpenDialog().nameFilters(), containerFilters);
}

// Unsaved edits are shown and never thrown away without a question: not by closing the
// window, not by the reset button, not by reading another file.
TEST(BGruppenPage, UnsavedEditsAreShownAndAskedFor) {
    BGruppenGui g;
    QTabWidget& pages = *g.w.form1->PageControl1;
    const int tab = pages.indexOf(g.page);
    // Kept from before the first edit, so the tab can be compared with its caption plus " *" and
    // later with the plain caption again.
    const QString caption = pages.tabText(tab);
    EXPECT_TRUE(g.page->BGruppenSourceLabel->text().contains("original values"));
    {
        ModalAnswer<TInputForm> answer(Type("17"));
        g.Click(kErzGridTag, 2, 1);
    }
    EXPECT_EQ(pages.tabText(tab), caption + " *");
    EXPECT_TRUE(g.page->BGruppenSourceLabel->text().contains("modified"));

    // Answers the question with one of its buttons; counts the questions.
    struct Answer {
        QMessageBox::StandardButton button;
        int asked = 0;
    };
    // Runs the action and returns how often the question came up. Only the box with this object
    // name is counted and answered with the button; any other message box is cancelled by
    // ModalAnswer.
    auto ask = [&](QMessageBox::StandardButton button, const std::function<void()>& action) {
        // The answer keeps a reference to a. That works because the question is asked and answered
        // while action runs.
        Answer a{button};
        ModalAnswer<QMessageBox> answer([&a](QMessageBox& box) {
            if (box.objectName() == "UnsavedBGruppenBox") {
                ++a.asked;
                box.button(a.button)->click();
            }
        });
        action();
        return a.asked;
    };
    // Cancel must stop the closing itself, not just close the question, so the window is still
    // visible.
    EXPECT_EQ(ask(QMessageBox::Cancel, [&] { g.w.form1->close(); }), 1);
    EXPECT_TRUE(g.w.form1->isVisible());
    EXPECT_EQ(ask(QMessageBox::Cancel, [&] { g.page->ResetBGruppeButton->click(); }), 1);
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "17");

    // Save: the save dialog follows; after it nothing is unsaved any more.
    test::TempDir dir;
    // Two answers are active at once: ask handles the message box and g.Save the file dialog that
    // follows it. Each reacts only to its own kind of dialog, so they do not get in each other's
    // way.
    EXPECT_EQ(
        ask(QMessageBox::Save, [&] { g.Save(g.page->ResetBGruppeButton, dir / "saved.dat"); }), 1);
    EXPECT_NE(test::ReadFile(dir / "saved.dat").find("Preis:    17\r\n"), std::string::npos);
    // The reset is still carried out after the save: the file keeps 17 while the grid is back at
    // 15.
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "15");
    EXPECT_EQ(pages.tabText(tab), caption);
    EXPECT_TRUE(g.page->BGruppenSourceLabel->text().contains("original values"));

    // Reading a file over edits asks too; after "Discard" the file is read.
    {
        ModalAnswer<TInputForm> answer(Type("18"));
        g.Click(kErzGridTag, 2, 1);
    }
    EXPECT_EQ(ask(QMessageBox::Discard, [&] { g.Read(dir / "saved.dat"); }), 1);
    // 17 can only come from the file, since the discarded edit was 18 and the original value is
    // 15.
    EXPECT_EQ(g.Cell(kErzGridTag, 2, 1), "17");
    EXPECT_TRUE(g.page->BGruppenSourceLabel->text().contains("saved.dat"));
    EXPECT_FALSE(g.page->BGruppenSourceLabel->text().contains("modified"));

    {
        ModalAnswer<TInputForm> answer(Type("19"));
        g.Click(kErzGridTag, 2, 1);
    }
    // With Discard the window really closes, although the value 19 was never saved.
    EXPECT_EQ(ask(QMessageBox::Discard, [&] { g.w.form1->close(); }), 1);
    EXPECT_FALSE(g.w.form1->isVisible());
}

TEST(BGruppenPage, ForceToggleAndPriorityList) {
    BGruppenGui g;
    // Pioniere's STOFFE, row 3: Force FALSE with Aufstieg.
    ASSERT_EQ(g.Cell(101, 5, 3), "STOFFE");
    // Column 6 shows JA only while Force is FALSE; the toggle below must empty it.
    EXPECT_EQ(g.Cell(101, 6, 3), "JA");
    {
        // This answer is here to fail: any input dialog opened by the click reports an error.
        ModalAnswer<TInputForm> none([](TInputForm&) { ADD_FAILURE() << "a toggle asks nothing"; });
        g.Click(101, 9, 3);
        EXPECT_EQ(none.shown, 0);
    }
    EXPECT_EQ(g.Cell(101, 9, 3), "TRUE");
    EXPECT_EQ(g.Cell(101, 6, 3), "");

    // The priority list preselects the current value; Down and Return choose the next.
    const int32_t before = g.ws.bgruppen.data.Gruppen[0].GoodsNeeds[2].Priority;
    // The list has three entries, so the current one must not be the last, or Down would have
    // nowhere to go.
    ASSERT_LT(before, 2);
    int preselected = -1;
    {
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            EXPECT_TRUE(f.ListBox1->isVisible());
            EXPECT_FALSE(f.WertEdit1->isVisible());
            EXPECT_EQ(f.ListBox1->count(), 3);
            // Read before the keys are pressed, because Down changes the current row.
            preselected = f.ListBox1->currentRow();
            QTest::keyClick(f.ListBox1, Qt::Key_Down);
            QTest::keyClick(f.ListBox1, Qt::Key_Return);
        });
        g.Click(101, 8, 3);
    }
    EXPECT_EQ(preselected, before);
    // The list rows match the priority values: if the priority was 0, row 0 is preselected and
    // Down and Return choose name 1.
    EXPECT_EQ(g.Cell(101, 8, 3), PriorityNames[static_cast<size_t>(before) + 1]);

    // OK on an untouched goods list keeps the preselected name; the list ends with the 14
    // built-in goods.
    int goodsShown = 0;
    {
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            goodsShown = f.ListBox1->count();
            f.OkBitBtn->click();
        });
        g.Click(101, 5, 3);
    }
    EXPECT_EQ(goodsShown, 14);
    EXPECT_EQ(g.Cell(101, 5, 3), "STOFFE");
    // The stored id is checked as well, since the cell could show the right name while the data
    // had changed.
    EXPECT_EQ(g.ws.bgruppen.data.Gruppen[0].GoodsNeeds[2].Id, 2);

    test::TempDir dir;
    g.Save(g.page->SaveBGruppeButton, dir / "working.dat");
    const std::string text = test::ReadFile(dir / "working.dat");
    // The line has to end directly after STOFFE. Setting Force to TRUE removed the remark about
    // Aufstieg, which the next line searches for in the whole file.
    EXPECT_NE(text.find("  Ware:       STOFFE\r\n"), std::string::npos);
    EXPECT_EQ(text.find("  Ware:       STOFFE    ; Aufstieg !!"), std::string::npos);
}

TEST(BGruppenPage, VermehrTabRefusesOneAndAHalf) {
    BGruppenGui g;
    const std::string before = g.Cell(104, 1, 1);
    {
        // 1.5 is a valid number outside the allowed range, so it gets an error line in the memo
        // and no message box.
        ModalAnswer<TInputForm> answer(Type("1.5"));
        g.Click(104, 1, 1);
    }
    EXPECT_EQ(g.MemoLines().last().toStdString(), "Error: Value is out of allowed range");
    EXPECT_EQ(g.Cell(104, 1, 1), before);
    // A text that is no number ends the action with its message and changes nothing.
    {
        ModalAnswer<TInputForm> answer(Type("abc"));
        g.Click(104, 1, 1);
    }
    // Exactly one box, the one for "abc"; the range error before it did not open any.
    EXPECT_EQ(g.boxes.messages.size(), 1u);
    EXPECT_EQ(g.Cell(104, 1, 1), before);
    {
        // -1 is accepted although it is negative, and the cell shows it with one decimal place.
        ModalAnswer<TInputForm> answer(Type("-1"));
        g.Click(104, 1, 1);
    }
    EXPECT_EQ(g.Cell(104, 1, 1), "-1.0");
    // The exact comparison is fine here, as -1 has an exact float value.
    EXPECT_EQ(g.ws.bgruppen.data.Gruppen[0].VermehrTab[0], -1.0f);
}

TEST(BGruppenPage, BonusDialogThreeAndZero) {
    BGruppenGui g;
    std::vector<bool> ticksShown;
    {
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            EXPECT_TRUE(f.InselGroup1->isVisible());
            EXPECT_TRUE(f.InselGroup2->isVisible());
            EXPECT_FALSE(f.ListBox1->isVisible());
            EXPECT_EQ(f.WertEdit1->text(), "5");
            EXPECT_EQ(f.WertLabel1->text().toStdString(),
                      test::ProgramFolder::ShippedMainLine(434));
            // Twelve boxes in two sets of six: 0 to 5 belong to the first bonus, 6 to 11 to the
            // second. The ticks are collected before the test changes any of them.
            for (QCheckBox* box : f.CheckBoxes)
                ticksShown.push_back(box->isChecked());
            f.CheckBoxes[0]->setChecked(true);   // Polar
            f.CheckBoxes[3]->setChecked(false);  // Steppe
            f.CheckBoxes[11]->setChecked(true);  // Dschungel of the second bonus
            // The second bonus is given as 0 although one of its boxes is ticked. The 0 decides:
            // BonusCount ends up as 1.
            Type("3", "0")(f);
        });
        g.Click(kBedarfsGridTag, 5, 18);  // NAHRUNG: 5 for Steppe, Prärie, Dschungel
    }
    EXPECT_EQ(ticksShown, (std::vector<bool>{false, false, false, true, true, true,  //
                                             false, false, false, false, false, false}));
    const TBedarfsgutEntry& nahrung = g.ws.bgruppen.data.Bedarfsgueter[0];
    EXPECT_EQ(nahrung.BonusCount, 1);
    EXPECT_EQ(nahrung.Bonus1, 3);
    // The boxes 3, 4 and 5 were ticked at the start. Taking away 3 (Steppe) and adding 0 (Polar)
    // leaves Polar, Praerie and Dschungel.
    EXPECT_EQ(nahrung.Climates1, kPolar | kPraerie | kDschungel);
    EXPECT_EQ(g.Cell(kBedarfsGridTag, 5, 18), "3");
    EXPECT_EQ(g.Cell(kBedarfsGridTag, 6, 18), "Polar, Praerie, Dschungel");

    // Price levels through the triple setup.
    {
        // The same dialog in another use: the third edit appears and the climate boxes from the
        // bonus input are gone again.
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            EXPECT_TRUE(f.WertEdit3->isVisible());
            EXPECT_FALSE(f.InselGroup1->isVisible());
            EXPECT_EQ(f.WertLabel1a->text().toStdString(),
                      test::ProgramFolder::ShippedMainLine(437));
            Type("1", "2", "3")(f);
        });
        g.Click(kBedarfsGridTag, 7, 18);
    }
    EXPECT_EQ(g.Cell(kBedarfsGridTag, 7, 18), "1,2,3");
}

TEST(BGruppenPage, KircheLosesItsIdSec) {
    BGruppenGui g;
    ASSERT_EQ(g.Cell(kInfrastrukturGridTag, 5, 4), "KIRCHE");
    ASSERT_EQ(g.Cell(kInfrastrukturGridTag, 6, 4), "KAPELLE");
    std::string firstItem, preselected;
    {
        ModalAnswer<TInputForm> answer([&](TInputForm& f) {
            // The first entry of this list is a caption from the program's texts and not a
            // building. Choosing it clears the cell.
            firstItem = f.ListBox1->item(0)->text().toStdString();
            preselected = f.ListBox1->currentItem()->text().toStdString();
            f.ListBox1->setCurrentRow(0);
            f.OkBitBtn->click();
        });
        g.Click(kInfrastrukturGridTag, 6, 4);
    }
    EXPECT_EQ(firstItem, test::ProgramFolder::ShippedMainLine(432));
    EXPECT_EQ(preselected, "KAPELLE");
    EXPECT_EQ(g.Cell(kInfrastrukturGridTag, 6, 4), "");

    test::TempDir dir;
    g.Save(g.page->SaveBGruppeButton, dir / "working.dat");
    // BauFirst must follow the Id line directly, so a cleared second id leaves no line of its own
    // in the file, not even an empty one.
    EXPECT_NE(test::ReadFile(dir / "working.dat")
                  .find("  Id:       KIRCHE\r\n  BauFirst: INFRA_STUFE_2F\r\n"),
              std::string::npos);
}

TEST(BGruppenPage, HelpTextsReplaceTheMemo) {
    BGruppenGui g;
    // A line in brackets starts the text for one grid and ends the one before, so the "x" behind
    // the second heading must not appear in the memo.
    g.ws.texts.GridStrings = {"[AnlagenGrid40]", "Preise der Bedarfsgüter", "zweite Zeile",
                              "[AnlagenGrid41]", "x"};
    g.Click(kErzGridTag, 0, 1);  // logged; no help text for this grid
    EXPECT_EQ(g.MemoLines().last().toStdString(), "Grid :50  Col,Row 0, 1");
    g.Click(kBedarfsGridTag, 0, 3);
    // The whole memo is compared, which shows that the log line of the click before has been
    // replaced and not just added to.
    EXPECT_EQ(g.MemoLines(), (QStringList{"Preise der Bedarfsgüter", "zweite Zeile"}));
}

// Each tab as the user sees it. With GILDWERK_SCREENSHOTS naming a folder, the pictures are
// written there to be looked at.
TEST(BGruppenPage, EveryTabShowsItsCellsWhole) {
    BGruppenGui g;
    g.w.form1->resize(1380, 920);
    // Empty when the variable is not set; then nothing is written, but all the checks still run.
    const QString shots = qEnvironmentVariable("GILDWERK_SCREENSHOTS");
    for (int i = 0; i < BGruppenPage::kTabCount; ++i) {
        g.page->BGruppenControl->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage picture = g.w.form1->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        if (!shots.isEmpty())
            picture.save(QString("%1/bgruppen-tab%2.png").arg(shots).arg(i));
    }
    // The dialog in its three uses: every caption shown whole.
    TInputForm& f = *g.w.inputForm;
    // The setups are called directly and the dialog is opened with show, not as a modal dialog, so
    // no answer is needed and the loop keeps control.
    const std::function<void()> setups[] = {[&] {
                                                f.SetupListInput(false, false, 2, 3);
                                                f.SetInputText("20");
                                            },
                                            [&] { f.SetupBonusInput(5, -1, 56, 0); },
                                            [&] { f.SetupTripleInput(0, 5, 10); }};
    for (size_t i = 0; i < std::size(setups); ++i) {
        setups[i]();
        f.show();
        // The layout has to be worked out first, because the widths measured below are only right
        // after that.
        QApplication::processEvents();
        if (!shots.isEmpty())
            f.grab().save(QString("%1/bgruppen-dialog%2.png").arg(shots).arg(i));
        for (QLabel* label : f.findChildren<QLabel*>()) {
            // Labels that are hidden in this use are skipped; their width says nothing about how
            // they would look when shown.
            if (label->isVisible()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                    << label->objectName().toStdString() << " in use " << i;
            }
        }
        for (QCheckBox* box : f.CheckBoxes) {
            if (box->isVisible()) {
                EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
            }
        }
        // Hidden again, so the next setup starts from a closed dialog.
        f.hide();
    }
    for (const TBGruppenGridLayout& layout : BGruppenGridLayouts()) {
        TGridView* grid = g.Grid(layout.tag);
        const QFontMetrics fm = grid->fontMetrics();
        for (int c = 0; c < layout.cols; ++c) {
            // Row 0 is included, so the column headings have to fit as well.
            for (int r = 0; r < layout.rows; ++r) {
                // The text must be narrower than the column; a text of exactly the same width
                // already fails.
                EXPECT_LT(fm.horizontalAdvance(grid->GridModel()->CellText(c, r)),
                          grid->columnWidth(c))
                    << layout.name << " " << c << "," << r;
            }
        }
    }
}

}  // namespace
}  // namespace gw

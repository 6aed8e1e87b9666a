#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "app/MainForm.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/MergePage.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ViewPage.h"
#include "session/Workspace.h"
#include "tests/gui/SpriteFixture.h"
#include "ui/Controls.h"
#include "ui/GridView.h"

namespace gw {
namespace {

struct DetailsProgram {
    test::PictureProgram run;
    TForm1& form = run.Form();
    // A control of the main window found by its name, as a user of the window sees it.
    QString Panel(const char* name) const {
        const auto* panel = form.findChild<TPanel*>(name);
        return panel ? panel->Caption() : "<missing>";
    }
    QString Memo(const char* name) const {
        const auto* memo = form.findChild<QPlainTextEdit*>(name);
        return memo ? memo->toPlainText() : "<missing>";
    }
    int Combo(const char* name) const {
        const auto* box = form.findChild<QComboBox*>(name);
        return box ? box->currentIndex() : -2;
    }
    int32_t CurrentId() const {
        return run.ws.container.currentItem ? run.ws.container.currentItem->entry.id : -1;
    }
    int ItemGridRow() const {
        return form.AnlagenGrid->GridModel()->GridRow(form.AnlagenGrid->currentIndex().row());
    }
};

TEST(ItemDetailsView, ARowClickFillsTheControlsByName) {
    DetailsProgram p;
    p.run.ClickRow(0, 1);
    ASSERT_TRUE(p.run.boxes.messages.empty()) << p.run.boxes.messages.front();
    const TItemRecord& house = *p.run.ws.container.currentItem;
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel3"), QString::number(test::kHouseItem));
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel4"), QString::number(test::kHouseItem));  // merge page
    EXPECT_EQ(p.Panel("ObjectAdrPanel1"), QString::number(house.entry.position));
    EXPECT_EQ(p.Panel("ObjectHeadPanel1"), QString::number(house.head.byte1));
    EXPECT_EQ(p.Panel("ZoomPanel3"), QString::number(test::kHouseBlocks));
    EXPECT_EQ(p.Panel("MergeNumPanelN"), QString::number(test::kHouseBlocks));
    EXPECT_EQ(p.Panel("MergeYPanelN"), "3");  // 9 blocks, 10 cells: 3 rows of 3
    EXPECT_EQ(p.Panel("ObjecteTitlePanel"), "Flamme");
    EXPECT_TRUE(p.Memo("Conpo2Memo").startsWith("Ori 0: "));
    EXPECT_TRUE(p.Memo("BSHMemoN").startsWith("Zoom 0\n"));
    EXPECT_EQ(p.Combo("ProdTypeComboBox"), house.prodType.lineNumber);
    EXPECT_FALSE(p.form.findChild<QLabel*>("ErrorLabel")->isVisible());

    // An item with one block, no shadow, effects or masks and no COLORS: the view holds
    // nothing of the house.
    p.run.ClickRow(0, 3);
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel3"), QString::number(test::kPlainItem));
    EXPECT_EQ(p.Panel("ZoomPanel3"), "1");
    EXPECT_EQ(p.Panel("MergeNumPanelN"), "1");
    EXPECT_EQ(p.Panel("ZoomPanel21"), "");
    EXPECT_EQ(p.Panel("ObjecteTitlePanel"), "");
    EXPECT_EQ(p.Panel("MergeXPanelE"), "");
    EXPECT_EQ(p.Panel("SizeXE"), "");
    EXPECT_EQ(p.Memo("BSHMemoE"), "");
    EXPECT_EQ(p.Memo("Conpo2Memo"), "");
    EXPECT_TRUE(p.run.boxes.messages.empty());
}

TEST(ItemDetailsView, TheKeyboardAndTheOtherGridsMoveTheSelection) {
    DetailsProgram p;
    p.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form));
    TGridView* grid = p.form.AnlagenGrid;
    p.run.ClickRow(0, 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The highlight moved by a key shows its item at once, without Return.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(p.CurrentId(), test::kEveningItem);
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel3"), QString::number(test::kEveningItem));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(p.CurrentId(), test::kPlainItem);

    // A selection in the effects grid moves the item grid's highlight to the same item.
    p.run.ClickRow(6, 1);
    EXPECT_EQ(p.CurrentId(), test::kHouseItem);
    EXPECT_EQ(p.ItemGridRow(), 1);
    EXPECT_EQ(p.run.ws.graphics.render.shownBlockCount, test::kFlameFrames);
    EXPECT_TRUE(p.run.boxes.messages.empty());
    p.form.hide();
}

TEST(ItemDetailsView, PreviewsHaveTooltipsAndOpenEnlarged) {
    DetailsProgram p;
    p.run.ClickRow(0, 1);
    PreviewPanel& previews = *p.form.ViewSheet->Previews;
    const QString tip = previews.previewCells[0]->toolTip();
    EXPECT_TRUE(tip.startsWith("Block 0: BSH")) << tip.toStdString();
    EXPECT_TRUE(previews.previewCells[20]->toolTip().isEmpty());
    previews.ShowEnlarged(0);
    auto* dialog = p.form.findChild<QDialog*>("BlockEnlargedDialog");
    ASSERT_NE(dialog, nullptr);
    const auto* image = dialog->findChild<QLabel*>("BlockEnlargedImage");
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->pixmap().width(), previews.previewCells[0]->width());
    dialog->close();
}

TEST(ItemDetailsView, OpeningAnotherContainerEmptiesTheView) {
    DetailsProgram p;
    p.run.ClickRow(0, 1);
    ASSERT_FALSE(p.form.ViewSheet->Previews->previewCells[0]->isHidden());
    const std::filesystem::path other = p.run.files / "Anlagen2.dat";
    test::WriteFile(other, test::PictureContainer().Build());
    ASSERT_TRUE(p.form.OpenContainerFile(QString::fromStdString(other.string())));
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel3"), "");
    EXPECT_EQ(p.Panel("ObjectAdrEntryPanel4"), "");
    EXPECT_EQ(p.Memo("Conpo2Memo"), "");
    EXPECT_TRUE(p.form.ViewSheet->Previews->previewCells[0]->isHidden());
    const QColor face = p.form.palette().color(QPalette::Button);
    EXPECT_EQ(p.form.ViewSheet->Masks->PaintBox1->Picture().pixelColor(100, 100), face);
    // A zoom button does not bring the previous file's item back.
    p.form.ViewSheet->Previews->Zoom1RadioButton->click();
    EXPECT_TRUE(p.form.ViewSheet->Previews->previewCells[0]->isHidden());
    p.form.ViewSheet->Previews->Zoom0RadioButton->click();
    // A type the user chose in the empty view goes with the next open too.
    auto* box = p.form.findChild<QComboBox*>("ProdTypeComboBox");
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_NE(box->currentIndex(), -1);
    ASSERT_TRUE(p.form.OpenContainerFile(QString::fromStdString(other.string())));
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_TRUE(p.run.boxes.messages.empty());
}

TEST(ItemDetailsView, TheConnectionPictureFollowsItsColourPanel) {
    DetailsProgram p;
    p.run.ClickRow(0, 1);
    MaskPanel& masks = *p.form.ViewSheet->Masks;
    const QImage before = masks.PaintBox5->Picture();
    masks.ConpoColorPanel->SetColor(QColor(10, 20, 30));
    p.form.ViewSheet->RedrawPictures();
    EXPECT_NE(masks.PaintBox5->Picture(), before);
    EXPECT_EQ(p.form.ViewSheet->view.maskColours.conpo, Rgba(10, 20, 30));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A 1366 x 768 laptop screen with a taskbar leaves about 1366 x 728 to the window: its pages
// scroll instead of making it larger, and the item grid can be dragged to hold many rows.
TEST(ItemDetailsView, TheWindowFitsALaptopScreen) {
    DetailsProgram p;
    const QSize least = p.form.minimumSizeHint().expandedTo(p.form.minimumSize());
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 728);
    p.form.resize(1366, 728);
    p.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form));
    QSplitter& splitter = *p.form.MainSplitter;
    const int total = splitter.sizes()[0] + splitter.sizes()[1];
    splitter.setSizes({total - 150, 150});
    EXPECT_GE(splitter.sizes()[0], total - 250);  // the grid took nearly all of it
    p.form.hide();
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// On a 1280 x 800 screen and a 1366 x 768 laptop (less its taskbar) the item view needs no
// sideways scrolling: the masks column sits beside the previews inside the window. No panel of
// any page cuts its caption, and numbers are shown in fixed-pitch digits, right-aligned, so
// that a column of them lines up.
TEST(ItemDetailsView, NothingClippedOnSmallScreens) {
    for (const QSize size : {QSize(1280, 800), QSize(1366, 728)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        test::PictureProgram run;
        TForm1& form = run.Form();
        ViewPage& view = *form.ViewSheet;
        form.resize(size);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        run.ClickRow(0, 1);
        QApplication::processEvents();
        QApplication::processEvents();
        auto* area = view.findChild<QScrollArea*>("ViewScrollArea");
        ASSERT_TRUE(area);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        const QRect masks(view.Masks->mapTo(area->viewport(), QPoint(0, 0)), view.Masks->size());
        EXPECT_LE(masks.right(), area->viewport()->width());

        int checked = 0;
        for (QTabWidget* tabs : {view.PageControl2, view.PageControl3, view.Masks->MasksPageControl,
                                 view.Masks->FirePageControl}) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                for (const TPanel* panel : tabs->widget(i)->findChildren<TPanel*>()) {
                    if (!panel->isVisible() || panel->Caption().isEmpty())
                        continue;
                    ++checked;
                    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->Caption()),
                              panel->contentsRect().width() - 6)
                        << panel->objectName().toStdString() << " "
                        << panel->Caption().toStdString();
                }
            }
        }
        EXPECT_GT(checked, 100);
        const TPanel& single = *view.findChild<TPanel*>("ObjectHeadPanel33");
        EXPECT_TRUE(QFontInfo(single.font()).fixedPitch());
        EXPECT_EQ(single.Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        form.hide();
    }
}

}  // namespace
}  // namespace gw

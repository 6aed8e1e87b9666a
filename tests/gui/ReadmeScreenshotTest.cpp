#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CompareForm.h"
#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "bgruppen/ui/BGruppenPage.h"
#include "core/ContainerState.h"
#include "core/ItemRecord.h"
#include "core/Text.h"
#include "graphics/ui/PalettePage.h"
#include "hexview/ui/HexDisplayForm.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ShadowPage.h"
#include "itemview/ui/ViewPage.h"
#include "sample/SampleContainer.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/GridView.h"
#include "ui/StringGridModel.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// The pictures of the README, taken from Gildwerk's own sample container as a newcomer sees it
// after "Beispielcontainer öffnen": the main window with an item selected, that item's sprites,
// the palette page, the population-group page and the hex window; then the item grid's filter
// and the compare window for docs/item-view.md. Runs only when
// GILDWERK_SCREENSHOT_DIR names the folder to write them to (scripts/screenshots.sh).
TEST(ReadmeScreenshots, SampleContainer) {
    const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR");
    if (!out || !*out)
        GTEST_SKIP() << "GILDWERK_SCREENSHOT_DIR is not set";
    const fs::path dir(out);
    fs::create_directories(dir);

    test::ProgramFolder folder;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;
    form.SampleFolder = ToQ(PathToUtf8(data.path()));
    form.resize(1366, 728);  // a laptop screen less its taskbar
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto shoot = [&](QWidget& widget, const char* name, QRect part = {}) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QPixmap picture = part.isNull() ? widget.grab() : widget.grab(part);
        // Quality 0: the strongest compression.
        ASSERT_TRUE(picture.save(QString::fromStdString((dir / name).string()), "PNG", 0));
    };

    form.SampleButton->click();
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    // Not the temporary folder's name.
    form.PfadPanel->SetCaption(ToQ(sample::kSampleFileName));

    // The smithy, highlighted in the item table as a click leaves it; the table gives the
    // details room, as a user drags the splitter.
    const int total = form.MainSplitter->sizes()[0] + form.MainSplitter->sizes()[1];
    form.MainSplitter->setSizes({160, total - 160});
    form.AnlagenGrid->selectRow(5);
    ASSERT_TRUE(ws.container.currentItem);
    ASSERT_EQ(ws.container.currentItem->entry.id, sample::kSampleFirstId + 5);
    shoot(form, "readme-main.png");

    // Its sprites: the normal blocks, then the shadows and the effect frames as their grids
    // show them, one strip below the other.
    PreviewPanel& previews = *form.ViewSheet->Previews;
    std::vector<QPixmap> strips;
    auto strip = [&] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        strips.push_back(previews.grab(previews.CellBounds().adjusted(-4, -4, 4, 4)));
    };
    strip();
    const std::string id = std::to_string(sample::kSampleFirstId + 5);
    for (TGridView* grid : {form.ShadowSheet->ShadowsGrid, form.EffectsSheet->EffectsGrid}) {
        const TStringGrid& cells = grid->GridModel()->Grid();
        int row = 0;
        for (int r = 1; r < cells.RowCount() && row == 0; ++r)
            row = cells.Cell(0, r) == id ? r : 0;
        ASSERT_GT(row, 0);
        emit grid->MouseUp(0, row, Qt::LeftButton);
        strip();
    }
    int width = 0;
    int height = 0;
    for (const QPixmap& s : strips) {
        width = std::max(width, s.width());
        height += s.height();
    }
    QPixmap sprites(width, height);
    sprites.fill(form.palette().color(QPalette::Window));
    {
        QPainter p(&sprites);
        int top = 0;
        for (const QPixmap& s : strips) {
            p.drawPixmap(0, top, s);
            top += s.height();
        }
    }
    ASSERT_TRUE(
        sprites.save(QString::fromStdString((dir / "readme-sprites.png").string()), "PNG", 0));
    form.PageControl1->setCurrentWidget(form.ViewSheet);

    form.PageControl1->setCurrentWidget(form.PaletteSheet);
    form.PaletteSheet->ColourGridMouseUp(1);
    shoot(form, "readme-palette.png");
    form.PageControl1->setCurrentWidget(form.BGruppenSheet);
    shoot(form, "readme-bgruppen.png");

    // The item table narrowed by its filter box, sorted by title.
    form.PageControl1->setCurrentWidget(form.ViewSheet);
    auto* filter = form.findChild<QLineEdit*>("AnlagenGridFilter");
    ASSERT_NE(filter, nullptr);
    filter->setText("e");
    form.AnlagenGrid->sortByColumn(4, Qt::AscendingOrder);
    shoot(form, "grid-filter.png");
    filter->clear();

    // "Vergleichen mit …": the sample against a copy without its first item and with the
    // second item's Integer 1 changed.
    {
        sample::ContainerBuilder changed = sample::SampleContainer();
        changed.items.erase(changed.items.begin());
        changed.items.front().integer1 += 7;
        const fs::path other = data.path() / "Geaendert.dat";
        test::WriteFile(other, changed.Build());
        TCompareForm compare(ws, folder.Dir());
        compare.resize(720, 480);
        compare.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&compare));
        ASSERT_TRUE(compare.CompareWith(ToQ(PathToUtf8(other))));
        compare.CompareTree->expandAll();
        compare.CompareLabel->setText(compare.CompareLabel->text().replace(
            ToQ(PathToUtf8(data.path())), QStringLiteral("…")));
        shoot(compare, "compare-window.png");
    }

    // The hex window at the selected item's HEAD chunk, as a click on its position panel puts
    // it there, beside the places of every HEAD tag.
    TForm2& hex = *w.form2;
    hex.resize(980, 640);
    hex.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hex));
    hex.AdrEdit->setText("HEAD");
    hex.Button1Click();
    hex.SetHexAddress(QString::number(ws.container.currentItem->head.position));
    hex.SearchButtonClick();
    shoot(hex, "readme-hex.png");
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    hex.hide();
    form.hide();
}

}  // namespace
}  // namespace gw

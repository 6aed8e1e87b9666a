#include <gtest/gtest.h>

#include <QPushButton>

#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/MainForm.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"
#include "itemview/ui/AnimationPanel.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ShadowPage.h"
#include "itemview/ui/ViewPage.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/gui/SpriteFixture.h"
#include "ui/GridView.h"

namespace gw {
namespace {

using test::PictureRgb;
using test::PixelAt;

std::string Hex(TRgba c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
}
#define EXPECT_RGBA(actual, expected) EXPECT_EQ(Hex(actual), Hex(expected))

// The colour of a cell of a mask picture, taken from its middle.
TRgba CellColour(const TImageBox& box, int x, int y, int s) {
    const QColor c = box.Picture().pixelColor(x + s / 2, y + s / 2);
    return Rgba(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.alpha()));
}

struct View {
    test::PictureProgram run;
    ViewPage& page = *run.Form().ViewSheet;
    PreviewPanel& previews = *page.Previews;
    AnimationPanel& effect = *page.ShowEffectsTab;
    MaskPanel& masks = *page.Masks;
    TImageBox& Preview(int i) const { return *previews.previewCells[static_cast<size_t>(i)]; }
    int32_t CurrentId() const {
        return run.ws.container.currentItem ? run.ws.container.currentItem->entry.id : -1;
    }
};

TEST(SpriteView, SelectingAnItemShowsItsPreviewsAndMasks) {
    View v;
    v.run.Form().PageControl1->setCurrentWidget(v.run.Form().CreateSheet);
    v.run.ClickRow(0, 1);
    ASSERT_TRUE(v.run.boxes.messages.empty()) << v.run.boxes.messages.front();
    EXPECT_EQ(v.CurrentId(), test::kHouseItem);
    EXPECT_EQ(v.run.Form().PageControl1->currentWidget(), &v.page);
    EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, test::kHouseBlocks);

    // Nine blocks: three columns of 110-pixel cells; the cells behind the last block are
    // hidden.
    for (int i = 0; i < PreviewPanel::kPreviewCount; ++i)
        EXPECT_EQ(v.Preview(i).isHidden(), i >= test::kHouseBlocks) << i;
    EXPECT_EQ(v.Preview(0).geometry(), QRect(530, 40, 110, 110));
    EXPECT_EQ(v.Preview(3).geometry(), QRect(530, 154, 61, 110));  // 40 x 72: 61.1 wide
    EXPECT_EQ(v.Preview(4).geometry(), QRect(644, 154, 110, 78));  // 56 x 40: 78.57 high

    struct PixelCase {
        int preview;
        double fx, fy;
        TRgba expected;
    };
    const TRgba fuchsia = Rgba(255, 0, 255);
    const PixelCase pixels[] = {
        {0, 0.45, 0.38, PictureRgb(1, test::kRoof)},       // one byte per pixel
        {0, 0.27, 0.62, PictureRgb(1, test::kWindow)},     //
        {0, 0.02, 0.02, fuchsia},                          // the transparent ground
        {1, 0.5, 0.8, PictureRgb(1, test::kTrunk)},        // one byte, V
        {3, 0.3, 0.6, PictureRgb(1, test::kStone)},        // two bytes: the second byte
        {5, 0.5, 0.6, Rgba(0, 0, 0)},                      // constant: the black index
        {7, 0.3, 0.75, PictureRgb(1, test::kDoor)},        // two bytes, M
        {8, 0.42, 0.75, PictureRgb(1, test::kWallLight)},  // two bytes, Z
    };
    for (const PixelCase& p : pixels)
        EXPECT_RGBA(PixelAt(v.Preview(p.preview), p.fx, p.fy), p.expected)
            << "preview " << p.preview << " at " << p.fx << ", " << p.fy;
    // Alpha codings keep their alpha while AlphaCheck is off.
    EXPECT_RGBA(PixelAt(v.Preview(2), 0.5, 0.71),
                (PictureRgb(1, test::kWater) & 0xFFFFFFu) | 0x80000000u);
    EXPECT_RGBA(PixelAt(v.Preview(4), 0.5, 0.9),
                (PictureRgb(1, test::kStone) & 0xFFFFFFu) | 0xC0000000u);

    // Walk mask, 12 x 8 in 16-pixel cells, drawn as the rows are written in the fixture.
    const TRgba red = Rgba(255, 0, 0), green = Rgba(0, 128, 0);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox1, 0, 0, 16), green);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox1, 16, 16, 16), red);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox1, 160, 48, 16), red);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox1, 160, 16, 16), green);
    // Shot mask: 6 rows, own mask: 8 rows with cut corners.
    EXPECT_RGBA(CellColour(*v.masks.PaintBox2, 32, 16, 16), red);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox2, 16, 16, 16), green);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox3, 0, 0, 16), green);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox3, 0, 16, 16), red);
    // Height map, 8 x 6 in 25-pixel cells: column 0 is on the right; 255 is red.
    EXPECT_RGBA(CellColour(*v.masks.PaintBox4, 175, 0, 25), Rgba(0, 0, 0));
    EXPECT_RGBA(CellColour(*v.masks.PaintBox4, 125, 25, 25), red);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox4, 0, 125, 25), Rgba(232, 232, 232));  // 58
    // Connection picture, 17-pixel cells: the walk mask inside a border that carries the
    // connection points (aqua) and the entrances (fuchsia).
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 34, 34, 17), Rgba(255, 255, 0));
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 17, 17, 17), Rgba(0, 255, 0));
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 221, 68, 17), Rgba(0, 255, 255));   // o 0, y 3
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 85, 153, 17), Rgba(0, 255, 255));   // o 1, x 7
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 0, 102, 17), Rgba(0, 255, 255));    // o 2, y 5
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 136, 0, 17), Rgba(0, 255, 255));    // o 3, x 4
    EXPECT_RGBA(CellColour(*v.masks.PaintBox5, 161, 136, 17), Rgba(255, 0, 255));  // (7, 14)
}

TEST(SpriteView, TheRowHandlerFollowsItsRules) {
    View v;
    ViewPage& page = v.page;
    TForm1& form = v.run.Form();

    // Shadow grid: mode 3 renders the two shadow blocks in black, the constant colour.
    v.run.ClickRow(3, 1);
    EXPECT_EQ(v.CurrentId(), test::kHouseItem);
    EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, 2);
    EXPECT_RGBA(PixelAt(v.Preview(0), 0.5, 0.6), Rgba(0, 0, 0));
    EXPECT_TRUE(v.Preview(2).isHidden());

    // Palette slot 1 picks table 2; three blocks take two columns of 170 pixels.
    v.run.ClickRow(0, 2);
    EXPECT_EQ(v.CurrentId(), test::kEveningItem);
    EXPECT_EQ(v.run.ws.graphics.palette.palIdPanel, "2");
    EXPECT_EQ(v.previews.previewCells[1]->pos(), QPoint(704, 40));
    EXPECT_RGBA(PixelAt(v.Preview(0), 0.45, 0.38), PictureRgb(2, test::kRoof));
    // The item has no masks: its mask boxes do not keep the house's.
    const QColor face = page.palette().color(QPalette::Button);
    EXPECT_RGBA(CellColour(*v.masks.PaintBox1, 16, 16, 16),
                Rgba(static_cast<uint8_t>(face.red()), static_cast<uint8_t>(face.green()),
                     static_cast<uint8_t>(face.blue())));

    // No COLORS chunk: the item becomes current without a page switch, and the previous
    // item's previews are no longer shown.
    form.PageControl1->setCurrentWidget(form.CreateSheet);
    v.run.ClickRow(0, 3);
    EXPECT_EQ(v.CurrentId(), test::kPlainItem);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.CreateSheet);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(v.Preview(i).isHidden()) << i;

    // The title row only resets the animation's block count and the graphics page.
    page.PageControl3->setCurrentIndex(3);
    v.run.ws.graphics.render.shownBlockCount = 3;
    v.run.ClickRow(0, 0);
    EXPECT_EQ(v.CurrentId(), test::kPlainItem);
    EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, 0);
    EXPECT_EQ(page.PageControl3->currentWidget(), page.NormalTab);

    // While a container is being opened every click is ignored.
    v.run.ws.container.containerBusy = true;
    page.PageControl3->setCurrentIndex(3);
    v.run.ClickRow(0, 1);
    EXPECT_EQ(v.CurrentId(), test::kPlainItem);
    EXPECT_EQ(page.PageControl3->currentIndex(), 3);
    EXPECT_TRUE(v.run.boxes.messages.empty());
}

TEST(SpriteView, AnUnshowableHeightEndsTheSelectionKeepingWhatWasDrawn) {
    View v;
    TItemRecord& house = *v.run.ws.container.itemList.front();
    ASSERT_EQ(house.entry.id, test::kHouseItem);
    house.highMap.cells[2][3] = 100;  // rows are drawn from the bottom up
    v.run.ClickRow(0, 1);
    ASSERT_EQ(v.run.boxes.messages.size(), 1u);
    EXPECT_NE(v.run.boxes.messages[0].find("height 100"), std::string::npos);
    // Rows 5 .. 3 and the start of row 2 are drawn; no colour table, no previews follow.
    EXPECT_RGBA(CellColour(*v.masks.PaintBox4, 0, 125, 25), Rgba(232, 232, 232));
    EXPECT_RGBA(CellColour(*v.masks.PaintBox4, 175, 50, 25), Rgba(48, 48, 48));  // c 0: 12
    const QColor face = v.page.palette().color(QPalette::Button);
    EXPECT_EQ(v.masks.PaintBox4->Picture().pixelColor(100 + 12, 50 + 12), face);  // c 3
    EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, 0);
    EXPECT_TRUE(v.run.ws.graphics.palette.palIdPanel.empty());
}

TEST(SpriteView, TheEffectPagePlaysTheFramesDoubled) {
    View v;
    ViewPage& page = v.page;
    v.run.ClickRow(6, 1);
    ASSERT_EQ(v.run.ws.graphics.render.shownBlockCount, test::kFlameFrames);
    EXPECT_FALSE(v.effect.Timer1->isActive());

    page.PageControl3->setCurrentWidget(page.ShowEffectsTab);
    EXPECT_TRUE(v.effect.Timer1->isActive());
    EXPECT_EQ(v.effect.Timer1->interval(), 50);  // the slider's position

    // Each tick shows the next preview at twice its size, its fuchsia ground transparent.
    std::vector<QImage> frames;
    for (int t = 0; t < test::kFlameFrames + 1; ++t) {
        v.effect.Timer1Timer();
        frames.push_back(v.effect.Image1->Picture());
    }
    const QImage& first = frames.front();
    ASSERT_EQ(first.size(), 2 * v.Preview(0).Picture().size());
    EXPECT_EQ(v.effect.Image1->size(), first.size());
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(PixelAt(*v.effect.Image1, 0.5, 0.97), PixelAt(v.Preview(0), 0.5, 0.97));
    EXPECT_EQ(AlphaOf(PixelAt(*v.effect.Image1, 0.5, 0.97)), 192);
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_EQ(frames[test::kFlameFrames], frames[0]);  // after the last frame, the first

    v.effect.TrackBar1->setValue(10);
    EXPECT_EQ(v.effect.Timer1->interval(), 10);
    page.PageControl3->setCurrentWidget(page.NormalTab);
    EXPECT_FALSE(v.effect.Timer1->isActive());

    // Selecting a row stops a running animation.
    page.PageControl3->setCurrentWidget(page.ShowEffectsTab);
    ASSERT_TRUE(v.effect.Timer1->isActive());
    v.run.ClickRow(0, 1);
    EXPECT_FALSE(v.effect.Timer1->isActive());
    EXPECT_TRUE(v.run.boxes.messages.empty());
}

// The page's frames saved as an animated PNG at the slider's timing; the first frame is what a
// plain PNG reader shows.
TEST(SpriteView, TheEffectAnimationIsSavedAsAnimatedPng) {
    View v;
    v.run.ClickRow(6, 1);
    v.page.PageControl3->setCurrentWidget(v.page.ShowEffectsTab);
    v.effect.TrackBar1->setValue(80);
    const auto file = v.run.files.path() / "flame.png";
    v.effect.ChooseAnimationFile = [] { return QString(); };  // cancelled
    v.effect.SaveAnimationButton->click();
    EXPECT_FALSE(std::filesystem::exists(file));
    v.effect.ChooseAnimationFile = [&] { return QString::fromStdString(file.string()); };
    v.effect.SaveAnimationButton->click();
    ASSERT_TRUE(v.run.boxes.messages.empty()) << v.run.boxes.messages.front();
    const std::string apng = test::ReadFile(file);
    const auto first = test::ReadPngLibpng(apng);
    ASSERT_TRUE(first);
    const TRgbaImage frame = AnimationFrame(v.run.ws.graphics.render.previewCells[0].picture);
    ASSERT_EQ(first->width, frame.width);
    EXPECT_TRUE(first->pixels == frame.pixels);
    size_t frames = 0;
    for (size_t at = apng.find("fcTL"); at != std::string::npos; at = apng.find("fcTL", at + 4)) {
        ++frames;
        EXPECT_EQ(apng.substr(at + 24, 4), std::string("\x00\x50\x03\xE8", 4));  // 80 / 1000 s
    }
    EXPECT_EQ(frames, static_cast<size_t>(test::kFlameFrames));
}

TEST(SpriteView, TheZoomButtonsChooseTheLevelAndRenderAgain) {
    View v;
    v.run.ClickRow(0, 1);
    struct ZoomCase {
        QRadioButton* button;
        int zoom;
        uint8_t window;
        bool lastBlocksShown;  // zoom 2 lists only the first 7 blocks
    };
    const ZoomCase cases[] = {{v.previews.Zoom1RadioButton, 1, test::kGold, true},
                              {v.previews.Zoom2RadioButton, 2, test::kInk, false},
                              {v.previews.Zoom0RadioButton, 0, test::kWindow, true}};
    for (const ZoomCase& c : cases) {
        c.button->click();
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(v.run.ws.graphics.activeZoom, c.zoom);
        EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, test::kHouseBlocks);
        EXPECT_RGBA(PixelAt(v.Preview(0), 0.27, 0.62), PictureRgb(1, c.window)) << c.zoom;
        EXPECT_EQ(v.Preview(8).isHidden(), !c.lastBlocksShown) << c.zoom;
    }
    EXPECT_TRUE(v.run.boxes.messages.empty());
}

TEST(SpriteView, KeyboardAndMouseReachTheHandlers) {
    View v;
    TForm1& form = v.run.Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TGridView* grid = form.AnlagenGrid;
    const QRect row1 = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(v.CurrentId(), test::kHouseItem);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(v.CurrentId(), test::kEveningItem);
    EXPECT_EQ(v.run.ws.graphics.render.shownBlockCount, 3);

    // The zoom buttons answer the arrow keys like clicks.
    ViewPage& page = v.page;
    page.PageControl2->setCurrentWidget(v.previews.ZoomSheet);
    v.previews.Zoom0RadioButton->setFocus();
    QTest::keyClick(v.previews.Zoom0RadioButton, Qt::Key_Down);
    EXPECT_TRUE(v.previews.Zoom1RadioButton->isChecked());
    EXPECT_EQ(v.run.ws.graphics.activeZoom, 1);
    form.hide();
}

}  // namespace
}  // namespace gw

/*
 * Drives a started program through the item view and grabs its widgets into PNG files, in one test
 * that shares a single window. Each row click or page change sets the state that the next grab
 * captures, so the order of steps matters. At the end the bitmaps are exported and read back from
 * disk into one contact sheet.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/MainForm.h"
#include "itemview/ui/AnimationPanel.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ViewPage.h"
#include "session/ui/CreatePage.h"
#include "tests/gui/SpriteFixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Pictures of the item view for a person to look at: the whole window with previews and
// masks, each mask page, the effect page, the zoom page and some exported files. Runs only
// when GILDWERK_SCREENSHOT_DIR names the folder to write them to.
TEST(SpriteScreenshots, ViewEffectZoomAndExports) {
    // An empty value counts as unset, and the skip returns before a folder or window is created.
    const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR");
    if (!out || !*out)
        GTEST_SKIP() << "GILDWERK_SCREENSHOT_DIR is not set";
    const fs::path dir(out);
    fs::create_directories(dir);

    test::PictureProgram run;
    TForm1& form = run.Form();
    ViewPage& view = *form.ViewSheet;
    form.resize(1400, 940);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Pending events run first so that the grab shows the latest layout. A failed save fails the
    // test, but the assertion returns only from this lambda, so the later pictures are still
    // attempted.
    auto shoot = [&](QWidget& widget, const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(widget.grab().save(QString::fromStdString((dir / name).string())));
    };

    run.ClickRow(0, 1);
    shoot(form, "view.png");
    // The order must match the tab indices of MasksPageControl, since k picks both.
    const char* maskShots[] = {"walkmask.png", "shotmask.png", "ownmask.png", "highmap.png"};
    for (int k = 0; k < 4; ++k) {
        view.Masks->MasksPageControl->setCurrentIndex(k);
        shoot(*view.Masks->MasksPageControl, maskShots[k]);
    }
    shoot(*view.Masks->FirePageControl, "connections.png");

    run.ClickRow(6, 1);
    view.PageControl3->setCurrentWidget(view.ShowEffectsTab);
    // Calling the handler directly advances the animation without waiting for the timer interval.
    for (int t = 0; t < 3; ++t)
        view.ShowEffectsTab->Timer1Timer();
    shoot(form, "effect.png");

    run.ClickRow(0, 1);
    view.PageControl2->setCurrentWidget(view.Previews->ZoomSheet);
    view.Previews->Zoom1RadioButton->click();
    shoot(form, "zoom1.png");
    // Back to level 0 before exporting, as the sheet below reads from GraphicsDir(0).
    view.Previews->Zoom0RadioButton->click();

    form.CreateSheet->SaveAllBitmapsButton->click();
    form.PageControl1->setCurrentWidget(form.CreateSheet);
    shoot(form, "create.png");
    // Some exported files side by side, four times enlarged, on a chequered ground that shows
    // their alpha.
    const char* exported[] = {"12-0.png",
                              "12-2.png",
                              "12-3.png",
                              "12-3s.png",
                              "12-4.png",
                              "12-5.png",
                              "12-7.png",
                              "12-8s.png",
                              "Shadows/12-0.png",
                              "Effects/12-Flamme-2.png",
                              "Effects/12-Flamme-2se.png",
                              "13-0.png"};
    // Twelve slots of 4 * 76 = 304 pixels, one for each listed file, so 3648 x 304. A picture over
    // 76 pixels wide would run into the next slot.
    QImage sheet(12 * 4 * 76, 4 * 76, QImage::Format_ARGB32);
    {
        // The scope ends the painter before the sheet is saved.
        QPainter p(&sheet);
        // QImage starts uninitialised, so the squares must cover every pixel. Square (0, 0) is
        // white, (8, 0) grey, (8, 8) white again.
        for (int y = 0; y < sheet.height(); y += 8)
            for (int x = 0; x < sheet.width(); x += 8)
                p.fillRect(x, y, 8, 8, (x / 8 + y / 8) % 2 ? QColor(200, 200, 200) : Qt::white);
        int left = 0;
        for (const char* file : exported) {
            const QImage png(QString::fromStdString((run.GraphicsDir(0) / file).string()));
            // A missing or unreadable file loads as a null image and ends the test before
            // exports.png is written.
            ASSERT_FALSE(png.isNull()) << file;
            p.drawImage(QRect(left, 0, 4 * png.width(), 4 * png.height()), png);
            left += 4 * 76;
        }
    }
    ASSERT_TRUE(sheet.save(QString::fromStdString((dir / "exports.png").string())));
    EXPECT_TRUE(run.boxes.messages.empty());
    form.hide();
}

}  // namespace
}  // namespace gw

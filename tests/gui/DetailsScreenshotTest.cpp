#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/MainForm.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/MergePage.h"
#include "itemview/ui/ViewPage.h"
#include "tests/gui/SpriteFixture.h"
#include "ui/Controls.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Every page of the item details with the house of the picture fixture selected, in a window
// of a 1366 x 768 laptop screen less its taskbar, for the documentation (scripts/screenshots.sh).
// Runs only when GILDWERK_SCREENSHOT_DIR names the folder to write them to.
TEST(DetailsScreenshots, EveryPageOfTheItemView) {
    const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR");
    if (!out || !*out)
        GTEST_SKIP() << "GILDWERK_SCREENSHOT_DIR is not set";
    const fs::path dir(out);
    fs::create_directories(dir);

    test::PictureProgram run;
    TForm1& form = run.Form();
    ViewPage& view = *form.ViewSheet;
    form.resize(1366, 728);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto shoot = [&](QWidget& widget, const std::string& name) {
        QApplication::processEvents();
        ASSERT_TRUE(widget.grab().save(QString::fromStdString((dir / name).string())));
    };
    run.ClickRow(0, 1);
    form.PfadPanel->SetCaption(QString("Anlagen.dat"));  // not the temporary folder's name
    shoot(form, "details-window.png");
    struct Tabs {
        QTabWidget* tabs;
        const char* prefix;
    };
    for (const Tabs& t :
         {Tabs{view.PageControl2, "details-chunks"}, Tabs{view.PageControl3, "details-graphics"},
          Tabs{view.Masks->MasksPageControl, "details-masks"},
          Tabs{view.Masks->FirePageControl, "details-points"}}) {
        for (int i = 0; i < t.tabs->count(); ++i) {
            t.tabs->setCurrentIndex(i);
            shoot(*t.tabs, std::string(t.prefix) + "-" + std::to_string(i + 1) + ".png");
        }
        t.tabs->setCurrentIndex(0);
    }
    form.PageControl1->setCurrentWidget(form.TabSheet13);
    shoot(form, "details-merge.png");
    EXPECT_TRUE(run.boxes.messages.empty());
}

}  // namespace
}  // namespace gw

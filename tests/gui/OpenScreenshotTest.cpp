/*
 * Builds a container in memory with four colour tables and forty items, writes it to a temporary
 * folder and opens it through the main form. One window then serves for the whole test: each page
 * is brought to the front before it is grabbed, so every picture depends on the page switch before
 * it. Few things are checked besides the saving itself: the window must appear, the container must
 * open and no message box may come up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/Text.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/ShadowPage.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// A table whose colours run through the hues, with fuchsia at 255 and black at 0.
test::ColourTableSpec HueTable(uint16_t id, int shift, std::string name) {
    test::ColourTableSpec t;
    t.id = id;
    for (uint32_t i = 0; i < 256; ++i) {
        // Hue wraps at 360, saturation stays within 120 to 232 and value within 90 to 240, all
        // ranges that fromHsv accepts. With shift 0, i = 17 gives hue 391 % 360 = 31, saturation
        // 136 and value 100.
        const QColor c = QColor::fromHsv(static_cast<int>((i * 23 + shift) % 360),
                                         120 + static_cast<int>(i % 8) * 16, 90 + (i / 16) * 10);
        t.bgrx[i] = static_cast<uint32_t>(c.blue()) | static_cast<uint32_t>(c.green()) << 8 |
                    static_cast<uint32_t>(c.red()) << 16;
    }
    // The two fixed entries are set after the loop, which would otherwise overwrite them.
    t.bgrx[0] = 0;
    t.bgrx[255] = 0x00FF00FFu;
    t.name = std::move(name);
    return t;
}

// Pictures of the opened container for a person to look at: the item grid, the shadow and
// effect pages and the palette page. Runs only when GILDWERK_SCREENSHOT_DIR names the folder
// to write them to.
TEST(OpenScreenshots, GridsShadowEffectAndPalettePages) {
    const char* out = std::getenv("GILDWERK_SCREENSHOT_DIR");
    if (!out || !*out)
        GTEST_SKIP() << "GILDWERK_SCREENSHOT_DIR is not set";
    const fs::path dir(out);
    fs::create_directories(dir);

    test::ContainerBuilder b;
    b.AddTable(HueTable(1, 0, "Landschaft")).AddTable(HueTable(2, 120, "Häuser"));
    b.AddTable(HueTable(3, 240, "Wasser")).AddTable(test::RampTable(4, "Rampe"));
    for (int i = 0; i < 40; ++i) {
        test::ItemSpec item;
        item.id = 100 + i;
        item.chunks = test::SampleChunks({1, 2, 3, 22});
        test::HouseSpec h;
        h.normal.gfxName = "Haus_" + std::to_string(i);
        h.normal.title = "Gebäude " + std::to_string(i);
        if (i % 2 == 0) {
            h.shadow = test::GroupSpec{};
            h.shadow->gfxName = "Schatten_" + std::to_string(i);
            h.shadow->title = "Schatten";
        }
        // Every third item gets effects, and i % 9 leaves only the names Rauch_0, Rauch_3 and
        // Rauch_6, so several items share one.
        if (i % 3 == 0) {
            h.effects = test::GroupSpec{};
            h.effects->gfxName = "Rauch_" + std::to_string(i % 9);
            h.effects->title = "Rauchfahne";
        }
        item.house = h;
        b.AddItem(item);
    }
    test::ProgramFolder folder;
    test::TempDir data;
    test::WriteFile(data / "Anlagen.dat", b.Build());

    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;
    form.resize(1400, 940);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.OpenContainerFile(ToQ(PathToUtf8(data / "Anlagen.dat"))));
    // A failed ASSERT_TRUE leaves only this lambda, so the pictures after it are still taken.
    auto shoot = [&](QWidget& widget, const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(widget.grab().save(QString::fromStdString((dir / name).string())));
    };

    shoot(form, "open-items.png");
    form.PageControl1->setCurrentWidget(form.ShadowSheet);
    shoot(form, "open-shadows.png");
    form.PageControl1->setCurrentWidget(form.EffectsSheet);
    shoot(form, "open-effects.png");
    PalettePage& page = *form.PaletteSheet;
    form.PageControl1->setCurrentWidget(&page);
    page.ColourGridMouseUp(2);
    page.mbColorPalette1->SelectCell(37);
    page.mbColorPalette1MouseMove(page.mbColorPalette1->Colours()[90]);
    test::TempDir cluts;
    ws.settings.paths.cluts = PathToUtf8(cluts.path());
    page.SavePalettesClick();
    // The export leaves the page at the last table, so the table and the cell are chosen again
    // before the picture.
    page.ColourGridMouseUp(2);
    page.mbColorPalette1->SelectCell(37);
    shoot(form, "open-palette.png");
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
}  // namespace gw

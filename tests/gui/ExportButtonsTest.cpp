#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <nlohmann/json.hpp>
#include <set>

#include "app/MainForm.h"
#include "core/ContainerState.h"
#include "graphics/GraphicsState.h"
#include "itemview/ui/MergePage.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ViewPage.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/gui/SpriteFixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Every file below dir, as relative paths with "/".
std::set<std::string> FileSetBelow(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.insert(fs::relative(e.path(), dir).generic_string());
    return files;
}

std::set<std::string> Names(const std::string& prefix, const std::string& base,
                            std::initializer_list<int> blocks, const char* suffix = "") {
    std::set<std::string> out;
    for (int i : blocks)
        out.insert(prefix + base + "-" + std::to_string(i) + suffix + ".png");
    return out;
}

std::set<std::string> Union(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

// What each button writes at zoom level 0 for the picture container. Item 12: block 6 has
// the unknown code; blocks 3, 4, 7 and 8 have two bytes per pixel. Item 14 has no colour
// table.
const std::set<std::string> kNormal =
    Union({Names("", "12", {0, 1, 2, 3, 4, 5, 7, 8}), Names("", "12", {3, 4, 7, 8}, "s"),
           Names("", "13", {0, 1, 2})});
const std::set<std::string> kShadows = Names("Shadows/", "12", {0, 1});
const std::set<std::string> kEffects =
    Union({Names("Effects/", "12-Flamme", {0, 1, 2, 3, 4, 5}),
           Names("Effects/", "12-Flamme", {0, 1, 2, 3, 4, 5}, "se")});

TEST(ExportButtons, EachButtonWritesItsGroupsIntoTheZoomDirectories) {
    struct Case {
        const char* button;
        std::set<std::string> files;
        int progressMax;  // data rows of the grids the button walks
    };
    const Case cases[] = {
        {"SaveSBitmapsButton", kShadows, 1},
        {"SaveEBitmapsButton", kEffects, 1},
        {"SaveAllBitmapsButton", Union({kNormal, kShadows, kEffects}), 5},
    };
    for (const Case& c : cases) {
        test::PictureProgram run;
        CreatePage& page = *run.Form().CreateSheet;
        auto* button = page.findChild<QPushButton*>(c.button);
        ASSERT_TRUE(button);
        button->click();
        EXPECT_TRUE(run.boxes.messages.empty()) << run.boxes.messages.front();
        EXPECT_EQ(FileSetBelow(run.GraphicsDir(0)), c.files) << c.button;
        EXPECT_EQ(page.ProgressBar1->maximum(), c.progressMax) << c.button;
        EXPECT_EQ(page.ProgressBar1->value(), c.progressMax) << c.button;
    }
}

TEST(ExportButtons, TheZoomLevelAlphaCheckAndBusyStateApply) {
    test::PictureProgram run;
    TForm1& form = run.Form();
    CreatePage& page = *form.CreateSheet;
    const fs::path frame = run.GraphicsDir(1) / "Effects" / "12-Flamme-0.png";
    // The ground of a flame frame is coded with alpha 192.
    auto groundAlpha = [&] {
        const QImage png(QString::fromStdString(frame.string()));
        return png.isNull() ? -1 : png.pixelColor(png.width() / 2, png.height() - 1).alpha();
    };

    // While a container is being opened the buttons do nothing.
    run.ws.container.containerBusy = true;
    page.SaveAllBitmapsButton->click();
    EXPECT_TRUE(FileSetBelow(run.files.path() / "graphics").empty());
    run.ws.container.containerBusy = false;

    form.ViewSheet->Previews->Zoom1RadioButton->click();
    page.SaveEBitmapsButton->click();
    EXPECT_EQ(FileSetBelow(run.GraphicsDir(1)), kEffects);
    EXPECT_EQ(groundAlpha(), 192);
    EXPECT_EQ(QImage(QString::fromStdString(frame.string())).size(), QSize(20, 28));

    page.AlphaCheck->click();
    EXPECT_TRUE(run.ws.graphics.render.alphaCheck);
    page.SaveEBitmapsButton->click();
    EXPECT_EQ(groundAlpha(), 255);
    page.AlphaCheck->click();
    EXPECT_FALSE(run.ws.graphics.render.alphaCheck);
    EXPECT_TRUE(run.boxes.messages.empty());
}

// The indexed box makes the buttons write indexed pictures; the merge page's button writes the
// shown item's three groups as sheets with their frame lists, and the buttons afterwards
// write one file per block again.
TEST(ExportButtons, IndexedBoxAndTheMergePagesSheets) {
    test::PictureProgram run;
    TForm1& form = run.Form();
    CreatePage& page = *form.CreateSheet;
    page.IndexedCheck->click();
    EXPECT_TRUE(run.ws.graphics.render.exportIndexed);
    page.SaveSBitmapsButton->click();
    EXPECT_EQ(FileSetBelow(run.GraphicsDir(0)), kShadows);
    const auto raw = test::ReadPngRaw(test::ReadFile(run.GraphicsDir(0) / "Shadows" / "12-0.png"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(raw->palette.size(), 256u);
    page.IndexedCheck->click();
    EXPECT_FALSE(run.ws.graphics.render.exportIndexed);

    fs::remove_all(run.GraphicsDir(0));
    run.ClickRow(0, 1);  // item 12
    form.TabSheet13->SaveSheetButton->click();
    EXPECT_TRUE(run.boxes.messages.empty()) << run.boxes.messages.front();
    EXPECT_EQ(FileSetBelow(run.GraphicsDir(0)),
              (std::set<std::string>{
                  "12-sheet.png", "12-sheet-s.png", "12-sheet.json", "Shadows/12-sheet.png",
                  "Shadows/12-sheet.json", "Effects/12-Flamme-sheet.png",
                  "Effects/12-Flamme-sheet-se.png", "Effects/12-Flamme-sheet.json"}));
    const auto doc = nlohmann::json::parse(test::ReadFile(run.GraphicsDir(0) / "12-sheet.json"));
    EXPECT_EQ(doc.at("frames").size(), 8u);  // block 6 has the unknown code
    EXPECT_FALSE(run.ws.graphics.render.exportSheet);
    page.SaveSBitmapsButton->click();
    EXPECT_EQ(FileSetBelow(run.GraphicsDir(0) / "Shadows").count("12-0.png"), 1u);
}

TEST(ExportButtons, TheViewKeepsItsPreviewsAndErrorsEndInAMessage) {
    test::PictureProgram run;
    ViewPage& view = *run.Form().ViewSheet;
    CreatePage& page = *run.Form().CreateSheet;
    run.ClickRow(0, 2);  // item 13: three previews in two columns
    page.SaveAllBitmapsButton->click();
    // The export made its last item current, but the view still shows item 13's previews.
    EXPECT_EQ(run.ws.container.currentItem->entry.id, test::kHouseItem);
    EXPECT_EQ(run.ws.graphics.render.shownBlockCount, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(run.ws.graphics.render.previewCells[static_cast<size_t>(i)].visible, i < 3) << i;
    EXPECT_EQ(run.ws.graphics.render.previewCells[1].left, 704);
    view.Previews->ShowPreviews();
    EXPECT_EQ(view.Previews->previewCells[1]->pos(), QPoint(704, 40));

    // Without a graphics directory the export stops with the file error's message.
    run.ws.settings.paths.gelaende[0].clear();
    page.SaveSBitmapsButton->click();
    ASSERT_EQ(run.boxes.messages.size(), 1u);
    EXPECT_NE(run.boxes.messages[0].find("No graphics directory"), std::string::npos);
}

}  // namespace
}  // namespace gw

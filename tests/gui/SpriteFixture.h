#pragma once
// A small container whose blocks are pictures (a house, a tree, a well, a tower, ...) drawn
// in flat colours, with masks, a height map, connection and entrance points and an animated
// flame, and a started program that has opened it. The sprite, view and export GUI tests use
// it, and so do the screenshots.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/GuiHost.h"
#include "app/Windows.h"
#include "graphics/RgbaImage.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"

namespace gw {
class TImageBox;
}

namespace gw::test {

// Palette indices of the picture colour table.
enum PictureColour : uint8_t {
    kInk = 1,  // outlines
    kWallLight = 2,
    kWallShade = 3,
    kRoof = 4,
    kRoofDark = 5,
    kWindow = 6,
    kDoor = 7,
    kLeaf = 8,
    kLeafDark = 9,
    kTrunk = 10,
    kStone = 11,
    kStoneDark = 12,
    kWater = 13,
    kFlameYellow = 14,
    kFlameOrange = 15,
    kFlameRed = 16,
    kSmoke = 17,
    kGold = 18,
    kCloth = 19,
};

// Table 1 ("Tag", slot 0) and table 2 ("Abend", slot 1, darker). Index 0 is black, 255
// fuchsia; no other index is black.
ColourTableSpec PictureTable(uint16_t id);
// The colour (opaque) of an index in table 1 or 2.
TRgba PictureRgb(uint16_t table, uint8_t index);

// The items of the fixture:
// - 12: masks, height map, CONPO2 and ENTRANCE; 9 normal blocks of every coding (block 6 has
//   the unknown code 9), 2 constant-colour shadow blocks and 6 flame frames (effects title
//   "Flamme"). Its house (block 0) has blue windows at zoom 0, golden ones at zoom 1 and dark
//   ones at zoom 2; zoom 2 lists only the first 7 normal blocks.
// - 13: palette slot 1 (table 2), 3 normal blocks, no masks.
// - 14: no COLORS chunk.
inline constexpr int32_t kHouseItem = 12;
inline constexpr int32_t kEveningItem = 13;
inline constexpr int32_t kPlainItem = 14;
inline constexpr int kHouseBlocks = 9;
inline constexpr int kFlameFrames = 6;

ContainerBuilder PictureContainer();

// Where a picture drawn in unit coordinates lands in the block of one zoom level.
inline int UnitToPixel(double f, int size) {
    return static_cast<int>(f * size);
}

// A started program (offscreen, not shown) with PictureContainer opened and the graphics
// directories in a temporary folder (graphics/High, graphics/Medium, graphics/Low with
// their Shadows and Effects subdirectories).
struct PictureProgram {
    ProgramFolder folder;
    TempDir files;
    MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w;

    PictureProgram();
    TForm1& Form() const { return *w.form1; }
    std::filesystem::path GraphicsDir(int zoom) const;
    // The mouse-up of a grid row, as the grid reports it.
    void ClickRow(int gridTag, int row) const;
};

// The colour of a picture at a point given as fractions of its size.
TRgba PixelAt(const TImageBox& box, double fx, double fy);

}  // namespace gw::test

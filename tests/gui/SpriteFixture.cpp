/*
 * Draws small pictures from geometric shapes, encodes them as graphic blocks and packs them with
 * two colour tables into a container of three items, which PictureProgram opens in a running
 * program. The path runs from Canvas, which holds palette indices and alpha, through EncodeBlock
 * and Block into the item specs. TableRgb is the common source of the colours: it fills the tables
 * in the container and also answers PictureRgb, so expected and stored colours cannot drift apart.
 * ClickRow and PixelAt then let a test choose a row and read a displayed pixel by its position as
 * a fraction of the picture.
 */
#include "tests/gui/SpriteFixture.h"
#include "session/OpenContainer.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "app/MainForm.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/ShadowPage.h"
#include "session/ui/CreatePage.h"
#include "tests/support/BlockEncoder.h"
#include "ui/Controls.h"
#include "ui/GridView.h"

namespace gw::test {

namespace fs = std::filesystem;

namespace {

// The channels stand in the order red, green, blue, while a stored table entry has blue in its
// lowest byte; PictureTable does the reordering.
struct Rgb {
    uint8_t r, g, b;
};

// Table 1 colours by palette index; table 2 is the same at 60 % brightness.
constexpr std::array<Rgb, 20> kDayColours{{
    {0, 0, 0},        // 0 black
    {45, 32, 28},     // ink
    {230, 204, 160},  // wall, lit
    {178, 150, 112},  // wall, shaded
    {190, 52, 40},    // roof
    {128, 32, 26},    // roof, dark
    {86, 150, 220},   // window
    {112, 72, 40},    // door
    {72, 168, 64},    // leaves
    {36, 110, 44},    // leaves, dark
    {104, 68, 36},    // trunk
    {160, 160, 166},  // stone
    {108, 108, 116},  // stone, dark
    {52, 120, 230},   // water
    {255, 228, 64},   // flame, yellow
    {250, 142, 30},   // flame, orange
    {222, 52, 24},    // flame, red
    {128, 128, 132},  // smoke
    {236, 188, 36},   // gold
    {244, 240, 228},  // cloth
}};

// Gives the colour of an index in one table. Only table 2 is dimmed, with integer division: the
// roof (190, 52, 40) becomes (114, 31, 24).
Rgb TableRgb(uint16_t table, uint8_t index) {
    Rgb c{};
    if (index < kDayColours.size()) {
        c = kDayColours[index];
    } else if (index == 255) {
        // Returns ahead of the dimming, so index 255 is exact fuchsia in both tables.
        return {255, 0, 255};
    } else {
        // The unused indices: a ramp that is nowhere black or fuchsia.
        c = {static_cast<uint8_t>(index), static_cast<uint8_t>(255 - index / 2), 90};
    }
    if (table == 2)
        c = {static_cast<uint8_t>(c.r * 6 / 10), static_cast<uint8_t>(c.g * 6 / 10),
             static_cast<uint8_t>(c.b * 6 / 10)};
    // Keeps index 0 the only pure black. A colour as dark as (1, 1, 1) would otherwise be dimmed
    // to (0, 0, 0).
    if (index != 0 && c.r == 0 && c.g == 0 && c.b == 0)
        c.b = 1;
    return c;
}

// A block picture drawn in unit coordinates: (0, 0) is the top left corner, (1, 1) the
// bottom right one; a pixel belongs to a shape when its centre does.
class Canvas {
  public:
    // Shape writes first at the same position as index, so both need one entry per pixel.
    Canvas(int w, int h) : pic(w, h) { pic.first.assign(pic.index.size(), 0); }

    TBlockPicture pic;
    uint8_t alpha = 192;  // what alpha codings store for the next shapes

    // Visits every pixel and paints those whose centre satisfies the test. Nothing is blended: a
    // later shape replaces index, alpha and first byte of an earlier one, so the drawing order
    // decides what is seen. The first byte falls from 255 in the top row to 55 in the bottom row,
    // and the max keeps a picture one pixel high from dividing by zero.
    void Shape(const std::function<bool(double, double)>& inside, uint8_t index) {
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                // In a block 4 pixels wide the centres lie at 0.125, 0.375, 0.625 and 0.875, so
                // the same shape fits every zoom level.
                const double fx = (x + 0.5) / pic.width;
                const double fy = (y + 0.5) / pic.height;
                if (!inside(fx, fy))
                    continue;
                const size_t i = pic.At(x, y);
                pic.transparent[i] = 0;
                pic.index[i] = index;
                pic.alpha[i] = alpha;
                // The first byte of a pair: a shading from light at the top to dark below.
                pic.first[i] = static_cast<uint8_t>(255 - 200 * y / std::max(1, pic.height - 1));
            }
    }
    // The right and bottom edges are excluded, so two rectangles that share an edge neither
    // overlap nor leave a gap.
    void Rect(double x0, double y0, double x1, double y1, uint8_t index) {
        Shape([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, index);
    }
    // rx counts in widths and ry in heights, so equal radii give a circle only in a square block.
    // Neither may be 0, since both are divisors.
    void Ellipse(double cx, double cy, double rx, double ry, uint8_t index) {
        Shape(
            [=](double x, double y) {
                const double dx = (x - cx) / rx;
                const double dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            },
            index);
    }
    // The sign of edge tells on which side of a line the point lies. Inside, all three signs
    // agree; accepting both signs lets the corners be given in either direction. Points exactly on
    // an edge count as inside.
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, uint8_t index) {
        auto edge = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        Shape(
            [=](double x, double y) {
                const double e0 = edge(ax, ay, bx, by, x, y);
                const double e1 = edge(bx, by, cx, cy, x, y);
                const double e2 = edge(cx, cy, ax, ay, x, y);
                return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
            },
            index);
    }
    // A straight bar of the given thickness (in units of the width).
    void Bar(double x0, double y0, double x1, double y1, double thickness, uint8_t index) {
        const double w = pic.width;
        const double h = pic.height;
        Shape(
            [=](double x, double y) {
                // Measured in pixels, so that the bar keeps its thickness in tall blocks.
                const double px = x * w, py = y * h;
                const double ax = x0 * w, ay = y0 * h, bx = x1 * w, by = y1 * h;
                // The squared length is the divisor below, so the two end points must differ.
                const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                // t is the place along the bar nearest to the pixel, 0 at the first end and 1 at
                // the second. Clamping it measures pixels beyond an end from that end point, which
                // rounds the ends off.
                double t = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = px - (ax + t * (bx - ax));
                const double dy = py - (ay + t * (by - ay));
                // Half the thickness is the allowed distance. A thickness of 0.1 in a block 32
                // pixels wide reaches 1.6 pixels to each side.
                return std::sqrt(dx * dx + dy * dy) <= thickness * w / 2;
            },
            index);
    }
    // Drawn pixels next to the transparent ground get the ink colour.
    void Outline() {
        // Only index changes here; alpha, first and transparent keep what the shapes left. Call it
        // after the last shape, because shapes drawn later get no outline and may cover the ink.
        const TBlockPicture before = pic;
        // Places outside the block count as ground, so a shape that touches the border is outlined
        // there too. The range checks come first and keep At from being asked for such a place.
        auto ground = [&](int x, int y) {
            return x < 0 || y < 0 || x >= pic.width || y >= pic.height ||
                   before.transparent[before.At(x, y)] != 0;
        };
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (!ground(x, y) &&
                    (ground(x - 1, y) || ground(x + 1, y) || ground(x, y - 1) || ground(x, y + 1)))
                    pic.index[pic.At(x, y)] = kInk;
    }
};

// The pictures of the normal blocks of item 12. zoom only changes the house's windows.
TBlockPicture House(int w, int h, int zoom) {
    Canvas c(w, h);
    c.Triangle(0.04, 0.47, 0.5, 0.06, 0.96, 0.47, kRoof);
    // Covers the right half of the roof just drawn, and the chimney and walls follow on top;
    // another order would hide parts.
    c.Triangle(0.5, 0.06, 0.96, 0.47, 0.7, 0.47, kRoofDark);
    c.Rect(0.66, 0.1, 0.78, 0.34, kStone);
    c.Rect(0.14, 0.47, 0.62, 0.97, kWallLight);
    c.Rect(0.62, 0.47, 0.86, 0.97, kWallShade);
    // The windows are blue at zoom 0, gold at zoom 1 and ink at zoom 2, so a window pixel tells
    // which level a picture was drawn for.
    const uint8_t window = zoom == 0 ? kWindow : zoom == 1 ? kGold : kInk;
    c.Rect(0.2, 0.55, 0.34, 0.69, window);
    c.Rect(0.68, 0.55, 0.8, 0.69, window);
    c.Rect(0.4, 0.7, 0.54, 0.97, kDoor);
    c.Outline();
    return c.pic;
}

TBlockPicture Tree(int w, int h) {
    Canvas c(w, h);
    c.Rect(0.42, 0.62, 0.58, 0.98, kTrunk);
    c.Ellipse(0.5, 0.4, 0.44, 0.34, kLeafDark);
    // The smaller, lighter crown goes over the dark one and is moved up and left, which leaves a
    // dark rim at the lower right.
    c.Ellipse(0.42, 0.34, 0.3, 0.24, kLeaf);
    c.Outline();
    return c.pic;
}

// Alpha in the run count: the water and the roof are partly transparent.
TBlockPicture Well(int w, int h) {
    Canvas c(w, h);
    c.Ellipse(0.5, 0.74, 0.46, 0.22, kStone);
    c.Ellipse(0.5, 0.7, 0.32, 0.12, kStoneDark);
    // The alpha holds for all shapes that follow until it is set again, so only the water gets
    // 128; the posts and the roof are back at 192.
    c.alpha = 128;
    c.Ellipse(0.5, 0.71, 0.28, 0.09, kWater);
    c.alpha = 192;
    c.Rect(0.12, 0.2, 0.2, 0.74, kTrunk);
    c.Rect(0.8, 0.2, 0.88, 0.74, kTrunk);
    c.Triangle(0.02, 0.26, 0.5, 0.03, 0.98, 0.26, kRoof);
    c.Outline();
    return c.pic;
}

TBlockPicture Tower(int w, int h) {
    Canvas c(w, h);
    c.Rect(0.18, 0.18, 0.82, 1.0, kStone);
    c.Rect(0.6, 0.18, 0.82, 1.0, kStoneDark);
    // Three battlements, each 0.12 wide; the last ends at 0.82, level with the right edge of the
    // wall.
    for (double x : {0.18, 0.44, 0.7})
        c.Rect(x, 0.1, x + 0.12, 0.18, kStone);
    c.Rect(0.42, 0.36, 0.58, 0.5, kInk);
    c.Rect(0.4, 0.82, 0.6, 1.0, kDoor);
    c.Bar(0.5, 0.0, 0.5, 0.1, 0.06, kTrunk);
    c.Triangle(0.53, 0.0, 0.8, 0.03, 0.53, 0.07, kRoof);
    c.Outline();
    return c.pic;
}

TBlockPicture Fountain(int w, int h) {
    Canvas c(w, h);
    c.Ellipse(0.5, 0.78, 0.48, 0.2, kStone);
    c.alpha = 128;
    c.Ellipse(0.5, 0.74, 0.4, 0.12, kWater);
    // The jets replace the pool where they cross it, so those pixels carry alpha 64 and not a
    // mixture with 128. There is no outline, hence no ink, in this picture.
    c.alpha = 64;
    c.Ellipse(0.5, 0.42, 0.07, 0.34, kWater);
    c.Ellipse(0.36, 0.5, 0.05, 0.16, kWater);
    c.Ellipse(0.64, 0.5, 0.05, 0.16, kWater);
    c.alpha = 192;
    return c.pic;
}

// Constant colour: every drawn pixel takes the black index.
TBlockPicture Statue(int w, int h) {
    Canvas c(w, h);
    c.Rect(0.1, 0.8, 0.9, 1.0, kStone);
    c.Rect(0.3, 0.36, 0.7, 0.8, kStone);
    c.Ellipse(0.5, 0.22, 0.16, 0.12, kStone);
    c.Bar(0.7, 0.42, 0.92, 0.1, 0.1, kStone);
    return c.pic;
}

TBlockPicture Stall(int w, int h) {
    Canvas c(w, h);
    c.Rect(0.1, 0.3, 0.16, 0.98, kTrunk);
    c.Rect(0.84, 0.3, 0.9, 0.98, kTrunk);
    // Six stripes of 0.92 / 6 each fill the width from 0.04 to 0.96, beginning with the roof
    // colour. Neighbours compute their common edge by the same expression, so no gap can open
    // between them.
    for (int s = 0; s < 6; ++s)
        c.Rect(0.04 + 0.92 * s / 6, 0.08, 0.04 + 0.92 * (s + 1) / 6, 0.32, s % 2 ? kCloth : kRoof);
    c.Rect(0.08, 0.62, 0.92, 0.9, kDoor);
    // The goods are centred at x = 0.2, 0.4, 0.6 and 0.8 and reach down to y = 0.65, over the top
    // of the counter at 0.62.
    for (int k = 0; k < 4; ++k)
        c.Ellipse(0.2 + 0.2 * k, 0.58, 0.08, 0.07, k % 2 ? kLeaf : kGold);
    c.Outline();
    return c.pic;
}

TBlockPicture Windmill(int w, int h) {
    Canvas c(w, h);
    // The tapering tower is made of two triangles that share the diagonal from (0.28, 1.0) to
    // (0.6, 0.35). Since a triangle includes its edges, no seam shows.
    c.Triangle(0.28, 1.0, 0.4, 0.35, 0.6, 0.35, kWallLight);
    c.Triangle(0.28, 1.0, 0.6, 0.35, 0.72, 1.0, kWallLight);
    c.Triangle(0.5, 0.35, 0.6, 0.35, 0.72, 1.0, kWallShade);
    c.Rect(0.44, 0.8, 0.56, 1.0, kDoor);
    // Both sails have their middle at (0.5, 0.35), where the hub is drawn over them.
    c.Bar(0.1, 0.05, 0.9, 0.65, 0.08, kCloth);
    c.Bar(0.9, 0.05, 0.1, 0.65, 0.08, kCloth);
    c.Ellipse(0.5, 0.35, 0.06, 0.045, kTrunk);
    c.Outline();
    return c.pic;
}

// A slanted bar of ink, 0.6 wide, whose left edge is at 0.05 at the bottom and moves right towards
// the top. The index i leans it further, so the two shadow blocks differ.
TBlockPicture Shadow(int w, int h, int i) {
    Canvas c(w, h);
    // For i = 1 the lean is 0.35, which puts the top at y = 0.1 between about 0.365 and 0.965,
    // still within the block. From i = 2 on the right side would be cut off.
    const double lean = 0.25 + 0.1 * i;
    c.Shape(
        [=](double x, double y) {
            const double left = 0.05 + lean * (1 - y);
            return y > 0.1 && x >= left && x < left + 0.6;
        },
        kInk);
    return c.pic;
}

// Frame f of the flame: it flickers up and down and sways; a puff of smoke rises.
TBlockPicture Flame(int w, int h, int f) {
    Canvas c(w, h);
    // One full turn is spread over kFlameFrames, so height and sway pass smoothly from the last
    // frame to the first. The smoke rises steadily instead and jumps back to 0.3 at frame 0.
    const double phase = 2 * std::numbers::pi * f / kFlameFrames;
    const double height = 0.3 + 0.08 * std::sin(phase);
    const double sway = 0.06 * std::sin(phase + 1.0);
    c.alpha = 64;
    const double puff = 0.3 - 0.045 * f;
    c.Ellipse(0.5 + sway / 2, puff, 0.16 + 0.02 * f, 0.07 + 0.01 * f, kSmoke);
    c.alpha = 128;
    // The centre and radius move together so that the lower end stays at 1.0 while the tip moves:
    // height 0.3 gives centre 0.6 and radius 0.4, thus 0.2 to 1.0.
    c.Ellipse(0.5 + sway / 2, 0.9 - height, 0.3, height + 0.1, kFlameRed);
    c.alpha = 192;
    c.Ellipse(0.5 + sway, 0.92 - height * 0.7, 0.22, height * 0.8, kFlameOrange);
    c.Ellipse(0.5 + sway, 0.95 - height * 0.45, 0.12, height * 0.5, kFlameYellow);
    c.Rect(0.2, 0.94, 0.8, 1.0, kTrunk);
    return c.pic;
}

// Takes the size from the picture itself, so the stated width and height always match the encoded
// pixels. The slot is a position in the item's COLORS list, not a table id.
BlockSpec Block(const char* name, const TBlockPicture& pic, TBlockCoding coding, uint16_t slot) {
    BlockSpec b;
    b.name = name;
    b.width = static_cast<uint16_t>(pic.width);
    b.height = static_cast<uint16_t>(pic.height);
    b.paletteSlot = slot;
    b.pixels = EncodeBlock(pic, coding);
    return b;
}

// Packs each row into one 32-bit word, in the order given. The row ".########..." sets bits 3 to
// 10, which is 0x7F8. A row may have at most 32 characters, because the shift must stay below the
// width of the word.
std::string MaskChunk(const char* name, const std::vector<const char*>& rows) {
    ByteWriter p;
    for (const char* row : rows) {
        // Written left to right as drawn: the rightmost character is column 0 (bit 0).
        uint32_t bits = 0;
        const size_t n = std::strlen(row);
        for (size_t c = 0; c < n; ++c)
            if (row[n - 1 - c] == '#')
                bits |= 1u << c;
        p.i32(bits);
    }
    return Chunk(name, p);
}

}  // namespace

// Fills all 256 entries from TableRgb. Id 1 is the day table; the dimming there applies to id 2
// only, while any id other than 1 is named "Abend".
ColourTableSpec PictureTable(uint16_t id) {
    ColourTableSpec t;
    t.id = id;
    t.name = id == 1 ? "Tag" : "Abend";
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i) {
        const Rgb c = TableRgb(id, static_cast<uint8_t>(i));
        // Each channel is widened before the shift. The roof (190, 52, 40) is stored as
        // 0x00BE3428.
        t.bgrx[static_cast<size_t>(i)] = uint32_t{c.b} | uint32_t{c.g} << 8 | uint32_t{c.r} << 16;
    }
    return t;
}

// The colour a test should expect for an index, taken from the same function that fills the
// tables.
TRgba PictureRgb(uint16_t table, uint8_t index) {
    const Rgb c = TableRgb(table, index);
    return Rgba(c.r, c.g, c.b);
}

// The three items cover different needs: item 12 has many kinds of data, item 13 reaches the
// second table, and item 14 carries no colour list. Tests rely on the block order, sizes and
// codings, so changes here alter what they expect.
ContainerBuilder PictureContainer() {
    ContainerBuilder b;
    b.AddTable(PictureTable(1));
    b.AddTable(PictureTable(2));

    // Item 12: every coding, masks and points, shadows and a flame.
    {
        ItemSpec item;
        item.id = kHouseItem;
        item.chunks = SampleChunks({1, 2});  // HEAD Byte1 4: masks of 12 columns
        item.chunks.push_back(MaskChunk("WALKMASK", {"............",  //
                                                     ".########...",  //
                                                     ".########...",  //
                                                     ".##########.",  //
                                                     ".##########.",  //
                                                     ".....######.",  //
                                                     ".....######.",  //
                                                     "............"}));
        item.chunks.push_back(MaskChunk("SHOTMASK", {"............",  //
                                                     "..######....",  //
                                                     "..######....",  //
                                                     "..########..",  //
                                                     "......####..",  //
                                                     "............"}));
        item.chunks.push_back(MaskChunk("OWNMASK", {".##########.",  //
                                                    "############",  //
                                                    "############",  //
                                                    "############",  //
                                                    "############",  //
                                                    "############",  //
                                                    "############",  //
                                                    ".##########."}));
        {
            ByteWriter p;  // 8 columns, 6 rows: a slope with a red chimney cell
            // The heights run from 0 to 4 * 7 + 6 * 5 = 58, below the limit of 63, so 255 in row
            // 1, column 2 is the only value above the slope.
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 8; ++c)
                    p.u8(r == 1 && c == 2 ? 255 : std::min(63, 4 * c + 6 * r));
            item.chunks.push_back(Chunk("HIGHMAP", p));
        }
        {
            ByteWriter p;  // x, y, orientation: right, bottom, left, top
            // Four points of three bytes each: (0, 3) with orientation 0, (7, 0) with 1, (0, 5)
            // with 2 and (4, 0) with 3.
            p.u8(0).u8(3).u8(0).u8(7).u8(0).u8(1).u8(0).u8(5).u8(2).u8(4).u8(0).u8(3);
            item.chunks.push_back(SmallChunk("CONPO2", p));
        }
        {
            ByteWriter p;  // grid (7, 14) and (15, 6), stored as multiples of 0.1667
            for (int g : {7, 14, 15, 6})
                p.f32(static_cast<float>(g * 0.1667));
            item.chunks.push_back(Chunk("ENTRANCE", p));
        }
        item.chunks.push_back(SampleChunk(22));  // COLORS 1, 2

        HouseSpec h;
        // One row per block: size at zoom 0, coding and drawing function. The zoom is the third
        // argument of draw; only House makes use of it, so the lambdas drop it.
        struct Normal {
            const char* name;
            int w, h;
            TBlockCoding coding;
            std::function<TBlockPicture(int, int, int)> draw;
        };
        const std::vector<Normal> normal = {
            {"BSH____H", 64, 64, TBlockCoding::OneByte, House},
            {"BSH____V", 48, 64, TBlockCoding::OneByte,
             [](int w, int hh, int) { return Tree(w, hh); }},
            {"BSH_____H", 48, 48, TBlockCoding::OneByteAlpha,
             [](int w, int hh, int) { return Well(w, hh); }},
            {"BSH____Z", 40, 72, TBlockCoding::TwoByte,
             [](int w, int hh, int) { return Tower(w, hh); }},
            {"BSH____AZ", 56, 40, TBlockCoding::TwoByteAlpha,
             [](int w, int hh, int) { return Fountain(w, hh); }},
            {"BSH_____A", 32, 48, TBlockCoding::Constant,
             [](int w, int hh, int) { return Statue(w, hh); }},
            {"BSH____Q", 32, 32, TBlockCoding::NotDecoded, nullptr},
            {"BSH_____M", 64, 48, TBlockCoding::TwoByte,
             [](int w, int hh, int) { return Stall(w, hh); }},
            {"BSH_____Z", 56, 64, TBlockCoding::TwoByte,
             [](int w, int hh, int) { return Windmill(w, hh); }},
        };
        // Each level halves the sizes by a shift, so the 64 x 64 house becomes 32 x 32 and then 16
        // x 16.
        for (int z = 0; z < 3; ++z) {
            auto& blocks = h.normal.zoom[static_cast<size_t>(z)].blocks;
            blocks.clear();
            // The coarsest level ends after the seventh entry and so lacks the stall and the
            // windmill. Block counts are 9, 9 and 7, and an index valid at zoom 0 may not exist at
            // zoom 2.
            const size_t count = z == 2 ? 7 : normal.size();
            for (size_t i = 0; i < count; ++i) {
                const Normal& n = normal[i];
                const int w = n.w >> z;
                const int hh = n.h >> z;
                // The entry without a drawing function must be handled before the call below,
                // since calling an empty std::function throws. It gets a name, a size and a single
                // byte as its pixels.
                if (!n.draw) {
                    BlockSpec unknown;
                    unknown.name = n.name;
                    unknown.width = static_cast<uint16_t>(w);
                    unknown.height = static_cast<uint16_t>(hh);
                    unknown.pixels = std::string("\xFF", 1);
                    blocks.push_back(unknown);
                    continue;
                }
                blocks.push_back(Block(n.name, n.draw(w, hh, z), n.coding, 0));
            }
        }
        h.normal.gfxName = "werkstatt";
        h.normal.title = "Werkstatt";

        // The group has to exist before its members are reached through the arrow; an item that
        // skips this step, like the two below, has no shadows.
        h.shadow.emplace();
        for (int z = 0; z < 3; ++z) {
            auto& blocks = h.shadow->zoom[static_cast<size_t>(z)].blocks;
            blocks.clear();
            for (int i = 0; i < 2; ++i)
                blocks.push_back(
                    Block("BSH_____A", Shadow(72 >> z, 40 >> z, i), TBlockCoding::Constant, 0));
        }
        h.shadow->gfxName = "werkstatt_s";
        h.shadow->title = "Schatten";

        h.effects.emplace();
        for (int z = 0; z < 3; ++z) {
            auto& blocks = h.effects->zoom[static_cast<size_t>(z)].blocks;
            blocks.clear();
            // The frames are stored in playing order, with the same number at each zoom level.
            for (int f = 0; f < kFlameFrames; ++f)
                blocks.push_back(
                    Block("BSH____AZ", Flame(40 >> z, 56 >> z, f), TBlockCoding::TwoByteAlpha, 0));
        }
        h.effects->gfxName = "flame";
        h.effects->title = "Flamme";
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }

    // Item 13: the evening table through palette slot 1.
    {
        ItemSpec item;
        item.id = kEveningItem;
        item.chunks = SampleChunks({1, 2, 22});
        HouseSpec h;
        // All blocks share one name and differ only in picture and size. House is given zoom 0 at
        // every level, so its windows stay blue here, unlike those of item 12.
        for (int z = 0; z < 3; ++z) {
            auto& blocks = h.normal.zoom[static_cast<size_t>(z)].blocks;
            blocks.clear();
            blocks.push_back(
                Block("BSH____H", House(64 >> z, 64 >> z, 0), TBlockCoding::OneByte, 1));
            blocks.push_back(Block("BSH____H", Tree(48 >> z, 64 >> z), TBlockCoding::OneByte, 1));
            blocks.push_back(
                Block("BSH____H", Windmill(56 >> z, 64 >> z), TBlockCoding::OneByte, 1));
        }
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }

    // Item 14: graphics but no COLORS chunk.
    {
        ItemSpec item;
        item.id = kPlainItem;
        // Chunk 22, which lists the tables in the other two items, is left out, although the
        // blocks still name slot 0.
        item.chunks = SampleChunks({1, 2});
        HouseSpec h;
        for (int z = 0; z < 3; ++z)
            h.normal.zoom[static_cast<size_t>(z)].blocks = {
                Block("BSH____H", Tree(48 >> z, 64 >> z), TBlockCoding::OneByte, 0)};
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

// The windows are made from ws, host and folder, so those members must be declared before w.
// Failures throw, because a constructor cannot use the fatal gtest assertions, and a test never
// gets a half-opened program.
PictureProgram::PictureProgram() : w(CreateWindows(ws, host, folder.Dir())) {
    if (w.form1->Terminated())
        throw std::runtime_error("the program did not start");
    // The order matches the zoom index: 0 is High, 1 is Medium and 2 is Low.
    const std::array<const char*, 3> levels{"High", "Medium", "Low"};
    for (size_t z = 0; z < 3; ++z) {
        const fs::path dir = files.path() / "graphics" / levels[z];
        // Only the folder of the level is created; those for shadows, effects and alpha are merely
        // named in the settings.
        fs::create_directories(dir);
        ws.settings.paths.gelaende[z] = dir.string();
        ws.settings.paths.shadows[z] = (dir / "Shadows").string();
        ws.settings.paths.effects[z] = (dir / "Effects").string();
        ws.settings.paths.alpha[z] = (dir / "Alpha").string();
    }
    w.form1->ShowPaths();
    if (!OpenContainerBytes(ws, files.path() / "Anlagen.dat", PictureContainer().Build()))
        throw std::runtime_error("the picture container did not open");
    // The container was opened through the workspace and not through the form, so the grids and
    // the palette page are brought up to date by hand.
    w.form1->RefreshGrids();
    w.form1->PaletteSheet->UpdatePalettePage();
}

// The zoom must be 0, 1 or 2; the value indexes the array without a check.
fs::path PictureProgram::GraphicsDir(int zoom) const {
    return ws.settings.paths.gelaende[static_cast<size_t>(zoom)];
}

// Tag 0 means the item grid and 3 the shadow grid; any other value falls to the effects grid. The
// signal is emitted directly, so no mouse event or visible row is needed.
void PictureProgram::ClickRow(int gridTag, int row) const {
    TGridView* grid = gridTag == 0   ? w.form1->AnlagenGrid
                      : gridTag == 3 ? w.form1->ShadowSheet->ShadowsGrid
                                     : w.form1->EffectsSheet->EffectsGrid;
    emit grid->MouseUp(0, row, Qt::LeftButton);
}

// Uses the same unit coordinates as Canvas, so one position finds the same part of a drawing at
// every zoom level. The box must already hold a picture. Alpha is returned as well, so a
// comparison with PictureRgb also covers opacity.
TRgba PixelAt(const TImageBox& box, double fx, double fy) {
    const QImage& img = box.Picture();
    const QColor c = img.pixelColor(UnitToPixel(fx, img.width()), UnitToPixel(fy, img.height()));
    return Rgba(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.alpha()));
}

}  // namespace gw::test

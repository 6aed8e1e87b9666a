/*
 * Draws a handful of buildings, trees and effects in code and packs them into a ContainerBuilder.
 * SampleContainer adds the four colour tables, then makes one item per row of kPlans with its
 * chunks, a normal group, a shadow group and, where planned, an effects group. Group calls back
 * for each block at each zoom level; the callback draws a picture at that size and Block encodes
 * it. The drawing functions write palette indices only, so they depend on the index ranges of
 * DayColour, which Tables turns into colours.
 */
#include "sample/SampleContainer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "sample/BlockEncoder.h"

namespace gw::sample {

namespace {

// Components are on the 0 to 255 scale but may leave it while a light is applied; Table brings
// them back into range.
struct Rgb {
    double r, g, b;
};

// Goes from a at t = 0 to b at t = 1; t is not clamped.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

// The colour of an index in daylight. The drawings below use these ranges:
//   1..9 outlines, 10 dark window, 11 lit window, 12..29 leaves (dark to light),
//   30..39 wood, 40..139 walls (nine materials of twelve shades: lit, shaded, mortar),
//   140..209 roofs (seven materials of ten shades), 210..249 water, 250..254 smoke.
Rgb DayColour(int i) {
    // The tests run upwards and each relies on the ones before it, so a new range must be put in
    // at its place.
    if (i <= 9)
        return {30.0 + 5 * i, 28.0 + 5 * i, 26.0 + 5 * i};
    if (i == 10)
        return {40, 60, 110};
    if (i == 11)
        return {245, 215, 120};
    // Dividing by 17 makes both ends exact: 12 gives the dark green and 29 the light one.
    if (i <= 29)
        return Mix({28, 70, 24}, {150, 200, 80}, (i - 12) / 17.0);
    if (i <= 39)
        return Mix({70, 45, 25}, {150, 105, 60}, (i - 30) / 9.0);
    if (i <= 139) {
        static const std::array<Rgb, 9> walls{{{205, 175, 120},
                                               {150, 150, 145},
                                               {170, 80, 60},
                                               {225, 220, 205},
                                               {190, 150, 100},
                                               {120, 125, 135},
                                               {200, 120, 80},
                                               {215, 200, 160},
                                               {160, 140, 120}}};
        // Index 60 gives (60 - 40) / 12 = material 1 and shade 8, a mortar shade. The range ends
        // at 139, so the last material, which starts at 136, has its four lit shades only.
        const Rgb base = walls[static_cast<size_t>((i - 40) / 12)];
        const int k = (i - 40) % 12;
        // Lit shades fall from 1.0 to 0.88 and shaded ones from 0.72 to 0.63. Shades 8 to 11 all
        // give the same mortar colour.
        if (k < 4)
            return Scale(base, 1.0 - 0.04 * k);
        if (k < 8)
            return Scale(base, 0.72 - 0.03 * (k - 4));
        return Mix(base, {230, 228, 220}, 0.55);
    }
    if (i <= 209) {
        static const std::array<Rgb, 7> roofs{{{185, 75, 45},
                                               {85, 90, 105},
                                               {140, 40, 35},
                                               {120, 80, 50},
                                               {95, 115, 70},
                                               {210, 120, 50},
                                               {160, 60, 70}}};
        // Index 150 is material 1 at its brightest, 1.1 times the base; the tenth shade of a
        // material is down to 0.47.
        const Rgb base = roofs[static_cast<size_t>((i - 140) / 10)];
        return Scale(base, 1.1 - 0.07 * ((i - 140) % 10));
    }
    if (i <= 249)
        return Mix({25, 60, 130}, {150, 205, 235}, (i - 210) / 39.0);
    return Mix({185, 185, 190}, {240, 240, 242}, (i - 250) / 4.0);
}

// One colour table: daylight changed by the table's light. Index 0 stays black and 255
// fuchsia; no other index comes out black or fuchsia.
ColourTableSpec Table(uint16_t id, const char* name, const std::function<Rgb(Rgb, int)>& light) {
    ColourTableSpec t;
    t.id = id;
    t.name = name;
    for (int i = 1; i < 255; ++i) {
        const Rgb c = light(DayColour(i), i);
        auto byte = [](double v) {
            // Keeping every component within 1 to 254 is what holds black and fuchsia apart from
            // the drawn colours. It also catches overshoot: the lightest smoke in "Abendrot"
            // reaches 240 * 1.02 + 12 = 256.8 and becomes 254.
            return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 1, 254));
        };
        // Blue goes into the lowest byte, as ColourTableSpec expects; the fourth byte stays 0.
        t.bgrx[static_cast<size_t>(i)] = byte(c.b) | byte(c.g) << 8 | byte(c.r) << 16;
    }
    t.bgrx[0] = 0;
    t.bgrx[255] = 0x00FF00FFu;
    return t;
}

// The ids 1 to 4 are the numbers that tableA and tableB in kPlans refer to.
std::vector<ColourTableSpec> Tables() {
    return {
        Table(1, "Sommertag", [](Rgb c, int) { return c; }),
        Table(2, "Abendrot",
              [](Rgb c, int i) {
                  // The lit window keeps its daylight colour while everything round it turns
                  // redder, so it seems to glow.
                  return i == 11 ? c : Rgb{c.r * 1.02 + 12, c.g * 0.78, c.b * 0.62};
              }),
        Table(3, "Winter",
              [](Rgb c, int i) {
                  // Roof indices move 60 percent towards white and the others 30, which looks like
                  // snow lying on the roofs.
                  return i >= 140 && i <= 209 ? Mix(c, {235, 238, 245}, 0.6)
                                              : Mix(c, {215, 222, 235}, 0.3);
              }),
        Table(4, "Nacht",
              [](Rgb c, int i) {
                  return i == 11 ? Rgb{255, 220, 110} : Rgb{c.r * 0.35, c.g * 0.4, c.b * 0.6 + 12};
              }),
    };
}

// A small random number source; the same seed gives the same pictures.
class Noise {
  public:
    // The constant added keeps seed 0 from giving state 0, which xorshift could never leave; seed
    // 0 starts at 97.
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 97u) {}
    uint32_t operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to n - 1. n must be positive, as 0 would divide by zero; the unsigned modulus keeps
    // the result from being negative.
    int Below(int n) { return static_cast<int>((*this)() % static_cast<uint32_t>(n)); }

  private:
    uint32_t state_;
};

// Pixels outside the picture are dropped, so the drawing functions may run over the edge. A later
// call replaces index and alpha of an earlier one without blending, which makes the drawing order
// matter.
void Put(TBlockPicture& p, int x, int y, int index, uint8_t alpha = 192) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    const size_t i = p.At(x, y);
    p.transparent[i] = 0;
    // 0 and 255 are kept out because Table reserves them for black and fuchsia.
    p.index[i] = static_cast<uint8_t>(std::clamp(index, 1, 254));
    // Index 12 gets 243. As 255 is odd, the two bytes of a pair are never equal, so mixing them up
    // shows.
    p.first[i] = static_cast<uint8_t>(255 - p.index[i]);
    p.alpha[i] = alpha;
}

TBlockPicture Blank(int w, int h) {
    TBlockPicture p(w, h);
    // Put writes first for every pixel whatever the coding, so it needs one entry per pixel from
    // the start.
    p.first.assign(p.index.size(), 0);
    return p;
}

// A broad tree: a trunk under a round crown lit from the upper left.
TBlockPicture Tree(int w, int h, uint32_t seed) {
    TBlockPicture p = Blank(w, h);
    Noise rnd(seed);
    const double cx = w / 2.0, cy = h * 0.38, rx = w * 0.46, ry = h * 0.37;
    const int trunkHalf = std::max(1, w / 14);
    // The trunk comes first so that the crown covers its upper end. At width 88 it reaches 88 / 14
    // = 6 pixels to each side; the minimum of 1 keeps it visible in tiny pictures.
    for (int y = static_cast<int>(h * 0.55); y < h; ++y)
        for (int x = static_cast<int>(cx) - trunkHalf; x <= static_cast<int>(cx) + trunkHalf; ++x)
            Put(p, x, y, x < cx ? 36 : 32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Scaled by the radii, so the ellipse of the crown is where the distance is 1; the rim
            // swings between 0.92 and 1.08, and the seed turns the waves.
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            // A wavy rim: leaves, not a disc.
            const double rim = 1.0 + 0.08 * std::sin(std::atan2(dy, dx) * 7 + seed);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > rim)
                continue;
            // dx + dy is negative towards the upper left, which raises the light. The clamp keeps
            // v within the leaf range: at most 12 + 15 + 2 = 29.
            const double light = std::clamp(0.55 - 0.45 * (dx + dy) / 1.4, 0.0, 1.0);
            int v = 12 + static_cast<int>(light * 15) + rnd.Below(3);
            if (d > rim - 0.06)
                v = 12;
            Put(p, x, y, v);
        }
    }
    return p;
}

// A round stone tower with a pointed slate roof and window slits.
TBlockPicture Tower(int w, int h, uint32_t seed) {
    TBlockPicture p = Blank(w, h);
    Noise rnd(seed);
    const double cx = w / 2.0;
    const double halfBody = w * 0.26;
    const int roofBase = static_cast<int>(h * 0.34);
    for (int y = roofBase; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = (x - cx) / halfBody;  // -1 .. 1 across the body
            if (std::abs(u) > 1)
                continue;
            // Stone (material 1): lit shades on the left, shaded ones on the right.
            int v = 52 + (u < 0.2 ? static_cast<int>((u + 1) * 2.4) : 4 + static_cast<int>(u * 3));
            // Joints: each sixth row, and upright ones 7 pixels apart that move by 3 in every
            // other course. 60 and 61 are mortar shades of material 1.
            if ((y - roofBase) % 6 == 0 || (x + ((y - roofBase) / 6) % 2 * 3) % 7 == 0)
                v = 60 + rnd.Below(2);
            if (std::abs(u) > 0.93)
                v = 3;
            Put(p, x, y, v);
        }
    }
    for (int s = 0; s < 3; ++s) {
        // Places the slits at quarters of the body: with h = 144 the roof base is 48 and they
        // start at 69, 93 and 117. The middle one is lit and sits 2 pixels further right.
        const int y0 = roofBase + (h - roofBase) * (s + 1) / 4 - 3;
        for (int y = y0; y < y0 + std::max(2, h / 16); ++y)
            Put(p, static_cast<int>(cx) - 1 + s % 2 * 2, y, s == 1 ? 11 : 10);
    }
    // Drawn after the body to cover its top. The half width grows to 0.33 of w against 0.26 for
    // the body, so the eaves stick out.
    for (int y = 0; y <= roofBase + 1; ++y) {
        const double half = w * 0.33 * y / std::max(1, roofBase);
        for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
            const bool edge = x <= cx - half + 1 || x >= cx + half - 1 || y >= roofBase;
            const int shade = x < cx ? 0 : 4;
            // Shades stay in roof material 1: 150 or 152 on the left and 154 or 156 on the right,
            // changing every three rows.
            Put(p, x, y, edge ? 2 : 150 + shade + (y / 3) % 2 * 2);
        }
    }
    return p;
}

// A well: a ring of stones round dark water, two posts and a small roof.
TBlockPicture Well(int w, int h, uint32_t seed) {
    TBlockPicture p = Blank(w, h);
    Noise rnd(seed);
    const double cx = w / 2.0, cy = h * 0.75, rx = w * 0.42, ry = h * 0.18;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            // This is the squared distance, so the limit of 0.45 lies at about two thirds of the
            // radius.
            const double d = dx * dx + dy * dy;
            if (d > 1)
                continue;
            int v;
            if (d < 0.45)
                v = 215 + static_cast<int>((1 - d / 0.45) * 20) + rnd.Below(3);
            else
                v = 88 + (x < cx ? rnd.Below(3) : 4 + rnd.Below(3));  // stone, material 4
            if (d > 0.9)
                v = 3;
            Put(p, x, y, v);
        }
    }
    const int postTop = static_cast<int>(h * 0.3);
    // Two passes, -1 and 1, for the left and right post. They follow the ring so that they stand
    // in front of it, and the roof after them hides their tops.
    for (int side = -1; side <= 1; side += 2) {
        const int px = static_cast<int>(cx + side * rx * 0.8);
        for (int y = postTop; y < static_cast<int>(cy); ++y)
            for (int x = px - std::max(1, w / 32); x <= px + std::max(1, w / 32); ++x)
                Put(p, x, y, x < px ? 37 : 33);
    }
    for (int y = 0; y <= postTop; ++y) {
        // Half of rx at the top and 1.05 of it at the lower edge, so the roof reaches past the
        // posts at 0.8.
        const double half = rx * (0.5 + 0.55 * y / std::max(1, postTop));
        for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x)
            Put(p, x, y, y == postTop ? 2 : 170 + (x < cx ? 0 : 3) + (y / 2) % 2);
    }
    return p;
}

// Frame f of a puff of smoke rising and growing; alpha at the edges lower than inside.
TBlockPicture Smoke(int w, int h, int f, int frames) {
    TBlockPicture p = Blank(w, h);
    for (int j = 0; j < 3; ++j) {
        // The three puffs are a third of the cycle apart: with 6 frames, frame 0 has them at 0,
        // 1/3 and 2/3. After the last frame t wraps round, so the animation loops.
        const double t = std::fmod((f + j * frames / 3.0) / frames, 1.0);
        const double cy = h * (0.9 - 0.75 * t);
        const double cx = w * (0.5 + 0.15 * std::sin(6.28 * t + j));
        const double r = std::max(1.5, w * (0.12 + 0.25 * t));
        for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
            for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
                // The distance is 0 in the middle and 1 at the edge, which gives indices 250 to
                // 254. Puffs past 0.7 of their way get the lower alpha throughout, so they fade
                // before they start again.
                const double d = std::hypot(x - cx, y - cy) / r;
                if (d <= 1)
                    Put(p, x, y, 250 + static_cast<int>(d * 4), d > 0.6 || t > 0.7 ? 64 : 128);
            }
    }
    return p;
}

// Frame f of a flame: a flickering tongue, yellow inside, orange and red outside.
TBlockPicture Flame(int w, int h, int f) {
    TBlockPicture p = Blank(w, h);
    const double cx = w / 2.0;
    for (int y = 0; y < h; ++y) {
        const double up = 1.0 - static_cast<double>(y) / h;  // 0 at the bottom, 1 at the top
        const double half =
            w * 0.4 * std::sin(3.1416 * std::min(1.0, (1 - up) * 1.1)) * (1 - 0.5 * up);
        // 1.05 per frame is close to a sixth of a full turn, so six frames bring the flame about
        // back to its start.
        const double sway = w * 0.08 * std::sin(up * 5 + f * 1.05);
        for (int x = 0; x < w; ++x) {
            // At the top and in the lowest rows the sine comes down to about zero, and 3.1416 can
            // even take it just below. The floor of 0.5 prevents the division by zero and leaves a
            // thin line there.
            const double u = std::abs(x - cx - sway) / std::max(0.5, half);
            if (u > 1)
                continue;
            // The flame borrows the lit window and two roof colours, so a change to those ranges
            // or to a table's roof light changes it too.
            const int v = u < 0.35 && up < 0.6 ? 11 : u < 0.7 ? 190 : 140;
            Put(p, x, y, v, u > 0.8 ? 128 : 192);
        }
    }
    return p;
}

// The ground shadow of a building: a slanting band, drawn in one colour.
TBlockPicture Shadow(int w, int h) {
    TBlockPicture p = Blank(w, h);
    for (int y = 0; y < h; ++y) {
        // The bottom row starts at 0 and the top row just short of w / 2, so the band of w / 2
        // stays inside the picture: at 136 x 48 the top row covers 66 to 133.
        const int shift = (h - 1 - y) * w / (2 * std::max(1, h));
        for (int x = shift; x < shift + w / 2; ++x)
            Put(p, x, y, 1, 128);
    }
    return p;
}

enum class Shape { House, Tree, Tower, Well };

struct ItemPlan {
    const char* title;
    const char* gfxName;
    Shape shape;
    int width;  // at zoom level 0
    int height;
    int tableA, tableB;  // the COLORS chunk
    uint16_t slot;       // the normal group's palette slot
    // A null pointer means no effects group; flame is then not looked at.
    const char* effect;  // the effects group's title, or none
    bool flame;
};

// The rows and kSampleItemCount must change together: a row too many does not compile, and one too
// few leaves an entry with null names, from which no string can be made.
constexpr std::array<ItemPlan, kSampleItemCount> kPlans{{
    {"Wohnhaus", "wohnhaus", Shape::House, 112, 96, 1, 2, 0, nullptr, false},
    {"Bäckerei", "baeckerei", Shape::House, 128, 104, 1, 2, 1, "Rauch", false},
    {"Eiche", "eiche", Shape::Tree, 88, 112, 1, 3, 0, nullptr, false},
    {"Wachturm", "wachturm", Shape::Tower, 72, 144, 3, 4, 0, nullptr, false},
    {"Brunnen", "brunnen", Shape::Well, 80, 72, 1, 4, 0, nullptr, false},
    {"Schmiede", "schmiede", Shape::House, 120, 96, 2, 4, 1, "Esse", true},
}};

TBlockPicture Draw(Shape shape, int w, int h, uint32_t seed) {
    switch (shape) {
        case Shape::House:
            return SpritePicture(w, h, seed);
        case Shape::Tree:
            return Tree(w, h, seed);
        case Shape::Tower:
            return Tower(w, h, seed);
        case Shape::Well:
            return Well(w, h, seed);
    }
    // Reached only for a value outside the enumerators; the picture then has nothing drawn on it.
    return Blank(w, h);
}

// Name and coding are passed separately and must agree, as neither is derived from the other.
// dataOffset stays unset, so the builder fills in where the pixels land.
BlockSpec Block(const char* name, const TBlockPicture& picture, TBlockCoding coding,
                uint16_t slot) {
    BlockSpec b;
    b.name = name;
    b.width = static_cast<uint16_t>(picture.width);
    b.height = static_cast<uint16_t>(picture.height);
    b.paletteSlot = slot;
    b.pixels = EncodeBlock(picture, coding);
    return b;
}

// A group of `count` blocks at every zoom level; zoom levels 1 and 2 halve the sizes.
GroupSpec Group(const std::string& gfxName, int count,
                const std::function<BlockSpec(int block, int zoom)>& make) {
    GroupSpec g;
    g.gfxName = gfxName;
    for (int z = 0; z < 3; ++z) {
        // A TexturesSpec starts out with one default block, which would otherwise stand in front
        // of the made ones.
        g.zoom[static_cast<size_t>(z)].blocks.clear();
        for (int i = 0; i < count; ++i)
            g.zoom[static_cast<size_t>(z)].blocks.push_back(make(i, z));
    }
    return g;
}

int AtZoom(int size, int zoom) {
    // Halves once per level but stops at 4 pixels: 72 gives 36 and 18.
    return std::max(4, size >> zoom);
}

}  // namespace

ContainerBuilder SampleContainer() {
    ContainerBuilder b;
    for (ColourTableSpec& t : Tables())
        b.AddTable(std::move(t));
    for (size_t n = 0; n < kPlans.size(); ++n) {
        const ItemPlan& plan = kPlans[n];
        ItemSpec item;
        item.id = kSampleFirstId + static_cast<int32_t>(n);
        item.integer1 = static_cast<int32_t>(n);
        // Stops at 21 because kind 22 is the COLORS chunk, which is added below with the plan's
        // own tables.
        for (int kind = 1; kind <= 21; ++kind)
            item.chunks.push_back(SampleChunk(kind));
        item.chunks.push_back(Chunk("COLORS", ByteWriter().i32(plan.tableA).i32(plan.tableB)));

        HouseSpec h;
        // Four views of the building; the second is stored with two bytes per pixel.
        h.normal = Group(plan.gfxName, 4, [&](int i, int z) {
            // Each view is a little larger than the last, and the zoom applies afterwards: view 3
            // of the first item is 124 x 102, then 62 x 51 and 31 x 25.
            const int w = AtZoom(plan.width + 4 * i, z), hh = AtZoom(plan.height + 2 * i, z);
            // The zoom is left out, so a view is drawn from one seed at all three levels. Steps of
            // 16 keep the items apart: the second item uses 17 to 20.
            const auto seed = static_cast<uint32_t>(n * 16 + i + 1);
            const bool two = i == 1;
            return Block(two ? "BSH____Z" : "BSH____H", Draw(plan.shape, w, hh, seed),
                         two ? TBlockCoding::TwoByte : TBlockCoding::OneByte, plan.slot);
        });
        h.normal.title = plan.title;
        h.shadow = Group(std::string(plan.gfxName) + "_schatten", 2, [&](int i, int z) {
            return Block("BSH_____A",
                         Shadow(AtZoom(plan.width + 24 + 8 * i, z), AtZoom(plan.height / 2, z)),
                         TBlockCoding::Constant, plan.slot);
        });
        h.shadow->title = "Schatten";
        // Written behind the SHADOW tag as they are, since writerLayout is left false.
        h.shadowValues = {1, 2, 3};
        if (plan.effect) {
            constexpr int kFrames = 6;
            // The callback holds references to locals; that works because Group calls it before
            // returning and does not keep it.
            h.effects = Group(std::string(plan.gfxName) + "_effekt", kFrames, [&](int f, int z) {
                const TBlockPicture pic = plan.flame
                                              ? Flame(AtZoom(32, z), AtZoom(48, z), f)
                                              : Smoke(AtZoom(40, z), AtZoom(64, z), f, kFrames);
                return Block("BSH____AZ", pic, TBlockCoding::TwoByteAlpha, plan.slot);
            });
            h.effects->title = plan.effect;
        }
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

std::string SampleContainerBytes() {
    return SampleContainer().Build();
}

}  // namespace gw::sample

/*
 * Exports block pictures of generated containers and compares the files with pictures computed
 * from the same source pixels. The fixture encodes random sprites into container blocks and
 * records beside them which files each zoom level must yield and what they must show; the tests
 * then run an export and read the files back through libpng, and through Pillow where it is
 * installed. Further tests cover previews, keyed and indexed pictures, sprite sheets, animated
 * PNGs and file name cleaning. Exports need SetOutput or equivalent path settings first, because
 * the target directories are derived from the zoom level's base path.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/AnimatedPng.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PngWriter.h"
#include "graphics/PreviewLayout.h"
#include "graphics/SafeFileName.h"
#include "graphics/SpriteSheet.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::TBlockPicture;

// One block of the fixture: its name (bytes 7 and 8 give the encoding) and picture size at
// zoom level 0; the other levels halve it.
struct Blk {
    const char* name;
    int width, height;
    // How the fixture encodes the pixels, and with that how their expected colour and alpha are
    // worked out.
    TBlockCoding coding;
    // Used only to decide whether a second, grey picture is expected, so it has to agree with the
    // name.
    int encoding;
};

// What a written file must hold: the picture and how it is coloured.
struct Expectation {
    TBlockPicture picture;
    TBlockCoding coding;
    bool second = false;  // the grey picture of the first byte of each pair
    // The id of the colour table that paints the picture, not its position in the list.
    uint16_t table = 1;
};

// A container with seven items, each covering a case of its own, together with the files an export
// of it must write. The pixels come from counted seeds, so every Fixture holds the same container
// and separate runs can be compared byte for byte.
struct Fixture {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    // Per zoom level: file name relative to the graphics directory -> expectation.
    std::array<std::map<std::string, Expectation>, 3> expected;

    Fixture() {
        test::InitTestWorkspace(ws);
        test::ContainerBuilder b;
        b.AddTable(test::RampTable(1));
        test::ColourTableSpec second = test::RampTable(2, "second");
        // Entries 1 to 254 get colours of their own, so a picture painted with the wrong table
        // shows. Blue stays at 77, which keeps all of them away from black and fuchsia.
        for (uint32_t i = 1; i < 255; ++i)
            second.bgrx[i] = ((255 - i) << 16) | (i << 8) | 77;
        b.AddTable(second);

        // Each block takes the next seed, so no two blocks are made from the same one and a
        // swapped file is noticed.
        uint32_t seed = 1;
        // Builds a group at the three zoom levels; zoomBlocks limits the blocks of a level.
        auto group = [&](int32_t id, const std::string& base, const std::vector<Blk>& blocks,
                         bool effects, uint16_t slot, std::array<size_t, 3> zoomBlocks) {
            test::GroupSpec g;
            for (int z = 0; z < 3; ++z) {
                g.zoom[z].blocks.clear();
                for (size_t i = 0; i < std::min(blocks.size(), zoomBlocks[z]); ++i) {
                    const Blk& k = blocks[i];
                    // Each level halves the size but keeps at least one pixel: 17 x 9 becomes 4 x
                    // 2 at zoom 2. A width of 0 stays 0, because that is the case item 70 tests.
                    const int w = k.width ? std::max(1, k.width >> z) : 0;
                    const int h = std::max(1, k.height >> z);
                    const bool alpha = k.coding == TBlockCoding::OneByteAlpha ||
                                       k.coding == TBlockCoding::TwoByteAlpha;
                    TBlockPicture pic = test::SpritePicture(w, h, seed++, alpha);
                    test::BlockSpec spec;
                    spec.name = k.name;
                    spec.width = static_cast<uint16_t>(w);
                    spec.height = static_cast<uint16_t>(h);
                    spec.paletteSlot = slot;
                    // A block that cannot be decoded has no encoder either, so it gets one
                    // arbitrary byte as its data.
                    spec.pixels = k.coding == TBlockCoding::NotDecoded
                                      ? std::string("\xFF", 1)
                                      : test::EncodeBlock(pic, k.coding);
                    g.zoom[z].blocks.push_back(spec);
                    // Blocks without a file still use up their number, which is why item 70 writes
                    // 70-2.png and neither 70-0.png nor 70-1.png.
                    if (id == 0 || k.coding == TBlockCoding::NotDecoded || w == 0)
                        continue;
                    const std::string stem = base + "-" + std::to_string(i);
                    // The items' COLORS list is 1, 2, so slot 0 means table 1 and slot 1 means
                    // table 2.
                    const uint16_t table = slot == 0 ? 1 : 2;
                    expected[z][stem + ".png"] = {pic, k.coding, false, table};
                    // Two-byte blocks also give a grey picture of their first bytes, named s, or
                    // se for effects, as in 13-0s.png and Effects/40-Smoke-1se.png. The rfind with
                    // position 0 tests for a prefix: shadows get no second picture.
                    if (IsTwoByteEncoding(k.encoding) && base.rfind("Shadows/", 0) != 0)
                        expected[z][stem + (effects ? "se.png" : "s.png")] = {pic, k.coding, true,
                                                                              table};
                }
            }
            return g;
        };
        // Nine is more than any block list here has, so this sets no limit.
        const std::array<size_t, 3> all{9, 9, 9};
        auto item = [&](int32_t id, bool colors, test::HouseSpec house) {
            test::ItemSpec it;
            it.id = id;
            if (colors)
                it.chunks.push_back(test::SampleChunk(22));  // COLORS 1, 2
            it.house = std::move(house);
            b.AddItem(std::move(it));
        };
        const Blk oneByte{"BSH____H", 20, 14, TBlockCoding::OneByte, 1};
        const Blk twoByte{"BSH____Z", 18, 11, TBlockCoding::TwoByte, 0};
        {
            test::HouseSpec h;  // three one-byte blocks, only two at zoom 2
            // The limits 3, 3, 2 drop the third block at zoom 2, so 12-2.png must not appear
            // there.
            h.normal = group(12, "12",
                             {oneByte,
                              {"BSH____V", 17, 9, TBlockCoding::OneByte, 2},
                              {"BSH____H", 8, 8, TBlockCoding::OneByte, 1}},
                             false, 0, {3, 3, 2});
            item(12, true, h);
        }
        {
            test::HouseSpec h;  // two-byte blocks with shadows, table 2 through slot 1
            // The shadow group below takes the same slot, so both groups are painted with table 2.
            h.normal = group(13, "13", {twoByte, twoByte}, false, 1, all);
            h.shadow = group(13, "Shadows/13", {twoByte, twoByte}, false, 1, all);
            h.shadow->title = "Schatten";
            item(13, true, h);
        }
        {
            test::HouseSpec h;  // alpha blocks and the first effect named fx
            h.normal = group(40, "40", {{"BSH_____H", 12, 12, TBlockCoding::OneByteAlpha, 3}},
                             false, 0, all);
            h.effects = group(40, "Effects/40-Smoke",
                              {{"BSH____AZ", 16, 20, TBlockCoding::TwoByteAlpha, 5},
                               {"BSH____AZ", 16, 20, TBlockCoding::TwoByteAlpha, 5}},
                              true, 0, all);
            h.effects->gfxName = "fx";
            h.effects->title = "Smoke";
            item(40, true, h);
        }
        {
            test::HouseSpec h;  // the same effect graphics name in other case: no effect files
            h.normal = group(41, "41", {{"BSH_____V", 10, 6, TBlockCoding::OneByteAlpha, 4}}, false,
                             0, all);
            // Its graphics name differs from item 40's only in case and must be recognised as
            // already exported; with id 0 no effect files are expected, while the normal block 41
            // is.
            h.effects = group(0, "", {oneByte}, true, 0, all);
            h.effects->gfxName = "FX";
            h.effects->title = "Dust";
            item(41, true, h);
        }
        {
            test::HouseSpec h;  // no COLORS chunk: skipped
            h.normal = group(0, "", {oneByte}, false, 0, all);
            item(50, false, h);
        }
        {
            test::HouseSpec h;  // a title that tries to leave the directory
            h.normal =
                group(60, "60", {{"BSH_____A", 9, 5, TBlockCoding::Constant, 8}}, false, 0, all);
            // The title turns into .__up_x_y. The expectation uses the same cleaning function, so
            // the first export test also checks the finished name as a literal.
            h.effects = group(60, "Effects/60-" + SafeFileNamePart("../up\\x:y"),
                              {{"BSH_____M", 7, 7, TBlockCoding::TwoByte, 7}}, true, 0, all);
            h.effects->gfxName = "other";
            h.effects->title = "../up\\x:y";
            item(60, true, h);
        }
        {
            test::HouseSpec h;  // unknown encoding, no width, then a writable block
            h.normal = group(70, "70",
                             {{"BSH____A", 6, 6, TBlockCoding::NotDecoded, 9},
                              {"BSH____H", 0, 6, TBlockCoding::OneByte, 1},
                              {"BSH_____Z", 5, 3, TBlockCoding::TwoByte, 6}},
                             false, 0, all);
            item(70, true, h);
        }
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // the exception.
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", b.Build()))
            throw std::runtime_error("fixture did not open");
    }

    fs::path Out(int zoom) const { return dir / ("out" + std::to_string(zoom)); }

    // Points the active zoom level at its own directory. The base path must be set before
    // DeriveGraphicsPaths, which works out the other graphics paths from it. Only the base
    // directory is created here, not those for shadows and effects.
    void SetOutput(int zoom) {
        ws.graphics.activeZoom = zoom;
        ws.settings.paths.gelaende[static_cast<size_t>(zoom)] = Out(zoom).string();
        ws.settings.paths.DeriveGraphicsPaths();
        fs::create_directories(Out(zoom));
    }

    // Lists the files with forward slashes and relative to the output directory, the form of the
    // keys in expected. Directories are left out, so an empty one does not count as output.
    std::set<std::string> Written(int zoom) const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(Out(zoom)))
            if (e.is_regular_file())
                names.insert(e.path().lexically_relative(Out(zoom)).generic_string());
        return names;
    }

    // Works out a file's pixels from the source picture without using the decoder, so a decoding
    // error cannot cancel itself out.
    TRgbaImage ExpectedImage(const Expectation& e, bool alphaCheck) const {
        const TColourTable* table = FindColourTable(ws.graphics, e.table);
        int black = 0;
        // Counts down because the highest black index is the one used; with no black in the table
        // it stays 0.
        for (int k = 255; k >= 0; --k)
            if (table->colours[static_cast<size_t>(k)] == 0) {
                black = k;
                break;
            }
        const auto& p = e.picture;
        TRgbaImage img(p.width, p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const size_t i = p.At(x, y);
                TRgba c = kOpaqueFuchsia;
                // Transparent cells keep the opaque fuchsia set above, whatever index or alpha the
                // source holds for them.
                if (!p.transparent[i]) {
                    const bool alphaCoding = e.coding == TBlockCoding::OneByteAlpha ||
                                             e.coding == TBlockCoding::TwoByteAlpha;
                    // A constant block draws its pixels in black whatever the source index was; a
                    // second picture uses the first byte as its grey level.
                    const int v = e.coding == TBlockCoding::Constant ? black
                                  : e.second                         ? p.first[i]
                                                                     : p.index[i];
                    // Source alpha survives in one case only: a main picture with an alpha coding,
                    // exported without AlphaCheck.
                    const uint8_t a = e.second || alphaCheck || !alphaCoding ? 255 : p.alpha[i];
                    const uint32_t rgb =
                        e.second ? Rgba(v, v, v) : table->colours[static_cast<size_t>(v)];
                    // The top byte of a table colour comes from the file's fourth byte and is not
                    // opacity, so it is replaced.
                    c = (rgb & 0x00FFFFFFu) | TRgba{a} << 24;
                }
                img.SetPixel(x, y, c);
            }
        return img;
    }
};

// The expected names as a set, to compare directly with what Written returns.
std::set<std::string> Names(const std::map<std::string, Expectation>& m) {
    std::set<std::string> s;
    for (const auto& [name, e] : m)
        s.insert(name);
    return s;
}

// Comparing whole sets finds superfluous files as well as absent ones.
TEST(Export, WritesExactlyTheFileSetAtEveryZoomLevel) {
    Fixture f;
    for (int zoom = 0; zoom < 3; ++zoom) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        f.SetOutput(zoom);
        ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
        EXPECT_EQ(f.Written(zoom), Names(f.expected[static_cast<size_t>(zoom)]));
    }
    // The examples spelt out: one-byte item 12 at zoom 0, two-byte item 13 with its second
    // pictures but none for its shadows, the first fx effect only.
    const auto zoom0 = f.Written(0);
    for (const char* name :
         {"12-0.png", "12-1.png", "12-2.png", "13-0s.png", "13-1s.png", "Shadows/13-1.png",
          "Effects/40-Smoke-0.png", "Effects/40-Smoke-1se.png", "Effects/60-.__up_x_y-0se.png",
          "70-2.png", "70-2s.png"})
        EXPECT_EQ(zoom0.count(name), 1u) << name;
    // Shadows have no second picture, 70-0 cannot be decoded, 70-1 has no width, and item 50 has
    // no COLORS.
    for (const char* name : {"Shadows/13-0s.png", "70-0.png", "70-1.png", "50-0.png"})
        EXPECT_EQ(zoom0.count(name), 0u) << name;
    EXPECT_EQ(f.Written(2).count("12-2.png"), 0u);  // zoom 2 lists only two blocks
    // The counter runs on over the three exports, so it equals the sum of the three directories.
    EXPECT_EQ(f.ws.graphics.render.filesWritten,
              static_cast<int64_t>(zoom0.size() + f.Written(1).size() + f.Written(2).size()));
}

// The shadow and effects buttons write their own group, while the normal button runs the whole
// export. The progress maximum follows from the rows to be visited.
TEST(Export, EachButtonWritesItsGroupAndMovesTheProgressBar) {
    Fixture f;
    f.SetOutput(0);
    f.host.progress.clear();
    ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderShadow));
    EXPECT_EQ(f.Written(0), (std::set<std::string>{"Shadows/13-0.png", "Shadows/13-1.png"}));
    ASSERT_FALSE(f.host.progress.empty());
    EXPECT_EQ(f.host.progress.front().max, 1);
    EXPECT_EQ(f.host.progress.back().position, 1);

    ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderEffects));
    EXPECT_EQ(f.Written(0).count("Effects/40-Smoke-1.png"), 1u);
    // Item 12 has normal blocks only, so the effects button must not have written it.
    EXPECT_EQ(f.Written(0).count("12-0.png"), 0u);

    // The whole export: 7 items, 1 shadow row, 3 effect rows.
    f.host.progress.clear();
    ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
    // Rows count even when they yield no file: item 50 is among the seven items and item 41's
    // repeated effect among the three effect rows, so 7 + 1 + 3 = 11.
    EXPECT_EQ(f.host.progress.front().max, 11);
    EXPECT_EQ(f.host.progress.back().position, 11);
    EXPECT_EQ(f.host.progress.back().bar, ProgressBar::Save);

    // A busy container makes the button return false instead of starting an export.
    f.ws.container.containerBusy = true;
    EXPECT_FALSE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
}

// Reads the files with two independent decoders, because a file that only one of them accepts
// would still be a bad PNG.
TEST(Export, FilesArePixelExactForLibpngAndPillow) {
    Fixture f;
    for (bool alphaCheck : {false, true}) {
        SCOPED_TRACE(alphaCheck ? "AlphaCheck" : "alpha");
        f.SetOutput(0);
        // Emptied for each round, so a file from the round before cannot stand in for one that was
        // not written.
        fs::remove_all(f.Out(0));
        fs::create_directories(f.Out(0));
        f.ws.graphics.render.alphaCheck = alphaCheck;
        ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
        std::vector<fs::path> files;
        for (const auto& [name, e] : f.expected[0]) {
            const fs::path file = f.Out(0) / name;
            files.push_back(file);
            const auto back = test::ReadPngLibpng(test::ReadFile(file));
            ASSERT_TRUE(back) << name;
            EXPECT_TRUE(back->pixels == f.ExpectedImage(e, alphaCheck).pixels) << name;
        }
        // An alpha-carrying block keeps its alpha only without AlphaCheck.
        const auto smoke = test::ReadPngLibpng(test::ReadFile(f.Out(0) / "40-0.png"));
        // Item 40's block is translucent in places, which makes it the picture where AlphaCheck
        // shows its effect.
        const bool anyTranslucent = std::any_of(smoke->pixels.begin(), smoke->pixels.end(),
                                                [](TRgba p) { return AlphaOf(p) != 255; });
        EXPECT_EQ(anyTranslucent, !alphaCheck);

        const std::string python = test::PythonWithPillow();
        // Without Pillow the libpng checks above still count; only the second reading is dropped.
        if (python.empty())
            continue;
        // One Python run reads all the files; PillowResult then fetches the result for each of
        // them.
        ASSERT_TRUE(test::ReadWithPillow(python, files, f.dir.path()));
        for (const auto& file : files) {
            const auto seen = test::PillowResult(file);
            EXPECT_EQ(seen.mode, "RGBA") << file;
            const auto back = test::ReadPngLibpng(test::ReadFile(file));
            EXPECT_TRUE(seen.image.pixels == back->pixels) << file;
        }
    }
}

// In user mode the transparent index comes from the picked cell, and an empty panel cannot be
// converted to a number.
TEST(Export, UserTransparentIndexHoldsForTheWholeExport) {
    Fixture f;
    f.SetOutput(0);
    f.ws.graphics.palette.transpMode = TTranspMode::User;
    f.ws.graphics.palette.userPanel.clear();
    // No palette cell picked: the first decode stops with the conversion error.
    EXPECT_THROW(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal), ConversionError);
    // A picked cell holds although every item selects its table anew.
    f.ws.graphics.palette.userPanel = "7";
    EXPECT_NO_THROW(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
    EXPECT_EQ(f.Written(0), Names(f.expected[0]));
    // Selecting a table empties userPanel, so the export has to hold the pick elsewhere while it
    // runs. That copy must be gone afterwards, or it would override the next pick.
    EXPECT_FALSE(f.ws.graphics.render.exportUserPanel);
}

// Blocks are written in order, so the error in item 13's second block leaves item 12's files and
// both pictures of 13's first block in place.
TEST(Export, CorruptBlockStopsTheExportAndKeepsTheFilesWritten) {
    Fixture f;
    f.SetOutput(0);
    // Item 13's second block claims a height its data does not reach... and more rows.
    SelectItemById(f.ws.container, 13);
    // Changes the opened container in memory; the file on disk keeps its sizes and offsets.
    auto& blk = f.ws.container.currentItem->normal().zoom[0].blocks[1];
    blk.dataOffset = blk.dataOffset + 1;  // now starts inside a pixel pair
    blk.width = 65535;
    blk.height = 65535;
    EXPECT_THROW(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal), RangeError);
    const auto written = f.Written(0);
    EXPECT_EQ(written.count("12-2.png"), 1u);
    EXPECT_EQ(written.count("13-0s.png"), 1u);
    EXPECT_EQ(written.count("13-1.png"), 0u);
}

// What the host saw of an export, in order: debug lines and progress positions.
std::vector<std::string> HostLog(const RecordingHost& host) {
    // All debug lines come first and the progress steps after them, so the log shows the order
    // within each kind but not how the two mix.
    std::vector<std::string> log = host.debugLines;
    for (const auto& p : host.progress)
        log.push_back("progress " + std::to_string(p.position) + "/" + std::to_string(p.max));
    return log;
}

// However many threads encode and write, the export writes the same files with the same
// bytes and reports the same lines and progress as one thread does, also when it fails half
// way: a file that cannot be written stops it in its turn, the files before it stay, and
// nothing made after it is written or shown.
TEST(Export, ThreadsChangeNothingButTheSpeed) {
    // What one export leaves behind: each file with its bytes, the host's log, and whether it
    // ended in a FileError.
    struct TRun {
        std::map<std::string, std::string> files;
        std::vector<std::string> log;
        bool failed = false;
    };
    // Builds a new Fixture for each run, so runs share neither directory nor counters. With squat
    // set, a directory occupies the name 13-0.png and that file cannot be written.
    auto run = [](int threads, bool squat) {
        Fixture f;
        f.SetOutput(0);
        f.ws.graphics.render.exportThreads = threads;
        // A directory in the place of item 13's first file.
        if (squat)
            fs::create_directories(f.Out(0) / "13-0.png");
        // Opening the container may already have reported something, and the comparison is about
        // the export alone.
        f.host.debugLines.clear();
        f.host.progress.clear();
        TRun r;
        try {
            SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal);
        } catch (const FileError&) {
            r.failed = true;
        }
        // The squatting directory is not a regular file, so it does not show up among the results.
        for (const auto& e : fs::recursive_directory_iterator(f.Out(0)))
            if (e.is_regular_file())
                r.files[e.path().lexically_relative(f.Out(0)).generic_string()] =
                    test::ReadFile(e.path());
        r.log = HostLog(f.host);
        return r;
    };
    for (const bool squat : {false, true}) {
        SCOPED_TRACE(squat ? "a file cannot be written" : "every file written");
        // The run on one thread is the reference for the others, and the checks on it below fix
        // what a failure must look like.
        const TRun one = run(1, squat);
        EXPECT_EQ(one.failed, squat);
        if (squat) {
            EXPECT_EQ(one.files.count("12-2.png"), 1u);
            // 13-0s.png comes right after the file that fails, so it must not exist even if
            // another thread had it encoded already.
            EXPECT_EQ(one.files.count("13-0s.png"), 0u);
            EXPECT_EQ(one.log.back(), "progress 1/11");  // item 12 done, 13 not
        }
        // With several threads the failing file may be found late; files, log and failure must
        // still match the reference.
        for (const int threads : {2, 5}) {
            const TRun many = run(threads, squat);
            EXPECT_EQ(many.failed, one.failed) << threads;
            EXPECT_EQ(many.log, one.log) << threads;
            EXPECT_TRUE(many.files == one.files) << threads;
        }
    }
}

// A stop asked for between two items or two files ends the export there: the files made so
// far are written, nothing more, with one thread as with several.
TEST(Export, StopsBetweenFilesWhenAsked) {
    // Counts the questions instead of measuring time, so the stop falls at the same point in every
    // run.
    struct StopAfter : RecordingHost {
        int questions = 0;  // answered "go on" this many times, then "stop"
        // The decrement takes effect after the comparison: with 1 the first call compares 1 and
        // goes on, the second compares 0 and stops.
        bool CancelRequested() override { return questions-- <= 0; }
    };
    for (const int questions : {0, 1, 4}) {
        std::set<std::string> first;
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << questions << " questions, " << threads);
            Fixture f;
            StopAfter host;
            host.questions = questions;
            // Takes the place of the fixture's recording host, which never has to answer here.
            f.ws.SetHost(&host);
            f.SetOutput(0);
            f.ws.graphics.render.exportThreads = threads;
            // A stopped export still returns true, because false means it did not start.
            EXPECT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
            const auto written = f.Written(0);
            EXPECT_LT(written.size(), Names(f.expected[0]).size());
            // With 0 the first question already stops the export, so it must be asked before any
            // file is written.
            EXPECT_EQ(written.empty(), questions == 0);
            EXPECT_EQ(f.ws.graphics.render.filesWritten, static_cast<int64_t>(written.size()));
            if (threads == 1)
                first = written;
            else
                EXPECT_EQ(written, first);
        }
    }
}

// Item 70 suits this test because two of its three blocks have nothing to draw, and a picture left
// over from another block would show in their cells.
TEST(Export, PreviewsShowTheGroupAndNoLeftovers) {
    Fixture f;
    f.SetOutput(0);
    SelectItemById(f.ws.container, 70);
    ASSERT_TRUE(
        SelectItemColourTable(f.ws.ForGraphics(), *f.ws.container.currentItem, kNormalGroup));
    // Stands for a cell left visible by an item with more blocks; rendering three blocks must hide
    // it again.
    f.ws.graphics.render.previewCells[5].visible = true;
    ASSERT_TRUE(RenderItemBlocks(f.ws.ForGraphics(), kRenderNormal, false));
    EXPECT_EQ(f.ws.graphics.render.shownBlockCount, 3);
    const auto& cells = f.ws.graphics.render.previewCells;
    EXPECT_TRUE(cells[0].visible && cells[1].visible && cells[2].visible);
    EXPECT_FALSE(cells[5].visible);
    EXPECT_EQ(cells[1].left, 704);
    EXPECT_EQ(cells[2].top, 214);
    // The unknown encoding shows as all transparent: nothing of another block.
    ASSERT_EQ(cells[0].picture.width, 170);
    EXPECT_TRUE(std::all_of(cells[0].picture.pixels.begin(), cells[0].picture.pixels.end(),
                            [](TRgba p) { return p == kOpaqueFuchsia; }));
    EXPECT_TRUE(cells[1].picture.Empty());  // no width
    // The 5 x 3 block fills the cell's width of 170, and its height follows as 170 * 3 / 5 = 102.
    EXPECT_EQ(cells[2].picture.width, 170);
    EXPECT_EQ(cells[2].picture.height, 102);  // 5 x 3 pixels
    // Rendering for the view must not write files.
    EXPECT_TRUE(f.Written(0).empty());
}

// Follows the same blocks along four ways, namely file, decoded planes, returned previews and the
// view's cells, and requires the same pixels from each.
TEST(Export, SpriteContainerReadsBackTheSameEverywhere) {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    test::InitTestWorkspace(ws);
    ASSERT_TRUE(
        test::OpenContainerBytes(ws, dir / "Anlagen.dat", test::SpriteContainer(6).Build()));
    // All three base paths are set before the graphics paths are derived once, so the loop below
    // only has to change the active level.
    for (int zoom = 0; zoom < 3; ++zoom) {
        ws.graphics.activeZoom = zoom;
        ws.settings.paths.gelaende[static_cast<size_t>(zoom)] =
            (dir / std::to_string(zoom)).string();
    }
    ws.settings.paths.DeriveGraphicsPaths();
    std::vector<fs::path> files;
    for (int zoom = 0; zoom < 3; ++zoom) {
        ws.graphics.activeZoom = zoom;
        const fs::path out = dir / std::to_string(zoom);
        fs::create_directories(out);
        ASSERT_TRUE(ExportBitmaps(ws.ForGraphics(), true, true, true));
        // The files of the normal blocks hold the blocks' pictures, and the previews (made
        // from the decode planes, by the item view and by render) are those pictures made small.
        for (const auto& item : ws.container.itemList) {
            // The list keeps ownership; currentItem only points at the item. It must be set before
            // RenderItemBlocks, which takes no item argument.
            ws.container.currentItem = item.get();
            ASSERT_TRUE(SelectItemColourTable(ws.ForGraphics(), *item, kNormalGroup));
            const auto previews = RenderGroupPreviews(ws.ForGraphics(), *item, kRenderNormal);
            ASSERT_TRUE(RenderItemBlocks(ws.ForGraphics(), kRenderNormal, false));
            // The cell size depends on how many blocks are shown, so it has to come from the same
            // count as the previews.
            const int cellSize = PreviewLayoutFor(static_cast<int>(previews.size())).cellSize;
            for (size_t i = 0; i < previews.size(); ++i) {
                const std::string name =
                    BlockFileName(std::to_string(item->entry.id), static_cast<int>(i));
                // Decoded again with the indices of the table selected above; a table chosen for
                // another item would give other colours.
                const TBlockPixels* px =
                    DecodeBlock(ws.ForGraphics(), item->normal(), static_cast<int>(i), 0,
                                TransparentIndex(ws.graphics), BlackIndex(ws.graphics));
                ASSERT_TRUE(px) << name;
                const TRgbaImage full =
                    BlockImage(*px, CurrentColourTable(ws.graphics)->colours, false);
                const auto back = test::ReadPngLibpng(test::ReadFile(out / name));
                ASSERT_TRUE(back) << name;
                EXPECT_TRUE(back->pixels == full.pixels) << name;
                // Built the long way, from the full picture, to compare with previews made
                // straight from the planes.
                const TRgbaImage small = PreviewImage(full, cellSize);
                EXPECT_TRUE(previews[i].width == small.width && previews[i].pixels == small.pixels)
                    << name;
                EXPECT_TRUE(ws.graphics.render.previewCells[i].picture.pixels == small.pixels)
                    << name;
            }
        }
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (e.is_regular_file())
                files.push_back(e.path());
    }
    // Guards against a container that yields few files, with which the loops above would pass
    // almost without checking anything.
    ASSERT_GT(files.size(), 100u);
    const std::string python = test::PythonWithPillow();
    // By now the comparisons with libpng are done, so the skip concerns the Pillow part alone.
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    ASSERT_TRUE(test::ReadWithPillow(python, files, dir.path()));
    for (const auto& file : files) {
        const auto seen = test::PillowResult(file);
        const auto back = test::ReadPngLibpng(test::ReadFile(file));
        EXPECT_EQ(seen.mode, "RGBA") << file;
        EXPECT_TRUE(back && seen.image.pixels == back->pixels) << file;
    }
}

// A preview taken straight from the planes is the preview of the block's full picture, for
// every shape of block: wide, tall, too thin for a pixel, only partly reached by its data,
// with and without AlphaCheck.
TEST(BlockPreview, IsThePreviewOfTheFullPicture) {
    std::array<uint32_t, 256> colours;
    // Red equals the index, so no two entries share a colour and a wrong index cannot go
    // unnoticed.
    for (uint32_t k = 0; k < 256; ++k)
        colours[k] = Rgba(static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k),
                          static_cast<uint8_t>(k * 7), static_cast<uint8_t>(k * 3));
    struct Case {
        // storedRows is how many rows the block's data reached; it may be less than the height,
        // and the rows below count as transparent.
        int width, height, storedRows, cellSize;
    };
    // 1000 x 3 in a cell of 32 would be about 0.1 pixels high, 4096 x 4096 has data for ten rows
    // only, and the last case has no width at all.
    const Case cases[] = {
        {1, 1, 1, 170},      {5, 3, 3, 170},   {200, 100, 100, 110}, {33, 100, 100, 110},
        {3, 1000, 1000, 32}, {1000, 3, 3, 32}, {4096, 4096, 10, 55}, {17, 9, 0, 65},
        {6, 40, 20, 85},     {0, 40, 0, 170},
    };
    // A fixed seed gives the same planes in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const auto& c : cases) {
        TBlockPixels px;
        px.Reset(c.width, c.height, 3);
        // Planes are stored in strides, which can be wider than the picture; the padding cells get
        // random values too, so reading them by mistake shows.
        const auto cells = static_cast<size_t>(c.storedRows) * static_cast<size_t>(px.Stride());
        px.storedRows = c.storedRows;
        px.index.resize(cells);
        px.transparent.resize(cells);
        px.alpha.resize(cells);
        for (size_t i = 0; i < cells; ++i) {
            px.index[i] = static_cast<uint8_t>(rng());
            px.transparent[i] = rng() % 3 == 0;
            // Gives 0, 64, 128 or 192 and never 255, so no drawn pixel is opaque by itself and
            // AlphaCheck makes a visible difference.
            px.alpha[i] = static_cast<uint8_t>(rng() % 4 * 64);
        }
        for (const bool alphaCheck : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << " x " << c.height << " (" << c.storedRows << " rows) in "
                         << c.cellSize << (alphaCheck ? ", opaque" : ""));
            // The reference takes the slow way: the full picture first, then the reduction.
            const TRgbaImage expected =
                PreviewImage(BlockImage(px, colours, alphaCheck), c.cellSize);
            const TRgbaImage preview = BlockPreview(px, colours, alphaCheck, c.cellSize);
            EXPECT_EQ(preview.width, expected.width);
            EXPECT_EQ(preview.height, expected.height);
            EXPECT_TRUE(preview.pixels == expected.pixels);
        }
    }
}

// A block picture kept as keys is written byte for byte as its RGBA picture, also where the
// colour table repeats colours or holds opaque fuchsia (the colour of the transparent cells).
// The keys are refused exactly where they cannot tell the pixels apart: a drawn cell with the
// transparent index, or without AlphaCheck one that is not opaque.
TEST(BlockKeyedInto, WritesTheFileOfTheFullPicture) {
    std::array<uint32_t, 256> colours;
    for (uint32_t k = 0; k < 256; ++k)
        colours[k] = Rgba(static_cast<uint8_t>(k % 50), static_cast<uint8_t>(k % 7),
                          static_cast<uint8_t>(k % 3), static_cast<uint8_t>(k));
    // Indices below 40 are drawn, so entry 9 occurs and gives drawn pixels the very colour of the
    // transparent ones. The file must still match the one made from the full picture.
    colours[9] = kOpaqueFuchsia;
    struct Case {
        int width, height, storedRows;
    };
    const Case cases[] = {{1, 1, 1}, {5, 3, 3}, {33, 20, 20}, {17, 9, 0}, {6, 40, 20}, {61, 7, 7}};
    // Tellable planes must be accepted. The next two kinds break one rule in a single cell, and
    // Random breaks them anywhere.
    enum Planes { Tellable, OneDrawnTransparentIndex, OneTranslucent, Random };
    std::mt19937 rng(11);
    // Encoder and keyed picture are reused for all cases, so anything left over from a larger
    // picture would spoil a later, smaller one.
    TPngEncoder encoder;
    TKeyedImage keyed;
    for (const auto& c : cases)
        for (const Planes planes : {Tellable, OneDrawnTransparentIndex, OneTranslucent, Random})
            for (const bool alphaCheck : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.width << " x " << c.height << " (" << c.storedRows
                             << " rows), planes " << planes << (alphaCheck ? ", opaque" : ""));
                constexpr uint8_t t = 3;
                TBlockPixels px;
                px.Reset(c.width, c.height, t);
                const auto cells =
                    static_cast<size_t>(c.storedRows) * static_cast<size_t>(px.Stride());
                px.storedRows = c.storedRows;
                px.index.resize(cells);
                px.transparent.resize(cells);
                px.alpha.resize(cells);
                for (size_t i = 0; i < cells; ++i) {
                    // About a third of the cells are transparent, and these carry the transparent
                    // index t.
                    px.transparent[i] = rng() % 3 == 0;
                    px.index[i] = px.transparent[i] ? t : static_cast<uint8_t>(rng() % 40);
                    // Outside Random no drawn cell may have index t by chance, so it is moved to
                    // the neighbouring 4.
                    if (planes != Random && px.index[i] == t && !px.transparent[i])
                        px.index[i] = 4;
                    // Random draws alpha from 0, 85, 170 and 255, which mixes opaque and
                    // translucent cells; the other kinds draw opaque.
                    px.alpha[i] = px.transparent[i]  ? 0
                                  : planes == Random ? static_cast<uint8_t>(rng() % 4 * 85)
                                                     : 255;
                }
                // The last drawn cell of the first row breaks the rule of its kind.
                for (int x = c.storedRows > 0 ? c.width - 1 : -1; x >= 0; --x)
                    if (!px.transparent[static_cast<size_t>(x)]) {
                        // A drawn cell with index t looks the same as a transparent one once only
                        // its key is kept.
                        if (planes == OneDrawnTransparentIndex)
                            px.index[static_cast<size_t>(x)] = t;
                        // 128 is not opaque, so the keys must be refused without AlphaCheck and
                        // accepted with it.
                        if (planes == OneTranslucent)
                            px.alpha[static_cast<size_t>(x)] = 128;
                        break;
                    }
                // Worked out from the planes and not from the kind, because a block without stored
                // rows, or with a fully transparent first row, has no cell to break. Only cells
                // within the width count; values in the padding must not lead to a refusal.
                bool tellable = true;
                for (int y = 0; y < c.storedRows; ++y)
                    for (int x = 0; x < c.width; ++x) {
                        const size_t i = static_cast<size_t>(y * px.Stride() + x);
                        if (!px.transparent[i] &&
                            (px.index[i] == t || (!alphaCheck && px.alpha[i] != 255)))
                            tellable = false;
                    }
                const TRgbaImage full = BlockImage(px, colours, alphaCheck);
                ASSERT_EQ(BlockKeyedInto(keyed, px, colours, alphaCheck), tellable);
                // Refused keys leave nothing to compare.
                if (!tellable)
                    continue;
                EXPECT_TRUE(keyed.Rgba().pixels == full.pixels);
                // The encoding of the full picture is the reference, and the keyed way has to give
                // the same bytes, not just the same pixels.
                const std::string expected = EncodePng(full);
                EXPECT_EQ(encoder.EncodeKeyed(keyed), expected);
                EXPECT_EQ(encoder.EncodeKeyed(keyed, TPngOptions::LibpngDefaults()),
                          EncodePng(full, TPngOptions::LibpngDefaults()));
            }
}

// Previews of 8 blocks of 4096 x 4096 pixels whose data reaches their last row: each is made
// small right after decoding, so what is left is 8 small pictures, and the planes of the last
// block are given back; the item view's previews alike. The export writes such blocks one at
// a time and gives back its full picture at the end.
TEST(BlockPreview, LargeBlocksLeaveOnlyTheirPreviews) {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    test::InitTestWorkspace(ws);
    ASSERT_TRUE(test::OpenContainerBytes(ws, dir / "Anlagen.dat",
                                         test::LargeBlocksContainer(8, 4096, 4096, 4095).Build()));
    SelectItemById(ws.container, 1);
    ASSERT_NE(ws.container.currentItem, nullptr);
    ASSERT_TRUE(SelectItemColourTable(ws.ForGraphics(), *ws.container.currentItem, kNormalGroup));
    const TRenderState& st = ws.graphics.render;
    // Checks capacity and not size, because a cleared vector keeps its memory and these blocks
    // take 16 million cells per plane.
    auto released = [&] {
        return st.planes.index.capacity() == 0 && st.planes.transparent.capacity() == 0 &&
               st.planes.alpha.capacity() == 0 && st.scratch.pixels.capacity() == 0 &&
               st.scratchKeyed.keys.capacity() == 0;
    };

    const auto previews = RenderGroupPreviews(ws.ForGraphics(), *ws.container.currentItem, 0);
    ASSERT_EQ(previews.size(), 8u);
    for (const TRgbaImage& p : previews) {
        EXPECT_EQ(p.width, 110);
        EXPECT_EQ(p.height, 110);
    }
    // Block 0 draws from its first pixel; the bottom row of a preview shows block row 4058.
    EXPECT_NE(previews[0].Pixel(0, 0), kOpaqueFuchsia);
    EXPECT_EQ(previews[0].Pixel(0, 109), kOpaqueFuchsia);
    EXPECT_TRUE(released());

    // The item view has to arrive at the same pictures and release its memory in the same way.
    ASSERT_TRUE(RenderItemBlocks(ws.ForGraphics(), kRenderNormal, false));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(st.previewCells[static_cast<size_t>(i)].picture.pixels ==
                    previews[static_cast<size_t>(i)].pixels);
    EXPECT_TRUE(released());

    // A corrupt block ends the previews with the error; the planes are given back all the same.
    ws.container.currentItem->normal().zoom[0].blocks[5].height = 5;  // data below its end
    // The error arises after some blocks have been decoded, so the planes have to be released on
    // the way out through the exception too.
    EXPECT_THROW(RenderGroupPreviews(ws.ForGraphics(), *ws.container.currentItem, 0), RangeError);
    EXPECT_TRUE(released());
    // Cutting the list to two also removes the corrupt block 5. The count is stored beside the
    // list, so both have to change together.
    ws.container.currentItem->normal().zoom[0].blocks.resize(2);
    ws.container.currentItem->normal().zoom[0].blockCount = 2;

    ws.settings.paths.gelaende[0] = (dir / "out").string();
    ws.settings.paths.DeriveGraphicsPaths();
    // Exports the normal group alone, so the two remaining blocks give two files.
    ASSERT_TRUE(ExportBitmaps(ws.ForGraphics(), true, false, false));
    EXPECT_EQ(st.filesWritten, 2);
    EXPECT_TRUE(released());
}

// What an indexed file of an expectation must hold: per pixel its index and the alpha it
// should show; the palette its table's colours (or the grey ramp) with the transparent index
// as the one tRNS entry below 255.
struct IndexedExpectation {
    std::vector<uint8_t> index, alpha;
    std::array<uint32_t, 256> palette{};
    int transparent = 0;
    // Stays true as long as the one transparent palette entry can express every pixel's alpha.
    bool alphaCarried = true;
};

// Works out index and alpha per pixel from the source picture. It selects the expectation's table
// in the workspace, so the current table is a different one afterwards.
IndexedExpectation ExpectIndexed(Fixture& f, const Expectation& e, bool alphaCheck) {
    SelectColourTable(f.ws.ForGraphics(), e.table, false);
    IndexedExpectation x;
    // Must follow the selection above, because both indices are read from the current table.
    x.transparent = TransparentIndex(f.ws.graphics);
    const int black = BlackIndex(f.ws.graphics);
    x.palette = e.second ? GreyRamp() : FindColourTable(f.ws.graphics, e.table)->colours;
    const auto& p = e.picture;
    const bool alphaCoding =
        e.coding == TBlockCoding::OneByteAlpha || e.coding == TBlockCoding::TwoByteAlpha;
    for (size_t i = 0; i < p.index.size(); ++i) {
        // A transparent pixel gets the transparent index and alpha 0, whatever the source holds
        // for it.
        uint8_t v = static_cast<uint8_t>(x.transparent), a = 0;
        if (!p.transparent[i]) {
            v = e.coding == TBlockCoding::Constant ? static_cast<uint8_t>(black)
                : e.second                         ? p.first[i]
                                                   : p.index[i];
            a = e.second || alphaCheck || !alphaCoding ? 255 : p.alpha[i];
        }
        x.index.push_back(v);
        x.alpha.push_back(a);
        // An index can say only two things: transparent means alpha 0, any other means 255. A
        // drawn pixel of index 5 with alpha 128 clears the flag, and so does an opaque one with
        // the transparent index.
        x.alphaCarried &= a == (v == x.transparent ? 0 : 255);
    }
    return x;
}

// Checks an indexed file (and its alpha picture) against what it must hold.
void CheckIndexedFile(const fs::path& file, const IndexedExpectation& x, int w, int h) {
    // Read without conversion to RGBA, since two indices of the same colour could not be told
    // apart afterwards.
    const auto raw = test::ReadPngRaw(test::ReadFile(file));
    ASSERT_TRUE(raw) << file;
    EXPECT_EQ(raw->colourType, PNG_COLOR_TYPE_PALETTE) << file;
    EXPECT_EQ(raw->bitDepth, 8) << file;
    EXPECT_EQ(raw->width, w);
    EXPECT_EQ(raw->height, h);
    // The palette is written in full, also where a picture uses only a few of its colours.
    ASSERT_EQ(raw->palette.size(), 256u) << file;
    for (size_t k = 0; k < 256; ++k) {
        const png_color c = raw->palette[k];
        // PNG palette entries have no alpha, so the table's top byte is set to opaque before
        // comparing.
        EXPECT_EQ(Rgba(c.red, c.green, c.blue), x.palette[k] | 0xFF000000u) << file << " " << k;
    }
    // PNG treats palette entries beyond the end of tRNS as opaque, so the list can stop at the
    // transparent index: for index 9 it has ten values, nine times 255 and then 0.
    ASSERT_EQ(raw->trns.size(), static_cast<size_t>(x.transparent) + 1) << file;
    for (size_t k = 0; k < raw->trns.size(); ++k)
        EXPECT_EQ(raw->trns[k], static_cast<int>(k) == x.transparent ? 0 : 255) << file;
    EXPECT_TRUE(raw->samples == x.index) << file;
    const fs::path alphaFile = AlphaPictureName(file);
    // The extra picture must also be absent where the indices say enough.
    EXPECT_EQ(fs::exists(alphaFile), !x.alphaCarried) << file;
    if (x.alphaCarried)
        return;
    const auto alpha = test::ReadPngRaw(test::ReadFile(alphaFile));
    ASSERT_TRUE(alpha) << alphaFile;
    EXPECT_EQ(alpha->colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(alpha->bitDepth, 8);
    EXPECT_TRUE(alpha->samples == x.alpha) << alphaFile;
}

// Every pixel of an indexed file keeps the index the block data gave it, with and without
// AlphaCheck, on one thread as on several; alpha the indices cannot carry goes to
// NAME_alpha.png, and only then.
TEST(IndexedExport, EveryPixelKeepsItsPaletteIndex) {
    for (const bool alphaCheck : {false, true}) {
        SCOPED_TRACE(alphaCheck ? "AlphaCheck" : "alpha");
        std::map<std::string, std::string> first;
        for (const int threads : {1, 3}) {
            Fixture f;
            f.SetOutput(0);
            f.ws.graphics.render.alphaCheck = alphaCheck;
            f.ws.graphics.render.exportIndexed = true;
            f.ws.graphics.render.exportThreads = threads;
            ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
            // Starts with the ordinary files and grows by each alpha picture the checks call for,
            // so the set comparison below covers both.
            std::set<std::string> names = Names(f.expected[0]);
            int alphaFiles = 0;
            for (const auto& [name, e] : f.expected[0]) {
                SCOPED_TRACE(name);
                const IndexedExpectation x = ExpectIndexed(f, e, alphaCheck);
                CheckIndexedFile(f.Out(0) / name, x, e.picture.width, e.picture.height);
                if (!x.alphaCarried) {
                    names.insert(AlphaPictureName(fs::path(name)).generic_string());
                    ++alphaFiles;
                }
            }
            // The translucent smoke needs its alpha picture unless AlphaCheck makes it opaque.
            EXPECT_EQ(alphaFiles > 0, !alphaCheck);
            EXPECT_EQ(f.Written(0), names);
            // Alpha pictures count as written files of their own.
            EXPECT_EQ(f.ws.graphics.render.filesWritten, static_cast<int64_t>(names.size()));
            std::map<std::string, std::string> bytes;
            for (const auto& name : names)
                bytes[name] = test::ReadFile(f.Out(0) / name);
            // The run with one thread fills the reference, which starts empty again for each
            // AlphaCheck setting.
            if (first.empty())
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << "threads change the files";
        }
    }
}

// A drawn pixel that has the transparent index keeps its index; its alpha goes beside it.
TEST(IndexedExport, DrawnPixelOfTheTransparentIndexGetsAnAlphaPicture) {
    // A 3 x 2 block stored in rows of four cells, the fourth being padding. Two drawn cells carry
    // the transparent index 9: the second of the upper row and the third of the lower.
    TBlockPixels px;
    px.Reset(3, 2, 9);
    px.index = {1, 9, 2, 0, 4, 9, 9, 0};  // stride 4
    px.transparent = {0, 0, 1, 1, 0, 1, 0, 1};
    px.alpha = {255, 255, 0, 0, 255, 0, 255, 0};
    px.storedRows = 2;
    std::array<uint32_t, 256> colours{};
    TIndexedImage out;
    BlockIndexedInto(out, px, colours, false);
    // The padding is gone, and the transparent cell that held 2 now has index 9. The drawn cells
    // with 9 keep it and differ from it in alpha alone.
    EXPECT_EQ(out.index, (std::vector<uint8_t>{1, 9, 9, 4, 9, 9}));
    EXPECT_EQ(out.alpha, (std::vector<uint8_t>{255, 255, 0, 255, 0, 255}));
    EXPECT_FALSE(out.alphaCarried);
    // These are the two drawn cells that had index 9. With other indices nothing is ambiguous any
    // more and the alpha picture is not needed.
    px.index[1] = 3;
    px.index[6] = 5;
    BlockIndexedInto(out, px, colours, false);
    EXPECT_TRUE(out.alphaCarried);
    // Rows the data never reached are transparent.
    px.storedRows = 1;
    BlockIndexedInto(out, px, colours, false);
    EXPECT_EQ(out.index, (std::vector<uint8_t>{1, 3, 9, 9, 9, 9}));
    EXPECT_EQ(out.alpha, (std::vector<uint8_t>{255, 255, 0, 0, 0, 0}));
}

// The rows are as many as the columns need to hold all blocks: 10 blocks in 3 columns take 4 rows.
TEST(SpriteSheet, LayoutFollowsTheMergePageAndHoldsEveryBlock) {
    struct Case {
        int n, columns, rows;
    };
    // 10 and 14: the merge page's c rows would hold only 9 and 12 blocks.
    const Case cases[] = {{1, 1, 1},  {2, 2, 1},  {3, 2, 2},  {4, 2, 2},
                          {5, 3, 2},  {9, 3, 3},  {10, 3, 4}, {14, 4, 4},
                          {16, 4, 4}, {64, 8, 8}, {65, 8, 9}, {256, 16, 16}};
    for (const Case& c : cases) {
        const TSheetLayout l = SheetLayoutFor(c.n, 7, 5);
        EXPECT_EQ(l.columns, c.columns) << c.n;
        EXPECT_EQ(l.rows, c.rows) << c.n;
        // Multiplied in 64 bits, so the check itself cannot overflow.
        EXPECT_GE(int64_t{l.columns} * l.rows, c.n);
        EXPECT_EQ(l.Width(), 7 * c.columns);
        // The last block's cell ends exactly at the lower edge, so there is neither an empty row
        // nor a margin.
        EXPECT_EQ(l.CellTop(c.n - 1) + 5, l.Height());
    }
    // 16 x 16 cells of the largest size would be 1048560 pixels each way; such a sheet is refused,
    // as is one without blocks.
    EXPECT_THROW(SheetLayoutFor(256, 65535, 65535), RangeError);
    EXPECT_THROW(SheetLayoutFor(0, 1, 1), RangeError);
}

// Every frame of a sheet's JSON shows its block's picture (and, on the second sheet, the
// block's second picture) at x, y, w, h; the rest of the sheet is empty ground. Every block
// the per-block export writes is a frame, with its encoding and palette slot.
TEST(SpriteSheet, FramesShowTheirBlocksRgbaAndIndexed) {
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "RGBA");
        Fixture f;
        f.SetOutput(0);
        f.ws.graphics.render.exportSheet = true;
        f.ws.graphics.render.exportIndexed = indexed;
        ASSERT_TRUE(SaveBitmapsButtonClick(f.ws.ForGraphics(), kRenderNormal));
        // Collects the per-block files that turn up as frames; at the end it must equal the full
        // set of expected files.
        std::set<std::string> framed;
        int sheets = 0;
        for (const auto& entry : fs::recursive_directory_iterator(f.Out(0))) {
            const fs::path file = entry.path();
            // Each JSON file describes one sheet and names its pictures, so the PNGs are reached
            // through it.
            if (file.extension() != ".json")
                continue;
            ++sheets;
            SCOPED_TRACE(file.string());
            const auto doc = nlohmann::json::parse(test::ReadFile(file));
            const auto& meta = doc.at("meta");
            const fs::path dir = file.parent_path();
            const auto rel = dir.lexically_relative(f.Out(0)).generic_string();
            // Sheets in the base directory have no prefix, those below it have one such as
            // Shadows/, which makes the frame names match the keys in expected.
            const std::string prefix = rel == "." ? "" : rel + "/";
            const auto sheetBytes = test::ReadFile(dir / meta.at("image").get<std::string>());
            // The same bytes are read twice: converted to RGBA for the colours, and raw for the
            // palette indices.
            const auto rgba = test::ReadPngLibpng(sheetBytes);
            const auto raw = test::ReadPngRaw(sheetBytes);
            ASSERT_TRUE(rgba && raw);
            EXPECT_EQ(rgba->width, meta.at("size").at("w").get<int>());
            EXPECT_EQ(rgba->height, meta.at("size").at("h").get<int>());
            EXPECT_EQ(raw->colourType == PNG_COLOR_TYPE_PALETTE && raw->palette.size() == 256,
                      indexed);
            std::optional<TRgbaImage> second;
            std::optional<test::RawPng> secondRaw;
            // Present only when the group has second pictures; its frames lie at the same places
            // as on the first sheet.
            if (meta.contains("secondImage")) {
                const auto bytes = test::ReadFile(dir / meta.at("secondImage").get<std::string>());
                second = test::ReadPngLibpng(bytes);
                secondRaw = test::ReadPngRaw(bytes);
                ASSERT_TRUE(second && secondRaw);
            }
            // One flag per sheet pixel, so the ground between and beside the frames can be checked
            // afterwards.
            std::vector<bool> covered(rgba->pixels.size());
            for (const auto& fr : doc.at("frames")) {
                const std::string key = prefix + fr.at("filename").get<std::string>() + ".png";
                SCOPED_TRACE(key);
                ASSERT_EQ(f.expected[0].count(key), 1u);
                framed.insert(key);
                const Expectation& e = f.expected[0].at(key);
                const auto& box = fr.at("frame");
                const int x0 = box.at("x"), y0 = box.at("y"), w = box.at("w"), h = box.at("h");
                ASSERT_EQ(w, e.picture.width);
                ASSERT_EQ(h, e.picture.height);
                ASSERT_LE(x0 + w, rgba->width);
                ASSERT_LE(y0 + h, rgba->height);
                // The JSON names item, group and block; following them into the container shows
                // that they lead back to the right block.
                SelectItemById(f.ws.container, meta.at("item").get<int32_t>());
                const auto& blocks =
                    f.ws.container.currentItem
                        ->group(GroupForRenderMode(meta.at("group") == "normal"   ? kRenderNormal
                                                   : meta.at("group") == "shadow" ? kRenderShadow
                                                                                  : kRenderEffects))
                        .zoom[0]
                        .blocks;
                // at() throws on a wrong block number, which ends the test instead of reading past
                // the list.
                const TBshBlock& b = blocks.at(fr.at("block").get<size_t>());
                EXPECT_EQ(fr.at("encoding").get<int>(), b.encoding);
                EXPECT_EQ(fr.at("paletteSlot").get<int>(), b.paletteSlot);
                const TRgbaImage want = f.ExpectedImage(e, false);
                // Selects the table of this expectation as a side effect, which the image computed
                // before it does not depend on.
                const IndexedExpectation wantIndex = ExpectIndexed(f, e, false);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Position on the sheet, with k as the position within the block: on a
                        // sheet 40 pixels wide, pixel (1, 2) of a frame at (20, 0) is 2 * 40 + 21
                        // = 101.
                        const size_t at = static_cast<size_t>(y0 + y) * rgba->width + x0 + x;
                        covered[at] = true;
                        const size_t k = static_cast<size_t>(y) * w + x;
                        if (indexed) {
                            ASSERT_EQ(raw->samples[at], wantIndex.index[k]) << x << "," << y;
                        } else {
                            ASSERT_EQ(rgba->pixels[at], want.pixels[k]) << x << "," << y;
                        }
                    }
                const std::string secondKey = prefix + fr.at("filename").get<std::string>() +
                                              (meta.at("group") == "effects" ? "se.png" : "s.png");
                // Expected only for two-byte blocks outside the shadow group; the other frames
                // have nothing to compare on a second sheet.
                if (f.expected[0].count(secondKey)) {
                    ASSERT_TRUE(second);
                    framed.insert(secondKey);
                    const Expectation& se = f.expected[0].at(secondKey);
                    const TRgbaImage want2 = f.ExpectedImage(se, false);
                    const IndexedExpectation want2Index = ExpectIndexed(f, se, false);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const size_t at = static_cast<size_t>(y0 + y) * rgba->width + x0 + x;
                            const size_t k = static_cast<size_t>(y) * w + x;
                            if (indexed)
                                ASSERT_EQ(secondRaw->samples[at], want2Index.index[k]);
                            else
                                ASSERT_EQ(second->pixels[at], want2.pixels[k]);
                        }
                }
            }
            // What no frame covers is the transparent ground.
            for (size_t at = 0; at < covered.size(); ++at)
                if (!covered[at]) {
                    // On an indexed sheet the ground must use an index whose tRNS entry is 0; on
                    // an RGBA sheet it is opaque fuchsia.
                    if (indexed)
                        ASSERT_EQ(raw->trns.at(raw->samples[at]), 0) << at;
                    else
                        ASSERT_EQ(rgba->pixels[at], kOpaqueFuchsia) << at;
                }
        }
        EXPECT_EQ(framed, Names(f.expected[0]));
        // 12, 13 and its shadows, 40 and its effects, 41, 60 and its effects, 70.
        EXPECT_EQ(sheets, 9);
    }
}

// The animation's chunks in order, each CRC checked.
struct Chunk {
    // data holds the payload alone, without length, type and CRC.
    std::string type, data;
};
// Splits a PNG into its chunks. Each has four bytes of length, four of type, the data and a
// four-byte CRC, so 12 bytes more than its data: an IHDR of 13 bytes takes 25, and the next chunk
// starts at 8 + 25 = 33.
std::vector<Chunk> Chunks(const std::string& png) {
    std::vector<Chunk> out;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG numbers are big-endian. The bytes go through uint8_t first, because a signed char above
    // 0x7F would spread its sign over the upper bits.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 |
               static_cast<uint8_t>(png[at + 3]);
    };
    // Stops when fewer than 12 bytes are left, too few for even an empty chunk.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = u32(at);
        Chunk c{png.substr(at + 4, 4), png.substr(at + 8, n)};
        // The CRC covers type and data but not the length, hence the start at at + 4 and the n + 4
        // bytes.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), n + 4);
        EXPECT_EQ(u32(at + 8 + n), static_cast<uint32_t>(crc)) << c.type;
        out.push_back(std::move(c));
        at += 12 + n;
    }
    return out;
}

// Reads a big-endian number within a chunk's data, such as a sequence number or a size.
uint32_t U32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
           static_cast<uint8_t>(s[at + 3]);
}

// The counterpart of Chunks: writes length, type, data and CRC. An empty IEND comes out as 12
// bytes.
std::string PutChunk(const std::string& type, const std::string& data) {
    std::string out;
    // From the highest byte down, which gives the big-endian order PNG asks for.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>(data.size() >> s));
    out += type + data;
    // Skips the four length bytes just written, because the CRC starts at the type.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + 4),
                            static_cast<uInt>(out.size() - 4));
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>(crc >> s));
    return out;
}

// Frames of different sizes: each is read back whole by libpng from its own chunks, in the
// order of strictly consecutive sequence numbers; the default picture is the first frame.
TEST(AnimatedPng, EveryFrameReadsBackInSequence) {
    std::vector<TRgbaImage> frames;
    frames.emplace_back(6, 4, Rgba(10, 20, 30, 255));
    frames.emplace_back();  // a block without pixels: the empty canvas
    frames.emplace_back(10, 3, Rgba(1, 2, 3, 128));
    // One fully transparent pixel in a half-transparent frame, to show that alpha is carried per
    // pixel.
    frames.back().SetPixel(9, 2, 0);
    // Large enough that a frame takes more than one data chunk.
    TRgbaImage noise(100, 200);
    std::mt19937 rng(5);
    for (auto& p : noise.pixels)
        p = static_cast<TRgba>(rng());
    frames.push_back(noise);
    const std::string png = AnimatedPngBytes(frames, 120);
    // The canvas takes the largest width and the largest height among the frames, here both from
    // the noise picture.
    const int w = 100, h = 200;
    // A smaller frame is centred across but starts at the top: one 6 pixels wide begins at (100 -
    // 6) / 2 = 47. The rest of the canvas is transparent, and the empty frame is nothing but that.
    auto canvasOf = [&](const TRgbaImage& f) {
        TRgbaImage c(w, h, 0);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                c.SetPixel((w - f.width) / 2 + x, y, f.Pixel(x, y));
        return c;
    };

    const auto chunks = Chunks(png);
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // The animation control has to come before the picture data. Its second number is the play
    // count, where 0 means endless.
    EXPECT_EQ(chunks[1].type, "acTL");
    EXPECT_EQ(U32(chunks[1].data, 0), frames.size());
    EXPECT_EQ(U32(chunks[1].data, 4), 0u);
    EXPECT_EQ(chunks.back().type, "IEND");
    // Frame controls and frame data share one numbering, so both branches below advance this
    // counter.
    uint32_t sequence = 0;
    std::vector<std::string> data;
    for (const Chunk& c : chunks) {
        if (c.type == "fcTL") {
            EXPECT_EQ(U32(c.data, 0), sequence++);
            // Each frame covers the whole canvas, which is what allows the common IHDR to be
            // reused below.
            EXPECT_EQ(U32(c.data, 4), static_cast<uint32_t>(w));
            EXPECT_EQ(U32(c.data, 8), static_cast<uint32_t>(h));
            // The delay follows five four-byte fields, sequence, width, height and two offsets, so
            // it starts at byte 20. 0x0078 is 120 and 0x03E8 is 1000.
            EXPECT_EQ(c.data.substr(20, 4), std::string("\x00\x78\x03\xE8", 4));  // 120/1000
            data.emplace_back();
        } else if (c.type == "fdAT") {
            EXPECT_EQ(U32(c.data, 0), sequence++);
            ASSERT_FALSE(data.empty());
            // Frame data begins with its sequence number; the compressed picture follows after
            // these four bytes.
            data.back() += c.data.substr(4);
        } else if (c.type == "IDAT") {
            ASSERT_EQ(data.size(), 1u);  // the default picture is the first frame
            data.back() += c.data;
        }
    }
    ASSERT_EQ(data.size(), frames.size());
    // With one data chunk per frame there would be four controls and three fdAT chunks, 7 numbers
    // in all, as the first frame uses IDAT, which has none. More than 7 proves that a frame was
    // split.
    EXPECT_GT(sequence, static_cast<uint32_t>(2 * frames.size() - 1));  // split data chunks
    const auto first = test::ReadPngLibpng(png);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->pixels == canvasOf(frames[0]).pixels);
    for (size_t k = 0; k < frames.size(); ++k) {
        // Wraps one frame's data as a still picture, so libpng, which reads only the default
        // picture of the animation, can decode every frame.
        const std::string single = std::string("\x89PNG\r\n\x1a\n", 8) +
                                   PutChunk("IHDR", chunks[0].data) + PutChunk("IDAT", data[k]) +
                                   PutChunk("IEND", "");
        const auto back = test::ReadPngLibpng(single);
        ASSERT_TRUE(back) << k;
        EXPECT_TRUE(back->pixels == canvasOf(frames[k]).pixels) << k;
    }
}

// Refuses an empty list, frames that are all without pixels, a canvas of too many pixels and too
// many frames.
TEST(AnimatedPng, RefusesWhatCannotBeAnimated) {
    EXPECT_THROW(AnimatedPngBytes({}, 50), RangeError);
    EXPECT_THROW(AnimatedPngBytes({TRgbaImage(), TRgbaImage()}, 50), RangeError);
    EXPECT_THROW(AnimatedPngBytes({TRgbaImage(2049, 2048)}, 50), RangeError);
    EXPECT_THROW(
        AnimatedPngBytes(std::vector<TRgbaImage>(kMaxAnimationFrames + 1, TRgbaImage(1, 1)), 50),
        RangeError);
    // The effect animation doubles its frames: 1500 x 1500 alone is smaller than the canvas
    // refused above, but it becomes 3000 x 3000.
    EXPECT_THROW(EffectAnimationPng({TRgbaImage(1500, 1500)}, 50), RangeError);
}

// The effect animation is the page's: each preview doubled, its fuchsia ground transparent.
TEST(AnimatedPng, EffectAnimationShowsThePagesFrames) {
    Fixture f;
    SelectItemById(f.ws.container, 40);
    // Takes the table of the effects group, as the palette slot is read from the group that is
    // shown.
    ASSERT_TRUE(SelectItemColourTable(f.ws.ForGraphics(), *f.ws.container.currentItem,
                                      GroupForRenderMode(kRenderEffects)));
    const auto previews =
        RenderGroupPreviews(f.ws.ForGraphics(), *f.ws.container.currentItem, kRenderEffects);
    ASSERT_EQ(previews.size(), 2u);
    const std::string png = EffectAnimationPng(previews, 50);
    const auto first = test::ReadPngLibpng(png);
    ASSERT_TRUE(first);
    // Both effect blocks have the same size, so the canvas equals the frame and no centring shifts
    // it.
    const TRgbaImage frame = AnimationFrame(previews[0]);
    EXPECT_EQ(first->width, frame.width);
    EXPECT_TRUE(first->pixels == frame.pixels);
}

TEST(Export, SafeFileNameParts) {
    // Separators and other characters that are special in file names become underscores, one for
    // one. Of several dots in a row the first stays, and a dot or space at the end is replaced.
    // Umlauts pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Smoke", "Smoke"},
        {"../../etc/passwd", ".__.__etc_passwd"},
        {"a\\b/c", "a_b_c"},
        {"x:y*z?\"<>|", "x_y_z_____"},
        {"tab\there\n", "tab_here_"},
        {"trailing. ", "trailing__"},
        {"...", ".__"},
        {"Rauch über Dächern", "Rauch über Dächern"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SafeFileNamePart(in), out) << in;
    // Cut at a character boundary: "ü" is two bytes.
    EXPECT_EQ(SafeFileNamePart("aü", 2), "a");
    // Without a limit given, names are cut to 200 bytes.
    EXPECT_EQ(SafeFileNamePart(std::string(300, 'x')).size(), 200u);
}

}  // namespace
}  // namespace gw

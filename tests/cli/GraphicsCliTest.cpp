/*
 * Tests the commands that write pictures, export and render, by building a container with encoded
 * blocks, running the command and decoding the PNG files it wrote. The fixture covers one-byte and
 * two-byte blocks, a shadow group and a translucent effect, because the coding and the group
 * decide which files appear and how they are named. One plain export serves as the reference for
 * the indexed and sheet forms. Further tests cover failing standard output, peak memory with very
 * large blocks, and errors that must leave the container and finished files in place.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <set>

#include "tests/cli/CliRun.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using CliRun = test::CliResult;

using test::Cli;

// The picture is made from the seed and then encoded in the given coding. Alpha is drawn only for
// the two codings that carry it, so a block of another coding holds no translucency.
test::BlockSpec Block(const char* name, int w, int h, TBlockCoding coding, uint32_t seed) {
    test::BlockSpec b;
    b.name = name;
    b.width = static_cast<uint16_t>(w);
    b.height = static_cast<uint16_t>(h);
    const bool alpha = coding == TBlockCoding::OneByteAlpha || coding == TBlockCoding::TwoByteAlpha;
    b.pixels = test::EncodeBlock(test::SpritePicture(w, h, seed, alpha), coding);
    return b;
}

// Builds the three zoom steps with each step half the size of the one before: 40 x 30, 20 x 15, 10
// x 7. The lower bound of 1 keeps a small block from reaching size 0.
test::GroupSpec Group(const char* name, int count, TBlockCoding coding, int w, int h) {
    test::GroupSpec g;
    for (int z = 0; z < 3; ++z) {
        // A new GroupSpec already contains blocks, so they are removed before the counted ones are
        // added.
        g.zoom[z].blocks.clear();
        // The seed 10 * z + i differs for each block as long as count is at most 10; beyond that,
        // a block would share its seed with one of the next zoom step.
        for (int i = 0; i < count; ++i)
            g.zoom[z].blocks.push_back(Block(name, std::max(1, w >> z), std::max(1, h >> z), coding,
                                             static_cast<uint32_t>(10 * z + i)));
    }
    return g;
}

// Item 12: three one-byte blocks; 13: two two-byte blocks and two shadows; 40: an effect
// "Smoke" with alpha, two-byte.
fs::path WriteGraphicsFixture(const test::TempDir& dir, bool corrupt = false) {
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    // Takes the HouseSpec by value and moves it into the item, so each caller keeps its own copy
    // unchanged.
    auto item = [&](int32_t id, test::HouseSpec h) {
        test::ItemSpec it;
        it.id = id;
        it.chunks.push_back(test::SampleChunk(22));
        it.house = std::move(h);
        b.AddItem(std::move(it));
    };
    test::HouseSpec h12;
    h12.normal = Group("BSH____H", 3, TBlockCoding::OneByte, 40, 30);
    // Replaces the second block's data with three bytes that fail to decode. The length must be
    // passed, because the first byte is zero and a plain C string would end there.
    if (corrupt)
        h12.normal.zoom[0].blocks[1].pixels = std::string("\x00\x05\x01", 3);
    item(12, h12);
    test::HouseSpec h13;
    h13.normal = Group("BSH____Z", 2, TBlockCoding::TwoByte, 24, 24);
    h13.shadow = Group("BSH____Z", 2, TBlockCoding::TwoByte, 24, 12);
    item(13, h13);
    test::HouseSpec h40;
    h40.normal = Group("BSH____V", 1, TBlockCoding::OneByte, 16, 16);
    h40.effects = Group("BSH____AZ", 2, TBlockCoding::TwoByteAlpha, 20, 28);
    // The title becomes part of the effect's file names, as in "Effects/40-Smoke-0.png".
    h40.effects->title = "Smoke";
    h40.effects->gfxName = "fx";
    item(40, h40);
    const fs::path file = dir / "Anlagen.dat";
    b.WriteTo(file);
    return file;
}

std::set<std::string> Files(const fs::path& root) {
    std::set<std::string> names;
    // The directory iterator throws on a missing directory. Returning an empty set instead lets a
    // test compare the result as no files.
    if (!fs::exists(root))
        return names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            names.insert(e.path().lexically_relative(root).generic_string());
    return names;
}

// The editing-friendly options: the same files as indexed pictures (the translucent smoke with
// its alpha pictures), sheets with frame lists instead of block files, and the animation.
TEST(GraphicsCli, IndexedSheetsAndAnimation) {
    test::TempDir dir;
    const fs::path c = WriteGraphicsFixture(dir);
    const fs::path plain = dir / "plain";
    const fs::path indexed = dir / "indexed";
    ASSERT_EQ(Cli(dir, "export " + c.string() + " --out " + plain.string() + " --mode all").code,
              0);
    const CliRun ix =
        Cli(dir, "export " + c.string() + " --out " + indexed.string() + " --mode all --indexed");
    ASSERT_EQ(ix.code, 0) << ix.err;
    // Starts from the 14 files of the plain export and adds the two alpha pictures, which gives
    // the 16 that the command reports. Only the smoke is translucent, so no other block gets such
    // a picture.
    std::set<std::string> expected = Files(plain);
    for (const char* alpha : {"Effects/40-Smoke-0_alpha.png", "Effects/40-Smoke-1_alpha.png"})
        expected.insert(alpha);
    EXPECT_EQ(Files(indexed), expected);
    EXPECT_NE(ix.out.find("16 files written"), std::string::npos) << ix.out;
    // Walks the plain names, so each indexed file has a partner to compare with; the two extra
    // alpha pictures are left out.
    for (const auto& name : Files(plain)) {
        const auto raw = test::ReadPngRaw(test::ReadFile(indexed / name));
        ASSERT_TRUE(raw) << name;
        EXPECT_EQ(raw->colourType, PNG_COLOR_TYPE_PALETTE) << name;
        EXPECT_EQ(raw->palette.size(), 256u) << name;
        // Where the indexed file is opaque, it shows the default file's colours.
        const auto a = test::ReadPngLibpng(test::ReadFile(plain / name));
        const auto b = test::ReadPngLibpng(test::ReadFile(indexed / name));
        ASSERT_TRUE(a && b);
        for (size_t k = 0; k < a->pixels.size(); ++k) {
            // An indexed pixel that is not opaque may stand for another colour, so only opaque
            // ones are compared. The mask 0xFFFFFF drops the alpha byte, as the plain file keeps
            // translucency that the indexed one moves to a separate picture.
            if (AlphaOf(b->pixels[k]) == 255) {
                ASSERT_EQ(b->pixels[k] & 0xFFFFFFu, a->pixels[k] & 0xFFFFFFu) << name;
            }
        }
    }

    const fs::path sheets = dir / "sheets";
    const CliRun sh =
        Cli(dir, "export " + c.string() + " --out " + sheets.string() + " --mode all --sheet");
    ASSERT_EQ(sh.code, 0) << sh.err;
    // Each group of an item gives one picture and one frame list. Two-byte normal and effect
    // groups add a second picture, with "-s" or "-se", but no second list.
    EXPECT_EQ(Files(sheets),
              (std::set<std::string>{"12-sheet.json", "12-sheet.png", "13-sheet-s.png",
                                     "13-sheet.json", "13-sheet.png", "40-sheet.json",
                                     "40-sheet.png", "Shadows/13-sheet.json",
                                     "Shadows/13-sheet.png", "Effects/40-Smoke-sheet-se.png",
                                     "Effects/40-Smoke-sheet.json", "Effects/40-Smoke-sheet.png"}));
    const auto doc = nlohmann::json::parse(test::ReadFile(sheets / "12-sheet.json"));
    ASSERT_EQ(doc.at("frames").size(), 3u);
    // Frames are named like the single block files without their extension, so index 2 is what
    // export calls 12-2.png.
    EXPECT_EQ(doc.at("frames")[2].at("filename"), "12-2");
    EXPECT_EQ(doc.at("meta").at("image"), "12-sheet.png");
    const auto sheet = test::ReadPngLibpng(test::ReadFile(sheets / "12-sheet.png"));
    ASSERT_TRUE(sheet);
    // Three blocks of 40 x 30: the merge page's two columns, two rows.
    EXPECT_EQ(sheet->width, 80);
    EXPECT_EQ(sheet->height, 60);
    // Block 2 is the first of the second row, at x 0 and y 30. Blocks lie side by side without a
    // gap, so its pixels must match the separately exported file exactly.
    const auto block2 = test::ReadPngLibpng(test::ReadFile(plain / "12-2.png"));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(sheet->Pixel(x, 30 + y), block2->Pixel(x, y));

    const fs::path anim = dir / "smoke.png";
    const CliRun an =
        Cli(dir, "render " + c.string() + " 40 --animation " + anim.string() + " --frame-ms 80");
    ASSERT_EQ(an.code, 0) << an.err;
    EXPECT_NE(an.out.find("2 frames of item 40 (80 ms each)"), std::string::npos) << an.out;
    const std::string apng = test::ReadFile(anim);
    // acTL and fdAT are the chunk types of an animated PNG: the first announces the animation, the
    // second holds frames after the first. An ordinary PNG has neither, and the file must still
    // open as a normal picture.
    EXPECT_NE(apng.find("acTL"), std::string::npos);
    EXPECT_NE(apng.find("fdAT"), std::string::npos);
    EXPECT_TRUE(test::ReadPngLibpng(apng));
    // Item 12 has no effects; render needs something to write.
    EXPECT_NE(Cli(dir, "render " + c.string() + " 12 --animation " + anim.string()).code, 0);
    const CliRun none = Cli(dir, "render " + c.string() + " 12");
    EXPECT_NE(none.code, 0);
    EXPECT_NE(none.err.find("--animation"), std::string::npos) << none.err;
}

TEST(GraphicsCli, ExportWritesWhatTheSaveButtonsWrite) {
    test::TempDir dir;
    const fs::path c = WriteGraphicsFixture(dir);
    const fs::path out = dir / "gfx";
    const CliRun all = Cli(dir, "export " + c.string() + " --out " + out.string() + " --mode all");
    ASSERT_EQ(all.code, 0) << all.err;
    // Normal files are 3 for item 12, 4 for item 13 and 1 for item 40; with 2 shadows and 4 effect
    // files that makes 14. Two-byte blocks give a second file with "s", or "se" for effects, but
    // the shadow group of item 13 gives one file per block.
    const std::set<std::string> expected = {"12-0.png",
                                            "12-1.png",
                                            "12-2.png",
                                            "13-0.png",
                                            "13-0s.png",
                                            "13-1.png",
                                            "13-1s.png",
                                            "40-0.png",
                                            "Shadows/13-0.png",
                                            "Shadows/13-1.png",
                                            "Effects/40-Smoke-0.png",
                                            "Effects/40-Smoke-0se.png",
                                            "Effects/40-Smoke-1.png",
                                            "Effects/40-Smoke-1se.png"};
    EXPECT_EQ(Files(out), expected);
    EXPECT_NE(all.out.find("14 files written"), std::string::npos) << all.out;

    // Each mode alone; zoom 1 into its own directory.
    for (const auto& [mode, count] :
         {std::pair{"normal", 8}, std::pair{"shadow", 2}, std::pair{"effects", 4}}) {
        const fs::path o = dir / mode;
        const CliRun r = Cli(
            dir, "export " + c.string() + " --out " + o.string() + " --zoom 1 " + "--mode " + mode);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Files(o).size(), static_cast<size_t>(count)) << mode;
    }
    EXPECT_EQ(Files(dir / "shadow"),
              (std::set<std::string>{"Shadows/13-0.png", "Shadows/13-1.png"}));
    // A zoom-1 block is half the size.
    const auto half = test::ReadPngLibpng(test::ReadFile(dir / "normal" / "12-0.png"));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 20);
    EXPECT_EQ(half->height, 15);

    // Every file reads back the same with Pillow as with libpng.
    const std::string python = test::PythonWithPillow();
    if (python.empty())
        return;
    std::vector<fs::path> files;
    for (const auto& name : expected)
        files.push_back(out / name);
    ASSERT_TRUE(test::ReadWithPillow(python, files, dir.path()));
    for (const auto& f : files) {
        const auto seen = test::PillowResult(f);
        const auto back = test::ReadPngLibpng(test::ReadFile(f));
        ASSERT_TRUE(back);
        EXPECT_EQ(seen.mode, "RGBA");
        // EXPECT_TRUE is used on the comparison so that a failure prints the file name rather than
        // both pixel vectors.
        EXPECT_TRUE(seen.image.pixels == back->pixels) << f;
    }
}

TEST(GraphicsCli, OpaqueAndTransparentIndex) {
    test::TempDir dir;
    const fs::path c = WriteGraphicsFixture(dir);
    // Exports the effects with the extra options and returns the set of alpha values in the first
    // smoke picture. The directory is emptied first because each call writes the same names, and a
    // stale file would hide a failed export. An unreadable picture gives an empty set, which
    // matches none of the expectations.
    auto effectAlphas = [&](const std::string& extra) {
        const fs::path o = dir / "o";
        fs::remove_all(o);
        const CliRun r =
            Cli(dir, "export " + c.string() + " --out " + o.string() + " --mode effects " + extra);
        EXPECT_EQ(r.code, 0) << r.err;
        std::set<int> alphas;
        const auto img = test::ReadPngLibpng(test::ReadFile(o / "Effects/40-Smoke-0.png"));
        if (img)
            for (TRgba p : img->pixels)
                alphas.insert(AlphaOf(p));
        return alphas;
    };
    EXPECT_EQ(effectAlphas(""), (std::set<int>{64, 128, 192, 255}));
    // With --opaque even the translucent pixels are written with full alpha, so 255 is the only
    // value left.
    EXPECT_EQ(effectAlphas("--opaque"), (std::set<int>{255}));
    EXPECT_EQ(effectAlphas("--transparent-index 7"), (std::set<int>{64, 128, 192, 255}));
}

TEST(GraphicsCli, RenderDrawsOneSheet) {
    test::TempDir dir;
    const fs::path c = WriteGraphicsFixture(dir);
    const fs::path sheet = dir / "sheet.png";
    const CliRun r = Cli(dir, "render " + c.string() + " 12 --out " + sheet.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto img = test::ReadPngLibpng(test::ReadFile(sheet));
    ASSERT_TRUE(img);
    // Three blocks: 2 columns of 170-pixel cells, 2 rows.
    EXPECT_EQ(img->width, 2 * 174 - 4);
    EXPECT_EQ(img->height, 2 * 174 - 4);

    const CliRun shadow =
        Cli(dir, "render " + c.string() + " 13 --mode shadow --out " + sheet.string());
    EXPECT_EQ(shadow.code, 0) << shadow.err;
}

// Every command checks what it writes to standard output: a full device or file system is an
// error with the system's reason, not an empty result and exit code 0.
TEST(GraphicsCli, FailedWritesToStandardOutputAreErrors) {
    test::TempDir dir;
    const std::string file = test::Quoted(WriteGraphicsFixture(dir));
    const std::string bgruppen = test::Quoted(dir / "b.dat");
    // Writes the input that "bgruppen show" needs in the list below.
    ASSERT_EQ(Cli(dir, "bgruppen originals -o " + bgruppen).code, 0);
    const std::string commands[] = {
        "items " + file,
        "items " + file + " --grid colours",
        "show " + file + " 12",
        "palettes " + file + " --out " + test::Quoted(dir / "pal"),
        "export " + file + " --out " + test::Quoted(dir / "gfx"),
        "render " + file + " 12 --out " + test::Quoted(dir / "sheet.png"),
        "bgruppen show " + bgruppen,
        "hexdump " + file,
        "stats " + file,
        "--help",
        "items --help",
    };
    for (const std::string& args : commands) {
        SCOPED_TRACE(args);
        // The normal run comes first to show that the command succeeds and prints something;
        // otherwise the failure of the second run would prove nothing about standard output.
        CliRun r = Cli(dir, args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        // /dev/full accepts being opened but fails each write with "No space left on device".
        // Buffered output may meet that error only when it is flushed, so a command that does not
        // check at the end would still return 0.
        r = test::RunCli(dir, args, "/dev/full");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Cannot write to standard output: No space left on device"),
                  std::string::npos)
            << r.err;
    }
}

// render draws 32 blocks of 4096 x 4096 pixels from their previews, never holding the blocks'
// full pictures; the export writes such blocks holding one full picture at a time. The peak
// memory of the command's process, for data in the first row only and down to the last row.
TEST(GraphicsCli, LargeBlocksStayWithinTheirMemory) {
    struct Case {
        const char* what;
        int blocks;
        int lastRow;
        bool render;
        int64_t maxMegabytes;
        const char* out;
    };
    // A full picture of 4096 x 4096 pixels at 4 bytes takes 64 MB, so holding 32 of them would
    // need 2048 MB, far above the cap of 300. Rows count from 0, so 4095 is the last one and makes
    // the decoder go through the whole height.
    const Case cases[] = {
        {"render, data in the first row", 32, 0, true, 300, "32 blocks of item 1 drawn"},
        {"render, data down to the last row", 32, 4095, true, 300, "32 blocks of item 1 drawn"},
        // One block's planes (48 MB) and full picture (64 MB); two pictures would pass the cap.
        {"export, data down to the last row", 3, 4095, false, 180, "3 files written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the list of exported files free of output from the
        // case before.
        test::TempDir dir;
        const fs::path file = dir / "Anlagen.dat";
        test::LargeBlocksContainer(c.blocks, 4096, 4096, c.lastRow).WriteTo(file);
        const fs::path out = dir / (c.render ? "sheet.png" : "gfx");
        const CliRun r = test::RunCliMeasured(
            dir, (c.render ? "render " + file.string() + " 1" : "export " + file.string()) +
                     " --out " + out.string());
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        // Where the peak cannot be measured, the cap is skipped but the output is still checked.
        if (test::kPeakMemoryMeasurable) {
            // Shifting by 20 turns megabytes into bytes; the cap is 64 bits wide, so the result
            // does not overflow.
            EXPECT_LT(r.peakBytes, c.maxMegabytes << 20) << r.peakBytes / 1024 << " KB at the peak";
        }
        if (c.render) {
            // 6 columns of 55-pixel cells, 6 rows.
            const auto sheet = test::ReadPngLibpng(test::ReadFile(out));
            ASSERT_TRUE(sheet);
            // 32 blocks in 6 columns need 6 rows, the last with 2 blocks. Six cells of 55 and five
            // gaps of 4 make 350, the same as 6 * 59 - 4.
            EXPECT_EQ(sheet->width, 6 * 59 - 4);
            EXPECT_EQ(sheet->height, 6 * 59 - 4);
        } else {
            EXPECT_EQ(Files(out), (std::set<std::string>{"1-0.png", "1-1.png", "1-2.png"}));
        }
    }
}

TEST(GraphicsCli, ErrorsAreReportedNotCrashed) {
    test::TempDir dir;
    const fs::path c = WriteGraphicsFixture(dir);
    const fs::path bad = dir / "bad.dat";
    {
        // The fixture always uses the same file name, so the corrupt container is built in a
        // second directory and copied over before that directory goes out of scope. Built in
        // place, it would overwrite the good one.
        test::TempDir other;
        fs::copy_file(WriteGraphicsFixture(other, true), bad);
    }
    struct Case {
        std::string args;
        int code;
        const char* message;
    };
    // Code 2 marks arguments outside what the command accepts: render draws one group, zoom runs
    // from 0 to 2, and an index must be below 256. An empty message matches any text, so those
    // cases check the code alone.
    const Case cases[] = {
        {"render " + c.string() + " 99 --out " + (dir / "x.png").string(), 1, "no item 99"},
        {"render " + c.string() + " 12 --mode all --out " + (dir / "x.png").string(), 2, ""},
        {"export " + c.string() + " --out " + (dir / "o").string() + " --zoom 3", 2, ""},
        {"export " + c.string() + " --out " + (dir / "o").string() + " --transparent-index 256", 2,
         ""},
        {"export " + bad.string() + " --out " + (dir / "b").string(), 1, "Range check error"},
        {"render " + c.string() + " 12 --out " + c.string(), 1, "never written"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args);
        const CliRun r = Cli(dir, k.args);
        EXPECT_EQ(r.code, k.code) << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
    // The corrupt block is the second of item 12: the first was written before the stop.
    EXPECT_EQ(Files(dir / "b"), (std::set<std::string>{"12-0.png"}));
    // The last case names the container as its own output. file_size throws if the file is gone,
    // and a size of 0 would mean it had been opened for writing.
    EXPECT_TRUE(fs::file_size(c) > 0);
}

}  // namespace
}  // namespace gw

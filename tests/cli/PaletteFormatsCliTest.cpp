// palettes --format: every format read back by a reader of its own and compared with the JASC
// file of the same table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <sstream>

#include "tests/cli/CliRun.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Colours = std::vector<std::array<int, 3>>;

// Reads by whitespace, so line ends are not checked here. The count in the header decides how many
// triples are read.
Colours ReadJasc(const std::string& text) {
    std::istringstream in(text);
    std::string magic, version;
    int count = 0;
    in >> magic >> version >> count;
    EXPECT_EQ(magic, "JASC-PAL");
    Colours colours(static_cast<size_t>(count));
    for (auto& c : colours)
        in >> c[0] >> c[1] >> c[2];
    // A failed read leaves the stream failed, so this one check after the loop covers a missing
    // header as well as missing colours.
    EXPECT_TRUE(in) << "short JASC file";
    return colours;
}

// GIMP palette: the magic line, header lines "Key: value", "#" comments, then "R G B name".
Colours ReadGpl(const std::string& text, std::string& name) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "GIMP Palette");
    Colours colours;
    while (std::getline(in, line)) {
        // getline removes only the line feed, so a carriage return would still be in the line; the
        // file must have plain line feeds.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        // Handled before the colour lines, because everything not recognised as header, comment or
        // blank is read as three numbers. Without a "Name: " line the caller's name stays as it
        // was.
        if (line.rfind("Name: ", 0) == 0) {
            name = line.substr(6);
            continue;
        }
        if (line.empty() || line[0] == '#' || line.rfind("Columns:", 0) == 0)
            continue;
        // Only the three numbers are read; the colour's own name behind them is left unchecked.
        std::istringstream fields(line);
        std::array<int, 3> c{};
        fields >> c[0] >> c[1] >> c[2];
        EXPECT_TRUE(fields) << line;
        for (int v : c)
            EXPECT_TRUE(v >= 0 && v <= 255) << line;
        colours.push_back(c);
    }
    return colours;
}

Colours ReadAct(const std::string& bytes, int& count, int& transparent) {
    // 256 colours of 3 bytes are 768, followed by two 16-bit numbers: 772 in all. With a shorter
    // file the function returns 256 black entries and leaves count and transparent untouched.
    EXPECT_EQ(bytes.size(), 772u);
    Colours colours(256);
    if (bytes.size() < 772)
        return colours;
    // The cast is needed where char is signed: byte 0xFF would otherwise become -1 instead of 255.
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < 256; ++i)
        colours[i] = {byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)};
    // High byte first: 01 00 gives 256 colours, and FF FF gives 0xFFFF, which the test expects for
    // a table without a transparent index.
    count = byte(768) << 8 | byte(769);
    transparent = byte(770) << 8 | byte(771);
    return colours;
}

// libpng's simplified reader, as RGBA.
Colours ReadSwatch(const std::string& bytes) {
    png_image image{};
    // libpng checks the version at the start of the read, so it has to be set before the call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 16u);
    // The format is chosen after the header has been read, which fills it in, and before
    // PNG_IMAGE_SIZE, which depends on it: 16 * 16 * 4 = 1024 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return {};
    }
    Colours colours;
    // Pixels come row by row from the top left, so pixel i must be colour i of the table; column 3
    // of row 2 is colour 35.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i + 3], 255) << "pixel " << i / 4 << " is not opaque";
        colours.push_back({pixels[i], pixels[i + 1], pixels[i + 2]});
    }
    return colours;
}

// Writes two tables in each format, then takes the JASC file as the reference for the other three.
// One table has a name and a transparent index, the other has neither.
TEST(PaletteFormatsCli, EveryFormatHoldsTheJascColours) {
    test::TempDir dir;
    test::ContainerBuilder b;
    // The name holds the single byte DF, which must arrive in the GIMP file as UTF-8 C3 9F. The
    // literal is split because a hex escape takes in all hex digits that follow, and the "e" is
    // one.
    b.AddTable(test::RampTable(5,
                               "Stra\xDF"
                               "e"));
    test::ColourTableSpec plain;  // no NAME tag
    plain.id = 7;
    plain.bgrx = test::RampTable(7).bgrx;
    plain.bgrx[255] = 0x00102030u;  // no fuchsia: no transparent index
    b.AddTable(plain);
    test::ItemSpec item;
    item.id = 1;
    b.AddItem(item);
    b.WriteTo(dir / "c.dat");
    // All formats go into one folder and differ only in the extension, so the loop further down
    // can build each path from the id.
    for (const char* format : {"jasc", "gpl", "act", "png"}) {
        const test::CliResult r =
            test::RunCli(dir, "palettes " + test::Quoted(dir / "c.dat") + " --format " + format +
                                  " --out " + test::Quoted(dir / "pal"));
        ASSERT_EQ(r.code, 0) << format << ": " << r.err;
    }
    // Without --format the JASC file is written, as before.
    const test::CliResult plainRun = test::RunCli(
        dir, "palettes " + test::Quoted(dir / "c.dat") + " --out " + test::Quoted(dir / "default"));
    ASSERT_EQ(plainRun.code, 0) << plainRun.err;

    struct Case {
        int id;
        std::string gplName;
        int transparent;
    };
    // Table 5 keeps its transparent index 255 and its converted name; table 7 falls back to "Table
    // 7" and 0xFFFF.
    for (const Case& c : {Case{5,
                               "Stra\xC3\x9F"
                               "e",
                               255},
                          Case{7, "Table 7", 0xFFFF}}) {
        SCOPED_TRACE(c.id);
        const fs::path base = dir / "pal" / std::to_string(c.id);
        const std::string jascText = test::ReadFile(base.string() + ".pal");
        EXPECT_EQ(test::ReadFile(dir / "default" / (std::to_string(c.id) + ".pal")), jascText);
        const Colours jasc = ReadJasc(jascText);
        // A JASC file with too few colours would make the comparisons below meaningless, so the
        // test stops here.
        ASSERT_EQ(jasc.size(), 256u);
        std::string name;
        EXPECT_EQ(ReadGpl(test::ReadFile(base.string() + ".gpl"), name), jasc);
        EXPECT_EQ(name, c.gplName);
        int count = 0, transparent = 0;
        EXPECT_EQ(ReadAct(test::ReadFile(base.string() + ".act"), count, transparent), jasc);
        EXPECT_EQ(count, 256);
        EXPECT_EQ(transparent, c.transparent);
        EXPECT_EQ(ReadSwatch(test::ReadFile(base.string() + ".png")), jasc);
    }
    // The memo names the files of the format.
    const test::CliResult again =
        test::RunCli(dir, "palettes " + test::Quoted(dir / "c.dat") + " --format act --out " +
                              test::Quoted(dir / "pal"));
    // Both files exist already from the loop above; the run still reports each of them, in the
    // order of the tables.
    EXPECT_EQ(again.out, "Saving:   " + (dir / "pal" / "5.act").string() +
                             "\nSaving:   " + (dir / "pal" / "7.act").string() + "\ndone\n");
}

TEST(PaletteFormatsCli, UnknownFormatIsAUsageError) {
    test::TempDir dir;
    // The format is refused as a usage error; the test never creates a container for it.
    const test::CliResult r = test::RunCli(dir, "palettes x --out y --format bmp");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace gw

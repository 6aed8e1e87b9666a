#include <gtest/gtest.h>

#include "core/Ini.h"
#include "core/Text.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

TEST(ConvertToUtf8, ValidUtf8StaysOtherBytesAreWindows1252) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"K\xC3\xA4se", "K\xC3\xA4se"},                    // already UTF-8
        {"K\xE4se", "K\xC3\xA4se"},                        // ä in Windows-1252
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},            // € and Ÿ from the 0x80 block
        {"\x81", "\xC2\x81"},                              // unassigned: C1 control
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong UTF-8 is not valid
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is not valid
        {"ab\xC3", "ab\xC3\x83"},                          // cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToUtf8(c.in), c.out) << c.in;
}

TEST(SplitLines, AllLineEnds) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (TextList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (TextList{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), TextList{});
}

TEST(Ini, CaseInsensitiveJunkTolerant) {
    const auto ini = TIniFile::Parse(
        "junk without equals\r\nkey=before any section\r\n[pgm-paths]\r\n CLUTS = /x/y \r\n"
        "=novalue\r\n[Other]\r\nCluts=z\r\n[PGM-PATHS]\r\nbsh=b\r\n");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Cluts", "-"), "/x/y");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "BSH", "-"), "b");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Anlagen", "-"), "-");
    EXPECT_EQ(ini.ReadString("other", "cluts", "-"), "z");
}

TEST(Ini, OverlongLineIsSkippedWhileStreaming) {
    test::TempDir dir;
    std::string text = "[PGM-PATHS]\nAnlagen=";
    text.append(3 * TIniFile::kMaxLine, 'x');
    text += "\nCluts=c\n";
    test::WriteFile(dir / "g.ini", text);
    const auto ini = TIniFile::Load(dir / "g.ini");
    EXPECT_FALSE(ini.Find("PGM-PATHS", "Anlagen"));
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Cluts", "-"), "c");
    EXPECT_FALSE(TIniFile::Load(dir / "missing.ini").Find("PGM-PATHS", "Cluts"));
}

TEST(WriteFileAtomically, ReplacesWholeAndFailsClearly) {
    test::TempDir dir;
    WriteFileAtomically(dir / "out.txt", "first version");
    WriteFileAtomically(dir / "out.txt", "2nd");
    EXPECT_EQ(test::ReadFile(dir / "out.txt"), "2nd");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_THROW(WriteFileAtomically(dir / "no" / "such" / "dir.txt", "x"), std::exception);
}

}  // namespace
}  // namespace gw

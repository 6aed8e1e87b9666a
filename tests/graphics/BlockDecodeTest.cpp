/*
 * Feeds byte streams, written by hand, produced by an encoder or random, to DecodeBlockData and
 * checks the index, alpha and transparency it leaves in a TBlockPixels. The hand-written cases
 * compare whole rows as text, padding columns included, together with the logged lines and the
 * returned end position. Further tests reuse one TBlockPixels to show that no cell survives from
 * an earlier block, and check that memory follows the data reached and not the declared size.
 * Corrupt input has to end in a RangeError.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Host.h"
#include "graphics/BlockDecode.h"
#include "tests/support/BlockEncoder.h"

namespace gw {
namespace {

// A view without a copy: the string has to outlive it. A temporary passed inside the decode call
// lives until that call is over, which is long enough.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Takes ints so that codes such as 254 can be written plainly; zero bytes are kept, because the
// length comes from the string and not from a terminator.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// One cell as text: "." transparent, else "index" or "index/alpha" when alpha is not 255.
std::string CellText(const TBlockPixels& px, int c, int r) {
    // A transparent cell must also hold the transparent index and alpha 0, so every picture
    // compared through Rows checks all three planes for agreement.
    if (px.Transparent(c, r)) {
        EXPECT_EQ(px.Index(c, r), px.transparentIndex) << c << "," << r;
        EXPECT_EQ(px.Alpha(c, r), 0) << c << "," << r;
        return ".";
    }
    std::string s = std::to_string(px.Index(c, r));
    if (px.Alpha(c, r) != 255)
        s += std::string("/") + std::to_string(px.Alpha(c, r));
    return s;
}

// The planes including the padding columns, one string per row, cells separated by spaces.
std::vector<std::string> Rows(const TBlockPixels& px) {
    std::vector<std::string> rows;
    // Runs to the declared height, not to the stored rows, so rows the data never reached are read
    // too and must come out transparent.
    for (int r = 0; r < px.height; ++r) {
        std::string line;
        for (int c = 0; c < px.Stride(); ++c) {
            if (c)
                line += ' ';
            line += CellText(px, c, r);
        }
        rows.push_back(line);
    }
    return rows;
}

// The data alternates a skip count and a run count, the run followed by its pixel bytes; 254 in
// place of a skip ends the row and 255 ends the image. {0, 3, 10, 11, 12, 254, 1, 1, 20, 255} thus
// draws three cells, ends the row, skips one cell, draws 20 and stops.
struct DecodeCase {
    const char* name;
    std::string data;
    int width, height, encoding, selector;
    // Left empty by the long-skip case alone, which the loop checks cell by cell.
    std::vector<std::string> rows;
    // Compared in full, so a case that names no log also demands that nothing was logged.
    std::vector<std::string> log = {};
    int64_t end = -1;  // position after the data, when checked
};

// In the codings with alpha the top two bits of the run count are the alpha and the low six the
// count: 130 is 128 + 2, two cells at alpha 128, and 64 is a run of no cells. Two-byte codings
// store a pair for each cell, and the selector picks the byte: pairs 1 2 and 3 4 give "2 4" with
// selector 0 and "1 3" with selector 1.
TEST(DecodeBlock, CodingsPaddingSkipsAndRuns) {
    // In the skip that is one too wide, x is 3 after the first run and a skip of 3 would reach 6
    // in a width of 5. The log gives 5 - 3 - 1 = 1, x stays 3, and 31 and 32 land in columns 3 and
    // 4. Runs, unlike skips, may enter the padding: the 7-cell run fills columns 5 and 6, which
    // survive an end of row but are cleared by another skip on the same row.
    const DecodeCase cases[] = {
        {"one byte, padding column, end of row fills the rest",
         B({0, 3, 10, 11, 12, 254, 1, 1, 20, 255}),
         3,
         2,
         1,
         0,
         {"10 11 12 .", ". 20 . ."}},
        {"encoding 2 is one byte too", B({1, 2, 5, 6, 255}), 4, 1, 2, 0, {". 5 6 ."}},
        {"width 8 has no padding",
         B({0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 255}),
         8,
         1,
         1,
         0,
         {"1 2 3 4 5 6 7 8"}},
        {"width 5 has three padding columns",
         B({0, 5, 1, 2, 3, 4, 5, 255}),
         5,
         1,
         1,
         0,
         {"1 2 3 4 5 . . ."}},
        {"skip 0 then run 0 changes nothing",
         B({0, 0, 0, 1, 9, 255}),
         2,
         1,
         1,
         0,
         {"9 . . ."},
         {},
         6},
        {"254 254 leaves a row transparent",
         B({0, 1, 1, 254, 254, 0, 1, 3, 255}),
         1,
         3,
         1,
         0,
         {"1 . . .", ". . . .", "3 . . ."}},
        {"early end of image leaves the rows below transparent",
         B({0, 2, 4, 4, 255}),
         2,
         3,
         1,
         0,
         {"4 4 . .", ". . . .", ". . . ."},
         {},
         5},
        {"alpha in the run count: 130 draws two at 128, 65 one at 64, 1 one at 0",
         B({0, 130, 7, 8, 0, 64, 0, 65, 9, 0, 1, 3, 255}),
         4,
         1,
         3,
         0,
         {"7/128 8/128 9/64 3/0"}},
        {"encoding 4 carries alpha too", B({0, 193, 6, 255}), 1, 1, 4, 0, {"6/192 . . ."}},
        {"two bytes, selector 0 takes the second byte, pairs past the width dropped",
         B({0, 3, 1, 2, 3, 4, 5, 6, 255}),
         2,
         1,
         0,
         0,
         {"2 4 . ."},
         {},
         9},
        {"two bytes, selector 1 takes the first byte",
         B({0, 3, 1, 2, 3, 4, 5, 6, 255}),
         2,
         1,
         0,
         1,
         {"1 3 . ."}},
        {"encodings 6 and 7 are two bytes", B({1, 1, 50, 60, 255}), 3, 1, 6, 0, {". 60 . ."}},
        {"encoding 7", B({0, 2, 1, 2, 3, 4, 255}), 2, 1, 7, 1, {"1 3 . ."}},
        {"encoding 5: two bytes with alpha",
         B({0, 66, 1, 2, 3, 4, 255}),
         2,
         1,
         5,
         0,
         {"2/64 4/64 . ."}},
        {"constant colour draws the black index, no pixel bytes",
         B({2, 2, 255}),
         5,
         1,
         8,
         0,
         {". . 7 7 . . . ."}},
        {"code 9 decodes nothing", B({}), 2, 1, 9, 0, {". . . ."}, {}, 0},
        {"skip past the width by one: logged, W-x-1 cells, x stays",
         B({2, 1, 30, 3, 2, 31, 32, 255}),
         5,
         1,
         1,
         0,
         {". . 30 31 32 . . ."},
         {"Row 0   Error width 1 too wide  "}},
        {"a run into the padding stays after an end of row",
         B({0, 7, 1, 2, 3, 4, 5, 6, 7, 254, 0, 1, 9, 255}),
         5,
         2,
         1,
         0,
         {"1 2 3 4 5 6 7 .", "9 . . . . . . ."}},
        {"the next skip on the row clears a run in the padding",
         B({0, 7, 1, 2, 3, 4, 5, 6, 7, 1, 0, 255}),
         5,
         1,
         1,
         0,
         {
             "1 2 3 4 5 . . .",
         },
         {"Row 0   Error width 3 too wide  "}},
        {"skip of 253 then more", B({253, 0, 2, 1, 7, 255}), 256, 1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        TBlockPixels px;
        // The last two values are the transparent index and the black index. No case uses 200 as a
        // pixel value, so a cell holding it can only have been filled as transparent.
        TDecodeRequest rq{c.width, c.height, c.encoding, c.selector, 200, 7};
        const int64_t end = DecodeBlockData(Bytes(c.data), 0, rq, px, host);
        // Skips stop at 253 because 254 and 255 are codes, so column 255 takes two steps: skip
        // 253, an empty run, then skip 2.
        if (c.rows.empty()) {
            // The long-skip case: only cell 255 is drawn.
            for (int x = 0; x < 256; ++x)
                EXPECT_EQ(px.Transparent(x, 0), x != 255) << x;
            EXPECT_EQ(px.Index(255, 0), 7);
            continue;
        }
        EXPECT_EQ(Rows(px), c.rows);
        EXPECT_EQ(host.debugLines, c.log);
        if (c.end >= 0) {
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(DecodeBlock, StartsTransparentWhateverTheLastBlockLeft) {
    RecordingHost host;
    TBlockPixels px;
    const std::string full = B({0, 4, 1, 2, 3, 4, 254, 0, 4, 5, 6, 7, 8, 255});
    DecodeBlockData(Bytes(full), 0, {4, 2, 1, 0, 0, 0}, px, host);
    ASSERT_EQ(Rows(px), (std::vector<std::string>{"1 2 3 4", "5 6 7 8"}));
    // A block that ends early, then one that is not decoded at all: no cell of the first.
    DecodeBlockData(Bytes(B({1, 1, 9, 255})), 0, {4, 2, 1, 0, 0, 0}, px, host);
    // Row 1 is the telling one: the data ends before reaching it, so a stale 5 6 7 8 would show
    // there.
    EXPECT_EQ(Rows(px), (std::vector<std::string>{". 9 . .", ". . . ."}));
    DecodeBlockData(Bytes(full), 0, {4, 2, 9, 0, 0, 0}, px, host);
    EXPECT_EQ(Rows(px), (std::vector<std::string>{". . . .", ". . . ."}));
    // A refused block leaves nothing either.
    DecodeBlockData(Bytes(full), 0, {4, 2, 1, 0, 0, 0}, px, host);
    // The bytes that decode at 4 x 2 are refused at this size, and px, filled just before, must
    // come back empty and not with the old picture.
    EXPECT_THROW(DecodeBlockData(Bytes(full), 0, {65535, 65535, 1, 0, 0, 0}, px, host), RangeError);
    EXPECT_EQ(px.width, 0);
    EXPECT_EQ(px.storedRows, 0);
}

TEST(DecodeBlock, DataStartsAtThePosition) {
    RecordingHost host;
    TBlockPixels px;
    const std::string data = B({99, 99, 0, 1, 42, 255});
    // The result is a position in the whole buffer, 2 + 4 = 6, not the number of bytes used.
    EXPECT_EQ(DecodeBlockData(Bytes(data), 2, {1, 1, 1, 0, 0, 0}, px, host), 6);
    EXPECT_EQ(px.Index(0, 0), 42);
}

TEST(DecodeBlock, CorruptDataStopsWithARangeError) {
    struct Bad {
        const char* name;
        std::string data;
        int width, height, encoding;
        int64_t pos = 0;
        int transparentIndex = 0;
    };
    // The last row has to end with 255 directly; a 254 before it already opens a row beyond the
    // height. Run limits follow the padded width: 9 cells exceed the 8 of width 5, a skip of 2
    // plus a run of 3 exceeds 4, and 69 means 5 cells at alpha 64, one more than the 4 of width 1.
    const Bad cases[] = {
        {"no data at all", B({}), 2, 2, 1},
        {"position past the end", B({0, 255}), 2, 2, 1, 5},
        {"negative position", B({0, 255}), 2, 2, 1, -1},
        {"run bytes past the end", B({0, 3, 1}), 4, 1, 1},
        {"pairs past the end", B({0, 2, 1, 2, 3}), 4, 1, 0},
        {"no end of image", B({0, 1, 5, 254, 0, 1, 5}), 4, 4, 1},
        {"end of row before end of image on the last row", B({0, 1, 5, 254, 255}), 4, 1, 1},
        {"the same with padding", B({0, 1, 5, 254, 255}), 5, 1, 1},
        {"more rows than the height", B({0, 1, 5, 254, 0, 1, 6, 255}), 4, 1, 1},
        {"one-byte run past the padded row", B({0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255}), 5, 1, 1},
        {"constant run past the padded row", B({2, 3, 255}), 4, 1, 8},
        {"alpha run past the padded row", B({0, 69, 1, 2, 3, 4, 5, 255}), 1, 1, 3},
        {"65535 x 65535 with two bytes behind it", B({0, 255}), 65535, 65535, 1},
        {"65535 wide, a few rows of end-of-row codes", B({254, 254, 254}), 65535, 200, 1},
        {"transparent index out of range", B({255}), 1, 1, 1, 0, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        TBlockPixels px;
        TDecodeRequest rq{c.width, c.height, c.encoding, 0, c.transparentIndex, 0};
        EXPECT_THROW(DecodeBlockData(Bytes(c.data), c.pos, rq, px, host), RangeError);
        // Nothing larger than what the data reached was allocated.
        EXPECT_LE(px.index.size(), static_cast<size_t>(px.Stride()) * 2);
    }
}

TEST(DecodeBlock, HugeBlockWithLittleDataAllocatesOnlyWhatItsDataReaches) {
    RecordingHost host;
    TBlockPixels px;
    // 4000 x 4000 pixels declared, one row of data: an early end of image.
    DecodeBlockData(Bytes(B({0, 1, 7, 255})), 0, {4000, 4000, 1, 0, 0, 0}, px, host);
    EXPECT_EQ(px.storedRows, 1);
    // One stored row of 4000 cells instead of the 16 million declared.
    EXPECT_EQ(px.index.size(), 4000u);
    EXPECT_EQ(px.Index(0, 0), 7);
    // Row 3999 has no bytes in the index plane, so the accessor itself must answer for rows that
    // were not stored.
    EXPECT_TRUE(px.Transparent(0, 3999));
}

TEST(DecodeBlock, EncodedPicturesDecodeBackForEveryCoding) {
    using test::EncodeBlock;
    using test::SpritePicture;
    struct Coding {
        int encoding;
        TBlockCoding coding;
    };
    const Coding codings[] = {{1, TBlockCoding::OneByte},
                              {3, TBlockCoding::OneByteAlpha},
                              {0, TBlockCoding::TwoByte},
                              {5, TBlockCoding::TwoByteAlpha},
                              {8, TBlockCoding::Constant}};
    // Width 61 is padded to 64, 300 is wider than a single skip can cross, and 8 has no padding.
    for (const auto& [w, h] : {std::pair{61, 40}, std::pair{300, 90}, std::pair{8, 8}}) {
        const auto pic = SpritePicture(w, h, static_cast<uint32_t>(w), true);
        for (const auto& c : codings) {
            // The selector matters to the two-byte codings; the others must give the same picture
            // for both values.
            for (int selector : {0, 1}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << " encoding " << c.encoding
                                                << " selector " << selector);
                ASSERT_EQ(CodingOfEncoding(c.encoding), c.coding);
                const std::string data = EncodeBlock(pic, c.coding);
                RecordingHost host;
                TBlockPixels px;
                // The decoder has to stop exactly behind the encoder's last byte, neither early
                // nor past it.
                EXPECT_EQ(
                    DecodeBlockData(Bytes(data), 0, {w, h, c.encoding, selector, 3, 4}, px, host),
                    static_cast<int64_t>(data.size()));
                EXPECT_TRUE(host.debugLines.empty());
                const bool alphaCoding = c.coding == TBlockCoding::OneByteAlpha ||
                                         c.coding == TBlockCoding::TwoByteAlpha;
                const bool twoByte =
                    c.coding == TBlockCoding::TwoByte || c.coding == TBlockCoding::TwoByteAlpha;
                // Counted and checked once, so a broken coding gives one failure instead of up to
                // 27,000 for the 300 x 90 picture.
                int mismatches = 0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < px.Stride(); ++x) {
                        if (x >= w) {
                            mismatches += !px.Transparent(x, y);
                            continue;
                        }
                        const size_t i = pic.At(x, y);
                        if (pic.transparent[i]) {
                            mismatches += !px.Transparent(x, y);
                            continue;
                        }
                        // 4 is the black index from the request, the one colour a constant run can
                        // draw. Selector 1 reads the first byte of each pair, and the remaining
                        // combinations give the picture's index.
                        const int v = c.coding == TBlockCoding::Constant ? 4
                                      : twoByte && selector == 1         ? pic.first[i]
                                                                         : pic.index[i];
                        // Codings without alpha must report 255. The others are compared exactly,
                        // so the picture's alpha has to be a level the run byte can carry: 0, 64,
                        // 128 or 192.
                        mismatches += px.Transparent(x, y) || px.Index(x, y) != v ||
                                      px.Alpha(x, y) != (alphaCoding ? pic.alpha[i] : 255);
                    }
                }
                EXPECT_EQ(mismatches, 0);
            }
        }
    }
}

TEST(DecodeBlock, RandomBytesNeverCrash) {
    // Whatever the bytes, a decode ends with a result or a RangeError, within the data.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string data(rng() % 64, '\0');
        for (auto& ch : data) {
            // Mostly small values and the row codes, so decodes get somewhere.
            const uint32_t r = rng() % 10;
            // Of ten draws, two on average give a row or image end, six a value from 0 to 5 and
            // two any byte. Evenly spread bytes would mostly ask for runs longer than the at most
            // 63 bytes of data.
            ch = static_cast<char>(r < 2 ? 254 + rng() % 2 : r < 8 ? rng() % 6 : rng() % 256);
        }
        // Two times in three the side is 0 to 11, so zero sizes occur and short data can fill a
        // picture; otherwise it goes up to 65535.
        const int w = static_cast<int>(rng() % 3 == 0 ? rng() % 65536 : rng() % 12);
        const int h = static_cast<int>(rng() % 3 == 0 ? rng() % 65536 : rng() % 12);
        // Values in braces are evaluated left to right, so the fixed seed gives the same requests
        // on each run.
        TDecodeRequest rq{w,
                          h,
                          static_cast<int>(rng() % 10),
                          static_cast<int>(rng() % 2),
                          static_cast<int>(rng() % 256),
                          static_cast<int>(rng() % 256)};
        RecordingHost host;
        TBlockPixels px;
        try {
            const int64_t end = DecodeBlockData(Bytes(data), 0, rq, px, host);
            EXPECT_LE(end, static_cast<int64_t>(data.size()));
        } catch (const RangeError&) {
        }
        EXPECT_LE(px.storedRows, std::max(h, 0));
        // These checks also run after a throw. A finished row costs at least its 254 byte, so the
        // data's length plus the row still open bounds the rows stored, whatever height was
        // declared.
        EXPECT_LE(static_cast<size_t>(px.storedRows), data.size() + 1);
        EXPECT_EQ(px.index.size(), static_cast<size_t>(px.storedRows) * px.Stride());
    }
}

}  // namespace
}  // namespace gw

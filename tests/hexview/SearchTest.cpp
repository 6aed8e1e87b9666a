#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "core/Errors.h"
#include "hexview/FindAll.h"
#include "hexview/SpanBytes.h"
#include "tests/hexview/HexTestSupport.h"

namespace gw {
namespace {

using namespace std::string_literals;
using test::Span;

// The search by the standard library.
int64_t NaiveFind(std::string_view data, std::string_view text, int64_t from, int64_t limit) {
    const size_t at = data.find(text, static_cast<size_t>(from));
    return at != std::string_view::npos && static_cast<int64_t>(at) < limit
               ? static_cast<int64_t>(at)
               : -1;
}

std::vector<int64_t> NaiveFindAll(std::string_view data, std::string_view text, int64_t skip) {
    std::vector<int64_t> hits;
    int64_t pos = 0;
    for (int64_t at; (at = NaiveFind(data, text, pos, static_cast<int64_t>(data.size()))) >= 0;) {
        hits.push_back(at);
        pos = at + skip;
    }
    return hits;
}

std::vector<int64_t> FindAllHits(std::string_view data, std::string_view text, int64_t skip) {
    std::vector<int64_t> hits;
    FindAll(
        Span(data), text, skip, [&](int64_t p) { hits.push_back(p); }, [](int64_t, int64_t) {});
    return hits;
}

TEST(FindText, LimitAndEndOfData) {
    const std::string data = "xxENTRYxxENTRYxxENT";
    struct Case {
        std::string text;
        int64_t from, limit, expected;
    };
    const Case cases[] = {
        {"ENTRY", 0, 19, 2},   {"ENTRY", 3, 19, 9},
        {"ENTRY", 2, 3, 2},     // only the start must lie below the limit
        {"ENTRY", 3, 9, -1},    // a match starting at the limit is not found
        {"ENTRY", 10, 19, -1},  // "ENT" at the end runs past the data: no match, no error
        {"ENTRY", 5, 5, -1},    // an empty range searches nothing
        {"ENTRY", 50, 20, -1}, {"x", 14, 19, 14},
        {"T", 18, 19, 18},     {"xxENTRYxxENTRYxxENTRY", 0, 19, -1},  // longer than what is left
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindText(Span(data), c.text, c.from, c.limit), c.expected)
            << c.text << " " << c.from << " " << c.limit;
}

TEST(FindText, ReadingOutsideTheDataIsARangeError) {
    const std::string data = "abcabc";
    EXPECT_THROW(FindText(Span(data), "c", -1, 6), RangeError);
    EXPECT_THROW(FindText(Span(data), "x", 0, 7), RangeError);  // the scan passes the end
    EXPECT_EQ(FindText(Span(data), "c", 0, 100), 2);  // a match before the end comes first
    EXPECT_THROW(FindText(Span(data), "", 0, 6), RangeError);
}

// Matches in front of, across and behind the 16-, 32- and 64-byte steps of the filtered scan,
// in data where the first and last bytes of the text occur often on their own.
TEST(FindText, AgreesWithAByteByByteSearch) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte('A', 'E');
    for (int round = 0; round < 200; ++round) {
        std::string data(static_cast<size_t>(rng() % 300), '\0');
        for (auto& c : data)
            c = static_cast<char>(byte(rng));
        std::string text(1 + rng() % 5, '\0');
        for (auto& c : text)
            c = static_cast<char>(byte(rng));
        const auto size = static_cast<int64_t>(data.size());
        const int64_t from = size ? static_cast<int64_t>(rng() % data.size()) : 0;
        const int64_t limit = from + static_cast<int64_t>(rng() % (size - from + 1));
        ASSERT_EQ(FindText(Span(data), text, from, limit), NaiveFind(data, text, from, limit))
            << data << " / " << text << " " << from << " " << limit;
    }
}

TEST(ReadInt32, SignRuleAndBounds) {
    EXPECT_EQ(ReadInt32(Span("\xFF\xFF\xFF\xFF"s), 0), -1);
    EXPECT_EQ(ReadInt32(Span("\xFF\xFF\xFF\x7F"s), 0), 2147483647);
    EXPECT_EQ(ReadInt32(Span("x\x01\x02\x03\x04"s), 1), 0x04030201);
    EXPECT_THROW(ReadInt32(Span("\x00\x00\x00\x80"s), 0), RangeError);
    for (int64_t pos : {int64_t{-1}, int64_t{2}, int64_t{1} << 40})
        EXPECT_THROW(ReadInt32(Span("abcde"), pos), RangeError) << pos;
}

TEST(FindAll, SmallDataAgreesWithRepeatedSearches) {
    const std::string data = "AAAAAxAAyAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    for (int64_t skip : {1, 2, 3, 20})
        EXPECT_EQ(FindAllHits(data, "AA", skip), NaiveFindAll(data, "AA", skip)) << skip;
}

// Data large enough to be searched in pieces by several threads: hits close to the piece
// borders, one less than the skip in front of a border with more just behind it, and runs of
// overlapping hits across a border.
TEST(FindAll, PiecesGiveTheResultOfOneSearch) {
    std::string data(3 * kFindAllPiece + 1000, '\0');
    std::mt19937 rng(3);
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const uint32_t r = rng();
        for (size_t k = 0; k < 4; ++k) {
            const auto b = static_cast<uint8_t>(r >> (8 * k));
            data[i + k] = static_cast<char>(b < 64 ? 'E' : b);  // 'E' one byte in four
        }
    }
    auto put = [&](int64_t at, std::string_view text) {
        data.replace(static_cast<size_t>(at), text.size(), text);
    };
    for (int64_t border : {kFindAllPiece, 2 * kFindAllPiece, 3 * kFindAllPiece}) {
        put(border - 7, "ENTRY");
        put(border + 3, "ENTRY");
        put(border + 13, "ENTRY");
        put(border + 30, "ENTRY");
    }
    put(2 * kFindAllPiece - 100, std::string(200, 'A'));
    put(3 * kFindAllPiece - 3, "ENTR");
    for (int64_t skip : {1, 2, 20}) {
        EXPECT_EQ(FindAllHits(data, "ENTRY", skip), NaiveFindAll(data, "ENTRY", skip)) << skip;
        EXPECT_EQ(FindAllHits(data, "AAA", skip), NaiveFindAll(data, "AAA", skip)) << skip;
    }
    // The odd start positions of a run of A's never meet the even ones of the piece's own
    // search: the piece behind the border is searched again to its end.
    put(kFindAllPiece - 1, std::string(5000, 'A'));
    EXPECT_EQ(FindAllHits(data, "AA", 2), NaiveFindAll(data, "AA", 2));
}

TEST(FindAll, ProgressAndErrorsComeOnTheCallingThread) {
    std::string data(3 * kFindAllPiece, '.');
    for (size_t i = 0; i < data.size(); i += 64)
        data[i] = 'E';
    std::vector<std::pair<int64_t, int64_t>> progress;
    int64_t hits = 0;
    FindAll(
        Span(data), "E.", 1 << 20, [&](int64_t) { ++hits; },
        [&](int64_t done, int64_t total) { progress.emplace_back(done, total); });
    EXPECT_EQ(hits, 3 * 4);
    ASSERT_EQ(progress.size(), 3u);
    const std::pair<int64_t, int64_t> last{3 * kFindAllPiece, 3 * kFindAllPiece};
    EXPECT_EQ(progress.back(), last);
    // A sink that fails (or a user who cancels) ends the search; the threads stop.
    int64_t seen = 0;
    EXPECT_THROW(FindAll(
                     Span(data), "E", 1,
                     [&](int64_t) {
                         if (++seen == 1000)
                             throw std::runtime_error("cancelled");
                     },
                     [](int64_t, int64_t) {}),
                 std::runtime_error);
    EXPECT_EQ(seen, 1000);
    EXPECT_THROW(FindAll(
                     Span(data), "E", 0, [](int64_t) {}, [](int64_t, int64_t) {}),
                 RangeError);
}

}  // namespace
}  // namespace gw

/*
 * Checks the low-level operations on a workspace's images and lists: reading numbers and text at a
 * position, searching forward and backward, loading files, writing output, and keeping block
 * references and item records in order. The reading tests put literal bytes into the container
 * image through a small fixture and pass image number 0 to the function under test. Where speed
 * makes the real code intricate, a slow, literal version of the same rule runs beside it on random
 * data, and both must agree on results, positions and errors. The generators have fixed seeds, so
 * a failing round comes back on the next run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/ContainerValues.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "session/Workspace.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

// A workspace whose container image holds exactly the given bytes.
struct ImageFixture {
    RecordingHost host;
    // Takes the host's address, so the host has to be declared first: members are built in this
    // order and destroyed in reverse, and the workspace goes while its host still exists.
    Workspace ws{&host};
    explicit ImageFixture(std::string_view bytes) {
        auto& img = ws.files.containerImage();
        img.SetLength(bytes.size());
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(img.Data(), bytes.data(), bytes.size());
        // No file is loaded here, so the size a load would record is set by hand. Searches with a
        // negative limit stop at this value and not at the image's length.
        ws.files.loadedSize = static_cast<int32_t>(bytes.size());
    }
};

// One and two bytes are read as unsigned, four as signed: FF FF gives 65535, but FF FF FF FF gives
// -1. The low byte comes first, so 34 12 is 0x1234.
TEST(ReadInt, WidthsAndSignRule) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        int width;
        int32_t expected;
    };
    const Case cases[] = {
        {"\xFF", 1, 255},
        {"\x34\x12", 2, 0x1234},
        {"\xFF\xFF", 2, 65535},
        {"\xFF\xFF\xFF\xFF", 4, -1},
        {"\xFF\xFF\xFF\x7F", 4, 2147483647},
        {"\x01\x02\x03\x04", 4, 0x04030201},
    };
    for (const auto& c : cases) {
        ImageFixture f(c.bytes);
        EXPECT_EQ(ReadInt(f.ws.files, 0, c.width, 0), c.expected) << c.width;
    }
    // The s suffix keeps the leading zero bytes; a plain literal would end at the first one and
    // leave the image empty. The bytes are the lowest int32, which is refused although it lies
    // inside the image.
    ImageFixture f("\x00\x00\x00\x80"s);
    EXPECT_THROW(ReadInt(f.ws.files, 0, 4, 0), RangeError);
    // This is -2, the first value below the accepted -1, so the two cases together pin the border.
    ImageFixture g("\xFE\xFF\xFF\xFF"s);
    EXPECT_THROW(ReadInt(g.ws.files, 0, 4, 0), RangeError);
}

TEST(ReadInt, OutsideTheImageIsARangeError) {
    ImageFixture f("abcd");
    // Four bytes fit into "abcd" at position 0 only; at 1 the last one would be at index 4. The
    // position 1 << 40 has zero in its low 32 bits, so code that cut it to an int32 would read at
    // 0 and not throw.
    for (int64_t pos : {int64_t{-1}, int64_t{1}, int64_t{4}, int64_t{1} << 40})
        EXPECT_THROW(ReadInt(f.ws.files, 0, 4, pos), RangeError);
    // Position 4 is one past the last byte; the read at 3 further down is the last one allowed.
    EXPECT_THROW(ReadInt(f.ws.files, 0, 1, 4), RangeError);
    EXPECT_THROW(ReadSingle(f.ws.files, 0, 2), RangeError);
    EXPECT_EQ(ReadInt(f.ws.files, 0, 1, 3), 'd');
    EXPECT_THROW(ReadInt(f.ws.files, 2, 1, 0), RangeError);  // sideImage is empty
}

TEST(ReadSingle, LittleEndianIeee) {
    // The length is given because the text begins with zero bytes. Low byte first they form
    // 0x3F800000, which is 1.0.
    ImageFixture f(std::string("\x00\x00\x80\x3F", 4));
    EXPECT_FLOAT_EQ(ReadSingle(f.ws.files, 0, 0), 1.0f);
}

TEST(FindTextForward, LimitAppliesToTheStartOnly) {
    //                 0123456789
    ImageFixture f("xxTITLExxx");
    int32_t pos = 0;
    // The match starts at 2 and runs to 6, well past the limit of 3: the limit bounds where a
    // match may begin, not where it ends.
    EXPECT_TRUE(FindTextForward(f.ws.files, 0, 3, "TITLE", pos));  // starts at limit - 1
    EXPECT_EQ(pos, 2);
    pos = 0;
    EXPECT_FALSE(FindTextForward(f.ws.files, 0, 2, "TITLE", pos));  // starts at the limit
    EXPECT_EQ(pos, 0);
    pos = 3;
    // The only match starts at 2, in front of the start position, so nothing is found, and pos
    // must still hold 3 and not the place where the search gave up.
    EXPECT_FALSE(FindTextForward(f.ws.files, 0, -1, "TITLE", pos));  // default limit, restored
    EXPECT_EQ(pos, 3);
    pos = 0;
    EXPECT_FALSE(FindTextForward(f.ws.files, 0, -1, "TITLF", pos));
}

TEST(FindTextForward, CaseSensitiveFirstOfManyCandidates) {
    // Three places look promising before the real match: "TIT" at 0 breaks off at its fourth
    // letter, "title" at 3 differs in case, and "TITL" at 8 fails only at its last letter. The
    // full text begins at 12.
    ImageFixture f("TITtitleTITLTITLE");
    int32_t pos = 0;
    ASSERT_TRUE(FindTextForward(f.ws.files, 0, -1, "TITLE", pos));
    EXPECT_EQ(pos, 12);
}

TEST(FindTextForward, NeverReadsOutsideTheImage) {
    // "TIT" at 3 matches up to the last byte, so the comparison has to go on at index 6, which
    // does not exist. That is an error and not a miss.
    ImageFixture f("abcTIT");
    int32_t pos = 0;
    // A match cut by the end of the image, and a limit beyond it, are range errors.
    EXPECT_THROW(FindTextForward(f.ws.files, 0, -1, "TITLE", pos), RangeError);
    pos = 0;
    // Nothing in the six bytes matches, so the search goes on towards 100 and fails at index 6.
    EXPECT_THROW(FindTextForward(f.ws.files, 0, 100, "zz", pos), RangeError);
    pos = -5;
    EXPECT_THROW(FindTextForward(f.ws.files, 0, 3, "a", pos), RangeError);
}

// The search read literally byte by byte: a read outside the image is an error.
bool ReferenceFind(const std::string& image, int32_t loaded, int64_t limit, std::string_view text,
                   int32_t& pos) {
    // A negative limit stands for the loaded size, which may be smaller than the image.
    if (limit < 0)
        limit = loaded;
    const auto len = static_cast<int64_t>(image.size());
    for (int64_t p = pos; p < limit; ++p) {
        // Checked when a position is reached and not up front: a match found earlier still counts,
        // even if the start limit lies beyond the image.
        if (p < 0 || p >= len)
            throw RangeError("outside");
        bool match = image[static_cast<size_t>(p)] == text[0];
        for (size_t i = 1; match && i < text.size(); ++i) {
            // Reached only while all bytes so far agree. Text that differs before the edge is thus
            // a plain miss, and only a match cut off by the edge is an error.
            if (p + static_cast<int64_t>(i) >= len)
                throw RangeError("outside");
            match = image[static_cast<size_t>(p) + i] == text[i];
        }
        if (match) {
            // The one place that writes pos: after a miss or an error the caller still has its
            // start position.
            pos = static_cast<int32_t>(p);
            return true;
        }
    }
    return false;
}

// Results, positions and errors of the fast search against the literal one, on random images
// with many near-matches, limits and starts inside, at and beyond the image.
TEST(FindTextForward, SameResultsAsAByteByByteScan) {
    std::mt19937 rng(7);
    // The length of 8 keeps the zero byte in the alphabet. With so few letters, most of them from
    // the texts searched for, partial matches are frequent.
    const std::string alphabet("ENTRYXS\0", 8);
    // Every length class the candidate check has: 1, 2, 3, 4 .. 8, 9 .. 16, longer.
    const char* needles[] = {
        "ENTRY",         "TEXTURES",        "NT", "ENTRYENTRYENTRYENTRY", "E", "ENY", "ENTRYENTRY",
        "SENTRYXENTRYS", "ENTRYXSENTRYXSEN"};
    Workspace ws;
    for (int round = 0; round < 3000; ++round) {
        const size_t len = 1 + rng() % 120;
        std::string bytes(len, '\0');
        for (char& c : bytes)
            c = alphabet[rng() % alphabet.size()];
        // Replacing zero characters inserts the word and makes the string five longer; the resize
        // below cuts it back, which may also cut the word at the end of the image.
        if (rng() % 4 == 0)
            bytes.replace(rng() % len, 0, "ENTRY");  // full matches
        bytes.resize(len);
        ws.files.containerImage().SetLength(len);
        std::memcpy(ws.files.containerImage().Data(), bytes.data(), len);
        // Up to three bytes less than the image but at least 1, so that the default limit and the
        // image's end differ in many rounds.
        ws.files.loadedSize = static_cast<int32_t>(len - rng() % std::min<size_t>(len, 4));
        const std::string_view text = needles[rng() % std::size(needles)];
        // From -2 to 27 past the image's end, with the negative values asking for the default
        // limit. The start below runs from -3 to 2 past the end.
        const int64_t limit = static_cast<int64_t>(rng() % (len + 30)) - 2;
        const int32_t start = static_cast<int32_t>(rng() % (len + 6)) - 3;
        // Turns a search into one string, so that found, missed and failed runs compare alike. The
        // position is part of it even after an error, which also checks that a failing search
        // leaves pos alone.
        auto run = [&](auto find) {
            int32_t pos = start;
            try {
                const bool found = find(pos);
                return std::to_string(found) + " " + std::to_string(pos);
            } catch (const RangeError&) {
                return "error " + std::to_string(pos);
            }
        };
        ASSERT_EQ(run([&](int32_t& pos) { return FindTextForward(ws.files, 0, limit, text, pos); }),
                  run([&](int32_t& pos) {
                      return ReferenceFind(bytes, ws.files.loadedSize, limit, text, pos);
                  }))
            << "bytes " << ::testing::PrintToString(bytes) << " text " << text << " start " << start
            << " limit " << limit << " loaded " << ws.files.loadedSize;
    }
}

// A copy of the text with any one byte between its first and last changed is passed over, at
// every place in the 32- and 16-byte steps and behind them.
TEST(FindTextForward, PassesNearMissesThatDifferInOneInnerByte) {
    for (const std::string text :
         {"ENY", "ENTRY", "TEXTURES", "ENTRYENTRY", "ENTRYXSENTRYXSEN", "ENTRYENTRYENTRYENTRY"}) {
        // The first and last letters stay as they are, so a check of the two ends alone would take
        // the altered copy for a match.
        for (size_t inner = 1; inner + 1 < text.size(); ++inner) {
            std::string missed = text;
            missed[inner] = 'x';
            for (size_t at = 0; at < 40; ++at) {
                // The true text follows one dot after the altered copy. For "ENY" at 0 the image
                // is "ExY.ENY..", and the match is at 0 + 3 + 1 = 4. The dots at the end keep it
                // off the image's edge.
                const std::string bytes = std::string(at, '.') + missed + "." + text + "..";
                ImageFixture f(bytes);
                int32_t pos = 0;
                ASSERT_TRUE(FindTextForward(f.ws.files, 0, -1, text, pos));
                EXPECT_EQ(pos, static_cast<int32_t>(at + missed.size() + 1))
                    << text << " changed at " << inner << ", placed at " << at;
            }
        }
    }
}

// A header's reads with one check give what the checked reads give: the same values where the
// header lies in the image, and the same error for the first value outside it or for an int32
// the container never holds.
TEST(ContainerHeader, SameValuesAndErrorsAsCheckedReads) {
    using namespace std::string_literals;
    std::string bytes(40, '\0');
    // Fourteen bytes that land at 20 to 33: the int32 values -1 and 42, the single 1.0 and the
    // word 0x1234. The checks at the end read them at offsets 0, 4, 8 and 12.
    const std::string values = "\xff\xff\xff\xff\x2a\x00\x00\x00\x00\x00\x80\x3f\x34\x12"s;
    bytes.replace(20, values.size(), values);
    bytes.replace(36, 4, "\x00\x00\x00\x80"s);  // an int32 below -1
    ImageFixture f(bytes);
    const TFileImages& files = f.ws.files;
    // Gives the value as text, or the error with its message, so the two ways of reading have to
    // agree on the wording of an error too.
    auto outcome = [](auto read) {
        try {
            return std::to_string(read());
        } catch (const RangeError& e) {
            return std::string("error: ") + e.what();
        }
    };
    struct Case {
        int64_t pos, bytes;
    };
    // Wholly inside; running past the end; starting in front of the image.
    for (const Case c : {Case{20, 20}, Case{20, 24}, Case{-2, 30}}) {
        // Built outside the guarded reads: a header that reaches past the image must not throw
        // here, only when a value outside is read.
        const container::THeader h(files, c.pos, c.bytes);
        // Steps of 2 also read values across field borders, and the condition keeps four bytes
        // inside the header's stated size. With the header at 20 and 24 bytes long, offset 18
        // reads at 38: the word still fits into the 40 bytes, while the int32 does not.
        for (int64_t off = 0; off + 4 <= c.bytes; off += 2) {
            const int64_t at = c.pos + off;
            SCOPED_TRACE("header at " + std::to_string(c.pos) + ", offset " + std::to_string(off));
            EXPECT_EQ(outcome([&] { return h.Int(off); }),
                      outcome([&] { return container::Int(files, at); }));
            EXPECT_EQ(outcome([&] { return h.Word(off); }),
                      outcome([&] { return container::Word(files, at); }));
            EXPECT_EQ(outcome([&] { return h.Byte(off); }),
                      outcome([&] { return container::Byte(files, at); }));
            EXPECT_EQ(outcome([&] { return h.Single(off); }),
                      outcome([&] { return container::Single(files, at); }));
        }
    }
    EXPECT_EQ(container::THeader(files, 20, 20).Int(0), -1);
    EXPECT_EQ(container::THeader(files, 20, 20).Int(4), 42);
    EXPECT_EQ(container::THeader(files, 20, 20).Single(8), 1.0f);
    EXPECT_EQ(container::THeader(files, 20, 20).Word(12), 0x1234);
    // Offset 16 is position 36, where the int32 below -1 was placed: the header covers it, yet the
    // value is refused.
    EXPECT_THROW(container::THeader(files, 20, 20).Int(16), RangeError);
}

// The ENTRY search behind the last item, split into pieces that several threads scan at once,
// finds what a plain scan finds: the first "ENTRY" and the "TEXTURES" in front of it, also where
// tags straddle the borders of the pieces or lie in several pieces, and with near misses
// ("ENTRX", "TEXTURE_").
TEST(ScanForEntryInParts, SameResultAsAPlainScan) {
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        std::string bytes(64 + rng() % 600, '\0');
        for (char& c : bytes)
            c = "ETSYX\0"[rng() % 6];
        // Up to five tags are laid over the random letters and may overwrite one another. Each is
        // at most eight characters and starts at least nine before the end, so the length stays
        // the same.
        for (int t = static_cast<int>(rng() % 6); t > 0; --t) {
            const char* tag = std::array{"ENTRY", "TEXTURES", "ENTRX", "TEXTURE_"}[rng() % 4];
            bytes.replace(rng() % (bytes.size() - 8), std::strlen(tag), tag);
        }
        // The last start tried is size - 8, where the eight letters of "TEXTURES" just fit.
        const int64_t end = static_cast<int64_t>(bytes.size()) - 7;
        const int64_t from = rng() % 16;
        std::vector<int32_t> expectedHits;
        int64_t expected = -1;
        // Ends at the first "ENTRY", so a "TEXTURES" behind it is not collected. Pieces scanned
        // ahead of that point must have their hits dropped to give the same list.
        for (int64_t q = from; q < end && expected < 0; ++q)
            if (bytes.compare(static_cast<size_t>(q), 5, "ENTRY") == 0)
                expected = q;
            else if (bytes.compare(static_cast<size_t>(q), 8, "TEXTURES") == 0)
                expectedHits.push_back(static_cast<int32_t>(q));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        for (int64_t parts = 1; parts <= 4; ++parts)
            for (const int64_t pieces : {0, 5, 13}) {
                // Fresh for each split and compared in order: the hits must come out ascending,
                // whichever piece is finished first.
                std::vector<int32_t> hits;
                EXPECT_EQ(ScanForEntryInParts(data, from, end, parts, hits, pieces), expected)
                    << "round " << round << ", " << parts << " parts, " << pieces << " pieces";
                EXPECT_EQ(hits, expectedHits)
                    << "round " << round << ", " << parts << " parts, " << pieces << " pieces";
            }
    }
}

TEST(FindTextBackward, PositionZeroIsNeverTested) {
    // The text is passed reversed, its first letter being matched at the position and the rest
    // below it. A hit therefore reports the index of the text's last letter: 10 for the second
    // "TITLE", 4 for the first.
    ImageFixture f("TITLE.TITLE");
    int32_t pos = 10;
    ASSERT_TRUE(FindTextBackward(f.ws.files, 0, "ELTIT", pos));  // ends at the start position
    EXPECT_EQ(pos, 10);
    pos = 9;
    // From 9 the second "TITLE" can no longer match, as its last letter is at 10. The match ending
    // at 4 reads down to index 0, which is allowed: 0 is excluded only as the place where a match
    // ends.
    ASSERT_TRUE(FindTextBackward(f.ws.files, 0, "ELTIT", pos));
    EXPECT_EQ(pos, 4);
    ImageFixture g("X.....");
    pos = 5;
    EXPECT_FALSE(FindTextBackward(g.ws.files, 0, "X", pos));  // a text ending at 0 is never found
    EXPECT_EQ(pos, 5);
    // "E" at 1 and "L" at 0 agree, and "T" would be needed at -1. Unlike the forward search at the
    // image's end, this is a miss and not an error.
    ImageFixture h("LE....");
    pos = 5;
    EXPECT_FALSE(FindTextBackward(h.ws.files, 0, "ELT", pos));  // would reach below 0
    // A start outside the six bytes is an error, though, even for a single letter.
    pos = 50;
    EXPECT_THROW(FindTextBackward(h.ws.files, 0, "E", pos), RangeError);
}

TEST(ReadZString, StopsAtZeroAndChecksTheEnd) {
    // The explicit length keeps the zero in the middle. Reading at the zero itself gives an empty
    // text, while "cd" at 3 has no zero before the image ends and is refused.
    ImageFixture f(std::string("ab\0cd", 5));
    EXPECT_EQ(ReadZString(f.ws.files, 0), "ab");
    EXPECT_EQ(ReadZString(f.ws.files, 2), "");
    EXPECT_THROW(ReadZString(f.ws.files, 3), RangeError);
}

// The flag chooses spaces over zeros. Zeros go in front of the finished text, sign included, so -7
// in four places becomes "00-7". A text longer than the width is kept whole.
TEST(Pad, NumbersAndTexts) {
    EXPECT_EQ(PadNumber(42, 5, true), "   42");
    EXPECT_EQ(PadNumber(42, 5, false), "00042");
    EXPECT_EQ(PadNumber(123456, 3, true), "123456");
    EXPECT_EQ(PadNumber(-7, 4, false), "00-7");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadLeft("abcdef", 4), "abcdef");
}

TEST(LoadFileImage, GrowsNeverShrinksAndKeepsReadOnly) {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    test::WriteFile(dir / "big", std::string(1000, 'B'));
    test::WriteFile(dir / "small", std::string(10, 's'));
    ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, dir / "big"));
    EXPECT_EQ(ws.files.containerSize, 1000);
    std::filesystem::permissions(dir / "small", std::filesystem::perms::owner_read);
    // The shorter file goes over the front of the longer one and the image keeps its 1001 bytes.
    // Old bytes remain behind the new ones, so loadedSize, not the image's length, tells where the
    // file ends.
    ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, dir / "small"));
    EXPECT_EQ(ws.files.loadedSize, 10);
    EXPECT_EQ(ws.files.containerImage().Length(), 1001u);
    EXPECT_EQ(ws.files.containerImage().Data()[9], 's');
    EXPECT_EQ(ws.files.containerImage().Data()[11], 'B');
    EXPECT_EQ(ws.files.containerImage().Data()[999], 'B');
    // The image is one byte longer than the 1000-byte file, and that extra byte is zero.
    EXPECT_EQ(ws.files.containerImage().Data()[1000], 0);
    const auto perms = std::filesystem::status(dir / "small").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);

    // Sends the next load to the side image, which is sized on its own: 10 bytes of file and one
    // more.
    ws.files.activeImage = 2;
    ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, dir / "small"));
    EXPECT_EQ(ws.files.sideImage().Length(), 11u);
    EXPECT_EQ(ws.files.containerSize, 10);  // only container loads set it
}

TEST(LoadFileImage, MissingFileShowsLine498) {
    RecordingHost host;
    Workspace ws{&host};
    // Index 498 must exist before the message is put there. A missing file is reported through the
    // host with this text and a false result, where a file of the wrong kind throws.
    ws.texts.MainStrings.assign(500, "");
    ws.texts.MainStrings[498] = "Datei nicht gefunden";
    EXPECT_FALSE(LoadFileImage(ws.files, ws.Host(), ws.texts, "/nonexistent/x.dat"));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Datei nicht gefunden"});
    EXPECT_EQ(ws.files.containerImage().Length(), 0u);
}

// Records every change of a file's attributes (mode, owner, times set) in a folder.
class AttributeWatch {
  public:
    // Non-blocking, because Changed() reads until the queue is empty and would otherwise wait
    // there for an event that never comes.
    explicit AttributeWatch(const std::filesystem::path& dir)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_ATTRIB) < 0)
            throw std::runtime_error("inotify");
    }
    ~AttributeWatch() { ::close(fd_); }
    // The names whose attributes changed since the last call.
    std::vector<std::string> Changed() {
        std::vector<std::string> names;
        // The buffer is read as inotify_event records, hence the alignment. It has room for a
        // record with the longest possible name, without which a read could fail.
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
            for (ssize_t p = 0; p < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + p);
                // A length of zero means the event concerns the watched folder itself, which is
                // listed under an empty name.
                names.emplace_back(e->len ? e->name : "");
                // Records vary in size: the header is followed by len bytes of name and padding,
                // and one read may deliver several.
                p += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return names;
    }

  private:
    int fd_;
};

// Only regular files are read: anything else is refused at once with a message that says what
// it is, before an open or a read can wait for a writer. No input's mode is changed, neither
// a read-only file's nor a refused one's.
TEST(LoadFileImage, RefusesWhatIsNotARegularFileAndNeverChangesAMode) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo-rw").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "folder");
    // The link must be judged by what it points to, or the load would open the pipe behind it and
    // wait.
    std::filesystem::create_symlink(dir / "fifo", dir / "link-to-fifo");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (dir / "socket").string();
    // sun_path is a small fixed array, and the strict comparison leaves room for the closing zero
    // copied below.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    // Binding alone creates the socket's entry in the folder; nobody needs to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    test::WriteFile(dir / "readonly", "0123456789");
    ASSERT_EQ(::chmod((dir / "readonly").c_str(), 0444), 0);

    struct Case {
        std::filesystem::path path;
        const char* message;  // empty: loads
    };
    const Case cases[] = {
        {dir / "fifo", "is a FIFO (named pipe), not a regular file"},
        {dir / "fifo-rw", "is a FIFO (named pipe), not a regular file"},
        {dir / "link-to-fifo", "is a FIFO (named pipe), not a regular file"},
        {dir / "folder", "is a directory, not a regular file"},
        {dir / "socket", "is a socket, not a regular file"},
        {"/dev/null", "is a character device, not a regular file"},
        {dir / "readonly", ""},
    };
    // Started after the files are set up, so the chmod above is not taken for a change made by a
    // load.
    AttributeWatch watch(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // New for each case, so that a loadedSize of 0 after a refusal is not hidden by an earlier
        // load.
        RecordingHost host;
        Workspace ws{&host};
        const auto before = std::filesystem::status(c.path).permissions();
        if (*c.message == '\0') {
            ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, c.path));
            EXPECT_EQ(ws.files.loadedSize, 10);
        } else {
            try {
                LoadFileImage(ws.files, ws.Host(), ws.texts, c.path);
                ADD_FAILURE() << "loaded";
            } catch (const FileError& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
                // The message has to name the path that was asked for: for the link that is the
                // link, not the pipe behind it.
                EXPECT_THAT(e.what(), ::testing::HasSubstr(c.path.string()));
            }
            EXPECT_EQ(ws.files.loadedSize, 0);
        }
        EXPECT_EQ(std::filesystem::status(c.path).permissions(), before);
        // Comparing modes would miss one that was changed and then restored; the watch reports
        // that as well. Taking the events after each case ties them to the right file. /dev/null
        // is outside the watched folder, so for it only the comparison above applies.
        EXPECT_EQ(watch.Changed(), std::vector<std::string>{});
    }
    ::close(sock);
}

TEST(WritePrimitives, LittleEndianGrowthAndOverflow) {
    Workspace ws;
    ws.files.outputImage().SetLength(1001);
    WriteInt32(ws.files, 0x01020304);  // highest index 1000 - 1000 is not below 0: no growth
    EXPECT_EQ(ws.files.outputImage().Length(), 1001u);
    ws.files.outputImage().SetLength(1000);
    // Goes back to the start, so that the bytes compared below begin with the write that makes the
    // image grow.
    ws.files.writePos = 0;
    WriteInt32(ws.files, 0x01020304);  // highest index 999 - 1000 < 0: grows to 100999
    EXPECT_EQ(ws.files.outputImage().Length(), 100999u);
    WriteInt16(ws.files, 0xBEEF);
    WriteByte(ws.files, 7);
    WriteSingle(ws.files, 1.0f);
    WriteText(ws.files, "AB");
    WriteFill(ws.files, 0x55, 3);
    // A negative count writes nothing and does not move the position back, as the total of 16
    // shows.
    WriteFill(ws.files, 0x66, -2);
    // Split in two because "A" and "B" are hex digits and would be taken into the \x3F before
    // them. The length is given because of the zeros: 4 + 2 + 1 + 4 + 2 + 3 = 16.
    const std::string expected(
        "\x04\x03\x02\x01\xEF\xBE\x07\x00\x00\x80\x3F"
        "AB\x55\x55\x55",
        16);
    EXPECT_EQ(ws.files.writePos, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ws.files.outputImage().Data()), 16),
              expected);

    TFileImages small;
    small.outputImage().SetLength(4);
    // Four bytes fill the image exactly. The next byte is refused, and the position must stay at 4
    // and not count a byte that was never stored.
    WriteFill(small, 1, 4);  // fills never grow
    EXPECT_THROW(WriteByte(small, 1), RangeError);
    EXPECT_EQ(small.writePos, 4);

    TFileImages reserve;
    reserve.outputImage().SetLength(10);
    // The new length is 50000 above the 1000 asked for.
    ReserveOutput(reserve, 1000);
    EXPECT_EQ(reserve.outputImage().Length(), 51000u);
}

TEST(PatchInt32, NegativeLogsAndWritesNothing) {
    RecordingHost host;
    Workspace ws{&host};
    ws.files.outputImage().SetLength(16);
    PatchInt32(ws.files, ws.Host(), -1, 8);
    EXPECT_EQ(host.debugLines, std::vector<std::string>{"Fehler Modify at 8, -1"});
    EXPECT_EQ(ws.files.outputImage().Data()[8], 0);
    // Stored low byte first at 8 to 11. A patch goes to the given position and leaves writePos
    // alone, so writing can go on where it was.
    PatchInt32(ws.files, ws.Host(), 0x11223344, 8);
    EXPECT_EQ(ws.files.outputImage().Data()[8], 0x44);
    EXPECT_EQ(ws.files.outputImage().Data()[11], 0x11);
    EXPECT_EQ(ws.files.writePos, 0);
    // Four bytes from 13 would need index 16, one past the end.
    EXPECT_THROW(PatchInt32(ws.files, ws.Host(), 1, 13), RangeError);
}

TEST(InsertBlockRef, OrderingRule) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> inserts;  // key, item id
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    // Equal keys usually end up newest first, since a new entry goes right behind the last smaller
    // key: 'c' lands behind 4 and in front of 'b' and 'a'. With no smaller key in the list it goes
    // behind the first entry, so in the third case 'a' stays in front and 'c' comes before 'b'.
    const Case cases[] = {
        {{{5, 'a'}, {3, 0}, {5, 'b'}, {4, 0}, {5, 'c'}},
         {{3, 0}, {4, 0}, {5, 'c'}, {5, 'b'}, {5, 'a'}}},
        {{{5, 'a'}, {5, 'b'}}, {{5, 'a'}, {5, 'b'}}},
        {{{5, 'a'}, {5, 'b'}, {5, 'c'}}, {{5, 'a'}, {5, 'c'}, {5, 'b'}}},
        {{{1, 0}, {9, 'a'}, {9, 'b'}}, {{1, 0}, {9, 'b'}, {9, 'a'}}},
    };
    for (const auto& c : cases) {
        Workspace ws;
        for (auto [key, id] : c.inserts)
            InsertBlockRef(ws.container, 1, key, id);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const auto& r : ws.container.BlockRefList[1].Entries())
            got.emplace_back(r.key, r.itemId);
        EXPECT_EQ(got, c.expected);
    }
}

// The insertion rule applied literally to a plain list, against random key sequences.
TEST(InsertBlockRef, MatchesTheRuleAppliedStepByStep) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<TBlockRef> naive;
        TBlockRefList list;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            // Only six keys for up to 39 entries, so duplicates are frequent. The item id is the
            // number of the insertion, which shows the order among equal keys.
            const int32_t key = static_cast<int32_t>(rng() % 6);
            list.Insert(key, i);
            if (naive.empty() || key < naive.front().key) {
                naive.insert(naive.begin(), {key, i});
                continue;
            }
            size_t after = 0;  // behind the last entry with a smaller key, else the first entry
            // Runs to the end without a break; the list is sorted, so the last hit is the last
            // smaller key. If there is none, the index stays 0 and the entry goes to place 1.
            for (size_t k = 0; k < naive.size(); ++k)
                if (naive[k].key < key)
                    after = k;
            naive.insert(naive.begin() + static_cast<std::ptrdiff_t>(after) + 1, {key, i});
        }
        const auto got = list.Entries();
        ASSERT_EQ(got.size(), naive.size());
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].key, naive[k].key) << round << " " << k;
            ASSERT_EQ(got[k].itemId, naive[k].itemId) << round << " " << k;
        }
    }
}

TEST(ItemRecords, SelectByIdAndFree) {
    Workspace ws;
    // The id 7 occurs twice, and selecting it has to give the first record in the list.
    for (int id : {7, 9, 7}) {
        ws.container.itemList.push_back(NewItemRecord());
        ws.container.itemList.back()->entry.id = id;
    }
    SelectItemById(ws.container, 7);
    EXPECT_EQ(ws.container.currentItem, ws.container.itemList[0].get());
    // An unknown id clears the selection; keeping the old record would let the caller go on with
    // the wrong item.
    SelectItemById(ws.container, 8);
    EXPECT_EQ(ws.container.currentItem, nullptr);
    // Selects a record again so that there is a pointer to reset: the list owns the records, and
    // currentItem would otherwise point to freed memory.
    SelectItemById(ws.container, 9);
    FreeItemRecords(ws.container);
    EXPECT_TRUE(ws.container.itemList.empty());
    EXPECT_EQ(ws.container.currentItem, nullptr);
}

}  // namespace
}  // namespace gw

// Writes the seed corpus and the dictionary of every fuzz target's seed set, built with the
// tests' fixture builders:
//   OUTDIR/container/  containers: sprites in every coding, every chunk kind, block-count
//                      faults, items without graphics, generated pixel data, an empty one
//   OUTDIR/block/      single blocks of every encoding and both selectors
//   OUTDIR/bgruppen/   BGruppen.dat as the writer makes it: originals, cleared and edited data
//   OUTDIR/settings/   Gildwerk.ini as the program writes it, and hand-written variants
//   OUTDIR/hex/        files with the settings of the hex listings: containers, short texts
//   OUTDIR/SET.dict    the words of each set, for libFuzzer's -dict
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Settings.h"
#include "core/TextLists.h"
#include "fuzz/FuzzSupport.h"
#include "session/Workspace.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::BlockSpec;
using test::ContainerBuilder;
using test::GroupSpec;
using test::HouseSpec;
using test::ItemSpec;

// One seed set under the output root: a directory of seed files and, beside it, the dictionary.
// Add writes its file at once, while Word only gathers, so WriteDictionary has to come after the
// last Word. The std::set drops duplicates and sorts, which makes the dictionary independent of
// the order of the calls.
class SeedSet {
  public:
    SeedSet(const fs::path& root, const std::string& name)
        : dir_(root / name), dict_(root / (name + ".dict")) {
        fs::create_directories(dir_);
    }
    void WriteDictionary() const {
        std::string text;
        for (const std::string& word : words_)
            text += Quoted(word) + "\n";
        test::WriteFile(dict_, text);
    }
    void Add(const std::string& name, const std::string& bytes) {
        test::WriteFile(dir_ / name, bytes);
    }
    // Empty words and words of more than 64 bytes are dropped without a message, so callers may
    // pass on whatever they split off.
    void Word(const std::string& word) {
        if (!word.empty() && word.size() <= 64)
            words_.insert(word);
    }

  private:
    // A dictionary entry: printable bytes as they are, the others as \xNN.
    static std::string Quoted(const std::string& word) {
        std::string out = "\"";
        // The byte is taken as unsigned because a negative char would be sign-extended for %02X:
        // 0xC3 would print as FFFFFFC3 and be cut to \xFF in the five-byte buffer.
        for (unsigned char c : word) {
            // The quote and the backslash are escaped too, since bare they would end the entry or
            // start an escape. A CR LF pair comes out as \x0D\x0A.
            if (c == '"' || c == '\\' || c < 32 || c > 126) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    }
    fs::path dir_;
    fs::path dict_;
    std::set<std::string> words_;
};

// --- Containers ------------------------------------------------------------------------------

// The built container, one byte longer when needed to give it the wanted length parity (the
// fuzz target opens inputs of odd length with AutoCheck off).
std::string WithParity(ContainerBuilder b, bool odd) {
    // The builder is taken by value, so the byte added below stays out of the caller's copy and
    // both parities can be made from one builder.
    std::string bytes = b.Build();
    // A builder without items has nothing to carry the extra byte and comes back as built,
    // whatever its parity.
    if ((bytes.size() % 2 == 1) != odd && !b.items.empty()) {
        b.items.back().trailing += '\0';
        bytes = b.Build();
    }
    return bytes;
}

// The block name whose last two letters give the encoding code.
const char* BlockName(int encoding) {
    // The index is the encoding number and is not checked, so it has to lie in 0 to 9.
    static const char* const names[] = {"BSH____Z",  "BSH____H",  "BSH____V",  "BSH____xH",
                                        "BSH____xV", "BSH____AZ", "BSH____xZ", "BSH____xM",
                                        "BSH____xA", "BSH____Q"};
    return names[encoding];
}

BlockSpec CodedBlock(int encoding, int w, int h, uint32_t seed, uint16_t slot = 0) {
    BlockSpec b;
    b.name = BlockName(encoding);
    b.width = static_cast<uint16_t>(w);
    b.height = static_cast<uint16_t>(h);
    b.paletteSlot = slot;
    const TBlockCoding coding = CodingOfEncoding(encoding);
    // A coding that is not decoded gives nothing to encode a picture with, so pixels stays as
    // BlockSpec sets it up.
    if (coding != TBlockCoding::NotDecoded) {
        const bool alpha =
            coding == TBlockCoding::OneByteAlpha || coding == TBlockCoding::TwoByteAlpha;
        b.pixels = test::EncodeBlock(test::SpritePicture(w, h, seed, alpha), coding);
    }
    return b;
}

// Fills three zoom levels with one block per encoding, in the order given. Block i is 3 * i pixels
// wider than w and gets seed + i, so blocks of equal encoding still differ. Each level halves the
// size, but not below 2: with w 9 and h 7, block 1 is 12 x 7, then 6 x 3, then 3 x 2.
GroupSpec Group(std::vector<int> encodings, int w, int h, uint32_t seed, const char* title) {
    GroupSpec g;
    g.gfxName = title;
    g.title = title;
    for (int z = 0; z < 3; ++z) {
        g.zoom[static_cast<size_t>(z)].blocks.clear();
        for (size_t i = 0; i < encodings.size(); ++i)
            g.zoom[static_cast<size_t>(z)].blocks.push_back(
                CodedBlock(encodings[i], std::max(2, (w + 3 * static_cast<int>(i)) >> z),
                           std::max(2, h >> z), seed + static_cast<uint32_t>(i)));
    }
    return g;
}

// A single item with sample chunks of kinds 1 to 22 and all three groups. In the normal group
// block i has encoding i; shadow and effects repeat an encoding within the group.
ContainerBuilder EveryCoding() {
    ContainerBuilder b;
    b.AddTable(test::RampTable(1, "erste"));
    b.AddTable(test::RampTable(2, "zweite"));
    ItemSpec item;
    item.id = 7;
    item.integer1 = 3;
    for (int kind = 1; kind <= 22; ++kind)
        item.chunks.push_back(test::SampleChunk(kind));
    HouseSpec h;
    h.normal = Group({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 7, 11, "alle");
    h.shadow = Group({8, 8}, 12, 5, 21, "Schatten");
    h.effects = Group({5, 3, 5}, 8, 10, 31, "Rauch");
    h.shadowValues = {1, 2, 3};
    item.house = std::move(h);
    b.AddItem(std::move(item));
    return b;
}

// Counts that do not match the blocks, for the AutoCheck corrections.
ContainerBuilder CountFaults() {
    ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    for (int n = 0; n < 3; ++n) {
        ItemSpec item;
        item.id = 20 + n;
        item.chunks = test::SampleChunks({2, 22});
        HouseSpec h;
        h.normal = Group({1, 0, 3}, 6 + n, 4, 41 + static_cast<uint32_t>(n), "zaehlung");
        // Each level really holds three blocks. Level 0 claims 4, 5 or 6 over the three items,
        // level 1 claims 1 and level 2 claims 0, so counts too high, too low and zero all occur.
        h.normal.zoom[0].blockCount = 4 + n;
        h.normal.zoom[1].blockCount = 1;
        h.normal.zoom[2].blockCount = 0;
        h.innerEntry = n != 1;
        // The last item alone has effects, with textureChunks set to 2 although Group fills three
        // zoom levels.
        if (n == 2) {
            h.effects = Group({5}, 6, 6, 51, "Rauch");
            h.effects->textureChunks = 2;
        }
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

// Two ways of having no graphics: the first item has no house at all, the second has one marked
// zeroSize. Their chunk lists together cover kinds 1 to 22, with kind 2 in both.
ContainerBuilder WithoutGraphics() {
    ContainerBuilder b;
    b.AddTable(test::RampTable(3, "ohne"));
    ItemSpec a;
    a.id = 1;
    a.chunks = test::SampleChunks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    b.AddItem(a);
    ItemSpec c;
    c.id = 2;
    c.chunks = test::SampleChunks({2, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    HouseSpec empty;
    empty.zeroSize = true;
    c.house = empty;
    b.AddItem(c);
    return b;
}

// Items laid out as the item writer writes them: all three groups, shadow only, no graphics.
ContainerBuilder WriterLayout() {
    ContainerBuilder b;
    b.AddTable(test::RampTable(1, "erste"));
    for (int n = 0; n < 3; ++n) {
        ItemSpec item;
        item.id = 40 + n;
        item.chunks = test::WriterLayoutChunks();
        HouseSpec h;
        h.writerLayout = true;
        // The last item gets its normal and shadow groups filled like the others; zeroSize is what
        // makes it the one without graphics.
        h.zeroSize = n == 2;
        h.normal = Group({1, 3}, 6, 4, 61, "Haus");
        h.shadow = Group({8}, 6, 4, 62, "Schatten");
        if (n == 0)
            h.effects = Group({5, 3}, 8, 6, 63, "Rauch");
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

void ContainerSeeds(SeedSet& set) {
    // Counts on across the calls of the lambda, so the two parities of a container get different
    // file names: 0-sprites has even length, 1-sprites odd. The six builders take 0 to 11.
    int n = 0;
    auto add = [&](const std::string& name, const ContainerBuilder& b) {
        for (bool odd : {false, true})
            set.Add(std::to_string(n++) + "-" + name, WithParity(b, odd));
    };
    add("sprites", test::SpriteContainer(1, 1));
    add("every-coding", EveryCoding());
    add("count-faults", CountFaults());
    add("no-graphics", WithoutGraphics());
    add("writer-layout", WriterLayout());
    add("generated-pixels", test::LargeContainer(2, 40000));
    // Added once and without WithParity, which could not change the length of a container without
    // items.
    set.Add(std::to_string(n++) + "-empty", ContainerBuilder().Build());

    Workspace ws;
    test::InitTestWorkspace(ws);
    for (const std::string& word : ws.texts.IdentifierList)
        set.Word(word);
    for (const char* word : {"ANLAGEN", "BODY", "NAME", "BSH"})
        set.Word(word);
    for (int encoding = 0; encoding < 10; ++encoding)
        set.Word(BlockName(encoding));
}

// --- Hex listings ----------------------------------------------------------------------------

// A hex-listing input: the flags, line length, padding, line count, start and search text of
// the fuzz target's layout, then the file.
std::string HexInput(int flags, int lineLength, int padding, int lineCount, int32_t start,
                     const std::string& text, const std::string& file) {
    // The header is nine bytes: four single-byte values, start as four bytes with the low one
    // first, and the text length. A start of -40 becomes D8 FF FF FF.
    std::string bytes;
    const auto u = static_cast<uint32_t>(start);
    // Each value is cut to its low byte, so a line count or text length above 255 would no longer
    // be the one passed in.
    for (uint32_t v :
         {static_cast<uint32_t>(flags), static_cast<uint32_t>(lineLength),
          static_cast<uint32_t>(padding), static_cast<uint32_t>(lineCount), u & 0xFF,
          (u >> 8) & 0xFF, (u >> 16) & 0xFF, u >> 24, static_cast<uint32_t>(text.size())})
        bytes.push_back(static_cast<char>(v));
    return bytes + text + file;
}

void HexSeeds(SeedSet& set) {
    int n = 0;
    const std::string sprites = WithParity(test::SpriteContainer(1, 1), false);
    const std::string every = WithParity(EveryCoding(), true);
    set.Add(std::to_string(n++) + "-sprites", HexInput(9, 32, 0, 32, 0, "ENTRY", sprites));
    set.Add(std::to_string(n++) + "-title-only", HexInput(10, 36, 4, 64, 100, "BSH", sprites));
    set.Add(std::to_string(n++) + "-with-text", HexInput(12, 16, 2, 255, 7, "BODY2", every));
    set.Add(std::to_string(n++) + "-listings-only", HexInput(4, 16, 2, 255, 7, "BSH", every));
    // The start lies 40 bytes in front of an eight-byte file, and in the next seed far behind the
    // end of a ten-byte one.
    set.Add(std::to_string(n++) + "-in-front", HexInput(0, 8, 0, 10, -40, "AB", "ABABABAB"));
    set.Add(std::to_string(n++) + "-behind", HexInput(0, 32, 0, 4, 4000, "123", "0123456789"));
    // Text and file are both empty, so the input is the nine header bytes alone.
    set.Add(std::to_string(n++) + "-empty", HexInput(1, 32, 0, 32, 0, "", ""));
    for (const char* word : {"ENTRY", "ANLAGEN", "HAEUSER", "TEXTURES", "BSH", "-", "+"})
        set.Word(word);
}

// --- Blocks ----------------------------------------------------------------------------------

void BlockSeeds(SeedSet& set) {
    int n = 0;
    for (int encoding = 0; encoding < 10; ++encoding) {
        for (auto [w, h] : {std::pair{13, 9}, std::pair{34, 21}}) {
            const BlockSpec b = CodedBlock(encoding, w, h, static_cast<uint32_t>(encoding * 7 + w));
            TDecodeRequest rq;
            rq.width = w;
            rq.height = h;
            rq.encoding = encoding;
            rq.transparentIndex = 255;
            rq.blackIndex = 0;
            // Two-byte encodings are written with selectors 0 and 1, the others with 0 only. The
            // files of a pair share their pixels and differ in the request; the running number
            // keeps their names apart.
            for (int selector = 0; selector <= (IsTwoByteEncoding(encoding) ? 1 : 0); ++selector) {
                rq.selector = selector;
                set.Add(std::to_string(n++) + "-encoding-" + std::to_string(encoding),
                        fuzz::BlockInputBytes(rq, b.pixels));
            }
        }
    }
    TDecodeRequest empty;
    empty.encoding = 1;
    set.Add(std::to_string(n++) + "-no-pixels", fuzz::BlockInputBytes(empty, ""));
}

// --- BGruppen.dat ----------------------------------------------------------------------------

void BGruppenSeeds(SeedSet& set) {
    Workspace originals;
    // This text serves twice: as the first seed and, further down, as the source of the dictionary
    // words.
    const std::string text = BuildBGruppenText(originals.ForBGruppen());
    set.Add("0-originals", text);

    // Each variant starts from a workspace of its own, so no edit carries over into another seed.
    Workspace cleared;
    cleared.bgruppen.originalsMode = 0;
    ResetBGruppenData(cleared.ForBGruppen(), true);
    set.Add("1-cleared", BuildBGruppenText(cleared.ForBGruppen()));

    Workspace edited;
    auto& bg = edited.bgruppen;
    bg.originalsMode = 0;
    // Names and data are separate arrays under the same index, so slot 14 is filled in both.
    bg.names.BedarfsgutNames[14] = "ZIMT";
    auto& zimt = bg.data.Bedarfsgueter[14];
    zimt.Id = 14;
    zimt.IdSec = 3;
    zimt.BauFirst = 4;
    zimt.Preis = 12;
    zimt.BonusCount = 2;
    zimt.Bonus1 = 5;
    zimt.Climates1 = kNord | kSteppe;
    zimt.Bonus2 = 9;
    zimt.PreisLevel = {3, 7, 9};
    bg.data.Gruppen[1].GoodsNeeds[6] = {14, 0, 0.333f, 2, 1};
    bg.data.Gruppen[2].VermehrTab[1] = -0.004f;
    bg.data.RohstoffPreis[9] = -1;
    bg.data.BaumaterialPreis[3] = -1;
    bg.data.ErzExtraName = "KOHLE";
    bg.data.ErzPreis[6] = 30;
    bg.data.Infrastruktur[0].Preis = -5;
    set.Add("2-edited", BuildBGruppenText(edited.ForBGruppen()));

    // Every word of the written file: section words, keys and names.
    size_t at = 0;
    // After a last word with no blank behind it, at is npos, which is larger than the text's size
    // and ends the loop; substr then takes the rest of the text.
    while (at < text.size()) {
        const size_t from = text.find_first_not_of(" \t\r\n", at);
        if (from == std::string::npos)
            break;
        at = text.find_first_of(" \t\r\n", from);
        const std::string word =
            text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        // Plain numbers are left out: a word needs a letter, an opening bracket or a semicolon, so
        // 0.333 would be dropped.
        if (word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz[;") !=
            std::string::npos)
            set.Word(word);
    }
}

// --- Gildwerk.ini ----------------------------------------------------------------------------

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: find would match at each
    // new position and the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void SettingsSeeds(SeedSet& set) {
    TSettingsState s;
    s.programDir = "/opt/gildwerk/";
    PresetPaths(s);
    const std::string fresh = SettingsText(s, false);
    set.Add("0-new", fresh);
    s.paths.anlagen = "/spiele/Anlagen.dat";
    // The middle path is empty and the last one has blanks in it; the BGruppen path below adds
    // UTF-8 umlauts.
    s.paths.gelaende = {"/grafik/hoch", "", "/grafik/niedrig mit Leerzeichen"};
    s.paths.bgruppen = "/spiele/BGruppen \xC3\xA4\xC3\xB6\xC3\xBC";
    set.Add("1-current", SettingsText(s, true));
    // The fresh text with the Anlagen key in lower case, blanks around the key and the equals
    // sign, and plain LF line ends.
    std::string variant = Replaced(Replaced(fresh, "Anlagen=", "  anlagen =  "), "\r\n", "\n");
    // Adds both comment signs, a section repeated in lower case, a key without an equals sign, a
    // value without a key and a section bracket left open.
    variant += "; a comment\n# another\n[pgm-paths]\nCluts=/zweite\nBSH\n=leer\n[offen\n";
    set.Add("2-hand-written", variant);

    for (const char* word : {"[PGM-INFO]", "[PGM-PATHS]", "Anlagen=", "Gelaende=", "GelaendeM=",
                             "GelaendeL=", "Elements=", "BGruppen=", "Cluts=", "BSH=", "\r\n"})
        set.Word(word);
}

}  // namespace
}  // namespace gw

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        // Deletes the whole output directory, so no seed of an earlier run stays behind; OUTDIR
        // must hold nothing else worth keeping. The SeedSet constructor creates the directories
        // again.
        std::filesystem::remove_all(root);
        const std::pair<const char*, void (*)(gw::SeedSet&)> sets[] = {
            {"container", gw::ContainerSeeds},
            {"block", gw::BlockSeeds},
            {"bgruppen", gw::BGruppenSeeds},
            {"settings", gw::SettingsSeeds},
            {"hex", gw::HexSeeds},
        };
        for (const auto& [name, make] : sets) {
            gw::SeedSet set(root, name);
            make(set);
            set.WriteDictionary();
        }
    } catch (const std::exception& e) {
        // Sets finished before the failure stay on the disk, and exit status 1 tells this case
        // from a wrong call, which gives 2.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

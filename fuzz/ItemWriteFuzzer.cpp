// Parse, write, parse: the container open on any bytes, then for up to eight items spread over
// the item table the item writer as the test save runs it (into outputImage, no file), and the
// written item opened again as a container of its own.
//
// Properties:
// - WriteItem ends normally or with a GildwerkError (a value that does not fit, block data
//   beyond the container), nothing else;
// - the ENTRY size at 12 counts the item's bytes behind it: the TEXTZOOM0 section follows
//   directly for an item with graphics, the output ends there for one without;
// - the written item opens again, or the open ends with a GildwerkError;
// - where the item's bytes in the input are the bytes the writer wrote (block offsets as the
//   writer rewrites them), the written item opens again and its record equals the item's.
//
// Inputs of odd length are opened with AutoCheck off, as in the container open target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/ItemRecord.h"
#include "core/ItemWriter.h"
#include "fuzz/FuzzSupport.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/RecordCompare.h"

namespace gw {
namespace {

constexpr size_t kItemsWritten = 8;

int32_t Int32At(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

void PutInt32(std::string& bytes, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// The item's bytes in the input as the writer would write them: the offsets of blocks 1 .. n - 1
// of every written group become their distance from block 0 (a negative one is not patched).
std::string ExpectedItemBytes(std::string_view input, const TItemRecord& item) {
    const auto at = static_cast<size_t>(item.entry.position);
    const size_t length = static_cast<size_t>(item.entry.size) + 16;
    if (item.entry.position < 0 || at > input.size() || length > input.size() - at)
        return {};
    std::string expected(input.substr(at, length));
    if (item.houseSize == 0)
        return expected;
    std::vector<const TGraphicsGroup*> groups{&item.normal()};
    if (item.effectEntry.position >= 1)
        groups.push_back(&item.effects());
    if (item.shadowPos >= 1)
        groups.push_back(&item.shadow());
    for (const TGraphicsGroup* g : groups)
        for (const TZoomTextures& t : g->zoom) {
            const size_t n = t.blockCount <= 0
                                 ? 0
                                 : std::min(static_cast<size_t>(t.blockCount), t.blocks.size());
            for (size_t i = 1; i < n; ++i) {
                const int64_t distance = int64_t{t.blocks[i].dataOffset} - t.blocks[0].dataOffset;
                const auto pos = static_cast<size_t>(t.blocks[i].writtenPos);
                if (distance >= 0 && pos + 4 <= expected.size())
                    PutInt32(expected, pos, static_cast<int32_t>(distance));
            }
        }
    return expected;
}

Workspace& BackWorkspace() {
    static Workspace* ws = [] {
        auto* w = new Workspace;
        test::InitTestWorkspace(*w);
        return w;
    }();
    return *ws;
}

void CheckItem(Workspace& ws, std::string_view input, TItemRecord& item, bool autoCheck) {
    ws.container.currentItem = &item;
    try {
        WriteItem(ws.files, ws.container, ws.Host());
    } catch (const GildwerkError&) {
        return;
    }
    const TFileImage& outImage = ws.files.images[kOutputImage];
    const std::string out(reinterpret_cast<const char*>(outImage.Data()),
                          static_cast<size_t>(ws.files.writePos));
    if (out.size() < 24 || out.compare(0, 5, "ENTRY") != 0)
        fuzz::Violation("the output starts with the item's ENTRY chunk", out.substr(0, 24));
    const int64_t itemLength = int64_t{Int32At(out, 12)} + 16;
    const bool sections = item.houseSize != 0;
    if (sections ? out.compare(static_cast<size_t>(std::min<int64_t>(itemLength, out.size())), 12,
                               std::string("TEXTZOOM0\0\0\0", 12)) != 0
                 : itemLength != static_cast<int64_t>(out.size()))
        fuzz::Violation("the ENTRY size counts the item's bytes behind it",
                        "size " + std::to_string(itemLength - 16) + " of " +
                            std::to_string(out.size()) + " bytes written");
    const std::string written = out.substr(0, static_cast<size_t>(itemLength));
    const bool asWritten = written == ExpectedItemBytes(input, item);

    Workspace& back = BackWorkspace();
    try {
        test::OpenContainerBytes(back, fuzz::ScratchDir() / "Back.dat",
                                 test::ContainerOfItem(written), autoCheck);
    } catch (const GildwerkError& e) {
        if (asWritten)
            fuzz::Violation("an item laid out as the writer writes it opens again", e.what());
        return;
    }
    if (!asWritten)
        return;
    if (back.container.itemList.size() != 1)
        fuzz::Violation("the written item opens again as one item",
                        std::to_string(back.container.itemList.size()) + " items");
    const auto differences = test::RecordDifferences(item, *back.container.itemList[0]);
    if (!differences.empty())
        fuzz::Violation("the written item reads back as the same record", differences.front());
}

}  // namespace
}  // namespace gw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    Workspace ws;
    test::InitTestWorkspace(ws);
    const bool autoCheck = size % 2 == 0;
    const std::string_view input = fuzz::AsText(data, size);
    try {
        if (!test::OpenContainerBytes(ws, fuzz::ScratchDir() / "Anlagen.dat", input, autoCheck))
            fuzz::Violation("the open reads the file it was given", "the file is missing");
    } catch (const GildwerkError&) {
        return 0;
    }
    TItemList& items = ws.container.itemList;
    const size_t written = std::min(items.size(), kItemsWritten);
    for (size_t k = 0; k < written; ++k)
        CheckItem(ws, input, *items[k * items.size() / written], autoCheck);
    return 0;
}

#pragma once
// The container builder (sample/) as the tests use it, and what only the tests need: a workspace
// set up from the source tree's text resources, opening bytes as a container, and large and
// hostile containers.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "sample/ContainerBuilder.h"

namespace gw {
class Workspace;
}

namespace gw::test {

using namespace gw::sample;

// Sets ws up as the CLI does: the shipped text resources, no settings file.
void InitTestWorkspace(Workspace& ws);
// Writes bytes to `file` and opens it with OpenContainer (no settings file is written).
bool OpenContainerBytes(Workspace& ws, const std::filesystem::path& file, std::string_view bytes,
                        bool autoCheck = true);

// A container of itemCount items with every chunk kind, normal, shadow and effects groups, and
// generated pixel data so that the file is about totalBytes long.
ContainerBuilder LargeContainer(int itemCount, int64_t totalBytes);

// A hostile container: itemCount items of 72 bytes each (ENTRY, HAEUSER, inner ENTRY) whose
// HAEUSER and inner ENTRY sizes reach the end of the file, so that every item's graphics lie
// behind it in one shared tail of three TEXTURES chunks with blocksPerZoom "BSH" tags each.
// Items 1 .. itemCount; the tags are 13 bytes apart and the file ends with 24 zero bytes.
std::string SharedTailContainer(int itemCount, int blocksPerZoom = 256);

// Hostile containers whose items stay inside their own bytes but carry as much as those bytes
// can describe: in every item the normal, shadow and effects groups read the same content. In
// ManyBlocksContainer that is three TEXTURES chunks of 256 "BSH" tags each (2304 blocks from
// about 10 KB); in LongTextsContainer a GFXDATA name and a TITLE of 255 non-ASCII bytes (long
// texts in the record, three grids and the effect list), each item padded to itemBytes.
std::string ManyBlocksContainer(int itemCount);
std::string LongTextsContainer(int itemCount, size_t itemBytes);

// A container with colour table 1 and one item (id 1, COLORS 1) whose normal group has
// blockCount blocks of width x height pixels at zoom 0 (one TEXTURES chunk); each block's data
// draws a few pixels of its first row and, where the block is high enough, of row lastRow.
ContainerBuilder LargeBlocksContainer(int blockCount, uint16_t width, uint16_t height,
                                      int lastRow = 0);

}  // namespace gw::test

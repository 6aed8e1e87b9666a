#pragma once
// The item writer: turns the parsed record of the current item back into the container's chunk
// format in outputImage (from position 0): the item's ENTRY chunk with all its chunks and the
// graphics inside HAEUSER, then three TEXTZOOM sections with the pixel data of the item's
// blocks copied from containerImage. The non-graphics chunks are written by the same chunk
// descriptions the parser reads them by (core/ChunkKinds.h).
//
// A size that is not known in advance is written as four letters ("EEEE", "OOOO", "HHHH",
// "SSSS") and patched with the number of bytes behind it once its chunk is complete.
//
// Errors: a CONPO2 size above 65535, a value or a name that does not fit its field, or a copy of
// block data from beyond the end of the container is a RangeError; nothing is then saved.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace gw {

class IHost;
struct TContainerState;
struct TFileImages;
struct TGraphicsGroup;

// Writes container.currentItem into outputImage from position 0; writePos ends behind the last
// byte written. Does nothing when there is no current item. Sets the writtenPos of the item's
// blocks; nothing else of the record changes.
void WriteItem(TFileImages& files, TContainerState& container, IHost& host);

// Writes one graphics group: BODY2, ANIM and SOUND2 (when present), GFXDATA and the three
// TEXTURES chunks with their blocks. The group's TITLE is written by the caller.
void WriteGraphicsGroup(TFileImages& files, TGraphicsGroup& group);

// Appends the three TEXTZOOM sections of container.currentItem: for each zoom level the pixel
// data of the normal, effects and shadow groups' blocks. Block 0 of a group keeps its
// dataOffset; the others are patched to their distance from block 0.
void WriteTextureSections(TFileImages& files, TContainerState& container, IHost& host);

// The test file of an item: programDir (ending with the path separator) + "Test-" + id + ".dat".
std::filesystem::path TestSaveFileName(std::string_view programDir, int32_t id);

// Writes container.currentItem and saves the bytes written as file (replaced whole, never
// partly); without a current item nothing happens. The caller makes sure the item has a COLORS
// chunk. Throws RangeError (nothing is saved) or FileError.
void TestSaveItem(TFileImages& files, TContainerState& container, IHost& host,
                  const std::filesystem::path& file);

}  // namespace gw

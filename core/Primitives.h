#pragma once
// Loading files into images, reading values by position, the two text searches, the write
// primitives that assemble bytes in outputImage, and the item-record helpers.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace gw {

class IHost;
class TFileImage;
struct TContainerState;
struct TFileImages;
struct TTextLists;
struct TItemRecord;

// Loads the whole file into the image named by activeImage (0 containerImage, else sideImage).
// A missing file shows MainStrings line 498 and returns false. Throws FileError on I/O errors.
bool LoadFileImage(TFileImages& files, IHost& host, const TTextLists& texts,
                   const std::filesystem::path& fileName);

// image 0 containerImage, 1 outputImage, anything else sideImage.
const TFileImage& ImageForRead(const TFileImages& files, int image);
// image 0 containerImage, anything else sideImage.
const TFileImage& ImageForSearch(const TFileImages& files, int image);

// Width 1, 2 or 4, little-endian. A 4-byte value is non-negative or -1 (FF FF FF FF);
// any other value with the top bit set is a RangeError, as is a read outside the image.
int32_t ReadInt(const TFileImages& files, int image, int width, int64_t pos);
float ReadSingle(const TFileImages& files, int image, int64_t pos);

// Finds text starting at pos .. limit - 1 (limit < 0: loadedSize). Only the start of a match
// must lie below the limit. On failure pos is restored.
bool FindTextForward(const TFileImages& files, int image, int64_t limit, std::string_view text,
                     int32_t& pos);
// Searches backwards from pos for the text given reversed; on success pos is the position of
// the text's last character. Position 0 is never tested.
bool FindTextBackward(const TFileImages& files, int image, std::string_view reversedText,
                      int32_t& pos);

// The bytes of containerImage from pos up to, not including, the next zero byte.
std::string ReadZString(const TFileImages& files, int64_t pos);

std::string PadNumber(int64_t value, int width, bool blank);
std::string PadLeft(std::string_view text, int width);

void WriteByte(TFileImages& files, int value);
void WriteInt16(TFileImages& files, int value);
void WriteInt32(TFileImages& files, int32_t value);
void WriteSingle(TFileImages& files, float value);
void WriteFill(TFileImages& files, int value, int64_t count);
void WriteText(TFileImages& files, std::string_view text);
void ReserveOutput(TFileImages& files, int64_t n);
void PatchInt32(TFileImages& files, IHost& host, int64_t value, int64_t position);

std::unique_ptr<TItemRecord> NewItemRecord();
void SelectItemById(TContainerState& container, int32_t id);
void FreeItemRecords(TContainerState& container);
void InsertBlockRef(TContainerState& container, int zoom, int32_t key, int32_t itemId);

}  // namespace gw

/*
 * Loads files into memory images and reads, searches and writes them by byte position; a position
 * outside the image raises a RangeError. Reads and searches pick an image by number, while the
 * writers append to the output image at writePos and move it on. Most writers first make sure of
 * spare room, but WriteByte and WriteFill rely on room made earlier. PatchInt32 overwrites bytes
 * already in the output and leaves writePos alone. The last part allocates item records from a
 * pool and keeps the current item in step with the list that owns it.
 */
#include "core/Primitives.h"

#include "core/HugeBlocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <limits>
#include <optional>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/Text.h"
#include "core/TextLists.h"

namespace gw {

namespace {

[[noreturn]] void OutsideImage(int64_t pos, int64_t count, const TFileImage& img) {
    throw RangeError("Range check error: reading " + std::to_string(count) +
                     " byte(s) at position " + std::to_string(pos) +
                     " outside the file image (length " + std::to_string(img.Length()) + ")");
}

const uint8_t* Bytes(const TFileImage& img, int64_t pos, int64_t count) {
    if (!img.Contains(pos, count))
        OutsideImage(pos, count, img);
    return img.Data() + pos;
}

int32_t ToInt32(int64_t v, const char* what) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw RangeError(std::string("Range check error: ") + what + " " + std::to_string(v));
    return static_cast<int32_t>(v);
}

}  // namespace

bool LoadFileImage(TFileImages& files, IHost& host, const TTextLists& texts,
                   const std::filesystem::path& fileName) {
    // A read-only file is read as it is: its mode is never changed, not even for the load.
    const std::optional<TInputFile> file = OpenInputFile(fileName);
    if (!file) {
        host.ShowMessage(texts.Main(498));
        return false;
    }
    // Positions are int32 throughout; a larger file cannot be addressed.
    if (file->Size() >= std::numeric_limits<int32_t>::max())
        throw RangeError("File too large (" + std::to_string(file->Size()) +
                         " bytes): " + PathToUtf8(fileName));
    // The size is below 2147483647 here, so it fits int32 and the cast to loadedSize loses
    // nothing.
    const auto size = static_cast<size_t>(file->Size());

    TFileImage& img = files.images[files.activeImage == 0 ? kContainerImage : kSideImage];
    // A mapped file needs no fresh memory, whose first touch, not reading the file, would
    // decide how long the load takes.
    if (!img.MapFile(file->Fd(), size))
        ReadInputBytes(*file, fileName, img.PrepareLoad(size), size);
    // The size of the latest load into either image; FindTextForward takes it as the limit when
    // given a negative one. containerSize changes only with the container, so it survives loading
    // a side file.
    files.loadedSize = static_cast<int32_t>(size);
    if (files.activeImage == 0)
        files.containerSize = files.loadedSize;
    return true;
}

const TFileImage& ImageForRead(const TFileImages& files, int image) {
    return files.images[image == 0 ? kContainerImage : image == 1 ? kOutputImage : kSideImage];
}

// Number 1 means the output image in ImageForRead but the side image here, so one number can name
// different images for a read and a search.
const TFileImage& ImageForSearch(const TFileImages& files, int image) {
    return files.images[image == 0 ? kContainerImage : kSideImage];
}

int32_t ReadInt(const TFileImages& files, int image, int width, int64_t pos) {
    const TFileImage& img = ImageForRead(files, image);
    switch (width) {
        case 1:
            // Widths 1 and 2 are unsigned: a byte FF gives 255, not -1, and the bytes 34 12 give
            // 0x1234 = 4660.
            return *Bytes(img, pos, 1);
        case 2: {
            const uint8_t* b = Bytes(img, pos, 2);
            return b[0] | (b[1] << 8);
        }
        case 4: {
            const uint8_t* b = Bytes(img, pos, 4);
            // The top byte is widened to unsigned first, since shifting it by 24 as an int could
            // reach the sign bit.
            const uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
            if (v == 0xFFFFFFFFu)
                return -1;
            // The bytes FE FF FF FF end here as 4294967294 instead of being returned as -2.
            if (v & 0x80000000u)
                throw RangeError("Range check error: value " + std::to_string(v) + " at position " +
                                 std::to_string(pos) + " does not fit int32");
            return static_cast<int32_t>(v);
        }
        default:
            throw RangeError("ReadInt: width " + std::to_string(width));
    }
}

float ReadSingle(const TFileImages& files, int image, int64_t pos) {
    const uint8_t* b = Bytes(ImageForRead(files, image), pos, 4);
    // Putting the value together byte by byte makes the result independent of the machine's byte
    // order: 00 00 80 3F becomes 0x3F800000, which is 1.0.
    const uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

namespace {

// A text to find, with its bytes between the first and the last as at most two words, so that a
// candidate whose first and last bytes match is checked without a call. Every load lies within
// the candidate's own n bytes.
struct TNeedle {
    // Points into the caller's text, which must outlive the needle.
    const uint8_t* t;
    int64_t n;
    // head and tail stay 0 for texts under 4 or over 16 bytes, which RestMatches compares without
    // them.
    uint64_t head = 0;
    uint64_t tail = 0;

    explicit TNeedle(std::string_view text)
        : t(reinterpret_cast<const uint8_t*>(text.data())), n(static_cast<int64_t>(text.size())) {
        // The two words may overlap, but together they cover the whole text: with 6 bytes, head
        // holds bytes 0 to 3 and tail bytes 2 to 5.
        if (n >= 4 && n <= 8) {
            head = Load32(t);
            tail = Load32(t + n - 4);
        } else if (n > 8 && n <= 16) {
            head = Load64(t);
            tail = Load64(t + n - 8);
        }
    }
    // memcpy allows a load from any address, aligned or not. Needle and candidate are loaded the
    // same way, so byte order does not affect the comparison.
    static uint64_t Load32(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint64_t Load64(const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // Whether the text starts at at, whose first and last bytes are known to match.
    bool RestMatches(const uint8_t* at) const {
        // The first and last bytes are the whole text here.
        if (n <= 2)
            return true;
        if (n == 3)
            return at[1] == t[1];
        if (n <= 8)
            return Load32(at) == head && Load32(at + n - 4) == tail;
        if (n <= 16)
            return Load64(at) == head && Load64(at + n - 8) == tail;
        return std::memcmp(at + 1, t + 1, static_cast<size_t>(n - 2)) == 0;
    }
};

// The first p in [from, to) where text starts; every byte of such a match lies in data.
int64_t FindFull(const uint8_t* data, int64_t from, int64_t to, std::string_view text) {
    const TNeedle needle(text);
    const int64_t n = needle.n;
    const uint8_t* t = needle.t;
    int64_t p = from;
#if defined(__SSE2__)
    // A one-byte text goes straight to memchr below, as its first and last bytes are the same.
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(static_cast<char>(t[0]));
        const __m128i last = _mm_set1_epi8(static_cast<char>(t[n - 1]));
        // Marks each start whose first byte and byte n - 1 further on both match. The second load
        // ends at at + n + 14, which stays inside the data because at + 16 <= to and a text
        // starting at to - 1 still fits.
        auto candidates = [&](int64_t at) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - 1));
            return _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
        };
        // 32 bytes a step where they fit, then 16.
        for (; p + 32 <= to; p += 32) {
            const auto lo = static_cast<uint32_t>(_mm_movemask_epi8(candidates(p)));
            const auto hi = static_cast<uint32_t>(_mm_movemask_epi8(candidates(p + 16)));
            // Bits are taken from the lowest up, so the earliest start wins. With lo = 0 and hi =
            // 4 the mask is 0x40000, its lowest bit is 18, and the candidate is p + 18.
            for (uint32_t mask = lo | hi << 16; mask != 0; mask &= mask - 1) {
                const int bit = __builtin_ctz(mask);
                if (needle.RestMatches(data + p + bit))
                    return p + bit;
            }
        }
        for (; p + 16 <= to; p += 16) {
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(candidates(p)));
            for (; mask != 0; mask &= mask - 1) {
                const int bit = __builtin_ctz(mask);
                if (needle.RestMatches(data + p + bit))
                    return p + bit;
            }
        }
    }
#endif
    // Takes the starts left over from the 16-byte steps, or the whole range for a one-byte text or
    // without SSE2.
    while (p < to) {
        const void* hit = std::memchr(data + p, t[0], static_cast<size_t>(to - p));
        if (!hit)
            return -1;
        p = static_cast<const uint8_t*>(hit) - data;
        if (std::memcmp(data + p, t, static_cast<size_t>(n)) == 0)
            return p;
        ++p;
    }
    return -1;
}

}  // namespace

// Searches with a copy of pos and stores it only on a hit. If the limit lies beyond the image and
// nothing is found, the result is a RangeError, not false.
bool FindTextForward(const TFileImages& files, int image, int64_t limit, std::string_view text,
                     int32_t& pos) {
    const TFileImage& img = ImageForSearch(files, image);
    if (text.empty())
        throw RangeError("FindTextForward: empty text");
    if (limit < 0)
        limit = files.loadedSize;
    const auto len = static_cast<int64_t>(img.Length());
    const uint8_t* data = img.Data();
    const auto first = static_cast<unsigned char>(text[0]);
    const auto n = static_cast<int64_t>(text.size());
    int64_t p = pos;
    if (p < 0 && p < limit)
        OutsideImage(p, 1, img);
    // The scan ends where a byte-by-byte scan would read outside the image.
    // Candidates whose every byte lies in the image are filtered on their first and last
    // character 16 bytes at a time; the few behind them and every error take the plain way.
    const int64_t fullEnd = std::min(limit, len - n + 1);
    // With a length of 100, a text of 4 bytes and a limit of 100, fullEnd is 97: starts up to 96
    // are scanned here, and 97 to 99 are left to the loop below.
    if (p >= 0 && p < fullEnd) {
        const int64_t hit = FindFull(data, p, fullEnd, text);
        if (hit >= 0) {
            pos = static_cast<int32_t>(hit);
            return true;
        }
        p = fullEnd;
    }
    const int64_t end = std::min(limit, len);
    while (p < end) {
        const void* hit = std::memchr(data + p, first, static_cast<size_t>(end - p));
        if (!hit) {
            p = end;
            break;
        }
        p = static_cast<const uint8_t*>(hit) - data;
        // Only avail bytes are left to compare. If the image ends in "AB" and "ABC" is sought,
        // those two match and the search fails with a RangeError, as the third byte would have to
        // be read outside.
        const int64_t avail = std::min(n, len - p);
        if (std::memcmp(data + p, text.data(), static_cast<size_t>(avail)) == 0) {
            if (avail < n)
                OutsideImage(p, n, img);
            pos = static_cast<int32_t>(p);
            return true;
        }
        ++p;
    }
    if (p < limit)
        OutsideImage(p, 1, img);
    return false;
}

// Walks down from pos, comparing reversedText[i] with the byte i places lower. "CBA" thus finds
// "ABC" at positions 10 to 12 and sets pos to 12.
bool FindTextBackward(const TFileImages& files, int image, std::string_view reversedText,
                      int32_t& pos) {
    const TFileImage& img = ImageForSearch(files, image);
    if (reversedText.empty())
        throw RangeError("FindTextBackward: empty text");
    const auto len = static_cast<int64_t>(img.Length());
    const uint8_t* data = img.Data();
    const auto first = static_cast<unsigned char>(reversedText[0]);
    const auto n = static_cast<int64_t>(reversedText.size());
    int64_t p = pos;
    // A start of 0 or less simply finds nothing; one at or past the end is an error.
    if (p > 0 && p >= len)
        OutsideImage(p, 1, img);
    while (p > 0) {
        // Covers positions 1 to p, so a match cannot end at position 0, though it may begin there.
        const void* hit = ::memrchr(data + 1, first, static_cast<size_t>(p));
        if (!hit)
            break;
        p = static_cast<const uint8_t*>(hit) - data;
        // Rules out a text that would begin before the image, which also keeps data[p - i] in
        // range.
        bool match = p - (n - 1) >= 0;
        for (int64_t i = 1; match && i < n; ++i)
            match = data[p - i] == static_cast<unsigned char>(reversedText[i]);
        if (match) {
            pos = static_cast<int32_t>(p);
            return true;
        }
        --p;
    }
    return false;
}

std::string ReadZString(const TFileImages& files, int64_t pos) {
    const TFileImage& img = files.images[kContainerImage];
    // Proves that pos lies in the image, so the length passed to memchr below cannot wrap around.
    const uint8_t* start = Bytes(img, pos, 1);
    const void* zero = std::memchr(start, 0, img.Length() - static_cast<size_t>(pos));
    // A text without its zero byte is an error, not a text that ends with the image.
    if (!zero)
        OutsideImage(static_cast<int64_t>(img.Length()), 1, img);
    return std::string(reinterpret_cast<const char*>(start),
                       static_cast<const uint8_t*>(zero) - start);
}

// A number wider than width is kept whole: with width 3, 7 becomes "007", or two blanks and "7",
// while 1234 stays "1234".
std::string PadNumber(int64_t value, int width, bool blank) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) >= width)
        return digits;
    return std::string(static_cast<size_t>(width) - digits.size(), blank ? ' ' : '0') + digits;
}

// The width counts bytes, so a UTF-8 character of two bytes takes two places.
std::string PadLeft(std::string_view text, int width) {
    if (static_cast<int>(text.size()) >= width)
        return std::string(text);
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + std::string(text);
}

namespace {

void GrowOutput(TFileImages& files) {
    TFileImage& out = files.images[kOutputImage];
    const int64_t highest = static_cast<int64_t>(out.Length()) - 1;
    // Without growth, more than 1000 bytes remain from writePos on, ample for a number. At length
    // 100000 and writePos 99000, 98999 < 99000 holds and the length becomes 199999.
    if (highest - 1000 < files.writePos)
        out.SetLength(static_cast<size_t>(highest + 100000));
}

// Does not grow the image, so room must be there already. writePos moves on at once, and the
// caller has to fill all count bytes.
uint8_t* OutputBytes(TFileImages& files, int64_t count) {
    TFileImage& out = files.images[kOutputImage];
    if (!out.Contains(files.writePos, count))
        throw RangeError("Range check error: writing " + std::to_string(count) +
                         " byte(s) at position " + std::to_string(files.writePos) +
                         " past the end of the output image (length " +
                         std::to_string(out.Length()) + ")");
    uint8_t* p = out.Data() + files.writePos;
    files.writePos = ToInt32(files.writePos + count, "write position");
    return p;
}

// Lowest byte first, higher bytes dropped: 0x1234 with n = 2 is stored as 34 12.
void PutLE(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Stores the low 8 bits, so 300 becomes 44. It does not grow the image; a long run of bytes needs
// ReserveOutput first.
void WriteByte(TFileImages& files, int value) {
    *OutputBytes(files, 1) = static_cast<uint8_t>(value);
}

void WriteInt16(TFileImages& files, int value) {
    GrowOutput(files);
    PutLE(OutputBytes(files, 2), static_cast<uint32_t>(value), 2);
}

void WriteInt32(TFileImages& files, int32_t value) {
    GrowOutput(files);
    PutLE(OutputBytes(files, 4), static_cast<uint32_t>(value), 4);
}

void WriteSingle(TFileImages& files, float value) {
    GrowOutput(files);
    uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    PutLE(OutputBytes(files, 4), v, 4);
}

// Like WriteByte it does not grow the image, so a large count needs ReserveOutput first.
void WriteFill(TFileImages& files, int value, int64_t count) {
    if (count <= 0)
        return;
    std::memset(OutputBytes(files, count), static_cast<uint8_t>(value), static_cast<size_t>(count));
}

// Writes the bare bytes, without length or closing zero. GrowOutput does not look at the text's
// size, so a long text needs ReserveOutput first.
void WriteText(TFileImages& files, std::string_view text) {
    GrowOutput(files);
    if (!text.empty())
        std::memcpy(OutputBytes(files, static_cast<int64_t>(text.size())), text.data(),
                    text.size());
}

// Makes room for n bytes without moving writePos. At length 5000, writePos 2000 and n = 10000,
// 4899 < 12000 holds and the length becomes 62000.
void ReserveOutput(TFileImages& files, int64_t n) {
    TFileImage& out = files.images[kOutputImage];
    const int64_t highest = static_cast<int64_t>(out.Length()) - 1;
    if (highest - 100 < files.writePos + n) {
        const int64_t newLength = files.writePos + n + 50000;
        // Checked before SetLength, so a refused request leaves the image as it was.
        if (n < 0 || newLength > std::numeric_limits<int32_t>::max())
            throw RangeError("Range check error: output of " + std::to_string(n) + " bytes");
        out.SetLength(static_cast<size_t>(newLength));
    }
}

void PatchInt32(TFileImages& files, IHost& host, int64_t value, int64_t position) {
    // A negative value or position is only logged and nothing is written; a position past the end
    // or a value above int32 throws instead.
    if (value < 0 || position < 0) {
        host.AddDebugLine("Fehler Modify at " + std::to_string(position) + ", " +
                          std::to_string(value));
        return;
    }
    TFileImage& out = files.images[kOutputImage];
    if (!out.Contains(position, 4))
        throw RangeError("Range check error: patching position " + std::to_string(position));
    PutLE(out.Data() + position, static_cast<uint32_t>(ToInt32(value, "value")), 4);
}

namespace {

TSlotPool& RecordPool() {
    // Never destroyed: records may still be freed while the program ends.
    static TSlotPool* const pool = new TSlotPool(sizeof(TItemRecord));
    return *pool;
}

}  // namespace

// Under AddressSanitizer every record is an allocation of its own, so that a write past one
// record's end is caught at once.
#if defined(GILDWERK_ASAN)
constexpr bool kPooledRecords = false;
#else
constexpr bool kPooledRecords = true;
#endif

void* TItemRecord::operator new(size_t size) {
    // An object of another size, such as one of a derived class, would not fit the pool's slots.
    return kPooledRecords && size == sizeof(TItemRecord) ? RecordPool().Allocate()
                                                         : ::operator new(size);
}

void TItemRecord::operator delete(void* p, size_t size) noexcept {
    // Must make the same choice as operator new, or memory would go back to the wrong allocator.
    if (kPooledRecords && size == sizeof(TItemRecord))
        RecordPool().Free(p);
    else
        ::operator delete(p);
}

std::unique_ptr<TItemRecord> NewItemRecord() {
    return std::make_unique<TItemRecord>();
}

void SelectItemById(TContainerState& container, int32_t id) {
    // Cleared first, so an unknown id leaves no item selected rather than the previous one. Of
    // several records with the same id, the first is taken.
    container.currentItem = nullptr;
    for (const auto& rec : container.itemList)
        if (rec->entry.id == id) {
            container.currentItem = rec.get();
            return;
        }
}

void FreeItemRecords(TContainerState& container) {
    // currentItem points to a record the list owns, so it is cleared before the records are freed.
    container.currentItem = nullptr;
    container.itemList.clear();
}

void InsertBlockRef(TContainerState& container, int zoom, int32_t key, int32_t itemId) {
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (zoom < 0 || zoom > 2)
        throw RangeError("Zoom level " + std::to_string(zoom));
    container.BlockRefList[static_cast<size_t>(zoom)].Insert(key, itemId);
}

}  // namespace gw

#pragma once
// Turns the run-length coded pixel data of one texture block into three planes: palette
// index, transparent flag and alpha per cell.
#include <cstdint>
#include <span>
#include <vector>

namespace gw {

class IHost;

// How the pixels of a block are stored, by its encoding code 0 .. 9.
enum class TBlockCoding {
    OneByte,       // one byte per pixel
    OneByteAlpha,  // one byte per pixel, alpha in the top two bits of the run count
    TwoByte,       // a byte pair per pixel, the selector picks one byte
    TwoByteAlpha,  // a byte pair per pixel, alpha in the run count
    Constant,      // every drawn pixel has the black index; no pixel bytes
    NotDecoded,    // unknown name: nothing is decoded
};

TBlockCoding CodingOfEncoding(int encoding);
// Encodings 0, 5, 6 and 7: the blocks that have a second image (the other byte of each pair).
bool IsTwoByteEncoding(int encoding);

// Blocks larger than this are refused before anything is allocated for them. Real sprites are
// far smaller; a corrupt size word must not make the program reserve gigabytes.
inline constexpr int64_t kMaxBlockPixels = int64_t{1} << 24;

// The decoded planes of one block: (width + padding) columns by height rows, where the padding
// makes a row a multiple of 4 cells. Every decode starts from a fully transparent block, so
// cells the data does not reach are transparent, never left over from an earlier block.
// Only the rows the data reached are stored; the rows below them are transparent.
struct TBlockPixels {
    int width = 0;
    int height = 0;
    int padding = 0;
    int storedRows = 0;
    uint8_t transparentIndex = 0;  // the index of a transparent cell
    // Row after row, Stride() cells each.
    std::vector<uint8_t> index;
    std::vector<uint8_t> transparent;  // 1 transparent, 0 drawn
    std::vector<uint8_t> alpha;        // 0 for transparent cells

    int Stride() const { return width + padding; }
    // The cell [column][row]; column < Stride(), row < height.
    uint8_t Index(int col, int row) const {
        return row < storedRows ? index[Cell(col, row)] : transparentIndex;
    }
    bool Transparent(int col, int row) const {
        return row < storedRows ? transparent[Cell(col, row)] != 0 : true;
    }
    uint8_t Alpha(int col, int row) const { return row < storedRows ? alpha[Cell(col, row)] : 0; }

    // Starts an empty, fully transparent block of the given size; keeps the memory.
    void Reset(int w, int h, uint8_t transparentIdx);
    // An empty block that holds no memory.
    void Release() { *this = TBlockPixels(); }

  private:
    size_t Cell(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(Stride()) + static_cast<size_t>(col);
    }
};

// The padding columns of a row of width w.
constexpr int PaddingOf(int width) {
    return (4 - width % 4) % 4;
}

struct TDecodeRequest {
    int width = 0;   // 0 .. 65535
    int height = 0;  // 0 .. 65535
    int encoding = 9;
    int selector = 0;  // two-byte codings: 0 takes the second byte of a pair, 1 the first
    int transparentIndex = 0;
    int blackIndex = 0;
};

// Decodes the block whose data starts at pos of data (the container's bytes) into px. A block of
// code 9, or with no width or no height, reads nothing and leaves px fully transparent. A skip past
// the row end is logged on host and decoding goes on; data past the end, a row beyond the height or
// a run past the padded row throw RangeError. Returns the position after the last byte read.
int64_t DecodeBlockData(std::span<const uint8_t> data, int64_t pos, const TDecodeRequest& request,
                        TBlockPixels& px, IHost& host);

}  // namespace gw

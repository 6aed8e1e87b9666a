#pragma once
// What an open builds from a container is counted against one budget that grows with the
// file: the item records with their texts and blocks, the grid rows, the block references and
// the lines of the lists. An item carries only what its own bytes describe, so a real
// container stays far below the budget; a damaged one whose items claim more ends the open
// with a message instead of taking the memory.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gw {

struct TItemRecord;

class TOpenBudget {
  public:
    // Fixed part of every budget, and what each byte of the file adds to it.
    static constexpr int64_t kBaseBytes = int64_t{32} << 20;
    static constexpr int64_t kBytesPerFileByte = 5;

    explicit TOpenBudget(int64_t fileSize)
        : fileSize_(fileSize), limit_(kBaseBytes + kBytesPerFileByte * fileSize) {}
    // Counts bytes against the budget; a RangeError once the total passes it.
    void Charge(int64_t bytes);
    bool Fits(int64_t bytes) const { return used_ + bytes <= limit_; }
    int64_t Used() const { return used_; }
    int64_t Limit() const { return limit_; }
    int64_t FileSize() const { return fileSize_; }

  private:
    int64_t fileSize_;
    int64_t limit_;
    int64_t used_ = 0;
};

// The bytes a text holds outside its own object (0 for a short text kept inside it).
int64_t HeapBytes(const std::string& s);
// What the texts of a grid row or a list hold outside their objects.
int64_t HeapBytes(std::span<const std::string> texts);
// What a record holds outside its own object: its texts and its lists of blocks.
int64_t RecordHeapBytes(const TItemRecord& item);

}  // namespace gw

#pragma once
// Shared pieces of the hex window tests: bytes as a span, and a sink that records what a
// listing hands over.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hexview/LineSink.h"

namespace gw::test {

inline std::span<const uint8_t> Span(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Keeps the lines, how they came (single lines or blocks) and the progress calls.
class RecordingSink : public TLineSink {
  public:
    TextList lines;
    std::vector<size_t> blockSizes;  // bytes of every block AddLines received
    std::vector<std::pair<int64_t, int64_t>> progress;

    void AddLine(std::string_view line) override { lines.emplace_back(line); }
    void AddLines(std::string_view block) override {
        blockSizes.push_back(block.size());
        TLineSink::AddLines(block);
    }
    void Progress(int64_t done, int64_t total) override { progress.emplace_back(done, total); }
};

}  // namespace gw::test

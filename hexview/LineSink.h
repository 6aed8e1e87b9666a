#pragma once
// Where the listings of the hex window put their lines: ListMemo, FoundBox or the debug log in
// the window, standard output in the CLI, a text list in tests. Lines are handed over as they
// are made, so a listing that ends at an error keeps the lines before it, and a long listing
// never has to be held whole.
#include <cstdint>
#include <string_view>

#include "core/Text.h"

namespace gw {

class TLineSink {
  public:
    virtual ~TLineSink() = default;
    // One line, without its line end.
    virtual void AddLine(std::string_view line) = 0;
    // Several whole lines at once, each ended by '\n' (the hex list hands over large blocks).
    virtual void AddLines(std::string_view block);
    // Called between large steps of a long listing: done out of total (bytes or lines). A sink
    // that lets the user cancel throws from here; the listing then ends as after any error.
    virtual void Progress(int64_t /*done*/, int64_t /*total*/) {}
};

// Appends every line to a text list.
class TTextListSink : public TLineSink {
  public:
    explicit TTextListSink(TextList& lines) : lines_(lines) {}
    void AddLine(std::string_view line) override { lines_.emplace_back(line); }

  private:
    TextList& lines_;
};

}  // namespace gw

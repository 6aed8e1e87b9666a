/*
 * Cuts a block at each '\n' and hands AddLine the pieces, an unterminated tail included.
 */
#include "hexview/LineSink.h"

namespace gw {

void TLineSink::AddLines(std::string_view block) {
    while (!block.empty()) {
        const size_t end = block.find('\n');
        AddLine(block.substr(0, end));
        if (end == std::string_view::npos)
            break;
        block.remove_prefix(end + 1);
    }
}

}  // namespace gw

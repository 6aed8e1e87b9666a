/*
 * Walks the container's items alongside the grid rows with one running search position, turning
 * each item into a line of Y/N flags for the sink.
 */
#include "hexview/Statistics.h"

#include <algorithm>
#include <string>

#include "core/Primitives.h"
#include "hexview/SpanBytes.h"

namespace gw {

void ShowBigStatistics(std::span<const uint8_t> container, const TStringGrid& AnlagenGrid,
                       TLineSink& ListMemo) {
    const auto size = static_cast<int64_t>(container.size());
    // The items follow the ANLAGEN tag; without it they are searched from the start.
    int64_t pos = std::max<int64_t>(FindText(container, "ANLAGEN", 0, size), 0);
    const int rows = AnlagenGrid.RowCount();
    std::string flags;
    for (int r = 1; r < rows; ++r) {
        const std::string idText = PadLeft(AnlagenGrid.Cell(0, r) + ":  ", 10);
        const int64_t entry = FindText(container, "ENTRY", pos, size);
        if (entry < 0)
            continue;
        pos = entry;
        const int64_t end = pos + int64_t{ReadInt32(container, pos + 12)} + 12;
        flags.assign(1, 'Y');  // ENTRY
        for (size_t k = 1; k <= 32; ++k) {
            // A hit moves pos forward and a miss leaves it, so one absent name does not hide the
            // later ones.
            const int64_t hit = FindText(container, kIdentifierBoxEntries[k], pos, end);
            if (hit >= 0)
                pos = hit;
            flags += hit >= 0 ? ",Y" : ",N";
        }
        // The hits have moved pos, so it is set anew from the item's end: entry 100 and size 500
        // give end 612 and pos 592.
        pos = end - 20;
        ListMemo.AddLine(idText + flags + ",  " + AnlagenGrid.Cell(4, r));
        ListMemo.Progress(r, rows - 1);
    }
    ListMemo.AddLine("Numitems  " + std::to_string(rows - 1));
}

}  // namespace gw

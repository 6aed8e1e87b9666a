/*
 * Builds the report texts in memory and names the file of the block list; writing is left to the
 * caller.
 */
#include "session/Reports.h"

#include "core/Settings.h"
#include "core/StringGrid.h"

namespace gw {

std::string BuildingsReportText(const TStringGrid& anlagenGrid, bool shortForm) {
    std::string out;
    // Row 0 holds the column titles.
    for (int r = 1; r < anlagenGrid.RowCount(); ++r) {
        const auto cell = [&](int c) -> const std::string& { return anlagenGrid.Cell(c, r); };
        // Cells 7, 1, 2, x and Haus give "7 Haus" in the short form and "7,1,2,Haus" in the full
        // one; column 3 is skipped.
        if (shortForm)
            out += cell(0) + " " + cell(4);
        else
            out += cell(0) + "," + cell(1) + "," + cell(2) + "," + cell(4);
        out += "\r\n";
    }
    return out;
}

std::string BshListText(const TextList& bshList) {
    std::string out;
    for (const std::string& line : bshList)
        out += line + "\r\n";
    return out;
}

std::filesystem::path BshListPath(const TSettingsState& settings) {
    return PathFromUtf8(settings.paths.bsh) / kBshListFileName;
}

}  // namespace gw

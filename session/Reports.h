#pragma once
// The text reports of an opened container: Buildings.txt (full and short form) from the item
// grid and BSH-Liste.txt from BshList. They are built from what the open collected; nothing is
// read from the container.
#include <filesystem>
#include <string>

#include "core/Text.h"

namespace gw {

class TStringGrid;
struct TSettingsState;

inline constexpr const char* kBuildingsFileName = "Buildings.txt";
inline constexpr const char* kBshListFileName = "BSH-Liste.txt";

// One line per item row of AnlagenGrid, in grid order, no heading: "ID,Byte1,Byte2,TITLE", or
// in the short form "ID TITLE". Every line ends with CR LF; 0 items give the empty text.
std::string BuildingsReportText(const TStringGrid& anlagenGrid, bool shortForm);

// The lines of BshList as they are, each ended with CR LF.
std::string BshListText(const TextList& bshList);

// Where SaveBSHListClick writes: the configured block-list directory + "BSH-Liste.txt".
std::filesystem::path BshListPath(const TSettingsState& settings);

}  // namespace gw

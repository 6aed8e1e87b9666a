#pragma once
// The chunk overview of the container: one line per item saying which chunk names follow its
// ENTRY tag (ShowBigStatistics), and the list of names the hex window offers for a search.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/StringGrid.h"
#include "hexview/LineSink.h"

namespace gw {

// The entries of IdentifierBox: chunk names in the order they follow one another in an item
// (normal group, then shadow group), and as the last entry the overview.
inline constexpr std::array<std::string_view, 36> kIdentifierBoxEntries = {
    "ENTRY",      "VERSION2", "HEAD",     "PRODTYPE",  "PROD3",    "INFRAMIN",
    "FORSCHTYPE", "WARE",     "ROHSTOFF", "BAUSAMPLE", "WALKMASK", "SHOTMASK",
    "OWNMASK",    "HIGHMAP",  "FIREPOS",  "OBJECTPOS", "SCHUSS",   "FIRE",
    "AUSPOS",     "CONPO2",   "WPLANE",   "ENTRANCE",  "COLORS",   "HAEUSER",
    "ENTRY",      "BODY2",    "ANIM",     "SOUND2",    "GFXDATA",  "TEXTURES",
    "SHADOW",     "BODY2",    "ANIM",     "GFXDATA",   "TEXTURES", "Big Statistics"};
inline constexpr int kBigStatisticsEntry = 35;

// For every item row of AnlagenGrid, the item that the next ENTRY tag starts: its ID and ":  "
// padded to 10 characters, "Y" (ENTRY) and for entries 1 .. 32 of IdentifierBox ",Y" or ",N",
// each name searched behind the previous hit up to the item's end, then ",  " and the row's
// TITLE (column 4). A row for which no ENTRY tag is left gets no line. Then "Numitems  " and the
// number of item rows. A read outside the container (an item size running past its end) is a
// RangeError; the lines before it have been handed to the sink.
void ShowBigStatistics(std::span<const uint8_t> container, const TStringGrid& AnlagenGrid,
                       TLineSink& ListMemo);

}  // namespace gw

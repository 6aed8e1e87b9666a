#pragma once
// The game's original BGruppen.dat values, the fixed vocabulary the writer and the grids use,
// the reset, and the two number/climate formatters shared by the writer and the grids.
#include <array>
#include <cstdint>
#include <string>

#include "bgruppen/BGruppenData.h"

namespace gw {

struct TBGruppenContext;

extern const std::array<const char*, 6> ErzNames;  // slot 6 is named by ErzExtraName
extern const std::array<const char*, kRohstoffSlots> RohstoffNames;
extern const std::array<const char*, 4> BaumaterialNames;  // slot 4: BaumaterialExtraName
extern const std::array<const char*, kWaffenSlots> WaffenNames;
extern const std::array<const char*, kWaffenSlots> ForschNames;
extern const std::array<const char*, kGruppen> GroupNames;
extern const std::array<const char*, 3> PriorityNames;
extern const std::array<int32_t, kStufenSlots> StufenGruppe;

// The built-in names of the three tables, as a fresh run starts with them.
extern const std::array<const char*, kBuiltinBedarfsgueter> BuiltinBedarfsgutNames;
extern const std::array<const char*, kBuiltinInfrastruktur> BuiltinInfrastrukturNames;
extern const std::array<const char*, kStufenSlots> BuiltinStufenNames;

// The original values; built once, never changed.
const TBGruppenData& BGruppenOriginals();

// The working data takes the original values: the extra names empty, each infrastructure
// entry named by the current InfrastrukturNames text, each group numbered by its position.
// With clearIds every goods, infrastructure and need Id becomes -1. The name tables stay.
void ResetBGruppenData(const TBGruppenContext& bg, bool clearIds);

// The data the grids and the writer show: the originals in originalsMode 1, else the working
// data.
const TBGruppenData& ShownBGruppenData(const TBGruppenContext& bg);

// Fixed point, two decimals, "." separator; one trailing "0" dropped; zero gives "0". A value
// that this text would not give back exactly is written with as many decimals as it needs.
std::string FormatQuantity(float value);

enum class TClimateSpelling { File, LongGrid, ShortGrid };
// The set climates in bit order, joined by "|" (file) or "," (both grid spellings).
std::string ClimateText(int mask, TClimateSpelling spelling);

}  // namespace gw

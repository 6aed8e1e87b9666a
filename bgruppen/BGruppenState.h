#pragma once
// The population-group state of a workspace: the working data set, the grids and the memo.
#include <cstdint>
#include <string>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenGrids.h"
#include "bgruppen/BGruppenOriginals.h"
#include "core/Text.h"

namespace gw {

struct TBGruppenState {
    TBGruppenNameTables names;                 // shared by the working data and the originals
    TBGruppenData data = BGruppenOriginals();  // the working data, originals at start
    int32_t originalsMode = 1;                 // 1: grids and writer show the originals
    int32_t gridTag = 0;                       // the grid clicked last
    TBGruppenGrids grids;
    TextList BGruppenMemo;
    // Where the working data came from: the file read or saved last (UTF-8), empty for the
    // built-in original values.
    std::string sourceFile;
    // True after an edit until the working data are saved, read anew or reset.
    bool modified = false;
};

}  // namespace gw

#pragma once
// What the population-group functions work on: the file images (the file read into sideImage,
// the text assembled in outputImage), the text lists, the population-group state, and the host
// they report to.
#include <string_view>

#include "core/Host.h"

namespace gw {

struct TBGruppenState;
struct TFileImages;
struct TTextLists;

struct TBGruppenContext {
    TFileImages& files;
    const TTextLists& texts;
    TBGruppenState& bgruppen;
    IHost& host;

    IHost& Host() const { return host; }
    void AddDebugLine(std::string_view line) const { host.AddDebugLine(line); }
};

}  // namespace gw

#pragma once
// What the graphics functions work on: the container image and its items, the text lists and
// paths they read, the graphics state they build, and the host they report to.
#include <string_view>

#include "core/Host.h"

namespace gw {

struct TContainerState;
struct TFileImages;
struct TGraphicsState;
struct THeldGraphics;
struct TSettingsState;
struct TTextLists;

struct TGraphicsContext {
    const TFileImages& files;
    const TTextLists& texts;
    const TSettingsState& settings;
    TContainerState& container;
    TGraphicsState& graphics;
    IHost& host;
    // Off: the graphics scan fills the item's record and AnlagenGrid only, and leaves the
    // shadow and effect grids, BshList, EffectList and the block references alone.
    bool keepLists = true;
    // Set while an item is read ahead on another thread: what the graphics scan would add to
    // the lists (rows, lines, block references, debug lines) is held here instead.
    THeldGraphics* held = nullptr;

    IHost& Host() const { return host; }
    void AddDebugLine(std::string_view line) const { host.AddDebugLine(line); }
};

}  // namespace gw

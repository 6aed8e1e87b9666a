#pragma once
// Animated PNG (APNG) files: the frames of the "Show Effect" page as one file that browsers and
// image viewers play, its first frame the default picture every PNG reader shows.
#include <string>
#include <vector>

#include "graphics/RgbaImage.h"

namespace gw {

// At most this many frames and canvas pixels; an effect group has at most 256 previews of at
// most 340 x 340 pixels once doubled.
inline constexpr size_t kMaxAnimationFrames = 1024;
inline constexpr int64_t kMaxAnimationPixels = int64_t{1} << 22;

// The APNG of the frames, each shown delayMs milliseconds and the whole looping for ever. The
// canvas is as wide as the widest and as high as the highest frame; each frame is drawn on it
// centred across and at the top, as the page shows it, the rest transparent. A frame without
// pixels shows the empty canvas. Throws RangeError for no frames, frames without any pixels,
// or more than the caps allow; FileError when encoding fails.
std::string AnimatedPngBytes(const std::vector<TRgbaImage>& frames, int delayMs);

// The effect animation of previews (the item view's pictures of an effect group's blocks): each
// made an AnimationFrame, shown delayMs milliseconds.
std::string EffectAnimationPng(const std::vector<TRgbaImage>& previews, int delayMs);

}  // namespace gw

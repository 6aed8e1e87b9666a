#pragma once
// Gildwerk's own sample container: a small Anlagen.dat for trying every page without the
// game's files. Six items carry every chunk kind; their normal, shadow and effects groups hold
// pictures drawn here (houses, a tree, a tower, a well, smoke and sparks) at all three zoom
// levels, coloured by four colour tables of their own.
#include <string>

#include "sample/ContainerBuilder.h"

namespace gw::sample {

// The file name the program and the CLI propose for the sample.
inline constexpr const char* kSampleFileName = "Gildwerk-Beispiel.dat";

// How many items (IDs 101 .. 106) and colour tables the sample holds.
inline constexpr int kSampleItemCount = 6;
inline constexpr int kSampleFirstId = 101;
inline constexpr int kSampleTableCount = 4;

ContainerBuilder SampleContainer();

// The sample's bytes.
std::string SampleContainerBytes();

}  // namespace gw::sample

#pragma once
// The test save of one item as the hex window's test button and `gildwerk-cli testsave` run it:
// the item with the given ID is made current and, when it has a COLORS chunk, written back in
// container form to a file.
#include <cstdint>
#include <filesystem>

namespace gw {

class Workspace;

enum class TTestSaveResult {
    Written,   // the file holds the item
    NoItem,    // the container has no item with that ID; nothing is written
    NoColors,  // the item has no COLORS chunk; nothing is written
};

// Selects item id (it stays current, also when nothing is written) and saves it as file with
// TestSaveItem. The debug lines go to the workspace's host. Throws RangeError (nothing saved)
// or FileError.
TTestSaveResult TestSaveItemById(Workspace& ws, int32_t id, const std::filesystem::path& file);

}  // namespace gw

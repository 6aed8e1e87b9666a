#pragma once
// The two developer tests of the hex window's debug page, on the item with a chosen ID.
#include <cstdint>

namespace gw {

class Workspace;

// Makes the item with this ID current. False, changing nothing else, when there is no such item
// or it has no COLORS chunk: the test buttons then do nothing.
bool SelectTestItem(Workspace& ws, int32_t id);

// The "TestSave" button: selects the item, takes the colour table of its COLORS chunk at the
// palette slot of the normal group's first zoom level (PalIDPanel shows its id), and writes the
// normal group's blocks as PNG files, as the export does. Returns false when the item is missing
// or has no COLORS chunk. A colour table that does not exist is a RangeError.
bool TestRenderItem(Workspace& ws, int32_t id);

}  // namespace gw

#pragma once

namespace gw {

// The cores this process may run on (at least 1).
int UsableCores();

}  // namespace gw

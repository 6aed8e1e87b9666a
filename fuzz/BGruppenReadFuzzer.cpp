// The read command of the population-group page on any file, with the round-trip properties:
// what the writer makes of the data set read reads back as the same data set and name tables,
// and writing that again gives the same bytes. A file that is refused or whose reading ends
// with a GildwerkError has nothing to keep; a broken property aborts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/bgruppen/BGruppenProperties.h"
#include "tests/bgruppen/BGruppenTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    test::BGruppenFixture f;  // a fresh start of the program
    const std::string violation =
        test::ReadWriteReadViolation(f, std::string(fuzz::AsText(data, size)));
    if (!violation.empty())
        fuzz::Violation("read -> write -> read keeps the data, write -> read -> write the bytes",
                        violation);
    return 0;
}

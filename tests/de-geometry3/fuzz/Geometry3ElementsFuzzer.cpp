// libFuzzer target: arbitrary texts in the geometry module's value and
// setting elements, arbitrary attribute counts and a relation cycle; a value
// text that reads must come back exactly once saved.
#include <cstdlib>

#include "HostileElements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g3fuzz::startOnce()) return 0;
    if (!g3fuzz::runCase(data, size)) std::abort();
    return 0;
}

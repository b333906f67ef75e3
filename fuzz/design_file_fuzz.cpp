// libFuzzer harness for the design-file reader: no crash, no leak, and every design that loads
// writes back the same text.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!DesignioFuzz::DesignFileInput(data, size)) {
        __builtin_trap();
    }
    return 0;
}

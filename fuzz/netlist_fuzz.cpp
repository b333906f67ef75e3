// libFuzzer harness for the netlist importer: no crash, no leak, and every design it makes
// writes back the same text.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!DesignioFuzz::NetlistInput(data, size)) {
        __builtin_trap();
    }
    return 0;
}

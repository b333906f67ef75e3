// libFuzzer harness for the hidden-pin text: an accepted text, written back, hides the same pins
// again; a refused one throws GxArchiveError and changes neither axis nor the name map.
#include "LayoutFuzzEntries.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzz::Outcome outcome = LayoutFuzz::HiddenPinsInput(data, size);
    if (!outcome.ok) {
        std::fprintf(stderr, "oracle: %s\n", outcome.why.c_str());
        __builtin_trap();
    }
    return 0;
}

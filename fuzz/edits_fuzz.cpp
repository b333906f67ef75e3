// libFuzzer harness for the edits file: a refused batch changes neither the design nor the grid,
// and the accepted batches leave the grid of a fresh load of the edited design.
#include "LayoutFuzzEntries.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzz::Outcome outcome = LayoutFuzz::EditsInput(data, size);
    if (!outcome.ok) {
        std::fprintf(stderr, "oracle: %s\n", outcome.why.c_str());
        __builtin_trap();
    }
    return 0;
}

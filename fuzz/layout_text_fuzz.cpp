// libFuzzer harness for the layout text: a text that reads writes a text that reads back and writes
// the same, a refused one throws GxArchiveError and changes nothing.
#include "LayoutFuzzEntries.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzz::Outcome outcome = LayoutFuzz::LayoutTextInput(data, size);
    if (!outcome.ok) {
        std::fprintf(stderr, "oracle: %s\n", outcome.why.c_str());
        __builtin_trap();
    }
    return 0;
}

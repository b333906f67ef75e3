// libFuzzer harness for the layout document: a document that reads writes one that reads back and
// writes the same bytes; a refused one throws PersistError and leaves the document usable.
#include "LayoutFuzzEntries.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzz::Outcome outcome = LayoutFuzz::LayoutDocInput(data, size);
    if (!outcome.ok) {
        std::fprintf(stderr, "oracle: %s\n", outcome.why.c_str());
        __builtin_trap();
    }
    return 0;
}

// The benchmark design as files: writes the flat table of a generated design (for the peer) and,
// when asked, the design itself as a design file.
//   diredoz-bench-design PINS TABLE.json [DESIGN.json]
#include "DesignGenerator.h"

#include "DesignFile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PINS TABLE.json [DESIGN.json]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long pins = std::strtoull(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || pins == 0) {
        std::fprintf(stderr, "%s: the number of pins must be a positive integer\n", argv[0]);
        return 2;
    }
    try {
        const auto design = DiredozBench::GenerateDesign(static_cast<std::size_t>(pins));
        DiredozBench::WriteFlatTable(argv[2], DiredozBench::ReadFlatTable(*design));
        if (argc == 4) {
            Designio::WriteDesignFile(argv[3], *design->model);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}

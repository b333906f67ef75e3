// Design input and output: how a long load tells how far it has come: silent while it is quick,
// then reports to a callback, which prints them on standard error by default.
#pragma once

#include "diredoz/designio/designio_export.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace Designio {

/// One report of a load in progress.
struct ProgressReport {
    std::string source;     // the file (or source name) being loaded
    std::string stage;      // what the load is doing: "parsing", "instances", "building", ...
    std::size_t done = 0;   // units of the stage done so far
    std::size_t total = 0;  // units of the stage in all; 0 when not known
    bool finished = false;  // the last report of a load that reported anything
};

using ProgressCallback = std::function<void(const ProgressReport&)>;

/// Prints a report as one line on standard error.
DESIGNIO_EXPORT void PrintProgress(const ProgressReport& report);

/// What every loader takes.
struct LoadOptions {
    /// Told how the load goes once it has run longer than progressDelay; empty for silence.
    ProgressCallback progress = PrintProgress;
    /// How long a load stays silent.
    std::chrono::milliseconds progressDelay{1000};
    /// The most pin bits (bits of buses, slices not counted again) a loaded design may have;
    /// 0 for no limit. A larger design is refused before anything is built.
    std::size_t maxBits = 0;
};

}  // namespace Designio

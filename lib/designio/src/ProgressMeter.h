// Design input and output: the meter a loader moves along its stages: silent while the load is
// quick, then a few reports a second to the options' callback.
#pragma once

#include "LoadProgress.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace Designio {

class ProgressMeter {
public:
    ProgressMeter(const LoadOptions& options, std::string source);
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    /// Starts a stage of total units (0 when not known).
    void Stage(const char* stage, std::size_t total = 0);
    /// Tells that done units of the current stage are done.
    void Step(std::size_t done) {
        if ((++calls_ & 63u) == 0) {
            Report(done, false);
        }
    }
    /// Ends the load: a load that reported anything gets a last, finished report.
    void Finish();

private:
    void Report(std::size_t done, bool stageStart);

    using Clock = std::chrono::steady_clock;

    const LoadOptions& options_;  // the callback and the delay
    std::string source_;          // the file being loaded
    const char* stage_ = "";      // the current stage
    std::size_t total_ = 0;       // units of the current stage
    std::size_t done_ = 0;        // units done, as last told
    unsigned calls_ = 0;          // Step calls, to look at the clock only now and then
    Clock::time_point start_;     // when the load began
    Clock::time_point last_;      // when the last report went out
    bool reported_ = false;       // a report went out
};

}  // namespace Designio

// Design input and output: progress reports of long loads and the default printer.
#include "LoadProgress.h"
#include "ProgressMeter.h"

#include <cstdio>
#include <utility>

namespace Designio {

namespace {

/// The least time between two reports of the same stage.
constexpr std::chrono::milliseconds kReportInterval{250};

}  // namespace

// Writes one of three line forms: "done" once finished, "stage done/total" when a total is known,
// else the stage alone.
void PrintProgress(const ProgressReport& report) {
    if (report.finished) {
        std::fprintf(stderr, "loading %s: done\n", report.source.c_str());
    } else if (report.total > 0) {
        std::fprintf(stderr, "loading %s: %s %zu/%zu\n", report.source.c_str(),
                     report.stage.c_str(), report.done, report.total);
    } else {
        std::fprintf(stderr, "loading %s: %s\n", report.source.c_str(), report.stage.c_str());
    }
    std::fflush(stderr);
}

ProgressMeter::ProgressMeter(const LoadOptions& options, std::string source)
    : options_(options), source_(std::move(source)), start_(Clock::now()), last_(start_) {}

// Starts the count at 0 and reports as a stage start. A new stage is therefore shown even within
// kReportInterval of the last report, though not before progressDelay has passed.
void ProgressMeter::Stage(const char* stage, std::size_t total) {
    stage_ = stage;
    total_ = total;
    Report(0, true);
}

// Sends the finished report only after some report went out, so a load faster than progressDelay
// prints nothing at all.
void ProgressMeter::Finish() {
    if (reported_ && options_.progress) {
        ProgressReport report;
        report.source = source_;
        report.stage = stage_;
        report.done = total_;
        report.total = total_;
        report.finished = true;
        options_.progress(report);
    }
}

// done_ is stored before any early return, so Finish and later reports see the count even while
// reports are held back. With a progressDelay of one second, nothing is reported in the first
// second. After that, plain steps are reported at most once every 250 ms.
void ProgressMeter::Report(std::size_t done, bool stageStart) {
    done_ = done;
    if (!options_.progress) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - start_ < options_.progressDelay) {
        return;
    }
    if (!stageStart && reported_ && now - last_ < kReportInterval) {
        return;
    }
    ProgressReport report;
    report.source = source_;
    report.stage = stage_;
    report.done = done_;
    report.total = total_;
    options_.progress(report);
    reported_ = true;
    last_ = now;
}

}  // namespace Designio

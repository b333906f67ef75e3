// The status line of a long run, redrawn by a watcher thread while a stage runs.
#include "Progress.h"

namespace DiredozGrid {

namespace {

/// How often the watcher looks at the stage.
constexpr std::chrono::milliseconds kRedraw{250};

}  // namespace

// The watcher thread starts only on a terminal; every other method returns early off a terminal,
// so the destructor has no thread to join there.
Progress::Progress(std::ostream& out, bool terminal, std::chrono::milliseconds delay)
    : out_(out), terminal_(terminal), delay_(delay) {
    if (terminal_) {
        watcher_ = std::thread([this] { Watch(); });
    }
}

Progress::~Progress() {
    if (!terminal_) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting stop_ under the lock before notifying means the watcher, woken or timed out,
        // sees it and leaves its loop; join then waits for it.
        stop_ = true;
        Clear();
    }
    wake_.notify_all();
    watcher_.join();
}

void Progress::Stage(const std::string& name) {
    if (!terminal_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stage_ = name;
    detail_.clear();
    // The delay runs from each stage's start, so a new stage stays silent for its first second
    // again.
    started_ = Clock::now();
}

void Progress::Idle() {
    if (!terminal_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stage_.clear();
    detail_.clear();
    Clear();
}

void Progress::Load(const Designio::ProgressReport& report) {
    if (!terminal_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Example: a report with stage "parsing", done 3 and total 10 gives "parsing 3/10"; a total of
    // 0 gives "parsing"; a finished report clears the detail.
    detail_ = report.finished
                  ? std::string()
                  : report.stage + (report.total ? " " + std::to_string(report.done) + "/" +
                                                       std::to_string(report.total)
                                                 : std::string());
}

void Progress::Line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Off a terminal drawn_ stays false, so Clear writes nothing and only the line goes out.
    Clear();
    out_ << text << "\n";
    out_.flush();
}

Designio::ProgressCallback Progress::LoadCallback() {
    if (!terminal_) {
        return Designio::ProgressCallback();
    }
    return [this](const Designio::ProgressReport& report) { Load(report); };
}

void Progress::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // The lock is released while waiting; the watcher wakes every 250 ms or when notified.
        wake_.wait_for(lock, kRedraw);
        if (!stop_ && !stage_.empty() && Clock::now() - started_ >= delay_) {
            Draw();
        }
    }
}

void Progress::Draw() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
    const std::string line = "diredoz-grid: " + stage_ + (detail_.empty() ? "" : ": " + detail_) +
                             " (" + std::to_string(seconds) + " s)";
    // An unchanged line (same detail, same whole second) is not written again.
    if (drawn_ && line == line_) {
        return;
    }
    // Carriage return and erase-line keep one status line in place.
    out_ << "\r\x1b[K" << line;
    out_.flush();
    line_ = line;
    drawn_ = true;
}

void Progress::Clear() {
    if (drawn_) {
        out_ << "\r\x1b[K";
        out_.flush();
        drawn_ = false;
    }
}

}  // namespace DiredozGrid

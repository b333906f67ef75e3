// How far a long run has come, on a terminal: one status line on standard error that names the
// stage under way once the stage has run longer than a second, and is cleared at the end.
#pragma once

#include "LoadProgress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace DiredozGrid {

/// The status line of a run. The stages are told from the run's thread; a watcher thread of
/// its own redraws the line, so that a stage inside one long library call shows too. Off a
/// terminal it draws nothing and only writes the whole lines it is given.
class Progress {
public:
    /// Writes lines to out; draws the status line there too when terminal is true and a stage
    /// has run longer than delay.
    Progress(std::ostream& out, bool terminal,
             std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
    /// Clears the line and stops the watcher.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// A new stage begins ("loading soc.json", "building the grid", ...).
    void Stage(const std::string& name);
    /// The stage is done; nothing is shown until the next stage.
    void Idle();
    /// What a loader reports: its stage and counts, shown after the run's stage name.
    void Load(const Designio::ProgressReport& report);
    /// Writes a whole line (a warning) without breaking the status line.
    void Line(const std::string& text);
    /// A callback for the loaders that tells this progress.
    Designio::ProgressCallback LoadCallback();

private:
    using Clock = std::chrono::steady_clock;

    void Watch();
    /// Draws the status line; the lock is held.
    void Draw();
    /// Clears a drawn status line; the lock is held.
    void Clear();

    std::ostream& out_;                // where the lines go
    bool terminal_;                    // the status line is drawn
    std::chrono::milliseconds delay_;  // how long a stage stays silent
    std::mutex mutex_;                 // guards everything below
    std::condition_variable wake_;     // wakes the watcher to stop
    std::string stage_;                // the stage under way; empty when idle
    std::string detail_;               // the loader's own stage and counts
    Clock::time_point started_;        // when the stage began
    std::string line_;                 // the status line last drawn
    bool drawn_ = false;               // a status line stands on the terminal
    bool stop_ = false;                // the watcher is to end
    std::thread watcher_;              // redraws the line while a stage runs long
};

}  // namespace DiredozGrid

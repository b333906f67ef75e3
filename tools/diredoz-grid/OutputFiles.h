// The files a run writes, put in place together: every text is written whole beside its file
// first, and only when all of them are written are they moved into place, so that a failure
// leaves every file as it was. A file is reached through its symbolic links and keeps its
// mode; a destination that is not a regular file (a terminal, a pipe, a device) is written
// in place, last.
#pragma once

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace DiredozGrid {

/// A write that failed; the message names the file and the system's reason.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Where a path leads: the file the path names once its symbolic links are followed.
struct FileTarget {
    std::string path;       // as given
    std::string target;     // the file written: the path with its links followed
    bool exists = false;    // the target is there
    bool direct = false;    // written in place: not a regular file, or reached through /proc
    struct stat status {};  // the target's, when it exists
};

/// Follows the path's symbolic links (a relative link from the folder that holds it). A
/// chain of links that does not end throws OutputError.
FileTarget ResolveTarget(const std::string& path);

/// Whether two targets are one file: the same device and inode when both exist, else the
/// same spelling once the links are followed.
bool SameFile(const FileTarget& a, const FileTarget& b);

/// Writes the whole text to a file descriptor; a failure throws OutputError naming what.
void WriteAll(int descriptor, const std::string& text, const std::string& what);

/// The files of one run.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    /// Removes the temporary files of a run that did not commit.
    ~OutputFiles();

    /// Writes the text beside the file (in a temporary file of the target's folder, with the
    /// target's mode, or the mode a new file gets); a failure throws OutputError.
    void Add(const std::string& path, const std::string& text);
    /// Writes the texts of destinations that are not regular files, then moves every
    /// temporary file into place.
    void Commit();

private:
    /// One file of the run.
    struct Pending {
        FileTarget target;      // where it goes
        std::string temporary;  // the written temporary file; empty for a direct destination
        std::string text;       // the text of a direct destination
    };

    void RemoveTemporaries();

    std::vector<Pending> pending_;  // in the order added
};

}  // namespace DiredozGrid

// Output files written whole beside their place, then moved into place together.
#include "OutputFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DiredozGrid {

namespace {

/// Most symbolic links a path may pass through, as the system allows.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const std::string& path, const std::string& doing, int error) {
    throw OutputError(path + ": cannot " + doing + ": " + std::strerror(error));
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The absolute spelling of a file that may not exist yet: its folder's real path and its name.
std::string Absolute(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(Folder(path).c_str(), buffer) == nullptr) {
        return path;
    }
    const std::string folder(buffer);
    return (folder == "/" ? "" : folder) + "/" + BaseName(path);
}

/// The mode a new file gets: read and write for all, less the process's mask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

FileTarget ResolveTarget(const std::string& path) {
    FileTarget result;
    result.path = path;
    std::string current = path;
    for (int links = 0;; ++links) {
        if (current.rfind("/proc/", 0) == 0) {
            // A link of /proc names an open file (standard output, say); writing through its
            // name reaches that file, which moving a file onto the name would not.
            result.direct = true;
            break;
        }
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            break;
        }
        if (links == kMaxLinks) {
            Fail(path, "write", ELOOP);
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), &link[0], link.size());
        if (length < 0) {
            Fail(path, "write", errno);
        }
        link.resize(static_cast<std::size_t>(length));
        current = link[0] == '/' ? link : Folder(current) + "/" + link;
    }
    result.target = current;
    result.exists = stat(path.c_str(), &result.status) == 0;
    if (result.exists && !S_ISREG(result.status.st_mode)) {
        result.direct = true;
    }
    return result;
}

bool SameFile(const FileTarget& a, const FileTarget& b) {
    if (a.exists && b.exists) {
        return a.status.st_dev == b.status.st_dev && a.status.st_ino == b.status.st_ino;
    }
    return !a.exists && !b.exists && Absolute(a.target) == Absolute(b.target);
}

void WriteAll(int descriptor, const std::string& text, const std::string& what) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(what, "write", errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

OutputFiles::~OutputFiles() {
    RemoveTemporaries();
}

void OutputFiles::RemoveTemporaries() {
    for (Pending& file : pending_) {
        if (!file.temporary.empty()) {
            std::remove(file.temporary.c_str());
            file.temporary.clear();
        }
    }
}

void OutputFiles::Add(const std::string& path, const std::string& text) {
    Pending file;
    file.target = ResolveTarget(path);
    if (file.target.exists && S_ISDIR(file.target.status.st_mode)) {
        Fail(path, "write", EISDIR);
    }
    if (file.target.direct) {
        file.text = text;
        pending_.push_back(std::move(file));
        return;
    }
    const std::string& target = file.target.target;
    std::string name = Folder(target) + "/." + BaseName(target) + ".XXXXXX";
    const int descriptor = mkstemp(&name[0]);
    if (descriptor < 0) {
        Fail(path, "write", errno);
    }
    file.temporary = name;
    pending_.push_back(file);  // removed with the others if anything below fails
    const mode_t mode = file.target.exists ? (file.target.status.st_mode & 07777) : NewFileMode();
    int error = 0;
    if (fchmod(descriptor, mode) != 0) {
        error = errno;
    }
    const bool otherOwner = file.target.exists && (file.target.status.st_uid != geteuid() ||
                                                   file.target.status.st_gid != getegid());
    if (error == 0 && otherOwner &&
        fchown(descriptor, file.target.status.st_uid, file.target.status.st_gid) != 0) {
        // The owner is kept where the system allows it (it does for root); elsewhere the file
        // becomes the writer's, as with any program that saves by moving a new file in place.
    }
    if (error == 0) {
        try {
            WriteAll(descriptor, text, path);
        } catch (const OutputError&) {
            close(descriptor);
            throw;
        }
        if (fsync(descriptor) != 0 && errno != EINVAL) {
            error = errno;
        }
    }
    if (close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        Fail(path, "write", error);
    }
}

void OutputFiles::Commit() {
    for (Pending& file : pending_) {
        if (!file.target.direct) {
            continue;
        }
        const int descriptor = open(file.target.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor < 0) {
            Fail(file.target.path, "write", errno);
        }
        try {
            WriteAll(descriptor, file.text, file.target.path);
        } catch (const OutputError&) {
            close(descriptor);
            throw;
        }
        if (close(descriptor) != 0) {
            Fail(file.target.path, "write", errno);
        }
    }
    for (Pending& file : pending_) {
        if (file.temporary.empty()) {
            continue;
        }
        if (std::rename(file.temporary.c_str(), file.target.target.c_str()) != 0) {
            Fail(file.target.path, "write", errno);
        }
        file.temporary.clear();
    }
}

}  // namespace DiredozGrid

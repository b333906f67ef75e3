// Runs diredoz-grid as a user does, for the tests of its options and checks: its exit code,
// standard output and standard error, in a scratch folder of the test's own.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace GridTest {

inline const std::string kTool = DIREDOZ_GRID_PATH;
inline const std::string kSource = DIREDOZ_SOURCE_DIR;
inline const std::string kDesigns = DIREDOZ_SHARED_DESIGNS;

struct ToolRun {
    int status = -1;  // exit code
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

/// A scratch folder, removed with the object.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/diredoz-grid-test-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

private:
    std::string dir_;
};

/// Runs the tool in the source folder with the arguments (shell words). Standard input is piped
/// from pipeFrom when given; standard output goes to stdoutTo when given (and is then not read
/// back).
inline ToolRun Tool(const std::string& arguments, const std::string& pipeFrom = "",
                    const std::string& stdoutTo = "") {
    Scratch scratch;
    const std::string out = stdoutTo.empty() ? scratch.Path("out") : stdoutTo;
    const std::string command =
        "cd '" + kSource + "' && " + (pipeFrom.empty() ? "" : "cat '" + pipeFrom + "' | ") + "'" +
        kTool + "' " + arguments + " > '" + out + "' 2> '" + scratch.Path("err") + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(scratch.Path("out"));
    run.err = ReadFile(scratch.Path("err"));
    return run;
}

}  // namespace GridTest

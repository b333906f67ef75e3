// diredoz-grid as a user runs it: golden outputs of the bundled example and of a real netlist,
// clear failures with exit code 2 and no partial output, saved layouts and hidden pins that
// restore the same grid, and edits that give the grid of a fresh run on the edited design.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kTool = DIREDOZ_GRID_PATH;
const std::string kSource = DIREDOZ_SOURCE_DIR;
const std::string kDesigns = DIREDOZ_SHARED_DESIGNS;

struct ToolRun {
    int status = -1;  // exit code
    std::string out;  // standard output
    std::string err;  // standard error
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

/// A scratch folder of the test, removed with it.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/diredoz-grid-test-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

private:
    std::string dir_;
};

ToolRun Tool(const std::string& arguments) {
    Scratch scratch;
    const std::string command = "cd '" + kSource + "' && '" + kTool + "' " + arguments + " > '" +
                                scratch.Path("out") + "' 2> '" + scratch.Path("err") + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(scratch.Path("out"));
    run.err = ReadFile(scratch.Path("err"));
    return run;
}

/// Compares with a golden file; DIREDOZ_UPDATE_GOLDEN=1 writes the golden file instead.
void ExpectGolden(const std::string& text, const std::string& golden) {
    const std::string path = kSource + "/tests/data/grid/" + golden;
    if (std::getenv("DIREDOZ_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
    }
    ASSERT_TRUE(Exists(path)) << path;
    EXPECT_EQ(text, ReadFile(path)) << "differs from " << path;
}

/// The JSON output without the line that names the input file.
std::string WithoutInput(const std::string& json) {
    std::istringstream in(json);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find("\"design\": {\"input\"") == std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

TEST(GridTool, GoldenOutputsOfTheBundledExample) {
    const struct {
        const char* arguments;
        const char* golden;
    } cases[] = {
        {"examples/soc.json --format json", "soc-net.json"},
        {"examples/soc.json --format text --width 200", "soc-net.txt"},
        {"examples/soc.json --layout instance --drc --format json", "soc-instance-drc.json"},
        {"examples/soc.json --layout instance --format text --width 120 --collapse cpu0 "
         "--sort Instance:desc",
         "soc-instance-collapsed.txt"},
        {"examples/soc.json --format csv --hide-net '^(clk|rst_n)$'", "soc-net-hidden.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = Tool(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExpectGolden(run.out, c.golden);
    }
}

TEST(GridTool, GoldenOutputOfARealNetlist) {
    const std::string netlist = kDesigns + "/picosoc_hx8kdemo.json";
    if (!Exists(netlist)) {
        GTEST_SKIP() << "no shared designs at " << kDesigns;
    }
    ToolRun run = Tool("'" + netlist + "' --top picosoc --no-primitives --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectGolden(WithoutInput(run.out), "picosoc.json");
    ToolRun text =
        Tool("'" + netlist + "' --top picosoc --no-primitives --format text --width 160");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Layout Net of picosoc"), std::string::npos);
}

TEST(GridTool, BadInputStopsWithOneClearMessageAndNoOutputFile) {
    Scratch scratch;
    const std::string malformed = scratch.Write(
        "bad.json", "{\n  \"format\": \"diredoz-design\",\n  \"version\": 1,\n  oops\n}\n");
    const std::string badEdits = scratch.Write("edits.txt", "add-instance U9\nfrobnicate U9\n");
    const std::string badLayout = scratch.Write("layout.xml", "<layout><broken");
    const struct {
        std::string arguments;
        std::string message;  // a part of the message on standard error
    } cases[] = {
        {"missing.json", "missing.json"},
        {"'" + malformed + "'", "bad.json:4"},
        {"examples/soc.json --sort Colour", "no field 'Colour'"},
        {"examples/soc.json --edits '" + badEdits + "'", "edits.txt:2"},
        {"examples/soc.json --layout '" + badLayout + "'", "layout.xml"},
        {"examples/soc.json --collapse no-such-value", "no-such-value"},
        {"examples/soc.json --hide-net '('", "--hide-net"},
        {"examples/soc.json --format pdf", "pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string output = scratch.Path("grid.out");
        ToolRun run = Tool(c.arguments + " -o '" + output + "'");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists(output));
    }
    const std::string netlist = kDesigns + "/darksocv.json";
    if (Exists(netlist)) {
        ToolRun run = Tool("'" + netlist + "' --top nosuchmodule");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("nosuchmodule"), std::string::npos) << run.err;
    }
}

TEST(GridTool, SavedLayoutAndHiddenPinsRestoreTheSameGrid) {
    Scratch scratch;
    const std::string layout = scratch.Path("layout.xml");
    const std::string hidden = scratch.Path("hidden.xml");
    ToolRun saved =
        Tool("examples/soc.json --layout instance --drc --hide-net '^clk$' --format json "
             "--save-layout '" +
             layout + "' --save-hidden '" + hidden + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ReadFile(layout).rfind("<layout", 0), 0u);
    EXPECT_EQ(ReadFile(hidden).rfind("<filter", 0), 0u);
    ToolRun restored =
        Tool("examples/soc.json --layout '" + layout + "' --hidden '" + hidden + "' --format json");
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out, saved.out);
}

TEST(GridTool, EditsGiveTheGridOfAFreshRunOnTheEditedDesign) {
    // A followed grid keeps a renamed bucket where the old one stood, so both runs lay their
    // buckets out in value order before they are compared.
    const std::string sorted = " --sort Net --sort Slice --sort Instance";
    Scratch scratch;
    const std::string edited = scratch.Path("edited.json");
    ToolRun followed =
        Tool("examples/soc.json --edits examples/soc-edits.txt --trace --format json "
             "--save-design '" +
             edited + "'" + sorted);
    ASSERT_EQ(followed.status, 0) << followed.err;
    EXPECT_NE(followed.err.find("batch 3"), std::string::npos);
    EXPECT_NE(followed.err.find("remove"), std::string::npos);
    ToolRun fresh = Tool("'" + edited + "' --format json" + sorted);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(WithoutInput(followed.out), WithoutInput(fresh.out));
    EXPECT_NE(fresh.out.find("timer1"), std::string::npos);
    EXPECT_EQ(fresh.out.find("debug0"), std::string::npos);
}

TEST(GridTool, HelpAndVersion) {
    ToolRun help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--layout", "--drc", "--hidden", "--save-layout", "--save-hidden", "--sort", "--collapse",
          "--hide-net", "--edits", "--trace", "--format"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    ToolRun version = Tool("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("diredoz-grid ", 0), 0u);
}

}  // namespace

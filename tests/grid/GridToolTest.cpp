// diredoz-grid as a user runs it: golden outputs of the bundled example and of a real netlist,
// clear failures with exit code 2 and no partial output, saved layouts and hidden pins that
// restore the same grid, and edits that give the grid of a fresh run on the edited design;
// failed writes that say why and replace nothing, outputs that never replace an input, input
// of either kind from anywhere, and names from the input that are safe in every format.
#include "SafeText.h"
#include "ToolRunner.h"

#include "JsonText.h"
#include "layout/GxLayout.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace GridTest;

/// Whether /dev/full is the device on which every write fails for want of space.
bool HasFullDevice() {
    // stat follows links, so S_ISCHR checks what /dev/full resolves to; a missing path fails stat
    // and gives false, which lets the write tests skip instead of fail.
    struct stat status {};
    return stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
}

/// The files of a folder, by name.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    // A folder that cannot be opened yields an empty set rather than an error, so a comparison
    // with an expected listing then fails visibly.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // readdir also returns the entries for the folder itself and its parent; dropping them
            // lets the tests compare listings with exact sets of file names.
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        closedir(dir);
    }
    return names;
}

/// One pin of a small design: its instance, its name and its net.
struct PinSpec {
    std::string instance;
    std::string pin;
    std::string net;
};

/// A design file of one input pin per instance, with the nets they name.
std::string DesignText(const std::vector<PinSpec>& pins) {
    // Both lists are built as comma-separated JSON fragments, and the first element gets no
    // separator, so two pins give "{...},\n{...}".
    std::string instances, nets;
    std::set<std::string> listed;
    for (const PinSpec& p : pins) {
        // Every name goes through JsonQuote, so names holding quotes, control bytes or invalid
        // UTF-8 still make a parseable file; the tests use this to hand odd names to the tool.
        instances += std::string(instances.empty() ? "" : ",\n") +
                     "{\"name\": " + Designio::JsonQuote(p.instance) +
                     ", \"pins\": [{\"name\": " + Designio::JsonQuote(p.pin) +
                     ", \"direction\": \"input\", \"net\": " + Designio::JsonQuote(p.net) + "}]}";
        // A net shared by several pins is listed once, because insert reports false for a repeat:
        // pins on n1, n1 and n2 give the nets "n1", "n2".
        if (listed.insert(p.net).second) {
            nets += (nets.empty() ? "" : ", ") + Designio::JsonQuote(p.net);
        }
    }
    return "{\"format\": \"diredoz-design\", \"version\": 1, \"instances\": [\n" + instances +
           "], \"nets\": [" + nets + "]}\n";
}

/// A synthesis netlist of one module whose input a and output y share one net.
const char* const kSmallNetlist = R"({"creator": "a test",
  "modules": {"chip": {"attributes": {"top": "00000000000000000000000000000001"},
    "ports": {"a": {"direction": "input", "bits": [2]}, "y": {"direction": "output", "bits": [2]}},
    "cells": {"diredoz-design": {"type": "buf", "port_directions": {"i": "input"},
                                 "connections": {"i": [2]}}},
    "netnames": {"a": {"bits": [2]}}}}})";

/// Compares with a golden file; DIREDOZ_UPDATE_GOLDEN=1 writes the golden file instead.
void ExpectGolden(const std::string& text, const std::string& golden) {
    // Golden files are read and written under the source tree, not the build folder.
    const std::string path = kSource + "/tests/data/grid/" + golden;
    // Only the presence of the variable is checked, so any value, even 0, turns on update mode;
    // the temporary ofstream is flushed and closed at the end of the statement, before the read
    // below.
    if (std::getenv("DIREDOZ_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // In a void helper ASSERT returns from the helper only, so the caller's loop goes on to its
    // next case.
    ASSERT_TRUE(Exists(path)) << path;
    EXPECT_EQ(text, ReadFile(path)) << "differs from " << path;
}

/// The JSON output without the line that names the input file.
std::string WithoutInput(const std::string& json) {
    // The input line carries the path as given on the command line, which differs between a
    // scratch file, a pipe and the repository, so it is dropped before outputs are compared.
    std::istringstream in(json);
    std::string line, out;
    while (std::getline(in, line)) {
        // The match is on the exact text "design": {"input", so it relies on that object being
        // written on one line; every kept line gets a newline, including a last line that had
        // none.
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
    // All cases share one loop, so SCOPED_TRACE labels any failure with the arguments of its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = Tool(c.arguments);
        // A run that failed stops the test here, and standard error must also be empty on success,
        // so a stray warning breaks a golden test as well.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExpectGolden(run.out, c.golden);
    }
}

TEST(GridTool, GoldenOutputOfARealNetlist) {
    const std::string netlist = "examples/picosoc_hx8kdemo.json";
    // The JSON is compared without its input line, so the golden file does not depend on how the
    // netlist path is written.
    ToolRun run = Tool(netlist + " --top picosoc --no-primitives --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectGolden(WithoutInput(run.out), "picosoc.json");
    ToolRun text = Tool(netlist + " --top picosoc --no-primitives --format text --width 160");
    ASSERT_EQ(text.status, 0) << text.err;
    // The text form of this netlist has no golden file; only its title line is checked.
    EXPECT_NE(text.out.find("Layout Net of picosoc"), std::string::npos);
}

TEST(GridTool, LongFormsListEveryPinRowOnceWithItsFacts) {
    ToolRun json = Tool("examples/soc.json --format json");
    ToolRun longJson = Tool("examples/soc.json --format json --long");
    ToolRun longCsv = Tool("examples/soc.json --format csv --long");
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(longJson.status, 0) << longJson.err;
    ASSERT_EQ(longCsv.status, 0) << longCsv.err;
    const std::string pinRows = "\"pinRows\": ";
    // stoul reads the digits after the key and stops at the next non-digit, so a summary holding
    // "pinRows": 37, gives 37.
    const std::size_t at = json.out.find(pinRows) + pinRows.size();
    const std::size_t pins = std::stoul(json.out.substr(at));
    ASSERT_GT(pins, 0u);

    // One object per pin row, with the pin's facts and no cells.
    std::size_t objects = 0;
    // Counting every start of a pin object gives the number of objects; searching again from i + 1
    // moves past each match, so none is counted twice.
    for (std::size_t i = longJson.out.find("{\"pin\": "); i != std::string::npos;
         i = longJson.out.find("{\"pin\": ", i + 1)) {
        ++objects;
    }
    // The long form must hold exactly as many objects as the summary of the plain JSON output
    // reports pin rows.
    EXPECT_EQ(objects, pins);
    EXPECT_NE(longJson.out.find("\"format\": \"diredoz-grid-pins\""), std::string::npos);
    // No "cells" key may appear at all: the long form is a flat list of pins, not a grid.
    EXPECT_EQ(longJson.out.find("\"cells\""), std::string::npos);
    // One object is checked whole, including key order and the empty slice and constant strings of
    // a scalar pin with no constant.
    EXPECT_NE(longJson.out.find("{\"pin\": \"cpu0:clk\", \"instance\": \"cpu0\", \"name\": "
                                "\"clk\", \"net\": \"clk\", \"direction\": \"input\", "
                                "\"driver\": false, \"width\": \"1\", \"slice\": \"\", "
                                "\"constant\": \"\"}"),
              std::string::npos)
        << longJson.out;

    // A header line, then one line per pin row.
    std::istringstream lines(longCsv.out);
    std::string line;
    // The first getline takes the header, so the loop below counts data rows only.
    std::getline(lines, line);
    EXPECT_EQ(line, "Pin,Net,Instance,Port,Slice,Direction,Width,Constant,Driver");
    std::size_t rows = 0;
    bool driver = false;
    while (std::getline(lines, line)) {
        ++rows;
        // The flag stays true once the clock output of clkrst0 has been seen; it is the row
        // checked for "yes" in the Driver column.
        driver = driver || line == "clkrst0:clk,clk,clkrst0,clk,,output,1,,yes";
    }
    EXPECT_EQ(rows, pins);
    EXPECT_TRUE(driver) << longCsv.out;
}

TEST(GridTool, BadInputStopsWithOneClearMessageAndNoOutputFile) {
    // The malformed design breaks its JSON on its fourth line with a bare word, so the message
    // must point at bad.json:4.
    Scratch scratch;
    const std::string malformed = scratch.Write(
        "bad.json", "{\n  \"format\": \"diredoz-design\",\n  \"version\": 1,\n  oops\n}\n");
    const std::string badEdits = scratch.Write("edits.txt", "add-instance U9\nfrobnicate U9\n");
    const std::string badLayout = scratch.Write("layout.xml", "<layout><broken");
    // The name is 65537 bytes long, and the message must give both the name's place in the file
    // and that length.
    const std::string longName =
        scratch.Write("long.json", DesignText({{std::string(65537, 'u'), "a", "n1"}}));
    // Valid JSON that is neither kind of input tests the check of the kind rather than the parser.
    const std::string neither = scratch.Write("neither.json", "{\"hello\": [1, 2]}");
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
        {"examples/soc.json --hide-net '(?=clk)'", "--hide-net (?=clk): not a regular expression"},
        {"examples/soc.json --format pdf", "pdf"},
        {"examples/soc.json --format html --long", "--long: only --format csv and json"},
        {"'" + longName + "'", "long.json: instances[0].name: the name is 65537 bytes long"},
        {"'" + neither + "'", "neither a design file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Every case asks for an output file, and its absence afterwards shows that a failed run
        // creates nothing at the -o path, not even an empty file.
        const std::string output = scratch.Path("grid.out");
        ToolRun run = Tool(c.arguments + " -o '" + output + "'");
        // Bad input and bad usage exit with 2; the failed writes in the tests further down exit
        // with 1.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The message must stand on the first line of standard error, not just somewhere in it,
        // and the whole error stays under 400 bytes, so each failure is one short message.
        EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.message), std::string::npos)
            << "the first line says it: " << run.err;
        EXPECT_LT(run.err.size(), 400u);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists(output));
    }
    // The external netlist is optional: this case runs only where the file exists.
    const std::string netlist = kDesigns + "/darksocv.json";
    if (Exists(netlist)) {
        // An unknown --top module is also bad input and exits 2 naming the module.
        ToolRun run = Tool("'" + netlist + "' --top nosuchmodule");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("nosuchmodule"), std::string::npos) << run.err;
    }
}

TEST(GridTool, SavedLayoutAndHiddenPinsRestoreTheSameGrid) {
    Scratch scratch;
    const std::string layout = scratch.Path("layout.xml");
    const std::string hidden = scratch.Path("hidden.xml");
    // The first run prints the grid and saves the layout and the hidden-pin filter; the second
    // gets its grid from those two files alone, without --drc or --hide-net.
    ToolRun saved =
        Tool("examples/soc.json --layout instance --drc --hide-net '^clk$' --format json "
             "--save-layout '" +
             layout + "' --save-hidden '" + hidden + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // rfind with position 0 only looks for a match at offset 0, so a result of 0 means the file
    // begins with that element.
    EXPECT_EQ(ReadFile(layout).rfind("<layout", 0), 0u);
    EXPECT_EQ(ReadFile(hidden).rfind("<filter", 0), 0u);
    ToolRun restored =
        Tool("examples/soc.json --layout '" + layout + "' --hidden '" + hidden + "' --format json");
    ASSERT_EQ(restored.status, 0) << restored.err;
    // The outputs must match byte for byte, so anything the two saved files fail to carry shows up
    // as a difference.
    EXPECT_EQ(restored.out, saved.out);
}

TEST(GridTool, EditsGiveTheGridOfAFreshRunOnTheEditedDesign) {
    // A followed grid keeps a renamed bucket where the old one stood, so both runs lay their
    // buckets out in value order before they are compared.
    const std::string sorted = " --sort Net --sort Slice --sort Instance";
    Scratch scratch;
    const std::string edited = scratch.Path("edited.json");
    // --trace reports the edit batches on standard error, and the edited design is saved so that a
    // fresh run can load it.
    ToolRun followed =
        Tool("examples/soc.json --edits examples/soc-edits.txt --trace --format json "
             "--save-design '" +
             edited + "'" + sorted);
    ASSERT_EQ(followed.status, 0) << followed.err;
    // The trace must mention a third batch and a removal.
    EXPECT_NE(followed.err.find("batch 3"), std::string::npos);
    EXPECT_NE(followed.err.find("remove"), std::string::npos);
    ToolRun fresh = Tool("'" + edited + "' --format json" + sorted);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    // The two runs read different input files, so their input lines differ and are dropped; all
    // else must be equal.
    EXPECT_EQ(WithoutInput(followed.out), WithoutInput(fresh.out));
    // The saved design must hold the edits: timer1 is present and debug0 is gone.
    EXPECT_NE(fresh.out.find("timer1"), std::string::npos);
    EXPECT_EQ(fresh.out.find("debug0"), std::string::npos);
}

TEST(GridTool, HelpAndVersion) {
    ToolRun help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    // Each option named here must appear somewhere in the --help text.
    for (const char* option :
         {"--layout", "--drc", "--hidden", "--save-layout", "--save-hidden", "--sort", "--collapse",
          "--hide-net", "--edits", "--trace", "--format"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    ToolRun version = Tool("--version");
    EXPECT_EQ(version.status, 0);
    // The version line must start with the program name followed by a space.
    EXPECT_EQ(version.out.rfind("diredoz-grid ", 0), 0u);
}

TEST(GridToolRegex, ALongNetNameIsMatchedInLinearTimeWithoutRecursion) {
    // A backtracking engine recurses once per character on this pattern and name.
    Scratch scratch;
    // Three nets: a run of 20000 a characters, x_c and keep.
    const std::string design =
        scratch.Write("long-net.json", DesignText({{"u0", "a", std::string(20000, 'a')},
                                                   {"u1", "b", "x_c"},
                                                   {"u2", "c", "keep"}}));
    // The pattern is searched anywhere in a net name: x_c matches at its last c and is hidden,
    // while the long run of a and keep hold no c and stay, so the whole long name is scanned
    // without a match.
    ToolRun run = Tool("'" + design + "' --format csv --hide-net '(a|b)*c'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("u0:a"), std::string::npos);
    EXPECT_EQ(run.out.find("u1:b"), std::string::npos);
    EXPECT_NE(run.out.find("u2:c"), std::string::npos);
}

TEST(GridToolInput, TheKindComesFromTheParsedDocumentAndPipesWork) {
    Scratch scratch;
    // A design file whose "format" key stands after 4 KB of nets.
    std::string nets;
    // The 600 quoted names with their separators put well over 4 KB before the format key, which
    // comes last together with the version.
    for (int i = 0; i < 600; ++i) {
        nets += std::string(i ? ", " : "") + "\"net" + std::to_string(i) + "\"";
    }
    // The pin has no direction, and the kind is named only at the end of the object, so the tool
    // must tell the kind from the parsed document, not from its first bytes.
    const std::string lateFormat = scratch.Write(
        "late.json", "{\"nets\": [" + nets +
                         "],\n \"instances\": [{\"name\": \"late0\", \"pins\": [{\"name\": "
                         "\"a\", \"net\": \"net7\"}]}],\n \"format\": \"diredoz-design\", "
                         "\"version\": 1}\n");
    ToolRun late = Tool("'" + lateFormat + "' --format json");
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_NE(late.out.find("\"pin\": \"late0:a\""), std::string::npos) << late.out;

    // A netlist that names the design format in its first lines.
    const std::string netlist = scratch.Write("netlist.json", kSmallNetlist);
    // The netlist has a cell named diredoz-design near its start, yet it must be read as a
    // netlist, named by its top module chip.
    ToolRun imported = Tool("'" + netlist + "' --format json");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("\"top\": \"chip\""), std::string::npos);

    // Piped input of either kind.
    ToolRun piped = Tool("/dev/stdin --format json", kSource + "/examples/soc.json");
    // With the example piped in, the output must equal the golden file of the same example read by
    // path, apart from the input line.
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(WithoutInput(piped.out),
              WithoutInput(ReadFile(kSource + "/tests/data/grid/soc-net.json")));
    ToolRun pipedNetlist = Tool("/dev/stdin --format json", netlist);
    ASSERT_EQ(pipedNetlist.status, 0) << pipedNetlist.err;
    // A piped netlist must give the same grid as the netlist read from its file.
    EXPECT_EQ(WithoutInput(pipedNetlist.out), WithoutInput(imported.out));
}

TEST(GridToolWrites, AFailedWriteExitsWithTheSystemsReason) {
    // Without /dev/full the write failures cannot be forced, so the test is skipped rather than
    // failed.
    if (!HasFullDevice()) {
        GTEST_SKIP() << "no /dev/full device";
    }
    Scratch scratch;
    // Files go to the full device through a link of the test's own: a host that moved a file
    // onto the name would replace the link, never the device.
    const std::string device = scratch.Path("full");
    ASSERT_EQ(symlink("/dev/full", device.c_str()), 0);
    // strerror gives this system's own wording, so the expected messages match whatever text it
    // uses for ENOSPC and ENOENT.
    const std::string full = std::strerror(ENOSPC);
    const std::string missing = std::strerror(ENOENT);
    const struct {
        std::string arguments;
        std::string stdoutTo;  // empty: a file of the test
        std::string message;   // a part of the message on standard error
    } cases[] = {
        {"examples/soc.json", "/dev/full", "standard output: cannot write: " + full},
        {"examples/soc.json --format json", "/dev/full", full},
        {"--help", "/dev/full", "standard output: cannot write: " + full},
        {"examples/soc.json -o '" + device + "'", "", "/full: cannot write: " + full},
        {"examples/soc.json --save-layout '" + device + "'", "", "/full: cannot write: " + full},
        {"examples/soc.json --save-hidden '" + device + "'", "", "/full: cannot write: " + full},
        {"examples/soc.json --save-design '" + device + "'", "", "/full: cannot write: " + full},
        {"examples/soc.json -o '" + scratch.Path("no/grid.txt") + "'", "",
         "no/grid.txt: cannot write: " + missing},
        {"examples/soc.json --save-design '" + scratch.Path("no/d.json") + "'", "",
         "no/d.json: cannot write: " + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " > " + c.stdoutTo);
        ToolRun run = Tool(c.arguments, "", c.stdoutTo);
        // Every write failure, whether to the full device or into a folder that does not exist,
        // exits with 1, unlike the 2 of bad input.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(GridToolWrites, AFailedRunReplacesNoneOfItsOutputsAndLeavesNoTemporaryFile) {
    if (!HasFullDevice()) {
        GTEST_SKIP() << "no /dev/full device";
    }
    Scratch scratch;
    // Both existing files hold known text, so any replacement, even a partial one, shows up as
    // changed content.
    const std::string layout = scratch.Write("layout.xml", "old layout");
    const std::string design = scratch.Write("design.json", "old design");
    ASSERT_EQ(symlink("/dev/full", scratch.Path("full").c_str()), 0);
    // The first run fails on -o to the full device, the second on standard output, the third on a
    // folder that does not exist; each also asks to save the layout and the design.
    const std::string runs[] = {
        "--save-layout '" + layout + "' --save-design '" + design + "' -o '" +
            scratch.Path("full") + "'",
        "--save-layout '" + layout + "' --save-design '" + design + "'",  // output to /dev/full
        "--save-layout '" + layout + "' --save-design '" + design + "' --save-hidden '" +
            scratch.Path("no/hidden.xml") + "'",
    };
    for (const std::string& arguments : runs) {
        SCOPED_TRACE(arguments);
        ToolRun run = Tool("examples/soc.json " + arguments, "", "/dev/full");
        EXPECT_EQ(run.status, 1) << run.err;
        // Neither saved file may change, though its own write could succeed on its own: a failed
        // run replaces none of its outputs.
        EXPECT_EQ(ReadFile(layout), "old layout");
        EXPECT_EQ(ReadFile(design), "old design");
        // Exactly the three files made here must remain: no temporary file is left behind and no
        // folder named no is created.
        EXPECT_EQ(Listing(scratch.Path("")),
                  (std::set<std::string>{"layout.xml", "design.json", "full"}));
    }
}

TEST(GridToolWrites, AnOutputNeverReplacesAnInputOrAnotherOutput) {
    Scratch scratch;
    // The input is a copy in the scratch folder, so every path in the cases below can point at it.
    const std::string input = scratch.Write("in.json", ReadFile(kSource + "/examples/soc.json"));
    const std::string edits = scratch.Write("edits.txt", "add-instance u9\n");
    const std::string netlist = scratch.Write("netlist.json", kSmallNetlist);
    // link.json is a relative link to in.json, so -o through it names the input by another path,
    // as ./in.json does with an extra path part; both must be seen as the input.
    ASSERT_EQ(symlink("in.json", scratch.Path("link.json").c_str()), 0);
    const std::string original = ReadFile(input);
    const struct {
        std::string arguments;
        std::string message;
    } refused[] = {
        {"'" + input + "' -o '" + scratch.Path("./in.json") + "'", "the input file"},
        {"'" + input + "' -o '" + scratch.Path("link.json") + "'", "the input file"},
        {"'" + input + "' --save-layout '" + input + "'", "the input file"},
        {"'" + input + "' --edits '" + edits + "' -o '" + edits + "'", "the --edits file"},
        {"'" + netlist + "' --save-design '" + netlist + "'", "the input file"},
        {"'" + input + "' -o '" + scratch.Path("x") + "' --save-hidden '" + scratch.Path("x") + "'",
         "the same file as -o"},
    };
    // Each refused run exits 2 and names the file it would have overwritten; the input and edits
    // files must be unchanged afterwards.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(input), original);
        EXPECT_EQ(ReadFile(edits), "add-instance u9\n");
        // x never exists, so the clash between -o and --save-hidden is found before either file is
        // written.
        EXPECT_FALSE(Exists(scratch.Path("x")));
    }
    // What a saved file stands for may be saved over it: the design after its edits, the
    // layout it was read from.
    ToolRun saved = Tool("'" + input + "' --edits '" + edits + "' --save-design '" + input + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(ReadFile(input).find("\"u9\""), std::string::npos);
    const std::string layout = scratch.Path("layout.xml");
    ASSERT_EQ(Tool("'" + input + "' --save-layout '" + layout + "'").status, 0);
    // Reading a layout and saving it back to the same file is allowed as well.
    ToolRun again =
        Tool("'" + input + "' --layout '" + layout + "' --save-layout '" + layout + "'");
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST(GridToolWrites, AnOutputIsWrittenThroughItsLinkAndKeepsItsMode) {
    Scratch scratch;
    const std::string target = scratch.Write("grid.csv", "old");
    // Mode 0600 is kept so that a replaced file that lost its mode would show it.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // Writing through link.csv must follow the link: the link stays a link and grid.csv gets the
    // new text.
    ASSERT_EQ(symlink("grid.csv", scratch.Path("link.csv").c_str()), 0);
    ToolRun run = Tool("examples/soc.json --format csv -o '" + scratch.Path("link.csv") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat status {};
    // lstat does not follow links, so it checks that link.csv itself is still a link; stat below
    // then reads the target.
    ASSERT_EQ(lstat(scratch.Path("link.csv").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // The file written through the link must equal what the same run prints to standard output.
    EXPECT_EQ(ReadFile(target), Tool("examples/soc.json --format csv").out);

    // A new file gets the mode any new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(Tool("examples/soc.json -o '" + scratch.Path("new.txt") + "'").status, 0);
    ASSERT_EQ(stat(scratch.Path("new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
    // Only the three names remain, so no write left a temporary file beside its target.
    EXPECT_EQ(Listing(scratch.Path("")),
              (std::set<std::string>{"grid.csv", "link.csv", "new.txt"}));
}

TEST(GridToolText, NamesFromTheInputAreSafeInEveryFormat) {
    Scratch scratch;
    // Fifty copies of a two-byte character make a name of 100 bytes but 50 characters, longer than
    // the first text column, so it must be cut.
    std::string accented;
    for (int i = 0; i < 50; ++i) {
        accented += "\xC3\xA9";  // é, two bytes
    }
    // All instances share n1 except the last, whose net name holds a control sequence; the names
    // start with = or -, or hold an escape, invalid bytes, a carriage return or multibyte text.
    const std::string design =
        scratch.Write("names.json", DesignText({{"=cmd()", "p", "n1"},
                                                {"esc\x1b[2J", "q", "n1"},
                                                {"bad\xFF\xFE", "r", "n1"},
                                                {"cr\rx", "t", "n1"},
                                                {accented, "s", "n1"},
                                                {"-2+3", "v", "\x1b]0;title\x07"}}));
    const std::string input = "'" + design + "'";

    ToolRun csv = Tool(input + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    // A CSV cell starting with = or - gets a leading apostrophe and quotes, and the carriage
    // return stays inside quotes, where it is data.
    EXPECT_NE(csv.out.find(",\"'=cmd():p\","), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",\"'-2+3:v\","), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",\"cr\rx:t\","), std::string::npos) << csv.out;
    // ValidUtf8 must leave the output unchanged, so the invalid bytes of bad\xFF\xFE were already
    // replaced.
    EXPECT_EQ(DiredozGrid::ValidUtf8(csv.out), csv.out);

    // The page carries its names as JSON data, where the written-out backslash is escaped.
    const struct {
        const char* format;
        const char* written;  // how the escape character of a name is written out
    } pages[] = {{"text --width 100", "esc\\x1b[2J"}, {"html", "esc\\\\x1b[2J"}};
    // Text and HTML pages hold no raw escape, bell or carriage return; the escape is written as
    // the four characters \x1b, with the backslash doubled in HTML.
    for (const auto& page : pages) {
        SCOPED_TRACE(page.format);
        ToolRun run = Tool(input + " --format " + page.format);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find_first_of("\x1b\x07\r"), std::string::npos);
        EXPECT_NE(run.out.find(page.written), std::string::npos);
        // Each of the two invalid bytes becomes the same three-byte replacement sequence.
        EXPECT_NE(run.out.find("bad\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(DiredozGrid::ValidUtf8(run.out), run.out);
    }

    // Every row of the text table has its first column break at the same character, with the
    // long name cut on a character boundary.
    ToolRun text = Tool(input + " --format text --width 100");
    // Only table rows contain " | ", and the width of each first cell is measured in Columns, not
    // bytes.
    std::istringstream lines(text.out);
    std::string line;
    std::set<std::size_t> breaks;
    while (std::getline(lines, line)) {
        if (line.find(" | ") != std::string::npos) {
            breaks.insert(DiredozGrid::Columns(line.substr(0, line.find(" | "))));
        }
    }
    // The set holds each width once, so {40} means every table row breaks at the same place, the
    // accented name included.
    EXPECT_EQ(breaks, (std::set<std::size_t>{40}));

    ToolRun json = Tool(input + " --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(DiredozGrid::ValidUtf8(json.out), json.out);
    EXPECT_NE(json.out.find("\"esc\\u001b[2J\""), std::string::npos);
    const std::string saved = scratch.Write("grid.json", json.out);
    // jq is run only where the shell finds it; with -e it fails when .summary is null or false, so
    // the saved output must parse and carry a summary.
    if (std::system("command -v jq > /dev/null") == 0) {
        EXPECT_EQ(std::system(("jq -e .summary '" + saved + "' > /dev/null").c_str()), 0);
    }
}

}  // namespace

// diredoz-grid's command line: mistakes stop the run with one message that says what was meant,
// files from another design load with a warning that counts what is missing, rows narrowed to
// what matches stay apart from hidden pins, and generated names come after the design's own.
#include "Progress.h"
#include "ToolRunner.h"

#include "JsonText.h"
#include "NameSuggest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace GridTest;

/// A netlist of two modules, "picosoc" (the top) and "helper".
const char* const kTwoModules = R"({"modules": {
  "picosoc": {"attributes": {"top": 1},
    "ports": {"a": {"direction": "input", "bits": [2]}, "y": {"direction": "output", "bits": [2]}},
    "cells": {}, "netnames": {"a": {"bits": [2]}}},
  "helper": {"ports": {}, "cells": {}, "netnames": {}}}})";

/// The pin rows of a JSON grid: their qualified names, in order.
std::vector<std::string> PinRows(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    std::vector<std::string> pins;
    if (document.HasParseError() || !document.HasMember("rows")) {
        ADD_FAILURE() << "not a grid: " << json.substr(0, 200);
        return pins;
    }
    for (const auto& row : document["rows"].GetArray()) {
        if (std::string(row["kind"].GetString()) == "pin") {
            pins.push_back(row["pin"].GetString());
        }
    }
    return pins;
}

/// The values of a JSON grid's groups at one level, or of its columns, in order.
std::vector<std::string> Groups(const std::string& json, int level) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    std::vector<std::string> values;
    if (level < 0) {
        for (const auto& column : document["columns"].GetArray()) {
            values.push_back(column["value"].GetString());
        }
        return values;
    }
    for (const auto& row : document["rows"].GetArray()) {
        if (std::string(row["kind"].GetString()) == "group" && row["level"].GetInt() == level) {
            values.push_back(row["value"].GetString());
        }
    }
    return values;
}

TEST(GridOptions, MistakesStopWithOneMessageThatSaysWhatWasMeant) {
    Scratch scratch;
    const std::string netlist = scratch.Write("two.json", kTwoModules);
    const struct {
        std::string arguments;
        std::string message;  // a part of the one line on standard error
    } cases[] = {
        {"'" + netlist + "' --top picosco", "no module named 'picosco' (did you mean 'picosoc'?)"},
        {"'" + netlist + "' --top PICOSOC", "(did you mean 'picosoc'?)"},
        {"examples/soc.json --top soc", "--top soc: examples/soc.json is a design file"},
        {"examples/soc.json --layout nets",
         "--layout nets: neither a layout kind (net, instance) nor a file (did you mean 'net'?)"},
        {"examples/soc.json --layuot net", "unknown option --layuot (did you mean '--layout'?)"},
        {"examples/soc.json --sort-by Net", "unknown option --sort-by (did you mean '--sort'?)"},
        {"examples/soc.json other.json", "one input only: other.json"},
        {"examples/soc.json --width -5", "--width -5: the width must be a whole number"},
        {"examples/soc.json --width 0", "--width 0: the width must be a whole number"},
        {"examples/soc.json --width 12x", "--width 12x: the width must be a whole number"},
        {"examples/soc.json --format htm", "--format htm: not one of text, csv, json, html (did "
                                           "you mean 'html'?)"},
        {"examples/soc.json --generated fodl", "(did you mean 'fold'?)"},
        {"examples/soc.json --sort Nte", "no field 'Nte' in the layout (did you mean 'Net'?)"},
        {"examples/soc.json --only-net '('", "--only-net (: not a regular expression"},
        {"examples/soc.json --only-pin '(?!x)'", "--only-pin (?!x): not a regular expression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string output = scratch.Path("grid.out");
        ToolRun run = Tool(c.arguments + " -o '" + output + "'");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("diredoz-grid: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists(output));
    }
    // Nothing close: no guess.
    ToolRun far = Tool("'" + netlist + "' --top zzzzzz");
    EXPECT_EQ(far.status, 2);
    EXPECT_EQ(far.err.find("did you mean"), std::string::npos) << far.err;
}

TEST(GridOptions, TheClosestNameIsSuggestedOnlyWhenItIsClose) {
    const std::vector<std::string> modules = {"picosoc", "picorv32", "spimemio", "simpleuart"};
    const struct {
        const char* given;
        const char* suggested;  // "" for no guess
    } cases[] = {
        {"PicoSoC", "picosoc"},     // letter case does not count
        {"picosco", "picosoc"},     // two neighbours swapped
        {"picsoc", "picosoc"},      // one letter missing
        {"spimemioo", "spimemio"},  // one letter too many
        {"simpleu", "simpleuart"},  // the only name it begins
        {"pico", ""},               // the beginning of two names
        {"uart", ""},               // too far from every name
        {"pi", ""},                 // too short for a guess
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(Designio::SuggestName(c.given, modules), c.suggested);
    }
    EXPECT_EQ(Designio::DidYouMean("picosco", modules), " (did you mean 'picosoc'?)");
    EXPECT_EQ(Designio::DidYouMean("uart", modules), "");
}

TEST(GridOptions, FilesFromAnotherDesignLoadWithAWarningThatCountsWhatIsMissing) {
    Scratch scratch;
    const std::string hidden = scratch.Path("hidden.xml");
    const std::string layout = scratch.Path("layout.xml");
    ASSERT_EQ(Tool("examples/soc.json --layout instance --hide-net '^(clk|hwrite)$' --collapse "
                   "cpu0 --save-hidden '" +
                   hidden + "' --save-layout '" + layout + "' -o /dev/null")
                  .status,
              0);
    // The same design: no warning.
    ToolRun same = Tool("examples/soc.json --layout '" + layout + "' --hidden '" + hidden + "'");
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.err, "");

    // A design where one hidden pin and the collapsed instance are missing: cpu0 is renamed.
    std::string design = ReadFile(kSource + "/examples/soc.json");
    const std::string from = "{\"name\": \"cpu0\"";
    ASSERT_NE(design.find(from), std::string::npos);
    design.replace(design.find(from), from.size(), "{\"name\": \"core0\"");
    const std::string renamed = scratch.Write("renamed.json", design);
    ToolRun other =
        Tool("'" + renamed + "' --layout '" + layout + "' --hidden '" + hidden + "' --format json");
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.err.find("warning: " + hidden +
                             ": 2 of the 13 pins it hides are not in the design (cpu0:clk, "
                             "cpu0:hwrite); only the others are hidden"),
              std::string::npos)
        << other.err;
    EXPECT_NE(other.err.find("warning: " + layout +
                             ": 1 group or instance it names is not in the design (cpu0)"),
              std::string::npos)
        << other.err;
    // The pins that are there are hidden still.
    const std::vector<std::string> rows = PinRows(other.out);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "bus0:clk"), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "core0:clk"), 1);
}

TEST(GridOptions, OnlyKeepsTheMatchingRowsAndHidesNothing) {
    Scratch scratch;
    const std::string hiddenByAll = scratch.Path("all.xml");
    ToolRun all = Tool("examples/soc.json --format json --save-hidden '" + hiddenByAll + "'");
    ASSERT_EQ(all.status, 0) << all.err;
    const struct {
        const char* options;
        std::vector<std::string> pins;  // the pin rows, in grid order
    } cases[] = {
        {"--only-net '^rst_n$'",
         {"bus0:rst_n", "clkrst0:rst_n", "cpu0:rst_n", "gpio0:rst_n", "intc0:rst_n", "timer0:rst_n",
          "uart0:rst_n"}},
        {"--only-instance '^cpu0$' --only-net '^h'",
         {"cpu0:haddr[31:0]", "cpu0:hrdata[31:0]", "cpu0:htrans[1:0]", "cpu0:hwdata[31:0]",
          "cpu0:hwrite"}},
        {"--only-pin '^uart0:(tx|rx)$' --only-pin ':nosuch'", {"uart0:rx", "uart0:tx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string hidden = scratch.Path("hidden.xml");
        ToolRun run = Tool(std::string("examples/soc.json --format json ") + c.options +
                           " --save-hidden '" + hidden + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> pins = PinRows(run.out);
        std::sort(pins.begin(), pins.end());
        EXPECT_EQ(pins, c.pins);
        // The columns and what they link are the whole design's; nothing is hidden.
        EXPECT_EQ(Groups(run.out, -1), Groups(all.out, -1));
        EXPECT_EQ(ReadFile(hidden), ReadFile(hiddenByAll));
    }
    ToolRun none = Tool("examples/soc.json --only-net nosuchnet");
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.err.find("warning: no row matches"), std::string::npos) << none.err;
}

TEST(GridOptions, GeneratedNamesComeAfterTheDesignsOwnUnlessAskedForPlainOrder) {
    Scratch scratch;
    const std::string design = scratch.Write("generated.json", R"({
  "format": "diredoz-design", "version": 1, "top": "chip",
  "instances": [
    {"name": "$procmux$7", "pins": [{"name": "Y", "direction": "output", "net": "$auto$3"},
                                   {"name": "A", "direction": "input", "net": "zeta"}]},
    {"name": "u1", "pins": [{"name": "a", "direction": "input", "net": "$auto$3"},
                            {"name": "b", "direction": "input", "net": "alpha"},
                            {"name": "c", "direction": "output", "net": "zeta"},
                            {"name": "d", "direction": "input"}]}],
  "nets": ["$auto$3", "alpha", "zeta"]})");
    const struct {
        const char* options;
        std::vector<std::string> nets;     // the net groups in order
        std::vector<std::string> columns;  // the columns in order
        std::size_t pinRows;               // rows of pins shown
    } cases[] = {
        {"", {"alpha", "zeta", "$auto$3", "(unconnected)"}, {"u1", "$procmux$7"}, 6},
        {"--generated fold",
         {"alpha", "zeta", "$auto$3", "(unconnected)"},
         {"u1", "$procmux$7"},
         4},
        {"--generated plain",
         {"$auto$3", "alpha", "zeta", "(unconnected)"},
         {"$procmux$7", "u1"},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ToolRun run = Tool("'" + design + "' --format json " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Groups(run.out, 0), c.nets);
        EXPECT_EQ(Groups(run.out, -1), c.columns);
        EXPECT_EQ(PinRows(run.out).size(), c.pinRows);
        // Each cell still names the pins of its own column.
        EXPECT_NE(run.out.find(R"("pin": "u1:c")"), std::string::npos);
    }
    ToolRun text = Tool("'" + design + "' --format text --width 100");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::size_t zeta = text.out.find("u1:c ");
    ASSERT_NE(zeta, std::string::npos) << text.out;
    // The row of u1:c links to $procmux$7's pin A in the last column.
    const std::string row = text.out.substr(zeta, text.out.find('\n', zeta) - zeta);
    EXPECT_EQ(row.substr(row.rfind('|') + 1).find('A'), 1u) << row;
}

TEST(GridProgress, ALongStageShowsOneStatusLineOnATerminalOnly) {
    using namespace std::chrono_literals;
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        std::ostringstream out;
        {
            DiredozGrid::Progress progress(out, terminal, 0ms);
            progress.Stage("loading big.json");
            Designio::ProgressReport report;
            report.stage = "building";
            report.done = 12;
            report.total = 40;
            progress.Load(report);
            std::this_thread::sleep_for(700ms);  // the watcher looks a few times a second
            progress.Line("diredoz-grid: warning: something");
        }
        const std::string text = out.str();
        if (terminal) {
            EXPECT_EQ(text.rfind("\r\x1b[Kdiredoz-grid: loading big.json: building 12/40 (0 s)", 0),
                      0u)
                << text;
            // The status line is drawn once, cleared for the whole line, and cleared at the end.
            const std::string cleared = "\r\x1b[Kdiredoz-grid: warning: something\n";
            EXPECT_EQ(text.substr(text.find(" s)") + 3, cleared.size()), cleared);
        } else {
            EXPECT_EQ(text, "diredoz-grid: warning: something\n");
        }
    }
}

}  // namespace

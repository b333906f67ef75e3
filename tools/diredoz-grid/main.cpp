// diredoz-grid: loads a design or a synthesis netlist into the design database, drives the grid
// model and one layout as an editor does, and prints the connectivity grid.
#include "GridOutput.h"
#include "GridSession.h"
#include "GridView.h"
#include "OutputFiles.h"
#include "SafeText.h"

#include "DesignError.h"
#include "DesignFile.h"
#include "DesignInput.h"
#include "EditsFile.h"
#include "NetlistImport.h"
#include "layout/GxFieldView.h"

#include <CLI/CLI.hpp>
#include <re2/re2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace DiredozGrid;
using Diredoz::GxField;
using Diredoz::GxLayout;

/// A failure the user can mend: one message, exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The exit codes: bad input or a bad command line, and an output that could not be written.
constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;

struct Options {
    std::string input;
    std::string top;
    bool noPrimitives = false;
    std::string layout = "net";
    bool drc = false;
    std::string hidden;
    std::string saveLayout;
    std::string saveHidden;
    std::string saveDesign;
    std::vector<std::string> sorts;
    std::vector<std::string> collapse;
    std::vector<std::string> hideNets;
    std::string edits;
    bool trace = false;
    std::string format = "text";
    bool longForm = false;
    std::string output;
    std::size_t width = 0;
};

std::string ReadText(const std::string& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UsageError(
            path + ": cannot open: " + (errno ? std::strerror(errno) : "the file cannot be read"));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw UsageError(path + ": cannot read the file");
    }
    return text.str();
}

/// Where an input leads; an input whose links do not end is left to its reader to report.
FileTarget InputTarget(const std::string& path) {
    try {
        return ResolveTarget(path);
    } catch (const OutputError&) {
        FileTarget target;
        target.path = path;
        target.target = path;
        return target;
    }
}

/// One file the run reads or writes, with the option that names it.
struct NamedFile {
    std::string option;  // "input", "--layout", "-o", ...
    FileTarget target;   // where it leads
};

/// Refuses outputs that would replace an input or one another. An output may replace only
/// the input it stands for (a saved layout the layout it was read from, a saved design the
/// design file read): the input is read whole before anything is written.
void CheckOutputs(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                  const std::map<std::string, std::string>& replaceable) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& output = outputs[i];
        if (output.target.direct) {
            continue;  // a terminal, a pipe or a device is written, never replaced
        }
        for (const NamedFile& input : inputs) {
            auto allowed = replaceable.find(output.option);
            if (SameFile(output.target, input.target) &&
                (allowed == replaceable.end() || allowed->second != input.option)) {
                throw UsageError(output.option + " " + output.target.path + ": this is the " +
                                 input.option + " file, which the run would replace");
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameFile(output.target, outputs[j].target)) {
                throw UsageError(output.option + " " + output.target.path + ": the same file as " +
                                 outputs[j].option + " " + outputs[j].target.path);
            }
        }
    }
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

/// The kind names a field can be given by on the command line, besides its display name.
const std::map<GxField::FieldType, const char*> kKindNames = {
    {GxField::Net, "Net"},           {GxField::Instance, "Instance"},
    {GxField::Port, "Port"},         {GxField::Direction, "Direction"},
    {GxField::Bus, "Bus"},           {GxField::Auto, "Auto"},
    {GxField::Comment, "Comment"},   {GxField::Order, "Order"},
    {GxField::Slice, "Slice"},       {GxField::Export, "Export"},
    {GxField::Type, "Type"},         {GxField::Conduit, "Conduit"},
    {GxField::DrcIcon, "DrcIcon"},   {GxField::DrcType, "DrcType"},
    {GxField::DrcOrder, "DrcOrder"},
};

/// The fields of both axes whose kind name or display name is the given name.
std::vector<std::shared_ptr<GxField>> FindFields(GxLayout& layout, const std::string& name) {
    std::vector<std::shared_ptr<GxField>> found;
    std::vector<std::string> known;
    auto consider = [&](const Diredoz::GxFieldArray& array) {
        if (!array) {
            return;  // a layout read back without the array has no fields there
        }
        for (const auto& field : *array) {
            auto kind = kKindNames.find(field->GetType());
            const std::string kindName = kind == kKindNames.end() ? "" : kind->second;
            known.push_back(field->GetName());
            if (Lower(name) == Lower(kindName) || Lower(name) == Lower(field->GetName())) {
                found.push_back(field);
            }
        }
    };
    consider(layout.GetHorizontalFields());
    consider(layout.GetInstanceFields(""));
    if (found.empty()) {
        std::string list;
        for (const auto& each : known) {
            list += (list.empty() ? "" : ", ") + each;
        }
        throw UsageError("--sort: no field '" + name + "' in the layout (its fields: " + list +
                         ")");
    }
    return found;
}

void ApplySort(GxLayout& layout, const std::string& sortText) {
    std::string name = sortText;
    bool ascending = true;
    const auto colon = sortText.rfind(':');
    if (colon != std::string::npos) {
        const std::string direction = Lower(sortText.substr(colon + 1));
        if (direction != "desc" && direction != "asc") {
            throw UsageError("--sort " + sortText + ": the direction must be asc or desc");
        }
        ascending = direction == "asc";
        name = sortText.substr(0, colon);
    }
    for (const auto& field : FindFields(layout, name)) {
        Diredoz::GxFieldView(field).Sort(ascending);
    }
}

/// Hides the left pins whose net name the pattern matches anywhere. The engine runs in time
/// linear in the name, without recursion, so that no name can exhaust the stack.
void HideNets(GxLayout& layout, const std::string& pattern) {
    RE2::Options syntax;
    syntax.set_log_errors(false);
    const RE2 expression(pattern, syntax);
    if (!expression.ok()) {
        throw UsageError("--hide-net " + pattern + ": not a regular expression (" +
                         expression.error() + ")");
    }
    auto hidden = std::make_shared<Diredoz::GxPinSet>();
    for (const auto& pin : *layout.GetLeftPins()) {
        const std::string net = pin->GetNetName();
        if (!net.empty() && RE2::PartialMatch(net, expression)) {
            hidden->insert(pin);
        }
    }
    layout.HideLeftPins(hidden);
}

int Run(const Options& options) {
    if (options.longForm && options.format != "csv" && options.format != "json") {
        throw UsageError("--long: only --format csv and json have a long form");
    }
    // Outputs that would replace an input are refused before anything is read.
    const bool layoutFile = options.layout != "net" && options.layout != "instance";
    std::vector<NamedFile> inputs = {{"input", InputTarget(options.input)}};
    std::vector<NamedFile> outputs;
    const std::pair<const char*, const std::string*> read[] = {
        {"--layout", layoutFile ? &options.layout : nullptr},
        {"--hidden", &options.hidden},
        {"--edits", &options.edits},
    };
    const std::pair<const char*, const std::string*> written[] = {
        {"-o", &options.output},
        {"--save-layout", &options.saveLayout},
        {"--save-hidden", &options.saveHidden},
        {"--save-design", &options.saveDesign},
    };
    for (const auto& [option, path] : read) {
        if (path && !path->empty()) {
            inputs.push_back({option, InputTarget(*path)});
        }
    }
    for (const auto& [option, path] : written) {
        if (!path->empty()) {
            outputs.push_back({option, ResolveTarget(*path)});
        }
    }
    std::map<std::string, std::string> replaceable = {
        {"--save-layout", "--layout"}, {"--save-hidden", "--hidden"}, {"--save-design", "input"}};
    CheckOutputs(inputs, outputs, replaceable);

    Session session;
    Designio::NetlistOptions netlist;
    netlist.includePrimitives = !options.noPrimitives;
    const Designio::InputKind kind =
        Designio::ReadDesignInputFile(options.input, options.top, *session.design, netlist);
    if (kind == Designio::InputKind::Netlist) {
        // A design file may be saved over the design file it was read from, not a netlist.
        replaceable.erase("--save-design");
        CheckOutputs(inputs, outputs, replaceable);
    }
    // Edits are read whole before anything is shown, so a bad line stops the run at once.
    std::vector<Designio::EditBatch> edits;
    if (!options.edits.empty()) {
        edits = Designio::ReadEdits(options.edits);
    }

    // As an editor does: the grid model comes to a loaded design, and its first
    // synchronisation announces every pin to the layout.
    session.StartGrid();
    std::shared_ptr<GxLayout> layout;
    if (options.layout == "net") {
        layout = GxLayout::GetDefaultNetLayout(session.grid, options.drc);
    } else if (options.layout == "instance") {
        layout = GxLayout::GetDefaultInstanceLayout(session.grid, options.drc);
    } else {
        try {
            layout = GxLayout::FromXML(session.grid, ReadText(options.layout));
        } catch (const UsageError&) {
            throw;
        } catch (const std::exception& error) {
            throw UsageError(options.layout + ": not a layout text (" + error.what() + ")");
        }
    }
    std::ostream* trace = options.trace ? &std::cerr : nullptr;
    session.follower->SetTrace(trace);
    session.follower->SetLayout(layout);
    session.grid->Syncronize(true);

    if (!options.hidden.empty()) {
        try {
            layout->HideUsingFilter(ReadText(options.hidden));
        } catch (const UsageError&) {
            throw;
        } catch (const std::exception& error) {
            throw UsageError(options.hidden + ": not a hidden-pin text (" + error.what() + ")");
        }
    }
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (trace) {
            *trace << "batch " << i + 1 << "\n";
        }
        Designio::ApplyBatch(*session.design, edits[i]);
    }
    for (const auto& pattern : options.hideNets) {
        HideNets(*layout, pattern);
    }
    for (const auto& sortText : options.sorts) {
        ApplySort(*layout, sortText);
    }

    const std::set<std::string> collapse(options.collapse.begin(), options.collapse.end());
    const GridView grid = BuildGridView(*layout, collapse);

    const GridSource source{options.input, session.design->GetTopInstance()->GetName()};
    std::string text;
    if (options.format == "text") {
        std::size_t width = options.width;
        if (width == 0) {
            const char* columns = std::getenv("COLUMNS");
            width = columns ? std::strtoul(columns, nullptr, 10) : 0;
        }
        text = RenderText(grid, source, width ? width : 120);
    } else if (options.format == "csv") {
        text = options.longForm ? RenderCsvLong(grid) : RenderCsv(grid);
    } else if (options.format == "json") {
        text = options.longForm ? RenderJsonLong(grid, source) : RenderJson(grid, source);
    } else {
        text = RenderHtml(grid, source);
    }

    // Every file is written beside its place first; standard output comes next, and only
    // then are the files moved into place, so that a failure anywhere replaces none of them.
    OutputFiles files;
    if (!options.saveLayout.empty()) {
        files.Add(options.saveLayout, layout->ToXML());
    }
    if (!options.saveHidden.empty()) {
        files.Add(options.saveHidden, layout->GetFilterXML());
    }
    if (!options.saveDesign.empty()) {
        files.Add(options.saveDesign, Designio::WriteDesignText(*session.design));
    }
    if (options.output.empty()) {
        WriteAll(STDOUT_FILENO, text, "standard output");
    } else {
        files.Add(options.output, text);
    }
    files.Commit();
    return 0;
}

/// Flushes standard output, where the help and the version go; a failure is reported.
int FlushStandardOutput(int code) {
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        const int error = errno;
        std::cerr << "diredoz-grid: standard output: cannot write: "
                  << (error ? std::strerror(error) : "a write failed") << "\n";
        return code == 0 ? kExitWriteFailed : code;
    }
    return code;
}

void Report(const std::string& message) {
    std::cerr << "diredoz-grid: " << Printable(message) << "\n";
}

/// Reads the command line and runs it; answers the exit code.
int ParseAndRun(int argc, char** argv) {
    Options options;
    CLI::App app("Shows a design or a synthesis netlist as a connectivity grid: rows grouped by "
                 "the layout's fields, one column per instance, and a cell wherever a row pin "
                 "shares a net with a pin of the column's instance.",
                 "diredoz-grid");
    app.set_version_flag("--version", "diredoz-grid " DIREDOZ_GRID_VERSION);
    app.add_option("input", options.input,
                   "design file (JSON, see docs/design-file.md) or synthesis netlist (JSON)")
        ->required();
    app.add_option("--top", options.top,
                   "netlist module to show (default: the module marked as top)");
    app.add_flag("--no-primitives", options.noPrimitives,
                 "leave out the netlist's primitive cells (operators, multiplexers, flip-flops)");
    app.add_option("--layout", options.layout,
                   "net, instance, or a saved layout text (default net)");
    app.add_flag("--drc", options.drc, "add the design-rule column to a default layout");
    app.add_option("--hidden", options.hidden, "hide the pins named by a saved hidden-pin text");
    app.add_option("--save-layout", options.saveLayout, "write the layout text to this file");
    app.add_option("--save-hidden", options.saveHidden, "write the hidden-pin text to this file");
    app.add_option("--save-design", options.saveDesign,
                   "write the design, after the edits, as a design file");
    app.add_option("--sort", options.sorts,
                   "sort a field's buckets: FIELD or FIELD:desc (FIELD is a kind such as Net, "
                   "Port, Bus, or a display name)");
    app.add_option("--collapse", options.collapse, "collapse every group of this value");
    app.add_option("--hide-net", options.hideNets,
                   "hide the rows whose net name matches this regular expression (see "
                   "docs/diredoz-grid.md for its syntax)");
    app.add_option("--edits", options.edits,
                   "apply the batches of an edits file (see docs/edits-file.md) after loading");
    app.add_flag("--trace", options.trace, "print the grid events of each batch on standard error");
    app.add_option("--format", options.format, "text, csv, json or html (default text)")
        ->check(CLI::IsMember({"text", "csv", "json", "html"}));
    app.add_flag("--long", options.longForm,
                 "csv and json: one line per pin (net, instance, port, slice, direction, width, "
                 "constant) in place of the grid");
    app.add_option("-o,--output", options.output, "write the grid to this file, not to the output");
    app.add_option("--width", options.width, "width of the text format (default $COLUMNS or 120)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return FlushStandardOutput(code == 0 ? 0 : kExitBadInput);
    }
    try {
        return Run(options);
    } catch (const OutputError& error) {
        Report(error.what());
        return kExitWriteFailed;
    } catch (const std::exception& error) {
        // Bad input from any reader, a bad option value, or a refused output.
        Report(error.what());
    }
    return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return ParseAndRun(argc, argv);
    } catch (const std::exception& error) {
        // What the run's own handlers do not take: a command line that could not be built.
        Report(error.what());
        return kExitBadInput;
    }
}

// diredoz-grid: loads a design or a synthesis netlist into the design database, drives the grid
// model and one layout as an editor does, and prints the connectivity grid.
#include "GridFind.h"
#include "GridOutput.h"
#include "GridSession.h"
#include "GridView.h"
#include "InputOptions.h"
#include "OutputFiles.h"
#include "Progress.h"
#include "SafeText.h"

#include "DesignChecks.h"
#include "DesignError.h"
#include "DesignFile.h"
#include "DesignInput.h"
#include "EditsFile.h"
#include "NameSuggest.h"
#include "NetlistImport.h"
#include "layout/GxFieldView.h"

#include <CLI/CLI.hpp>
#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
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
    // What is read.
    std::string input;
    std::string top;
    bool noPrimitives = false;
    std::string layout = "net";
    std::string hidden;
    std::string edits;
    // What is checked and shown.
    bool check = false;
    bool drc = false;
    std::vector<std::string> onlyNets;
    std::vector<std::string> onlyInstances;
    std::vector<std::string> onlyPins;
    std::vector<std::string> hideNets;
    std::vector<std::string> sorts;
    std::vector<std::string> collapse;
    std::string generated = "last";
    // What is written.
    std::string format = "text";
    std::string output;
    std::string width;
    std::string saveLayout;
    std::string saveHidden;
    std::string saveDesign;
    bool trace = false;
    bool longForm = false;
};

/// The default layout kinds that --layout takes besides a file.
const std::vector<std::string> kLayoutKinds = {"net", "instance"};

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
        std::vector<std::string> names = known;
        for (const auto& [type, kindName] : kKindNames) {
            names.emplace_back(kindName);
        }
        throw UsageError("--sort: no field '" + name + "' in the layout" +
                         Designio::DidYouMean(name, names) + " (its fields: " + list + ")");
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
void HideNets(GxLayout& layout, const re2::RE2& expression) {
    auto hidden = std::make_shared<Diredoz::GxPinSet>();
    for (const auto& pin : *layout.GetLeftPins()) {
        const std::string net = pin->GetNetName();
        if (!net.empty() && Matches(expression, net)) {
            hidden->insert(pin);
        }
    }
    layout.HideLeftPins(hidden);
}

/// Compiles the patterns of one option; a bad one is a usage error.
std::vector<std::shared_ptr<re2::RE2>> Patterns(const char* option,
                                                const std::vector<std::string>& patterns) {
    std::vector<std::shared_ptr<re2::RE2>> compiled;
    for (const auto& pattern : patterns) {
        try {
            compiled.push_back(CompilePattern(option, pattern));
        } catch (const std::invalid_argument& error) {
            throw UsageError(error.what());
        }
    }
    return compiled;
}

/// The text width asked for: --width, else $COLUMNS, else 120. A --width that is not a whole
/// number from 20 to 100000 is a usage error; a $COLUMNS like that is passed over.
std::size_t TextWidth(const std::string& option) {
    constexpr unsigned long kLeast = 20;
    constexpr unsigned long kMost = 100000;
    auto parse = [](const std::string& text) -> unsigned long {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
            text.size() > 6) {
            return 0;
        }
        const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
        return value >= kLeast && value <= kMost ? value : 0;
    };
    if (!option.empty()) {
        const unsigned long width = parse(option);
        if (width == 0) {
            throw UsageError("--width " + option + ": the width must be a whole number from " +
                             std::to_string(kLeast) + " to " + std::to_string(kMost));
        }
        return width;
    }
    const char* columns = std::getenv("COLUMNS");
    const unsigned long width = columns ? parse(columns) : 0;
    return width ? width : 120;
}

/// Refuses a value that is not one of the choices.
void CheckChoice(const char* option, const std::string& value,
                 const std::vector<std::string>& choices) {
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
        std::string list;
        for (const auto& choice : choices) {
            list += (list.empty() ? "" : ", ") + choice;
        }
        throw UsageError(std::string(option) + " " + value + ": not one of " + list +
                         Designio::DidYouMean(value, choices));
    }
}

/// Refuses a --layout that is neither a layout kind nor a file, before anything is loaded.
void CheckLayoutOption(const std::string& layout) {
    if (std::find(kLayoutKinds.begin(), kLayoutKinds.end(), layout) != kLayoutKinds.end()) {
        return;
    }
    struct stat status {};
    if (stat(layout.c_str(), &status) != 0) {
        throw UsageError("--layout " + layout + ": neither a layout kind (net, instance) nor a " +
                         "file" + Designio::DidYouMean(layout, kLayoutKinds));
    }
}

/// "name, name, name, ..." of the first few names in name order.
std::string FirstNames(std::vector<std::string> names) {
    // Saved texts list pins in the grid's identity order, which differs from run to run: the
    // warning names them in name order.
    std::sort(names.begin(), names.end());
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
        list += (i ? ", " : "") + names[i];
    }
    return names.size() > 3 ? list + ", ..." : list;
}

int Run(const Options& options) {
    // The command line alone is checked first: a bad value costs no load.
    CheckChoice("--format", options.format, {"text", "csv", "json", "html"});
    CheckChoice("--generated", options.generated, {"last", "fold", "plain"});
    CheckLayoutOption(options.layout);
    const std::size_t width = options.format == "text" ? TextWidth(options.width) : 0;
    const auto hideNets = Patterns("--hide-net", options.hideNets);
    RowPatterns rowPatterns;
    rowPatterns.nets = Patterns("--only-net", options.onlyNets);
    rowPatterns.instances = Patterns("--only-instance", options.onlyInstances);
    rowPatterns.pins = Patterns("--only-pin", options.onlyPins);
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

    // A status line on a terminal for any stage that runs longer than a second.
    Progress progress(std::cerr, isatty(STDERR_FILENO) != 0);
    auto warn = [&](const std::string& text) {
        progress.Line("diredoz-grid: warning: " + Printable(text));
    };

    progress.Stage("loading " + Printable(options.input));
    Session session;
    Designio::NetlistOptions netlist;
    netlist.includePrimitives = !options.noPrimitives;
    netlist.progress = progress.LoadCallback();
    netlist.progressDelay = std::chrono::milliseconds(0);
    const Designio::InputKind kind =
        Designio::ReadDesignInputFile(options.input, options.top, *session.design, netlist);
    if (kind == Designio::InputKind::DesignFile && !options.top.empty()) {
        throw UsageError("--top " + options.top + ": " + options.input +
                         " is a design file, which holds one design; --top picks a module of a "
                         "synthesis netlist");
    }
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
    progress.Stage("building the grid");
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
    if (layoutFile) {
        const std::vector<std::string> absent = AbsentLayoutNames(*layout);
        if (!absent.empty()) {
            warn(options.layout + ": " + std::to_string(absent.size()) +
                 (absent.size() == 1 ? " group or instance it names is"
                                     : " groups or instances it names are") +
                 " not in the design (" + FirstNames(absent) + "); they stay in the layout");
        }
    }

    if (!options.hidden.empty()) {
        const std::string text = ReadText(options.hidden);
        try {
            layout->HideUsingFilter(text);
        } catch (const std::exception& error) {
            throw UsageError(options.hidden + ": not a hidden-pin text (" + error.what() + ")");
        }
        std::size_t named = 0;
        const std::vector<std::string> absent = AbsentHiddenPins(text, named);
        if (!absent.empty()) {
            warn(options.hidden + ": " + std::to_string(absent.size()) + " of the " +
                 std::to_string(named) + " pins it hides " + (absent.size() == 1 ? "is" : "are") +
                 " not in the design (" + FirstNames(absent) + "); only the others are hidden");
        }
    }
    progress.Stage("applying the edits");
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (trace) {
            *trace << "batch " << i + 1 << "\n";
        }
        Designio::ApplyBatch(*session.design, edits[i]);
    }

    // The checks see the design as shown, after its edits; a netlist stores no design-rule
    // records, so there --drc runs them too.
    if (options.check || (options.drc && kind == Designio::InputKind::Netlist)) {
        progress.Stage("checking");
        if (trace) {
            *trace << "check\n";
        }
        const Designio::CheckResult result = Designio::CheckDesign(*session.design);
        Designio::RecordFindings(*session.design, result);
        // The records came as changes, which place a new bucket where the pin's old one
        // stood; the design-rule fields are laid out in value order again.
        for (const auto& array : {layout->GetHorizontalFields(), layout->GetInstanceFields("")}) {
            for (const auto& field : array ? *array : std::vector<std::shared_ptr<GxField>>()) {
                const GxField::FieldType type = field->GetType();
                if (type == GxField::DrcIcon || type == GxField::DrcType ||
                    type == GxField::DrcOrder) {
                    Diredoz::GxFieldView view(field);
                    view.Sort(view.IsSortAscending());
                }
            }
        }
        progress.Line("diredoz-grid: check: " + result.Summary() +
                      (options.noPrimitives ? " (primitive cells left out: the nets they drive "
                                              "show as undriven)"
                                            : ""));
    }

    progress.Stage("arranging the grid");
    for (const auto& pattern : hideNets) {
        HideNets(*layout, *pattern);
    }
    // The hidden pins are saved as they are now: rows left out by --only-* are not hidden.
    const std::string hiddenText =
        options.saveHidden.empty() ? std::string() : layout->GetFilterXML();
    if (!rowPatterns.Empty() && KeepRows(*layout, rowPatterns) == 0) {
        warn("no row matches --only-net, --only-instance and --only-pin");
    }
    for (const auto& sortText : options.sorts) {
        ApplySort(*layout, sortText);
    }
    if (options.generated == "fold") {
        FoldGenerated(*layout);
    }

    const std::set<std::string> collapse(options.collapse.begin(), options.collapse.end());
    GridView grid = BuildGridView(*layout, collapse);
    if (options.generated != "plain") {
        PlaceGeneratedLast(grid);
    }

    progress.Stage("writing the grid");
    const GridSource source{options.input, session.design->GetTopInstance()->GetName()};
    std::string text;
    if (options.format == "text") {
        text = RenderText(grid, source, width);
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
        files.Add(options.saveHidden, hiddenText);
    }
    if (!options.saveDesign.empty()) {
        files.Add(options.saveDesign, Designio::WriteDesignText(*session.design));
    }
    progress.Idle();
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

/// The message for arguments the command line does not take: an unknown option gets the
/// closest known one, a second input is named as such.
std::string UnknownArguments(CLI::App& app) {
    std::vector<std::string> known;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            known.push_back("--" + name);
        }
    }
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-') {
            const std::string name = extra.substr(0, extra.find('='));
            return "unknown option " + name + Designio::DidYouMean(name, known) +
                   "; --help lists the options";
        }
    }
    const std::vector<std::string> extras = app.remaining();
    return "one input only: " + (extras.empty() ? std::string("?") : extras.front()) +
           " is a second one; --help lists the options";
}

/// Reads the command line and runs it; answers the exit code.
int ParseAndRun(int argc, char** argv) {
    Options options;
    CLI::App app("Shows a design or a synthesis netlist as a connectivity grid: rows grouped by "
                 "the layout's fields, one column per instance, and a cell wherever a row pin "
                 "shares a net with a pin of the column's instance.",
                 "diredoz-grid");
    app.set_version_flag("--version", "diredoz-grid " DIREDOZ_GRID_VERSION);
    // What is read.
    AddInputOptions(
        app, {options.input, options.top, options.noPrimitives, options.layout, options.hidden});
    app.add_option("--edits", options.edits,
                   "apply the batches of an edits file (see docs/edits-file.md) after loading");
    // What is checked and shown.
    app.add_flag("--check", options.check,
                 "check the connections (several drivers, undriven nets, open inputs, outputs "
                 "that drive nothing), record the findings as design-rule records and print a "
                 "summary on standard error");
    app.add_flag("--drc", options.drc,
                 "add the design-rule column to a default layout (on a netlist, also --check)");
    app.add_option("--only-net", options.onlyNets,
                   "show only the rows whose net name matches this regular expression; "
                   "repeatable");
    app.add_option("--only-instance", options.onlyInstances,
                   "show only the rows whose instance name matches this regular expression; "
                   "repeatable");
    app.add_option("--only-pin", options.onlyPins,
                   "show only the rows whose pin (INSTANCE:PIN) matches this regular "
                   "expression; repeatable");
    app.add_option("--hide-net", options.hideNets,
                   "hide the rows whose net name matches this regular expression (see "
                   "docs/diredoz-grid.md for its syntax)");
    app.add_option("--sort", options.sorts,
                   "sort a field's buckets: FIELD or FIELD:desc (FIELD is a kind such as Net, "
                   "Port, Bus, or a display name)");
    app.add_option("--collapse", options.collapse, "collapse every group of this value");
    app.add_option("--generated", options.generated,
                   "where generated names ($...) go: last (after the design's own names, the "
                   "default), fold (last and collapsed) or plain (in plain order)");
    // What is written.
    app.add_option("--format", options.format, "text, csv, json or html (default text)");
    app.add_flag("--long", options.longForm,
                 "csv and json: one line per pin (net, instance, port, slice, direction, width, "
                 "constant) in place of the grid");
    app.add_option("-o,--output", options.output, "write the grid to this file, not to the output");
    app.add_option("--width", options.width,
                   "width of the text format, 20 to 100000 (default $COLUMNS or 120)");
    app.add_option("--save-layout", options.saveLayout, "write the layout text to this file");
    app.add_option("--save-hidden", options.saveHidden, "write the hidden-pin text to this file");
    app.add_option("--save-design", options.saveDesign,
                   "write the design, after the edits, as a design file");
    app.add_flag("--trace", options.trace, "print the grid events of each batch on standard error");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
        Report(UnknownArguments(app));
        return kExitBadInput;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return FlushStandardOutput(app.exit(error));  // --help or --version
        }
        Report(std::string(error.what()) + "; --help lists the options");
        return kExitBadInput;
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

// diredoz-grid: loads a design or a synthesis netlist into the design database, drives the grid
// model and one layout as an editor does, and prints the connectivity grid.
#include "GridOutput.h"
#include "GridSession.h"
#include "GridView.h"

#include "DesignError.h"
#include "DesignFile.h"
#include "EditsFile.h"
#include "NetlistImport.h"
#include "filter/GxFilter.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using namespace DiredozGrid;
using Diredoz::GxField;
using Diredoz::GxLayout;

/// A failure the user can mend: one message, exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    std::string output;
    std::size_t width = 0;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UsageError(path + ": cannot open the file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes the whole text beside the file and moves it into place, so that a failure leaves no
/// partial file.
void WriteText(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw UsageError(path + ": cannot write the file");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw UsageError(path + ": cannot write the file");
    }
}

/// Whether a file holds our own design format (else it is taken as a netlist).
bool IsDesignFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UsageError(path + ": cannot open the file");
    }
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find(Designio::kDesignFormat) != std::string::npos;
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
        field->GetFilter()->Sort(ascending);
    }
}

void HideNets(GxLayout& layout, const std::string& pattern) {
    std::regex expression;
    try {
        expression = std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        throw UsageError("--hide-net " + pattern + ": not a regular expression (" + error.what() +
                         ")");
    }
    auto hidden = std::make_shared<Diredoz::GxPinSet>();
    for (const auto& pin : *layout.GetLeftPins()) {
        const std::string net = pin->GetNetName();
        if (!net.empty() && std::regex_search(net, expression)) {
            hidden->insert(pin);
        }
    }
    layout.HideLeftPins(hidden);
}

int Run(const Options& options) {
    Session session;
    if (IsDesignFile(options.input)) {
        Designio::ReadDesignFile(options.input, *session.design);
    } else {
        Designio::NetlistOptions netlist;
        netlist.includePrimitives = !options.noPrimitives;
        Designio::ImportNetlistFile(options.input, options.top, *session.design, netlist);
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
    GridView grid = BuildGridView(*layout, collapse);
    for (const auto& value : collapse) {
        const bool found = std::any_of(grid.rows.begin(), grid.rows.end(), [&](const RowView& r) {
            return r.kind == RowView::Group && r.value == value;
        });
        if (!found) {
            throw UsageError("--collapse " + value + ": no group has this value");
        }
    }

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
        text = RenderCsv(grid);
    } else if (options.format == "json") {
        text = RenderJson(grid, source);
    } else {
        text = RenderHtml(grid, source);
    }

    if (!options.saveLayout.empty()) {
        WriteText(options.saveLayout, layout->ToXML());
    }
    if (!options.saveHidden.empty()) {
        WriteText(options.saveHidden, layout->GetFilterXML());
    }
    if (!options.saveDesign.empty()) {
        Designio::WriteDesignFile(options.saveDesign, *session.design);
    }
    if (options.output.empty()) {
        std::cout << text;
        std::cout.flush();
    } else {
        WriteText(options.output, text);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
                   "hide the rows whose net name matches this regular expression");
    app.add_option("--edits", options.edits,
                   "apply the batches of an edits file (see docs/edits-file.md) after loading");
    app.add_flag("--trace", options.trace, "print the grid events of each batch on standard error");
    app.add_option("--format", options.format, "text, csv, json or html (default text)")
        ->check(CLI::IsMember({"text", "csv", "json", "html"}));
    app.add_option("-o,--output", options.output, "write the grid to this file, not to the output");
    app.add_option("--width", options.width, "width of the text format (default $COLUMNS or 120)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    try {
        return Run(options);
    } catch (const UsageError& error) {
        std::cerr << "diredoz-grid: " << error.what() << "\n";
    } catch (const Designio::DesignError& error) {
        std::cerr << "diredoz-grid: " << error.what() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "diredoz-grid: " << error.what() << "\n";
    }
    return 2;
}

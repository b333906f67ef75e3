// A design session: models in an engine core and a layout that follows the grid events.
#include "GridSession.h"
#include "SafeText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace DiredozGrid {

LayoutFollower::LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid)
    : GxGridClient(std::move(grid)) {
    // The follower is its own listener, so every grid event comes to OnGridEvent below, which
    // writes nothing until SetTrace gives it a stream.
    AddListener(this);
    // A bus whose bits connect only through its slices is shown by those slices: listed on
    // its own it would sit among the unconnected pins.
    SetBusesThroughSlices(true);
}

void LayoutFollower::SetLayout(std::shared_ptr<Diredoz::GxLayout> layout) {
    // GetLayouts is read again on each pass because each removal changes the list, so the loop
    // ends only when no layout is left; a null layout then leaves the follower with none.
    while (!GetLayouts().empty()) {
        RemoveLayout(GetLayouts().front());
    }
    if (layout) {
        AddLayout(std::move(layout), false);
    }
}

void LayoutFollower::OnGridEvent(EventKind kind, const Diredoz::GxPinSet* pins) {
    if (!trace_) {
        return;
    }
    // Each name is picked by the event kind's numeric value, so this list has to stay in the order
    // of the EventKind values.
    static const char* const kNames[] = {"begin", "add", "remove", "change", "end"};
    *trace_ << kNames[kind];
    if (pins) {
        std::vector<std::string> names;
        for (const auto& pin : *pins) {
            names.push_back(Printable(pin->GetQualifiedName(false)));
        }
        // The names are sorted so a trace line does not depend on the set's iteration order: an
        // "add" of pins b and a is written as "add 2 a b".
        std::sort(names.begin(), names.end());
        *trace_ << " " << names.size();
        for (const auto& name : names) {
            *trace_ << " " << name;
        }
    }
    *trace_ << "\n";
}

// Members start in the order they are declared, and core comes before design, so core already
// exists when VxModel::Get reads it.
Session::Session() : core(std::make_shared<VxengineCore>()), design(Vxmodel::VxModel::Get(core)) {}

Designio::InputKind Session::Load(const std::string& path, const std::string& top,
                                  bool primitives) {
    Designio::NetlistOptions options;
    options.includePrimitives = primitives;
    return Designio::ReadDesignInputFile(path, top, *design, options);
}

void Session::StartGrid() {
    // The grid comes from the same core as the loaded design; calling StartGrid again replaces
    // both the grid and the follower, and the old follower is destroyed.
    grid = Diredoz::DiRedoz::GetModel(core);
    follower = std::make_unique<LayoutFollower>(grid);
}

std::shared_ptr<Diredoz::GxLayout> Session::OpenLayout(const std::string& kindOrFile,
                                                       bool drc) const {
    // The two names are checked before any file is tried, so a saved layout file named "net" or
    // "instance" has to be given with a path such as "./net".
    if (kindOrFile == "net") {
        return Diredoz::GxLayout::GetDefaultNetLayout(grid, drc);
    }
    if (kindOrFile == "instance") {
        return Diredoz::GxLayout::GetDefaultInstanceLayout(grid, drc);
    }
    const std::string text = ReadTextFile(kindOrFile);
    try {
        return Diredoz::GxLayout::FromXML(grid, text);
    } catch (const std::exception& error) {
        // The library's parse error gets the argument in front of it; errors from ReadTextFile are
        // thrown before the try block, so they pass through unchanged.
        throw std::runtime_error(kindOrFile + ": not a layout text (" + error.what() + ")");
    }
}

std::string ReadTextFile(const std::string& path) {
    // errno is cleared so an old value is not reported; if the open fails without setting errno,
    // the general reason is used.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(
            path + ": cannot open: " + (errno ? std::strerror(errno) : "the file cannot be read"));
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only bad() is checked, so an empty file gives an empty string and is not an error.
    if (in.bad()) {
        throw std::runtime_error(path + ": cannot read the file");
    }
    return text.str();
}

}  // namespace DiredozGrid

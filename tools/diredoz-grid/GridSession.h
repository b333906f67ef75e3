// A design session as an editor runs it: the engine core, the design model, the grid model and
// one layout that follows the grid events on both axes.
#pragma once

#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"
#include "model/GxEvent.h"

#include "DesignInput.h"
#include "VxModel.h"
#include "VxengineCore.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace DiredozGrid {

/// The library's grid client following one layout, as an editor does; with a trace stream
/// each grid event is also written there as one line.
class LayoutFollower : public Diredoz::GxGridClient, private Diredoz::GxGridListener {
public:
    explicit LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid);

    /// Follows this layout (and no other) from the next grid event on.
    void SetLayout(std::shared_ptr<Diredoz::GxLayout> layout);
    void SetTrace(std::ostream* trace) { trace_ = trace; }

private:
    void OnGridEvent(EventKind kind, const Diredoz::GxPinSet* pins) override;

    std::ostream* trace_ = nullptr;  // where events are traced, if anywhere
};

/// The engine core with its design model and, once the design is loaded, its grid model.
struct Session {
    /// An engine core with an empty design.
    Session();
    /// Reads a design file or a synthesis netlist (one module of it, with or without its
    /// primitive cells) into the empty design; answers which it was. Bad input throws.
    Designio::InputKind Load(const std::string& path, const std::string& top, bool primitives);
    /// Makes the grid model of the loaded design and the client that feeds its events to the
    /// layout (set later with the follower's SetLayout).
    void StartGrid();
    /// The layout a command line names, from StartGrid on: "net" or "instance" for a default
    /// layout (with the design-rule column if drc), anything else the path of a saved layout
    /// text. It holds no pins yet. A file that cannot be read or is not a layout text throws
    /// std::runtime_error naming it.
    std::shared_ptr<Diredoz::GxLayout> OpenLayout(const std::string& kindOrFile, bool drc) const;

    std::shared_ptr<VxengineCore> core;        // owns the models
    std::shared_ptr<Vxmodel::VxModel> design;  // the design database
    std::shared_ptr<Diredoz::DiRedoz> grid;    // the grid model, from StartGrid on
    std::unique_ptr<LayoutFollower> follower;  // feeds the layout, from StartGrid on
};

/// The whole content of a file; one that cannot be opened or read throws std::runtime_error
/// naming it and the reason.
std::string ReadTextFile(const std::string& path);

}  // namespace DiredozGrid

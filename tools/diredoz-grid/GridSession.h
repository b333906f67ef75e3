// A design session as an editor runs it: the engine core, the design model, the grid model and
// one layout that follows the grid events on both axes.
#pragma once

#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"
#include "model/GxEvent.h"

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
    /// Makes the grid model of the loaded design and the client that feeds its events to the
    /// layout (set later with the follower's SetLayout).
    void StartGrid();

    std::shared_ptr<VxengineCore> core;        // owns the models
    std::shared_ptr<Vxmodel::VxModel> design;  // the design database
    std::shared_ptr<Diredoz::DiRedoz> grid;    // the grid model, from StartGrid on
    std::unique_ptr<LayoutFollower> follower;  // feeds the layout, from StartGrid on
};

}  // namespace DiredozGrid

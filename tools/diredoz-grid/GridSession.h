// A design session as an editor runs it: the engine core, the design model, the grid model and
// one layout that follows the grid events on both axes.
#pragma once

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

/// Feeds every grid event into one layout as an editor does: both axes get the added and
/// changed pins, less the constant pins unless the rows group by net; with a trace stream
/// each event is also written there as one line.
class LayoutFollower : public Diredoz::GxClientObserver {
public:
    explicit LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid);
    ~LayoutFollower() override;

    void SetLayout(std::shared_ptr<Diredoz::GxLayout> layout) { layout_ = std::move(layout); }
    void SetTrace(std::ostream* trace) { trace_ = trace; }

    void OnBegin(std::shared_ptr<Diredoz::GxBeginEvent> event) override;
    void OnEnd(std::shared_ptr<Diredoz::GxEndEvent> event) override;
    void OnAddPins(std::shared_ptr<Diredoz::GxAddPinsEvent> event) override;
    void OnRemovePins(std::shared_ptr<Diredoz::GxRemovePinsEvent> event) override;
    void OnChangePins(std::shared_ptr<Diredoz::GxChangePinsEvent> event) override;

private:
    void Trace(const std::string& kind, const Diredoz::GxPinSet* pins);

    std::shared_ptr<Diredoz::DiRedoz> grid_;     // where the follower is registered
    std::shared_ptr<Diredoz::GxLayout> layout_;  // the layout fed with the events
    std::ostream* trace_ = nullptr;              // where events are traced, if anywhere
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

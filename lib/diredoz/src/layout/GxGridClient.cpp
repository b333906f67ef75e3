// The editor-side grid client: feeds the layouts it follows and tells its listeners.
#include "layout/GxGridClient.h"

#include "QelAssert.h"
#include "VxPin.h"

#include <algorithm>
#include <utility>

namespace Diredoz {

// All three sets start non-null, so OnEnd and the listeners can iterate them without checks.
GxGridBatch::GxGridBatch()
    : added(std::make_shared<GxPinSet>()), removed(std::make_shared<GxPinSet>()),
      changed(std::make_shared<GxPinSet>()) {}

GxGridListener::~GxGridListener() = default;

void GxGridListener::OnGridEvent(EventKind, const GxPinSet*) {}

void GxGridListener::OnGridBatch(const GxGridBatch&) {}

// Registering with the grid is what routes its events to the On* handlers below, and the
// destructor unregisters. A null grid is reported, and the client then feeds nothing.
GxGridClient::GxGridClient(std::shared_ptr<DiRedoz> grid)
    : grid_(std::move(grid)), heldBack_(std::make_shared<GxPinSet>()) {
    if (!grid_) {
        QEL_REPORT();
        return;
    }
    grid_->Register(this);
}

GxGridClient::~GxGridClient() {
    if (grid_) {
        grid_->UnRegister(this);
    }
}

// A layout that is already followed is ignored. With feed set, the layout first receives every
// currently enabled pin through FeedAdded, then it joins the list.
void GxGridClient::AddLayout(std::shared_ptr<GxLayout> layout, bool feed) {
    if (!layout) {
        QEL_REPORT();
        return;
    }
    if (std::find(layouts_.begin(), layouts_.end(), layout) != layouts_.end()) {
        return;
    }
    if (feed && grid_) {
        FeedAdded(*layout, grid_->GetEnabledPins());
    }
    layouts_.push_back(std::move(layout));
}

// Removal only stops further feeding; pins already in the layout stay there. Returns false if the
// layout was not followed.
bool GxGridClient::RemoveLayout(const std::shared_ptr<GxLayout>& layout) {
    const auto found = std::find(layouts_.begin(), layouts_.end(), layout);
    if (found == layouts_.end()) {
        return false;
    }
    layouts_.erase(found);
    return true;
}

// Null and duplicate listeners are ignored. Listeners are not owned, so each must be removed
// before it is destroyed.
void GxGridClient::AddListener(GxGridListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void GxGridClient::RemoveListener(GxGridListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

namespace {

/// The bus a grid pin stands for here: the pin's own design pin when it is a bus, the bus of a
/// slice or a bit; empty for any other pin or a pin whose design pin is gone.
std::shared_ptr<Vxmodel::VxBusPin> BusOf(const GxPin& pin) {
    const std::shared_ptr<Vxmodel::VxPinBase> design = pin.GetVxPin();
    if (auto bus = std::dynamic_pointer_cast<Vxmodel::VxBusPin>(design)) {
        return bus;
    }
    if (auto slice = std::dynamic_pointer_cast<Vxmodel::VxSlicePin>(design)) {
        return slice->GetBus().lock();
    }
    if (auto bit = std::dynamic_pointer_cast<Vxmodel::VxScalarPin>(design)) {
        return bit->GetBus().lock();
    }
    return nullptr;
}

}  // namespace

// Turning the option on checks every enabled pin's bus. Turning it off releases every bus that is
// held back.
void GxGridClient::SetBusesThroughSlices(bool on) {
    if (on == busesThroughSlices_) {
        return;
    }
    busesThroughSlices_ = on;
    if (!grid_) {
        return;
    }
    if (on) {
        CheckBuses({grid_->GetEnabledPins()});
        return;
    }
    // Every bus held back comes back, visible and fed.
    const std::shared_ptr<GxPinSet> back = std::exchange(heldBack_, std::make_shared<GxPinSet>());
    for (const auto& pin : *back) {
        pin->SetVisible(true);
    }
    for (const auto& layout : layouts_) {
        FeedAdded(*layout, back);
    }
}

// The candidates are the buses already held back plus the bus of each touched pin; a bus may
// appear twice, but hold and release are sets. A bus whose design pin is partly connected is
// hidden and taken out of every layout. A held bus that is no longer partly connected is shown and
// fed back. No-op unless the option is on.
void GxGridClient::CheckBuses(const std::vector<std::shared_ptr<GxPinSet>>& touched) {
    if (!busesThroughSlices_ || !grid_) {
        return;
    }
    // The buses to look at: those held back so far and those of the touched pins.
    std::vector<std::shared_ptr<GxPin>> buses(heldBack_->begin(), heldBack_->end());
    for (const auto& pins : touched) {
        if (!pins) {
            continue;
        }
        for (const auto& pin : *pins) {
            if (const auto bus = BusOf(*pin)) {
                if (auto gridPin = grid_->GetGxPin(bus)) {
                    buses.push_back(std::move(gridPin));
                }
            }
        }
    }
    auto hold = std::make_shared<GxPinSet>();
    auto release = std::make_shared<GxPinSet>();
    for (const auto& pin : buses) {
        const std::shared_ptr<Vxmodel::VxPinBase> design = pin->GetVxPin();
        // The classification reads heldBack_ before it changes, and hold and release are applied
        // only afterwards.
        const bool held = heldBack_->contains(pin);
        if (!design) {
            // The grid model removes it with its design pin; nothing to show again.
            heldBack_->erase(pin);
            continue;
        }
        const bool throughSlices = design->IsPartiallyConnected();
        if (throughSlices && !held) {
            hold->insert(pin);
        } else if (!throughSlices && held) {
            release->insert(pin);
        }
    }
    for (const auto& pin : *hold) {
        pin->SetVisible(false);
        heldBack_->insert(pin);
    }
    for (const auto& pin : *release) {
        pin->SetVisible(true);
        heldBack_->erase(pin);
    }
    // Held buses leave both axes of every layout, and released buses are fed to every layout like
    // new pins.
    for (const auto& layout : layouts_) {
        if (!hold->empty()) {
            layout->RemoveLeftPins(hold);
            layout->RemoveTopPins(hold);
        }
        if (!release->empty()) {
            FeedAdded(*layout, release);
        }
    }
}

// The set that RemoveConstPins returns, not pins itself, goes to both the left axis and the top
// axis.
void GxGridClient::FeedAdded(GxLayout& layout, const std::shared_ptr<GxPinSet>& pins) {
    const std::shared_ptr<GxPinSet> shown = layout.RemoveConstPins(pins);
    layout.AddLeftPins(shown);
    layout.AddTopPins(shown);
}

// Tell sends one event to each listener, with the set that was passed in, which may be null.
void GxGridClient::Tell(GxGridListener::EventKind kind, const GxPinSet* pins) {
    // A copy: a listener may remove itself while it is told.
    const std::vector<GxGridListener*> listeners = listeners_;
    for (GxGridListener* listener : listeners) {
        listener->OnGridEvent(kind, pins);
    }
}

// Each batch begins empty, so a batch collects only the events between one begin and its end.
void GxGridClient::OnBegin(std::shared_ptr<GxBeginEvent>) {
    batch_ = GxGridBatch();
    Tell(GxGridListener::Begin, nullptr);
}

// Removed pins leave the held-back set before the check, so a removed bus is never shown or fed
// again. Listeners hear End first and then get the whole batch. std::exchange resets batch_ before
// they are called.
void GxGridClient::OnEnd(std::shared_ptr<GxEndEvent>) {
    if (busesThroughSlices_) {
        for (const auto& pin : *batch_.removed) {
            heldBack_->erase(pin);
        }
        CheckBuses({batch_.added, batch_.changed});
    }
    Tell(GxGridListener::End, nullptr);
    const GxGridBatch batch = std::exchange(batch_, GxGridBatch());
    const std::vector<GxGridListener*> listeners = listeners_;
    for (GxGridListener* listener : listeners) {
        listener->OnGridBatch(batch);
    }
}

// Listeners are told even when the set is null. Only a non-null set is recorded in the batch and
// fed to the layouts.
void GxGridClient::OnAddPins(std::shared_ptr<GxAddPinsEvent> event) {
    const std::shared_ptr<GxPinSet>& pins = event->GetPins();
    Tell(GxGridListener::Add, pins.get());
    if (!pins) {
        return;
    }
    batch_.added->insert(pins->begin(), pins->end());
    for (const auto& layout : layouts_) {
        FeedAdded(*layout, pins);
    }
}

// Removal reaches both axes directly, without RemoveConstPins.
void GxGridClient::OnRemovePins(std::shared_ptr<GxRemovePinsEvent> event) {
    const std::shared_ptr<GxPinSet>& pins = event->GetPins();
    Tell(GxGridListener::Remove, pins.get());
    if (!pins) {
        return;
    }
    batch_.removed->insert(pins->begin(), pins->end());
    for (const auto& layout : layouts_) {
        layout->RemoveLeftPins(pins);
        layout->RemoveTopPins(pins);
    }
}

// Changed pins pass through RemoveConstPins, as added pins do, before both axes update.
void GxGridClient::OnChangePins(std::shared_ptr<GxChangePinsEvent> event) {
    const std::shared_ptr<GxPinSet>& pins = event->GetPins();
    Tell(GxGridListener::Change, pins.get());
    if (!pins) {
        return;
    }
    batch_.changed->insert(pins->begin(), pins->end());
    for (const auto& layout : layouts_) {
        const std::shared_ptr<GxPinSet> shown = layout->RemoveConstPins(pins);
        layout->ChangeLeftPins(shown);
        layout->ChangeTopPins(shown);
    }
}

}  // namespace Diredoz

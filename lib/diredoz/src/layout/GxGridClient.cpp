// The editor-side grid client: feeds the layouts it follows and tells its listeners.
#include "layout/GxGridClient.h"

#include "QelAssert.h"

#include <algorithm>
#include <utility>

namespace Diredoz {

GxGridBatch::GxGridBatch()
    : added(std::make_shared<GxPinSet>()), removed(std::make_shared<GxPinSet>()),
      changed(std::make_shared<GxPinSet>()) {}

GxGridListener::~GxGridListener() = default;

void GxGridListener::OnGridEvent(EventKind, const GxPinSet*) {}

void GxGridListener::OnGridBatch(const GxGridBatch&) {}

GxGridClient::GxGridClient(std::shared_ptr<DiRedoz> grid) : grid_(std::move(grid)) {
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

bool GxGridClient::RemoveLayout(const std::shared_ptr<GxLayout>& layout) {
    const auto found = std::find(layouts_.begin(), layouts_.end(), layout);
    if (found == layouts_.end()) {
        return false;
    }
    layouts_.erase(found);
    return true;
}

void GxGridClient::AddListener(GxGridListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void GxGridClient::RemoveListener(GxGridListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void GxGridClient::FeedAdded(GxLayout& layout, const std::shared_ptr<GxPinSet>& pins) {
    const std::shared_ptr<GxPinSet> shown = layout.RemoveConstPins(pins);
    layout.AddLeftPins(shown);
    layout.AddTopPins(shown);
}

void GxGridClient::Tell(GxGridListener::EventKind kind, const GxPinSet* pins) {
    // A copy: a listener may remove itself while it is told.
    const std::vector<GxGridListener*> listeners = listeners_;
    for (GxGridListener* listener : listeners) {
        listener->OnGridEvent(kind, pins);
    }
}

void GxGridClient::OnBegin(std::shared_ptr<GxBeginEvent>) {
    batch_ = GxGridBatch();
    Tell(GxGridListener::Begin, nullptr);
}

void GxGridClient::OnEnd(std::shared_ptr<GxEndEvent>) {
    Tell(GxGridListener::End, nullptr);
    const GxGridBatch batch = std::exchange(batch_, GxGridBatch());
    const std::vector<GxGridListener*> listeners = listeners_;
    for (GxGridListener* listener : listeners) {
        listener->OnGridBatch(batch);
    }
}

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

// A design session: models in an engine core and a layout that follows the grid events.
#include "GridSession.h"
#include "SafeText.h"

#include <algorithm>
#include <ostream>

namespace DiredozGrid {

LayoutFollower::LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid) : grid_(std::move(grid)) {
    grid_->Register(this);
}

LayoutFollower::~LayoutFollower() {
    grid_->UnRegister(this);
}

void LayoutFollower::Trace(const std::string& kind, const Diredoz::GxPinSet* pins) {
    if (!trace_) {
        return;
    }
    *trace_ << kind;
    if (pins) {
        std::vector<std::string> names;
        for (const auto& pin : *pins) {
            names.push_back(Printable(pin->GetQualifiedName(false)));
        }
        std::sort(names.begin(), names.end());
        *trace_ << " " << names.size();
        for (const auto& name : names) {
            *trace_ << " " << name;
        }
    }
    *trace_ << "\n";
}

void LayoutFollower::OnBegin(std::shared_ptr<Diredoz::GxBeginEvent>) {
    Trace("begin", nullptr);
}

void LayoutFollower::OnEnd(std::shared_ptr<Diredoz::GxEndEvent>) {
    Trace("end", nullptr);
}

void LayoutFollower::OnAddPins(std::shared_ptr<Diredoz::GxAddPinsEvent> event) {
    Trace("add", event->GetPins().get());
    if (layout_) {
        auto pins = layout_->RemoveConstPins(event->GetPins());
        layout_->AddLeftPins(pins);
        layout_->AddTopPins(pins);
    }
}

void LayoutFollower::OnRemovePins(std::shared_ptr<Diredoz::GxRemovePinsEvent> event) {
    Trace("remove", event->GetPins().get());
    if (layout_) {
        layout_->RemoveLeftPins(event->GetPins());
        layout_->RemoveTopPins(event->GetPins());
    }
}

void LayoutFollower::OnChangePins(std::shared_ptr<Diredoz::GxChangePinsEvent> event) {
    Trace("change", event->GetPins().get());
    if (layout_) {
        // A filter files a changed pin it has never seen, so changes go through the same
        // constant-pin rule as additions.
        auto pins = layout_->RemoveConstPins(event->GetPins());
        layout_->ChangeLeftPins(pins);
        layout_->ChangeTopPins(pins);
    }
}

Session::Session() : core(std::make_shared<VxengineCore>()), design(Vxmodel::VxModel::Get(core)) {}

void Session::StartGrid() {
    grid = Diredoz::DiRedoz::GetModel(core);
    follower = std::make_unique<LayoutFollower>(grid);
}

}  // namespace DiredozGrid

// A design session: models in an engine core and a layout that follows the grid events.
#include "GridSession.h"
#include "SafeText.h"

#include <algorithm>
#include <ostream>

namespace DiredozGrid {

LayoutFollower::LayoutFollower(std::shared_ptr<Diredoz::DiRedoz> grid)
    : GxGridClient(std::move(grid)) {
    AddListener(this);
}

void LayoutFollower::SetLayout(std::shared_ptr<Diredoz::GxLayout> layout) {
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
    static const char* const kNames[] = {"begin", "add", "remove", "change", "end"};
    *trace_ << kNames[kind];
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

Session::Session() : core(std::make_shared<VxengineCore>()), design(Vxmodel::VxModel::Get(core)) {}

void Session::StartGrid() {
    grid = Diredoz::DiRedoz::GetModel(core);
    follower = std::make_unique<LayoutFollower>(grid);
}

}  // namespace DiredozGrid

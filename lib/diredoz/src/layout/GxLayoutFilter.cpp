// Hidden pins across saving and restoring: the hidden pins of a layout's axes, hiding the pins
// a text named, and the process-wide pin name map.
#include "layout/GxLayoutFilter.h"

#include "layout/GxLayout.h"
#include "model/GxPinSet.h"

#include "QelAssert.h"

#include <algorithm>
#include <iterator>

namespace Diredoz {

namespace {
const char* const kSource = "lib/diredoz/src/layout/GxLayoutFilter";
}  // namespace

GxLayoutFilter::GxLayoutFilter() = default;

GxLayoutFilter::~GxLayoutFilter() = default;

void GxLayoutFilter::SetLayout(std::shared_ptr<GxLayout> layout) {
    layout_ = std::move(layout);
}

std::shared_ptr<GxPinSet>
GxLayoutFilter::GetHiddenPins(const std::shared_ptr<GxPinSet>& visible) const {
    auto hidden = std::make_shared<GxPinSet>();
    if (!layout_ || !visible) {
        QelDoAssertion(kSource, __LINE__);
        return hidden;
    }
    const std::shared_ptr<GxPinSet> enabled = layout_->GetEnabledPins();
    std::set_difference(enabled->begin(), enabled->end(), visible->begin(), visible->end(),
                        std::inserter(hidden->Items(), hidden->end()),
                        GxPinSet::Set::key_compare());
    return hidden;
}

void GxLayoutFilter::HideReadPins() {
    if (!layout_) {
        QelDoAssertion(kSource, __LINE__);
        return;
    }
    layout_->HideLeftPins(readLeft_);
    layout_->HideTopPins(readTop_);
}

std::shared_ptr<GxPinNameMap> GxPinNameMap::GetMap() {
    static const std::shared_ptr<GxPinNameMap> map = std::make_shared<GxPinNameMap>();
    return map;
}

}  // namespace Diredoz

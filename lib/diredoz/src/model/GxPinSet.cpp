// Pin sets and the design-pin map.
#include "model/GxPinSet.h"
#include "model/GxPin.h"

#include "QelAssert.h"

#include <stdexcept>

namespace Diredoz {

void GxPinMap::Remove(const Key& pin) {
    auto it = map_.find(pin);
    if (it == map_.end()) {
        QelDoAssertion("lib/diredoz/ifc/model/GxPin", 38);
        throw std::out_of_range("GxPinMap::Remove: the design pin has no grid pin");
    }
    map_.erase(it);
}

std::shared_ptr<GxPin> GxPinMap::Find(const Key& pin) const {
    auto it = map_.find(pin);
    return it == map_.end() ? std::shared_ptr<GxPin>() : it->second;
}

GxPinSet::GxPinSet() = default;

GxPinSet::~GxPinSet() = default;

void GxPinSet::Insert(const std::weak_ptr<Vxmodel::VxPinBase>& pin,
                      const std::shared_ptr<GxPinMap>& map) {
    if (!map) {
        QelDoAssertion("lib/diredoz/src/model/GxPinSet", __LINE__);
        return;
    }
    if (std::shared_ptr<GxPin> gxPin = map->Find(pin)) {
        pins_.insert(gxPin);
    }
}

void GxPinSet::InsertEnabled(const std::weak_ptr<Vxmodel::VxPinBase>& pin,
                             const std::shared_ptr<GxPinMap>& map) {
    if (!map) {
        QelDoAssertion("lib/diredoz/src/model/GxPinSet", __LINE__);
        return;
    }
    if (std::shared_ptr<GxPin> gxPin = map->Find(pin)) {
        InsertEnabled(gxPin);
    }
}

void GxPinSet::InsertEnabled(const std::shared_ptr<GxPin>& pin) {
    if (pin && pin->IsEnabledByDefault()) {
        pins_.insert(pin);
    }
}

void GxPinSet::Dump(const std::string&) const {}

}  // namespace Diredoz

// Design database: the pins an instance shows and finds.
#include "VxInstance.h"
#include "VxPin.h"

namespace Vxmodel {

VxInstance::~VxInstance() = default;

// With parts false, this gives the own pins in filing order. With parts true, each bus is followed
// by its slices and then its bits, so a bus d[1:0] with one slice gives d, the slice, d[1] and
// d[0].
std::vector<std::weak_ptr<VxPinBase>> VxInstance::GetPins(bool parts) const {
    std::vector<std::weak_ptr<VxPinBase>> pins;
    pins.reserve(pins_.size());
    for (const std::shared_ptr<VxPinBase>& pin : pins_) {
        pins.push_back(pin);
        if (!parts) {
            continue;
        }
        if (auto* bus = dynamic_cast<const VxBusPin*>(pin.get())) {
            pins.insert(pins.end(), bus->GetSlices().begin(), bus->GetSlices().end());
            pins.insert(pins.end(), bus->GetScalarMembers().begin(), bus->GetScalarMembers().end());
        }
    }
    return pins;
}

// Only own pins are filed by name, so a slice or bit is never found here.
std::weak_ptr<VxPinBase> VxInstance::FindPinByName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? std::weak_ptr<VxPinBase>() : it->second;
}

IVxInstanceMgr::~IVxInstanceMgr() = default;

}  // namespace Vxmodel

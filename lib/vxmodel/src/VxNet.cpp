// Design database: nets and ports.
#include "VxNet.h"
#include "VxPin.h"

namespace Vxmodel {

VxNetBase::~VxNetBase() = default;

// Expired weak references are skipped. Returns true at the first live member pin whose instance is
// top-level, and false for an empty net.
bool VxNetBase::HasTopLevelPin() const {
    for (const std::weak_ptr<VxPinBase>& member : pins_) {
        std::shared_ptr<VxPinBase> pin = member.lock();
        if (pin && pin->IsTopLevel()) {
            return true;
        }
    }
    return false;
}

VxPortBase::~VxPortBase() = default;

}  // namespace Vxmodel

// Design database: what a pin answers about itself, and the visitor that tells pin kinds.
#include "VxPin.h"
#include "VxInstance.h"
#include "VxNet.h"

#include "SysSlots.h"

namespace Vxmodel {

namespace {

// Sums the sizes of the member pins that are still alive. Expired members add nothing, so an empty
// or fully expired list gives 0.
int SumOfLiveSizes(const std::vector<std::weak_ptr<VxPinBase>>& members) {
    int size = 0;
    for (const std::weak_ptr<VxPinBase>& member : members) {
        if (std::shared_ptr<VxPinBase> pin = member.lock()) {
            size += pin->GetSize();
        }
    }
    return size;
}

}  // namespace

VxPinVisitor::~VxPinVisitor() = default;
void VxPinVisitor::Visit(VxGroupPin*) {}
void VxPinVisitor::Visit(VxBusIfcPin*) {}
// Slice and bus pins fall back to the shared bus-base overload, so a visitor that overrides only
// that overload handles both kinds.
void VxPinVisitor::Visit(VxSlicePin* pin) {
    Visit(static_cast<VxBusPinBase*>(pin));
}
void VxPinVisitor::Visit(VxBusPin* pin) {
    Visit(static_cast<VxBusPinBase*>(pin));
}
void VxPinVisitor::Visit(VxBusPinBase*) {}
void VxPinVisitor::Visit(VxScalarPin*) {}

namespace {

// Never destroyed: pins held by objects destroyed late at exit still give their slots back.
SysSlotPool& PinSlots() {
    // As a function-local static, the pool is created on the first call, so pins built during
    // static initialization still find it.
    static SysSlotPool* const slots = new SysSlotPool;
    return *slots;
}

}  // namespace

// Each pin takes a slot from the shared pool when constructed, and its destructor gives it back,
// so slot_ is held for the pin's whole lifetime.
VxPinBase::VxPinBase(std::string name, VxDirection direction)
    : name_(std::move(name)), direction_(direction), slot_(PinSlots().Take()) {}

VxPinBase::~VxPinBase() {
    PinSlots().Give(slot_);
}

// A non-local name is prefixed with the owning instance's name; for example, pin "D" on instance
// "u1" gives "u1/D". With no live instance, the bare name is returned.
std::string VxPinBase::GetName(bool local) const {
    if (!local) {
        if (std::shared_ptr<VxInstance> instance = instance_.lock()) {
            return instance->GetName() + "/" + name_;
        }
    }
    return name_;
}

std::string VxPinBase::GetGroupName() const {
    return std::string();
}

// A pin whose instance was never set or has expired is not top-level.
bool VxPinBase::IsTopLevel() const {
    std::shared_ptr<VxInstance> instance = instance_.lock();
    return instance && instance->IsTop();
}

// Direction is judged from the pin's side of the design. On the top instance an input feeds the
// design, so it drives; elsewhere an output drives. Bidirectional pins always drive, and Unknown
// never does.
bool VxPinBase::IsDriver() const {
    const VxDirection direction = GetDirection();
    if (direction == VxDirection::Bidirectional) {
        return true;
    }
    return direction == (IsTopLevel() ? VxDirection::Input : VxDirection::Output);
}

// Both supply tests need a live instance; an expired instance makes them false.
bool VxPinBase::IsGnd() const {
    std::shared_ptr<VxInstance> instance = instance_.lock();
    return instance && instance->GetKind() == VxInstance::Gnd;
}

bool VxPinBase::IsVcc() const {
    std::shared_ptr<VxInstance> instance = instance_.lock();
    return instance && instance->GetKind() == VxInstance::Vcc;
}

// True only when the bus as a whole is unconnected while at least one of its slices is connected.
bool VxBusPin::IsPartiallyConnected() const {
    if (IsConnected()) {
        return false;
    }
    for (const std::shared_ptr<VxSlicePin>& slice : slices_) {
        if (slice->IsConnected()) {
            return true;
        }
    }
    return false;
}

// A slice follows its bus's direction while the bus lives, and falls back to its own stored
// direction otherwise.
VxDirection VxSlicePin::GetDirection() const {
    std::shared_ptr<VxBusPin> bus = bus_.lock();
    return bus ? bus->GetDirection() : VxPinBase::GetDirection();
}

int VxGroupPin::GetSize() const {
    return SumOfLiveSizes(members_);
}

int VxBusIfcPin::GetSize() const {
    return SumOfLiveSizes(members_);
}

// Both pins must be bus-interface pins of the same bus type but in different modes. Any other pin
// kind, or a null pointer, gives false.
bool VxBusIfcPin::IsCompatible(const std::shared_ptr<VxPinBase>& a,
                               const std::shared_ptr<VxPinBase>& b) {
    auto first = std::dynamic_pointer_cast<VxBusIfcPin>(a);
    auto second = std::dynamic_pointer_cast<VxBusIfcPin>(b);
    return first && second && first->busType_ == second->busType_ && first->mode_ != second->mode_;
}

// Accept dispatches to one Visit overload, which sets kind_ and excluding_. A null pin visits
// nothing and leaves both as initialized.
PinTypeVisitor::PinTypeVisitor(const std::shared_ptr<VxPinBase>& pin) {
    if (pin) {
        pin->Accept(*this);
    }
}

void PinTypeVisitor::Visit(VxGroupPin*) {
    kind_ = Group;
    excluding_ = false;
}

void PinTypeVisitor::Visit(VxBusIfcPin*) {
    kind_ = BusInterface;
    excluding_ = false;
}

void PinTypeVisitor::Visit(VxSlicePin*) {
    kind_ = Slice;
    excluding_ = false;
}

void PinTypeVisitor::Visit(VxBusPin*) {
    kind_ = Bus;
    excluding_ = false;
}

void PinTypeVisitor::Visit(VxBusPinBase*) {
    kind_ = Bus;
    excluding_ = false;
}

// Only a scalar pin can set excluding_: a scalar that is a bus bit becomes Bit with excluding_
// true, and any other scalar becomes Scalar.
void PinTypeVisitor::Visit(VxScalarPin* pin) {
    excluding_ = pin && pin->IsBusBit();
    kind_ = excluding_ ? Bit : Scalar;
}

}  // namespace Vxmodel

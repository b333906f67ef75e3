// Members of bus pins, the slices the grid adds with a bus, and pin compatibility.
#include "model/GxPinMembers.h"
#include "model/GxPin.h"

#include "VxNet.h"

namespace Diredoz {

// MemberVisitor ----------------------------------------------------------------------------

MemberVisitor::MemberVisitor()
    : scalars_(std::make_shared<VxPinSet>()), slices_(std::make_shared<VxPinSet>()) {}

// Delegates first so both member sets exist before Accept runs; for a null pin the two sets stay
// empty.
MemberVisitor::MemberVisitor(const std::shared_ptr<Vxmodel::VxPinBase>& pin) : MemberVisitor() {
    if (pin) {
        pin->Accept(*this);
    }
}

MemberVisitor::~MemberVisitor() = default;

// Clears the sets in place rather than replacing them, so any holder of the shared sets sees the
// new contents after a later visit.
void MemberVisitor::Clear() {
    scalars_->clear();
    slices_->clear();
}

// A group pin has no members here: whatever an earlier visit stored is dropped.
void MemberVisitor::Visit(Vxmodel::VxGroupPin*) {
    Clear();
}

void MemberVisitor::Visit(Vxmodel::VxBusIfcPin*) {
    Clear();
}

// Only a bus pin fills the sets, with its scalar members in one and its slices in the other; each
// set drops duplicates.
void MemberVisitor::Visit(Vxmodel::VxBusPin* pin) {
    Clear();
    for (const auto& bit : pin->GetScalarMembers()) {
        scalars_->insert(bit);
    }
    for (const auto& slice : pin->GetSlices()) {
        slices_->insert(slice);
    }
}

// GetSlicesVisitor -------------------------------------------------------------------------

GetSlicesVisitor::GetSlicesVisitor(const std::shared_ptr<Vxmodel::VxPinBase>& pin) {
    if (pin) {
        pin->Accept(*this);
    }
}

GetSlicesVisitor::~GetSlicesVisitor() = default;

// bus_ is set only by this visit, so it tells a bus pin apart from every other kind.
void GetSlicesVisitor::Visit(Vxmodel::VxBusPin* pin) {
    bus_ = true;
    slicesBegin_ = pin->GetSlices().begin();
    slicesEnd_ = pin->GetSlices().end();
    scalarsBegin_ = pin->GetScalarMembers().begin();
    scalarsEnd_ = pin->GetScalarMembers().end();
}

// CompatibleVisitor ------------------------------------------------------------------------

CompatibleVisitor::CompatibleVisitor(std::shared_ptr<Vxmodel::VxPinBase> other, bool directionFree)
    : directionFree_(directionFree), other_(std::move(other)) {}

CompatibleVisitor::~CompatibleVisitor() = default;

void CompatibleVisitor::Visit(Vxmodel::VxGroupPin*) {
    result_ = false;
}

// An interface pin matches only another interface pin, and then only as VxBusIfcPin::IsCompatible
// decides; an expired other pin casts to null and gives false.
void CompatibleVisitor::Visit(Vxmodel::VxBusIfcPin* pin) {
    const bool otherIsInterface =
        std::dynamic_pointer_cast<Vxmodel::VxBusIfcPin>(other_) != nullptr;
    result_ =
        otherIsInterface && Vxmodel::VxBusIfcPin::IsCompatible(pin->shared_from_this(), other_);
}

void CompatibleVisitor::Visit(Vxmodel::VxSlicePin* pin) {
    CompareScalar(pin);
}

void CompatibleVisitor::Visit(Vxmodel::VxBusPin* pin) {
    CompareScalar(pin);
}

void CompatibleVisitor::Visit(Vxmodel::VxBusPinBase* pin) {
    CompareScalar(pin);
}

void CompatibleVisitor::Visit(Vxmodel::VxScalarPin* pin) {
    CompareScalar(pin);
}

// Direction is checked first and size last, so a size mismatch always wins: an 8-bit driver with
// an 8-bit non-driver gives true, but with a 16-bit one gives false even when direction is free.
void CompatibleVisitor::CompareScalar(Vxmodel::VxPinBase* pin) {
    if (!other_) {
        result_ = false;
        return;
    }
    if (directionFree_ || (pin->GetDirection().GetCode() == VxDirection::Bidirectional &&
                           other_->GetDirection().GetCode() == VxDirection::Bidirectional)) {
        result_ = true;
    } else {
        // Without the direction exemption, exactly one of the two pins must be a driver.
        result_ = pin->IsDriver() != other_->IsDriver();
    }
    if (pin->GetSize() != other_->GetSize()) {
        result_ = false;
    }
}

// GxPin membership -------------------------------------------------------------------------

std::shared_ptr<VxPinSet> GxPin::GetMembers(bool scalars) {
    // Most pins are never asked: their member sets are made on the first call and kept, so
    // that the slice set handed out stays the pin's own.
    if (!members_) {
        members_ = std::make_unique<MemberVisitor>();
    }
    // If the design pin has expired, the sets keep whatever the last visit left.
    if (std::shared_ptr<VxPinBase> pin = designPin_.lock()) {
        pin->Accept(*members_);
    }
    if (!scalars) {
        // This is the visitor's own set, which the next call refills in place.
        return members_->GetSliceMembers();
    }
    // Copies the slices so that adding the scalars leaves the visitor's slice set untouched.
    auto all = std::make_shared<VxPinSet>(*members_->GetSliceMembers());
    all->insert(members_->GetScalarMembers()->begin(), members_->GetScalarMembers()->end());
    return all;
}

bool GxPin::IsCompatible(const std::shared_ptr<GxPin>& other, bool directionFree) const {
    std::shared_ptr<VxPinBase> pin = designPin_.lock();
    if (!pin || !other) {
        return false;
    }
    // The other pin's design pin may have expired; the visitor then holds null, and every visit
    // answers false.
    CompatibleVisitor visitor(other->designPin_.lock(), directionFree);
    pin->Accept(visitor);
    return visitor.GetResult();
}

bool GxPin::IsLinked(const std::shared_ptr<GxPin>& other) const {
    // A pin is never linked to itself, and a pin with no net is linked to nothing.
    if (!other || other.get() == this || !HasNet()) {
        return false;
    }
    return GetNet() == other->GetNet();
}

}  // namespace Diredoz

// Membership and compatibility of design pins: the members of a bus (its bits and slices), the
// slices the grid adds with a bus, and whether two pins could be connected.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/model/GxPinSet.h"

#include "diredoz/vxmodel/VxPin.h"

#include <memory>

namespace Diredoz {

/// Collects the bits and slices of a bus pin; other kinds have none.
class DIREDOZ_EXPORT MemberVisitor : public Vxmodel::VxPinVisitor {
public:
    MemberVisitor();
    /// Lets the pin (if any) accept the visitor at once.
    explicit MemberVisitor(const std::shared_ptr<Vxmodel::VxPinBase>& pin);
    ~MemberVisitor() override;

    void Visit(Vxmodel::VxGroupPin* pin) override;
    void Visit(Vxmodel::VxBusIfcPin* pin) override;
    void Visit(Vxmodel::VxBusPin* pin) override;
    using Vxmodel::VxPinVisitor::Visit;

    /// The one-bit members found by the last visit (the set itself, not a copy).
    const std::shared_ptr<VxPinSet>& GetScalarMembers() const { return scalars_; }
    /// The slices found by the last visit (the set itself, not a copy).
    const std::shared_ptr<VxPinSet>& GetSliceMembers() const { return slices_; }

private:
    void Clear();

    std::shared_ptr<VxPinSet> scalars_;  // bits of the visited bus
    std::shared_ptr<VxPinSet> slices_;   // slices of the visited bus
};

/// Finds the slices and bits of a bus pin; other kinds leave the bus flag false.
class DIREDOZ_EXPORT GetSlicesVisitor : public Vxmodel::VxPinVisitor {
public:
    using SliceIter = Vxmodel::VxBusPin::Slices::const_iterator;
    using BitIter = Vxmodel::VxBusPinBase::ScalarMembers::const_iterator;

    /// Lets the pin (if any) accept the visitor at once.
    explicit GetSlicesVisitor(const std::shared_ptr<Vxmodel::VxPinBase>& pin);
    ~GetSlicesVisitor() override;

    void Visit(Vxmodel::VxBusPin* pin) override;
    using Vxmodel::VxPinVisitor::Visit;

    bool IsBus() const { return bus_; }
    SliceIter SlicesBegin() const { return slicesBegin_; }
    SliceIter SlicesEnd() const { return slicesEnd_; }
    BitIter ScalarsBegin() const { return scalarsBegin_; }
    BitIter ScalarsEnd() const { return scalarsEnd_; }

private:
    SliceIter slicesBegin_{};  // first slice of the visited bus
    SliceIter slicesEnd_{};    // end of its slices
    BitIter scalarsBegin_{};   // first bit of the visited bus
    BitIter scalarsEnd_{};     // end of its bits
    bool bus_ = false;         // a bus was visited
};

/// Decides whether the visited pin could be connected to another pin.
class DIREDOZ_EXPORT CompatibleVisitor : public Vxmodel::VxPinVisitor {
public:
    CompatibleVisitor(std::shared_ptr<Vxmodel::VxPinBase> other, bool directionFree);
    ~CompatibleVisitor() override;

    void Visit(Vxmodel::VxGroupPin* pin) override;
    void Visit(Vxmodel::VxBusIfcPin* pin) override;
    void Visit(Vxmodel::VxSlicePin* pin) override;
    void Visit(Vxmodel::VxBusPin* pin) override;
    void Visit(Vxmodel::VxBusPinBase* pin) override;
    void Visit(Vxmodel::VxScalarPin* pin) override;

    bool GetResult() const { return result_; }

private:
    void CompareScalar(Vxmodel::VxPinBase* pin);

    bool result_ = false;                        // the answer of the last visit
    bool directionFree_;                         // directions do not matter
    std::shared_ptr<Vxmodel::VxPinBase> other_;  // the pin to connect to
};

}  // namespace Diredoz

// Design database: the pins of instances, of every kind, and the visitor over pin kinds.
// Pins are owned by their instance (slices by their bus, bits by their bus) and hold their
// instance, net, port and bus interface weakly. Every change goes through VxModel's editing
// operations, which deliver the design events.
#pragma once

#include "diredoz/qel/QelAssert.h"
#include "diredoz/vxmodel/VxPinTypes.h"
#include "diredoz/vxmodel/vxmodel_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vxmodel {

class VxModel;
class VxInstance;
class VxNetBase;
class VxPortBase;
class VxPinBase;
class VxScalarPin;
class VxBusPinBase;
class VxBusPin;
class VxSlicePin;
class VxGroupPin;
class VxBusIfcPin;

/// Visits a pin by its kind. Bus and slice pins forward to the bus-base case unless a visitor
/// overrides them; every default does nothing.
class VXMODEL_EXPORT VxPinVisitor {
public:
    virtual ~VxPinVisitor();
    virtual void Visit(VxGroupPin* pin);
    virtual void Visit(VxBusIfcPin* pin);
    virtual void Visit(VxSlicePin* pin);
    virtual void Visit(VxBusPin* pin);
    virtual void Visit(VxBusPinBase* pin);
    virtual void Visit(VxScalarPin* pin);
};

/// One pin of an instance: what every kind shares.
class VXMODEL_EXPORT VxPinBase : public std::enable_shared_from_this<VxPinBase> {
public:
    /// How a pin is tied to a constant: not at all, to power, or to ground.
    enum ATTRIBUTE { ATTRIBUTE_NONE = 0, ATTRIBUTE_VCC = 1, ATTRIBUTE_GND = 2 };

    virtual ~VxPinBase();
    VxPinBase(const VxPinBase&) = delete;
    VxPinBase& operator=(const VxPinBase&) = delete;

    /// The pin's own name when local is true; with false the instance name, "/" and the name.
    virtual std::string GetName(bool local) const;
    virtual VxDirection GetDirection() const { return direction_; }
    /// Width in bits.
    virtual int GetSize() const = 0;
    virtual void Accept(VxPinVisitor& visitor) = 0;
    /// The name of a group or bus-interface pin; empty for other kinds.
    virtual std::string GetGroupName() const;
    /// Whether the pin is connected in part only (a bus some of whose slices are connected
    /// while the bus itself is not).
    virtual bool IsPartiallyConnected() const { return false; }

    std::weak_ptr<VxNetBase> GetNet() const { return net_; }
    std::weak_ptr<VxInstance> GetInstance() const { return instance_; }
    /// The port of a pin of the top instance; empty for other pins.
    std::weak_ptr<VxPortBase> GetPort() const { return port_; }
    /// The bus interface this pin is a member of; empty for other pins.
    std::weak_ptr<VxBusIfcPin> GetBusInterface() const { return busInterface_; }

    /// The pin belongs to the top instance (it is the inside of a port).
    bool IsTopLevel() const;
    /// The pin drives its net: an output of an instance, an input port of the top instance
    /// (it drives the inside of the design), or any bidirectional pin.
    bool IsDriver() const;
    /// The pin is the output of the ground or of the power constant instance.
    bool IsGnd() const;
    bool IsVcc() const;
    bool IsBIMember() const { return !busInterface_.expired(); }
    bool IsExposed() const { return exposed_; }
    bool IsPad() const { return pad_; }
    bool IsConduit() const { return conduit_; }
    bool IsInverted() const { return inverted_; }
    /// The user marked the pin as intentionally left open.
    bool IsUserOpen() const { return userOpen_; }
    bool IsConnected() const { return !net_.expired(); }
    bool IsTiedToConstantValue() const { return !constantValue_.empty(); }
    /// One of ATTRIBUTE.
    int GetAttribute() const { return attribute_; }
    /// The tie-off value as binary digits, most significant first; empty when not tied.
    const std::string& GetConstantValue() const { return constantValue_; }
    /// The user's order number of the pin; -1 when none was given.
    int GetOrder() const { return order_; }
    /// The design-rule record of the pin, or null when the rules found nothing.
    const QelErrInfo* GetErrorInfo() const { return errorInfo_.get(); }
    /// A small number that no other live design pin has, handed out again after the pin is
    /// destroyed, for arrays indexed by pin. Single-threaded, as the design model is.
    std::uint32_t GetSlot() const { return slot_; }

protected:
    VxPinBase(std::string name, VxDirection direction);

private:
    friend class VxModel;
    friend class VxInstance;

    std::string name_;                         // own name, unique within the instance
    VxDirection direction_;                    // as declared
    std::weak_ptr<VxInstance> instance_;       // the instance that owns the pin
    std::weak_ptr<VxNetBase> net_;             // the connected net, if any
    std::weak_ptr<VxPortBase> port_;           // the port of a top-instance pin
    std::weak_ptr<VxBusIfcPin> busInterface_;  // the interface this pin is a member of
    std::string constantValue_;                // tie-off digits, empty when not tied
    std::unique_ptr<QelErrInfo> errorInfo_;    // design-rule finding, null when none
    int attribute_ = ATTRIBUTE_NONE;           // constant tie kind
    int order_ = -1;                           // user order number, -1 when none
    bool exposed_ = false;                     // an interface member shown on its own
    bool pad_ = false;                         // an I/O pad of the chip
    bool conduit_ = false;                     // passes straight through to the top level
    bool inverted_ = false;                    // the signal is inverted at the pin
    bool userOpen_ = false;                    // left open on purpose
    std::uint32_t slot_;                       // see GetSlot
};

/// A one-bit pin. A bit of a bus is a scalar pin too; it is owned by its bus, is not listed
/// among the instance's own pins and is not connected by itself.
class VXMODEL_EXPORT VxScalarPin : public VxPinBase {
public:
    VxScalarPin(std::string name, VxDirection direction) : VxPinBase(std::move(name), direction) {}
    int GetSize() const override { return 1; }
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    /// The bus whose bit this is; empty for a pin of its own.
    std::weak_ptr<VxBusPin> GetBus() const { return bus_; }
    bool IsBusBit() const { return busBit_; }

private:
    friend class VxModel;
    std::weak_ptr<VxBusPin> bus_;  // owning bus of a bit
    bool busBit_ = false;          // this pin is a bit of a bus
};

/// What buses and slices share: a range of indices and their one-bit members.
class VXMODEL_EXPORT VxBusPinBase : public VxPinBase {
public:
    using ScalarMembers = std::vector<std::shared_ptr<VxScalarPin>>;

    const VxBusRange& GetBusRange() const { return range_; }
    int GetSize() const override { return range_.GetWidth(); }
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    /// The one-bit members, in the order of the range from its first bound to its second.
    const ScalarMembers& GetScalarMembers() const { return bits_; }

protected:
    VxBusPinBase(std::string name, VxDirection direction, VxBusRange range)
        : VxPinBase(std::move(name), direction), range_(range) {}

private:
    friend class VxModel;
    VxBusRange range_;    // indices covered
    ScalarMembers bits_;  // one-bit members (owned by the bus, shared by its slices)
};

/// A multi-bit pin. It owns its bits and its slices.
class VXMODEL_EXPORT VxBusPin : public VxBusPinBase {
public:
    using Slices = std::vector<std::shared_ptr<VxSlicePin>>;

    VxBusPin(std::string name, VxDirection direction, VxBusRange range)
        : VxBusPinBase(std::move(name), direction, range) {}
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    /// The slices of the bus, in the order they were made.
    const Slices& GetSlices() const { return slices_; }
    /// The bus itself is not connected but at least one of its slices is.
    bool IsPartiallyConnected() const override;

private:
    friend class VxModel;
    Slices slices_;  // owned slices
};

/// A part of a bus, connected on its own. Its own name is the bus name without any bracket
/// part, so that the grid shows it as that name followed by the slice's range.
class VXMODEL_EXPORT VxSlicePin : public VxBusPinBase {
public:
    VxSlicePin(std::string name, VxDirection direction, VxBusRange range)
        : VxBusPinBase(std::move(name), direction, range) {}
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    std::weak_ptr<VxBusPin> GetBus() const { return bus_; }
    VxDirection GetDirection() const override;

private:
    friend class VxModel;
    std::weak_ptr<VxBusPin> bus_;  // the bus this slice cuts
};

/// A named group of pins of the same instance, shown as one entry.
class VXMODEL_EXPORT VxGroupPin : public VxPinBase {
public:
    using Members = std::vector<std::weak_ptr<VxPinBase>>;

    VxGroupPin(std::string name, Members members)
        : VxPinBase(std::move(name), VxDirection()), members_(std::move(members)) {}
    int GetSize() const override;
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    std::string GetGroupName() const override { return GetName(true); }
    const Members& GetMembers() const { return members_; }

private:
    friend class VxModel;
    Members members_;  // grouped pins of the same instance
};

/// A bus interface: a protocol port of an instance (a bus type and a mode) that bundles member
/// pins made with it. Members are hidden inside the interface until they are exposed.
class VXMODEL_EXPORT VxBusIfcPin : public VxPinBase {
public:
    using Members = std::vector<std::weak_ptr<VxPinBase>>;
    enum Mode { Master = 0, Slave = 1 };

    VxBusIfcPin(std::string name, std::string busType, Mode mode)
        : VxPinBase(std::move(name), VxDirection()), busType_(std::move(busType)), mode_(mode) {}
    int GetSize() const override;
    void Accept(VxPinVisitor& visitor) override { visitor.Visit(this); }
    std::string GetGroupName() const override { return GetName(true); }
    const std::string& GetBusType() const { return busType_; }
    Mode GetMode() const { return mode_; }
    const Members& GetMembers() const { return members_; }

    /// Two interfaces can be connected when they are of the same bus type and of opposite
    /// modes. Empty or other kinds of pins are never compatible.
    static bool IsCompatible(const std::shared_ptr<VxPinBase>& a,
                             const std::shared_ptr<VxPinBase>& b);

private:
    friend class VxModel;
    std::string busType_;  // the protocol, compared exactly
    Mode mode_;            // which side of the protocol
    Members members_;      // member pins, owned by the instance
};

/// Tells the kind of a pin, and whether the grid leaves such pins out (the bits of a bus,
/// which are shown through their bus and slices).
class VXMODEL_EXPORT PinTypeVisitor : public VxPinVisitor {
public:
    enum Kind { None, Scalar, Bit, Bus, Slice, Group, BusInterface };

    PinTypeVisitor() = default;
    /// Visits the pin at once (an empty pointer leaves the kind None).
    explicit PinTypeVisitor(const std::shared_ptr<VxPinBase>& pin);

    void Visit(VxGroupPin* pin) override;
    void Visit(VxBusIfcPin* pin) override;
    void Visit(VxSlicePin* pin) override;
    void Visit(VxBusPin* pin) override;
    void Visit(VxBusPinBase* pin) override;
    void Visit(VxScalarPin* pin) override;

    Kind GetKind() const { return kind_; }
    /// Whether pins of this kind get no grid entry.
    bool IsExcluding() const { return excluding_; }

private:
    Kind kind_ = None;        // kind of the last visited pin
    bool excluding_ = false;  // the last visited pin is left out of the grid
};

}  // namespace Vxmodel

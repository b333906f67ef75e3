// Design database: nets, which connect pins, and ports, the top-level pins of the design.
#pragma once

#include "diredoz/vxmodel/vxmodel_export.h"

#include <memory>
#include <set>
#include <string>

namespace Vxmodel {

class VxPinBase;

/// The pins of a net, ordered by owner identity: a pin that died stays findable by a copy of
/// its weak reference.
using VxNetPins = std::set<std::weak_ptr<VxPinBase>, std::owner_less<std::weak_ptr<VxPinBase>>>;

/// A net of the design.
class VXMODEL_EXPORT VxNetBase : public std::enable_shared_from_this<VxNetBase> {
public:
    virtual ~VxNetBase();
    VxNetBase(const VxNetBase&) = delete;
    VxNetBase& operator=(const VxNetBase&) = delete;

    const std::string& GetName() const { return name_; }
    const VxNetPins& GetPins() const { return pins_; }
    std::size_t GetNumberOfPins() const { return pins_.size(); }
    /// Whether a live pin of the top instance is on the net (the net is exported).
    bool HasTopLevelPin() const;

protected:
    explicit VxNetBase(std::string name) : name_(std::move(name)) {}

private:
    friend class VxModel;
    std::string name_;  // unique within the design
    VxNetPins pins_;    // connected pins
};

/// A plain net.
class VXMODEL_EXPORT VxNet : public VxNetBase {
public:
    explicit VxNet(std::string name) : VxNetBase(std::move(name)) {}
};

/// A port of the design, seen from outside; its pin on the top instance has the same name.
class VXMODEL_EXPORT VxPortBase : public std::enable_shared_from_this<VxPortBase> {
public:
    virtual ~VxPortBase();
    VxPortBase(const VxPortBase&) = delete;
    VxPortBase& operator=(const VxPortBase&) = delete;

    const std::string& GetName() const { return name_; }
    /// The port's pin on the top instance.
    std::weak_ptr<VxPinBase> GetPin() const { return pin_; }

protected:
    explicit VxPortBase(std::string name) : name_(std::move(name)) {}

private:
    friend class VxModel;
    std::string name_;              // equal to the name of its pin
    std::weak_ptr<VxPinBase> pin_;  // the pin on the top instance
};

/// A plain port.
class VXMODEL_EXPORT VxPort : public VxPortBase {
public:
    explicit VxPort(std::string name) : VxPortBase(std::move(name)) {}
};

}  // namespace Vxmodel

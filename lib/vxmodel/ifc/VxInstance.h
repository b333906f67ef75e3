// Design database: component instances with their pins, and the instance manager that knows
// the top instance, the other instances and the power and ground constant instances.
#pragma once

#include "diredoz/vxmodel/vxmodel_export.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vxmodel {

class VxPinBase;

/// One instance of the design. The top instance stands for the design itself; its pins are
/// the insides of the ports. The constant instances each drive one output pin named "Y".
class VXMODEL_EXPORT VxInstance : public std::enable_shared_from_this<VxInstance> {
public:
    enum Kind { Normal, Top, Vcc, Gnd };
    using Pins = std::vector<std::shared_ptr<VxPinBase>>;

    VxInstance(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}
    ~VxInstance();
    VxInstance(const VxInstance&) = delete;
    VxInstance& operator=(const VxInstance&) = delete;

    const std::string& GetName() const { return name_; }
    Kind GetKind() const { return kind_; }
    bool IsTop() const { return kind_ == Top; }

    /// The instance's pins in the order they were made: scalar, bus, group and bus-interface
    /// pins and the members of the interfaces. With parts true, each bus is followed by its
    /// slices and then its bits.
    std::vector<std::weak_ptr<VxPinBase>> GetPins(bool parts) const;
    /// Number of the instance's own pins (parts not counted).
    std::size_t GetNumberOfPins() const { return pins_.size(); }
    /// The pin of that exact name among the instance's own pins, or empty.
    std::weak_ptr<VxPinBase> FindPinByName(const std::string& name) const;

private:
    friend class VxModel;
    std::string name_;                                        // unique within the design
    Kind kind_;                                               // role in the design
    Pins pins_;                                               // own pins, in order made
    std::map<std::string, std::weak_ptr<VxPinBase>> byName_;  // own pins by name
};

/// The instances of a design.
class VXMODEL_EXPORT IVxInstanceMgr {
public:
    using Instances = std::vector<std::shared_ptr<VxInstance>>;
    using ConstInstanceIter = Instances::const_iterator;

    virtual ~IVxInstanceMgr();
    virtual std::shared_ptr<VxInstance> GetTopInstance() const = 0;
    /// Every instance but the top one (the constant instances included), in order made.
    virtual std::pair<ConstInstanceIter, ConstInstanceIter> GetInstances() const = 0;
    virtual std::shared_ptr<VxInstance> GetVccInstance() const = 0;
    virtual std::shared_ptr<VxInstance> GetGndInstance() const = 0;
    /// The instance of that exact name (the top one too), or empty.
    virtual std::shared_ptr<VxInstance> FindInstance(const std::string& name) const = 0;
};

}  // namespace Vxmodel

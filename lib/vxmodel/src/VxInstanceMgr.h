// Design database: the instance manager of a model, which keeps the instances in the order
// they were made and finds any of them, the top one included, by name.
#pragma once

#include "VxInstance.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Vxmodel {

/// The instances of one model. It only files instances; the model checks names and owns the
/// editing.
class VxInstanceMgr : public IVxInstanceMgr {
public:
    explicit VxInstanceMgr(std::shared_ptr<VxInstance> top);

    std::shared_ptr<VxInstance> GetTopInstance() const override { return top_; }
    std::pair<ConstInstanceIter, ConstInstanceIter> GetInstances() const override {
        return {instances_.cbegin(), instances_.cend()};
    }
    std::shared_ptr<VxInstance> GetVccInstance() const override { return vcc_; }
    std::shared_ptr<VxInstance> GetGndInstance() const override { return gnd_; }
    std::shared_ptr<VxInstance> FindInstance(const std::string& name) const override;

    /// Whether this very instance is filed here (an instance of the same name elsewhere, or one
    /// that was removed, is not).
    bool Holds(const std::shared_ptr<VxInstance>& instance) const;
    /// Files a new instance under its name; a constant instance also becomes the power or
    /// ground instance.
    void Add(const std::shared_ptr<VxInstance>& instance);
    void Remove(const std::shared_ptr<VxInstance>& instance);
    /// Files an instance again after its name changed.
    void Rename(const std::string& oldName, const std::shared_ptr<VxInstance>& instance);

private:
    std::shared_ptr<VxInstance> top_;  // the design itself
    Instances instances_;              // all others, in the order made
    std::shared_ptr<VxInstance> vcc_;  // the power constant instance, once made
    std::shared_ptr<VxInstance> gnd_;  // the ground constant instance, once made
    std::unordered_map<std::string, std::shared_ptr<VxInstance>> byName_;  // all, top included
};

}  // namespace Vxmodel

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
    std::pair<ConstInstanceIter, ConstInstanceIter> GetInstances() const override;
    std::shared_ptr<VxInstance> GetVccInstance() const override { return vcc_; }
    std::shared_ptr<VxInstance> GetGndInstance() const override { return gnd_; }
    std::shared_ptr<VxInstance> FindInstance(const std::string& name) const override;

    /// Files a new instance under its name; a constant instance also becomes the power or
    /// ground instance.
    void Add(const std::shared_ptr<VxInstance>& instance);
    void Remove(const std::shared_ptr<VxInstance>& instance);
    /// Files an instance again after its name changed.
    void Rename(const std::string& oldName, const std::shared_ptr<VxInstance>& instance);

private:
    /// Where an instance is filed.
    struct Entry {
        std::shared_ptr<VxInstance> instance;  // the instance
        std::size_t slot;                      // its index in instances_ (unused for the top)
    };

    /// Closes the holes that removals left in instances_.
    void Compact() const;

    std::shared_ptr<VxInstance> top_;  // the design itself
    // All others in the order made. A removal only empties the slot, so that removing many
    // instances stays linear; the holes are closed before the list is next read.
    mutable Instances instances_;
    mutable std::size_t holes_ = 0;                          // emptied slots in instances_
    std::shared_ptr<VxInstance> vcc_;                        // the power instance, once made
    std::shared_ptr<VxInstance> gnd_;                        // the ground instance, once made
    mutable std::unordered_map<std::string, Entry> byName_;  // all, top included
};

}  // namespace Vxmodel

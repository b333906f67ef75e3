// Design database: filing of a model's instances by order and by name.
#include "VxInstanceMgr.h"

#include <algorithm>

namespace Vxmodel {

// The top instance is filed by name only and never enters instances_, so GetInstances lists only
// the other instances. The top's slot 0 is never read.
VxInstanceMgr::VxInstanceMgr(std::shared_ptr<VxInstance> top) : top_(std::move(top)) {
    byName_.emplace(top_->GetName(), Entry{top_, 0});
}

std::pair<IVxInstanceMgr::ConstInstanceIter, IVxInstanceMgr::ConstInstanceIter>
VxInstanceMgr::GetInstances() const {
    // Holes are closed first, so the iterators handed out never reach an emptied slot.
    Compact();
    return {instances_.cbegin(), instances_.cend()};
}

std::shared_ptr<VxInstance> VxInstanceMgr::FindInstance(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? std::shared_ptr<VxInstance>() : it->second.instance;
}

void VxInstanceMgr::Add(const std::shared_ptr<VxInstance>& instance) {
    // The slot is the list length before the push, holes included. emplace leaves an existing
    // entry of the same name untouched, so names must be checked before Add.
    byName_.emplace(instance->GetName(), Entry{instance, instances_.size()});
    instances_.push_back(instance);
    if (instance->GetKind() == VxInstance::Vcc) {
        vcc_ = instance;
    } else if (instance->GetKind() == VxInstance::Gnd) {
        gnd_ = instance;
    }
}

void VxInstanceMgr::Remove(const std::shared_ptr<VxInstance>& instance) {
    auto it = byName_.find(instance->GetName());
    // Does nothing for a name that is not filed, for another instance filed under the same name,
    // or for the top instance.
    if (it == byName_.end() || it->second.instance != instance || instance == top_) {
        return;
    }
    // Only empties the slot. The list keeps its length, so the slots of later instances stay right
    // until Compact renumbers them.
    instances_[it->second.slot].reset();
    ++holes_;
    byName_.erase(it);
    if (vcc_ == instance) {
        vcc_.reset();
    }
    if (gnd_ == instance) {
        gnd_.reset();
    }
}

void VxInstanceMgr::Rename(const std::string& oldName,
                           const std::shared_ptr<VxInstance>& instance) {
    auto it = byName_.find(oldName);
    if (it == byName_.end()) {
        return;
    }
    // The instance must already carry its new name. The entry, slot included, moves to the new
    // key.
    Entry entry = std::move(it->second);
    byName_.erase(it);
    byName_.emplace(instance->GetName(), std::move(entry));
}

void VxInstanceMgr::Compact() const {
    if (holes_ == 0) {
        return;
    }
    // Example: [A, empty, C] becomes [A, C], and C's slot goes from 2 to 1.
    instances_.erase(std::remove(instances_.begin(), instances_.end(), nullptr), instances_.end());
    for (std::size_t slot = 0; slot < instances_.size(); ++slot) {
        byName_.find(instances_[slot]->GetName())->second.slot = slot;
    }
    holes_ = 0;
}

}  // namespace Vxmodel

// Design database: filing of a model's instances by order and by name.
#include "VxInstanceMgr.h"

#include <algorithm>

namespace Vxmodel {

VxInstanceMgr::VxInstanceMgr(std::shared_ptr<VxInstance> top) : top_(std::move(top)) {
    byName_.emplace(top_->GetName(), top_);
}

std::shared_ptr<VxInstance> VxInstanceMgr::FindInstance(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? std::shared_ptr<VxInstance>() : it->second;
}

bool VxInstanceMgr::Holds(const std::shared_ptr<VxInstance>& instance) const {
    return instance && FindInstance(instance->GetName()) == instance;
}

void VxInstanceMgr::Add(const std::shared_ptr<VxInstance>& instance) {
    instances_.push_back(instance);
    byName_.emplace(instance->GetName(), instance);
    if (instance->GetKind() == VxInstance::Vcc) {
        vcc_ = instance;
    } else if (instance->GetKind() == VxInstance::Gnd) {
        gnd_ = instance;
    }
}

void VxInstanceMgr::Remove(const std::shared_ptr<VxInstance>& instance) {
    byName_.erase(instance->GetName());
    auto it = std::find(instances_.begin(), instances_.end(), instance);
    if (it != instances_.end()) {
        instances_.erase(it);
    }
    if (vcc_ == instance) {
        vcc_.reset();
    }
    if (gnd_ == instance) {
        gnd_.reset();
    }
}

void VxInstanceMgr::Rename(const std::string& oldName,
                           const std::shared_ptr<VxInstance>& instance) {
    byName_.erase(oldName);
    byName_.emplace(instance->GetName(), instance);
}

}  // namespace Vxmodel

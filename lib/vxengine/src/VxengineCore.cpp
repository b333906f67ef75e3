// Engine core: the registry of models and the shared design-event publisher.
#include "VxengineCore.h"

VxengineCoreModelBase::VxengineCoreModelBase() = default;
VxengineCoreModelBase::~VxengineCoreModelBase() = default;
void VxengineCoreModelBase::Initialize() {}
// The base model keeps no persistent content, so Load and Save both answer false.
bool VxengineCoreModelBase::Load(const std::string&) {
    return false;
}
bool VxengineCoreModelBase::Save(const std::string&) {
    return false;
}

// The publisher is made with the core, so every model registered here shares this one publisher.
VxengineCore::VxengineCore() : publisher_(std::make_shared<Publ::Publisher>()) {
    publisher_->SetBeginEndEvents(std::make_shared<Publ::PublBaseEvent>(),
                                  std::make_shared<Publ::PublBaseEvent>());
}

VxengineCore::~VxengineCore() = default;

std::shared_ptr<VxengineCoreModelBase> VxengineCore::GetModel(const std::string& name) const {
    auto it = models_.find(name);
    // A missing name gives an empty pointer; find is used because operator[] would insert an
    // entry.
    return it == models_.end() ? std::shared_ptr<VxengineCoreModelBase>() : it->second;
}

void VxengineCore::SetModel(const std::string& name, std::shared_ptr<VxengineCoreModelBase> model) {
    // An existing entry is overwritten, dropping the core's hold on the former model.
    models_[name] = std::move(model);
}

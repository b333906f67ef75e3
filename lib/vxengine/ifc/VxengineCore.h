// Engine core: the registry of a design session's models by name, and the publisher on which
// the design database delivers its events.
#pragma once

#include "diredoz/publ/PublPublisher.h"
#include "diredoz/vxengine/vxengine_export.h"

#include <map>
#include <memory>
#include <string>

class VxengineCore;

/// A model registered with an engine core. It knows its core weakly, so that the core, which
/// owns its models, is not kept alive by them.
class VXENGINE_EXPORT VxengineCoreModelBase {
public:
    VxengineCoreModelBase();
    virtual ~VxengineCoreModelBase();

    /// Called once the core has registered the model.
    virtual void Initialize();
    /// Loads the model's persistent content; answers whether the model has any.
    virtual bool Load(const std::string& path);
    /// Saves the model's persistent content; answers whether the model has any.
    virtual bool Save(const std::string& path);

    std::weak_ptr<VxengineCore> GetEngineCore() const { return core_; }
    void SetEngineCore(std::weak_ptr<VxengineCore> core) { core_ = std::move(core); }

private:
    std::weak_ptr<VxengineCore> core_;  // the core that registered this model
};

/// The registry of models by name, with the publisher shared by all of them.
class VXENGINE_EXPORT VxengineCore : public std::enable_shared_from_this<VxengineCore> {
public:
    VxengineCore();
    ~VxengineCore();
    VxengineCore(const VxengineCore&) = delete;
    VxengineCore& operator=(const VxengineCore&) = delete;

    /// The model registered under the name, or empty.
    std::shared_ptr<VxengineCoreModelBase> GetModel(const std::string& name) const;
    /// Registers a model under the name, replacing any model of that name.
    void SetModel(const std::string& name, std::shared_ptr<VxengineCoreModelBase> model);
    /// The publisher of design events, with plain batch events as begin and end.
    std::shared_ptr<Publ::Publisher> GetPublisher() const { return publisher_; }

private:
    std::map<std::string, std::shared_ptr<VxengineCoreModelBase>> models_;  // by name
    std::shared_ptr<Publ::Publisher> publisher_;  // design events of all models
};

// Engine core: a model type that is found in, or created into, an engine core by its type.
#pragma once

#include "diredoz/qel/QelAssert.h"
#include "diredoz/vxengine/VxengineCore.h"

#include <memory>
#include <typeinfo>

/// Base of a model type T that lives once per engine core, registered under T's run-time
/// type name.
template <typename T>
class VxengineCoreModel : public VxengineCoreModelBase {
public:
    /// The core's model of type T: looked up by T's type name; if absent, created, registered
    /// and initialised. A core that is gone is reported and gives an empty model.
    static std::shared_ptr<T> GetModel(const std::weak_ptr<VxengineCore>& weakCore) {
        std::shared_ptr<VxengineCore> core = weakCore.lock();
        if (!core) {
            // A fixed identity that callers rely on: a model asked of a core that is gone.
            QelDoAssertion("lib/vxengine/ifc/VxengineCoreModel", 64);
            return std::shared_ptr<T>();
        }
        const std::string name = typeid(T).name();
        if (std::shared_ptr<VxengineCoreModelBase> found = core->GetModel(name)) {
            return std::dynamic_pointer_cast<T>(found);
        }
        std::shared_ptr<T> model(new T());
        model->SetEngineCore(core);
        core->SetModel(name, model);
        model->Initialize();
        return model;
    }
};

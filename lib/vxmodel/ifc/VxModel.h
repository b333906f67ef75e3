// Design database: the design model of an engine core, with its instances, nets and ports,
// and the editing operations that change it inside update batches and tell its observers.
#pragma once

#include "diredoz/qel/QelAssert.h"
#include "diredoz/vxengine/VxengineCoreModel.h"
#include "diredoz/vxmodel/VxEvents.h"
#include "diredoz/vxmodel/VxInstance.h"
#include "diredoz/vxmodel/VxNet.h"
#include "diredoz/vxmodel/VxPin.h"
#include "diredoz/vxmodel/vxmodel_export.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vxmodel {

class VxInstanceMgr;

/// The design of an engine core. Queries read it; every change goes through an editing
/// operation, which checks its arguments first (bad ones throw std::invalid_argument and
/// change nothing), then changes the design and publishes its design events on the engine
/// core's publisher. Changes are grouped in update batches: an operation called outside a
/// batch makes a batch of its own, and the end of the outermost batch tells every observer of
/// the publisher (OnEndUpdates).
class VXMODEL_EXPORT VxModel : public VxengineCoreModel<VxModel>,
                               public std::enable_shared_from_this<VxModel> {
public:
    using Nets = std::map<std::string, std::shared_ptr<VxNetBase>>;
    using Ports = std::map<std::string, std::shared_ptr<VxPortBase>>;

    /// An empty design whose top instance is named "top".
    VxModel();
    ~VxModel() override;

    /// The design model of the core, made and registered on first use.
    static std::shared_ptr<VxModel> Get(const std::shared_ptr<VxengineCore>& core) {
        return GetModel(core);
    }

    std::shared_ptr<IVxInstanceMgr> GetIInstanceMgr() const;
    std::shared_ptr<VxInstance> GetTopInstance() const;
    std::shared_ptr<VxInstance> FindInstance(const std::string& name) const;
    const Nets& GetNets() const { return nets_; }
    std::shared_ptr<VxNetBase> FindNet(const std::string& name) const;
    const Ports& GetPorts() const { return ports_; }
    std::shared_ptr<VxPortBase> FindPort(const std::string& name) const;

    // Update batches ---------------------------------------------------------------------

    /// Opens an update batch; batches nest.
    void BeginUpdates();
    /// Closes a batch; the outermost close ends the publisher's batch. Closing without an
    /// open batch is reported and ignored.
    void EndUpdates();
    int GetUpdateDepth() const { return depth_; }

    // Instances --------------------------------------------------------------------------

    /// A new instance without pins.
    std::shared_ptr<VxInstance> AddInstance(const std::string& name);
    /// The power constant instance "VCC" with its output pin "Y" (made once).
    std::shared_ptr<VxInstance> AddVccInstance();
    /// The ground constant instance "GND" with its output pin "Y" (made once).
    std::shared_ptr<VxInstance> AddGndInstance();
    /// Renames an instance; renaming the top instance renames the design.
    void RenameInstance(const std::shared_ptr<VxInstance>& instance, const std::string& name);
    /// Tells observers that the instance changed as a whole.
    void UpdateInstance(const std::shared_ptr<VxInstance>& instance);
    /// Removes an instance (not the top one) with all its pins, which first leave their nets.
    void RemoveInstance(const std::shared_ptr<VxInstance>& instance);

    // Pins -------------------------------------------------------------------------------

    std::shared_ptr<VxScalarPin> AddScalarPin(const std::shared_ptr<VxInstance>& instance,
                                              const std::string& name, VxDirection direction);
    /// A bus pin with one bit per index of its range.
    std::shared_ptr<VxBusPin> AddBusPin(const std::shared_ptr<VxInstance>& instance,
                                        const std::string& name, const VxBusRange& range,
                                        VxDirection direction);
    /// A slice of a bus; the range must lie inside the bus's and not repeat another slice's.
    std::shared_ptr<VxSlicePin> AddSlice(const std::shared_ptr<VxBusPin>& bus,
                                         const VxBusRange& range);
    /// A group of pins of the same instance.
    std::shared_ptr<VxGroupPin> AddGroupPin(const std::shared_ptr<VxInstance>& instance,
                                            const std::string& name,
                                            const std::vector<std::shared_ptr<VxPinBase>>& members);

    /// One member pin of a bus interface to be made with it: scalar when range is empty.
    struct MemberSpec {
        std::string name;
        VxDirection direction;
        VxBusRange range;
    };
    /// A bus interface with its member pins, made hidden (not exposed).
    std::shared_ptr<VxBusIfcPin> AddBusInterface(const std::shared_ptr<VxInstance>& instance,
                                                 const std::string& name,
                                                 const std::string& busType, VxBusIfcPin::Mode mode,
                                                 const std::vector<MemberSpec>& members);
    /// Renames a pin (a bus renames its slices and bits with it; a top-instance pin renames
    /// its port).
    void RenamePin(const std::shared_ptr<VxPinBase>& pin, const std::string& name);
    /// Removes a pin: a bus with its slices, an interface with its members, a top-instance
    /// pin with its port. Connected pins first leave their nets.
    void RemovePin(const std::shared_ptr<VxPinBase>& pin);

    // Ports ------------------------------------------------------------------------------

    /// A port and its pin on the top instance: scalar when range is empty, else a bus.
    std::shared_ptr<VxPortBase> AddPort(const std::string& name, VxDirection direction,
                                        const VxBusRange& range = VxBusRange());
    void RenamePort(const std::shared_ptr<VxPortBase>& port, const std::string& name);
    void RemovePort(const std::shared_ptr<VxPortBase>& port);

    // Nets and connections ---------------------------------------------------------------

    std::shared_ptr<VxNetBase> AddNet(const std::string& name);
    void RenameNet(const std::shared_ptr<VxNetBase>& net, const std::string& name);
    /// Removes a net; its pins first leave it.
    void RemoveNet(const std::shared_ptr<VxNetBase>& net);
    /// Connects a pin (not a bit, group or interface) to a net, leaving its former net.
    void Connect(const std::shared_ptr<VxPinBase>& pin, const std::shared_ptr<VxNetBase>& net);
    /// Disconnects a pin; nothing happens for a pin without a net.
    void Disconnect(const std::shared_ptr<VxPinBase>& pin);

    // Pin state --------------------------------------------------------------------------

    /// Exposes a bus-interface member, or hides it again.
    void ExposePin(const std::shared_ptr<VxPinBase>& pin, bool exposed);
    /// Ties a pin to a constant: binary digits, most significant first, at most the pin's
    /// width (shorter values are padded with zeros). All ones is a tie to power, all zeros a
    /// tie to ground.
    void TiePin(const std::shared_ptr<VxPinBase>& pin, const std::string& bits);
    void UntiePin(const std::shared_ptr<VxPinBase>& pin);
    void SetOpen(const std::shared_ptr<VxPinBase>& pin, bool open);
    void SetInverted(const std::shared_ptr<VxPinBase>& pin, bool inverted);
    /// Sets or (with null) clears a pin's design-rule record.
    void SetErrorInfo(const std::shared_ptr<VxPinBase>& pin, const QelErrInfo* info);
    void SetDirection(const std::shared_ptr<VxPinBase>& pin, VxDirection direction);
    void SetOrder(const std::shared_ptr<VxPinBase>& pin, int order);
    void SetPad(const std::shared_ptr<VxPinBase>& pin, bool pad);
    void SetConduit(const std::shared_ptr<VxPinBase>& pin, bool conduit);

private:
    class Batch;

    void Publish(const std::shared_ptr<VxEvent>& event);
    template <typename E, typename... Args>
    void Publish(Args&&... args);

    std::shared_ptr<VxInstanceMgr> instances_;  // top, other and constant instances
    Nets nets_;                                 // nets by name
    Ports ports_;                               // ports by name
    int depth_ = 0;                             // open update batches
};

/// Keeps an update batch of a model open while it lives.
class VXMODEL_EXPORT VxUpdateBatch {
public:
    explicit VxUpdateBatch(VxModel& model) : model_(model) { model_.BeginUpdates(); }
    ~VxUpdateBatch() { model_.EndUpdates(); }
    VxUpdateBatch(const VxUpdateBatch&) = delete;
    VxUpdateBatch& operator=(const VxUpdateBatch&) = delete;

private:
    VxModel& model_;  // the model whose batch is open
};

}  // namespace Vxmodel

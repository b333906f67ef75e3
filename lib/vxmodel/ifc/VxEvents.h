// Design database: the events that tell observers of each change to a design, and the observer
// interface that takes them. Events are published on the engine core's publisher, inside the
// design's update batches.
//
// Removals are the structural events: VxRemovePinEvent, VxRemoveInstanceEvent,
// VxRemovePortEvent and VxRemoveNetEvent. Every pin that leaves the design (or leaves what an
// instance shows, as a bus-interface member that is hidden again) reaches one of them. A pin
// that loses its net is announced first with VxDisconnectPinEvent, which carries the former net.
#pragma once

#include "diredoz/publ/PublObserver.h"
#include "diredoz/vxmodel/vxmodel_export.h"

#include <memory>
#include <string>
#include <utility>

namespace Vxmodel {

class VxPinBase;
class VxInstance;
class VxNetBase;
class VxPortBase;
class VxObserver;

class VxUpdateInstanceEvent;
class VxDisconnectPinEvent;
class VxChangePinEvent;
class VxRenameNetEvent;
class VxChangeTopInstanceEvent;
class VxChangeTopLevelPortEvent;
class VxRenamePortEvent;
class VxRemovePinEvent;
class VxAddPortEvent;
class VxRenameInstanceEvent;
class VxInvertPropertyChangePinEvent;
class VxStateChangedPinEvent;
class VxRemoveInstanceEvent;
class VxRenamePinEvent;
class VxRemovePortEvent;
class VxExposePinEvent;
class VxAddPinEvent;
class VxAddInstanceEvent;
class VxRemoveNetEvent;
class VxAddNetEvent;

/// What an observer of the design can be told, one operation per event kind. Every default
/// does nothing.
class VXMODEL_EXPORT IVxObserver {
public:
    virtual ~IVxObserver();
    /// An instance changed as a whole; its pins may show differently.
    virtual void OnUpdateInstance(std::shared_ptr<VxUpdateInstanceEvent> event);
    /// A pin left its net; the event carries the former net.
    virtual void OnDisconnectPin(std::shared_ptr<VxDisconnectPinEvent> event);
    /// A pin was connected to a net, or its direction, order, pad or conduit state changed.
    virtual void OnChangePin(std::shared_ptr<VxChangePinEvent> event);
    virtual void OnRenameNet(std::shared_ptr<VxRenameNetEvent> event);
    /// The top instance (the design itself) changed, for example its name.
    virtual void OnChangeTopInstance(std::shared_ptr<VxChangeTopInstanceEvent> event);
    /// A port changed other than by name, for example its direction.
    virtual void OnChangeTopLevelPort(std::shared_ptr<VxChangeTopLevelPortEvent> event);
    virtual void OnRenamePort(std::shared_ptr<VxRenamePortEvent> event);
    virtual void OnRemovePin(std::shared_ptr<VxRemovePinEvent> event);
    virtual void OnAddPort(std::shared_ptr<VxAddPortEvent> event);
    virtual void OnRenameInstance(std::shared_ptr<VxRenameInstanceEvent> event);
    virtual void OnInvertPropertyChangePin(std::shared_ptr<VxInvertPropertyChangePinEvent> event);
    /// A pin's tie-off, open state or design-rule record changed.
    virtual void OnStateChangedPin(std::shared_ptr<VxStateChangedPinEvent> event);
    virtual void OnRemoveInstance(std::shared_ptr<VxRemoveInstanceEvent> event);
    virtual void OnRenamePin(std::shared_ptr<VxRenamePinEvent> event);
    virtual void OnRemovePort(std::shared_ptr<VxRemovePortEvent> event);
    /// A bus-interface member was exposed or hidden again.
    virtual void OnExposePin(std::shared_ptr<VxExposePinEvent> event);
    virtual void OnAddPin(std::shared_ptr<VxAddPinEvent> event);
    virtual void OnAddInstance(std::shared_ptr<VxAddInstanceEvent> event);
    virtual void OnRemoveNet(std::shared_ptr<VxRemoveNetEvent> event);
    virtual void OnAddNet(std::shared_ptr<VxAddNetEvent> event);
};

/// A design event: addressed to VxObserver, and calling its one matching operation.
class VXMODEL_EXPORT VxEvent : public Publ::EventBase<VxObserver> {
public:
    ~VxEvent() override;
    virtual void Notify(VxObserver* observer) = 0;
    /// The kind and the names the event carries, as one short text ("add-pin U1/a").
    virtual std::string Describe() const = 0;
};

/// An observer of design events: takes the events addressed to it through Offer.
class VXMODEL_EXPORT VxObserver : public IVxObserver,
                                  public Publ::ObserverBase<VxObserver, VxEvent> {
public:
    ~VxObserver() override;
};

/// What a pin event carries: the pin (weakly, it may be gone by the time it is read) and the
/// pin's full name when the event was made.
class VXMODEL_EXPORT VxPinPayload {
public:
    explicit VxPinPayload(const std::shared_ptr<VxPinBase>& pin);
    std::shared_ptr<VxPinBase> GetPin() const { return pin_.lock(); }
    std::weak_ptr<VxPinBase> GetWeakPin() const { return pin_; }
    const std::string& GetPinName() const { return pinName_; }
    std::string DescribePayload() const { return pinName_; }

private:
    std::weak_ptr<VxPinBase> pin_;  // the pin
    std::string pinName_;           // "instance/pin" when the event was made
};

/// A pin together with the net it left.
class VXMODEL_EXPORT VxPinNetPayload : public VxPinPayload {
public:
    VxPinNetPayload(const std::shared_ptr<VxPinBase>& pin, const std::shared_ptr<VxNetBase>& net);
    std::shared_ptr<VxNetBase> GetNet() const { return net_.lock(); }
    std::string DescribePayload() const { return GetPinName() + " " + netName_; }

private:
    std::weak_ptr<VxNetBase> net_;  // the former net
    std::string netName_;           // its name when the event was made
};

/// An object of the design (an instance, a port or a net) held weakly, it may be gone by the
/// time the event is read, with its name when the event was made. Each payload below names
/// its two accessors after its kind and snapshots the name in its constructor.
template <typename T>
class VxObjectPayload {
public:
    std::string DescribePayload() const { return name_; }

protected:
    VxObjectPayload(const std::shared_ptr<T>& object, std::string name)
        : object_(object), name_(std::move(name)) {}
    std::shared_ptr<T> GetObject() const { return object_.lock(); }
    const std::string& GetObjectName() const { return name_; }

private:
    std::weak_ptr<T> object_;  // the object
    std::string name_;         // its name when the event was made
};

/// An instance, weakly, with its name when the event was made.
class VXMODEL_EXPORT VxInstancePayload : public VxObjectPayload<VxInstance> {
public:
    explicit VxInstancePayload(const std::shared_ptr<VxInstance>& instance);
    std::shared_ptr<VxInstance> GetInstance() const { return GetObject(); }
    const std::string& GetInstanceName() const { return GetObjectName(); }
};

/// A port, weakly, with its name when the event was made.
class VXMODEL_EXPORT VxPortPayload : public VxObjectPayload<VxPortBase> {
public:
    explicit VxPortPayload(const std::shared_ptr<VxPortBase>& port);
    std::shared_ptr<VxPortBase> GetPort() const { return GetObject(); }
    const std::string& GetPortName() const { return GetObjectName(); }
};

/// A net, weakly, with its name when the event was made.
class VXMODEL_EXPORT VxNetPayload : public VxObjectPayload<VxNetBase> {
public:
    explicit VxNetPayload(const std::shared_ptr<VxNetBase>& net);
    std::shared_ptr<VxNetBase> GetNet() const { return GetObject(); }
    const std::string& GetNetName() const { return GetObjectName(); }
};

/// One concrete event kind: its payload, its short kind name, and the observer operation that
/// its Notify calls.
template <typename Self, typename Payload>
class VxEventOf : public VxEvent, public Payload {
public:
    using Payload::Payload;

    void Notify(VxObserver* observer) override;
    std::string Describe() const override {
        return std::string(Self::KindName) + " " + Payload::DescribePayload();
    }
};

#define VXMODEL_EVENT(Name, Payload, Kind, Handler)                                                \
    class VXMODEL_EXPORT Name : public VxEventOf<Name, Payload> {                                  \
    public:                                                                                        \
        using VxEventOf::VxEventOf;                                                                \
        static constexpr const char* KindName = Kind;                                              \
        static constexpr void (IVxObserver::*Handler_)(std::shared_ptr<Name>) =                    \
            &IVxObserver::Handler;                                                                 \
    }

VXMODEL_EVENT(VxUpdateInstanceEvent, VxInstancePayload, "update-instance", OnUpdateInstance);
VXMODEL_EVENT(VxDisconnectPinEvent, VxPinNetPayload, "disconnect", OnDisconnectPin);
VXMODEL_EVENT(VxChangePinEvent, VxPinPayload, "change-pin", OnChangePin);
VXMODEL_EVENT(VxRenameNetEvent, VxNetPayload, "rename-net", OnRenameNet);
VXMODEL_EVENT(VxChangeTopInstanceEvent, VxInstancePayload, "change-top", OnChangeTopInstance);
VXMODEL_EVENT(VxChangeTopLevelPortEvent, VxPortPayload, "change-port", OnChangeTopLevelPort);
VXMODEL_EVENT(VxRenamePortEvent, VxPortPayload, "rename-port", OnRenamePort);
VXMODEL_EVENT(VxRemovePinEvent, VxPinPayload, "remove-pin", OnRemovePin);
VXMODEL_EVENT(VxAddPortEvent, VxPortPayload, "add-port", OnAddPort);
VXMODEL_EVENT(VxRenameInstanceEvent, VxInstancePayload, "rename-instance", OnRenameInstance);
VXMODEL_EVENT(VxInvertPropertyChangePinEvent, VxPinPayload, "invert", OnInvertPropertyChangePin);
VXMODEL_EVENT(VxStateChangedPinEvent, VxPinPayload, "state", OnStateChangedPin);
VXMODEL_EVENT(VxRemoveInstanceEvent, VxInstancePayload, "remove-instance", OnRemoveInstance);
VXMODEL_EVENT(VxRenamePinEvent, VxPinPayload, "rename-pin", OnRenamePin);
VXMODEL_EVENT(VxRemovePortEvent, VxPortPayload, "remove-port", OnRemovePort);
VXMODEL_EVENT(VxExposePinEvent, VxPinPayload, "expose", OnExposePin);
VXMODEL_EVENT(VxAddPinEvent, VxPinPayload, "add-pin", OnAddPin);
VXMODEL_EVENT(VxAddInstanceEvent, VxInstancePayload, "add-instance", OnAddInstance);
VXMODEL_EVENT(VxRemoveNetEvent, VxNetPayload, "remove-net", OnRemoveNet);
VXMODEL_EVENT(VxAddNetEvent, VxNetPayload, "add-net", OnAddNet);

#undef VXMODEL_EVENT

template <typename Self, typename Payload>
void VxEventOf<Self, Payload>::Notify(VxObserver* observer) {
    IVxObserver* target = observer;
    (target->*Self::Handler_)(std::static_pointer_cast<Self>(shared_from_this()));
}

}  // namespace Vxmodel

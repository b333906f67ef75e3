// Design database: the payloads of the design events, snapshotted when an event is made, and
// the observer defaults.
#include "VxEvents.h"
#include "VxInstance.h"
#include "VxNet.h"
#include "VxPin.h"

namespace Vxmodel {

// Every handler does nothing by default, so an observer overrides only the events it wants. Each
// handler receives its event as a shared pointer.
IVxObserver::~IVxObserver() = default;
void IVxObserver::OnUpdateInstance(std::shared_ptr<VxUpdateInstanceEvent>) {}
void IVxObserver::OnDisconnectPin(std::shared_ptr<VxDisconnectPinEvent>) {}
void IVxObserver::OnChangePin(std::shared_ptr<VxChangePinEvent>) {}
void IVxObserver::OnRenameNet(std::shared_ptr<VxRenameNetEvent>) {}
void IVxObserver::OnChangeTopInstance(std::shared_ptr<VxChangeTopInstanceEvent>) {}
void IVxObserver::OnChangeTopLevelPort(std::shared_ptr<VxChangeTopLevelPortEvent>) {}
void IVxObserver::OnRenamePort(std::shared_ptr<VxRenamePortEvent>) {}
void IVxObserver::OnRemovePin(std::shared_ptr<VxRemovePinEvent>) {}
void IVxObserver::OnAddPort(std::shared_ptr<VxAddPortEvent>) {}
void IVxObserver::OnRenameInstance(std::shared_ptr<VxRenameInstanceEvent>) {}
void IVxObserver::OnInvertPropertyChangePin(std::shared_ptr<VxInvertPropertyChangePinEvent>) {}
void IVxObserver::OnStateChangedPin(std::shared_ptr<VxStateChangedPinEvent>) {}
void IVxObserver::OnRemoveInstance(std::shared_ptr<VxRemoveInstanceEvent>) {}
void IVxObserver::OnRenamePin(std::shared_ptr<VxRenamePinEvent>) {}
void IVxObserver::OnRemovePort(std::shared_ptr<VxRemovePortEvent>) {}
void IVxObserver::OnExposePin(std::shared_ptr<VxExposePinEvent>) {}
void IVxObserver::OnAddPin(std::shared_ptr<VxAddPinEvent>) {}
void IVxObserver::OnAddInstance(std::shared_ptr<VxAddInstanceEvent>) {}
void IVxObserver::OnRemoveNet(std::shared_ptr<VxRemoveNetEvent>) {}
void IVxObserver::OnAddNet(std::shared_ptr<VxAddNetEvent>) {}

VxEvent::~VxEvent() = default;

VxObserver::~VxObserver() = default;

// Takes the pin's full name, which is the instance name, "/" and the local name, when the event is
// made, so a later rename or removal does not change the name observers read. A null pin gives an
// empty name.
VxPinPayload::VxPinPayload(const std::shared_ptr<VxPinBase>& pin)
    : pin_(pin), pinName_(pin ? pin->GetName(false) : std::string()) {}

// Adds the net and its name as it is at this moment, so a disconnect event still names the net the
// pin left even after that net is renamed or removed. A null net gives an empty name.
VxPinNetPayload::VxPinNetPayload(const std::shared_ptr<VxPinBase>& pin,
                                 const std::shared_ptr<VxNetBase>& net)
    : VxPinPayload(pin), net_(net), netName_(net ? net->GetName() : std::string()) {}

namespace {

// Gives the name of any object with GetName, or an empty string for a null pointer, so the
// payloads below accept a missing object.
template <typename T>
std::string NameOf(const std::shared_ptr<T>& object) {
    return object ? object->GetName() : std::string();
}

}  // namespace

VxInstancePayload::VxInstancePayload(const std::shared_ptr<VxInstance>& instance)
    : VxObjectPayload(instance, NameOf(instance)) {}

VxPortPayload::VxPortPayload(const std::shared_ptr<VxPortBase>& port)
    : VxObjectPayload(port, NameOf(port)) {}

VxNetPayload::VxNetPayload(const std::shared_ptr<VxNetBase>& net)
    : VxObjectPayload(net, NameOf(net)) {}

}  // namespace Vxmodel

// Grid events and the client observer base.
#include "model/GxEvent.h"

namespace Diredoz {

namespace {
/// The event's own shared pointer, as its concrete type.
template <typename E>
std::shared_ptr<E> Self(E* event) {
    // Each Notify hands observers a shared pointer of the concrete event type. The event must
    // therefore already be owned by a shared_ptr, or shared_from_this fails. The cast is
    // unchecked, so E must be the event's real type.
    return std::static_pointer_cast<E>(event->shared_from_this());
}
}  // namespace

GxObserver::~GxObserver() = default;

GxEvent::GxEvent() = default;
GxEvent::~GxEvent() = default;

GxPinsEvent::GxPinsEvent(std::shared_ptr<GxPinSet> pins) : pins_(std::move(pins)) {}
GxPinsEvent::~GxPinsEvent() = default;

GxAddPinsEvent::GxAddPinsEvent(std::shared_ptr<GxPinSet> pins) : GxPinsEvent(std::move(pins)) {}
GxAddPinsEvent::~GxAddPinsEvent() = default;
void GxAddPinsEvent::Notify(GxObserver* observer) {
    // This is double dispatch: each event type calls the one observer method that matches it, so
    // an observer learns the kind of change from which method runs.
    observer->OnAddPins(Self(this));
}

GxRemovePinsEvent::GxRemovePinsEvent(std::shared_ptr<GxPinSet> pins)
    : GxPinsEvent(std::move(pins)) {}
GxRemovePinsEvent::~GxRemovePinsEvent() = default;
void GxRemovePinsEvent::Notify(GxObserver* observer) {
    observer->OnRemovePins(Self(this));
}

GxChangePinsEvent::GxChangePinsEvent(std::shared_ptr<GxPinSet> pins)
    : GxPinsEvent(std::move(pins)) {}
GxChangePinsEvent::~GxChangePinsEvent() = default;
void GxChangePinsEvent::Notify(GxObserver* observer) {
    observer->OnChangePins(Self(this));
}

GxBeginEvent::GxBeginEvent() = default;
GxBeginEvent::~GxBeginEvent() = default;
void GxBeginEvent::Notify(GxObserver* observer) {
    observer->OnBegin(Self(this));
}

GxEndEvent::GxEndEvent() = default;
GxEndEvent::~GxEndEvent() = default;
void GxEndEvent::Notify(GxObserver* observer) {
    observer->OnEnd(Self(this));
}

GxClientObserver::~GxClientObserver() = default;

bool GxClientObserver::Dispatch(std::shared_ptr<Publ::Event> event) {
    // Every publisher event goes to the ObserverBase bound to GxObserver and GxEvent, and its
    // Offer result is returned unchanged.
    return Publ::ObserverBase<GxObserver, GxEvent>::Offer(event);
}

}  // namespace Diredoz

// Grid events: what the grid model tells its clients about each batch of changes to the grid
// (pins added, removed, changed, and the batch's begin and end), and the interface a client
// implements to receive them.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/model/GxPinSet.h"

#include "diredoz/publ/PublObserver.h"

#include <memory>

namespace Diredoz {

class GxObserver;
class GxAddPinsEvent;
class GxRemovePinsEvent;
class GxChangePinsEvent;
class GxBeginEvent;
class GxEndEvent;

/// What a client of the grid model implements to follow the grid.
class DIREDOZ_EXPORT GxObserver {
public:
    virtual ~GxObserver();
    virtual void OnChangePins(std::shared_ptr<GxChangePinsEvent> event) = 0;
    virtual void OnRemovePins(std::shared_ptr<GxRemovePinsEvent> event) = 0;
    virtual void OnAddPins(std::shared_ptr<GxAddPinsEvent> event) = 0;
    virtual void OnEnd(std::shared_ptr<GxEndEvent> event) = 0;
    virtual void OnBegin(std::shared_ptr<GxBeginEvent> event) = 0;
};

/// A grid event: addressed to GxObserver, calling its one matching operation. Always owned by
/// a shared pointer from its creation.
class DIREDOZ_EXPORT GxEvent : public Publ::EventBase<GxObserver> {
public:
    GxEvent();
    ~GxEvent() override;
    virtual void Notify(GxObserver* observer) = 0;
};

/// A grid event that carries a set of pins, shared with every observer of the batch.
class DIREDOZ_EXPORT GxPinsEvent : public GxEvent {
public:
    explicit GxPinsEvent(std::shared_ptr<GxPinSet> pins);
    ~GxPinsEvent() override;
    /// The pins of the event. Observers must not change the set: all of them get the same one.
    const std::shared_ptr<GxPinSet>& GetPins() const { return pins_; }

private:
    std::shared_ptr<GxPinSet> pins_;  // the pins, shared with the publisher and all observers
};

/// Pins that the grid now shows.
class DIREDOZ_EXPORT GxAddPinsEvent : public GxPinsEvent {
public:
    explicit GxAddPinsEvent(std::shared_ptr<GxPinSet> pins);
    ~GxAddPinsEvent() override;
    void Notify(GxObserver* observer) override;
};

/// Pins that left the grid.
class DIREDOZ_EXPORT GxRemovePinsEvent : public GxPinsEvent {
public:
    explicit GxRemovePinsEvent(std::shared_ptr<GxPinSet> pins);
    ~GxRemovePinsEvent() override;
    void Notify(GxObserver* observer) override;
};

/// Pins whose attributes changed; their names were refreshed before the event was sent.
class DIREDOZ_EXPORT GxChangePinsEvent : public GxPinsEvent {
public:
    explicit GxChangePinsEvent(std::shared_ptr<GxPinSet> pins);
    ~GxChangePinsEvent() override;
    void Notify(GxObserver* observer) override;
};

/// The start of a batch of grid events.
class DIREDOZ_EXPORT GxBeginEvent : public GxEvent {
public:
    GxBeginEvent();
    ~GxBeginEvent() override;
    void Notify(GxObserver* observer) override;
};

/// The end of a batch of grid events.
class DIREDOZ_EXPORT GxEndEvent : public GxEvent {
public:
    GxEndEvent();
    ~GxEndEvent() override;
    void Notify(GxObserver* observer) override;
};

/// A client base that takes grid events from a publisher: derive from it, implement the
/// GxObserver operations, and register it with DiRedoz::Register.
class DIREDOZ_EXPORT GxClientObserver : public Publ::IObserver,
                                        public GxObserver,
                                        public Publ::ObserverBase<GxObserver, GxEvent> {
public:
    ~GxClientObserver() override;
    bool Dispatch(std::shared_ptr<Publ::Event> event) override;
};

}  // namespace Diredoz

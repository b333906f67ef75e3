// Publish/subscribe: the events a publisher delivers. Every event names the type of observer it
// addresses; an observer of that type lets the event call the matching operation on it.
#pragma once

#include "diredoz/publ/publ_export.h"

#include <memory>
#include <sstream>
#include <typeinfo>

namespace Publ {

class IObserver;

/// An event published to observers. Always owned by a shared pointer from its creation, since
/// delivery needs the event's shared self-reference.
class PUBL_EXPORT Event : public std::enable_shared_from_this<Event> {
public:
    Event() = default;
    virtual ~Event();

    /// The type of observer this event addresses.
    virtual const std::type_info& GetObserverType() const = 0;

    /// Whether delivery writes a trace line for this event.
    bool IsTraced() const { return trace_; }
    void SetTrace(bool trace) { trace_ = trace; }

    /// Writes the current wall-clock time stamp (local time with microseconds).
    static void PublGetTimeStamp(std::ostringstream& out);

private:
    bool trace_ = false;  // write a trace line when the event is dispatched
};

/// An event addressed to observers of type O.
template <typename O>
class EventBase : public Event {
public:
    const std::type_info& GetObserverType() const override { return typeid(O); }
};

/// The publisher's own batch events: addressed to every observer, and calling nothing on it.
class PUBL_EXPORT PublBaseEvent : public Event {
public:
    ~PublBaseEvent() override;
    /// The type of IObserver.
    const std::type_info& GetObserverType() const override;
    /// Lets the event act on an observer; plain batch events do nothing.
    virtual void Notify(IObserver* observer);
};

}  // namespace Publ

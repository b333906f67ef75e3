// Publish/subscribe: the publisher. Delivery is synchronous on the caller's thread; observers
// may register or unregister observers while an event is being delivered.
#pragma once

#include "diredoz/publ/PublEvent.h"
#include "diredoz/publ/publ_export.h"

#include <memory>
#include <string>
#include <vector>

namespace Publ {

class IObserver;

/// Delivers events and update batches to its registered observers.
class PUBL_EXPORT Publisher {
public:
    Publisher();
    virtual ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    /// Offers the event synchronously to the Dispatch of every registered observer, in
    /// registration order. Observers registered during the delivery do not get this event;
    /// observers unregistered during it are not called any more.
    virtual void Publish(std::shared_ptr<Event> event);

    /// Adds an observer; answers false when it was already registered or is empty.
    bool Register(IObserver* observer);
    /// Removes an observer; answers false when it was not registered.
    bool UnRegister(IObserver* observer);
    bool IsRegistered(const IObserver* observer) const;
    std::size_t GetObserverCount() const { return observers_.size(); }

    /// The events delivered at the start and the end of each outermost batch.
    void SetBeginEndEvents(std::shared_ptr<Event> begin, std::shared_ptr<Event> end);
    const std::shared_ptr<Event>& GetBeginEvent() const { return begin_; }
    const std::shared_ptr<Event>& GetEndEvent() const { return end_; }

    /// Opens a batch. Batches nest; only the outermost one tells the observers: each gets
    /// OnBeginUpdates and is offered the begin event.
    void BeginUpdates(const std::string& who);
    /// Closes a batch; the outermost close offers the end event to each observer and calls
    /// OnEndUpdates. A close without an open batch is reported and ignored.
    void EndUpdates(const std::string& who);
    /// Depth of the open batches (0: none).
    int GetUpdateDepth() const { return depth_; }

private:
    template <typename F>
    void ForEachObserver(F&& call);

    std::vector<IObserver*> observers_;  // registered observers, not owned, in order
    std::shared_ptr<Event> begin_;       // delivered when the outermost batch opens
    std::shared_ptr<Event> end_;         // delivered when the outermost batch closes
    int depth_ = 0;                      // open batches
};

}  // namespace Publ

// Publish/subscribe: the observer interface and the dispatch templates that let an observer
// take exactly the events addressed to its type.
#pragma once

#include "diredoz/publ/PublEvent.h"
#include "diredoz/publ/publ_export.h"
#include "diredoz/qel/SysPrint.h"

#include <memory>
#include <sstream>
#include <string>

namespace Publ {

/// What a publisher calls on its observers.
class PUBL_EXPORT IObserver {
public:
    virtual ~IObserver();
    virtual void OnEndUpdates(std::shared_ptr<Event> event);
    virtual void OnBeginUpdates(std::shared_ptr<Event> event);
    /// Offers an event; answers whether this observer took it.
    virtual bool Dispatch(std::shared_ptr<Event> event) = 0;
};

/// The readable name of a type, as the compiler's run-time type information gives it.
PUBL_EXPORT std::string PublTypeName(const std::type_info& type);

/// One trace line of a dispatched event, written through SysPrintf.
PUBL_EXPORT void PublTraceDispatch(const std::string& observerClass,
                                   const std::string& observerType);

/// Dispatch of one event kind E to observers of interface O: the event is taken only when it
/// addresses O, and then calls its matching operation on this observer through E::Notify(O*).
template <typename O, typename E>
class ObserverBase {
public:
    virtual ~ObserverBase() = default;

    /// Offers the event; answers whether it addressed O and was delivered.
    bool Offer(const std::shared_ptr<Event>& event) {
        static const std::type_info& observerType = typeid(O);
        if (!event || event->GetObserverType() != observerType) {
            return false;
        }
        E* concrete = dynamic_cast<E*>(event.get());
        O* self = dynamic_cast<O*>(this);
        if (!concrete || !self) {
            return false;
        }
        concrete->Notify(self);
        if (event->IsTraced()) {
            static const std::string observerClass = PublTypeName(typeid(*this));
            PublTraceDispatch(observerClass, PublTypeName(observerType));
        }
        return true;
    }
};

/// An observer of the publisher's own events and of one further observer interface O, which
/// derives from ObserverBase<O, its event kind>. Events go first to the publisher dispatch,
/// then to O's.
template <typename O>
class CompositeObserver1 : public IObserver,
                           public ObserverBase<IObserver, PublBaseEvent>,
                           public O {
public:
    bool Dispatch(std::shared_ptr<Event> event) override {
        if (ObserverBase<IObserver, PublBaseEvent>::Offer(event)) {
            return true;
        }
        return O::Offer(event);
    }
};

}  // namespace Publ

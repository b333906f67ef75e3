// The publisher: synchronous delivery that survives observers changing the registry mid-way.
#include "PublPublisher.h"
#include "PublObserver.h"
#include "QelAssert.h"

#include <algorithm>

namespace Publ {

Publisher::Publisher() = default;

Publisher::~Publisher() = default;

bool Publisher::IsRegistered(const IObserver* observer) const {
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

bool Publisher::Register(IObserver* observer) {
    if (!observer || IsRegistered(observer)) {
        return false;
    }
    observers_.push_back(observer);
    return true;
}

bool Publisher::UnRegister(IObserver* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) {
        return false;
    }
    observers_.erase(it);
    return true;
}

template <typename F>
void Publisher::ForEachObserver(F&& call) {
    // Walk a snapshot, so that registrations made during delivery cannot invalidate the walk,
    // and skip observers that left meanwhile (they may already be destroyed).
    const std::vector<IObserver*> snapshot = observers_;
    for (IObserver* observer : snapshot) {
        if (IsRegistered(observer)) {
            call(observer);
        }
    }
}

void Publisher::Publish(std::shared_ptr<Event> event) {
    if (!event) {
        QelDoAssertion("lib/publ/src/PublPublisher", __LINE__);
        return;
    }
    ForEachObserver([&](IObserver* observer) { observer->Dispatch(event); });
}

void Publisher::SetBeginEndEvents(std::shared_ptr<Event> begin, std::shared_ptr<Event> end) {
    begin_ = std::move(begin);
    end_ = std::move(end);
}

void Publisher::BeginUpdates(const std::string&) {
    if (depth_++ != 0) {
        return;
    }
    ForEachObserver([&](IObserver* observer) {
        observer->OnBeginUpdates(begin_);
        if (begin_) {
            observer->Dispatch(begin_);
        }
    });
}

void Publisher::EndUpdates(const std::string&) {
    if (depth_ == 0) {
        QelDoAssertion("lib/publ/src/PublPublisher", __LINE__);
        return;
    }
    if (--depth_ != 0) {
        return;
    }
    ForEachObserver([&](IObserver* observer) {
        if (end_) {
            observer->Dispatch(end_);
        }
        observer->OnEndUpdates(end_);
    });
}

}  // namespace Publ

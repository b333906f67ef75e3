// The publisher: synchronous delivery that survives observers changing the registry mid-way.
#include "PublPublisher.h"
#include "PublObserver.h"
#include "QelAssert.h"
#include "SysPrint.h"

#include <algorithm>
#include <exception>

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

namespace {

/// Runs one call into an observer. An observer that throws is reported, with its exception's
/// text in the debug print, and delivery goes on: one failing client must not starve the
/// others, nor leave a batch open.
template <typename F>
void Guarded(F&& call) {
    std::string what = "an exception of unknown type";
    try {
        call();
        return;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    SysFilteredDebugPrintf("PUBL", "an observer failed: " + what + "\n");
    QEL_REPORT();
}

}  // namespace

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
        QEL_REPORT();
        return;
    }
    ForEachObserver([&](IObserver* observer) { Guarded([&] { observer->Dispatch(event); }); });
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
        Guarded([&] { observer->OnBeginUpdates(begin_); });
        if (begin_ && IsRegistered(observer)) {
            Guarded([&] { observer->Dispatch(begin_); });
        }
    });
}

void Publisher::EndUpdates(const std::string&) {
    if (depth_ == 0) {
        QEL_REPORT();
        return;
    }
    if (--depth_ != 0) {
        return;
    }
    ForEachObserver([&](IObserver* observer) {
        if (end_) {
            Guarded([&] { observer->Dispatch(end_); });
        }
        if (IsRegistered(observer)) {
            Guarded([&] { observer->OnEndUpdates(end_); });
        }
    });
}

}  // namespace Publ

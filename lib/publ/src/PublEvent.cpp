// Events, observers and the trace line of a dispatch.
#include "PublEvent.h"
#include "PublObserver.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <iomanip>

namespace Publ {

Event::~Event() = default;

void Event::PublGetTimeStamp(std::ostringstream& out) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder of the microseconds since the epoch is the fraction of the current second; 5
    // microseconds is printed as ".000005".
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm local{};
    // localtime_r writes into the caller's struct rather than into shared static storage.
    localtime_r(&seconds, &local);
    // The fill character is set back to a space so that later output on the same stream is not
    // zero-padded.
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S") << '.' << std::setw(6) << std::setfill('0')
        << micros << std::setfill(' ');
}

PublBaseEvent::~PublBaseEvent() = default;

const std::type_info& PublBaseEvent::GetObserverType() const {
    return typeid(IObserver);
}

void PublBaseEvent::Notify(IObserver*) {}

IObserver::~IObserver() = default;

void IObserver::OnEndUpdates(std::shared_ptr<Event>) {}

void IObserver::OnBeginUpdates(std::shared_ptr<Event>) {}

std::string PublTypeName(const std::type_info& type) {
    int status = 0;
    // When demangling fails, the compiler's raw name is used instead; free accepts the null
    // pointer that a failed demangle returns.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : type.name();
    std::free(readable);
    return name;
}

void PublTraceDispatch(const std::string& observerClass, const std::string& observerType) {
    std::ostringstream line;
    line << "Event:  ";
    Event::PublGetTimeStamp(line);
    // The line reads "Event:  <time stamp>    <observer class> --> <observer type>".
    line << "    " << observerClass << " --> " << observerType << '\n';
    SysPrintf(line.str());
}

}  // namespace Publ

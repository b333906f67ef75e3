// Publish/subscribe: synchronous delivery, batches, registry changes during delivery, and the
// dispatch templates with their trace line.
#include "PublObserver.h"
#include "PublPublisher.h"
#include "QelAssert.h"
#include "SysPrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Publ::Event;
using Publ::IObserver;
using Publ::Publisher;

/// Writes every call it gets into a shared log as "<name>:<call>".
class LoggingObserver : public IObserver {
public:
    // Only a reference to the log is kept, so the log must outlive the observer.
    LoggingObserver(std::string name, std::vector<std::string>& log) : name_(name), log_(log) {}
    void OnBeginUpdates(std::shared_ptr<Event>) override { log_.push_back(name_ + ":begin"); }
    void OnEndUpdates(std::shared_ptr<Event>) override { log_.push_back(name_ + ":end"); }
    // Logs the call first and then runs the hook, so a hook's own effects appear after this
    // observer's entry. It always accepts the event.
    bool Dispatch(std::shared_ptr<Event>) override {
        log_.push_back(name_ + ":event");
        if (onDispatch) {
            onDispatch();
        }
        return true;
    }
    std::function<void()> onDispatch;  // extra work done while an event is delivered

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(PublPublisher, PublishReachesEveryObserverInRegistrationOrder) {
    Publisher publisher;
    std::vector<std::string> log;
    LoggingObserver a("a", log), b("b", log);
    // Registering twice, or registering null, returns false and does not add a second delivery.
    EXPECT_TRUE(publisher.Register(&a));
    EXPECT_TRUE(publisher.Register(&b));
    EXPECT_FALSE(publisher.Register(&a));
    EXPECT_FALSE(publisher.Register(nullptr));
    publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
    EXPECT_EQ(log, (std::vector<std::string>{"a:event", "b:event"}));

    // The second UnRegister of the same observer returns false.
    EXPECT_TRUE(publisher.UnRegister(&a));
    EXPECT_FALSE(publisher.UnRegister(&a));
    log.clear();
    publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
    EXPECT_EQ(log, (std::vector<std::string>{"b:event"}));
}

TEST(PublPublisher, RegistryChangesDuringDeliveryDoNotBreakTheLoop) {
    Publisher publisher;
    std::vector<std::string> log;
    LoggingObserver first("first", log), second("second", log), late("late", log);
    // This observer lives on the heap so that the hook can destroy it in the middle of a delivery.
    auto doomed = std::make_unique<LoggingObserver>("doomed", log);
    publisher.Register(&first);
    publisher.Register(doomed.get());
    publisher.Register(&second);
    // The first observer unregisters and destroys a later one, registers a new one, and
    // unregisters itself, all while the event is being delivered.
    first.onDispatch = [&] {
        // It is unregistered before being destroyed, and the log shows it is never called
        // afterwards.
        publisher.UnRegister(doomed.get());
        doomed.reset();
        publisher.Register(&late);
        publisher.UnRegister(&first);
    };
    publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
    // "late", registered during this delivery, is not reached by it. "first" is logged because it
    // was called before it unregistered itself.
    EXPECT_EQ(log, (std::vector<std::string>{"first:event", "second:event"}));

    first.onDispatch = nullptr;
    log.clear();
    publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
    // Observers registered later are delivered to later: "late" comes after "second".
    EXPECT_EQ(log, (std::vector<std::string>{"second:event", "late:event"}));
}

TEST(PublPublisher, OnlyTheOutermostBatchTellsObservers) {
    Publisher publisher;
    auto begin = std::make_shared<Publ::PublBaseEvent>();
    auto end = std::make_shared<Publ::PublBaseEvent>();
    // These events are delivered only when the outermost batch begins and ends.
    publisher.SetBeginEndEvents(begin, end);
    std::vector<std::string> log;
    LoggingObserver a("a", log);
    publisher.Register(&a);

    publisher.BeginUpdates("test");
    publisher.BeginUpdates("test");
    EXPECT_EQ(publisher.GetUpdateDepth(), 2);
    publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
    publisher.EndUpdates("test");
    publisher.EndUpdates("test");
    // The three "a:event" entries are the begin event, the published event and the end event. Each
    // observer gets OnBeginUpdates before the begin event and OnEndUpdates after the end event.
    // The inner BeginUpdates and EndUpdates add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a:begin", "a:event", "a:event", "a:event", "a:end"}));
    EXPECT_EQ(publisher.GetUpdateDepth(), 0);
}

TEST(PublPublisher, UnbalancedEndIsReportedAndIgnored) {
    Publisher publisher;
    std::vector<std::string> log;
    LoggingObserver a("a", log);
    publisher.Register(&a);
    QelAssertionCapture capture;
    // An EndUpdates without a matching BeginUpdates yields one report from the publisher's source,
    // no calls to observers, and a depth that stays 0 rather than going negative.
    publisher.EndUpdates("test");
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].first, "lib/publ/src/PublPublisher");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(publisher.GetUpdateDepth(), 0);
}

/// Throws from the chosen calls, after logging them like LoggingObserver.
class ThrowingObserver : public LoggingObserver {
public:
    // All of this observer's log entries carry the name "x".
    ThrowingObserver(std::vector<std::string>& log, std::string when)
        : LoggingObserver("x", log), when_(std::move(when)) {}
    void OnBeginUpdates(std::shared_ptr<Event> event) override {
        LoggingObserver::OnBeginUpdates(event);
        ThrowIf("begin");
    }
    void OnEndUpdates(std::shared_ptr<Event> event) override {
        LoggingObserver::OnEndUpdates(event);
        ThrowIf("end");
    }
    bool Dispatch(std::shared_ptr<Event> event) override {
        LoggingObserver::Dispatch(event);
        ThrowIf("event");
        return true;
    }

private:
    // Throws only for the call chosen at construction, and only after the base class has logged
    // that call.
    void ThrowIf(const char* call) {
        if (when_ == call) {
            throw std::runtime_error(std::string("fails at ") + call);
        }
    }
    std::string when_;
};

TEST(PublPublisher, AThrowingObserverIsReportedAndTheOthersStillGetEverything) {
    for (const char* when : {"begin", "event", "end"}) {
        SCOPED_TRACE(when);
        Publisher publisher;
        publisher.SetBeginEndEvents(std::make_shared<Publ::PublBaseEvent>(),
                                    std::make_shared<Publ::PublBaseEvent>());
        std::vector<std::string> log;
        ThrowingObserver x(log, when);
        LoggingObserver b("b", log);
        publisher.Register(&x);
        publisher.Register(&b);
        QelAssertionCapture capture;
        // The second batch shows that the publisher recovered from the throw: its depth is 0 again
        // and delivery is complete.
        for (int batch = 0; batch < 2; ++batch) {
            publisher.BeginUpdates("test");
            publisher.Publish(std::make_shared<Publ::PublBaseEvent>());
            publisher.EndUpdates("test");
            EXPECT_EQ(publisher.GetUpdateDepth(), 0);
        }
        // Both batches reach both observers in full: the depth came back after each throw.
        const std::vector<std::string> batch = {"x:begin", "x:event", "b:begin", "b:event",
                                                "x:event", "b:event", "x:event", "x:end",
                                                "b:event", "b:end"};
        // With "begin", for example, x throws right after "x:begin", yet "x:event" for the begin
        // event still follows, and "b" gets its full share.
        std::vector<std::string> expected = batch;
        expected.insert(expected.end(), batch.begin(), batch.end());
        EXPECT_EQ(log, expected);
        // "event" throws on the begin, the published and the end event of each batch.
        const std::size_t throwsPerBatch = std::string(when) == "event" ? 3 : 1;
        ASSERT_EQ(capture.Reports().size(), 2 * throwsPerBatch);
        EXPECT_EQ(capture.Reports()[0].first, "lib/publ/src/PublPublisher");
    }
}

// Dispatch templates -------------------------------------------------------------------------

class PingObserver;

/// An event addressed to PingObserver.
class PingEvent : public Publ::EventBase<PingObserver> {
public:
    // Defined below PingObserver because it calls OnPing, which needs the complete type.
    void Notify(PingObserver* observer);
};

class PingObserver : public Publ::ObserverBase<PingObserver, PingEvent> {
public:
    // Keeps each event it receives, so a test can check which objects arrived.
    void OnPing(std::shared_ptr<PingEvent> event) { pings.push_back(event); }
    std::vector<std::shared_ptr<PingEvent>> pings;
};

void PingEvent::Notify(PingObserver* observer) {
    // shared_from_this requires the event to be owned by a shared_ptr. Casting back to PingEvent
    // hands the observer the same object that was dispatched, which the test checks with pings[0]
    // == ping.
    observer->OnPing(std::static_pointer_cast<PingEvent>(shared_from_this()));
}

/// Takes publisher events first, then ping events.
class PingClient : public Publ::CompositeObserver1<PingObserver> {};

/// An event addressed to an observer type nobody here implements.
class StrayEvent : public Publ::EventBase<int> {};

TEST(PublDispatch, EventsReachOnlyObserversOfTheirType) {
    PingClient client;
    auto ping = std::make_shared<PingEvent>();
    EXPECT_TRUE(client.Dispatch(ping));
    ASSERT_EQ(client.pings.size(), 1u);
    EXPECT_EQ(client.pings[0], ping);

    // A publisher event is accepted without recording a ping. A stray event and null are both
    // refused, and the ping count stays at one.
    EXPECT_TRUE(client.Dispatch(std::make_shared<Publ::PublBaseEvent>()));
    EXPECT_FALSE(client.Dispatch(std::make_shared<StrayEvent>()));
    EXPECT_FALSE(client.Dispatch(nullptr));
    EXPECT_EQ(client.pings.size(), 1u);
}

TEST(PublDispatch, TracedEventWritesOneTraceLineAndUntracedNone) {
    PingClient client;
    SysPrintCapture capture;
    client.Dispatch(std::make_shared<PingEvent>());
    EXPECT_TRUE(capture.Entries().empty());

    auto traced = std::make_shared<PingEvent>();
    // Only events marked for tracing write a line, and each writes exactly one.
    traced->SetTrace(true);
    client.Dispatch(traced);
    ASSERT_EQ(capture.Entries().size(), 1u);
    // The line holds a timestamp with microseconds, then the receiving client's type name, "-->",
    // and the observer type that was chosen. Because both classes are in an anonymous namespace,
    // their names show up with that prefix.
    const std::regex line(
        "Event:  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}    "
        "\\(anonymous namespace\\)::PingClient --> \\(anonymous namespace\\)::PingObserver\n");
    EXPECT_TRUE(std::regex_match(capture.Text(), line)) << capture.Text();
}

}  // namespace

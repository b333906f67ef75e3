// Test support: an observer of the design events on an engine publisher that writes each event
// as a short text ("add-pin U1/a", "begin", "end"), so a test compares the whole sequence.
#pragma once

#include "PublPublisher.h"
#include "VxEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace DiredozTest {

class DesignEventRecorder : public Publ::IObserver {
public:
    explicit DesignEventRecorder(std::shared_ptr<Publ::Publisher> publisher)
        : publisher_(std::move(publisher)) {
        publisher_->Register(this);
    }
    ~DesignEventRecorder() override { publisher_->UnRegister(this); }

    void OnBeginUpdates(std::shared_ptr<Publ::Event>) override { events.push_back("begin"); }
    void OnEndUpdates(std::shared_ptr<Publ::Event>) override { events.push_back("end"); }
    bool Dispatch(std::shared_ptr<Publ::Event> event) override {
        if (auto design = std::dynamic_pointer_cast<Vxmodel::VxEvent>(event)) {
            events.push_back(design->Describe());
            return true;
        }
        return false;
    }

    /// The recorded texts, oldest first; cleared by the test as it goes.
    std::vector<std::string> events;

private:
    std::shared_ptr<Publ::Publisher> publisher_;  // where this recorder is registered
};

}  // namespace DiredozTest

// Test support: a grid client that writes each grid event as a short text, the pins of a pin
// event as their sorted qualified names ("add U1:a U1:b"), so a test compares whole batches.
#pragma once

#include "model/DiRedoz.h"
#include "model/GxEvent.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DiredozTest {

/// The sorted qualified names of a pin set, joined by spaces ("-" for an empty pointer).
inline std::string Names(const Diredoz::GxPinSet& pins) {
    std::vector<std::string> names;
    for (const auto& pin : pins) {
        names.push_back(pin ? pin->GetQualifiedName(false) : "-");
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

class GridRecorder : public Diredoz::GxClientObserver {
public:
    explicit GridRecorder(std::shared_ptr<Diredoz::DiRedoz> grid) : grid_(std::move(grid)) {
        grid_->Register(this);
    }
    ~GridRecorder() override { grid_->UnRegister(this); }

    void OnBegin(std::shared_ptr<Diredoz::GxBeginEvent>) override {
        events.push_back("begin");
        if (onBegin) {
            onBegin();
        }
    }
    void OnEnd(std::shared_ptr<Diredoz::GxEndEvent>) override {
        events.push_back("end");
        if (onEnd) {
            onEnd();
        }
    }
    void OnAddPins(std::shared_ptr<Diredoz::GxAddPinsEvent> e) override {
        Record("add", *e->GetPins());
    }
    void OnRemovePins(std::shared_ptr<Diredoz::GxRemovePinsEvent> e) override {
        Record("remove", *e->GetPins());
    }
    void OnChangePins(std::shared_ptr<Diredoz::GxChangePinsEvent> e) override {
        Record("change", *e->GetPins());
    }

    /// The recorded texts, oldest first; the test clears them as it goes.
    std::vector<std::string> events;
    /// Extra work done when pins are added, a batch begins or ends (for example, throwing).
    std::function<void()> onAdd;
    std::function<void()> onBegin;
    std::function<void()> onEnd;

private:
    void Record(const std::string& kind, const Diredoz::GxPinSet& pins) {
        const std::string names = Names(pins);
        events.push_back(names.empty() ? kind : kind + " " + names);
        if (kind == "add" && onAdd) {
            onAdd();
        }
    }

    std::shared_ptr<Diredoz::DiRedoz> grid_;  // where this recorder is registered
};

}  // namespace DiredozTest

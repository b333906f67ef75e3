// Test support: a grid client that feeds every grid event into layouts as an editor does (both
// axes get the added pins, less the constant pins where the layout says so), and a text of a
// field's buckets that compares layouts regardless of their display order.
#pragma once

#include "filter/GxFilter.h"
#include "filter/GxFilterValue.h"
#include "filter/GxFilterValueBag.h"
#include "layout/GxLayout.h"
#include "support/GridRecorder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DiredozTest {

class LayoutFeeder : public Diredoz::GxClientObserver {
public:
    LayoutFeeder(std::shared_ptr<Diredoz::DiRedoz> grid,
                 std::vector<std::shared_ptr<Diredoz::GxLayout>> layouts)
        : grid_(std::move(grid)), layouts_(std::move(layouts)) {
        grid_->Register(this);
    }
    ~LayoutFeeder() override { grid_->UnRegister(this); }

    void OnBegin(std::shared_ptr<Diredoz::GxBeginEvent>) override {}
    void OnEnd(std::shared_ptr<Diredoz::GxEndEvent>) override {}
    void OnAddPins(std::shared_ptr<Diredoz::GxAddPinsEvent> e) override {
        for (const auto& layout : layouts_) {
            auto pins = layout->RemoveConstPins(e->GetPins());
            layout->AddLeftPins(pins);
            layout->AddTopPins(pins);
        }
    }
    void OnRemovePins(std::shared_ptr<Diredoz::GxRemovePinsEvent> e) override {
        for (const auto& layout : layouts_) {
            layout->RemoveLeftPins(e->GetPins());
            layout->RemoveTopPins(e->GetPins());
        }
    }
    void OnChangePins(std::shared_ptr<Diredoz::GxChangePinsEvent> e) override {
        // Changes go through the same constant-pin rule as additions: a filter adds a changed
        // pin it has never seen.
        for (const auto& layout : layouts_) {
            auto pins = layout->RemoveConstPins(e->GetPins());
            layout->ChangeLeftPins(pins);
            layout->ChangeTopPins(pins);
        }
    }

private:
    std::shared_ptr<Diredoz::DiRedoz> grid_;                   // where the feeder is registered
    std::vector<std::shared_ptr<Diredoz::GxLayout>> layouts_;  // fed with every event
};

/// A field's buckets by name: "name[pins|shown]" with the qualified pin names, in name order.
inline std::string Buckets(const std::shared_ptr<Diredoz::GxField>& field) {
    std::map<std::string, std::string> byName;
    auto bag = field->GetFilter()->GetValueMap();
    for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
        const auto& bucket = *it;
        byName[bucket->GetName()] =
            "[" + Names(*bucket->GetRefPins()) + "|" + Names(*bucket->GetShowPins()) + "]";
    }
    std::string text;
    for (const auto& entry : byName) {
        text += (text.empty() ? "" : " ") + entry.first + entry.second;
    }
    return text;
}

/// The buckets of every field of both axes of a layout, one line per field.
inline std::string AllBuckets(Diredoz::GxLayout& layout) {
    std::string text;
    for (const auto& field : *layout.GetHorizontalFields()) {
        text += "left " + field->GetName() + ": " + Buckets(field) + "\n";
    }
    for (const auto& field : *layout.GetInstanceFields("")) {
        text += "top " + field->GetName() + ": " + Buckets(field) + "\n";
    }
    return text;
}

/// The fields of both axes of a layout: the rows, then the top axis's array.
inline std::vector<std::shared_ptr<Diredoz::GxField>> AxisFields(Diredoz::GxLayout& layout) {
    std::vector<std::shared_ptr<Diredoz::GxField>> fields(layout.GetHorizontalFields()->begin(),
                                                          layout.GetHorizontalFields()->end());
    const auto top = layout.GetInstanceFields("");
    fields.insert(fields.end(), top->begin(), top->end());
    return fields;
}

/// The first field (if any) of the layout whose buckets are not numbered 0, 1, 2, ... along
/// their display sequence, with its sequence, or "" when every field's are.
inline std::string UnnumberedField(Diredoz::GxLayout& layout) {
    for (const auto& field : AxisFields(layout)) {
        auto bag = field->GetFilter()->GetValueMap();
        int expected = 0;
        std::string sequence;
        bool dense = true;
        for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
            sequence += " " + (*it)->GetName() + "=" + std::to_string((*it)->GetOrder());
            dense = dense && (*it)->GetOrder() == expected++;
        }
        if (!dense) {
            return field->GetName() + ":" + sequence;
        }
    }
    return "";
}

/// Every field of both axes as its buckets along the display sequence, each with its order
/// number: compares layouts including their display order.
inline std::string Sequences(Diredoz::GxLayout& layout) {
    std::string text;
    for (const auto& field : AxisFields(layout)) {
        auto bag = field->GetFilter()->GetValueMap();
        text += field->GetName() + ":";
        for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
            text += " " + std::to_string((*it)->GetOrder()) + "." + (*it)->GetName();
        }
        text += "\n";
    }
    return text;
}

/// Sorts every field of both axes.
inline void SortAxes(Diredoz::GxLayout& layout, bool ascending) {
    for (const auto& field : AxisFields(layout)) {
        field->GetFilter()->Sort(ascending);
    }
}

}  // namespace DiredozTest

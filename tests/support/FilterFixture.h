// Test support for filters and buckets: pins whose field value the test sets by hand, a filter
// of any kind over them, and short texts of a bag's display sequence.
#pragma once

#include "filter/GxFilterKinds.h"
#include "layout/GxField.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace DiredozTest {

/// A field whose value for each pin the test sets; a pin without one reads "".
class ValueField : public Diredoz::GxField {
public:
    ValueField() : GxField("Values") {}

    std::string GetPinValue(const std::shared_ptr<Diredoz::GxPin>& pin) const override {
        const auto found = values.find(pin.get());
        return found == values.end() ? std::string() : found->second;
    }

    std::map<const Diredoz::GxPin*, std::string> values;  // each pin's value
};

/// A filter of kind F on a ValueField, and pins made with a value.
template <typename F = Diredoz::GxFilter>
struct FilterFixture {
    std::shared_ptr<Diredoz::GxPin> Pin(const std::string& value) {
        auto pin = std::make_shared<Diredoz::GxPin>();
        field->values[pin.get()] = value;
        return pin;
    }
    void SetValue(const std::shared_ptr<Diredoz::GxPin>& pin, const std::string& value) {
        field->values[pin.get()] = value;
    }
    Diredoz::GxFilterValueBag& Bag() { return *filter->GetValueMap(); }
    /// The bucket that holds the pin according to the filter's pin map, or empty.
    std::shared_ptr<Diredoz::GxFilterValue> BucketOf(const std::shared_ptr<Diredoz::GxPin>& pin) {
        const auto found = filter->GetPinMap().find(pin);
        return found == filter->GetPinMap().end() ? nullptr : found->second;
    }

    std::shared_ptr<ValueField> field = std::make_shared<ValueField>();  // the values
    std::shared_ptr<F> filter = std::make_shared<F>(field);              // the filter tested
};

inline std::shared_ptr<Diredoz::GxPinSet>
Pins(std::initializer_list<std::shared_ptr<Diredoz::GxPin>> pins) {
    return std::make_shared<Diredoz::GxPinSet>(pins.begin(), pins.end());
}

/// The bucket names along the display sequence, e.g. "A B C".
inline std::string Names(const Diredoz::GxFilterValueBag& bag) {
    std::string text;
    for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
        text += (text.empty() ? "" : " ") + (*it)->GetName();
    }
    return text;
}

/// The bucket orders along the display sequence, e.g. "0 1 2".
inline std::string Orders(const Diredoz::GxFilterValueBag& bag) {
    std::string text;
    for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
        text += (text.empty() ? "" : " ") + std::to_string((*it)->GetOrder());
    }
    return text;
}

}  // namespace DiredozTest

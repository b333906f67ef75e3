// A filter followed batch by batch equals a grouping made from scratch: random add, remove,
// change, show and hide batches on one filter of a random kind, and after each batch the
// buckets, their pins, the shown pins and the pin map must be what grouping the surviving pins
// by their current values gives, with the buckets numbered 0 to n-1.
#include "filter/GxFilterKinds.h"

#include "support/FilterFixture.h"

#include "QelAssert.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace Diredoz;
using DiredozTest::FilterFixture;

// Values chosen so that several texts are one bucket under some rule: letter case, numbers
// with leading zeros or none at all, the net and slice rules' special texts.
const std::vector<std::string> kValues = {"a",
                                          "A",
                                          "b",
                                          "B",
                                          "7",
                                          "07",
                                          "x",
                                          "-1",
                                          "",
                                          "10",
                                          "(Scalar)",
                                          "[7:0]",
                                          "7:0",
                                          "[3:0]",
                                          "(unconnected)",
                                          "(Unconnected)"};
constexpr int kPins = 8;

enum BatchKind { Add, Remove, Change, Show, Hide, KindCount };

/// One batch: what it does, which pins (a bit per pin), and a seed for new values.
using Batch = std::tuple<int, int, int>;

/// The pins' values and states as the test keeps them itself.
struct Expected {
    std::vector<std::string> values;
    std::set<int> present;
    std::set<int> hidden;
};

template <typename F>
void CheckAgainstRebuilt(FilterFixture<F>& f, const std::vector<std::shared_ptr<GxPin>>& pins,
                         const Expected& expected) {
    const std::shared_ptr<GxFieldSorter> rule = f.filter->GetFieldSorter();
    const auto before = [rule](const std::string& a, const std::string& b) {
        return (*rule)(a, b);
    };
    std::map<std::string, std::set<std::shared_ptr<GxPin>>, decltype(before)> groups(before);
    for (const int i : expected.present) {
        groups[expected.values[i]].insert(pins[i]);
    }

    GxFilterValueBag& bag = f.Bag();
    RC_ASSERT(f.filter->Check() == "");
    RC_ASSERT(bag.size() == groups.size());
    int number = 0;
    for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it, ++number) {
        const GxFilterValue& bucket = **it;
        RC_ASSERT(bucket.GetOrder() == number);
        const auto group = groups.find(bucket.GetName());
        RC_ASSERT(group != groups.end());
        const std::set<std::shared_ptr<GxPin>> ref(bucket.GetRefPins()->begin(),
                                                   bucket.GetRefPins()->end());
        RC_ASSERT(ref == group->second);
        std::set<std::shared_ptr<GxPin>> shown;
        for (const auto& pin : group->second) {
            const int i = static_cast<int>(std::find(pins.begin(), pins.end(), pin) - pins.begin());
            if (expected.hidden.count(i) == 0) {
                shown.insert(pin);
            }
        }
        const std::set<std::shared_ptr<GxPin>> actualShown(bucket.GetShowPins()->begin(),
                                                           bucket.GetShowPins()->end());
        RC_ASSERT(actualShown == shown);
    }

    RC_ASSERT(f.filter->GetPinMap().size() == expected.present.size());
    for (const int i : expected.present) {
        RC_ASSERT(f.BucketOf(pins[i]) == bag.GetFV(expected.values[i]));
    }
}

template <typename F>
void Follow(const std::vector<int>& initial, const std::vector<Batch>& batches) {
    FilterFixture<F> f;
    Expected expected;
    std::vector<std::shared_ptr<GxPin>> pins;
    for (int i = 0; i < kPins; ++i) {
        expected.values.push_back(kValues[initial[i]]);
        pins.push_back(f.Pin(expected.values[i]));
    }

    for (const Batch& batch : batches) {
        const int kind = std::get<0>(batch);
        const int mask = std::get<1>(batch);
        const int seed = std::get<2>(batch);
        auto set = std::make_shared<GxPinSet>();
        std::vector<int> chosen;
        for (int i = 0; i < kPins; ++i) {
            if ((mask >> i) & 1) {
                set->insert(pins[i]);
                chosen.push_back(i);
            }
        }
        if (kind == Add || kind == Change) {
            for (const int i : chosen) {
                expected.values[i] = kValues[(seed + 5 * i) % kValues.size()];
                f.SetValue(pins[i], expected.values[i]);
            }
        }
        QelAssertionCapture capture;
        switch (kind) {
        case Add:
        case Change:
        case Show:
            for (const int i : chosen) {
                if (expected.present.insert(i).second || kind == Show) {
                    expected.hidden.erase(i);  // new pins come in shown
                }
            }
            if (kind == Add) {
                f.filter->AddPins(set);
            } else if (kind == Change) {
                f.filter->ChangePins(set);
            } else {
                f.filter->ShowPins(set);
            }
            break;
        case Remove:
            for (const int i : chosen) {
                expected.present.erase(i);
                expected.hidden.erase(i);
            }
            f.filter->RemovePins(set);
            break;
        default:
            for (const int i : chosen) {
                if (expected.present.count(i) != 0) {
                    expected.hidden.insert(i);
                }
            }
            f.filter->HidePins(set);
            break;
        }
        for (const auto& report : capture.Reports()) {
            // Hiding a pin the filter never saw finds no bucket for its value.
            RC_ASSERT(kind == Hide);
            RC_ASSERT(report.second == 461);
        }
        CheckAgainstRebuilt(f, pins, expected);
    }
}

RC_GTEST_PROP(GxFilterProperty, IncrementalGroupingEqualsRebuilt, ()) {
    const int filterKind = *rc::gen::inRange(0, 5);
    const auto initial = *rc::gen::container<std::vector<int>>(
        kPins, rc::gen::inRange(0, static_cast<int>(kValues.size())));
    const auto batches = *rc::gen::container<std::vector<Batch>>(
        rc::gen::tuple(rc::gen::inRange(0, int(KindCount)), rc::gen::inRange(0, 1 << kPins),
                       rc::gen::inRange(0, 1000)));
    switch (filterKind) {
    case 0:
        Follow<GxFilter>(initial, batches);
        break;
    case 1:
        Follow<GxOrderFilter>(initial, batches);
        break;
    case 2:
        Follow<GxNetFilter>(initial, batches);
        break;
    case 3:
        Follow<GxSliceFilter>(initial, batches);
        break;
    default:
        Follow<GxDrcOrderFilter>(initial, batches);
        break;
    }
}

}  // namespace

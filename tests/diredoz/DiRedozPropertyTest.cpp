// The grid model followed incrementally equals a model rebuilt from scratch: random design
// edits in random batches, and after each batch the followed model must hold what a fresh
// comparison of the whole design yields, having sent the same events as a model that compares
// the whole design after every removal.
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/GridRecorder.h"
#include "support/RandomEdits.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::Edit;
using DiredozTest::Editor;
using DiredozTest::TestDesign;

// Reduces a pin map to the design pins behind its keys, as addresses in a multiset. Two maps then
// compare by which pins they key, in any order and with duplicates counted, and a key whose pin
// has died counts as null.
std::multiset<const VxPinBase*> MapKeys(const GxPinMap& map) {
    std::multiset<const VxPinBase*> keys;
    for (const auto& entry : map) {
        keys.insert(entry.first.lock().get());
    }
    return keys;
}

// The same reduction for a pin set, used to compare the known pins of two models.
std::multiset<const VxPinBase*> SetKeys(const VxPinSet& set) {
    std::multiset<const VxPinBase*> keys;
    for (const auto& pin : set) {
        keys.insert(pin.lock().get());
    }
    return keys;
}

}  // namespace

namespace {

// Rapidcheck generates the batches, with any count and any length, empty ones included. Each batch
// runs as one design update batch, so both models receive its events as a single batch.
RC_GTEST_PROP(GridModelProperty, IncrementalEqualsRebuilt,
              (const std::vector<std::vector<Edit>>& batches)) {
    TestDesign d;
    d.Out("U1", "q", "n1");
    d.In("U2", "d", "n1");
    d.Bus("U1", "data", "[3:0]", VxDirection::Output, "bus");
    d.Port("clk", VxDirection::Input, "clk");
    auto grid = DiRedoz::GetModel(d.core);
    grid->Syncronize(true);
    // The reference is initialised and set to compare the whole design. It is the behaviour the
    // incrementally followed model must match event for event.
    auto reference = std::make_shared<DiRedoz>();
    reference->SetEngineCore(d.core);
    reference->Initialize();
    reference->SetCompareWholeDesign(true);
    reference->Syncronize(true);
    // Both recorders attach after both first synchronisations, so the only events compared are
    // those caused by the edits.
    DiredozTest::GridRecorder events(grid);
    DiredozTest::GridRecorder referenceEvents(reference);
    Editor editor(d);

    for (const auto& batch : batches) {
        {
            // The update batch closes at the end of this scope, before any check runs. Both models
            // have therefore finished the batch when their events and state are compared.
            VxUpdateBatch open(*d.model);
            for (const auto& edit : batch) {
                editor.Apply(edit);
            }
        }
        RC_ASSERT(events.events == referenceEvents.events);
        events.events.clear();
        referenceEvents.events.clear();
        RC_ASSERT(grid->Check() == "");
        // A model synchronised once from scratch on the current design is the oracle. The keyed
        // design pins are compared first, then each grid pin's names, slice and width against the
        // fresh model's grid pin for the same design pin.
        auto fresh = std::make_shared<DiRedoz>();
        fresh->SetEngineCore(d.core);
        fresh->Syncronize(true);
        RC_ASSERT(MapKeys(*grid->GetPinMap()) == MapKeys(*fresh->GetPinMap()));
        RC_ASSERT(SetKeys(grid->GetKnownPins()) == SetKeys(fresh->GetKnownPins()));
        for (const auto& entry : *grid->GetPinMap()) {
            auto theirs = fresh->GetGxPin(entry.first.lock());
            // RC_ASSERT ends the case here when the fresh model lacks the pin, so the comparisons
            // below never dereference null.
            RC_ASSERT(theirs != nullptr);
            RC_ASSERT(entry.second->GetQualifiedName(false) == theirs->GetQualifiedName(false));
            RC_ASSERT(entry.second->GetBaseName() == theirs->GetBaseName());
            RC_ASSERT(entry.second->GetSlice() == theirs->GetSlice());
            RC_ASSERT(entry.second->GetBusWidth() == theirs->GetBusWidth());
        }
    }
}

}  // namespace

// The grid model end to end: design edits through the editing operations, and the grid events
// each batch publishes, compared whole; the model's queries; failures inside a batch.
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/GridRecorder.h"

#include "VxEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::GridRecorder;
using DiredozTest::Names;
using DiredozTest::TestDesign;
using Events = std::vector<std::string>;
using Reports = std::vector<QelAssertionCapture::Report>;

/// The design pins behind the keys of a pin map; a key whose pin died is kept as null.
std::multiset<const VxPinBase*> Keys(const GxPinMap& map) {
    std::multiset<const VxPinBase*> keys;
    for (const auto& entry : map) {
        keys.insert(entry.first.lock().get());
    }
    return keys;
}

// The pin-set overload reduces weak members the same way, so the known pins of two models compare
// regardless of order.
std::multiset<const VxPinBase*> Keys(const VxPinSet& set) {
    std::multiset<const VxPinBase*> keys;
    for (const auto& pin : set) {
        keys.insert(pin.lock().get());
    }
    return keys;
}

/// What a model built afresh on the same design holds must be what the followed model holds:
/// the same design pins, known and mapped, and grid pins that show the same names.
void ExpectMatchesFreshModel(DiRedoz& grid, const TestDesign& d) {
    // The fresh model gets the engine core and one full synchronisation, with no events followed.
    // It reflects only the design's present state, which is what the followed model must have
    // converged to.
    auto fresh = std::make_shared<DiRedoz>();
    fresh->SetEngineCore(d.core);
    fresh->Syncronize(true);
    EXPECT_EQ(Keys(*grid.GetPinMap()), Keys(*fresh->GetPinMap()));
    EXPECT_EQ(Keys(grid.GetKnownPins()), Keys(fresh->GetKnownPins()));
    for (const auto& entry : *grid.GetPinMap()) {
        auto pin = entry.first.lock();
        auto mine = entry.second;
        auto theirs = fresh->GetGxPin(pin);
        if (!pin || !theirs) {
            continue;  // reported by the key comparison
        }
        // Names, width and slice must agree for every design pin that both models map.
        EXPECT_EQ(mine->GetQualifiedName(false), theirs->GetQualifiedName(false));
        EXPECT_EQ(mine->GetBaseName(), theirs->GetBaseName());
        EXPECT_EQ(mine->GetBusWidth(), theirs->GetBusWidth());
        EXPECT_EQ(mine->GetSlice(), theirs->GetSlice());
    }
}

/// A small design followed by a grid model and a recording client.
class GridModel : public testing::Test {
protected:
    // The fixture design has net n1 joining U1:q and U2:d, and top port clk on net clk driving
    // U1:clk. U1 also has an 8-bit output bus with a [3:0] slice, and U2 has a bus interface apb
    // whose one member is psel. The recorder attaches before the first synchronisation so it sees
    // the initial announcement.
    void SetUp() override {
        d.Out("U1", "q", "n1");
        d.In("U2", "d", "n1");
        d.Port("clk", VxDirection::Input, "clk");
        d.In("U1", "clk", "clk");
        auto bus = d.Bus("U1", "data", "[7:0]", VxDirection::Output, "bus");
        d.Slice(bus, "[3:0]", "low");
        d.model->AddBusInterface(d.Inst("U2"), "apb", "APB", VxBusIfcPin::Slave,
                                 {{"psel", VxDirection::Input, {}}});
        grid = DiRedoz::GetModel(d.core);
        recorder = std::make_unique<GridRecorder>(grid);
        grid->Syncronize(true);
    }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
    std::unique_ptr<GridRecorder> recorder;
};

// The first synchronisation announces seven grid pins in one add event: the interface U2:apb gets
// a grid pin, but its member psel does not until it is exposed.
TEST_F(GridModel, FirstSyncAnnouncesEveryShownPinInOneBatch) {
    EXPECT_EQ(
        recorder->events,
        (Events{"begin", "add U1:clk U1:data[3:0] U1:data[7:0] U1:q U2:apb U2:d top:clk", "end"}));
    EXPECT_EQ(grid->GetPinMap()->size(), 7u);
    EXPECT_EQ(grid->GetGxPin(d.Pin("U2", "psel")), nullptr);
    ExpectMatchesFreshModel(*grid, d);
}

// Each case starts from a freshly built fixture and records only its own edit. A single edit made
// outside an explicit update batch still arrives as a begin/end pair of its own.
TEST_F(GridModel, EachDesignBatchBecomesOneBatchOfGridEvents) {
    const struct {
        const char* name;
        std::function<void(TestDesign&)> edit;
        Events expected;
    } cases[] = {
        {"rename a pin",
         [](TestDesign& t) { t.model->RenamePin(t.Pin("U1", "q"), "qq"); },
         {"begin", "change U1:qq", "end"}},
        {"move a pin to another net",
         [](TestDesign& t) {
             // Moving d from n1 to n2 also changes q, the pin left behind on n1.
             VxUpdateBatch batch(*t.model);
             t.model->Connect(t.Pin("U2", "d"), t.Net("n2"));
         },
         {"begin", "change U1:q U2:d", "end"}},
        {"pins trading nets in one batch change every pin of both nets once",
         [](TestDesign& t) {
             // Each pin touched twice appears only once in the change line, together with every
             // other pin on both nets.
             VxUpdateBatch batch(*t.model);
             t.model->Connect(t.Pin("U2", "d"), t.Net("clk"));
             t.model->Connect(t.Pin("U1", "clk"), t.Net("n1"));
         },
         {"begin", "change U1:clk U1:q U2:d top:clk", "end"}},
        {"add then rename in one batch",
         [](TestDesign& t) {
             // The pin is added and renamed in the same batch, and it is reported as both an add
             // and a change.
             VxUpdateBatch batch(*t.model);
             auto x = t.In("U3", "x");
             t.model->RenamePin(x, "y");
         },
         {"begin", "add U3:y", "change U3:y", "end"}},
        {"change a pin that has no grid pin",
         [](TestDesign& t) { t.model->SetInverted(t.Pin("U2", "psel"), true); },
         {"begin", "end"}},
        {"removal runs a full comparison",
         [](TestDesign& t) {
             // A removal makes the batch run the whole comparison: adds come first, then removes,
             // then changes to pins that shared a net with the removed pin.
             VxUpdateBatch batch(*t.model);
             t.model->RemovePin(t.Pin("U1", "q"));
             t.In("U3", "z");
         },
         {"begin", "add U3:z", "remove U1:q", "change U2:d", "end"}},
        {"a new bus and its slice arrive by their own events",
         [](TestDesign& t) {
             VxUpdateBatch batch(*t.model);
             t.Slice(t.Bus("U1", "addr", "[3:0]", VxDirection::Input), "[1:0]");
         },
         {"begin", "add U1:addr[1:0] U1:addr[3:0]", "end"}},
        {"exposed member first, even with a full comparison",
         [](TestDesign& t) {
             // The member exposed in the same batch is still announced as an add before the
             // removal that forces the full comparison.
             VxUpdateBatch batch(*t.model);
             t.model->ExposePin(t.Pin("U2", "psel"), true);
             t.model->RemovePin(t.Pin("U1", "clk"));
         },
         {"begin", "add U2:psel", "remove U1:clk", "change top:clk", "end"}},
        {"hide, rename the instance and expose again in one batch",
         [](TestDesign& t) {
             // The first expose happens outside the batch, so it forms the first begin/end pair.
             // Inside the batch, hiding and re-exposing psel cancel out, and it shows up only as a
             // change under the renamed instance.
             t.model->ExposePin(t.Pin("U2", "psel"), true);
             VxUpdateBatch batch(*t.model);
             t.model->ExposePin(t.Pin("U2", "psel"), false);
             t.model->RenameInstance(t.Inst("U2"), "V2");
             t.model->ExposePin(t.Pin("V2", "psel"), true);
         },
         {"begin", "add U2:psel", "end", "begin", "change V2:apb V2:d V2:psel", "end"}},
        {"rename a net",
         [](TestDesign& t) { t.model->RenameNet(t.Net("n1"), "n1x"); },
         {"begin", "change U1:q U2:d", "end"}},
        {"rename an instance",
         [](TestDesign& t) { t.model->RenameInstance(t.Inst("U1"), "CPU"); },
         {"begin", "change CPU:clk CPU:data[3:0] CPU:data[7:0] CPU:q", "end"}},
        {"rename a port",
         [](TestDesign& t) { t.model->RenamePort(t.model->FindPort("clk"), "clock"); },
         {"begin", "change top:clock", "end"}},
        {"add a port",
         [](TestDesign& t) { t.Port("irq", VxDirection::Input); },
         {"begin", "add top:irq", "end"}},
        {"tie a pin",
         [](TestDesign& t) { t.model->TiePin(t.Pin("U1", "clk"), "1"); },
         {"begin", "change U1:clk", "end"}},
        {"remove an instance",
         [](TestDesign& t) { t.model->RemoveInstance(t.Inst("U2")); },
         {"begin", "remove U2:apb U2:d", "change U1:q", "end"}},
        {"add an instance with pins",
         [](TestDesign& t) {
             // The new instance's pins arrive as adds. Because b joins n1, every pin on n1 then
             // changes, b included.
             VxUpdateBatch batch(*t.model);
             t.In("U3", "a");
             t.Out("U3", "b", "n1");
         },
         {"begin", "add U3:a U3:b", "change U1:q U2:d U3:b", "end"}},
        {"remove a net",
         [](TestDesign& t) { t.model->RemoveNet(t.Net("n1")); },
         {"begin", "change U1:q U2:d", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tearing down and rebuilding the design gives this case a new core. GetModel then hands
        // out a new grid model and SetUp attaches a new recorder.
        TearDown();
        d = TestDesign();
        SetUp();
        // This discards the first-synchronisation announcement that SetUp produced.
        recorder->events.clear();
        c.edit(d);
        EXPECT_EQ(recorder->events, c.expected);
        ExpectMatchesFreshModel(*grid, d);
    }
}

TEST_F(GridModel, HidingAnExposedMemberRemovesItsGridPin) {
    // The expose happens in a batch of its own, so the grid pin exists before hiding is tested.
    d.model->ExposePin(d.Pin("U2", "psel"), true);
    ASSERT_NE(grid->GetGxPin(d.Pin("U2", "psel")), nullptr);
    recorder->events.clear();
    d.model->ExposePin(d.Pin("U2", "psel"), false);
    EXPECT_EQ(recorder->events, (Events{"begin", "remove U2:psel", "end"}));
    EXPECT_EQ(grid->GetGxPin(d.Pin("U2", "psel")), nullptr);
    ExpectMatchesFreshModel(*grid, d);
}

TEST_F(GridModel, EmptyBatchIsOnlyBeginAndEnd) {
    recorder->events.clear();
    // With nothing pending, processing still publishes an empty begin/end pair to every client.
    grid->ProcessAllEvents();
    EXPECT_EQ(recorder->events, (Events{"begin", "end"}));
}

TEST_F(GridModel, RemovedPinLeavesThePinMapAfterItsEvent) {
    // The test keeps only weak handles to the design pin and its grid pin, so after the removal
    // both can expire.
    auto q = d.Pin("U1", "q");
    std::weak_ptr<VxPinBase> weak = q;
    std::weak_ptr<GxPin> gx = grid->GetGxPin(q);
    // Dropping the test's own strong reference before the removal leaves the design and the grid
    // model as the only possible owners.
    q.reset();
    d.model->RemovePin(d.Pin("U1", "q"));
    // Looking up the expired weak key finds nothing, and the grid pin has no owner left, so the
    // map entry was dropped along with the event.
    EXPECT_EQ(grid->GetPinMap()->Find(weak), nullptr);
    EXPECT_TRUE(gx.expired());
}

// For each of the three stages in turn, one recorder's hook throws. Exactly one report must come
// from the publisher, and both recorders must hold the complete batch. The throwing recorder must
// therefore have logged the event, and delivery to the other client must continue.
TEST_F(GridModel, AThrowingClientIsReportedAndNeitherEndsTheProgramNorStarvesTheOthers) {
    const char* const kPublisher = "lib/publ/src/PublPublisher";
    for (const char* when : {"begin", "add", "end"}) {
        SCOPED_TRACE(when);
        GridRecorder other(grid);
        // The conditional picks which of the recorder's three hooks this stage's throwing function
        // replaces.
        const std::function<void()> fail = [] { throw std::runtime_error("client failed"); };
        (std::string(when) == "begin" ? recorder->onBegin
         : std::string(when) == "add" ? recorder->onAdd
                                      : recorder->onEnd) = fail;
        recorder->events.clear();
        {
            QelAssertionCapture capture;
            d.In("U1", std::string("x_") + when);  // a design batch of its own
            ASSERT_EQ(capture.Reports().size(), 1u);
            EXPECT_EQ(capture.Reports()[0].first, kPublisher);
        }
        const Events batch = {"begin", std::string("add U1:x_") + when, "end"};
        EXPECT_EQ(recorder->events, batch);
        EXPECT_EQ(other.events, batch);

        // The next batch opens and closes for everybody.
        recorder->onBegin = recorder->onAdd = recorder->onEnd = nullptr;
        recorder->events.clear();
        other.events.clear();
        // Renaming the pin just added opens a new batch. Both recorders must see it whole, which
        // shows that the earlier throw left no batch half open.
        d.model->RenamePin(d.Pin("U1", std::string("x_") + when), std::string("y_") + when);
        const Events next = {"begin", std::string("change U1:y_") + when, "end"};
        EXPECT_EQ(recorder->events, next);
        EXPECT_EQ(other.events, next);
    }
    ExpectMatchesFreshModel(*grid, d);
}

TEST_F(GridModel, APinAddedByAClientWhileItReceivesTheBatchGetsItsGridPin) {
    // A second model following the same design makes its first comparison; its client adds a
    // pin meanwhile.
    auto second = std::make_shared<DiRedoz>();
    // The second model is initialised but not yet synchronised, so its Syncronize call is its
    // first full comparison.
    second->SetEngineCore(d.core);
    second->Initialize();
    GridRecorder client(second);
    bool once = true;
    // std::exchange makes the hook add a pin only on its first call, so the add event does not
    // recurse without end.
    client.onAdd = [&] {
        if (std::exchange(once, false)) {
            d.In("U2", "late");
        }
    };
    second->Syncronize(true);
    EXPECT_NE(second->GetGxPin(d.Pin("U2", "late")), nullptr);
    ExpectMatchesFreshModel(*second, d);

    // The same during a design batch that runs the whole comparison (it removes a pin).
    once = true;
    // This time the pin is added while the fixture's model delivers a batch. The removal in that
    // batch forces the whole comparison, and the new pin must end up mapped and never be announced
    // as removed.
    recorder->onAdd = [&] {
        if (std::exchange(once, false)) {
            d.In("U1", "later");
        }
    };
    {
        VxUpdateBatch batch(*d.model);
        d.model->RemovePin(d.Pin("U2", "late"));
        d.In("U2", "trigger");
    }
    EXPECT_NE(grid->GetGxPin(d.Pin("U1", "later")), nullptr);
    ExpectMatchesFreshModel(*grid, d);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "remove U1:later"), 0);
}

TEST_F(GridModel, SyncFailureIsReportedAtItsOwnLine) {
    // A grid model without an engine core has no design to compare: reported, and the batch
    // still ends.
    auto orphan = std::make_shared<DiRedoz>();
    // Without an engine core the model has no design to read. Synchronising must report the
    // failure at the exact source position expected below, and still publish an empty batch.
    GridRecorder client(orphan);
    QelAssertionCapture capture;
    orphan->Syncronize(true);
    ASSERT_FALSE(capture.Reports().empty());
    EXPECT_EQ(capture.Reports().back(),
              (QelAssertionCapture::Report{"lib/diredoz/src/model/DiRedoz", 389}));
    EXPECT_EQ(client.events, (Events{"begin", "end"}));
}

TEST_F(GridModel, EnabledPinsPinSetsAndNetPins) {
    EXPECT_EQ(Names(*grid->GetEnabledPins()),
              "U1:clk U1:data[3:0] U1:data[7:0] U1:q U2:apb U2:d top:clk");
    // Hiding q's grid pin takes it out of the enabled pins while the grid pin stays mapped.
    grid->GetGxPin(d.Pin("U1", "q"))->SetVisible(false);
    EXPECT_EQ(Names(*grid->GetEnabledPins()),
              "U1:clk U1:data[3:0] U1:data[7:0] U2:apb U2:d top:clk");

    auto pins = std::make_shared<VxPinSet>();
    pins->insert(d.Pin("U1", "q"));
    pins->insert(d.Pin("U2", "d"));
    pins->insert(d.Pin("U2", "psel"));
    // psel has no grid pin and is left out. With the flag set, q, hidden above, is left out as
    // well.
    EXPECT_EQ(Names(*grid->GetPinSet(pins, false)), "U1:q U2:d");
    EXPECT_EQ(Names(*grid->GetPinSet(pins, true)), "U2:d");

    EXPECT_EQ(Names(*grid->GetPinsInNet(d.Net("n1"))), "U1:q U2:d");
    // A net pin without a grid pin is reported and skipped.
    d.model->Connect(d.Pin("U2", "psel"), d.Net("n1"));
    QelAssertionCapture capture;
    EXPECT_EQ(Names(*grid->GetPinsInNet(d.Net("n1"))), "U1:q U2:d");
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/model/DiRedoz", 567}}));
}

TEST_F(GridModel, ConstantPinsComeFromThePowerAndGroundInstances) {
    // With no power or ground instance, the constant-pin set holds a single null entry rather than
    // being empty, and there is no VCC pin.
    auto none = grid->GetConstPins();
    ASSERT_EQ(none->size(), 1u);
    EXPECT_EQ(*none->begin(), nullptr);
    EXPECT_EQ(grid->GetVccPin(), nullptr);

    recorder->events.clear();
    // Each add is a design batch of its own, so the two instances arrive in two begin/end pairs.
    d.model->AddVccInstance();
    d.model->AddGndInstance();
    EXPECT_EQ(recorder->events, (Events{"begin", "add VCC:Y", "end", "begin", "add GND:Y", "end"}));
    ASSERT_NE(grid->GetVccPin(), nullptr);
    EXPECT_TRUE(grid->GetVccPin()->IsVcc());
    EXPECT_TRUE(grid->GetGndPin()->IsGnd());
    EXPECT_EQ(Names(*grid->GetConstPins()), "GND:Y VCC:Y");
}

// The design is complete before GetModel, and no synchronisation follows, so the model knows no
// pin. Only the hand-published events below reach it. An add-pin event for the bus announces the
// bus alone, while an add-instance event brings the bus and its slice.
TEST(GridModelHandlers, BusBringsItsSlicesThroughInstancesButNotThroughItsOwnAddEvent) {
    TestDesign d;
    auto bus = d.Bus("U1", "data", "[7:0]", VxDirection::Output);
    d.Slice(bus, "[3:0]");
    auto grid = DiRedoz::GetModel(d.core);  // follows events from now on, knows no pin yet
    GridRecorder recorder(grid);
    auto publisher = d.core->GetPublisher();

    publisher->BeginUpdates("test");
    publisher->Publish(std::make_shared<VxAddPinEvent>(bus));
    publisher->EndUpdates("test");
    EXPECT_EQ(recorder.events, (Events{"begin", "add U1:data[7:0]", "end"}));

    recorder.events.clear();
    publisher->BeginUpdates("test");
    publisher->Publish(std::make_shared<VxAddInstanceEvent>(d.Inst("U1")));
    publisher->EndUpdates("test");
    EXPECT_EQ(recorder.events, (Events{"begin", "add U1:data[3:0] U1:data[7:0]", "end"}));
}

TEST(GridModelHandlers, PortEventsWithoutTheirTopPinAreReported) {
    TestDesign d;
    auto grid = DiRedoz::GetModel(d.core);
    GridRecorder recorder(grid);
    auto port = d.model->AddPort("p", VxDirection::Input);
    auto publisher = d.core->GetPublisher();
    // The publisher is fetched first. After the removal the port object stays alive through the
    // local handle, but it no longer has a top pin.
    d.model->RemovePort(port);  // the port object lives on, its top pin is gone
    recorder.events.clear();

    QelAssertionCapture capture;
    publisher->BeginUpdates("test");
    publisher->Publish(std::make_shared<VxAddPortEvent>(port));
    publisher->Publish(std::make_shared<VxRenamePortEvent>(port));
    publisher->Publish(std::make_shared<VxChangeTopLevelPortEvent>(port));
    publisher->EndUpdates("test");
    // Each of the three port events files one report at its own position and is otherwise ignored,
    // so the batch stays empty.
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/model/DiRedoz", 805},
                                          {"lib/diredoz/src/model/DiRedoz", 817},
                                          {"lib/diredoz/src/model/DiRedoz", 827}}));
    EXPECT_EQ(recorder.events, (Events{"begin", "end"}));
}

TEST(GridModelRegistry, TheCoreMakesOneModelThatFollowsItsPublisher) {
    TestDesign d;
    // GetModel must return the same model for the same core and register exactly one observer with
    // the core's publisher. Loading and saving fail for the name given.
    const std::size_t before = d.core->GetPublisher()->GetObserverCount();
    auto grid = DiRedoz::GetModel(d.core);
    EXPECT_EQ(DiRedoz::GetModel(d.core), grid);
    EXPECT_EQ(d.core->GetPublisher()->GetObserverCount(), before + 1);
    EXPECT_EQ(grid->GetVxModel(), d.model);
    EXPECT_FALSE(grid->Load("x"));
    EXPECT_FALSE(grid->Save("x"));
}

}  // namespace

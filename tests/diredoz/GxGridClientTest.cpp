// The editor-side grid client: what it feeds its layouts and what it tells its listeners.
#include "layout/GxGridClient.h"

#include "support/DesignBuilder.h"
#include "support/GridRecorder.h"
#include "support/LayoutFeeder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::AllBuckets;
using DiredozTest::Names;
using DiredozTest::TestDesign;
using Events = std::vector<std::string>;

/// Writes each event and batch it is told about as a short text.
class Recorder : public GxGridListener {
public:
    void OnGridEvent(EventKind kind, const GxPinSet* pins) override {
        static const char* const kNames[] = {"begin", "add", "remove", "change", "end"};
        events.push_back(std::string(kNames[kind]) + (pins ? " " + Names(*pins) : ""));
    }
    void OnGridBatch(const GxGridBatch& batch) override {
        events.push_back("batch +" + Names(*batch.added) + " -" + Names(*batch.removed) + " ~" +
                         Names(*batch.changed));
    }
    Events events;
};

/// U1.a and U2.b on n1, a power constant, and a grid model.
class GridClient : public testing::Test {
protected:
    void SetUp() override {
        d.Out("U1", "a", "n1");
        d.In("U2", "b", "n1");
        d.model->AddVccInstance();
        grid = DiRedoz::GetModel(d.core);
        grid->Syncronize(true);
    }
    /// A layout of the kind fed afresh with the grid's pins.
    std::shared_ptr<GxLayout> Fresh(bool net) {
        auto layout = net ? GxLayout::GetDefaultNetLayout(grid, false)
                          : GxLayout::GetDefaultInstanceLayout(grid, false);
        GxGridClient::FeedAdded(*layout, grid->GetEnabledPins());
        return layout;
    }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
};

TEST_F(GridClient, FeedsItsLayoutsByTheirConstantPinRuleAndTellsEachBatch) {
    GxGridClient client(grid);
    auto net = GxLayout::GetDefaultNetLayout(grid, false);
    auto instance = GxLayout::GetDefaultInstanceLayout(grid, false);
    client.AddLayout(net, true);
    client.AddLayout(instance, true);
    client.AddLayout(net, true);  // followed already: neither fed again nor listed twice
    EXPECT_EQ(client.GetLayouts().size(), 2u);
    EXPECT_EQ(Names(*net->GetLeftPins()), "U1:a U2:b VCC:Y") << "the net rows keep the constant";
    EXPECT_EQ(Names(*instance->GetLeftPins()), "U1:a U2:b");
    Recorder recorder;
    client.AddListener(&recorder);

    {
        VxUpdateBatch batch(*d.model);
        d.In("U2", "c", "n1");
        d.model->RenamePin(d.Pin("U1", "a"), "q");
        d.model->RemovePin(d.Pin("U2", "b"));
    }
    EXPECT_EQ(recorder.events, (Events{"begin", "add U2:c", "remove U2:b", "change U1:q U2:c",
                                       "end", "batch +U2:c -U2:b ~U1:q U2:c"}));
    for (const auto& layout : {net, instance}) {
        EXPECT_EQ(AllBuckets(*layout), AllBuckets(*Fresh(layout->IsNetView())));
        EXPECT_EQ(layout->Check(), "");
    }

    // A layout no longer followed is left as it was.
    EXPECT_TRUE(client.RemoveLayout(instance));
    EXPECT_FALSE(client.RemoveLayout(instance));
    const std::string before = AllBuckets(*instance);
    d.In("U1", "d", "n1");
    EXPECT_EQ(AllBuckets(*instance), before);
    EXPECT_EQ(AllBuckets(*net), AllBuckets(*Fresh(true)));

    // Listeners that leave are not told any more; the client leaves the model with its life.
    client.RemoveListener(&recorder);
    recorder.events.clear();
    d.In("U1", "e");
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(GridClient, HoldsBackABusConnectedOnlyThroughItsSlicesWhileThatLasts) {
    auto bus = d.Bus("U3", "d", "[3:0]", VxDirection::Input);
    auto low = d.Slice(bus, "[1:0]", "n1");
    grid->Syncronize(true);
    GxGridClient client(grid);
    auto net = GxLayout::GetDefaultNetLayout(grid, false);
    client.AddLayout(net, true);
    const auto busPin = grid->GetGxPin(bus);
    const auto slicePin = grid->GetGxPin(low);
    ASSERT_TRUE(busPin && slicePin);
    const auto shows = [&](const std::shared_ptr<GxPin>& pin) {
        return net->GetLeftPins()->contains(pin) && net->GetTopPins()->contains(pin);
    };
    EXPECT_TRUE(shows(busPin)) << "off by default: the grid shows every pin";

    client.SetBusesThroughSlices(true);
    EXPECT_FALSE(shows(busPin));
    EXPECT_FALSE(busPin->IsEnabledByDefault()) << "a reset must not bring it back";
    EXPECT_TRUE(shows(slicePin));
    EXPECT_EQ(client.GetBusesHeldBack().size(), 1u);
    EXPECT_EQ(AllBuckets(*net), AllBuckets(*Fresh(true)));

    // Edits that change what the bus's connections say: a net of its own lets it go, losing
    // that net holds it back again, and losing the last connected slice lets it go for good.
    struct Step {
        const char* what;
        std::function<void()> edit;
        bool shown;
    };
    const Step steps[] = {
        {"the bus gets a net of its own", [&] { d.model->Connect(bus, d.Net("n2")); }, true},
        {"the bus leaves its net", [&] { d.model->Disconnect(bus); }, false},
        {"the slice leaves its net", [&] { d.model->Disconnect(low); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        {
            VxUpdateBatch batch(*d.model);
            step.edit();
        }
        EXPECT_EQ(shows(busPin), step.shown);
        EXPECT_EQ(busPin->IsVisible(), step.shown);
        EXPECT_EQ(client.GetBusesHeldBack().size(), step.shown ? 0u : 1u);
        EXPECT_EQ(AllBuckets(*net), AllBuckets(*Fresh(true)));
        EXPECT_EQ(net->Check(), "");
    }

    // Held back again, then the rule is turned off: the bus is visible and fed once more.
    d.model->Connect(low, d.Net("n1"));
    ASSERT_FALSE(shows(busPin));
    client.SetBusesThroughSlices(false);
    EXPECT_TRUE(shows(busPin));
    EXPECT_TRUE(busPin->IsVisible());
    EXPECT_TRUE(client.GetBusesHeldBack().empty());

    // A held-back bus that leaves the design leaves the held set with it.
    client.SetBusesThroughSlices(true);
    ASSERT_EQ(client.GetBusesHeldBack().size(), 1u);
    d.model->RemovePin(bus);
    EXPECT_TRUE(client.GetBusesHeldBack().empty());
    EXPECT_EQ(AllBuckets(*net), AllBuckets(*Fresh(true)));
}

}  // namespace

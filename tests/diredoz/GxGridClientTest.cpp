// The editor-side grid client: what it feeds its layouts and what it tells its listeners.
#include "layout/GxGridClient.h"

#include "support/DesignBuilder.h"
#include "support/GridRecorder.h"
#include "support/LayoutFeeder.h"

#include <gtest/gtest.h>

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

}  // namespace

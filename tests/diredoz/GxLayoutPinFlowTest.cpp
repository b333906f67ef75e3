// The flow of pins through a layout: axis sets, what each field is told, the enabled and
// constant pins, and layouts that follow the grid events equal layouts fed afresh.
#include "filter/GxFilter.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/LayoutFeeder.h"
#include "support/RandomEdits.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::AllBuckets;
using DiredozTest::Buckets;
using DiredozTest::Names;
using DiredozTest::TestDesign;

/// U1.a and U2.b on n1, U2.c on n2, a grid model with all of them, and a net layout.
class PinFlow : public testing::Test {
protected:
    void SetUp() override {
        d.Out("U1", "a", "n1");
        d.In("U2", "b", "n1");
        d.In("U2", "c", "n2");
        grid = DiRedoz::GetModel(d.core);
        grid->Syncronize(true);
        layout = GxLayout::GetDefaultNetLayout(grid, false);
    }
    std::shared_ptr<GxPin> Pin(const char* inst, const char* name) {
        return grid->GetGxPin(d.Pin(inst, name));
    }
    std::shared_ptr<GxPinSet> Set(std::initializer_list<std::shared_ptr<GxPin>> pins) {
        return std::make_shared<GxPinSet>(pins.begin(), pins.end());
    }
    std::string NetBuckets() { return Buckets(layout->GetHorizontalFields()->at(0)); }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
    std::shared_ptr<GxLayout> layout;
};

TEST_F(PinFlow, EmptyBatchesTellNobodyAndMakeNothing) {
    auto empty = std::make_shared<GxPinSet>();
    layout->AddTopPins(empty);
    layout->ChangeTopPins(empty);
    layout->ShowTopPins(empty);
    EXPECT_TRUE(layout->GetTopInstanceFieldMap()->empty());
    layout->AddLeftPins(empty);
    EXPECT_EQ(NetBuckets(), "");
    EXPECT_TRUE(layout->GetLeftPins()->empty());
}

TEST_F(PinFlow, AddRemoveShowHideAndChangeOnTheLeftAxis) {
    auto a = Pin("U1", "a"), b = Pin("U2", "b"), c = Pin("U2", "c");
    layout->AddLeftPins(Set({a, b, c}));
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U1:a U2:b] n2[U2:c|U2:c]");
    EXPECT_EQ(layout->GetLeftPins()->size(), 3u);

    layout->HideLeftPins(Set({a}));
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U2:b] n2[U2:c|U2:c]");
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U2:b U2:c");
    layout->HideLeftPins(Set({a}));  // no longer shown: nobody is told
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U2:b U2:c");

    layout->ShowLeftPins(Set({a, b}));
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U1:a U2:b] n2[U2:c|U2:c]");

    layout->RemoveLeftPins(Set({c}));
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U1:a U2:b]");
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U1:a U2:b");
    layout->RemoveLeftPins(Set({c}));  // not on the axis: the set stays as it is
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U1:a U2:b");

    d.model->RenameNet(d.Net("n1"), "data");
    layout->ChangeLeftPins(Set({a, b}));
    EXPECT_EQ(NetBuckets(), "data[U1:a U2:b|U1:a U2:b]");
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U1:a U2:b");
}

TEST_F(PinFlow, ABatchThatIsABucketsOwnSetOrTheAxisActsAsACopy) {
    auto a = Pin("U1", "a"), b = Pin("U2", "b"), c = Pin("U2", "c");
    layout->AddLeftPins(Set({a, b, c}));
    const auto n1 = layout->GetHorizontalFields()->at(0)->GetFilter()->GetValueMap()->GetFV("n1");
    ASSERT_NE(n1, nullptr);
    layout->HideLeftPins(n1->GetShowPins());
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|] n2[U2:c|U2:c]");
    layout->ShowLeftPins(n1->GetRefPins());
    layout->RemoveLeftPins(n1->GetRefPins());
    EXPECT_EQ(NetBuckets(), "n2[U2:c|U2:c]");
    EXPECT_EQ(Buckets(layout->GetHorizontalFields()->at(1)), "(Scalar)[U2:c|U2:c]")
        << "every field got the whole batch";
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U2:c");

    layout->AddLeftPins(Set({a, b}));
    layout->RemoveLeftPins(layout->GetLeftPins());
    EXPECT_EQ(NetBuckets(), "");
    EXPECT_TRUE(layout->GetLeftPins()->empty());
}

TEST_F(PinFlow, AChangedPinTheFieldsNeverSawJoinsTheAxisShown) {
    // A pin can first reach a layout as a change (a constant pin renamed, say, stops being a
    // constant): the fields take it in shown, so the axis must hold it too, or the hidden-pin
    // text would list it as hidden.
    auto a = Pin("U1", "a"), b = Pin("U2", "b"), c = Pin("U2", "c");
    layout->AddLeftPins(Set({a, b}));
    layout->HideLeftPins(Set({b}));
    layout->ChangeLeftPins(Set({b, c}));
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U1:a] n2[U2:c|U2:c]");
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U1:a U2:c") << "b stays hidden, c is shown";
    EXPECT_EQ(layout->Check(), "");
}

TEST_F(PinFlow, SelfChecksNameTheFirstDifference) {
    auto a = Pin("U1", "a"), b = Pin("U2", "b"), c = Pin("U2", "c");
    layout->AddLeftPins(Set({a, b}));
    layout->AddTopPins(Set({a, b}));
    EXPECT_EQ(layout->Check(), "");
    EXPECT_EQ(grid->Check(), "");

    // A bucket that holds a pin its filter's pin map does not know.
    const auto filter = layout->GetHorizontalFields()->at(0)->GetFilter();
    filter->GetValueMap()->GetFV("n1")->GetRefPins()->insert(c);
    EXPECT_EQ(filter->Check(), "bucket \"n1\" holds a pin that the pin map puts elsewhere");
    EXPECT_EQ(layout->Check(),
              "left field Net: bucket \"n1\" holds a pin that the pin map puts elsewhere");
    filter->GetValueMap()->GetFV("n1")->GetRefPins()->Remove(c);

    // An axis set that the fields do not follow.
    layout->GetTopPins()->insert(c);
    EXPECT_EQ(layout->Check(), "top field Instance: shows 2 pins, the axis 3");
    layout->GetTopPins()->Remove(c);
    EXPECT_EQ(layout->Check(), "");

    // A grid model that lost a grid pin.
    grid->GetPinMap()->Remove(d.Pin("U2", "c"));
    EXPECT_EQ(grid->Check(), "the pin map holds 2 grid pins for 3 known pins");
}

TEST_F(PinFlow, TheTopAxisGroupsByInstanceFromItsDefaultArray) {
    auto a = Pin("U1", "a"), b = Pin("U2", "b"), c = Pin("U2", "c");
    layout->AddTopPins(Set({a, b, c}));
    ASSERT_EQ(layout->GetTopInstanceFieldMap()->count(""), 1u);
    EXPECT_EQ(Buckets(layout->GetInstanceFields("")->at(0)),
              "U1[U1:a|U1:a] U2[U2:b U2:c|U2:b U2:c]");
    layout->ChangeTopPins(Set({a}));
    EXPECT_EQ(layout->GetTopPins()->size(), 3u);
    layout->HideTopPins(Set({b}));
    EXPECT_EQ(Names(*layout->GetTopPins()), "U1:a U2:c");
    layout->ResetTopPins();
    EXPECT_EQ(Names(*layout->GetTopPins()), "U1:a U2:b U2:c");
    EXPECT_EQ(Buckets(layout->GetInstanceFields("")->at(0)),
              "U1[U1:a|U1:a] U2[U2:b U2:c|U2:b U2:c]");
}

TEST_F(PinFlow, ResetShowsAgainOnlyTheMissingEnabledPins) {
    auto a = Pin("U1", "a"), b = Pin("U2", "b");
    layout->AddLeftPins(Set({a, b}));
    layout->HideLeftPins(Set({a}));
    layout->ResetLeftPins();  // a comes back; c was never added and is shown now too
    EXPECT_EQ(Names(*layout->GetLeftPins()), "U1:a U2:b U2:c");
    EXPECT_EQ(NetBuckets(), "n1[U1:a U2:b|U1:a U2:b] n2[U2:c|U2:c]");
}

TEST_F(PinFlow, ConstantPinsAreEnabledOnlyInANetRowLayout) {
    d.model->AddVccInstance();
    d.model->AddGndInstance();
    auto instanceLayout = GxLayout::GetDefaultInstanceLayout(grid, false);

    EXPECT_EQ(Names(*layout->GetEnabledPins()), "GND:Y U1:a U2:b U2:c VCC:Y");
    EXPECT_EQ(Names(*instanceLayout->GetEnabledPins()), "U1:a U2:b U2:c");

    auto all = grid->GetEnabledPins();
    EXPECT_EQ(layout->RemoveConstPins(all), all);
    auto without = instanceLayout->RemoveConstPins(all);
    EXPECT_NE(without, all);
    EXPECT_EQ(Names(*without), "U1:a U2:b U2:c");
    EXPECT_EQ(all->size(), 5u);
}

TEST(LayoutModel, AGoneModelIsReported) {
    std::shared_ptr<GxLayout> layout;
    {
        TestDesign d;
        layout = GxLayout::GetDefaultNetLayout(DiRedoz::GetModel(d.core), false);
    }
    QelAssertionCapture capture;
    EXPECT_EQ(layout->GetDiRedoz(), nullptr);
    EXPECT_EQ(layout->GetVxModel(), nullptr);
    EXPECT_TRUE(layout->GetEnabledPins()->empty());
    EXPECT_EQ(capture.Reports(),
              (std::vector<QelAssertionCapture::Report>{{"lib/diredoz/src/layout/GxLayout", 881},
                                                        {"lib/diredoz/src/layout/GxLayout", 881},
                                                        {"lib/diredoz/src/layout/GxLayout", 881}}));
}

RC_GTEST_PROP(LayoutProperty, LayoutsFollowingTheGridEqualLayoutsFedAfresh,
              (const std::vector<std::vector<DiredozTest::Edit>>& batches)) {
    TestDesign d;
    d.Out("U1", "q", "n1");
    d.In("U2", "d", "n1");
    d.Bus("U1", "data", "[3:0]", VxDirection::Output, "bus");
    d.Port("clk", VxDirection::Input, "clk");
    d.model->AddVccInstance();
    auto grid = DiRedoz::GetModel(d.core);
    auto net = GxLayout::GetDefaultNetLayout(grid, true);
    auto instance = GxLayout::GetDefaultInstanceLayout(grid, false);
    DiredozTest::LayoutFeeder feeder(grid, {net, instance});
    grid->Syncronize(true);
    DiredozTest::Editor editor(d);

    bool ascending = false;
    for (const auto& batch : batches) {
        {
            VxUpdateBatch open(*d.model);
            for (const auto& edit : batch) {
                editor.Apply(edit);
            }
        }
        for (const auto& followed : {net, instance}) {
            auto fresh = followed->IsNetView() ? GxLayout::GetDefaultNetLayout(grid, true)
                                               : GxLayout::GetDefaultInstanceLayout(grid, false);
            auto pins = fresh->RemoveConstPins(grid->GetEnabledPins());
            fresh->AddLeftPins(pins);
            fresh->AddTopPins(pins);
            RC_ASSERT(followed->Check() == "");
            RC_ASSERT(AllBuckets(*followed) == AllBuckets(*fresh));
            // The display order is numbered densely after every batch, and sorting both sides
            // the same way gives the same sequences. The followed layout stays sorted, so the
            // next batch files its buckets into a sorted sequence, ascending or descending.
            RC_ASSERT(DiredozTest::UnnumberedField(*followed) == "");
            DiredozTest::SortAxes(*followed, ascending);
            DiredozTest::SortAxes(*fresh, ascending);
            RC_ASSERT(DiredozTest::Sequences(*followed) == DiredozTest::Sequences(*fresh));
        }
        ascending = !ascending;
    }
}

}  // namespace

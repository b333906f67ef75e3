// Members of bus pins and whether two pins could be connected or are linked.
#include "model/GxPin.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::TestDesign;

TEST(GxPinMembers, BusPinsHaveSlicesAndBitsOtherPinsNone) {
    TestDesign d;
    auto bus = d.Bus("U1", "data", "[3:0]", VxDirection::Output);
    auto gx = std::make_shared<GxPin>(bus);
    // GetMembers(false) answers slices only, and a fresh bus has none. GetMembers(true) adds the
    // single bits, which gives four for [3:0].
    EXPECT_TRUE(gx->GetMembers(false)->empty());
    EXPECT_EQ(gx->GetMembers(true)->size(), 4u);

    auto low = d.Slice(bus, "[1:0]");
    auto slices = gx->GetMembers(false);  // takes the members again
    ASSERT_EQ(slices->size(), 1u);
    EXPECT_TRUE(slices->contains(low));
    // With bits included the count is slices plus bits: 1 + 4 = 5.
    EXPECT_EQ(gx->GetMembers(true)->size(), 5u);

    auto scalar = std::make_shared<GxPin>(d.In("U1", "a"));
    EXPECT_TRUE(scalar->GetMembers(false)->empty());
    EXPECT_TRUE(scalar->GetMembers(true)->empty());

    // The visitor works on the design pin directly and splits its members into a slice range and a
    // scalar range, whose lengths are checked here.
    GetSlicesVisitor slicesOfBus(bus);
    EXPECT_TRUE(slicesOfBus.IsBus());
    EXPECT_EQ(slicesOfBus.SlicesEnd() - slicesOfBus.SlicesBegin(), 1);
    EXPECT_EQ(slicesOfBus.ScalarsEnd() - slicesOfBus.ScalarsBegin(), 4);
    // A slice and a scalar are not buses, even though the slice comes from one.
    EXPECT_FALSE(GetSlicesVisitor(low).IsBus());
    EXPECT_FALSE(GetSlicesVisitor(d.Pin("U1", "a")).IsBus());
}

TEST(GxPinMembers, EachPinKeepsItsOwnSliceSetAndResetRefreshesIt) {
    TestDesign d;
    auto a = std::make_shared<GxPin>(d.In("U1", "a"));
    auto b = std::make_shared<GxPin>(d.In("U1", "b"));
    auto ofA = a->GetMembers(false);
    // GetMembers hands back the same set object on every call, not a new one.
    EXPECT_EQ(a->GetMembers(false), ofA);  // the pin's own set, every time
    ofA->insert(d.In("U1", "c"));
    // Inserting into a's set leaves b's untouched: each pin owns its own set.
    EXPECT_TRUE(b->GetMembers(false)->empty());

    auto bus = d.Bus("U1", "data", "[3:0]", VxDirection::Output);
    auto gx = std::make_shared<GxPin>(bus);
    auto held = gx->GetMembers(false);
    auto low = d.Slice(bus, "[1:0]");
    // The held set is filled only when members are taken, so adding a slice to the design alone
    // leaves it empty.
    EXPECT_TRUE(held->empty());
    gx->Reset();  // the grid model's refresh before it publishes a change
    // Reset refills the pin's one set in place, so the pointer taken earlier now sees the slice.
    EXPECT_TRUE(held->contains(low));
}

TEST(GxPinCompatible, DirectionsWidthsAndKindsDecide) {
    TestDesign d;
    auto out1 = std::make_shared<GxPin>(d.Out("U1", "o1"));
    auto out2 = std::make_shared<GxPin>(d.Out("U2", "o2"));
    auto in1 = std::make_shared<GxPin>(d.In("U3", "i1"));
    auto io1 = std::make_shared<GxPin>(d.Scalar("U4", "io1", VxDirection::Bidirectional));
    auto io2 = std::make_shared<GxPin>(d.Scalar("U5", "io2", VxDirection::Bidirectional));
    auto bus8 = std::make_shared<GxPin>(d.Bus("U6", "b", "[7:0]", VxDirection::Input));
    auto bus8out = std::make_shared<GxPin>(d.Bus("U7", "b", "[0:7]", VxDirection::Output));
    auto group = std::make_shared<GxPin>(d.model->AddGroupPin(
        d.Inst("U8"), "g", {d.model->AddScalarPin(d.Inst("U8"), "x", VxDirection::Output)}));
    auto master = std::make_shared<GxPin>(
        d.model->AddBusInterface(d.Inst("U9"), "m", "AXI", VxBusIfcPin::Master, {}));
    auto slave = std::make_shared<GxPin>(
        d.model->AddBusInterface(d.Inst("U10"), "s", "AXI", VxBusIfcPin::Slave, {}));

    // Each case names the pair, whether direction is to be ignored, and the expected answer.
    const struct {
        const char* name;
        std::shared_ptr<GxPin> a, b;
        bool directionFree;
        bool expected;
    } cases[] = {
        {"two drivers", out1, out2, false, false},
        {"two drivers, direction free", out1, out2, true, true},
        {"driver and load", out1, in1, false, true},
        {"load and driver", in1, out1, false, true},
        {"two bidirectional", io1, io2, false, true},
        {"widths differ", out1, bus8, false, false},
        {"widths differ, direction free", out1, bus8, true, false},
        {"buses of equal width", bus8, bus8out, false, true},
        {"group", group, out1, true, false},
        {"interfaces of opposite modes", master, slave, false, true},
        {"interface and scalar", master, out1, false, false},
        {"interfaces of one mode", master, master, false, false},
        {"no other pin", out1, nullptr, true, false},
    };
    // The table shows these rules. Ignoring direction lets two drivers match but never pins of
    // different widths. [7:0] and [0:7] match because both are 8 wide. A group pin never matches.
    // Bus interfaces match only another interface of the opposite mode. A null partner is always
    // false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compatibility is asked of a with b only; the "load and driver" row checks that the
        // answer holds with the pair swapped.
        EXPECT_EQ(c.a->IsCompatible(c.b, c.directionFree), c.expected);
    }
}

TEST(GxPinLinked, DifferentPinsOnTheSameNet) {
    TestDesign d;
    auto a = std::make_shared<GxPin>(d.Out("U1", "a", "n1"));
    auto b = std::make_shared<GxPin>(d.In("U2", "b", "n1"));
    auto c = std::make_shared<GxPin>(d.In("U3", "c", "n2"));
    auto open = std::make_shared<GxPin>(d.In("U4", "open"));
    auto openToo = std::make_shared<GxPin>(d.In("U5", "open"));
    // Linked needs two different pins on one net. A pin is not linked to itself, and two
    // unconnected pins are not linked even though neither has a net.
    EXPECT_TRUE(a->IsLinked(b));
    EXPECT_FALSE(a->IsLinked(a));
    EXPECT_FALSE(a->IsLinked(c));
    EXPECT_FALSE(open->IsLinked(openToo));
    EXPECT_FALSE(a->IsLinked(nullptr));
}

}  // namespace

// Tests of what pins, instances and nets answer about themselves in a small design.
#include "SampleDesign.h"

#include <gtest/gtest.h>

namespace {

using namespace DiredozTest;

// Locks each weak pointer that GetPins answers and takes its PinLabel, keeping the list's order,
// so a test can compare a whole pin list against one vector literal.
std::vector<std::string> Labels(const std::vector<std::weak_ptr<VxPinBase>>& pins) {
    std::vector<std::string> labels;
    for (const auto& pin : pins) {
        labels.push_back(PinLabel(*pin.lock()));
    }
    return labels;
}

// Names every bit through GetName(false), the form in which the bus and slice expectations below
// are written, in the order the member list holds them.
std::vector<std::string> Names(const VxBusPinBase::ScalarMembers& bits) {
    std::vector<std::string> names;
    for (const auto& bit : bits) {
        names.push_back(bit->GetName(false));
    }
    return names;
}

// The cases show that a pin drives when its signal goes into the design. An instance output or
// inout drives, and so does a top-level input or inout, whose signal enters from outside. A
// top-level output only receives, and an unknown direction never drives. Bits and slices of an
// output bus drive like the bus.
TEST(VxPinQueries, IsDriverFollowsDirectionAndSide) {
    SampleDesign s;
    auto inout = s.d.Scalar("U1", "io", VxDirection::Bidirectional);
    auto open = s.d.Scalar("U1", "nc", VxDirection::Unknown);
    auto topInout = s.d.Port("pad", VxDirection::Bidirectional);
    struct Case {
        const char* what;
        std::shared_ptr<VxPinBase> pin;
        bool driver;
    };
    const Case cases[] = {
        {"instance input", s.a, false},
        {"instance output", s.y, true},
        {"instance inout", inout, true},
        {"instance unknown", open, false},
        {"top-level input", s.clk, true},
        {"top-level output", s.data, false},
        {"top-level inout", topInout, true},
        {"slice of an output bus", s.slice, true},
        {"bit of an output bus", s.bus->GetScalarMembers().front(), true},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case's name on any failure inside this iteration, since the loop
        // body alone would not tell which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pin->IsDriver(), c.driver);
    }
}

TEST(VxPinQueries, TopLevelAndConstantPins) {
    SampleDesign s;
    // The constant instances answer their output through FindPinByName, a weak pointer, locked
    // here so the case table can hold shared pointers.
    auto vcc = s.d.model->AddVccInstance()->FindPinByName("Y").lock();
    auto gnd = s.d.model->AddGndInstance()->FindPinByName("Y").lock();
    // static_pointer_cast does not check the type, so this line relies on the sample's data port
    // being a bus; the slice [0:0] takes one bit of it.
    auto dataSlice = s.d.model->AddSlice(std::static_pointer_cast<VxBusPin>(s.data), {0, 0});
    struct Case {
        const char* what;
        std::shared_ptr<VxPinBase> pin;
        bool topLevel;
        bool isVcc;
        bool isGnd;
    };
    // A slice counts as top-level when its bus is a port, and each constant output is neither
    // top-level nor the other constant.
    const Case cases[] = {
        {"instance pin", s.a, false, false, false},
        {"port pin", s.clk, true, false, false},
        {"slice of a port bus", dataSlice, true, false, false},
        {"power output", vcc, false, true, false},
        {"ground output", gnd, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pin->IsTopLevel(), c.topLevel);
        EXPECT_EQ(c.pin->IsVcc(), c.isVcc);
        EXPECT_EQ(c.pin->IsGnd(), c.isGnd);
    }
    // The expected names show the constant instances are named VCC and GND, and their pin Y is an
    // output.
    EXPECT_EQ(vcc->GetDirection(), VxDirection::Output);
    EXPECT_EQ(vcc->GetName(false), "VCC/Y");
    EXPECT_EQ(gnd->GetName(false), "GND/Y");
}

// A pin whose instance was removed keeps only an expired weak link to it. Its name loses the
// instance prefix, and it reads as neither top-level nor a driver.
TEST(VxPinQueries, PinOfAGoneInstanceKeepsItsOwnName) {
    TestDesign d;
    auto pin = d.In("U9", "p");
    d.model->RemoveInstance(d.Inst("U9"));
    EXPECT_TRUE(pin->GetInstance().expired());
    EXPECT_EQ(pin->GetName(false), "p");
    EXPECT_FALSE(pin->IsTopLevel());
    EXPECT_FALSE(pin->IsDriver());
}

// The expected names show that bit indices come from the range argument, not from the brackets in
// the pin's name: q[7:0] with range [3:0] yields q[3] to q[0], and the slice is named plain U1/q.
TEST(VxPinQueries, BusBitsAndSlicesAreNamedAfterTheBus) {
    TestDesign d;
    auto down = d.Bus("U1", "q[7:0]", "[3:0]", VxDirection::Output);
    auto up = d.Bus("U1", "r", "[0:2]", VxDirection::Input);
    auto slice = d.Slice(down, "[2:1]");
    auto reversed = d.Slice(down, "[0:1]");

    // Bits are listed from the range's first bound to its second, so a descending range gives 3,
    // 2, 1, 0 and an ascending one gives 0, 1, 2.
    EXPECT_EQ(Names(down->GetScalarMembers()),
              (std::vector<std::string>{"U1/q[3]", "U1/q[2]", "U1/q[1]", "U1/q[0]"}));
    EXPECT_EQ(Names(up->GetScalarMembers()),
              (std::vector<std::string>{"U1/r[0]", "U1/r[1]", "U1/r[2]"}));
    EXPECT_EQ(slice->GetName(false), "U1/q");
    EXPECT_EQ(slice->GetBus().lock(), down);
    EXPECT_EQ(slice->GetSize(), 2);
    // Slice [2:1] of the [3:0] bus holds two bits, q[2] and q[1], which sit at positions 1 and 2
    // of the bus's list. Slice [0:1] lists its bits in its own ascending order.
    EXPECT_EQ(Names(slice->GetScalarMembers()), (std::vector<std::string>{"U1/q[2]", "U1/q[1]"}));
    EXPECT_EQ(Names(reversed->GetScalarMembers()),
              (std::vector<std::string>{"U1/q[0]", "U1/q[1]"}));
    // A slice shares the bus's bits rather than copying them.
    EXPECT_EQ(slice->GetScalarMembers().front(), down->GetScalarMembers()[1]);

    // A bit reaches its bus through a weak pointer and answers the bus's direction and instance.
    const auto& bit = up->GetScalarMembers().front();
    EXPECT_TRUE(bit->IsBusBit());
    EXPECT_EQ(bit->GetBus().lock(), up);
    EXPECT_EQ(bit->GetDirection(), VxDirection::Input);
    EXPECT_EQ(bit->GetInstance().lock(), d.Inst("U1"));
    EXPECT_FALSE(d.In("U1", "s")->IsBusBit());

    // Changing the bus's direction through the model is seen at once by its slice and by its last
    // bit.
    d.model->SetDirection(down, VxDirection::Bidirectional);
    EXPECT_EQ(slice->GetDirection(), VxDirection::Bidirectional);
    EXPECT_EQ(down->GetScalarMembers().back()->GetDirection(), VxDirection::Bidirectional);
}

// Without parts, GetPins lists the seven pins of U1 in the order they were added. With parts, each
// bus is followed by its slices and then its bits, so d[3:0] is followed by d[1:0] and then d[3]
// through d[0].
TEST(VxPinQueries, GetPinsListsOwnPinsAndOptionallyTheirParts) {
    SampleDesign s;
    EXPECT_EQ(Labels(s.u1->GetPins(false)),
              (std::vector<std::string>{"a", "y", "d[3:0]", "g", "bi", "m0", "m1[1:0]"}));
    EXPECT_EQ(s.u1->GetNumberOfPins(), 7u);
    EXPECT_EQ(Labels(s.u1->GetPins(true)),
              (std::vector<std::string>{"a", "y", "d[3:0]", "d[1:0]", "d[3]", "d[2]", "d[1]",
                                        "d[0]", "g", "bi", "m0", "m1[1:0]", "m1[1]", "m1[0]"}));
    // FindPinByName finds only pins in the first list, so a bit name such as d[3] is not found.
    // The lookup is case-sensitive, so A misses a.
    EXPECT_EQ(s.u1->FindPinByName("m1").lock(), s.d.Pin("U1", "m1"));
    EXPECT_TRUE(s.u1->FindPinByName("d[3]").expired());
    EXPECT_TRUE(s.u1->FindPinByName("A").expired());
}

// The instance list holds U1, U2 and the added GND in creation order but not the top instance,
// which the manager answers separately.
TEST(VxPinQueries, InstanceManagerKnowsEveryInstance) {
    SampleDesign s;
    auto gnd = s.d.model->AddGndInstance();
    auto mgr = s.d.model->GetIInstanceMgr();
    auto range = mgr->GetInstances();
    std::vector<std::string> names;
    for (auto it = range.first; it != range.second; ++it) {
        names.push_back((*it)->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"U1", "U2", "GND"}));
    EXPECT_EQ(mgr->GetTopInstance()->GetName(), "top");
    EXPECT_TRUE(mgr->GetTopInstance()->IsTop());
    EXPECT_EQ(mgr->FindInstance("top"), mgr->GetTopInstance());
    EXPECT_EQ(mgr->FindInstance("GND"), gnd);
    EXPECT_EQ(gnd->GetKind(), VxInstance::Gnd);
    EXPECT_EQ(mgr->GetGndInstance(), gnd);
    // No VCC instance was added, so the manager answers null for it. FindInstance is
    // case-sensitive, so u1 does not find U1.
    EXPECT_EQ(mgr->GetVccInstance(), nullptr);
    EXPECT_EQ(mgr->FindInstance("u1"), nullptr);
}

// The expectations show that a removal closes the gap, a rename keeps an instance's place, and a
// new instance goes to the end. d.Inst makes the instance when the name is new and answers the
// existing one otherwise.
TEST(VxPinQueries, InstanceListKeepsItsOrderThroughRemovalsAndRenames) {
    TestDesign d;
    for (const char* name : {"A", "B", "C", "D"}) {
        d.Inst(name);
    }
    auto mgr = d.model->GetIInstanceMgr();
    // The lambda takes a fresh range on each call, after each round of changes, instead of holding
    // one across them.
    auto names = [&mgr] {
        std::vector<std::string> result;
        auto range = mgr->GetInstances();
        for (auto it = range.first; it != range.second; ++it) {
            result.push_back((*it)->GetName());
        }
        return result;
    };
    d.model->RemoveInstance(d.Inst("B"));
    d.model->RenameInstance(d.Inst("C"), "C2");
    d.Inst("E");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C2", "D", "E"}));
    d.model->RemoveInstance(d.Inst("C2"));
    d.model->RemoveInstance(d.Inst("A"));
    // E takes the name B, freed by the removal above, and keeps E's place after D.
    d.model->RenameInstance(d.Inst("E"), "B");
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "B"}));
    d.model->RemoveInstance(d.Inst("D"));
    EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(mgr->FindInstance("A"), nullptr);
}

// Sizes count bits: the new group holds the four-bit bus, the two-bit slice and the scalar a, so
// its size is 4 + 2 + 1 = 7.
TEST(VxPinQueries, GroupAndInterfaceSizesCountLiveMembers) {
    SampleDesign s;
    EXPECT_EQ(s.group->GetSize(), 2);
    EXPECT_EQ(s.group->GetGroupName(), "g");
    EXPECT_EQ(s.busInterface->GetSize(), 3);
    EXPECT_EQ(s.busInterface->GetGroupName(), "bi");
    EXPECT_EQ(s.a->GetGroupName(), "");
    auto wide = s.d.model->AddGroupPin(s.u1, "wide", {s.bus, s.slice, s.a});
    EXPECT_EQ(wide->GetSize(), 7);

    // Members are held weakly: a removed pin stops counting once nothing holds it.
    s.d.model->RemovePin(s.a);
    s.a.reset();
    // With a gone, the group g drops from 2 to 1 and the wide group drops from 7 to 6.
    EXPECT_EQ(s.group->GetSize(), 1);
    EXPECT_EQ(wide->GetSize(), 6);
    // The interface held m0 and the two bits of m1, 3 in all. Removing m1 leaves 1, and GetMembers
    // no longer lists m1.
    s.d.model->RemovePin(s.d.Pin("U1", "m1"));
    EXPECT_EQ(s.busInterface->GetSize(), 1);
    EXPECT_EQ(s.busInterface->GetMembers().size(), 1u);
}

// Interface members are hidden until ExposePin shows them, and ExposePin with false hides them
// again; the interface itself is not a member of one.
TEST(VxPinQueries, InterfaceMembersStartHidden) {
    SampleDesign s;
    EXPECT_TRUE(s.member->IsBIMember());
    EXPECT_FALSE(s.member->IsExposed());
    EXPECT_EQ(s.member->GetBusInterface().lock(), s.busInterface);
    EXPECT_FALSE(s.busInterface->IsBIMember());
    EXPECT_EQ(s.busInterface->GetBusType(), "AXI");
    EXPECT_EQ(s.busInterface->GetMode(), VxBusIfcPin::Master);
    s.d.model->ExposePin(s.member, true);
    EXPECT_TRUE(s.member->IsExposed());
    s.d.model->ExposePin(s.member, false);
    EXPECT_FALSE(s.member->IsExposed());
}

// Connecting a slice marks its bus as partly connected, while the slice itself reads as fully
// connected. Connecting the whole bus clears the mark.
TEST(VxPinQueries, PartialConnectionOfABus) {
    TestDesign d;
    auto bus = d.Bus("U1", "d", "[3:0]", VxDirection::Output);
    auto slice = d.Slice(bus, "[1:0]");
    EXPECT_FALSE(bus->IsPartiallyConnected());
    d.model->Connect(slice, d.Net("n1"));
    EXPECT_TRUE(bus->IsPartiallyConnected());
    EXPECT_FALSE(slice->IsPartiallyConnected());
    d.model->Connect(bus, d.Net("n2"));
    EXPECT_FALSE(bus->IsPartiallyConnected());
}

// Net n1 reaches a top-level pin through the clk port. Removing the port takes that pin off the
// net, leaving one pin and no top-level pin.
TEST(VxPinQueries, NetKnowsWhetherItIsExported) {
    SampleDesign s;
    EXPECT_TRUE(s.Net("n1")->HasTopLevelPin());
    EXPECT_FALSE(s.Net("n2")->HasTopLevelPin());
    EXPECT_EQ(s.Net("n2")->GetNumberOfPins(), 2u);
    s.d.model->RemovePort(s.clkPort);
    EXPECT_FALSE(s.Net("n1")->HasTopLevelPin());
    EXPECT_EQ(s.Net("n1")->GetNumberOfPins(), 1u);
}

// Only a bus bit makes the visitor excluding. An interface member reads as a plain scalar, and a
// null pin gives None.
TEST(VxPinQueries, PinTypeVisitorTellsKinds) {
    SampleDesign s;
    struct Case {
        const char* what;
        std::shared_ptr<VxPinBase> pin;
        PinTypeVisitor::Kind kind;
        bool excluding;
    };
    const Case cases[] = {
        {"scalar", s.a, PinTypeVisitor::Scalar, false},
        {"bit", s.bus->GetScalarMembers().front(), PinTypeVisitor::Bit, true},
        {"bus", s.bus, PinTypeVisitor::Bus, false},
        {"slice", s.slice, PinTypeVisitor::Slice, false},
        {"group", s.group, PinTypeVisitor::Group, false},
        {"interface", s.busInterface, PinTypeVisitor::BusInterface, false},
        {"interface member", s.member, PinTypeVisitor::Scalar, false},
        {"no pin", nullptr, PinTypeVisitor::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PinTypeVisitor visitor(c.pin);
        EXPECT_EQ(visitor.GetKind(), c.kind);
        EXPECT_EQ(visitor.IsExcluding(), c.excluding);
    }

    // One visitor reused: a bit then a scalar must not stay excluding.
    PinTypeVisitor visitor;
    // The visits run in this order so that a scalar visited after a bit must clear the excluding
    // mark the bit set.
    s.bus->GetScalarMembers().front()->Accept(visitor);
    s.a->Accept(visitor);
    EXPECT_FALSE(visitor.IsExcluding());
}

TEST(VxPinQueries, BusAndSliceVisitsFallBackToTheBusBaseCase) {
    // The using declaration keeps the base's other Visit overloads in view, since declaring one
    // Visit would hide them; only the bus base case is counted.
    struct BusBaseCounter : VxPinVisitor {
        using VxPinVisitor::Visit;
        void Visit(VxBusPinBase*) override { ++count; }
        int count = 0;
    };
    SampleDesign s;
    BusBaseCounter counter;
    s.bus->Accept(counter);
    s.slice->Accept(counter);
    s.a->Accept(counter);
    s.group->Accept(counter);
    // The bus and the slice reach the bus base case, 2 in all; the scalar and the group do not.
    EXPECT_EQ(counter.count, 2);
}

// Compatibility needs one master and one slave, in either order, with bus types equal including
// case. A scalar or a null pin is never compatible.
TEST(VxPinQueries, InterfaceCompatibility) {
    TestDesign d;
    auto u1 = d.Inst("U1");
    auto master = d.model->AddBusInterface(u1, "m", "AXI", VxBusIfcPin::Master, {});
    auto slave = d.model->AddBusInterface(u1, "s", "AXI", VxBusIfcPin::Slave, {});
    auto otherMaster = d.model->AddBusInterface(u1, "m2", "AXI", VxBusIfcPin::Master, {});
    auto lowerSlave = d.model->AddBusInterface(u1, "s2", "axi", VxBusIfcPin::Slave, {});
    auto scalar = d.In("U1", "a");
    struct Case {
        const char* what;
        std::shared_ptr<VxPinBase> first;
        std::shared_ptr<VxPinBase> second;
        bool compatible;
    };
    const Case cases[] = {
        {"master and slave", master, slave, true},
        {"slave and master", slave, master, true},
        {"two masters", master, otherMaster, false},
        {"bus types differ in case", master, lowerSlave, false},
        {"a scalar pin", master, scalar, false},
        {"no pin", nullptr, slave, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VxBusIfcPin::IsCompatible(c.first, c.second), c.compatible);
    }
}

}  // namespace

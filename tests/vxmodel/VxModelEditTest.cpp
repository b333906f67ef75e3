// Tests of the editing operations of the design model: the exact events each edit delivers,
// what the edit leaves in the design, batches, and the refusal of bad arguments.
#include "SampleDesign.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace DiredozTest;
using Events = std::vector<std::string>;

/// The sample design with a recorder that starts listening once the design is made.
struct Recorded {
    // Members are built in declaration order, so the recorder subscribes only after the sample
    // design exists, and the events of building it are never recorded.
    SampleDesign s;
    DesignEventRecorder recorder{s.d.core->GetPublisher()};
    // Refers into s, so it stays valid exactly as long as this Recorded does.
    VxModel& model = *s.d.model;
};

// One edit scenario: a label for failure messages, the edit, and the exact event strings it must
// deliver in order. An empty list means the edit must deliver nothing, not even a begin/end pair.
struct EditCase {
    const char* what;
    std::function<void(Recorded&)> edit;
    Events events;
};

// Each case gets a fresh sample design and recorder, so the events and changes of one case never
// leak into the next.
void RunEditCases(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        Recorded r;
        c.edit(r);
        // The whole vector is compared, so an extra, missing or reordered event fails just as a
        // wrong one does.
        EXPECT_EQ(r.recorder.events, c.events);
        // Depth 0 shows that each edit closed every batch it opened, including the edits that
        // delivered nothing.
        EXPECT_EQ(r.model.GetUpdateDepth(), 0);
    }
}

// Each standalone edit wraps its events in its own begin/end pair, and an edit that changes
// nothing delivers no pair at all. Renaming the top instance is announced as change-top rather
// than rename-instance.
TEST(VxModelEvents, InstanceEdits) {
    // When U1 is removed, its connected pins leave their nets first, in pin order: a, y, the bus d
    // on n4, then its slice on n3. The unconnected interface members deliver no disconnect.
    RunEditCases({
        {"add instance",
         [](Recorded& r) { r.model.AddInstance("U3"); },
         {"begin", "add-instance U3", "end"}},
        {"add power twice",
         [](Recorded& r) {
             r.model.AddVccInstance();
             // The second call must deliver nothing: power already exists, so only one
             // add-instance VCC appears.
             r.model.AddVccInstance();
         },
         {"begin", "add-instance VCC", "end"}},
        {"add ground",
         [](Recorded& r) { r.model.AddGndInstance(); },
         {"begin", "add-instance GND", "end"}},
        {"rename",
         [](Recorded& r) { r.model.RenameInstance(r.s.u1, "X1"); },
         {"begin", "rename-instance X1", "end"}},
        {"rename to its own name", [](Recorded& r) { r.model.RenameInstance(r.s.u1, "U1"); }, {}},
        {"rename the top",
         [](Recorded& r) { r.model.RenameInstance(r.model.GetTopInstance(), "chip"); },
         {"begin", "change-top chip", "end"}},
        {"update",
         [](Recorded& r) { r.model.UpdateInstance(r.s.u2); },
         {"begin", "update-instance U2", "end"}},
        {"remove: connected pins and slices leave first",
         [](Recorded& r) { r.model.RemoveInstance(r.s.u1); },
         {"begin", "disconnect U1/a n1", "disconnect U1/y n2", "disconnect U1/d n4",
          "disconnect U1/d n3", "remove-instance U1", "end"}},
        {"remove without connections",
         [](Recorded& r) { r.model.RemoveInstance(r.model.AddGndInstance()); },
         {"begin", "add-instance GND", "end", "begin", "remove-instance GND", "end"}},
    });
}

// Removing a pin that belongs to a group or an interface also delivers change-pin for that
// container, since its size changes. Removing a port pin is announced as remove-port.
TEST(VxModelEvents, PinEdits) {
    // A slice is announced by the name of its bus (U1/d). Interface members are never announced on
    // their own; only the interface is.
    RunEditCases({
        {"add scalar",
         [](Recorded& r) { r.model.AddScalarPin(r.s.u2, "c", VxDirection::Input); },
         {"begin", "add-pin U2/c", "end"}},
        {"add bus",
         [](Recorded& r) {
             // A brace pair is a range given as high bound, then low bound; here it is [1:0].
             r.model.AddBusPin(r.s.u2, "e", {1, 0}, VxDirection::Input);
         },
         {"begin", "add-pin U2/e", "end"}},
        {"add slice",
         [](Recorded& r) {
             // [3:2] is new. The sample already has the [1:0] slice, and repeating that one would
             // be refused (see the error cases).
             r.model.AddSlice(r.s.bus, {3, 2});
         },
         {"begin", "add-pin U1/d", "end"}},
        {"add group",
         [](Recorded& r) { r.model.AddGroupPin(r.s.u1, "g2", {r.s.bus}); },
         {"begin", "add-pin U1/g2", "end"}},
        {"add interface: members are not announced",
         [](Recorded& r) {
             // The second member z is a bus [3:0], yet only the interface gets an event.
             r.model.AddBusInterface(
                 r.s.u2, "s", "AXI", VxBusIfcPin::Slave,
                 {{"x", VxDirection::Input, {}}, {"z", VxDirection::Input, {3, 0}}});
         },
         {"begin", "add-pin U2/s", "end"}},
        {"rename scalar",
         [](Recorded& r) { r.model.RenamePin(r.s.a, "a2"); },
         {"begin", "rename-pin U1/a2", "end"}},
        {"rename to its own name", [](Recorded& r) { r.model.RenamePin(r.s.a, "a"); }, {}},
        {"rename bus: slices follow",
         [](Recorded& r) {
             r.model.AddSlice(r.s.bus, {3, 2});
             // Drops the events of the AddSlice, so only the rename's events are compared.
             r.recorder.events.clear();
             // One rename event for the bus, then one for each of its two slices: the sample's
             // [1:0] and the [3:2] just added.
             r.model.RenamePin(r.s.bus, "q[3:0]");
         },
         {"begin", "rename-pin U1/q[3:0]", "rename-pin U1/q", "rename-pin U1/q", "end"}},
        {"rename port pin",
         [](Recorded& r) { r.model.RenamePin(r.s.clk, "clock"); },
         {"begin", "rename-port clock", "end"}},
        {"remove a grouped pin: the group changes size",
         [](Recorded& r) { r.model.RemovePin(r.s.a); },
         {"begin", "disconnect U1/a n1", "remove-pin U1/a", "change-pin U1/g", "end"}},
        {"remove an interface member: the interface changes size",
         [](Recorded& r) { r.model.RemovePin(r.s.member); },
         {"begin", "remove-pin U1/m0", "change-pin U1/bi", "end"}},
        {"remove unconnected",
         [](Recorded& r) { r.model.RemovePin(r.s.group); },
         {"begin", "remove-pin U1/g", "end"}},
        {"remove bus with its slice",
         [](Recorded& r) { r.model.RemovePin(r.s.bus); },
         {"begin", "disconnect U1/d n4", "disconnect U1/d n3", "remove-pin U1/d", "remove-pin U1/d",
          "end"}},
        {"remove slice",
         [](Recorded& r) { r.model.RemovePin(r.s.slice); },
         {"begin", "disconnect U1/d n3", "remove-pin U1/d", "end"}},
        {"remove interface with its members",
         [](Recorded& r) {
             // Connecting the member gives the removal a connection to drop. The members are then
             // disconnected and removed first, m0 then m1, and the interface goes last.
             r.model.Connect(r.s.member, r.s.Net("n2"));
             r.recorder.events.clear();
             r.model.RemovePin(r.s.busInterface);
         },
         {"begin", "disconnect U1/m0 n2", "remove-pin U1/m0", "remove-pin U1/m1",
          "remove-pin U1/bi", "end"}},
        {"remove port pin",
         [](Recorded& r) { r.model.RemovePin(r.s.clk); },
         {"begin", "disconnect top/clk n1", "remove-port clk", "end"}},
    });
}

// Port pins appear in events as top/<name>, since they are pins of the top instance. Renaming a
// bus port also renames its slices, and removing a net disconnects its pins in name order (U1/a
// before top/clk).
TEST(VxModelEvents, PortAndNetEdits) {
    RunEditCases({
        {"add scalar port",
         [](Recorded& r) { r.model.AddPort("rst", VxDirection::Input); },
         {"begin", "add-port rst", "end"}},
        {"add bus port",
         [](Recorded& r) {
             // The range {7, 0} makes an 8-bit bus port addr[7:0].
             r.model.AddPort("addr", VxDirection::Input, {7, 0});
         },
         {"begin", "add-port addr", "end"}},
        {"rename port",
         [](Recorded& r) { r.model.RenamePort(r.s.clkPort, "clock"); },
         {"begin", "rename-port clock", "end"}},
        {"rename bus port: slices follow",
         [](Recorded& r) {
             // data is held as VxPinBase. static_pointer_cast checks nothing, so this relies on
             // the sample having built data as a bus with range [1:0].
             r.model.AddSlice(std::static_pointer_cast<VxBusPin>(r.s.data), {0, 0});
             // Drops the AddSlice events, so only the rename's events remain.
             r.recorder.events.clear();
             r.model.RenamePort(r.s.dataPort, "q");
         },
         {"begin", "rename-port q", "rename-pin top/q", "end"}},
        {"remove connected port",
         [](Recorded& r) { r.model.RemovePort(r.s.clkPort); },
         {"begin", "disconnect top/clk n1", "remove-port clk", "end"}},
        {"remove open port",
         [](Recorded& r) { r.model.RemovePort(r.s.dataPort); },
         {"begin", "remove-port data", "end"}},
        {"remove bus port with a connected slice",
         [](Recorded& r) {
             // Adds slice [0] on net n5, so removing the port must first disconnect the slice,
             // then remove it, then remove the port.
             r.s.d.Slice(std::static_pointer_cast<VxBusPin>(r.s.data), "[0]", "n5");
             r.recorder.events.clear();
             r.model.RemovePort(r.s.dataPort);
         },
         {"begin", "disconnect top/data n5", "remove-pin top/data", "remove-port data", "end"}},
        {"add net", [](Recorded& r) { r.model.AddNet("n9"); }, {"begin", "add-net n9", "end"}},
        {"rename net",
         [](Recorded& r) { r.model.RenameNet(r.s.Net("n1"), "vdd"); },
         {"begin", "rename-net vdd", "end"}},
        {"remove net: its pins leave it by name order",
         [](Recorded& r) { r.model.RemoveNet(r.s.Net("n1")); },
         {"begin", "disconnect U1/a n1", "disconnect top/clk n1", "remove-net n1", "end"}},
    });
}

// Connecting an already connected pin first disconnects it from its old net, and the connection
// itself is announced as change-pin. Connecting a pin to the net it is already on, or
// disconnecting an open pin, delivers nothing.
TEST(VxModelEvents, ConnectionEdits) {
    RunEditCases({
        {"connect an open pin",
         [](Recorded& r) { r.model.Connect(r.s.data, r.s.Net("n4")); },
         {"begin", "change-pin top/data", "end"}},
        {"connect moves a pin",
         [](Recorded& r) { r.model.Connect(r.s.b, r.s.Net("n1")); },
         {"begin", "disconnect U2/b n2", "change-pin U2/b", "end"}},
        {"connect to the same net", [](Recorded& r) { r.model.Connect(r.s.a, r.s.Net("n1")); }, {}},
        {"disconnect",
         [](Recorded& r) { r.model.Disconnect(r.s.slice); },
         {"begin", "disconnect U1/d n3", "end"}},
        {"disconnect an open pin", [](Recorded& r) { r.model.Disconnect(r.s.data); }, {}},
    });
}

// Changing the direction of a port pin is announced as change-port, and for any other pin as
// change-pin. Keeping the same direction delivers nothing.
TEST(VxModelEvents, StateEdits) {
    // Declared outside the cases so the lambda below can capture it by reference; it outlives
    // RunEditCases.
    QelErrInfo rule;
    rule.severity = 4;
    rule.message = "undriven";
    RunEditCases({
        {"expose then hide",
         [](Recorded& r) {
             // Exposing the hidden member announces it. Hiding it again delivers expose followed
             // by remove-pin for the same member.
             r.model.ExposePin(r.s.member, true);
             r.model.ExposePin(r.s.member, false);
         },
         {"begin", "expose U1/m0", "end", "begin", "expose U1/m0", "remove-pin U1/m0", "end"}},
        {"hide a hidden member", [](Recorded& r) { r.model.ExposePin(r.s.member, false); }, {}},
        {"a slice of a hidden member bus shows with its bus",
         [](Recorded& r) {
             // m1 is the hidden bus member [1:0] of interface bi.
             auto m1 = std::static_pointer_cast<VxBusPin>(r.s.d.Pin("U1", "m1"));
             // A slice of a hidden bus is not announced, so this batch delivers begin and end with
             // nothing between.
             r.model.AddSlice(m1, VxBusRange(0, 0));
             // Exposing the bus announces both the bus and its slice, and both carry the name
             // U1/m1.
             r.model.ExposePin(m1, true);
         },
         {"begin", "end", "begin", "expose U1/m1", "expose U1/m1", "end"}},
        {"tie twice, untie twice",
         [](Recorded& r) {
             // On the 4-bit bus, "11" is padded to "0011" (see the padding test), so the second
             // tie stores the same value and delivers nothing.
             r.model.TiePin(r.s.bus, "11");
             r.model.TiePin(r.s.bus, "0011");
             // The first untie delivers a state event. The second finds nothing tied and delivers
             // nothing.
             r.model.UntiePin(r.s.bus);
             r.model.UntiePin(r.s.bus);
         },
         {"begin", "state U1/d", "end", "begin", "state U1/d", "end"}},
        {"open",
         [](Recorded& r) {
             r.model.SetOpen(r.s.y, true);
             // Setting the same open flag again delivers nothing.
             r.model.SetOpen(r.s.y, true);
         },
         {"begin", "state U1/y", "end"}},
        {"not open", [](Recorded& r) { r.model.SetOpen(r.s.y, false); }, {}},
        {"rule record set, repeated, changed, cleared",
         [&rule](Recorded& r) {
             // The first set delivers a state event. Repeating an equal record delivers nothing.
             r.model.SetErrorInfo(r.s.a, &rule);
             r.model.SetErrorInfo(r.s.a, &rule);
             QelErrInfo other = rule;
             other.severity = 3;
             // A copy that differs only in severity counts as a change.
             r.model.SetErrorInfo(r.s.a, &other);
             r.model.SetErrorInfo(r.s.a, nullptr);
             // The first clear delivers a state event and the second delivers nothing, giving
             // three begin/end pairs in all.
             r.model.SetErrorInfo(r.s.a, nullptr);
         },
         {"begin", "state U1/a", "end", "begin", "state U1/a", "end", "begin", "state U1/a",
          "end"}},
        {"invert",
         [](Recorded& r) {
             r.model.SetInverted(r.s.a, true);
             // Inverting an already inverted pin delivers nothing.
             r.model.SetInverted(r.s.a, true);
         },
         {"begin", "invert U1/a", "end"}},
        {"direction of a pin",
         [](Recorded& r) { r.model.SetDirection(r.s.a, VxDirection::Output); },
         {"begin", "change-pin U1/a", "end"}},
        {"direction of a port",
         [](Recorded& r) { r.model.SetDirection(r.s.clk, VxDirection::Output); },
         {"begin", "change-port clk", "end"}},
        {"same direction",
         [](Recorded& r) { r.model.SetDirection(r.s.clk, VxDirection::Input); },
         {}},
        {"order, pad, conduit",
         [](Recorded& r) {
             // Each setter delivers change-pin only on its first call. The port pin's event is
             // named top/clk, and the slice's event uses its bus name U1/d.
             r.model.SetOrder(r.s.a, 3);
             r.model.SetOrder(r.s.a, 3);
             r.model.SetPad(r.s.clk, true);
             r.model.SetPad(r.s.clk, true);
             r.model.SetConduit(r.s.slice, true);
             r.model.SetConduit(r.s.slice, true);
         },
         {"begin", "change-pin U1/a", "end", "begin", "change-pin top/clk", "end", "begin",
          "change-pin U1/d", "end"}},
    });
}

// Only the outermost batch delivers begin and end. Every edit inside it, nested batches included,
// shares that one pair.
TEST(VxModelBatches, NestedBatchesMakeOneBeginEndPair) {
    Recorded r;
    {
        VxUpdateBatch outer(r.model);
        r.model.AddNet("x");
        {
            VxUpdateBatch inner(r.model);
            // The inner batch raises the depth to 2. Its end lowers the depth back to 1 without
            // delivering an end event.
            EXPECT_EQ(r.model.GetUpdateDepth(), 2);
            r.model.AddNet("y");
        }
        // Moving b onto x first disconnects it from n2.
        r.model.Connect(r.s.b, r.s.Net("x"));
        // Events are delivered as each edit happens; they are not held until the batch ends.
        EXPECT_EQ(r.recorder.events.back(), "change-pin U2/b");
    }
    EXPECT_EQ(r.recorder.events, (Events{"begin", "add-net x", "add-net y", "disconnect U2/b n2",
                                         "change-pin U2/b", "end"}));
    EXPECT_EQ(r.model.GetUpdateDepth(), 0);
    // The publisher keeps its own depth, and that depth must also return to 0.
    EXPECT_EQ(r.s.d.core->GetPublisher()->GetUpdateDepth(), 0);
}

TEST(VxModelBatches, EndWithoutBeginIsReportedAndIgnored) {
    Recorded r;
    {
        QelAssertionCapture capture;
        // An unmatched EndUpdates raises a report, and the depth does not drop below 0.
        r.model.EndUpdates();
        ASSERT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].first, "lib/vxmodel/src/VxModel");
    }
    EXPECT_EQ(r.model.GetUpdateDepth(), 0);
    EXPECT_TRUE(r.recorder.events.empty());
    // A later edit still gets its normal begin/end pair, which shows the unmatched end left the
    // depth untouched.
    r.model.AddNet("x");
    EXPECT_EQ(r.recorder.events, (Events{"begin", "add-net x", "end"}));
}

// A model made on its own, without an engine core, still applies every edit and leaves no batch
// open.
TEST(VxModelBatches, ModelWithoutCoreEditsSilently) {
    auto model = std::make_shared<VxModel>();
    auto u1 = model->AddInstance("U1");
    auto a = model->AddScalarPin(u1, "a", VxDirection::Input);
    model->Connect(a, model->AddNet("n1"));
    // Removing the net disconnects its pin, just as it does in a model with a core.
    model->RemoveNet(model->FindNet("n1"));
    EXPECT_FALSE(a->IsConnected());
    EXPECT_EQ(model->GetUpdateDepth(), 0);
    // The top instance exists from construction and is named top.
    EXPECT_EQ(model->GetTopInstance()->GetName(), "top");
}

TEST(VxModelEdits, PayloadsKeepNamesAndWeakObjects) {
    struct Observer : Publ::CompositeObserver1<VxObserver> {
        void OnDisconnectPin(std::shared_ptr<VxDisconnectPinEvent> event) override {
            disconnected.push_back(event);
        }
        void OnRemoveInstance(std::shared_ptr<VxRemoveInstanceEvent> event) override {
            removed = event;
        }
        std::vector<std::shared_ptr<VxDisconnectPinEvent>> disconnected;
        std::shared_ptr<VxRemoveInstanceEvent> removed;
    };
    TestDesign d;
    auto pin = d.In("U1", "a", "n1");
    auto net = d.Net("n1");
    Observer observer;
    // The observer is registered only after the design is built, so only the removal's events
    // arrive. Register takes the observer's address, so it is unregistered before the observer
    // goes out of scope.
    d.core->GetPublisher()->Register(&observer);
    d.model->RemoveInstance(d.Inst("U1"));
    d.core->GetPublisher()->UnRegister(&observer);

    ASSERT_EQ(observer.disconnected.size(), 1u);
    // The pin and net are still returned because this test keeps strong references to both.
    EXPECT_EQ(observer.disconnected[0]->GetPin(), pin);
    EXPECT_EQ(observer.disconnected[0]->GetNet(), net);
    EXPECT_EQ(observer.disconnected[0]->GetPinName(), "U1/a");
    ASSERT_TRUE(observer.removed);
    EXPECT_EQ(observer.removed->GetInstanceName(), "U1");
    // The instance is held weakly and no longer exists, so only its name is left in the payload.
    EXPECT_EQ(observer.removed->GetInstance(), nullptr);
    EXPECT_EQ(d.model->FindInstance("U1"), nullptr);
}

TEST(VxModelEdits, ConnectMovesThePinBetweenNets) {
    SampleDesign s;
    auto n1 = s.Net("n1");
    auto n2 = s.Net("n2");
    s.d.model->Connect(s.b, n1);
    EXPECT_EQ(s.b->GetNet().lock(), n1);
    // After the move, n1 holds b exactly once and n2 no longer holds it.
    EXPECT_EQ(n1->GetPins().count(s.b), 1u);
    EXPECT_EQ(n2->GetPins().count(s.b), 0u);
    // n2 keeps only y of U1.
    EXPECT_EQ(n2->GetNumberOfPins(), 1u);
    s.d.model->Disconnect(s.b);
    EXPECT_FALSE(s.b->IsConnected());
    EXPECT_EQ(n1->GetPins().count(s.b), 0u);
}

TEST(VxModelEdits, RemovedPinsLeaveTheirNetsAndDie) {
    SampleDesign s;
    auto n1 = s.Net("n1");
    const std::weak_ptr<VxPinBase> weak = s.a;
    // A copy of the pin set taken before removal, to show afterwards that the net's own set
    // dropped the pin.
    const VxNetPins before = n1->GetPins();
    s.d.model->RemovePin(s.a);
    // Drops the test's own reference. The weak pointer then expiring shows that the model kept no
    // other reference.
    s.a.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(before.count(weak), 1u);  // a dead pin is still found by its weak reference
    EXPECT_EQ(n1->GetPins().count(weak), 0u);
    EXPECT_EQ(n1->GetNumberOfPins(), 1u);
    EXPECT_TRUE(s.u1->FindPinByName("a").expired());
    EXPECT_EQ(s.u1->GetNumberOfPins(), 6u);
}

TEST(VxModelEdits, RemovingAnInstanceEmptiesItsNetsAndFreesItsName) {
    TestDesign d;
    d.In("U1", "a", "n1");
    d.Slice(d.Bus("U1", "d", "[1:0]", VxDirection::Output), "[0]", "n2");
    d.In("U2", "b", "n1");
    // The pins are taken before removal so that their expiry can be checked afterwards.
    const std::vector<std::weak_ptr<VxPinBase>> pins = d.Inst("U1")->GetPins(true);
    ASSERT_EQ(pins.size(), 5u);
    d.model->RemoveInstance(d.Inst("U1"));
    for (const auto& pin : pins) {
        EXPECT_TRUE(pin.expired());
    }
    // n1 keeps only U2/b. n2 survives as a net with no pins.
    EXPECT_EQ(d.Net("n1")->GetNumberOfPins(), 1u);
    EXPECT_EQ(d.Net("n2")->GetNumberOfPins(), 0u);
    // The instance range holds a single instance once U1 is gone.
    EXPECT_EQ(d.model->GetIInstanceMgr()->GetInstances().second -
                  d.model->GetIInstanceMgr()->GetInstances().first,
              1);
    // The name U1 can be reused once its instance is removed.
    EXPECT_NE(d.model->AddInstance("U1"), nullptr);
}

TEST(VxModelEdits, RenamingABusRenamesItsPartsAndRenamingAPortPinRenamesThePort) {
    SampleDesign s;
    // The bus takes the new name and its slice follows it.
    s.d.model->RenamePin(s.bus, "q");
    EXPECT_EQ(s.slice->GetName(true), "q");
    // The first scalar member is the high bit, so it reads q[3].
    EXPECT_EQ(s.bus->GetScalarMembers().front()->GetName(true), "q[3]");
    EXPECT_EQ(s.u1->FindPinByName("q").lock(), s.bus);
    EXPECT_TRUE(s.u1->FindPinByName("d").expired());

    // Renaming the pin of a port renames the port too, and renaming the port below renames its
    // pin.
    s.d.model->RenamePin(s.clk, "clock");
    EXPECT_EQ(s.clkPort->GetName(), "clock");
    EXPECT_EQ(s.d.model->FindPort("clock"), s.clkPort);
    EXPECT_EQ(s.d.model->FindPort("clk"), nullptr);
    s.d.model->RenamePort(s.clkPort, "ck");
    EXPECT_EQ(s.clk->GetName(true), "ck");
    EXPECT_EQ(s.d.model->GetTopInstance()->FindPinByName("ck").lock(), s.clk);

    s.d.model->RenameInstance(s.u1, "X1");
    EXPECT_EQ(s.d.model->FindInstance("X1"), s.u1);
    EXPECT_EQ(s.d.model->FindInstance("U1"), nullptr);
    // Full pin names are built from the instance name, so they change along with it.
    EXPECT_EQ(s.a->GetName(false), "X1/a");
    s.d.model->RenameNet(s.Net("n1"), "clknet");
    EXPECT_EQ(s.a->GetNet().lock()->GetName(), "clknet");
    EXPECT_EQ(s.d.model->FindNet("n1"), nullptr);
}

TEST(VxModelEdits, TieValuesArePaddedAndClassified) {
    struct Case {
        const char* bits;
        bool onBus;
        const char* value;
        int attribute;
    };
    // The value is padded with zeros on the left to the pin's width. The attribute is VCC only
    // when every bit is 1, GND when every bit is 0, and NONE for mixed values such as 0001.
    const Case cases[] = {
        {"1", true, "0001", VxPinBase::ATTRIBUTE_NONE},
        {"1111", true, "1111", VxPinBase::ATTRIBUTE_VCC},
        {"0", true, "0000", VxPinBase::ATTRIBUTE_GND},
        {"1", false, "1", VxPinBase::ATTRIBUTE_VCC},
        {"0", false, "0", VxPinBase::ATTRIBUTE_GND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        SampleDesign s;
        // The explicit conversion gives both branches of ?: the same type, since
        // shared_ptr<VxBusPin> and shared_ptr<VxScalarPin> have no common type otherwise.
        const std::shared_ptr<VxPinBase> pin = c.onBus ? s.bus : std::shared_ptr<VxPinBase>(s.a);
        s.d.model->TiePin(pin, c.bits);
        EXPECT_TRUE(pin->IsTiedToConstantValue());
        EXPECT_EQ(pin->GetConstantValue(), c.value);
        EXPECT_EQ(pin->GetAttribute(), c.attribute);
        s.d.model->UntiePin(pin);
        EXPECT_FALSE(pin->IsTiedToConstantValue());
        // Untying also resets the attribute.
        EXPECT_EQ(pin->GetAttribute(), VxPinBase::ATTRIBUTE_NONE);
    }
}

TEST(VxModelEdits, StateSettersStoreTheirValues) {
    SampleDesign s;
    QelErrInfo rule;
    rule.severity = 3;
    rule.message = "floating";
    s.d.model->SetErrorInfo(s.a, &rule);
    // Changing the caller's record after the call must not reach the pin, because the model keeps
    // its own copy.
    rule.message = "changed after the call";
    ASSERT_NE(s.a->GetErrorInfo(), nullptr);
    EXPECT_EQ(s.a->GetErrorInfo()->GetMessage(), "floating");
    EXPECT_EQ(s.a->GetErrorInfo()->GetSeverity(), 3);
    s.d.model->SetErrorInfo(s.a, nullptr);
    EXPECT_EQ(s.a->GetErrorInfo(), nullptr);

    s.d.model->SetOpen(s.a, true);
    s.d.model->SetInverted(s.a, true);
    s.d.model->SetOrder(s.a, 5);
    s.d.model->SetPad(s.a, true);
    s.d.model->SetConduit(s.a, true);
    EXPECT_TRUE(s.a->IsUserOpen());
    EXPECT_TRUE(s.a->IsInverted());
    EXPECT_EQ(s.a->GetOrder(), 5);
    EXPECT_TRUE(s.a->IsPad());
    EXPECT_TRUE(s.a->IsConduit());
}

// Refused edits ------------------------------------------------------------------------------

struct BadCall {
    const char* what;
    std::function<void(SampleDesign&, SampleDesign&)> call;  // design, and a foreign design
    const char* message;                                     // a part of the error message
    std::function<void(SampleDesign&)> setup = nullptr;      // valid edits made beforehand
};

TEST(VxModelErrors, BadCallsThrowAndChangeNothing) {
    using S = SampleDesign;
    // The first scalar member of bus d[3:0], named U1/d[3]. A bit on its own cannot be renamed,
    // removed, connected or given a direction.
    auto bit = [](S& s) { return std::shared_ptr<VxPinBase>(s.bus->GetScalarMembers().front()); };
    // Each case names a fragment of the expected message: a quoted name, the full name of the
    // offending pin, or a word such as empty.
    const BadCall cases[] = {
        {"instance without name", [](S& s, S&) { s.d.model->AddInstance(""); }, "empty"},
        {"instance name taken", [](S& s, S&) { s.d.model->AddInstance("U1"); }, "'U1'"},
        {"instance named like the top", [](S& s, S&) { s.d.model->AddInstance("top"); }, "'top'"},
        {"power name taken", [](S& s, S&) { s.d.model->AddVccInstance(); }, "'VCC'",
         [](S& s) { s.d.model->RenameInstance(s.u2, "VCC"); }},
        {"rename to a taken name", [](S& s, S&) { s.d.model->RenameInstance(s.u1, "U2"); }, "'U2'"},
        {"rename to the power name", [](S& s, S&) { s.d.model->RenameInstance(s.u1, "VCC"); },
         "'VCC'", [](S& s) { s.d.model->AddVccInstance(); }},
        {"rename to nothing", [](S& s, S&) { s.d.model->RenameInstance(s.u1, ""); }, "empty"},
        {"rename a foreign instance", [](S& s, S& f) { s.d.model->RenameInstance(f.u1, "X"); },
         "'U1'"},
        {"update no instance", [](S& s, S&) { s.d.model->UpdateInstance(nullptr); }, "no instance"},
        {"remove the top", [](S& s, S&) { s.d.model->RemoveInstance(s.d.model->GetTopInstance()); },
         "top"},
        {"remove a foreign instance", [](S& s, S& f) { s.d.model->RemoveInstance(f.u2); }, "'U2'"},
        {"remove an unfiled instance",
         [](S& s, S&) {
             // A new instance named like U1 but never added to the design: identity, not name,
             // decides membership.
             s.d.model->RemoveInstance(std::make_shared<VxInstance>("U1", VxInstance::Normal));
         },
         "not in this design"},
        {"pin name taken", [](S& s, S&) { s.d.model->AddScalarPin(s.u1, "a", VxDirection::Input); },
         "'a'"},
        {"pin name taken by a member",
         [](S& s, S&) { s.d.model->AddScalarPin(s.u1, "m1", VxDirection::Input); }, "'m1'"},
        {"pin without name",
         [](S& s, S&) { s.d.model->AddScalarPin(s.u1, "", VxDirection::Input); }, "empty"},
        {"pin on the top",
         [](S& s, S&) {
             // Pins on the top instance are refused, and the message points to AddPort.
             s.d.model->AddScalarPin(s.d.model->GetTopInstance(), "x", VxDirection::Input);
         },
         "AddPort"},
        {"pin on no instance",
         [](S& s, S&) { s.d.model->AddScalarPin(nullptr, "x", VxDirection::Input); },
         "no instance"},
        {"pin on a foreign instance",
         [](S& s, S& f) { s.d.model->AddScalarPin(f.u1, "x", VxDirection::Input); }, "'U1'"},
        {"bus with an empty range",
         [](S& s, S&) { s.d.model->AddBusPin(s.u2, "e", VxBusRange("7:"), VxDirection::Input); },
         "range"},
        {"bus too wide",
         [](S& s, S&) {
             // A range from 0 to 1 << 20 (1048576) must be refused as too wide.
             s.d.model->AddBusPin(s.u2, "e", {0, 1 << 20}, VxDirection::Input);
         },
         "wider"},
        {"bus on the top",
         [](S& s, S&) {
             s.d.model->AddBusPin(s.d.model->GetTopInstance(), "e", {1, 0}, VxDirection::Input);
         },
         "AddPort"},
        {"slice outside its bus",
         [](S& s, S&) {
             // The bus is [3:0], so bit 4 lies outside it.
             s.d.model->AddSlice(s.bus, {4, 0});
         },
         "[4:0]"},
        {"slice repeated",
         [](S& s, S&) {
             // [1:0] already exists as the sample's slice.
             s.d.model->AddSlice(s.bus, {1, 0});
         },
         "[1:0]"},
        {"slice with an empty range", [](S& s, S&) { s.d.model->AddSlice(s.bus, VxBusRange()); },
         "range"},
        {"slice of no bus",
         [](S& s, S&) {
             s.d.model->AddSlice(nullptr, {0, 0});
         },
         "no pin"},
        {"slice of a foreign bus",
         [](S& s, S& f) {
             // The foreign design has a bus of the same name, so the name alone cannot tell the
             // two apart.
             s.d.model->AddSlice(f.bus, {2, 2});
         },
         "U1/d"},
        {"group member of another instance",
         [](S& s, S&) {
             // b belongs to U2, so it cannot join a group on U1.
             s.d.model->AddGroupPin(s.u1, "g2", {s.a, s.b});
         },
         "U2/b"},
        {"group with an empty member",
         [](S& s, S&) { s.d.model->AddGroupPin(s.u1, "g2", {nullptr}); }, "no pin"},
        {"group name taken", [](S& s, S&) { s.d.model->AddGroupPin(s.u1, "a", {s.y}); }, "'a'"},
        {"group on the top",
         [](S& s, S&) { s.d.model->AddGroupPin(s.d.model->GetTopInstance(), "g", {s.clk}); },
         "AddPort"},
        {"interface member name taken",
         [](S& s, S&) {
             // y already names a pin on U1, so it cannot also name a member there.
             s.d.model->AddBusInterface(s.u1, "bi2", "AXI", VxBusIfcPin::Slave,
                                        {{"y", VxDirection::Input, {}}});
         },
         "'y'"},
        {"interface member named twice",
         [](S& s, S&) {
             s.d.model->AddBusInterface(
                 s.u2, "bi", "AXI", VxBusIfcPin::Slave,
                 {{"x", VxDirection::Input, {}}, {"x", VxDirection::Input, {}}});
         },
         "'x'"},
        {"interface member named like it",
         [](S& s, S&) {
             // A member may not take the name of its own interface.
             s.d.model->AddBusInterface(s.u2, "bi", "AXI", VxBusIfcPin::Slave,
                                        {{"bi", VxDirection::Input, {}}});
         },
         "'bi'"},
        {"interface member without name",
         [](S& s, S&) {
             s.d.model->AddBusInterface(s.u2, "bi", "AXI", VxBusIfcPin::Slave,
                                        {{"", VxDirection::Input, {}}});
         },
         "empty"},
        {"interface on the top",
         [](S& s, S&) {
             // The interface is refused on the top even with no members.
             s.d.model->AddBusInterface(s.d.model->GetTopInstance(), "bi", "AXI",
                                        VxBusIfcPin::Slave, {});
         },
         "AddPort"},
        {"rename a bit", [bit](S& s, S&) { s.d.model->RenamePin(bit(s), "z"); }, "U1/d[3]"},
        {"rename a slice", [](S& s, S&) { s.d.model->RenamePin(s.slice, "z"); }, "U1/d"},
        {"rename to a taken pin name", [](S& s, S&) { s.d.model->RenamePin(s.a, "y"); }, "'y'"},
        {"rename a port pin to a taken port name",
         [](S& s, S&) { s.d.model->RenamePin(s.clk, "data"); }, "'data'"},
        {"rename a pin to nothing", [](S& s, S&) { s.d.model->RenamePin(s.a, ""); }, "empty"},
        {"rename a foreign pin", [](S& s, S& f) { s.d.model->RenamePin(f.a, "z"); }, "U1/a"},
        {"rename a removed pin", [](S& s, S&) { s.d.model->RenamePin(s.a, "z"); }, "U1/a",
         [](S& s) { s.d.model->RemovePin(s.a); }},
        {"connect a removed slice", [](S& s, S&) { s.d.model->Connect(s.slice, s.Net("n1")); },
         "U1/d", [](S& s) { s.d.model->RemovePin(s.slice); }},
        {"connect a pin of a removed instance",
         [](S& s, S&) { s.d.model->Connect(s.b, s.Net("n1")); }, "U2/b",
         [](S& s) { s.d.model->RemoveInstance(s.u2); }},
        {"remove a bit", [bit](S& s, S&) { s.d.model->RemovePin(bit(s)); }, "U1/d[3]"},
        {"remove no pin", [](S& s, S&) { s.d.model->RemovePin(nullptr); }, "no pin"},
        {"remove a foreign port pin", [](S& s, S& f) { s.d.model->RemovePin(f.clk); }, "top/clk"},
        {"port name taken", [](S& s, S&) { s.d.model->AddPort("clk", VxDirection::Input); },
         "'clk'"},
        {"port without name", [](S& s, S&) { s.d.model->AddPort("", VxDirection::Input); },
         "empty"},
        {"port too wide",
         [](S& s, S&) {
             // The same width limit applies as for bus pins.
             s.d.model->AddPort("wide", VxDirection::Input, {1 << 20, 0});
         },
         "wider"},
        {"rename a port to a taken name",
         [](S& s, S&) { s.d.model->RenamePort(s.clkPort, "data"); }, "'data'"},
        {"rename a foreign port", [](S& s, S& f) { s.d.model->RenamePort(f.clkPort, "x"); },
         "'clk'"},
        {"remove no port", [](S& s, S&) { s.d.model->RemovePort(nullptr); }, "no port"},
        {"net name taken", [](S& s, S&) { s.d.model->AddNet("n1"); }, "'n1'"},
        {"net without name", [](S& s, S&) { s.d.model->AddNet(""); }, "empty"},
        {"rename a net to a taken name", [](S& s, S&) { s.d.model->RenameNet(s.Net("n1"), "n2"); },
         "'n2'"},
        {"remove a foreign net", [](S& s, S& f) { s.d.model->RemoveNet(f.Net("n1")); }, "'n1'"},
        {"connect a bit", [bit](S& s, S&) { s.d.model->Connect(bit(s), s.Net("n1")); }, "U1/d[3]"},
        {"connect a group", [](S& s, S&) { s.d.model->Connect(s.group, s.Net("n1")); }, "U1/g"},
        {"connect an interface", [](S& s, S&) { s.d.model->Connect(s.busInterface, s.Net("n1")); },
         "U1/bi"},
        {"connect to no net", [](S& s, S&) { s.d.model->Connect(s.b, nullptr); }, "no net"},
        {"connect to a foreign net", [](S& s, S& f) { s.d.model->Connect(s.b, f.Net("n1")); },
         "'n1'"},
        {"connect a foreign pin", [](S& s, S& f) { s.d.model->Connect(f.b, s.Net("n1")); }, "U2/b"},
        {"disconnect a foreign pin", [](S& s, S& f) { s.d.model->Disconnect(f.a); }, "U1/a"},
        {"expose a pin that is no member", [](S& s, S&) { s.d.model->ExposePin(s.a, true); },
         "U1/a"},
        {"tie to a non-binary digit", [](S& s, S&) { s.d.model->TiePin(s.bus, "12"); }, "'12'"},
        {"tie to nothing", [](S& s, S&) { s.d.model->TiePin(s.bus, ""); }, "''"},
        {"tie wider than the pin", [](S& s, S&) { s.d.model->TiePin(s.bus, "10101"); }, "'10101'"},
        {"tie a scalar to two digits", [](S& s, S&) { s.d.model->TiePin(s.a, "01"); }, "'01'"},
        {"untie a foreign pin", [](S& s, S& f) { s.d.model->UntiePin(f.a); }, "U1/a"},
        {"direction of a slice",
         [](S& s, S&) { s.d.model->SetDirection(s.slice, VxDirection::Input); }, "U1/d"},
        {"direction of a bit",
         [bit](S& s, S&) { s.d.model->SetDirection(bit(s), VxDirection::Input); }, "U1/d[3]"},
        {"state of a foreign pin", [](S& s, S& f) { s.d.model->SetOpen(f.a, true); }, "U1/a"},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.what);
        // Two independent sample designs with identical names, so only object identity marks an
        // object as foreign.
        SampleDesign s;
        SampleDesign foreign;
        // Setup edits run before the snapshot and before the recorder exists, so their changes and
        // events are not compared.
        if (c.setup) {
            c.setup(s);
        }
        const std::string before = DumpDesign(*s.d.model);
        // Listening starts only now, so only the bad call's events count.
        DesignEventRecorder recorder(s.d.core->GetPublisher());
        std::string message;
        try {
            c.call(s, foreign);
            // Reached only if the call returned normally.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            message = error.what();
        }
        // The fragment may appear anywhere in the message, and the message is printed if the
        // fragment is missing.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Even a bare begin/end pair fails here, so the argument checks must come before any batch
        // opens.
        EXPECT_EQ(recorder.events, Events{});
        // An unchanged dump shows that the refusal left no partial edit behind.
        EXPECT_EQ(DumpDesign(*s.d.model), before);
        EXPECT_EQ(s.d.model->GetUpdateDepth(), 0);
    }
}

}  // namespace

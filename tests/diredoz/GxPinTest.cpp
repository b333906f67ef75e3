// The grid pin: snapshot of names and bus data, live attributes, design-rule strings, constant
// values, pins whose design pin is gone, and the empty-net pseudo-pin.
#include "model/GxPin.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::TestDesign;
using Reports = std::vector<QelAssertionCapture::Report>;

// The grid pin takes its snapshot of names and bus data when it is built; later design edits show
// only after Reset.
std::shared_ptr<GxPin> Grid(const std::shared_ptr<VxPinBase>& pin) {
    return std::make_shared<GxPin>(pin);
}

// Digits are built four bits at a time from the right, and a short leftmost group becomes one
// digit. For example, "11111" gives "1" then "F", so "1F". Zero groups are kept: "00000000" gives
// "00". Work stops at the first group holding anything but 0 or 1. "1x11111" keeps the "F" already
// made, while "10x1", "2" and "" give "0".
TEST(GxPinHexValue, ConvertsFourDigitsAtATimeFromTheRight) {
    const struct {
        const char* bits;
        const char* hex;
    } cases[] = {
        {"", "0"},          {"1", "1"},
        {"11111", "1F"},    {"0000", "0"},
        {"10x1", "0"},      {"1010", "A"},
        {"11110000", "F0"}, {"100000000", "100"},
        {"1x11111", "F"},   {"0001", "1"},
        {"1001", "9"},      {"00000000", "00"},
        {"2", "0"},         {"1111111111111111", "FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(GxPin::GetHexValue(c.bits), c.hex);
    }
}

TEST(GxPinNames, SnapshotFollowsThePinKind) {
    TestDesign d;
    d.In("U1", "clk");
    d.Port("rst_n", VxDirection::Input);
    auto data = d.Bus("U1", "data", "[7:0]", VxDirection::Output);
    auto low = d.Slice(data, "[3:0]");
    d.Bus("U1", "addr[15:0]", "[15:0]", VxDirection::Input);
    d.Port("gpio", VxDirection::Output, "", "[0:3]");
    d.model->AddGroupPin(d.Inst("U1"), "ctl", {d.Pin("U1", "clk"), data});
    d.model->AddBusInterface(
        d.Inst("U1"), "axi", "AXI4", VxBusIfcPin::Master,
        {{"awvalid", VxDirection::Output, {}}, {"awaddr", VxDirection::Output, VxBusRange(31, 0)}});

    // Each row gives the snapshot values expected for one kind of design pin.
    const struct {
        std::shared_ptr<VxPinBase> pin;
        const char* name;
        const char* base;
        const char* width;
        const char* slice;
        const char* instance;
        const char* type;
        bool biPin;
        bool isSlice;
    } cases[] = {
        {d.Pin("U1", "clk"), "clk", "clk", "1", "", "U1", "scalar", false, false},
        {d.Pin("top", "rst_n"), "rst_n", "rst_n", "1", "", "top", "scalar", false, false},
        {data, "data[7:0]", "data", "8", "[7:0]", "U1", "vector", false, false},
        {low, "data[3:0]", "data", "4", "[3:0]", "U1", "vector", false, true},
        {d.Pin("U1", "addr[15:0]"), "addr[15:0]", "addr", "16", "[15:0]", "U1", "vector", false,
         false},
        {d.Pin("top", "gpio"), "gpio[0:3]", "gpio", "4", "[0:3]", "top", "vector", false, false},
        {d.Pin("U1", "ctl"), "ctl", "ctl", "9", "", "U1", "vector", false, false},
        {d.Pin("U1", "axi"), "axi", "axi", "33", "", "U1", "vector", true, false},
    };
    // Several rows show how the snapshot is built. A name already ending in its range
    // ("addr[15:0]") is not given the range again. [0:3] keeps its bit order. The group's width is
    // 1 + 8 = 9, and the interface's is 1 + 32 = 33. Only the interface is a BI pin, only the
    // slice is a slice, and top-level ports report the instance "top".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.pin);
        auto pin = Grid(c.pin);
        EXPECT_EQ(pin->GetName(), c.name);
        EXPECT_EQ(pin->GetBaseName(), c.base);
        EXPECT_EQ(pin->GetBusWidth(), c.width);
        EXPECT_EQ(pin->GetSlice(), c.slice);
        EXPECT_EQ(pin->GetInstanceName(), c.instance);
        EXPECT_EQ(pin->GetType(), c.type);
        EXPECT_EQ(pin->IsBIPin(), c.biPin);
        EXPECT_EQ(pin->IsSlice(), c.isSlice);
        // The qualified name is instance, colon, then the full name, or the base name without the
        // range when the argument is true.
        EXPECT_EQ(pin->GetQualifiedName(false), std::string(c.instance) + ":" + c.name);
        EXPECT_EQ(pin->GetQualifiedName(true), std::string(c.instance) + ":" + c.base);
    }
    // A bus gives its range; a scalar gives a default-constructed range.
    EXPECT_EQ(Grid(data)->GetRange(), VxBusRange(7, 0));
    EXPECT_EQ(Grid(d.Pin("U1", "clk"))->GetRange(), VxBusRange());
}

TEST(GxPinNames, ResetTakesTheSnapshotAgain) {
    TestDesign d;
    auto a = d.In("U1", "a");
    auto pin = Grid(a);
    d.model->RenamePin(a, "b");
    d.model->RenameInstance(d.Inst("U1"), "U2");
    // Renaming the pin and its instance does not reach the snapshot until Reset.
    EXPECT_EQ(pin->GetQualifiedName(false), "U1:a");
    pin->Reset();
    EXPECT_EQ(pin->GetQualifiedName(false), "U2:b");
}

TEST(GxPinNames, TextsHandedOutStayValidWhileOtherPinsChange) {
    TestDesign d;
    auto a = d.In("U1", "a");
    auto b = d.In("U1", "b");
    auto bus = d.Bus("U1", "cfg", "[4:0]", VxDirection::Input);
    d.model->SetOrder(a, 3);
    d.model->SetOrder(b, 40);
    d.model->TiePin(a, "1");
    d.model->TiePin(bus, "11010");
    auto gxA = Grid(a);
    auto gxB = Grid(b);
    auto gxBus = Grid(bus);

    // The references are taken before any change, to show that they are not invalidated when the
    // design changes or other pins reset.
    const std::string& orderA = gxA->GetOrderString();
    const std::string& orderB = gxB->GetOrderString();
    const std::string& constantA = gxA->GetConstantValue();
    const std::string& constantBus = gxBus->GetConstantValue();
    const std::string& instanceA = gxA->GetInstanceName();
    const std::string& widthBus = gxBus->GetBusWidth();
    d.model->RenameInstance(d.Inst("U1"), "U2");
    gxB->Reset();
    gxBus->Reset();
    EXPECT_EQ(orderA, "3");
    EXPECT_EQ(orderB, "40");
    EXPECT_EQ(constantA, "1");
    // The tie value "11010" reads as "1A": "1010" is A, and the leftover "1" is 1.
    EXPECT_EQ(constantBus, "1A");
    EXPECT_EQ(widthBus, "5");
    EXPECT_EQ(instanceA, "U1");  // a's snapshot is not taken again
    EXPECT_EQ(gxB->GetInstanceName(), "U2");
    EXPECT_EQ(gxBus->GetSlice(), "[4:0]");
}

TEST(GxPinNames, SharedTextsAreReleasedWithTheirLastHolder) {
    {
        // Built once first, so that the entries held for the process are already in the table when
        // "before" is measured.
        TestDesign warm;  // the width of every scalar pin is held for the whole process
        Grid(warm.In("W", "w"));
    }
    const std::size_t before = GxSharedText::TableSize();
    {
        TestDesign d;
        auto grid = DiRedoz::GetModel(d.core);
        // Names no other test uses: pins of other tests may still hold theirs.
        d.In("Sharing0", "a");
        d.Bus("Sharing0", "data", "[7:0]", VxDirection::Input);
        // Synchronizing builds grid pins for the new design, which puts their texts in the table.
        grid->Syncronize(true);
        const std::size_t loaded = GxSharedText::TableSize();
        EXPECT_GT(loaded, before);
        // The grid model takes the snapshots again after every rename: the old names go.
        for (int i = 1; i <= 500; ++i) {
            d.model->RenameInstance(d.Inst("Sharing" + std::to_string(i - 1)),
                                    "Sharing" + std::to_string(i));
        }
        EXPECT_EQ(grid->GetGxPin(d.Pin("Sharing500", "a"))->GetInstanceName(), "Sharing500");
        EXPECT_EQ(GxSharedText::TableSize(), loaded);
    }
    EXPECT_EQ(GxSharedText::TableSize(), before) << "nothing is left once the model is gone";

    // Copies share the entry and keep it alive.
    GxSharedText first("a text no pin holds");
    // The copy shares the entry. Resetting the original does not free it, and the table grows by
    // exactly this one text.
    const GxSharedText copy = first;
    first = GxSharedText();
    EXPECT_EQ(copy.Get(), "a text no pin holds");
    EXPECT_EQ(GxSharedText::TableSize(), before + 1);
}

TEST(GxPinAttributes, LiveAttributesAreReadFromTheDesignPin) {
    TestDesign d;
    auto out = d.Out("U1", "q", "n1");
    auto in = d.In("U2", "d", "n1");
    auto port = d.Port("led", VxDirection::Output, "n1");
    auto open = d.In("U2", "spare");
    auto gx = Grid(out);

    // These attributes are read from the design pin on each call, not from the snapshot, so the
    // later design edits show at once.
    EXPECT_EQ(gx->GetNetName(), "n1");
    EXPECT_TRUE(gx->HasNet());
    EXPECT_EQ(gx->GetNet(), d.Net("n1"));
    EXPECT_EQ(gx->GetDirectionName(), "output");
    EXPECT_EQ(gx->GetDirection(), VxDirection(VxDirection::Output));
    EXPECT_TRUE(gx->IsDriver());
    EXPECT_FALSE(Grid(in)->IsDriver());
    EXPECT_TRUE(Grid(port)->IsTopLevel());
    EXPECT_FALSE(gx->IsTopLevel());
    EXPECT_EQ(gx->GetInstance(), d.Inst("U1"));
    EXPECT_TRUE(gx->IsConnected());

    auto gxOpen = Grid(open);
    EXPECT_FALSE(gxOpen->IsConnected());
    EXPECT_EQ(gxOpen->GetNetName(), "");
    d.model->SetOpen(open, true);
    // Tying an unconnected pin open makes it count as connected.
    EXPECT_TRUE(gxOpen->IsConnected());
    EXPECT_TRUE(gxOpen->IsTiedOpen());
    d.model->SetInverted(open, true);
    EXPECT_TRUE(gxOpen->IsInverted());

    // An order of -1 reads as "n/a"; order 0 still reads as "0".
    EXPECT_EQ(gx->GetOrder(), -1);
    EXPECT_EQ(gx->GetOrderString(), "n/a");
    d.model->SetOrder(out, 0);
    EXPECT_EQ(gx->GetOrderString(), "0");
    d.model->SetOrder(out, 12);
    EXPECT_EQ(gx->GetOrderString(), "12");

    EXPECT_FALSE(gx->IsConduit());
    d.model->SetConduit(out, true);
    EXPECT_TRUE(gx->IsConduit());
    d.model->SetPad(out, true);
    EXPECT_TRUE(gx->IsPad());
    EXPECT_EQ(gx->GetAuto(), "no");
    EXPECT_FALSE(gx->IsAuto());
    EXPECT_EQ(gx->GetComment(), "");
}

TEST(GxPinAttributes, ConstantsAndTieOffs) {
    TestDesign d;
    auto vcc = d.model->AddVccInstance();
    auto gnd = d.model->AddGndInstance();
    auto a = d.In("U1", "a");
    auto bus = d.Bus("U1", "cfg", "[4:0]", VxDirection::Input);
    auto vccPin = Grid(vcc->FindPinByName("Y").lock());
    auto gndPin = Grid(gnd->FindPinByName("Y").lock());
    // The VCC and GND instances' Y pins are constant by nature but not tied.
    EXPECT_TRUE(vccPin->IsVcc());
    EXPECT_TRUE(vccPin->IsConstant());
    EXPECT_TRUE(gndPin->IsGnd());
    EXPECT_TRUE(gndPin->IsConstant());
    EXPECT_FALSE(vccPin->IsTiedConstant());

    auto gxA = Grid(a);
    EXPECT_FALSE(gxA->IsConstant());
    // An untied pin's constant value reads as "0".
    EXPECT_EQ(gxA->GetConstantValue(), "0");
    d.model->TiePin(a, "1");
    EXPECT_TRUE(gxA->IsTiedVcc());
    EXPECT_FALSE(gxA->IsTiedGnd());
    EXPECT_TRUE(gxA->IsTiedConstant());
    EXPECT_TRUE(gxA->IsConstant());
    EXPECT_EQ(gxA->GetConstantValue(), "1");
    d.model->TiePin(a, "0");
    EXPECT_TRUE(gxA->IsTiedGnd());

    auto gxBus = Grid(bus);
    d.model->TiePin(bus, "11010");
    // A multi-bit tie is a tied constant but counts as neither VCC nor GND; its value reads in
    // hex, "11010" as "1A".
    EXPECT_FALSE(gxBus->IsTiedGnd());
    EXPECT_FALSE(gxBus->IsTiedVcc());
    EXPECT_TRUE(gxBus->IsTiedConstant());
    EXPECT_EQ(gxBus->GetConstantValue(), "1A");
}

TEST(GxPinDesignRules, IconTypeAndOrderFollowTheRecord) {
    TestDesign d;
    auto a = d.In("U1", "a");
    auto gx = Grid(a);
    EXPECT_EQ(gx->GetDrcIcon(), "Ok");
    EXPECT_EQ(gx->GetDrcType(), "");
    EXPECT_EQ(gx->GetDrcOrder(), "");

    const struct {
        int severity;
        const char* icon;
    } icons[] = {{0, "Ok"}, {1, "Info"}, {2, "Info/Warning"}, {3, "Warning"}, {4, "Error"}};
    for (const auto& c : icons) {
        SCOPED_TRACE(c.severity);
        QelErrInfo info;
        info.severity = c.severity;
        info.type = "Unconnected";
        info.order = "3";
        d.model->SetErrorInfo(a, &info);
        QelAssertionCapture capture;
        EXPECT_EQ(gx->GetDrcIcon(), c.icon);
        EXPECT_EQ(gx->GetDrcType(), "Unconnected");
        EXPECT_EQ(gx->GetDrcOrder(), "3");
        EXPECT_TRUE(capture.Reports().empty());
    }

    QelErrInfo odd;
    odd.severity = 7;
    d.model->SetErrorInfo(a, &odd);
    QelAssertionCapture capture;
    // A severity outside 0 to 4 falls back to the "Ok" icon with one report; the type then reads
    // "Ok" and the order empty.
    EXPECT_EQ(gx->GetDrcIcon(), "Ok");
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/model/GxPin", 657}}));
    EXPECT_EQ(gx->GetDrcType(), "Ok");
    EXPECT_EQ(gx->GetDrcOrder(), "");
}

TEST(GxPinEnabled, HiddenInterfaceMembersAreNeverEnabledByDefault) {
    TestDesign d;
    auto ifc = d.model->AddBusInterface(d.Inst("U1"), "apb", "APB", VxBusIfcPin::Slave,
                                        {{"psel", VxDirection::Input, {}}});
    auto member = Grid(d.Pin("U1", "psel"));
    EXPECT_TRUE(member->IsVisible());
    EXPECT_TRUE(member->IsBIMember());
    // A bus interface member is visible but not enabled by default until it is exposed.
    EXPECT_FALSE(member->IsEnabledByDefault());
    d.model->ExposePin(d.Pin("U1", "psel"), true);
    EXPECT_TRUE(member->IsEnabledByDefault());
    member->SetVisible(false);
    // Hiding the member takes its default enabling away again; the interface itself is enabled,
    // and the checked state is set separately.
    EXPECT_FALSE(member->IsEnabledByDefault());
    EXPECT_TRUE(Grid(ifc)->IsEnabledByDefault());
    member->SetChecked(true);
    EXPECT_TRUE(member->IsChecked());
}

TEST(GxPinGone, TolerantAccessorsAnswerDefaultsWithoutReports) {
    TestDesign d;
    auto gx = Grid(d.Bus("U1", "data", "[7:0]", VxDirection::Output, "n1"));
    d.model->RemovePin(d.Pin("U1", "data"));

    QelAssertionCapture capture;
    // After the design pin is removed, the name and the "vector" type come from the snapshot. The
    // other answers fall back to defaults, all without reports.
    EXPECT_EQ(gx->GetName(), "data[7:0]");
    EXPECT_TRUE(gx->IsExposed());
    EXPECT_FALSE(gx->IsConnected());
    EXPECT_FALSE(gx->IsTiedOpen());
    EXPECT_FALSE(gx->IsInverted());
    EXPECT_FALSE(gx->IsPartiallyConnected());
    EXPECT_FALSE(gx->IsConduit());
    EXPECT_FALSE(gx->IsBus());
    EXPECT_EQ(gx->GetSize(), 0);
    EXPECT_EQ(gx->GetOrder(), -1);
    EXPECT_EQ(gx->GetOrderString(), "n/a");
    EXPECT_EQ(gx->GetType(), "vector");
    EXPECT_EQ(gx->GetDirectionName(), "");
    EXPECT_EQ(gx->GetDirection().GetCode(), 0);
    EXPECT_EQ(gx->GetDrcIcon(), "Ok");
    EXPECT_EQ(gx->GetDrcType(), "");
    EXPECT_TRUE(capture.Reports().empty());
}

TEST(GxPinGone, StrictAccessorsReportALostPinAndAnswerTheirDefault) {
    TestDesign d;
    auto lost = Grid(d.In("U1", "a", "n1"));
    d.model->RemoveInstance(d.Inst("U1"));
    // An empty grid pin never had a design pin: the same defaults, and nothing to report.
    auto empty = std::make_shared<GxPin>();
    // The same defaults are expected from a pin that lost its design pin and from one built
    // without any.
    for (const auto& gx : {lost, empty}) {
        const bool reports = gx == lost;
        SCOPED_TRACE(reports ? "lost" : "empty");
        const struct {
            const char* name;
            std::function<bool()> isDefault;
        } cases[] = {
            {"IsTopLevel", [&] { return !gx->IsTopLevel(); }},
            {"IsDriver", [&] { return !gx->IsDriver(); }},
            {"IsGnd", [&] { return !gx->IsGnd(); }},
            {"IsVcc", [&] { return !gx->IsVcc(); }},
            {"IsBIMember", [&] { return !gx->IsBIMember(); }},
            {"IsPad", [&] { return !gx->IsPad(); }},
            {"IsTiedGnd", [&] { return !gx->IsTiedGnd(); }},
            {"IsTiedVcc", [&] { return !gx->IsTiedVcc(); }},
            {"IsTiedConstant", [&] { return !gx->IsTiedConstant(); }},
            {"GetConstantValue", [&] { return gx->GetConstantValue() == "0"; }},
            {"GetNet", [&] { return gx->GetNet() == nullptr; }},
            {"GetNetName", [&] { return gx->GetNetName().empty(); }},
            {"GetInstance", [&] { return gx->GetInstance() == nullptr; }},
            // An empty pin is visible, so enabled; a lost one never is.
            {"IsEnabledByDefault", [&] { return gx->IsEnabledByDefault() == !reports; }},
            {"GetVxPin", [&] { return gx->GetVxPin() == nullptr; }},
        };
        // Each accessor must answer its default. A lost pin gives exactly one report per call; an
        // empty pin gives none.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QelAssertionCapture capture;
            EXPECT_TRUE(c.isDefault());
            const Reports expected =
                reports ? Reports{{"lib/diredoz/src/model/GxPin", 81}} : Reports{};
            EXPECT_EQ(capture.Reports(), expected);
        }
        QelAssertionCapture capture;
        // IsConstant asks three checks in turn, and each one reports the lost pin, so three
        // reports.
        EXPECT_FALSE(gx->IsConstant());
        // IsGnd, IsVcc and the tie-off test each report a lost pin.
        EXPECT_EQ(capture.Reports().size(), reports ? 3u : 0u);
    }
}

TEST(GxPinGone, InstanceGoneWhileThePinIsHeldIsReported) {
    TestDesign d;
    auto a = d.In("U1", "a");
    auto gx = Grid(a);
    d.model->RemoveInstance(d.Inst("U1"));
    // The design pin is still held, but its instance is gone.
    ASSERT_FALSE(a->GetInstance().lock());
    QelAssertionCapture capture;
    // GetInstance answers null and gives one report for the vanished instance.
    EXPECT_EQ(gx->GetInstance(), nullptr);
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/model/GxPin", 301}}));
}

TEST(GxPinDebug, IdentityNamesThePinAndBothAddresses) {
    TestDesign d;
    auto a = d.In("U1", "a");
    auto gx = Grid(a);
    // The debug id is "instance:name {grid pin address}:{design pin address}".
    std::ostringstream expected;
    expected << "U1:a {" << static_cast<const void*>(gx.get()) << "}:{"
             << static_cast<const void*>(a.get()) << "}";
    EXPECT_EQ(gx->GetDebugID(), expected.str());

    std::ostringstream out;
    out << gx << std::shared_ptr<GxPin>();
    // Streaming writes three tabs, the id and a newline for a pin; a null pin writes only the
    // newline.
    EXPECT_EQ(out.str(), "\t\t\t" + expected.str() + "\n\n");

    d.model->RemovePin(a);
    a.reset();
    // Once the design pin is released, its address part reads "invalid" while the grid pin's
    // address stays.
    EXPECT_TRUE(
        std::regex_match(gx->GetDebugID(), std::regex("U1:a \\{0x[0-9a-f]+\\}:\\{invalid\\}")));
    EXPECT_EQ(gx->GetSharedFromThis(), gx);
}

TEST(GxEmptyNetPin, StandsForANetWithoutPins) {
    TestDesign d;
    auto net = d.Net("floating");
    auto pin = std::make_shared<GxEmptyNetPin>(net);
    // The pseudo-pin takes its net answers from the net it was built with. Everything else answers
    // a default without any report, and it counts as enabled by default.
    QelAssertionCapture capture;
    EXPECT_EQ(pin->GetNet(), net);
    EXPECT_EQ(pin->GetNetName(), "floating");
    EXPECT_TRUE(pin->HasNet());
    EXPECT_EQ(pin->GetName(), "");
    EXPECT_EQ(pin->GetDirectionName(), "");
    EXPECT_EQ(pin->GetDrcIcon(), "Ok");
    EXPECT_EQ(pin->GetDrcType(), "");
    EXPECT_EQ(pin->GetDrcOrder(), "");
    EXPECT_EQ(pin->GetType(), "vector");
    EXPECT_EQ(pin->GetSize(), 0);
    EXPECT_FALSE(pin->IsExposed());
    EXPECT_FALSE(pin->IsConnected());
    EXPECT_FALSE(pin->IsTopLevel());
    EXPECT_FALSE(pin->IsDriver());
    EXPECT_FALSE(pin->IsBIMember());
    EXPECT_FALSE(pin->IsTiedGnd());
    EXPECT_FALSE(pin->IsConstant());
    EXPECT_EQ(pin->GetConstantValue(), "0");
    EXPECT_EQ(pin->GetVxPin(), nullptr);
    EXPECT_TRUE(pin->IsEnabledByDefault());
    EXPECT_TRUE(capture.Reports().empty());
}

}  // namespace

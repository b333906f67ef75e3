// The design file: each key reads into the design, bad input names where and leaves the model
// empty, and written designs read back the same, byte for byte.
#include "DesignFile.h"

#include "designio/DesignDump.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using namespace Vxmodel;
using Designio::DesignError;
using DesignioTest::Dump;
using DesignioTest::Fresh;
using DesignioTest::IsEmpty;
using DesignioTest::PinOf;

/// A design file with the given ports, instances and nets (JSON array contents).
std::string DesignText(const std::string& ports, const std::string& instances,
                       const std::string& nets = "\"n1\", \"n2\"") {
    // The format and version keys make a header the reader accepts, and the three arguments are
    // pasted in raw as JSON array contents. The nets list defaults to n1 and n2, so pin cases can
    // name those nets without listing them. For example, DesignText("", "") gives a design with no
    // ports or instances and only those two nets.
    return "{\"format\": \"diredoz-design\", \"version\": 1, \"ports\": [" + ports +
           "], \"instances\": [" + instances + "], \"nets\": [" + nets + "]}";
}

/// One instance "u" with the given pins.
std::string InstanceU(const std::string& pins) {
    // Wrapping the pins in the first and only instance, named "u", is why checks look pins up with
    // PinOf(m, "u", ...). It is also why error paths in the error table start with
    // instances[0].pins[...].
    return "{\"name\": \"u\", \"pins\": [" + pins + "]}";
}

// Gives the empty string both for a null pin and for a pin with no net, so checks compare names
// without guarding each step first.
std::string NetOf(const std::shared_ptr<VxPinBase>& pin) {
    auto net = pin ? pin->GetNet().lock() : nullptr;
    return net ? net->GetName() : "";
}

// Binary mode reads the bytes as they are, with no newline translation, so the byte-for-byte
// comparison with the writer's output is exact.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each case reads its text into a fresh model and then runs its own check lambda on the result.
TEST(DesignFileKeys, EachKeyReadsIntoTheDesign) {
    struct Case {
        const char* name;                           // what the case reads
        std::string text;                           // the design file
        std::function<void(const VxModel&)> check;  // what the model must hold then
    };
    const Case cases[] = {
        {"scalar pin with direction and net",
         DesignText("", InstanceU(R"({"name": "a", "direction": "input", "net": "n1"})")),
         [](const VxModel& m) {
             // PinOf gives null when the instance or the pin is missing. An ASSERT inside the
             // lambda returns from the lambda only, so the dereferences below are skipped and the
             // loop goes on to the next case.
             auto a = PinOf(m, "u", "a");
             ASSERT_TRUE(a);
             EXPECT_EQ(PinTypeVisitor(a).GetKind(), PinTypeVisitor::Scalar);
             EXPECT_EQ(a->GetDirection(), VxDirection::Input);
             EXPECT_EQ(NetOf(a), "n1");
         }},
        {"direction code outside the named ones",
         DesignText("", InstanceU(R"({"name": "a", "direction": 7})")),
         [](const VxModel& m) { EXPECT_EQ(PinOf(m, "u", "a")->GetDirection().GetCode(), 7); }},
        {"bus with an ascending range, a slice and a bit state",
         DesignText("", InstanceU(R"({"name": "d", "direction": "output", "range": "[0:3]",
             "net": "n1", "slices": [{"range": "[1:2]", "net": "n2", "tie": "10"}],
             "bits": [{"index": 3, "open": true}]})")),
         [](const VxModel& m) {
             // The cast yields null unless the pin was built as a bus, so the ASSERT also checks
             // the pin's kind.
             auto d = std::dynamic_pointer_cast<VxBusPin>(PinOf(m, "u", "d"));
             ASSERT_TRUE(d);
             // "[0:3]" keeps its ascending order as written rather than being turned into [3:0].
             EXPECT_EQ(d->GetBusRange(), VxBusRange(0, 3));
             EXPECT_EQ(NetOf(d), "n1");
             ASSERT_EQ(d->GetSlices().size(), 1u);
             EXPECT_EQ(d->GetSlices()[0]->GetBusRange(), VxBusRange(1, 2));
             EXPECT_EQ(NetOf(d->GetSlices()[0]), "n2");
             EXPECT_EQ(d->GetSlices()[0]->GetConstantValue(), "10");
             // Bits are indexed by position from the range's left end. In [0:3], bit 3 is member
             // 3, while in the group case below, bit 3 of [3:0] is member 0.
             EXPECT_TRUE(d->GetScalarMembers()[3]->IsUserOpen());
             EXPECT_FALSE(d->GetScalarMembers()[2]->IsUserOpen());
         }},
        {"tie to power and to ground",
         DesignText("", InstanceU(R"({"name": "a", "tie": "1"}, {"name": "b", "range": "[1:0]",
             "tie": "0"})")),
         [](const VxModel& m) {
             // A one-digit tie "1" on a scalar gives the power attribute. The tie "0" on the
             // two-bit bus b reads back as "00", the width of [1:0], with the ground attribute.
             EXPECT_EQ(PinOf(m, "u", "a")->GetAttribute(), VxPinBase::ATTRIBUTE_VCC);
             EXPECT_EQ(PinOf(m, "u", "b")->GetConstantValue(), "00");
             EXPECT_EQ(PinOf(m, "u", "b")->GetAttribute(), VxPinBase::ATTRIBUTE_GND);
         }},
        {"flags and order",
         DesignText("", InstanceU(R"({"name": "a", "open": true, "inverted": true,
             "pad": true, "conduit": true, "order": 4}, {"name": "b", "open": false})")),
         [](const VxModel& m) {
             // Pin a sets every flag. Pin b gives "open": false and nothing else, so all its flags
             // stay false and its order keeps the default of -1.
             auto a = PinOf(m, "u", "a");
             EXPECT_TRUE(a->IsUserOpen() && a->IsInverted() && a->IsPad() && a->IsConduit());
             EXPECT_EQ(a->GetOrder(), 4);
             auto b = PinOf(m, "u", "b");
             EXPECT_FALSE(b->IsUserOpen() || b->IsInverted() || b->IsPad() || b->IsConduit());
             EXPECT_EQ(b->GetOrder(), -1);
         }},
        {"design-rule record",
         DesignText("", InstanceU(R"({"name": "a", "drc": {"severity": 3, "message": "m",
             "type": "t", "order": "2"}})")),
         [](const VxModel& m) {
             // Severity is read as a number, while the record's order stays the string "2".
             const QelErrInfo* info = PinOf(m, "u", "a")->GetErrorInfo();
             ASSERT_TRUE(info);
             EXPECT_EQ(info->severity, 3);
             EXPECT_EQ(info->message, "m");
             EXPECT_EQ(info->type, "t");
             EXPECT_EQ(info->order, "2");
         }},
        {"group of a pin, a slice and a bit",
         DesignText("", InstanceU(R"({"name": "a"}, {"name": "d", "range": "[3:0]",
             "slices": [{"range": "[1:0]"}]}, {"name": "g", "kind": "group", "members":
             ["a", {"pin": "d", "range": "[1:0]"}, {"pin": "d", "bit": 3}]})")),
         [](const VxModel& m) {
             // A plain string member names an own pin, {"pin", "range"} names a slice the bus
             // already declares, and {"pin", "bit"} names one bit. The group's size is 1 + 2 + 1 =
             // 4.
             auto g = std::dynamic_pointer_cast<VxGroupPin>(PinOf(m, "u", "g"));
             ASSERT_TRUE(g);
             auto d = std::static_pointer_cast<VxBusPin>(PinOf(m, "u", "d"));
             ASSERT_EQ(g->GetMembers().size(), 3u);
             EXPECT_EQ(g->GetMembers()[0].lock(), PinOf(m, "u", "a"));
             EXPECT_EQ(g->GetMembers()[1].lock(), d->GetSlices()[0]);
             EXPECT_EQ(g->GetMembers()[2].lock(), d->GetScalarMembers()[0]);
             EXPECT_EQ(g->GetSize(), 4);
         }},
        {"bus interface with an exposed member",
         DesignText("", InstanceU(R"({"name": "bi", "kind": "interface", "busType": "AXI",
             "mode": "slave", "members": [{"name": "m0", "direction": "output", "net": "n1",
             "exposed": true}, {"name": "m1", "range": "[1:0]"}]})")),
         [](const VxModel& m) {
             // The interface's members become pins of the instance under their own names, so PinOf
             // finds them directly. Only m0 is exposed, and m1's range [1:0] gives it size 2.
             auto bi = std::dynamic_pointer_cast<VxBusIfcPin>(PinOf(m, "u", "bi"));
             ASSERT_TRUE(bi);
             EXPECT_EQ(bi->GetBusType(), "AXI");
             EXPECT_EQ(bi->GetMode(), VxBusIfcPin::Slave);
             auto m0 = PinOf(m, "u", "m0");
             auto m1 = PinOf(m, "u", "m1");
             EXPECT_EQ(m0->GetBusInterface().lock(), bi);
             EXPECT_TRUE(m0->IsExposed());
             EXPECT_EQ(NetOf(m0), "n1");
             EXPECT_FALSE(m1->IsExposed());
             EXPECT_EQ(m1->GetSize(), 2);
         }},
        {"top name, ports, constant instances and unused nets",
         R"({"format": "diredoz-design", "version": 1, "top": "chip",
             "ports": [{"name": "clk", "direction": "input", "net": "n1"},
                       {"name": "d", "direction": "inout", "range": "[7:0]",
                        "slices": [{"range": "[3:0]", "net": "n2"}]}],
             "instances": [{"name": "PWR", "kind": "vcc", "pins": [
                             {"name": "Y", "direction": "output", "net": "n2"}]},
                           {"name": "VCC"}, {"name": "GND", "kind": "gnd"}],
             "nets": ["n1", "n2", "spare"]})",
         [](const VxModel& m) {
             // The "top" key renames the top instance, whose name stays "top" otherwise, as the
             // error test checks.
             EXPECT_EQ(m.GetTopInstance()->GetName(), "chip");
             auto clk = m.FindPort("clk");
             ASSERT_TRUE(clk);
             EXPECT_EQ(NetOf(clk->GetPin().lock()), "n1");
             auto d = std::dynamic_pointer_cast<VxBusPin>(m.FindPort("d")->GetPin().lock());
             ASSERT_TRUE(d);
             EXPECT_EQ(NetOf(d->GetSlices().at(0)), "n2");
             // Only the "kind" key makes an instance a power or ground instance. "PWR" with kind
             // vcc becomes the power instance, while the instance named "VCC" with no kind stays
             // Normal. The net "spare" is kept though no pin uses it.
             auto manager = m.GetIInstanceMgr();
             ASSERT_TRUE(manager->GetVccInstance());
             EXPECT_EQ(manager->GetVccInstance()->GetName(), "PWR");
             EXPECT_TRUE(PinOf(m, "PWR", "Y")->IsVcc());
             EXPECT_EQ(m.FindInstance("VCC")->GetKind(), VxInstance::Normal);
             ASSERT_TRUE(manager->GetGndInstance());
             EXPECT_EQ(manager->GetGndInstance()->GetNumberOfPins(), 0u);
             EXPECT_TRUE(m.FindNet("spare"));
         }},
    };
    // A fresh model per case keeps cases from seeing each other's instances and nets, and
    // SCOPED_TRACE labels any failure with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh d;
        Designio::ReadDesignText(c.text, "case.json", *d.model);
        c.check(*d.model);
    }
}

// Each input must throw DesignError with the source name, then a line:column for syntax errors or
// a key path for the others. The model must stay unchanged, and no event may be published.
TEST(DesignFileErrors, BadInputNamesWhereAndLeavesTheModelEmpty) {
    struct Case {
        std::string text;   // the bad input
        std::string where;  // expected in the message after the source name
    };
    // The input is nested 200000 levels deep. The expected message comes from the top-level kind
    // check, so the read must get through parsing this nesting and then reject the array as not
    // being an object.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const Case cases[] = {
        {"", "bad.json:1:1: "},
        {"{\"format\": \"diredoz-design\",\n  \"version\": 1,,}", "bad.json:2:16: "},
        {std::string("{\"format\": \"diredoz-design\", \"version\": 1}\0x", 44), "bad.json:1:43: "},
        {deep, "bad.json: the top level: expected an object"},
        {R"({"version": 1})", "bad.json: the top level: no \"format\" key"},
        {R"({"format": "other", "version": 1})", "bad.json: format: expected"},
        {R"({"format": "diredoz-design", "version": 2})", "bad.json: version: version 2"},
        {R"({"format": "diredoz-design", "version": 1, "top": 5})",
         "bad.json: top: expected a string"},
        {DesignText("", InstanceU(R"({"name": "a", "colour": "red"})")),
         "bad.json: instances[0].pins[0].colour: unknown key"},
        {DesignText("", InstanceU(R"({"name": "a", "name": "b"})")),
         "bad.json: instances[0].pins[0].name: key given twice"},
        {DesignText("", InstanceU(R"({"name": "d", "range": "[a:0]"})")),
         "bad.json: instances[0].pins[0].range: '[a:0]' is not a range"},
        {DesignText("", InstanceU(R"({"name": "a", "order": 4294967296})")),
         "bad.json: instances[0].pins[0].order: expected"},
        {DesignText("", InstanceU(R"({"name": "a", "net": "n9"})")),
         "bad.json: instances[0].pins[0].net: net 'n9' is not listed"},
        {DesignText("", InstanceU(R"({"name": "a"}, {"name": "a"})")),
         "bad.json: instances[0].pins[1].name: the instance already has a pin named 'a'"},
        {DesignText("", InstanceU("") + ", " + InstanceU("")),
         "bad.json: instances[1].name: the name 'u' is taken"},
        {DesignText("", R"({"name": "top"})"), "bad.json: instances[0].name: the name 'top'"},
        {DesignText("", R"({"name": "P", "kind": "vcc"}, {"name": "Q", "kind": "vcc"})"),
         "bad.json: instances[1].kind: a second power instance"},
        {DesignText("", InstanceU(R"({"name": "d", "range": "[3:0]",
             "slices": [{"range": "[4:1]"}]})")),
         "bad.json: instances[0].pins[0].slices[0].range: the slice [4:1] is not inside"},
        {DesignText("", InstanceU(R"({"name": "d", "range": "[3:0]",
             "slices": [{"range": "[1:0]"}, {"range": "1:0"}]})")),
         "bad.json: instances[0].pins[0].slices[1].range: the slice [1:0] is given twice"},
        {DesignText("", InstanceU(R"({"name": "d", "range": "[3:0]",
             "bits": [{"index": 4, "open": true}]})")),
         "bad.json: instances[0].pins[0].bits[0].index: bit 4 is not inside"},
        {DesignText("", InstanceU(R"({"name": "d", "range": "[70000:0]"})")),
         "bad.json: instances[0].pins[0].range: the range [70000:0] is wider than"},
        {DesignText("", InstanceU(R"({"name": "a", "tie": "12"})")),
         "bad.json: instances[0].pins[0].tie: the value '12' is not made of binary digits"},
        {DesignText("", InstanceU(R"({"name": "a", "tie": "01"})")),
         "bad.json: instances[0].pins[0].tie: the value '01' is wider than the pin (1 bits)"},
        {DesignText("", InstanceU(R"({"name": "g", "kind": "group", "members": ["a"]},
             {"name": "a"})")),
         "bad.json: instances[0].pins[0].members[0]: no pin named 'a' comes before the group"},
        {DesignText("", InstanceU(R"({"name": "a"}, {"name": "g", "kind": "group",
             "members": [{"pin": "a", "bit": 0}]})")),
         "bad.json: instances[0].pins[1].members[0]: pin 'a' is not a bus"},
        {DesignText("", InstanceU(R"({"name": "bi", "kind": "interface", "members": [
             {"name": "bi"}]})")),
         "bad.json: instances[0].pins[0].members[0].name: the name 'bi' is given twice"},
        {DesignText("", InstanceU(R"({"name": "a", "exposed": true})")),
         "bad.json: instances[0].pins[0].exposed: unknown key"},
        {DesignText(R"({"name": "g", "kind": "group", "members": []})", ""),
         "bad.json: ports[0].kind: 'group' is not a kind of pin taken here"},
        {DesignText(R"({"name": "p"}, {"name": "p"})", ""),
         "bad.json: ports[1].name: the instance already has a pin named 'p'"},
        {DesignText("", "", "\"n1\", \"n1\""), "bad.json: nets[1]: net 'n1' is listed twice"},
    };
    // The recorder subscribes to the core's publisher before the read, so any event the failed
    // load sends would show up in recorder.events.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Fresh d;
        DiredozTest::DesignEventRecorder recorder(d.core->GetPublisher());
        try {
            // Only DesignError is caught here. A read that succeeds hits ADD_FAILURE, and any
            // other exception type escapes and fails the test.
            Designio::ReadDesignText(c.text, "bad.json", *d.model);
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
        }
        // The top name is checked too, so a rejected "top" key or any later error must not have
        // renamed the top instance.
        EXPECT_TRUE(IsEmpty(*d.model));
        EXPECT_EQ(d.model->GetTopInstance()->GetName(), "top");
        EXPECT_TRUE(recorder.events.empty());
    }
}

// Covers a missing path, a folder given as a file, and a write into a folder that does not exist.
TEST(DesignFileFiles, MissingFilesAndFailedWritesAreErrors) {
    Fresh d;
    EXPECT_THROW(Designio::ReadDesignFile("/nonexistent/design.json", *d.model), DesignError);
    try {
        Designio::ReadDesignFile("/", *d.model);
        ADD_FAILURE() << "a folder was read";
    } catch (const DesignError& error) {
        // rfind with position 0 is a starts-with test: the message must begin with the path
        // followed by "cannot open".
        EXPECT_EQ(std::string(error.what()).rfind("/: cannot open", 0), 0u) << error.what();
    }
    EXPECT_THROW(Designio::WriteDesignFile("/nonexistent/design.json", *d.model), DesignError);
    // After the failed write, stat must fail for the path with ".partial" appended, so no file by
    // that name is left beside the target.
    struct stat status {};
    EXPECT_NE(stat("/nonexistent/design.json.partial", &status), 0);
}

// A model that already holds anything, here a single net, is refused with invalid_argument rather
// than DesignError.
TEST(DesignFileFiles, ANonEmptyModelIsRefused) {
    Fresh d;
    d.model->AddNet("n");
    EXPECT_THROW(Designio::ReadDesignText(DesignText("", ""), "x.json", *d.model),
                 std::invalid_argument);
}

// Writing the loaded example must give back the file's exact bytes, which makes the example file a
// fixed point of the writer.
TEST(DesignFileExample, TheBundledSocWritesBackItsOwnText) {
    const std::string path = std::string(DIREDOZ_EXAMPLES) + "/soc.json";
    Fresh d;
    DiredozTest::DesignEventRecorder recorder(d.core->GetPublisher());
    Designio::ReadDesignFile(path, *d.model);
    EXPECT_EQ(Designio::WriteDesignText(*d.model), ReadText(path));
    // One update batch for the whole load.
    ASSERT_FALSE(recorder.events.empty());
    // Exactly one "begin" and a final "end" mean the whole load reaches subscribers as a single
    // update batch.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "begin"), 1);
    EXPECT_EQ(recorder.events.back(), "end");

    // What the example is there to show.
    auto manager = d.model->GetIInstanceMgr();
    // The checks below confirm the example holds each feature the round trip should cover: at
    // least ten instances, power and ground instances, an exposed interface member, a severity-3
    // record, a tie, a slice and an unconnected pin.
    auto range = manager->GetInstances();
    EXPECT_GE(std::distance(range.first, range.second), 10);
    EXPECT_TRUE(manager->GetVccInstance() && manager->GetGndInstance());
    bool exposedMember = false, drc = false, tied = false, sliced = false, unconnected = false;
    for (auto it = range.first; it != range.second; ++it) {
        for (const auto& weak : (*it)->GetPins(true)) {
            auto pin = weak.lock();
            exposedMember = exposedMember || (pin->IsBIMember() && pin->IsExposed());
            drc = drc || (pin->GetErrorInfo() && pin->GetErrorInfo()->severity == 3);
            tied = tied || pin->IsTiedToConstantValue();
            sliced = sliced || PinTypeVisitor(pin).GetKind() == PinTypeVisitor::Slice;
            // A pin counts as unconnected only if it is a plain scalar that is not an interface
            // member, has no net and is not tied.
            unconnected = unconnected || (PinTypeVisitor(pin).GetKind() == PinTypeVisitor::Scalar &&
                                          !pin->IsBIMember() && !pin->IsConnected() &&
                                          !pin->IsTiedToConstantValue());
        }
    }
    EXPECT_TRUE(exposedMember && drc && tied && sliced && unconnected);
}

// The copy is compared through Dump, which walks the model, so the check does not rely on the
// writer being correct.
TEST(DesignFileExample, AWrittenFileReadsBack) {
    Fresh d;
    Designio::ReadDesignFile(std::string(DIREDOZ_EXAMPLES) + "/soc.json", *d.model);
    const std::string path = testing::TempDir() + "designio_written.json";
    Designio::WriteDesignFile(path, *d.model);
    Fresh e;
    Designio::ReadDesignFile(path, *e.model);
    EXPECT_EQ(Dump(*e.model), Dump(*d.model));
    std::remove(path.c_str());
}

// A delay of zero makes reports start at once. The first report must be the parsing stage, and the
// last must be marked finished and name the source. Some building report must carry a total of 12
// for this example.
TEST(DesignFileProgress, ALoadPastTheDelayReportsItsStagesAndFinishes) {
    std::vector<Designio::ProgressReport> reports;
    Designio::LoadOptions options;
    options.progressDelay = std::chrono::milliseconds(0);
    options.progress = [&](const Designio::ProgressReport& report) { reports.push_back(report); };
    Fresh d;
    Designio::ReadDesignFile(std::string(DIREDOZ_EXAMPLES) + "/soc.json", *d.model, options);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().stage, "parsing");
    EXPECT_TRUE(reports.back().finished);
    EXPECT_NE(reports.front().source.find("soc.json"), std::string::npos);
    bool building = false;
    for (const auto& report : reports) {
        building = building || (report.stage == "building" && report.total == 12);
    }
    EXPECT_TRUE(building);
}

// The limit of 16 bits refuses a single 32-bit bus. A null progress callback means no reports are
// made, and the refused load leaves the model empty.
TEST(DesignFileLimits, ADesignWithMoreBitsThanAllowedIsRefused) {
    Designio::LoadOptions options;
    options.progress = nullptr;
    options.maxBits = 16;
    Fresh d;
    const std::string text = DesignText("", InstanceU(R"({"name": "d", "range": "[31:0]"})"));
    EXPECT_THROW(Designio::ReadDesignText(text, "big.json", *d.model, options), DesignError);
    EXPECT_TRUE(IsEmpty(*d.model));
}

// Removing b leaves the group one bit wide while its tie stays "10". The writer cuts the tie to
// the group's width, keeping the rightmost digit, so the copy reads "0".
TEST(DesignFileRoundTrip, AGroupTieLeftWiderThanItsGroupIsWrittenCutToTheGroup) {
    Fresh d;
    auto u = d.model->AddInstance("u");
    auto a = d.model->AddScalarPin(u, "a", VxDirection::Input);
    auto b = d.model->AddScalarPin(u, "b", VxDirection::Input);
    auto g = d.model->AddGroupPin(u, "g", {a, b});
    d.model->TiePin(g, "10");
    d.model->RemovePin(b);
    ASSERT_EQ(g->GetConstantValue(), "10");
    Fresh e;
    Designio::ReadDesignText(Designio::WriteDesignText(*d.model), "cut.json", *e.model);
    EXPECT_EQ(PinOf(*e.model, "u", "g")->GetConstantValue(), "0");
}

// Round trip of random designs ----------------------------------------------------------

/// One step in making a random design; its numbers pick what it works on.
struct Step {
    // The switch case in ApplyOrThrow; kinds with no case of their own disconnect.
    int kind;  // which edit
    // Used modulo the length of whatever list is picked from.
    int a;     // picks the instance or pin it works on
    // Read through various residues, so one value fixes several choices at once.
    int b;     // picks names, directions, ranges and values
};

// Lets rapidcheck print a failing, shrunk step list as tuples.
std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << "(" << s.kind << "," << s.a << "," << s.b << ")";
}

/// Makes random designs through the editing operations, with every kind of pin and state and
/// names that need escaping. Refused edits are skipped.
class RandomDesigner {
public:
    // Holds a reference only, so the model must outlive the designer.
    explicit RandomDesigner(VxModel& model) : m_(model) {}

    // The model refuses an impossible edit with invalid_argument, and skipping it lets the rest of
    // the sequence go on. Any other exception escapes and fails the property.
    void Apply(const Step& s) {
        try {
            ApplyOrThrow(s);
        } catch (const std::invalid_argument&) {
        }
    }

private:
    // The counter suffix keeps every name unique. For example, on a fresh designer Name(13) gives
    // "sp ace0", and a second call gives "sp ace1". The stems bring in brackets, quotes, spaces, a
    // backslash, a tab, bytes outside ASCII and the names VCC, GND and top.
    std::string Name(int pick) {
        static const char* const kStems[] = {
            "a",     "d[7:0]", "q\"x", "sp ace", "\\n", "\xc3\xa9t\xc3\xa9",
            "tab\t", "VCC",    "GND",  "top"};
        return std::string(kStems[static_cast<std::size_t>(pick) % 10]) +
               std::to_string(counter_++);
    }

    // The top instance goes last, so steps can also add pins to it or remove and rename it.
    std::vector<std::shared_ptr<VxInstance>> Instances() const {
        auto range = m_.GetIInstanceMgr()->GetInstances();
        std::vector<std::shared_ptr<VxInstance>> all(range.first, range.second);
        all.push_back(m_.GetTopInstance());
        return all;
    }

    /// Every pin of the design: own pins, slices and bits.
    std::vector<std::shared_ptr<VxPinBase>> Pins(bool bits) const {
        // When bits is false, pins that PinTypeVisitor reports as excluding are left out.
        // ApplyOrThrow passes true only for even step kinds.
        std::vector<std::shared_ptr<VxPinBase>> all;
        for (const auto& instance : Instances()) {
            for (const auto& weak : instance->GetPins(true)) {
                auto pin = weak.lock();
                if (pin && (bits || !PinTypeVisitor(pin).IsExcluding())) {
                    all.push_back(pin);
                }
            }
        }
        return all;
    }

    template <typename T>
    static T Pick(const std::vector<T>& all, int index) {
        // The index wraps around the list, so 7 on three items picks item 1. An empty list gives a
        // value-initialized T, a null pointer for the lists used here.
        return all.empty() ? T() : all[static_cast<std::size_t>(index) % all.size()];
    }

    std::shared_ptr<VxNetBase> Net(int index) {
        std::vector<std::shared_ptr<VxNetBase>> nets;
        for (const auto& entry : m_.GetNets()) {
            nets.push_back(entry.second);
        }
        auto net = Pick(nets, index);
        // A new net is made when none exists or when the index is a multiple of 5. For example,
        // index 10 always adds a net named from a "d[7:0]" stem, while index 3 reuses nets[3 % n].
        return net && index % 5 != 0 ? net : m_.AddNet(Name(index));
    }

    // The instance and pin are picked from s.a before the switch, whether or not the case uses
    // them. A b with remainder 4 mod 5 gives direction code 7, outside the named codes, so b = 9
    // gives 7 and b = 6 gives 2.
    void ApplyOrThrow(const Step& s) {
        auto instance = Pick(Instances(), s.a);
        auto pin = Pick(Pins(s.kind % 2 == 0), s.a);
        const VxDirection direction(s.b % 5 == 4 ? 7 : s.b % 4);
        switch (s.kind) {
        case 0:
            m_.AddInstance(Name(s.b));
            break;
        case 1:
            m_.AddScalarPin(instance, Name(s.b), direction);
            break;
        case 2:
            // An odd b gives a descending range [b%7:0] and an even b an ascending [1:2+b%5]. For
            // example, b = 3 gives [3:0], b = 4 gives [1:6], and b = 7 gives the one-bit [0:0].
            m_.AddBusPin(instance, Name(s.b),
                         s.b % 2 ? VxBusRange(s.b % 7, 0) : VxBusRange(1, 2 + s.b % 5), direction);
            break;
        case 3:
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
                const VxBusRange& r = bus->GetBusRange();
                // The low end is the low bound plus b modulo the width. With r = [7:0] and b = 10,
                // low is 2, and since 10 % 3 is 1 the slice is [7:2]. With b = 9 it is the single
                // bit [1:1].
                const int low = r.GetLow() + s.b % r.GetWidth();
                m_.AddSlice(bus, s.b % 3 ? VxBusRange(r.GetHigh(), low) : VxBusRange(low, low));
            }
            break;
        case 4:
            m_.Connect(pin, Net(s.b));
            break;
        case 5: {
            auto members = Pins(true);
            std::vector<std::shared_ptr<VxPinBase>> chosen;
            // One to three picks, 7 apart in the pin list. A short list can pick the same pin
            // twice, and the model may refuse that.
            for (int i = 0; i < 1 + s.b % 3 && !members.empty(); ++i) {
                chosen.push_back(Pick(members, s.a + 7 * i));
            }
            // Only picks on the first pick's instance are kept, so every group member comes from
            // the group's owner.
            auto owner = chosen.empty() ? instance : chosen.front()->GetInstance().lock();
            std::vector<std::shared_ptr<VxPinBase>> same;
            for (const auto& member : chosen) {
                if (member->GetInstance().lock() == owner) {
                    same.push_back(member);
                }
            }
            m_.AddGroupPin(owner, Name(s.b), same);
            break;
        }
        case 6:
            // The bus type "APB \"lite\"" needs quote escaping. The second member is an ascending
            // bus [0:1+b%3].
            m_.AddBusInterface(instance, Name(s.b), s.b % 2 ? "AXI" : "APB \"lite\"",
                               s.b % 3 ? VxBusIfcPin::Master : VxBusIfcPin::Slave,
                               {{Name(s.b), direction, VxBusRange()},
                                {Name(s.b + 1), VxDirection::Input, VxBusRange(0, 1 + s.b % 3)}});
            break;
        case 7:
            // Exposing is only tried on interface members, and each call flips the current state.
            if (pin && pin->IsBIMember()) {
                m_.ExposePin(pin, !pin->IsExposed());
            }
            break;
        case 8: {
            // A group or an interface keeps its tie when a member leaves it, wider than the
            // pin then; such a design cannot be read back, so only other pins are tied here.
            const PinTypeVisitor::Kind kind = PinTypeVisitor(pin).GetKind();
            if (kind == PinTypeVisitor::Group || kind == PinTypeVisitor::BusInterface) {
                break;
            }
            // The digit count is 1 + b%4, and digit i is bit i of b, lowest bit first. For
            // example, b = 6 gives three digits: "011".
            std::string bits;
            for (int i = 0; i < 1 + s.b % 4; ++i) {
                bits += (s.b >> i) & 1 ? '1' : '0';
            }
            m_.TiePin(pin, bits);
            break;
        }
        case 9:
            // Each flag comes from a different residue of b, so b = 0 turns on all four and b = 1
            // turns them all off.
            m_.SetOpen(pin, s.b % 2 == 0);
            m_.SetInverted(pin, s.b % 3 == 0);
            m_.SetPad(pin, s.b % 5 == 0);
            m_.SetConduit(pin, s.b % 7 == 0);
            break;
        case 10: {
            // With b in [0, 64) the order ranges from -5 to 58, so -1, the value meaning no order,
            // can also come up.
            m_.SetOrder(pin, s.b - 5);
            QelErrInfo info;
            info.severity = s.b % 5;
            info.message = Name(s.b);
            info.type = s.b % 2 ? "Unconnected output" : "";
            info.order = std::to_string(s.b);
            // When b is a multiple of 4, null is passed instead of the local record.
            m_.SetErrorInfo(pin, s.b % 4 ? &info : nullptr);
            break;
        }
        case 11:
            m_.SetDirection(pin, direction);
            break;
        case 12:
            // An odd b makes a bus port from b%5 down to -1, which has a negative bound. An even b
            // makes a scalar port from the default range.
            m_.AddPort(Name(s.b), direction, s.b % 2 ? VxBusRange(s.b % 5, -1) : VxBusRange());
            break;
        case 13:
            // A second power or ground instance is refused, which the reader also rejects.
            if (s.b % 2) {
                m_.AddVccInstance();
            } else {
                m_.AddGndInstance();
            }
            break;
        case 14:
            // One step in three renames the picked instance, the others rename the picked pin.
            if (s.b % 3 == 0) {
                m_.RenameInstance(instance, Name(s.b));
            } else {
                m_.RenamePin(pin, Name(s.b));
            }
            break;
        case 15:
            // Removal follows the same split as renaming: instance when b%3 is 0, otherwise pin.
            if (s.b % 3 == 0) {
                m_.RemoveInstance(instance);
            } else {
                m_.RemovePin(pin);
            }
            break;
        case 16: {
            const VxModel::Nets& nets = m_.GetNets();
            if (!nets.empty()) {
                auto it = nets.begin();
                // The net is chosen by position in the model's own net order, wrapping s.a around
                // the count.
                std::advance(it, s.a % static_cast<int>(nets.size()));
                auto net = it->second;
                if (s.b % 2) {
                    m_.RemoveNet(net);
                } else {
                    m_.RenameNet(net, Name(s.b));
                }
            }
            break;
        }
        default:
            // Reached only by kind 17, since the generator gives kinds 0 to 17.
            m_.Disconnect(pin);
            break;
        }
    }

    // The designer edits this model directly, through its editing operations.
    VxModel& m_;       // the design made
    // Grows on every Name call, including calls for edits that end up refused.
    int counter_ = 0;  // keeps names apart
};

}  // namespace

namespace rc {
template <>
struct Arbitrary<Step> {
    static Gen<Step> arbitrary() {
        // gen::inRange excludes its upper bound, so kinds run from 0 to 17, picks from 0 to 199
        // and b from 0 to 63.
        return gen::build<Step>(gen::set(&Step::kind, gen::inRange(0, 18)),
                                gen::set(&Step::a, gen::inRange(0, 200)),
                                gen::set(&Step::b, gen::inRange(0, 64)));
    }
};
}  // namespace rc

namespace {

// A random step list builds a design that is written, then read into a second model. The dumps
// must match, and writing the copy must give the same bytes, so a second write is stable.
RC_GTEST_PROP(DesignFileRoundTrip, ARandomDesignReadsBackTheSameAndWritesTheSameBytes,
              (const std::vector<Step>& steps)) {
    Fresh d;
    RandomDesigner designer(*d.model);
    for (const Step& step : steps) {
        designer.Apply(step);
    }
    const std::string text = Designio::WriteDesignText(*d.model);
    Fresh e;
    Designio::ReadDesignText(text, "written.json", *e.model);
    RC_ASSERT(Dump(*e.model) == Dump(*d.model));
    RC_ASSERT(Designio::WriteDesignText(*e.model) == text);
}

}  // namespace

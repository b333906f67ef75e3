// The netlist importer: each trap of the format on a small hand-written netlist, the top module,
// bad netlists, and every real netlist with counts taken from its JSON on their own.
#include "NetlistImport.h"

#include "designio/DesignDump.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace {

using namespace Vxmodel;
using Designio::DesignError;
using DesignioTest::Fresh;
using DesignioTest::IsEmpty;
using DesignioTest::PinOf;

Designio::NetlistOptions Quiet(bool primitives = true) {
    Designio::NetlistOptions options;
    options.progress = nullptr;
    options.includePrimitives = primitives;
    return options;
}

std::string NetOf(const std::shared_ptr<VxPinBase>& pin) {
    auto net = pin ? pin->GetNet().lock() : nullptr;
    return net ? net->GetName() : "-";
}

/// The slices of a bus as "range:net:tie" texts, in order.
std::vector<std::string> Slices(const std::shared_ptr<VxPinBase>& pin) {
    std::vector<std::string> texts;
    auto bus = std::dynamic_pointer_cast<VxBusPin>(pin);
    if (!bus) {
        return texts;
    }
    for (const auto& slice : bus->GetSlices()) {
        texts.push_back(slice->GetBusRange().GetLabel() + ":" + NetOf(slice) + ":" +
                        slice->GetConstantValue());
    }
    return texts;
}

std::vector<std::string> NetNames(const VxModel& model) {
    std::vector<std::string> names;
    for (const auto& entry : model.GetNets()) {
        names.push_back(entry.first);
    }
    return names;
}

std::vector<std::string> InstanceNames(const VxModel& model) {
    std::vector<std::string> names;
    auto range = model.GetIInstanceMgr()->GetInstances();
    for (auto it = range.first; it != range.second; ++it) {
        names.push_back((*it)->GetName());
    }
    return names;
}

using Strings = std::vector<std::string>;

const char* const kAliases = R"({"modules": {"top": {
  "attributes": {"top": "00000000000000000000000000000001"},
  "ports": {"clk": {"direction": "input", "bits": [2]},
            "addr": {"direction": "output", "bits": [3, 4, 5, 6], "offset": 2}},
  "cells": {
    "u1": {"type": "core", "port_directions": {"clk": "input", "a": "output"},
           "connections": {"clk": [2], "a": [3, 4, 5, 6]}},
    "u2": {"type": "core2", "port_directions": {"i": "input", "j": "input", "k": "input"},
           "connections": {"i": [7, 8], "j": [9], "k": [10, 11]}}},
  "netnames": {
    "x_clk": {"hide_name": 0, "bits": [2]}, "clk": {"hide_name": 0, "bits": [2]},
    "a": {"hide_name": 0, "bits": [3, 4, 5, 6]}, "addr": {"hide_name": 0, "bits": [3, 4, 5, 6]},
    "$gen$7": {"hide_name": 1, "bits": [7, 8]}, "zz": {"hide_name": 0, "bits": [7, 8]},
    "yy": {"hide_name": 0, "bits": [7, 8]},
    "$only_hidden": {"hide_name": 1, "bits": [9]}}}}})";

TEST(NetlistAliases, OneNetPerBitListNamedByPortThenPublicThenShortestThenFirst) {
    Fresh d;
    Designio::ImportNetlistText(kAliases, "aliases.json", "", *d.model, Quiet());
    const VxModel& m = *d.model;
    EXPECT_EQ(NetNames(m), (Strings{"$10", "$only_hidden", "addr", "clk", "yy"}));
    EXPECT_EQ(m.GetTopInstance()->GetName(), "top");
    EXPECT_EQ(NetOf(PinOf(m, "u1", "clk")), "clk");
    EXPECT_EQ(NetOf(m.FindPort("clk")->GetPin().lock()), "clk");
    auto a = std::dynamic_pointer_cast<VxBusPin>(PinOf(m, "u1", "a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetBusRange(), VxBusRange(3, 0));
    EXPECT_EQ(NetOf(a), "addr");
    auto port = std::dynamic_pointer_cast<VxBusPin>(m.FindPort("addr")->GetPin().lock());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->GetBusRange(), VxBusRange(5, 2));
    EXPECT_EQ(NetOf(port), "addr");
    EXPECT_EQ(NetOf(PinOf(m, "u2", "i")), "yy");
    EXPECT_EQ(NetOf(PinOf(m, "u2", "j")), "$only_hidden");
    // Bits that no name names make a net of their own, named after the first bit.
    EXPECT_EQ(NetOf(PinOf(m, "u2", "k")), "$10");
    EXPECT_EQ(Slices(PinOf(m, "u2", "k")), Strings{});
}

const char* const kConstants = R"({"modules": {
  "top": {"attributes": {"top": 1},
    "cells": {
      "u": {"type": "core",
            "port_directions": {"cfg": "input", "one": "input", "zero": "input", "und": "input",
                                "spare": "output", "nc": "output"},
            "connections": {"cfg": ["0", "1", "1", "x"], "one": ["1"], "zero": ["0", "0"],
                            "und": ["x", "z"], "spare": []}},
      "GND": {"type": "$not", "port_directions": {"A": "input", "Y": "output"},
              "connections": {"A": [20], "Y": [21]}}},
    "netnames": {"VCC": {"hide_name": 0, "bits": [20]}, "n": {"hide_name": 0, "bits": [21]},
                 "tied": {"hide_name": 0, "bits": ["1"]}}},
  "core": {"ports": {"spare": {"direction": "output", "bits": [2, 3]}}}}})";

TEST(NetlistConstants, ConstantBitsTieAndJoinThePowerAndGroundNets) {
    Fresh d;
    Designio::ImportNetlistText(kConstants, "constants.json", "", *d.model, Quiet());
    const VxModel& m = *d.model;
    // A cell holds the name GND and a net name holds VCC: the constants take the next names.
    EXPECT_EQ(InstanceNames(m), (Strings{"u", "GND", "VCC", "GND$1"}));
    EXPECT_EQ(NetNames(m), (Strings{"GND", "VCC", "VCC_1", "n"}));
    EXPECT_EQ(NetOf(PinOf(m, "VCC", "Y")), "VCC_1");
    EXPECT_EQ(NetOf(PinOf(m, "GND$1", "Y")), "GND");
    EXPECT_EQ(m.GetIInstanceMgr()->GetGndInstance()->GetName(), "GND$1");

    // Runs of the same constant become tied slices on the constant's net; x and z stay open.
    auto cfg = PinOf(m, "u", "cfg");
    EXPECT_EQ(NetOf(cfg), "-");
    EXPECT_EQ(Slices(cfg), (Strings{"[0:0]:GND:0", "[2:1]:VCC_1:11"}));
    EXPECT_EQ(NetOf(PinOf(m, "u", "one")), "VCC_1");
    EXPECT_EQ(PinOf(m, "u", "one")->GetAttribute(), VxPinBase::ATTRIBUTE_VCC);
    EXPECT_EQ(NetOf(PinOf(m, "u", "zero")), "GND");
    EXPECT_EQ(PinOf(m, "u", "zero")->GetConstantValue(), "00");
    auto undriven = PinOf(m, "u", "und");
    EXPECT_EQ(NetOf(undriven), "-");
    EXPECT_FALSE(undriven->IsTiedToConstantValue());
    EXPECT_EQ(Slices(undriven), Strings{});

    // An empty connection leaves the pin open, as wide as its module declares it.
    auto spare = PinOf(m, "u", "spare");
    EXPECT_EQ(spare->GetSize(), 2);
    EXPECT_EQ(spare->GetDirection(), VxDirection::Output);
    EXPECT_FALSE(spare->IsConnected());
    auto nc = PinOf(m, "u", "nc");
    ASSERT_TRUE(nc);
    EXPECT_EQ(nc->GetSize(), 1);
    EXPECT_FALSE(nc->IsConnected());
}

const char* const kRuns = R"({"modules": {
  "soc": {"attributes": {"top": "1"},
    "ports": {
      "bus": {"direction": "input", "bits": [10, 11, 12, 13, 14, 15, 16, 17]},
      "up": {"direction": "output", "bits": [20, 21, "1"], "offset": 4, "upto": 1},
      "lo": {"direction": "input", "bits": [40, 41, "0", "0"], "offset": 2},
      "addr": {"direction": "output", "bits": [64, 65, 66, 67]},
      "wdata": {"direction": "output", "bits": [60, 61, 62, 63]}},
    "cells": {
      "u[0]": {"type": "$paramod\\blk\\W=8", "port_directions": {"d": "input", "q": "output"},
               "connections": {"d": [10, 11, 12, 13, 30, 31, "0", "0"], "q": [20, 21, 40]}},
      "gen.u1": {"type": "blk2", "port_directions": {"d": "input", "r": "input"},
                 "connections": {"d": [14, 15, 16], "r": [17, 16]}},
      "pk": {"type": "packer", "port_directions": {"p": "output", "k": "input"},
             "connections": {"p": [60, 61, 62, 63, 64, 65, 66, 67], "k": ["0", "1", "1", "0"]}},
      "$and$x.v:1$5": {"type": "$and", "port_directions": {"A": "input", "Y": "output"},
                       "connections": {"A": [30, 31], "Y": [50]}}},
    "netnames": {
      "bus": {"hide_name": 0, "bits": [10, 11, 12, 13, 14, 15, 16, 17]},
      "nib": {"hide_name": 0, "bits": [10, 11, 12, 13]},
      "up": {"hide_name": 0, "bits": [20, 21, "1"], "offset": 4, "upto": 1},
      "lo": {"hide_name": 0, "bits": [40, 41, "0", "0"], "offset": 2},
      "pack": {"hide_name": 0, "bits": [60, 61, 62, 63, 64, 65, 66, 67]},
      "addr": {"hide_name": 0, "bits": [64, 65, 66, 67]},
      "wdata": {"hide_name": 0, "bits": [60, 61, 62, 63]},
      "w": {"hide_name": 0, "bits": [30, 31]},
      "$and$x.v:1$5_Y": {"hide_name": 1, "bits": [50]}}},
  "$paramod\\blk\\W=8": {"ports": {}}}})";

TEST(NetlistRuns, PinsShareANetOnlyWhenTheyCarryTheSameBits) {
    Fresh d;
    Designio::ImportNetlistText(kRuns, "runs.json", "", *d.model, Quiet());
    const VxModel& m = *d.model;
    // A net is cut wherever a pin's part of it starts or ends. A piece takes the name whose
    // bits are exactly its bits (nib, wdata, addr), else its signal's name and range.
    EXPECT_EQ(NetNames(m), (Strings{"$and$x.v:1$5_Y", "GND", "VCC", "addr", "bus[5:4]", "bus[6]",
                                    "bus[7]", "lo[2]", "lo[3]", "nib", "up", "w", "wdata"}));

    // Constant runs are tied slices on the constant nets.
    auto d0 = PinOf(m, "u[0]", "d");
    EXPECT_EQ(NetOf(d0), "-");
    EXPECT_EQ(Slices(d0), (Strings{"[3:0]:nib:", "[5:4]:w:", "[7:6]:GND:00"}));
    // A pin whose bits are all of its net connects whole, here to w and up.
    EXPECT_EQ(NetOf(PinOf(m, "$and$x.v:1$5", "A")), "w");
    EXPECT_EQ(Slices(PinOf(m, "u[0]", "q")), (Strings{"[1:0]:up:", "[2:2]:lo[2]:"}));
    // A pin on a part of a wider net that no other pin cuts connects whole; one that another
    // pin cuts connects through a slice per piece. Bits in reverse order are pieces of one bit.
    EXPECT_EQ(Slices(PinOf(m, "gen.u1", "d")), (Strings{"[1:0]:bus[5:4]:", "[2:2]:bus[6]:"}));
    EXPECT_EQ(Slices(PinOf(m, "gen.u1", "r")), (Strings{"[0:0]:bus[7]:", "[1:1]:bus[6]:"}));
    auto bus = m.FindPort("bus")->GetPin().lock();
    EXPECT_EQ(NetOf(bus), "-");
    EXPECT_EQ(Slices(bus),
              (Strings{"[3:0]:nib:", "[5:4]:bus[5:4]:", "[6:6]:bus[6]:", "[7:7]:bus[7]:"}));

    // Two ports on the two halves of one signal are on two nets; the wide pin reaches both.
    EXPECT_EQ(NetOf(m.FindPort("addr")->GetPin().lock()), "addr");
    EXPECT_EQ(NetOf(m.FindPort("wdata")->GetPin().lock()), "wdata");
    EXPECT_EQ(Slices(PinOf(m, "pk", "p")), (Strings{"[3:0]:wdata:", "[7:4]:addr:"}));

    // A literal constant carries its whole value, and its runs are tied slices.
    auto k = PinOf(m, "pk", "k");
    EXPECT_EQ(k->GetConstantValue(), "0110");
    EXPECT_EQ(k->GetAttribute(), VxPinBase::ATTRIBUTE_NONE);
    EXPECT_EQ(Slices(k), (Strings{"[0:0]:GND:0", "[2:1]:VCC:11", "[3:3]:GND:0"}));

    // Ports keep their offset, and an ascending range, in their slices too.
    auto up = std::dynamic_pointer_cast<VxBusPin>(m.FindPort("up")->GetPin().lock());
    ASSERT_TRUE(up);
    EXPECT_EQ(up->GetBusRange(), VxBusRange(4, 6));
    EXPECT_EQ(Slices(up), (Strings{"[5:6]:up:", "[4:4]:VCC:1"}));
    EXPECT_EQ(up->GetConstantValue(), "");
    auto lo = std::dynamic_pointer_cast<VxBusPin>(m.FindPort("lo")->GetPin().lock());
    EXPECT_EQ(lo->GetBusRange(), VxBusRange(5, 2));
    EXPECT_EQ(Slices(lo), (Strings{"[2:2]:lo[2]:", "[3:3]:lo[3]:", "[5:4]:GND:00"}));
}

TEST(NetlistPrimitives, PrimitiveCellsAreInstancesUnlessLeftOut) {
    Fresh with;
    Designio::ImportNetlistText(kRuns, "runs.json", "", *with.model, Quiet(true));
    EXPECT_EQ(InstanceNames(*with.model),
              (Strings{"u[0]", "gen.u1", "pk", "$and$x.v:1$5", "VCC", "GND"}));
    EXPECT_EQ(NetOf(PinOf(*with.model, "$and$x.v:1$5", "A")), "w");

    // Without them, nets only they used are not made; a parameterised module stays.
    Fresh without;
    Designio::ImportNetlistText(kRuns, "runs.json", "", *without.model, Quiet(false));
    EXPECT_EQ(InstanceNames(*without.model), (Strings{"u[0]", "gen.u1", "pk", "VCC", "GND"}));
    EXPECT_FALSE(without.model->FindNet("$and$x.v:1$5_Y"));
    Fresh constants;
    Designio::ImportNetlistText(kConstants, "constants.json", "", *constants.model, Quiet(false));
    EXPECT_EQ(InstanceNames(*constants.model), (Strings{"u", "VCC", "GND"}));
}

TEST(NetlistTop, TheTopModuleIsNamedMarkedOrTheOnlyOne) {
    const std::string two = R"({"modules": {"a": {"ports": {"p": {"direction": "input",
        "bits": [2]}}}, "b": {"ports": {"q": {"direction": "output", "bits": [2]}}}}})";
    Fresh named;
    Designio::ImportNetlistText(two, "two.json", "b", *named.model, Quiet());
    EXPECT_EQ(named.model->GetTopInstance()->GetName(), "b");
    EXPECT_TRUE(named.model->FindPort("q"));

    Fresh only;
    Designio::ImportNetlistText(R"({"modules": {"solo": {}}})", "one.json", "", *only.model,
                                Quiet());
    EXPECT_EQ(only.model->GetTopInstance()->GetName(), "solo");

    // A cell named like the module keeps its name; the top instance takes the next one.
    Fresh clash;
    Designio::ImportNetlistText(R"({"modules": {"m": {"cells": {"m": {"type": "x"}}}}})",
                                "clash.json", "", *clash.model, Quiet());
    EXPECT_EQ(clash.model->GetTopInstance()->GetName(), "m$1");
    EXPECT_TRUE(clash.model->FindInstance("m"));
}

TEST(NetlistErrors, BadNetlistsNameWhereAndLeaveTheModelEmpty) {
    struct Case {
        std::string text;   // the netlist
        std::string top;    // the top module asked for
        std::string where;  // expected in the message
    };
    std::string manyBits = "[2";
    for (int i = 0; i < 70000; ++i) {
        manyBits += ",2";
    }
    manyBits += "]";
    const std::string two = R"({"modules": {"a": {}, "b": {}}})";
    const Case cases[] = {
        {"{\"modules\": {\n\"m\": {]}}", "", "net.json:2:7: "},
        {"[]", "", "net.json: the top level: expected an object"},
        {"{}", "", "net.json: the top level: no \"modules\" key"},
        {two, "", "net.json: modules: no module is marked as top; name one (the netlist has a, b)"},
        {two, "c", "net.json: modules: no module named 'c' (the netlist has a, b)"},
        {R"({"modules": {"a": {"attributes": {"top": 1}}, "b": {"attributes": {"top": 1}}}})", "",
         "net.json: modules: several modules are marked as top (a, b)"},
        {R"({"modules": {"m": {}, "m": {}}})", "", "net.json: modules.m: key given twice"},
        {R"({"modules": {"m": {"ports": {"p": {"bits": ["2"]}}}}})", "",
         "net.json: modules.m.ports.p.bits[0]: expected a bit number"},
        {R"({"modules": {"m": {"ports": {"p": {"bits": [2, -1]}}}}})", "",
         "net.json: modules.m.ports.p.bits[1]: expected a bit number"},
        {R"({"modules": {"m": {"ports": {"p": {"bits": [1.5]}}}}})", "",
         "net.json: modules.m.ports.p.bits[0]: expected a bit number"},
        {R"({"modules": {"m": {"ports": {"p": {"bits": [2, 3], "offset": 2147483647}}}}})", "",
         "net.json: modules.m.ports.p.offset: the port's indices do not fit 32 bits"},
        {R"({"modules": {"m": {"ports": {"": {"bits": [2]}}}}})", "",
         "net.json: modules.m.ports[\"\"]: the name is empty"},
        {R"({"modules": {"m": {"cells": {"gen.u1": {"type": 3}}}}})", "",
         "net.json: modules.m.cells[\"gen.u1\"].type: expected a string"},
        {R"({"modules": {"m": {"cells": {"c": {}}}}})", "",
         "net.json: modules.m.cells.c: a cell has a \"type\" key"},
        {R"({"modules": {"m": {"cells": {"c": {"type": "t", "connections": {"A": 5}}}}}})", "",
         "net.json: modules.m.cells.c.connections.A: expected an array"},
        {R"({"modules": {"m": {"cells": {"c": {"type": "t", "port_directions": {"A": 1}}}}}})", "",
         "net.json: modules.m.cells.c.port_directions.A: expected a string"},
        {R"({"modules": {"m": {"cells": {"c": {"type": "t", "connections": {"A": )" + manyBits +
             "}}}}}}",
         "", "net.json: modules.m.cells.c.connections.A: the pin is wider than 65536 bits"},
        {R"({"modules": {"m": {"netnames": {"n": {"bits": [2], "hide_name": "yes"}}}}})", "",
         "net.json: modules.m.netnames.n.hide_name: expected an integer"},
        {R"({"modules": {"m": {"netnames": {"n": {"bits": [2], "offset": "4"}}}}})", "",
         "net.json: modules.m.netnames.n.offset: expected an integer"},
        {R"({"modules": {"m": {"netnames": {"n": {"bits": [2, 3], "offset": 2147483647}}}}})", "",
         "net.json: modules.m.netnames.n.offset: the net name's indices do not fit 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Fresh d;
        try {
            Designio::ImportNetlistText(c.text, "net.json", c.top, *d.model, Quiet());
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
        }
        EXPECT_TRUE(IsEmpty(*d.model));
    }
}

// Real netlists --------------------------------------------------------------------------

/// What a netlist module should become, counted straight from its JSON.
struct Counts {
    std::size_t instances = 0;  // cells, and the constant instances
    std::size_t pins = 0;       // own pins of every instance, the top one too
    std::size_t nets = 0;       // bit lists that some pin connects to, and the constant nets
    std::size_t slices = 0;     // one per run of a pin that is not one run, x and z runs aside
};

/// A bit: a net bit number, or -1 for "0", -2 for "1", -3 for "x" and "z".
long long BitOf(const rapidjson::Value& bit) {
    if (bit.IsInt64()) {
        return bit.GetInt64();
    }
    const std::string text = bit.GetString();
    return text == "0" ? -1 : text == "1" ? -2 : -3;
}

std::vector<long long> BitsOf(const rapidjson::Value& bits) {
    std::vector<long long> out;
    for (const auto& bit : bits.GetArray()) {
        out.push_back(BitOf(bit));
    }
    return out;
}

Counts Expected(const rapidjson::Value& modules, const rapidjson::Value& module, bool primitives) {
    Counts counts;
    std::set<std::string> portNames;
    std::vector<std::vector<long long>> connections;
    if (module.HasMember("ports")) {
        for (const auto& port : module["ports"].GetObject()) {
            portNames.insert(port.name.GetString());
            connections.push_back(BitsOf(port.value["bits"]));
            ++counts.pins;
        }
    }
    for (const auto& cell : module["cells"].GetObject()) {
        const std::string type = cell.value["type"].GetString();
        if (!primitives && type[0] == '$' && !modules.HasMember(type.c_str())) {
            continue;
        }
        ++counts.instances;
        std::set<std::string> pins;
        for (const auto& pin : cell.value["port_directions"].GetObject()) {
            pins.insert(pin.name.GetString());
        }
        for (const auto& pin : cell.value["connections"].GetObject()) {
            pins.insert(pin.name.GetString());
            connections.push_back(BitsOf(pin.value));
        }
        counts.pins += pins.size();
    }

    // Net names with the same bits are one bit list; rank each list by its best name.
    struct List {
        bool visible = false;     // one of its names is not generated
        std::string name;         // its best name so far
        std::vector<int> places;  // by bit: its place in the best name's bits
        std::tuple<bool, bool, std::size_t, std::string> rank{true, true, 0, ""};  // of name
    };
    std::map<std::vector<long long>, List> lists;
    for (const auto& netname : module["netnames"].GetObject()) {
        const std::vector<long long> all = BitsOf(netname.value["bits"]);
        std::vector<long long> bits;
        std::vector<int> places;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] >= 0) {
                bits.push_back(all[i]);
                places.push_back(static_cast<int>(i));
            }
        }
        if (bits.empty()) {
            continue;
        }
        const std::string name = netname.name.GetString();
        const bool hidden =
            netname.value.HasMember("hide_name") && netname.value["hide_name"].GetInt() != 0;
        List& list = lists[bits];
        list.visible = list.visible || !hidden;
        const auto rank = std::make_tuple(portNames.count(name) == 0, hidden, name.size(), name);
        if (list.name.empty() || rank < list.rank) {
            list.name = name;
            list.rank = rank;
            list.places = places;
        }
    }
    std::vector<const std::pair<const std::vector<long long>, List>*> order;
    for (const auto& entry : lists) {
        order.push_back(&entry);
    }
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return std::make_tuple(!a->second.visible, -static_cast<long long>(a->first.size()),
                               a->second.name) <
               std::make_tuple(!b->second.visible, -static_cast<long long>(b->first.size()),
                               b->second.name);
    });
    std::map<long long, std::pair<std::string, int>> owner;  // bit to net and place
    for (const auto* entry : order) {
        for (std::size_t i = 0; i < entry->first.size(); ++i) {
            owner.emplace(entry->first[i],
                          std::make_pair(entry->second.name, entry->second.places[i]));
        }
    }

    // Each connection as runs: consecutive places of one net, one constant, or x bits.
    struct Run {
        std::string net;  // the net, or "0", "1", "x"
        int first = 0;    // the place of its first bit
        int length = 0;   // its bits
    };
    std::vector<std::vector<Run>> runsOf;
    std::map<std::string, std::set<int>> cuts;  // by net: where some run starts or ends
    bool power = false;
    bool ground = false;
    for (const auto& bits : connections) {
        std::vector<Run> runs;
        for (long long bit : bits) {
            Run place;
            if (bit >= 0) {
                EXPECT_TRUE(owner.count(bit)) << "bit " << bit << " has no name";
                place = {owner[bit].first, owner[bit].second, 1};
            } else {
                place = {bit == -1 ? "0" : bit == -2 ? "1" : "x", 0, 1};
                power = power || bit == -2;
                ground = ground || bit == -1;
            }
            const bool constant = bit < 0;
            if (!runs.empty() && runs.back().net == place.net &&
                (constant || runs.back().first + runs.back().length == place.first)) {
                ++runs.back().length;
            } else {
                runs.push_back(place);
            }
        }
        for (const Run& run : runs) {
            if (run.net != "0" && run.net != "1" && run.net != "x") {
                cuts[run.net].insert(run.first);
                cuts[run.net].insert(run.first + run.length);
            }
        }
        runsOf.push_back(std::move(runs));
    }
    // Each run cut at its net's cuts: a pin of one piece connects whole, else each piece but
    // the x ones is a slice; each piece of a net is a net.
    std::set<std::pair<std::string, int>> nets;
    for (const auto& runs : runsOf) {
        std::size_t pieces = 0;
        std::size_t open = 0;
        for (const Run& run : runs) {
            if (run.net == "x" || run.net == "0" || run.net == "1") {
                ++pieces;
                open += run.net == "x" ? 1 : 0;
                continue;
            }
            const std::set<int>& at = cuts[run.net];
            for (auto cut = at.find(run.first); *cut < run.first + run.length; ++cut) {
                nets.emplace(run.net, *cut);
                ++pieces;
            }
        }
        if (pieces > 1) {
            counts.slices += pieces - open;
        }
    }
    counts.nets = nets.size() + (power ? 1 : 0) + (ground ? 1 : 0);
    counts.instances += (power ? 1 : 0) + (ground ? 1 : 0);
    counts.pins += (power ? 1 : 0) + (ground ? 1 : 0);
    return counts;
}

/// What the bits of a netlist say of its model that the model does not.
struct BitFaults {
    std::vector<std::string> mixedNets;   // nets of pins or slices that carry different bits
    std::vector<std::string> lostValues;  // constant pins and slices without their value
};

/// Walks every pin and slice of a model with the bits the netlist gives it: all those on a net
/// must carry the same bits (constant bits are -1 for "0" and -2 for "1"; a piece of one
/// constant carries it once), and one whose bits are all constants must carry their value.
BitFaults FaultsOfBits(const rapidjson::Value& module, const VxModel& model) {
    BitFaults faults;
    std::map<std::string, std::set<std::vector<long long>>> bitsOfNet;
    auto note = [&](const std::shared_ptr<VxPinBase>& pin, const std::vector<long long>& bits,
                    int offset, bool upto) {
        auto add = [&](const std::shared_ptr<VxPinBase>& part, int low, int high) {
            // Indices to places: downto from offset, or upto from the top.
            std::vector<long long> carried;
            for (int index = low; index <= high; ++index) {
                const int place =
                    upto ? static_cast<int>(bits.size()) - 1 - (index - offset) : index - offset;
                carried.push_back(bits.at(static_cast<std::size_t>(place)));
            }
            if (upto) {
                std::reverse(carried.begin(), carried.end());
            }
            std::string value;  // the constant's digits, most significant first
            for (auto bit = carried.rbegin(); bit != carried.rend(); ++bit) {
                value += *bit == -1 ? "0" : *bit == -2 ? "1" : "";
            }
            if (value.size() == carried.size() && part->GetConstantValue() != value) {
                faults.lostValues.push_back(part->GetName(false) + " " + value);
            }
            auto net = part->GetNet().lock();
            if (!net) {
                return;
            }
            if (carried.front() < 0 &&
                std::all_of(carried.begin(), carried.end(),
                            [&](long long bit) { return bit == carried.front(); })) {
                carried = {carried.front()};  // a constant net carries one value
            }
            bitsOfNet[net->GetName()].insert(carried);
        };
        const int width = static_cast<int>(bits.size());
        add(pin, offset, offset + width - 1);
        if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
            for (const auto& slice : bus->GetSlices()) {
                add(slice, slice->GetBusRange().GetLow(), slice->GetBusRange().GetHigh());
            }
        }
    };
    if (module.HasMember("ports")) {
        for (const auto& port : module["ports"].GetObject()) {
            const int offset = port.value.HasMember("offset") ? port.value["offset"].GetInt() : 0;
            const bool upto = port.value.HasMember("upto") && port.value["upto"].GetInt() != 0;
            note(model.FindPort(port.name.GetString())->GetPin().lock(), BitsOf(port.value["bits"]),
                 offset, upto);
        }
    }
    for (const auto& cell : module["cells"].GetObject()) {
        auto instance = model.FindInstance(cell.name.GetString());
        if (!instance) {
            continue;  // a primitive cell left out
        }
        for (const auto& connection : cell.value["connections"].GetObject()) {
            const auto bits = BitsOf(connection.value);
            if (!bits.empty()) {
                note(instance->FindPinByName(connection.name.GetString()).lock(), bits, 0, false);
            }
        }
    }
    for (const auto& entry : bitsOfNet) {
        if (entry.second.size() > 1) {
            std::string text = entry.first + ":";
            for (const auto& bits : entry.second) {
                text += " [";
                for (long long bit : bits) {
                    text += " " + std::to_string(bit);
                }
                text += " ]";
            }
            faults.mixedNets.push_back(text.substr(0, 300));
        }
    }
    return faults;
}

Counts Actual(const VxModel& model) {
    Counts counts;
    counts.nets = model.GetNets().size();
    std::vector<std::shared_ptr<VxInstance>> instances{model.GetTopInstance()};
    auto range = model.GetIInstanceMgr()->GetInstances();
    instances.insert(instances.end(), range.first, range.second);
    counts.instances = instances.size() - 1;
    for (const auto& instance : instances) {
        counts.pins += instance->GetNumberOfPins();
        for (const auto& weak : instance->GetPins(false)) {
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(weak.lock())) {
                counts.slices += bus->GetSlices().size();
            }
        }
    }
    return counts;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(NetlistRealDesigns, EveryNetlistLoadsWithTheCountsOfItsJson) {
    struct Run {
        std::string path;  // the netlist
        std::string top;   // the top module asked for; empty for the marked one
        bool primitives;   // primitive cells included
    };
    // The bundled netlist always, inner module included; the shared ones when present.
    const std::string bundled = std::string(DIREDOZ_EXAMPLES) + "/picosoc_hx8kdemo.json";
    std::vector<Run> runs{{bundled, "", true}, {bundled, "picosoc", true}};
    const std::string folder = DIREDOZ_SHARED_DESIGNS;
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<Run> shared;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
                shared.push_back({folder + "/" + name, "", true});
            }
        }
        closedir(dir);
        std::sort(shared.begin(), shared.end(),
                  [](const Run& a, const Run& b) { return a.path < b.path; });
        EXPECT_FALSE(shared.empty());
        runs.insert(runs.end(), shared.begin(), shared.end());
        // An inner module with many instances, and one file without its primitive cells.
        runs.push_back({folder + "/e203_soc.json", "e203_subsys_perips", true});
        runs.push_back({folder + "/picosoc_hx8kdemo.json", "", false});
    }

    for (const Run& run : runs) {
        SCOPED_TRACE(run.path + " " + run.top + (run.primitives ? "" : " without primitives"));
        const std::string& path = run.path;
        rapidjson::Document document;
        document.Parse(ReadAll(path).c_str());
        ASSERT_FALSE(document.HasParseError());
        const rapidjson::Value& modules = document["modules"];
        std::string top = run.top;
        for (auto it = modules.MemberBegin(); top.empty() && it != modules.MemberEnd(); ++it) {
            if (it->value["attributes"].HasMember("top")) {
                top = it->name.GetString();
            }
        }
        const Counts expected = Expected(modules, modules[top.c_str()], run.primitives);

        Fresh d;
        Designio::ImportNetlistFile(path, run.top, *d.model, Quiet(run.primitives));
        const Counts actual = Actual(*d.model);
        EXPECT_EQ(d.model->GetTopInstance()->GetName(), top);
        EXPECT_EQ(actual.instances, expected.instances);
        EXPECT_EQ(actual.pins, expected.pins);
        EXPECT_EQ(actual.nets, expected.nets);
        EXPECT_EQ(actual.slices, expected.slices);
        EXPECT_GT(actual.instances, 0u);
        const BitFaults faults = FaultsOfBits(modules[top.c_str()], *d.model);
        EXPECT_EQ(faults.mixedNets, std::vector<std::string>{});
        EXPECT_EQ(faults.lostValues, std::vector<std::string>{});
    }
}

}  // namespace

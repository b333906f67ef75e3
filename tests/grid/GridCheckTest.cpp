// diredoz-grid --check: the counts it reports agree with a walk of the input file of its own
// (bit by bit for a netlist, net by net for a design file), the findings are design-rule
// records that the design-rule column groups, and a design saved after a check checks the same.
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GridTest;

/// The counts of the four rules: items (nets or pins) and bits.
struct Counts {
    // For rules 0 and 1 an item is a net, for rules 2 and 3 a pin; a walk of a netlist never
    // raises items[0] or items[1], so those two stay zero there.
    std::array<std::size_t, 4> items{};  // several drivers, undriven, open inputs, drive nothing
    // Bits per rule, in the same order as items; both arrays start at zero, which is what a failed
    // match leaves.
    std::array<std::size_t, 4> bits{};
};

/// The counts of the summary line on standard error.
Counts Reported(const std::string& err) {
    // Static so the pattern is built once; each "s?" takes the singular and the plural wording,
    // and regex_search lets the "diredoz-grid: " prefix and the "; 5 nets and 14 pins checked"
    // tail stand around it. The eight groups come in pairs, items then bits, one pair per rule.
    static const std::regex summary(
        R"(check: (\d+) nets? with several drivers \((\d+) bits?\), (\d+) undriven nets? )"
        R"(\((\d+) bits?\), (\d+) open inputs? \((\d+) bits?\), (\d+) outputs? that drives? )"
        R"(nothing \((\d+) bits?\))");
    std::smatch match;
    Counts counts;
    // EXPECT rather than ASSERT, so the test goes on to compare zero counts and shows the text of
    // standard error.
    EXPECT_TRUE(std::regex_search(err, match, summary)) << err;
    if (!match.empty()) {
        for (std::size_t rule = 0; rule < 4; ++rule) {
            // Rule r reads group 1 + 2r for items and 2 + 2r for bits: rule 2, the open inputs,
            // takes groups 5 and 6.
            counts.items[rule] = std::stoul(match[1 + 2 * rule]);
            counts.bits[rule] = std::stoul(match[2 + 2 * rule]);
        }
    }
    return counts;
}

/// What a pin does to its nets, from inside the design.
enum class Role { Drives, Loads, Both };

// Seen from inside the design a top-level input port brings a value in and so drives its nets,
// while an instance's input pin takes a value and loads them; outputs are the other way round.
// Inout and any other direction count as Both: a possible driver and a possible load.
Role RoleOf(const std::string& direction, bool port) {
    if (direction == "input") {
        return port ? Role::Drives : Role::Loads;
    }
    if (direction == "output") {
        return port ? Role::Loads : Role::Drives;
    }
    return Role::Both;
}

std::string Text(const rapidjson::Value& value) {
    // Copies with the stored length, so a string that holds a NUL character is kept whole.
    return std::string(value.GetString(), value.GetStringLength());
}

/// The counts of a netlist's top module, bit by bit: a signal bit is driven by the pins that
/// list it, constants are settled, x and z bits and missing connections are open. Bits of every
/// rule, pins of the pin rules; the number of nets is the mapping's and is not walked.
Counts WalkNetlist(const std::string& path, const std::string& top) {
    rapidjson::Document document;
    const std::string text = ReadFile(path);
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError());
    // Kept whole so that an open pin of a cell can look up the width of its type's port below.
    const rapidjson::Value& modules = document["modules"];
    const rapidjson::Value& module = modules[top.c_str()];

    struct Pin {
        Role role;
        std::vector<std::string> bits;  // "12" for a signal, "0" "1" "x" "z", "" for missing
    };
    std::vector<Pin> pins;
    // Signal numbers become decimal text so that one vector holds them next to the string
    // constants "0", "1", "x" and "z".
    auto bitsOf = [](const rapidjson::Value& list) {
        std::vector<std::string> bits;
        for (const auto& bit : list.GetArray()) {
            bits.push_back(bit.IsString() ? Text(bit) : std::to_string(bit.GetInt64()));
        }
        return bits;
    };
    // Top-level ports are pins with port set, so RoleOf turns their direction around.
    for (const auto& port : module["ports"].GetObject()) {
        pins.push_back({RoleOf(Text(port.value["direction"]), true), bitsOf(port.value["bits"])});
    }
    for (const auto& cell : module["cells"].GetObject()) {
        const rapidjson::Value& directions = cell.value["port_directions"];
        const rapidjson::Value& connections = cell.value["connections"];
        // The names that have a direction, so that connections without one can be added after the
        // loop.
        std::set<std::string> seen;
        for (const auto& pin : directions.GetObject()) {
            const std::string name = Text(pin.name);
            seen.insert(name);
            std::vector<std::string> bits;
            // A connection that is missing or an empty list is open, just like an "x" or "z" bit.
            if (connections.HasMember(name.c_str()) && !connections[name.c_str()].Empty()) {
                bits = bitsOf(connections[name.c_str()]);
            } else {
                // Open: as wide as the type's port, when the type is a module of the netlist.
                std::size_t width = 1;
                // A type that is not a module of the netlist, such as a primitive cell, leaves the
                // open pin one bit wide.
                const std::string type = Text(cell.value["type"]);
                if (modules.HasMember(type.c_str()) && modules[type.c_str()].HasMember("ports") &&
                    modules[type.c_str()]["ports"].HasMember(name.c_str())) {
                    width = modules[type.c_str()]["ports"][name.c_str()]["bits"].Size();
                }
                bits.assign(width, "");
            }
            pins.push_back({RoleOf(Text(pin.value), false), bits});
        }
        // A connection with no direction entry becomes a Both pin: it can supply and take a value,
        // so the bits it lists are counted neither as undriven nor as driving nothing.
        for (const auto& connection : connections.GetObject()) {
            if (!seen.count(Text(connection.name))) {
                pins.push_back({Role::Both, bitsOf(connection.value)});
            }
        }
    }

    // Only digit strings other than "0" and "1" are signals, so constants, "x", "z" and "" are
    // never counted on the net rules.
    auto isSignal = [](const std::string& bit) {
        return !bit.empty() && bit.find_first_not_of("0123456789") == std::string::npos &&
               bit != "0" && bit != "1";
    };
    auto isOpen = [](const std::string& bit) { return bit.empty() || bit == "x" || bit == "z"; };
    // A set of pin indexes, so a pin that lists the same bit twice counts as one driver; loads and
    // Both pins are counted per occurrence, since only zero or not-zero matters for them.
    std::map<std::string, std::set<std::size_t>> drivers;
    std::map<std::string, std::size_t> loads, both;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        for (const std::string& bit : pins[i].bits) {
            if (!isSignal(bit)) {
                continue;
            }
            if (pins[i].role == Role::Drives) {
                drivers[bit].insert(i);
            } else {
                ++(pins[i].role == Role::Loads ? loads : both)[bit];
            }
        }
    }
    Counts counts;
    // Every signal bit that any pin lists, including bits that only have drivers, which the loads
    // and both maps do not hold.
    std::set<std::string> signals;
    for (const Pin& pin : pins) {
        for (const std::string& bit : pin.bits) {
            if (isSignal(bit)) {
                signals.insert(bit);
            }
        }
    }
    for (const std::string& bit : signals) {
        // Several drivers: two distinct driving pins on one bit.
        if (drivers[bit].size() >= 2) {
            ++counts.bits[0];
        }
        // Undriven: something loads the bit, nothing drives it, and no Both pin could drive it.
        if (loads[bit] > 0 && drivers[bit].empty() && both[bit] == 0) {
            ++counts.bits[1];
        }
    }
    for (const Pin& pin : pins) {
        std::size_t open = 0, unloaded = 0;
        for (const std::string& bit : pin.bits) {
            open += isOpen(bit) ? 1 : 0;
            // A signal bit that nothing loads and no Both pin touches; only driving pins use this
            // count.
            unloaded += isSignal(bit) && loads[bit] == 0 && both[bit] == 0 ? 1 : 0;
        }
        // Driving pins go to rule 3 and every other pin, Both included, to rule 2. In the netlist
        // test cell u's pin o lists bit 4, which nothing loads, so rule 3 gets 1 pin and 1 bit;
        // u's pin e lists "x", so rule 2 gets 1 pin and 1 bit.
        const std::size_t rule = pin.role == Role::Drives ? 3 : 2;
        const std::size_t bits = open + (pin.role == Role::Drives ? unloaded : 0);
        // A pin counts once as an item however many of its bits are open or unloaded.
        counts.items[rule] += bits > 0 ? 1 : 0;
        counts.bits[rule] += bits;
    }
    return counts;
}

/// Width of a range text such as "[7:0]".
std::size_t Width(const std::string& range) {
    int first = 0, second = 0;
    // Unread numbers stay 0, so a text that does not match gives a width of 1; std::abs makes
    // "[0:7]" as wide as "[7:0]", which is 8.
    std::sscanf(range.c_str(), "[%d:%d]", &first, &second);
    return static_cast<std::size_t>(std::abs(first - second) + 1);
}

/// The counts of a design file, net by net, as its documentation describes the rules.
Counts WalkDesignFile(const std::string& path) {
    rapidjson::Document document;
    const std::string text = ReadFile(path);
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError());

    // Drivers are a set of pin ids, so one pin that reaches a net through two slices counts once
    // for the several-drivers rule. Width is the widest connection made to the net, and
    // drivingPins keeps each connection with its own width so that rule 3 can charge every slice
    // to its pin.
    struct Net {
        std::set<std::string> drivers;  // own pins that drive it
        std::size_t loads = 0, both = 0, width = 0;
        std::vector<std::pair<std::string, std::size_t>> drivingPins;  // own pin, bits
    };
    std::map<std::string, Net> nets;
    // A pin as the pin rules see it; constant is set for pins of instances whose kind is not
    // "normal", and openBits counts the bits on no net that are not settled.
    struct OwnPin {
        std::string id;
        Role role;
        bool constant;
        std::size_t openBits;
    };
    std::vector<OwnPin> own;
    // A tie, or open set to true, settles a pin, slice or bit; "open": false settles nothing.
    auto settled = [](const rapidjson::Value& value) {
        return value.HasMember("tie") || (value.HasMember("open") && value["open"].GetBool());
    };
    // The direction is a string or a numeric code, 1 for input and 2 for output; any other code or
    // a missing direction falls to Role::Both in RoleOf.
    auto direction = [](const rapidjson::Value& pin) -> std::string {
        if (!pin.HasMember("direction")) {
            return "unknown";
        }
        const rapidjson::Value& value = pin["direction"];
        if (value.IsString()) {
            return Text(value);
        }
        const int code = value.GetInt();
        return code == 1 ? "input" : code == 2 ? "output" : "other";
    };
    auto connect = [&](const std::string& net, const std::string& id, Role role,
                       std::size_t width) {
        Net& entry = nets[net];
        entry.width = std::max(entry.width, width);
        if (role == Role::Drives) {
            entry.drivers.insert(id);
            entry.drivingPins.emplace_back(id, width);
        } else {
            ++(role == Role::Loads ? entry.loads : entry.both);
        }
    };
    // A std::function rather than a plain lambda, because the lambda calls itself for the members
    // of an interface.
    std::function<void(const rapidjson::Value&, const std::string&, bool, bool, bool)> addPin =
        [&](const rapidjson::Value& pin, const std::string& instance, bool port, bool constant,
            bool inside) {
            const std::string kind = pin.HasMember("kind") ? Text(pin["kind"]) : "";
            // Group pins take no part in either net or pin rules.
            if (kind == "group") {
                return;
            }
            if (kind == "interface") {
                for (const auto& member : pin["members"].GetArray()) {
                    const bool exposed = member.HasMember("exposed") && member["exposed"].GetBool();
                    // Members pass on the interface's instance and flags; a member that is not
                    // exposed still joins nets but is kept out of the pin rules.
                    addPin(member, instance, port, constant, !exposed);
                }
                return;
            }
            // For a top-level port the instance part of the id is the design's top name.
            const std::string id = instance + ":" + Text(pin["name"]);
            const Role role = RoleOf(direction(pin), port);
            const std::size_t width = pin.HasMember("range") ? Width(Text(pin["range"])) : 1;
            std::size_t openBits = 0;
            // A pin on a net connects its whole width and has no open bits; a settled pin, on a
            // net or not, neither connects nor counts open bits.
            if (pin.HasMember("net") && !settled(pin)) {
                connect(Text(pin["net"]), id, role, width);
            } else if (!pin.HasMember("net") && !settled(pin)) {
                // Bits on no net: not in a connected or settled slice, not settled themselves.
                std::vector<bool> covered(width, false);
                // Without a range both ends stay 0, so the pin is one bit wide and its bit 0 sits
                // at index 0.
                int first = 0, second = 0;
                if (pin.HasMember("range")) {
                    std::sscanf(Text(pin["range"]).c_str(), "[%d:%d]", &first, &second);
                }
                // Bit numbers are shifted by the lower end of the range, so bit 3 of "[3:0]" sits
                // at index 3.
                const int low = std::min(first, second);
                if (pin.HasMember("slices")) {
                    for (const auto& slice : pin["slices"].GetArray()) {
                        const std::string range = Text(slice["range"]);
                        int a = 0, b = 0;
                        std::sscanf(range.c_str(), "[%d:%d]", &a, &b);
                        if (slice.HasMember("net") && !settled(slice)) {
                            connect(Text(slice["net"]), id, role, Width(range));
                        }
                        // A slice on a net covers its bits even when it is settled, though only an
                        // unsettled slice is connected above.
                        if (slice.HasMember("net") || settled(slice)) {
                            for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
                                covered[static_cast<std::size_t>(i - low)] = true;
                            }
                        }
                    }
                }
                if (pin.HasMember("bits")) {
                    for (const auto& bit : pin["bits"].GetArray()) {
                        if (settled(bit)) {
                            covered[static_cast<std::size_t>(bit["index"].GetInt() - low)] = true;
                        }
                    }
                }
                // The uncovered bits are open. In kFindings u1's pin d is "[3:0]" with slice
                // "[1:0]" on net a2, so bits 2 and 3 are open; its pin e has slice "[1:0]" tied,
                // bit 2 tied and bit 3 open-true, so none are.
                for (bool bit : covered) {
                    openBits += bit ? 0 : 1;
                }
            }
            if (!inside) {  // a member inside its interface is not on its own
                own.push_back({id, role, constant, openBits});
            }
        };
    // The top's name, "top" when the file names none, is the instance part of the ports' ids.
    const std::string top = document.HasMember("top") ? Text(document["top"]) : "top";
    for (const auto& port : document["ports"].GetArray()) {
        addPin(port, top, true, false, false);
    }
    for (const auto& instance : document["instances"].GetArray()) {
        // Instances without a kind are normal; any other kind marks its pins constant, which keeps
        // them out of rule 3.
        const std::string kind = instance.HasMember("kind") ? Text(instance["kind"]) : "normal";
        for (const auto& pin : instance["pins"].GetArray()) {
            addPin(pin, Text(instance["name"]), false, kind != "normal", false);
        }
    }

    Counts counts;
    std::map<std::string, std::size_t> unloadedBits;  // own pin: bits on nets without loads
    // The net rules count a net as one item and its width as its bits.
    for (const auto& [name, net] : nets) {
        if (net.drivers.size() >= 2) {
            ++counts.items[0];
            counts.bits[0] += net.width;
        }
        if (net.loads > 0 && net.drivers.empty() && net.both == 0) {
            ++counts.items[1];
            counts.bits[1] += net.width;
        }
        // A net that nothing loads and no Both pin touches charges each driving connection's width
        // to that connection's pin.
        if (net.loads == 0 && net.both == 0) {
            for (const auto& [pin, bits] : net.drivingPins) {
                unloadedBits[pin] += bits;
            }
        }
    }
    for (const OwnPin& pin : own) {
        if (pin.role == Role::Drives) {
            // A constant driver reports nothing; any other reports its open bits and its bits on
            // unloaded nets. In kFindings chip:in_unused and u1:spare each have 1 open bit and
            // u2:w drives net w, which nothing loads, giving 3 pins and 3 bits.
            const std::size_t bits = pin.constant ? 0 : pin.openBits + unloadedBits[pin.id];
            counts.items[3] += bits > 0 ? 1 : 0;
            counts.bits[3] += bits;
        } else {
            counts.items[2] += pin.openBits > 0 ? 1 : 0;
            counts.bits[2] += pin.openBits;
        }
    }
    return counts;
}

/// A design with one case of each rule, pins that are settled, a stored record of the checks'
/// own type that is out of date and one of another type.
const char* const kFindings = R"({
  "format": "diredoz-design", "version": 1, "top": "chip",
  "ports": [
    {"name": "in_used", "direction": "input", "net": "a"},
    {"name": "in_unused", "direction": "input"},
    {"name": "out", "direction": "output", "net": "b"}
  ],
  "instances": [
    {"name": "u1", "pins": [
      {"name": "a", "direction": "input", "net": "a"},
      {"name": "y", "direction": "output", "net": "b"},
      {"name": "d", "direction": "input", "range": "[3:0]", "slices": [
        {"range": "[1:0]", "net": "a2"}]},
      {"name": "e", "direction": "input", "range": "[3:0]", "slices": [
        {"range": "[1:0]", "tie": "00"}], "bits": [{"index": 3, "open": true},
        {"index": 2, "tie": "1"}]},
      {"name": "spare", "direction": "output",
       "drc": {"severity": 4, "type": "Undriven net", "order": "2"}}
    ]},
    {"name": "u2", "pins": [
      {"name": "y", "direction": "output", "net": "b"},
      {"name": "z", "direction": "input", "net": "c"},
      {"name": "t", "direction": "input", "tie": "1"},
      {"name": "k", "direction": "input", "open": true},
      {"name": "io", "direction": "inout"},
      {"name": "w", "direction": "output", "net": "w",
       "drc": {"severity": 4, "message": "kept", "type": "Timing", "order": "9"}}
    ]}
  ],
  "nets": ["a", "a2", "b", "c", "w"]
})";

/// The design-rule records of a design file: "instance:pin" or "instance:pin[range]" to
/// "type/severity/order".
std::map<std::string, std::string> Records(const std::string& path) {
    rapidjson::Document document;
    const std::string text = ReadFile(path);
    document.Parse(text.c_str(), text.size());
    // A pin is keyed "instance:pin" and a slice by that key with its range appended, such as
    // "u1:d[1:0]"; the value is "type/severity/order".
    std::map<std::string, std::string> records;
    auto record = [&](const rapidjson::Value& value, const std::string& name) {
        if (value.HasMember("drc")) {
            const rapidjson::Value& drc = value["drc"];
            records[name] = Text(drc["type"]) + "/" + std::to_string(drc["severity"].GetInt()) +
                            "/" + Text(drc["order"]);
        }
    };
    auto pins = [&](const rapidjson::Value& list, const std::string& instance) {
        for (const auto& pin : list.GetArray()) {
            const std::string name = instance + ":" + Text(pin["name"]);
            record(pin, name);
            if (pin.HasMember("slices")) {
                for (const auto& slice : pin["slices"].GetArray()) {
                    record(slice, name + Text(slice["range"]));
                }
            }
        }
    };
    // The ports are keyed under "chip", the top that kFindings names, not under the file's own
    // top.
    pins(document["ports"], "chip");
    for (const auto& instance : document["instances"].GetArray()) {
        // Instances without a pins list add no records.
        if (instance.HasMember("pins")) {
            pins(instance["pins"], Text(instance["name"]));
        }
    }
    return records;
}

TEST(GridCheck, FindingsAreDesignRuleRecordsThatTheColumnGroups) {
    Scratch scratch;
    const std::string design = scratch.Write("findings.json", kFindings);
    const std::string saved = scratch.Path("checked.json");
    // One run checks, adds the design-rule column, writes the grid as JSON on standard output and
    // saves the checked design; the saved file and the grid are both read below.
    ToolRun run = Tool("'" + design + "' --check --drc --layout instance --format json " +
                       "--save-design '" + saved + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // From kFindings: net b has two drivers, u1:y and u2:y (1 net, 1 bit); a2 and c have loads but
    // no driver (2 nets, 3 bits); u1:d and u2:io have open bits (2 pins, 3 bits); chip:in_unused,
    // u1:spare and u2:w drive nothing (3 pins, 3 bits). 3 ports and 11 instance pins make the 14
    // pins checked.
    EXPECT_EQ(run.err,
              "diredoz-grid: check: 1 net with several drivers (1 bit), 2 undriven nets (3 bits), "
              "2 open inputs (3 bits), 3 outputs that drive nothing (3 bits); 5 nets and 14 pins "
              "checked\n");
    // The walk follows the design file itself, so its counts must agree with the tool's summary
    // line, rule by rule.
    const Counts walked = WalkDesignFile(design);
    const Counts reported = Reported(run.err);
    EXPECT_EQ(reported.items, walked.items);
    EXPECT_EQ(reported.bits, walked.bits);

    // The most severe finding of each pin; the stale record replaced, the other one kept.
    EXPECT_EQ(Records(saved), (std::map<std::string, std::string>{
                                  {"chip:in_unused", "Drives nothing/1/4"},
                                  {"u1:y", "Several drivers/4/1"},
                                  {"u2:y", "Several drivers/4/1"},
                                  {"u1:d", "Open input/3/3"},
                                  {"u1:d[1:0]", "Undriven net/3/2"},
                                  {"u1:spare", "Drives nothing/1/4"},
                                  {"u2:z", "Undriven net/3/2"},
                                  {"u2:io", "Open input/3/3"},
                                  {"u2:w", "Timing/4/9"},
                              }));
    // The design-rule column groups the pins by the records' types.
    rapidjson::Document grid;
    grid.Parse(run.out.c_str(), run.out.size());
    ASSERT_FALSE(grid.HasParseError());
    std::vector<std::string> types;
    // The first row field is the design-rule column; its buckets are the record types in sorted
    // order, with "" for pins that have no record.
    for (const auto& bucket : grid["rowFields"][0]["buckets"].GetArray()) {
        types.push_back(Text(bucket["value"]));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"", "Drives nothing", "Open input",
                                               "Several drivers", "Timing", "Undriven net"}));

    // A design saved after a check checks the same and keeps its records.
    const std::string again = scratch.Path("again.json");
    // Without --drc, and with the grid sent to /dev/null, the second run must print the same
    // summary and save the same bytes, so checking a checked design changes neither its counts nor
    // its records.
    ToolRun second = Tool("'" + saved + "' --check --save-design '" + again + "' -o /dev/null");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, run.err);
    EXPECT_EQ(ReadFile(again), ReadFile(saved));
}

TEST(GridCheck, OnANetlistTheDesignRuleColumnRunsTheChecks) {
    // Bit 4 reaches no load, bit 5 has no driver, u's pin e is undefined.
    Scratch scratch;
    // Bit 2 comes from port a into u's pin i, u's pin o drives bit 4, which nothing reads, v's pin
    // i reads bit 5, which nothing drives, and v's pin o drives bit 3 out through port y.
    const std::string netlist = scratch.Write("chip.json", R"({"modules": {"chip": {
      "ports": {"a": {"direction": "input", "bits": [2]},
                "y": {"direction": "output", "bits": [3]}},
      "cells": {
        "u": {"type": "buf", "port_directions": {"i": "input", "o": "output", "e": "input"},
              "connections": {"i": [2], "o": [4], "e": ["x"]}},
        "v": {"type": "inv", "port_directions": {"i": "input", "o": "output"},
              "connections": {"i": [5], "o": [3]}}},
      "netnames": {"a": {"bits": [2]}, "y": {"bits": [3]}, "n4": {"bits": [4]},
                   "n5": {"bits": [5]}}}}})");
    ToolRun run = Tool("'" + netlist + "' --drc --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind at position 0 checks only that the line begins with these counts; the tail that counts
    // nets and pins is not fixed here.
    EXPECT_EQ(run.err.rfind("diredoz-grid: check: 0 nets with several drivers (0 bits), 1 "
                            "undriven net (1 bit), 1 open input (1 bit), 1 output that drives "
                            "nothing (1 bit);",
                            0),
              0u)
        << run.err;
    const Counts reported = Reported(run.err);
    const Counts walked = WalkNetlist(netlist, "chip");
    EXPECT_EQ(reported.bits, walked.bits);
    // Nets of a netlist come from its names and the walk does not count them, so only the pin
    // items are compared.
    EXPECT_EQ(reported.items[2], walked.items[2]);
    EXPECT_EQ(reported.items[3], walked.items[3]);

    rapidjson::Document grid;
    grid.Parse(run.out.c_str(), run.out.size());
    ASSERT_FALSE(grid.HasParseError());
    std::map<std::string, std::size_t> types;
    for (const auto& bucket : grid["rowFields"][0]["buckets"].GetArray()) {
        // Seven pins carry 3 findings, one each, so the "" bucket holds the other 4 pins.
        types[Text(bucket["value"])] = bucket["pins"].GetUint();
    }
    EXPECT_EQ(types, (std::map<std::string, std::size_t>{
                         {"", 4}, {"Drives nothing", 1}, {"Open input", 1}, {"Undriven net", 1}}));
    // Without --drc or --check a netlist is not checked.
    EXPECT_EQ(Tool("'" + netlist + "' -o /dev/null").err, "");
}

TEST(GridCheck, TheCountsOfTheBundledDesignAgreeWithAWalkOfItsFile) {
    // The design is checked without --drc; --check alone prints the summary, and the grid is sent
    // to /dev/null.
    ToolRun run = Tool("examples/soc.json --check -o /dev/null");
    ASSERT_EQ(run.status, 0) << run.err;
    const Counts reported = Reported(run.err);
    const Counts walked = WalkDesignFile(kSource + "/examples/soc.json");
    EXPECT_EQ(reported.items, walked.items);
    EXPECT_EQ(reported.bits, walked.bits);
}

TEST(GridCheck, TheBitCountsOfEachRealNetlistAgreeWithAWalkOfItsBits) {
    // The netlist and the module to check: the bundled one, then the shared ones if present.
    const std::string bundled = kSource + "/examples/picosoc_hx8kdemo.json";
    // One netlist can be checked under several tops; each pair names the file and the module to
    // check.
    const std::pair<std::string, const char*> netlists[] = {
        {bundled, "hx8kdemo"},
        {bundled, "picosoc"},
        {kDesigns + "/darksocv.json", "darksocv"},
        {kDesigns + "/openmsp430.json", "openMSP430"},
        {kDesigns + "/e203_soc.json", "e203_subsys_perips"},
        {kDesigns + "/e203_soc.json", "e203_soc_top"},
        {kDesigns + "/c906_soc.json", "soc"},
        {kDesigns + "/c906_core_flat.json", "openC906"},
    };
    for (const auto& [path, top] : netlists) {
        SCOPED_TRACE(path + " " + top);
        // A netlist that is not present is reported on standard output and skipped, so the test
        // passes with only the bundled file.
        if (!Exists(path)) {
            std::printf("skipped, not present: %s\n", path.c_str());
            continue;
        }
        ToolRun run = Tool("'" + path + "' --top " + top + " --check -o /dev/null");
        // ASSERT ends the whole test at the first netlist the tool fails on, not just that pass of
        // the loop.
        ASSERT_EQ(run.status, 0) << run.err;
        const Counts reported = Reported(run.err);
        const Counts walked = WalkNetlist(path, top);
        // Nets are made from the netlist's names, so only their bits are the netlist's own;
        // the pin rules count whole pins, whatever slices the mapping cuts.
        EXPECT_EQ(reported.bits, walked.bits);
        EXPECT_EQ(reported.items[2], walked.items[2]);
        EXPECT_EQ(reported.items[3], walked.items[3]);
    }
}

}  // namespace

// What the host shows of a real netlist is true to its bits: the program's JSON output is walked
// against the netlist itself, for the bundled netlist and for every shared one when present.
// Every pin and slice listed under a net carries exactly that net's bits, and a bus connected
// through its slices is not listed as unconnected.
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace GridTest;

/// One run of the host on a netlist.
struct Netlist {
    std::string path;  // the netlist
    std::string top;   // the module asked for; empty for the marked one
    bool primitives;   // primitive cells included
};

/// The bundled netlist, and the shared ones when present. The flat core is shown without its
/// primitive cells, which keeps every test run quick (with them its JSON grid is about 40 MB).
std::vector<Netlist> Netlists() {
    const std::string bundled = kSource + "/examples/picosoc_hx8kdemo.json";
    std::vector<Netlist> netlists{{bundled, "", true}, {bundled, "picosoc", true}};
    std::vector<std::string> shared;
    if (DIR* dir = opendir(kDesigns.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
                shared.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(shared.begin(), shared.end());
    for (const std::string& name : shared) {
        netlists.push_back({kDesigns + "/" + name, "", name != "c906_core_flat.json"});
    }
    if (!shared.empty()) {
        netlists.push_back({kDesigns + "/e203_soc.json", "e203_subsys_perips", true});
    }
    return netlists;
}

/// The host's JSON grid of a netlist, in the net layout; empty when the run failed.
std::string JsonGrid(const Netlist& netlist) {
    char pattern[] = "/tmp/diredoz-truth-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        return std::string();
    }
    close(fd);
    const std::string out = pattern;
    const std::string command = "'" + kTool + "' '" + netlist.path + "'" +
                                (netlist.top.empty() ? "" : " --top " + netlist.top) +
                                (netlist.primitives ? "" : " --no-primitives") +
                                " --format json -o '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::string text = status == 0 ? ReadFile(out) : std::string();
    std::remove(out.c_str());
    return text;
}

/// A bit as the netlist writes it: a net bit number, or -1 for "0", -2 for "1", -3 for x and z.
long long BitOf(const rapidjson::Value& bit) {
    if (bit.IsInt64()) {
        return bit.GetInt64();
    }
    const std::string text = bit.GetString();
    return text == "0" ? -1 : text == "1" ? -2 : -3;
}

/// A pin as the netlist connects it.
struct Connection {
    std::vector<long long> bits;  // least significant first
    int offset = 0;               // the index of the least significant bit
    bool upto = false;            // the range is written ascending
};

/// Where a pin row's bits are in the netlist: the top module's ports under the top instance's
/// name, the cells' connections under their names.
using Connections = std::map<std::pair<std::string, std::string>, Connection>;

Connections ConnectionsOf(const rapidjson::Value& module, const std::string& topInstance) {
    Connections connections;
    auto bits = [](const rapidjson::Value& value) {
        std::vector<long long> out;
        for (const auto& bit : value.GetArray()) {
            out.push_back(BitOf(bit));
        }
        return out;
    };
    if (module.HasMember("ports")) {
        for (const auto& port : module["ports"].GetObject()) {
            Connection& c = connections[{topInstance, port.name.GetString()}];
            c.bits = bits(port.value["bits"]);
            c.offset = port.value.HasMember("offset") ? port.value["offset"].GetInt() : 0;
            c.upto = port.value.HasMember("upto") && port.value["upto"].GetInt() != 0;
        }
    }
    if (!module.HasMember("cells")) {
        return connections;
    }
    for (const auto& cell : module["cells"].GetObject()) {
        if (!cell.value.HasMember("connections")) {
            continue;
        }
        for (const auto& pin : cell.value["connections"].GetObject()) {
            connections[{cell.name.GetString(), pin.name.GetString()}].bits = bits(pin.value);
        }
    }
    return connections;
}

/// The bits a pin row carries: the indices of its slice (or of its whole range) mapped to
/// places of its connection. A run of one constant carries that constant once. Whole tells
/// whether the row is all of its pin.
bool CarriedBits(const Connection& connection, const std::string& slice,
                 std::vector<long long>& carried, bool& whole) {
    const int width = static_cast<int>(connection.bits.size());
    int low = connection.offset;
    int high = connection.offset + width - 1;
    if (!slice.empty()) {
        int first = 0;
        int second = 0;
        if (std::sscanf(slice.c_str(), "[%d:%d]", &first, &second) != 2) {
            return false;
        }
        low = std::min(first, second);
        high = std::max(first, second);
    }
    carried.clear();
    for (int index = low; index <= high; ++index) {
        const int place =
            connection.upto ? width - 1 - (index - connection.offset) : index - connection.offset;
        if (place < 0 || place >= width) {
            return false;
        }
        carried.push_back(connection.bits[static_cast<std::size_t>(place)]);
    }
    if (connection.upto) {
        std::reverse(carried.begin(), carried.end());
    }
    whole = carried.size() == connection.bits.size();
    if (!carried.empty() && carried.front() < 0 &&
        std::all_of(carried.begin(), carried.end(),
                    [&](long long bit) { return bit == carried.front(); })) {
        carried = {carried.front()};
    }
    return true;
}

/// What a walk of one grid found.
struct Walk {
    std::size_t pinsChecked = 0;              // pin rows matched with the netlist
    std::vector<std::string> mixedNets;       // nets whose pins carry different bits
    std::vector<std::string> unconnectedBus;  // buses listed as unconnected with connected slices
    std::string failure;                      // why the walk could not be made
};

Walk WalkGrid(const Netlist& netlist) {
    Walk walk;
    const std::string text = JsonGrid(netlist);
    rapidjson::Document grid;
    grid.Parse(text.c_str());
    if (text.empty() || grid.HasParseError()) {
        walk.failure = "the host gave no JSON grid";
        return walk;
    }
    rapidjson::Document document;
    document.Parse(ReadFile(netlist.path).c_str());
    const rapidjson::Value& modules = document["modules"];
    std::string top = netlist.top;
    for (auto it = modules.MemberBegin(); top.empty() && it != modules.MemberEnd(); ++it) {
        if (it->value.HasMember("attributes") && it->value["attributes"].HasMember("top")) {
            top = it->name.GetString();
        }
    }
    const Connections connections =
        ConnectionsOf(modules[top.c_str()], grid["design"]["top"].GetString());

    std::map<std::string, std::set<std::vector<long long>>> bitsOfNet;
    std::set<std::pair<std::string, std::string>> connectedSlicesOf;  // instance, pin
    std::vector<std::pair<std::string, std::string>> unconnectedBuses;
    for (const auto& row : grid["rows"].GetArray()) {
        if (std::string(row["kind"].GetString()) != "pin") {
            continue;
        }
        const std::string instance = row["instance"].GetString();
        const std::string name = row["name"].GetString();
        const std::string slice = row["slice"].GetString();
        const std::string net = row["net"].GetString();
        // A bus or a slice shows its range after its pin's name.
        std::string pin = name;
        if (!slice.empty() && name.size() > slice.size() &&
            name.compare(name.size() - slice.size(), slice.size(), slice) == 0) {
            pin = name.substr(0, name.size() - slice.size());
        }
        const auto found = connections.find({instance, pin});
        if (found == connections.end() || found->second.bits.empty()) {
            continue;  // the constant instances' outputs, and pins left open
        }
        std::vector<long long> carried;
        bool whole = false;
        if (!CarriedBits(found->second, slice, carried, whole)) {
            walk.failure = "the range of " + instance + ":" + name + " is not in its netlist pin";
            return walk;
        }
        ++walk.pinsChecked;
        if (!net.empty()) {
            bitsOfNet[net].insert(carried);
            if (!whole) {
                connectedSlicesOf.insert({instance, pin});
            }
        } else if (whole && found->second.bits.size() > 1) {
            unconnectedBuses.push_back({instance, pin});
        }
    }
    for (const auto& entry : bitsOfNet) {
        if (entry.second.size() > 1) {
            walk.mixedNets.push_back(entry.first);
        }
    }
    for (const auto& bus : unconnectedBuses) {
        if (connectedSlicesOf.count(bus)) {
            walk.unconnectedBus.push_back(bus.first + ":" + bus.second);
        }
    }
    return walk;
}

TEST(NetlistTruth, EveryPinAndSliceUnderANetCarriesItsBits) {
    for (const Netlist& netlist : Netlists()) {
        SCOPED_TRACE(netlist.path + " " + netlist.top);
        const Walk walk = WalkGrid(netlist);
        ASSERT_EQ(walk.failure, "");
        EXPECT_GT(walk.pinsChecked, 0u);
        EXPECT_EQ(walk.mixedNets, std::vector<std::string>{});
    }
}

// The grid shows a bus that is connected only through its slices by those slices (cpu:irq[31:0]
// of picosoc was listed as unconnected).
TEST(NetlistTruth, NoBusConnectedThroughItsSlicesIsListedAsUnconnected) {
    for (const Netlist& netlist : Netlists()) {
        SCOPED_TRACE(netlist.path + " " + netlist.top);
        const Walk walk = WalkGrid(netlist);
        ASSERT_EQ(walk.failure, "");
        EXPECT_EQ(walk.unconnectedBus, std::vector<std::string>{});
    }
}

}  // namespace

// Benchmark designs: the deterministic generator and the flat table of grid pins.
#include "DesignGenerator.h"

#include "VxInstance.h"
#include "VxNet.h"
#include "VxPin.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace DiredozBench {

namespace {

using Vxmodel::VxBusRange;
using Vxmodel::VxDirection;

/// A small deterministic random source (splitmix64), the same on every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // Each draw advances the state by a fixed constant and mixes the result, so the same seed
        // gives the same sequence.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A number below bound.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t state_;  // advanced on every draw
};

// Port names of the five groups of an instance: a bus, then five scalars. They are the same on
// every instance, as the ports of one kind of cell are.
const char* const kBusNames[] = {"DataIn", "ADDR", "wdata", "Rd_Data", "mAsk"};
// Indexed as group * 5 + slot - 3 for slots 3 to 7 of groups 0 to 4, which covers all 25 entries.
const char* const kScalarNames[] = {
    "clk",    "Rst_N",  "VALID", "ready",  "En",     "WrEn",     "rd_EN", "SEL",    "irq",
    "Ack",    "req",    "BUSY",  "Done",   "start",  "Stall",    "FLUSH", "parity", "Err",
    "tready", "TVALID", "tLast", "scanIn", "SCAN_O", "testMode", "pwrDn"};
const char* const kCellWords[] = {"Alu", "FIFO", "regFile", "mux", "DmaCtl"};
const char* const kNetWords[] = {"data", "addr", "ctrl", "sel", "valid", "strobe", "wr_en", "q"};
// Used only when the design is large enough for large nets, each getting largeSize pins.
const char* const kLargeNetNames[] = {"CLK_core", "rst_N_sync", "Scan_En"};

/// The word with each letter's case drawn at random.
std::string MixCase(const char* word, Random& random) {
    // Only lowercase ASCII letters can change, each upper-cased on a draw of 0, so "clk" may come
    // out "cLK"; every lowercase letter uses one draw, which shifts all later draws.
    std::string text(word);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z' && random.Below(2) == 0) {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

/// The pin's own name cut before its first bracket, as the grid's port column shows it.
std::string BaseName(const std::string& name) {
    // Cuts at the first of [, {, ( or <, and a name with none of them is returned whole, so
    // "ADDR[3]" gives "ADDR".
    const std::string::size_type cut = name.find_first_of("[{(<");
    return cut == std::string::npos ? name : name.substr(0, cut);
}

void AppendJsonString(std::string& out, const std::string& text) {
    // Puts a backslash before each quote and backslash and copies every other byte unchanged.
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

std::unique_ptr<GeneratedDesign> GenerateDesign(std::size_t pins, std::uint64_t seed) {
    auto design = std::make_unique<GeneratedDesign>();
    design->core = std::make_shared<VxengineCore>();
    design->model = Vxmodel::VxModel::Get(design->core);
    Vxmodel::VxModel& model = *design->model;
    Random random(seed);
    auto& gridPins = design->gridPins;
    gridPins.reserve(pins);

    // Lives until the function returns, so every edit below falls in the one batch.
    Vxmodel::VxUpdateBatch batch(model);

    // Ports: one in a thousand pins, at least four (fewer only in a tiny design).
    const std::size_t ports = std::min(pins, std::max<std::size_t>(4, pins / 1000));
    // For example, 10000 pins give max(4, 10) = 10 ports and 2 pins give min(2, 4) = 2; ports
    // alternate Input and Output by index.
    for (std::size_t i = 0; i < ports; ++i) {
        auto port = model.AddPort(MixCase("pad_io", random) + std::to_string(i),
                                  i % 2 == 0 ? VxDirection::Input : VxDirection::Output);
        gridPins.push_back(port->GetPin());
    }

    // Instances of 40 grid pins; the last one takes what is left.
    std::size_t made = ports;
    // Instance names alternate u_ and U_ and cycle through the five cell words; the loop ends as
    // soon as exactly pins grid pins exist.
    for (std::size_t index = 0; made < pins; ++index) {
        auto instance = model.AddInstance(std::string(index % 2 == 0 ? "u_" : "U_") +
                                          kCellWords[index % 5] + "_" + std::to_string(index));
        for (std::size_t p = 0; p < DesignShape::kPinsPerInstance && made < pins;) {
            const std::size_t group = p / DesignShape::kGroupSize;
            const std::size_t slot = p % DesignShape::kGroupSize;
            // A group opens with an 8-bit bus and its 7:4 and 3:0 slices only when at least three
            // pins remain; otherwise the tail becomes scalars named spare plus p, so two pins left
            // at p = 8 become spare8 and spare9.
            if (slot == 0 && pins - made >= 3) {
                auto bus =
                    model.AddBusPin(instance, kBusNames[group], VxBusRange(7, 0),
                                    group % 2 == 0 ? VxDirection::Input : VxDirection::Output);
                gridPins.push_back(bus);
                gridPins.push_back(model.AddSlice(bus, VxBusRange(7, 4)));
                gridPins.push_back(model.AddSlice(bus, VxBusRange(3, 0)));
                made += 3;
                p += 3;
                continue;
            }
            // Slots 3 to 7 take the fixed scalar names; slots 0 to 2 reach this line only at the
            // short tail.
            const std::string name = slot >= 3 ? std::string(kScalarNames[group * 5 + slot - 3])
                                               : "spare" + std::to_string(p);
            // Positions where p is a multiple of three are outputs, the rest inputs.
            gridPins.push_back(model.AddScalarPin(
                instance, name, p % 3 == 0 ? VxDirection::Output : VxDirection::Input));
            ++made;
            ++p;
        }
    }
    design->pins = made;

    // Connections: a shuffled order of the pins, one in fifty left out, the large nets first,
    // then ordinary nets of two to six pins.
    std::vector<std::size_t> order(gridPins.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // A Fisher–Yates shuffle driven by the seeded source, so the order repeats for the same seed.
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[random.Below(i)]);
    }
    std::vector<std::size_t> connected;
    connected.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Leaves out positions 49, 99, 149 and so on of the shuffled order, one in fifty; those
        // pins get no net.
        if (i % DesignShape::kUnconnectedEvery != DesignShape::kUnconnectedEvery - 1) {
            connected.push_back(order[i]);
        }
    }
    std::size_t next = 0;
    auto connectNext = [&](const std::shared_ptr<Vxmodel::VxNetBase>& net, std::size_t count) {
        // Stops early when the connected pins run out, so the last net made may hold fewer pins
        // than asked.
        for (std::size_t k = 0; k < count && next < connected.size(); ++k, ++next) {
            model.Connect(gridPins[connected[next]].lock(), net);
        }
    };
    const auto largeSize =
        static_cast<std::size_t>(static_cast<double>(pins) * DesignShape::kLargeNetShare);
    // 10000 pins give largeSize 100, so three large nets of 100 pins; below 900 pins largeSize is
    // at most 8, no large nets are made and largeNets stays 0.
    if (largeSize > 8) {
        for (const char* name : kLargeNetNames) {
            design->nets.push_back(model.AddNet(name));
            connectNext(design->nets.back(), largeSize);
        }
        design->largeNets = design->nets.size();
    }
    // Runs until every connected pin has a net, with net sizes cycling 2, 6, 3, 5, 4, 4.
    for (std::size_t j = 0; next < connected.size(); ++j) {
        const char* word = kNetWords[random.Below(sizeof kNetWords / sizeof kNetWords[0])];
        design->nets.push_back(model.AddNet(MixCase(word, random) + "_" + std::to_string(j)));
        connectNext(design->nets.back(), DesignShape::kNetSizes[j % 6]);
    }
    return design;
}

FlatTable ReadFlatTable(const GeneratedDesign& design) {
    FlatTable table;
    // Every column is reserved to the pin count so the pushes below do not reallocate.
    for (auto* column :
         {&table.net, &table.instance, &table.port, &table.slice, &table.direction}) {
        column->reserve(design.gridPins.size());
    }
    for (const auto& weak : design.gridPins) {
        const std::shared_ptr<Vxmodel::VxPinBase> pin = weak.lock();
        // A pin that no longer exists gets no row, and later rows then shift against gridPins
        // indexes.
        if (!pin) {
            continue;
        }
        const std::shared_ptr<Vxmodel::VxNetBase> net = pin->GetNet().lock();
        const std::shared_ptr<Vxmodel::VxInstance> instance = pin->GetInstance().lock();
        // Pins that cast to VxBusPinBase give their range label; all others read an empty slice.
        const auto* bus = dynamic_cast<const Vxmodel::VxBusPinBase*>(pin.get());
        table.net.push_back(net ? net->GetName() : "(unconnected)");
        table.instance.push_back(instance ? instance->GetName() : "");
        table.port.push_back(BaseName(pin->GetName(true)));
        table.slice.push_back(bus ? bus->GetBusRange().GetLabel() : "");
        table.direction.push_back(pin->GetDirection().toString());
    }
    return table;
}

void WriteFlatTable(const std::string& path, const FlatTable& table) {
    // Two rows, for example, start the text as {"id":[0,1] and each column follows as an array of
    // strings on its own line.
    std::string text = "{\"id\":[";
    for (std::size_t i = 0; i < table.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(i);
    }
    text += "]";
    const std::pair<const char*, const std::vector<std::string>*> columns[] = {
        {"net", &table.net},
        {"instance", &table.instance},
        {"port", &table.port},
        {"slice", &table.slice},
        {"direction", &table.direction}};
    for (const auto& column : columns) {
        text += ",\n\"";
        text += column.first;
        text += "\":[";
        for (std::size_t i = 0; i < column.second->size(); ++i) {
            if (i != 0) {
                text += ',';
            }
            AppendJsonString(text, (*column.second)[i]);
        }
        text += ']';
    }
    text += "}\n";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot write the table " + path);
    }
    // The file is closed even after a short write, and either failure throws.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        throw std::runtime_error("cannot write the table " + path);
    }
}

}  // namespace DiredozBench

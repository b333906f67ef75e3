// Benchmark designs: a deterministic generator that builds a design of a given number of grid
// pins through the design database's editing operations, and the flat table of its pins (one
// row per grid pin) that the baselines and the peer measurement read.
#pragma once

#include "VxModel.h"
#include "VxengineCore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DiredozBench {

/// The shape of every generated design.
struct DesignShape {
    /// Grid pins per instance: five buses with two slices each, and 25 scalar pins.
    static constexpr std::size_t kPinsPerInstance = 40;
    /// Grid pins per group of an instance: one bus, its two slices, five scalars.
    static constexpr std::size_t kGroupSize = 8;
    /// One connectable pin in this many is left without a net.
    static constexpr std::size_t kUnconnectedEvery = 50;
    /// The number of large nets (clock- and reset-like), each with this share of the pins.
    static constexpr std::size_t kLargeNets = 3;
    static constexpr double kLargeNetShare = 0.01;
    /// Sizes of the ordinary nets, used in turn (four pins on average).
    static constexpr std::size_t kNetSizes[] = {2, 6, 3, 5, 4, 4};
};

/// A generated design with the lists the workloads draw their edits from.
struct GeneratedDesign {
    std::shared_ptr<VxengineCore> core;       // owns the design model
    std::shared_ptr<Vxmodel::VxModel> model;  // the design
    std::size_t pins = 0;                     // grid pins made (buses, slices, scalars, ports)
    /// Every grid pin in table order (ports first, then instance by instance).
    std::vector<std::weak_ptr<Vxmodel::VxPinBase>> gridPins;
    /// Every net, the large ones first.
    std::vector<std::shared_ptr<Vxmodel::VxNetBase>> nets;
    /// How many large nets lead the list (none in a design too small for them).
    std::size_t largeNets = 0;
};

/// Builds a design of exactly `pins` grid pins in one update batch; the same pins and seed give
/// the same design. Instances hold about 40 pins, one pin in eight is a bus with two slices,
/// nets hold about four pins besides three large ones, one pin in fifty is unconnected, and net,
/// port and instance names mix letter case.
std::unique_ptr<GeneratedDesign> GenerateDesign(std::size_t pins, std::uint64_t seed = 1);

/// One row per grid pin: the values the grid groups by, as the peer reads them. A scalar pin
/// has an empty slice; a pin without a net reads "(unconnected)".
struct FlatTable {
    std::vector<std::string> net;
    std::vector<std::string> instance;
    std::vector<std::string> port;  // the base name of the pin
    std::vector<std::string> slice;
    std::vector<std::string> direction;

    std::size_t size() const { return net.size(); }
};

/// The table of the design's grid pins in table order, read back from the design.
FlatTable ReadFlatTable(const GeneratedDesign& design);

/// Writes the table as one JSON object of columns: id, net, instance, port, slice, direction.
/// Throws std::runtime_error when the file cannot be written.
void WriteFlatTable(const std::string& path, const FlatTable& table);

}  // namespace DiredozBench

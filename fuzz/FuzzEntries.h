// Fuzz entry functions for the design-file reader and the netlist importer, called by the
// libFuzzer harnesses and by a plain test that replays the seeds.
#pragma once

#include "DesignFile.h"
#include "NetlistImport.h"
#include "VxModel.h"
#include "VxengineCore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace DesignioFuzz {

/// Enough for every seed; keeps a short input from asking for gigabytes of bus bits.
constexpr std::size_t kMaxBits = std::size_t(1) << 20;

/// Whether a loaded model writes a design file that reads back into the same text.
inline bool WritesBackTheSame(const Vxmodel::VxModel& model) {
    const std::string first = Designio::WriteDesignText(model);
    auto core = std::make_shared<VxengineCore>();
    auto copy = Vxmodel::VxModel::Get(core);
    try {
        Designio::ReadDesignText(first, "written", *copy);
    } catch (const Designio::DesignError&) {
        return false;
    }
    return Designio::WriteDesignText(*copy) == first;
}

/// Reads the bytes as a design file. Bad input must end in DesignError; a design that loads
/// must write back the same. Answers false when that does not hold.
inline bool DesignFileInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto core = std::make_shared<VxengineCore>();
    auto model = Vxmodel::VxModel::Get(core);
    Designio::LoadOptions options;
    options.progress = nullptr;
    options.maxBits = kMaxBits;
    try {
        Designio::ReadDesignText(text, "input", *model, options);
    } catch (const Designio::DesignError&) {
        return true;
    }
    return WritesBackTheSame(*model);
}

/// Imports the bytes as a netlist, with primitive cells for an even size and without for an
/// odd one. As DesignFileInput otherwise.
inline bool NetlistInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto core = std::make_shared<VxengineCore>();
    auto model = Vxmodel::VxModel::Get(core);
    Designio::NetlistOptions options;
    options.progress = nullptr;
    options.maxBits = kMaxBits;
    options.includePrimitives = size % 2 == 0;
    try {
        Designio::ImportNetlistText(text, "input", "", *model, options);
    } catch (const Designio::DesignError&) {
        return true;
    }
    return WritesBackTheSame(*model);
}

}  // namespace DesignioFuzz

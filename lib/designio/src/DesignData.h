// Design input and output: a design as plain data between a file and the design database,
// checked as a whole before it is built into a model in one update batch.
#pragma once

#include "QelAssert.h"
#include "VxInstance.h"
#include "VxPin.h"
#include "VxPinTypes.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vxmodel {
class VxModel;
}

namespace Designio {

class ProgressMeter;

namespace Data {

/// The states a pin of any kind can carry, with the defaults of a new pin.
struct PinState {
    std::string tie;                // tie-off digits, most significant first; empty when not tied
    bool open = false;              // left open on purpose
    bool inverted = false;          // inverted at the pin
    bool pad = false;               // an I/O pad of the chip
    bool conduit = false;           // passes straight through to the top level
    int order = -1;                 // the user's order number, -1 when none
    std::optional<QelErrInfo> drc;  // the design-rule record, if any

    bool IsDefault() const {
        return tie.empty() && !open && !inverted && !pad && !conduit && order == -1 && !drc;
    }
};

/// The state of one bit of a bus, by its index.
struct BitData {
    int index = 0;   // an index of the bus's range
    PinState state;  // never the default: bits in the default state are not listed
};

/// A slice of a bus.
struct SliceData {
    Vxmodel::VxBusRange range;  // inside the bus's range
    std::string net;            // the connected net; empty when not connected
    PinState state;             // its states
};

/// A member of a group: an own pin of the instance, or a slice or a bit of an own bus.
struct MemberRef {
    enum Part { Whole, Slice, Bit };

    std::string pin;            // the own pin's name
    Part part = Whole;          // what of the pin is meant
    Vxmodel::VxBusRange range;  // the slice's range, for Slice
    int bit = 0;                // the bit's index, for Bit
};

/// One own pin of an instance, a port's pin, or a member of a bus interface.
struct PinData {
    enum Kind { Scalar, Bus, Group, Interface };

    Kind kind = Scalar;              // what the pin is
    std::string name;                // unique within the instance
    Vxmodel::VxDirection direction;  // as declared (slices and bits follow their bus)
    Vxmodel::VxBusRange range;       // for Bus
    std::string net;                 // for Scalar and Bus: the connected net, or empty
    PinState state;                  // its states
    bool exposed = false;            // for an interface member: shown on its own
    std::vector<SliceData> slices;   // for Bus, in the order made
    std::vector<BitData> bits;       // for Bus: the bits not in the default state, in order
    std::vector<MemberRef> grouped;  // for Group: its members
    std::string busType;             // for Interface
    Vxmodel::VxBusIfcPin::Mode mode = Vxmodel::VxBusIfcPin::Master;  // for Interface
    std::vector<PinData> members;  // for Interface: its member pins (Scalar or Bus)
};

/// One instance other than the top one.
struct InstanceData {
    std::string name;                                              // unique in the design
    Vxmodel::VxInstance::Kind kind = Vxmodel::VxInstance::Normal;  // Normal, Vcc or Gnd
    std::vector<PinData> pins;                                     // own pins, in the order made
};

/// A whole design.
struct DesignData {
    std::string top = "top";              // the name of the top instance
    std::vector<PinData> ports;           // the top-level ports (Scalar or Bus), in order
    std::vector<InstanceData> instances;  // every other instance, in the order made
    std::vector<std::string> nets;        // every net
};

/// Checks a design as a whole: everything the design database would refuse while building it
/// (empty or repeated names, bad ranges, slices outside their bus, members that are not there,
/// ties wider than their pin, nets that are not listed). Throws DesignError starting with the
/// source and naming the key path of the first fault.
void CheckDesign(const DesignData& design, const std::string& source, std::size_t maxBits);

/// Builds a checked design into an empty model inside one update batch. Should the database
/// still refuse an edit, the model is emptied again and DesignError is thrown.
void BuildDesign(const DesignData& design, const std::string& source, Vxmodel::VxModel& model,
                 ProgressMeter* progress);

/// Captures a model. With a set of instance names, only those instances (and the top one) are
/// captured with their pins; every other instance is captured by name and kind alone.
DesignData CaptureDesign(const Vxmodel::VxModel& model,
                         const std::set<std::string>* fullInstances = nullptr);

/// Throws std::invalid_argument unless the model is empty: no instance but the top one, no
/// port and no net.
void RequireEmptyModel(const Vxmodel::VxModel& model, const char* operation);

}  // namespace Data
}  // namespace Designio

// Design input and output: checking a design held as plain data, building it into a model and
// capturing a model as plain data.
#include "DesignData.h"
#include "DesignError.h"
#include "ProgressMeter.h"

#include "VxModel.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Designio {
namespace Data {

using namespace Vxmodel;

namespace {

/// The widest bus the design database takes.
constexpr int kMaxBusWidth = 1 << 16;

/// The position of an index among the bits of a range, from its first bound; -1 outside.
int BitPosition(const VxBusRange& range, int index) {
    // Gives -1 for an index outside the range's low and high bounds, so callers can treat any
    // negative result as "not a bit of this bus".
    if (index < range.GetLow() || index > range.GetHigh()) {
        return -1;
    }
    // The distance from the first bound, whichever way the range runs. For a range written [7:0],
    // index 5 sits at position 2; for [0:7] it sits at position 5. The subtraction is done in long
    // long so that it cannot overflow int.
    const long long position = static_cast<long long>(index) - range.GetFirst();
    return static_cast<int>(position < 0 ? -position : position);
}

// Inverse of BitPosition: the index of the bit at a position counted from the first bound. For
// [7:0], position 2 gives 7 - 2 = 5; for [0:7] it gives 0 + 2 = 2.
int BitIndex(const VxBusRange& range, int position) {
    return range.GetFirst() <= range.GetSecond() ? range.GetFirst() + position
                                                 : range.GetFirst() - position;
}

/// The checks of one design, walking it with the key path of the design file.
class Checker {
public:
    // Only references are kept to the design and the source name, so both must outlive the
    // checker. It is meant to be built and Run once.
    Checker(const DesignData& design, const std::string& source, std::size_t maxBits)
        : design_(design), source_(source), maxBits_(maxBits) {}

    // Checks the nets first, because pins may only name nets already listed in nets_. Then come
    // the instances, and the ports last, in their own Owner. The first problem found throws
    // DesignError, and nothing after it is checked.
    void Run() {
        if (design_.top.empty()) {
            Fail("top", "the top instance's name is empty");
        }
        Nets();
        Instances();
        // The ports get a fresh Owner, separate from every instance's, so a port may share a name
        // with a pin of any instance.
        Scope ports(*this, "ports");
        Owner owner;
        for (std::size_t i = 0; i < design_.ports.size(); ++i) {
            Scope port(*this, i);
            const PinData& pin = design_.ports[i];
            // Ports may only be scalars or buses. A group or an interface among the ports is
            // refused here, before its members are looked at.
            if (pin.kind != PinData::Scalar && pin.kind != PinData::Bus) {
                Fail("kind", "a port is a scalar or a bus");
            }
            // Passing false for member means a port can never carry the exposed mark.
            Pin(owner, pin, false);
        }
    }

private:
    /// What the checks know of the pins of one instance checked so far.
    struct Owner {
        // These point into the DesignData being checked, so they stay valid for as long as that
        // design does. They are filled only after a pin passes its checks, which is why a group
        // can name only pins that come before it.
        std::unordered_map<std::string, const PinData*> pins;  // own pins by name
        // The width each pin counts for: 1 for a scalar, the range width for a bus, and the summed
        // member widths for a group or an interface. Group widths add these up when a member names
        // a whole pin.
        std::unordered_map<std::string, long long> widths;     // their widths by name
    };

    /// Extends the key path while it lives.
    class Scope {
    public:
        // A key is joined to the path with a dot unless the path is empty. An index is appended
        // right after the path as "[i]" with no dot. Together they give paths such as
        // "instances[2].pins[0].range".
        Scope(Checker& checker, const char* key) : checker_(checker), size_(checker.path_.size()) {
            if (!checker_.path_.empty()) {
                checker_.path_ += '.';
            }
            checker_.path_ += key;
        }
        Scope(Checker& checker, std::size_t index)
            : checker_(checker), size_(checker.path_.size()) {
            checker_.path_ += "[" + std::to_string(index) + "]";
        }
        // Cuts the path back to its length before this scope, so nested scopes must end in the
        // reverse order of their start. Block scoping in C++ always keeps that order.
        ~Scope() { checker_.path_.resize(size_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Checker& checker_;  // whose path is extended
        std::size_t size_;  // the path's length before
    };

    // Adds the key to the path before throwing, so the message names the offending field, for
    // example "ports[1].kind: ...".
    [[noreturn]] void Fail(const char* key, const std::string& message) {
        Scope scope(*this, key);
        Fail(message);
    }
    // A failure with an empty path is reported at "the top level" rather than with an empty key
    // path.
    [[noreturn]] void Fail(const std::string& message) {
        throw DesignError(source_ + ": " + (path_.empty() ? "the top level" : path_) + ": " +
                          message);
    }

    void Nets() {
        Scope scope(*this, "nets");
        // Net names must be non-empty and unique. Every later Net() lookup depends on this set.
        for (std::size_t i = 0; i < design_.nets.size(); ++i) {
            const std::string& name = design_.nets[i];
            if (name.empty()) {
                // The index scope is opened only on failure, so the message path reads "nets[i]"
                // while the success path stays at "nets".
                Scope entry(*this, i);
                Fail("the net name is empty");
            }
            if (!nets_.insert(name).second) {
                Scope entry(*this, i);
                Fail("net '" + name + "' is listed twice");
            }
        }
    }

    void Instances() {
        Scope scope(*this, "instances");
        // The set is seeded with the top instance's name, so no listed instance may reuse it.
        std::unordered_set<std::string> names{design_.top};
        bool vcc = false;
        bool gnd = false;
        for (std::size_t i = 0; i < design_.instances.size(); ++i) {
            Scope entry(*this, i);
            const InstanceData& instance = design_.instances[i];
            if (instance.name.empty()) {
                Fail("name", "the instance name is empty");
            }
            if (!names.insert(instance.name).second) {
                Fail("name", "the name '" + instance.name + "' is taken by another instance");
            }
            // std::exchange returns the old flag and sets it to true. The first power instance
            // therefore passes, and the second one sees true and fails. The ground check below
            // works the same way.
            if (instance.kind == VxInstance::Vcc && std::exchange(vcc, true)) {
                Fail("kind", "a second power instance");
            }
            if (instance.kind == VxInstance::Gnd && std::exchange(gnd, true)) {
                Fail("kind", "a second ground instance");
            }
            // The top instance is described only by the design's top name and its ports. Any
            // listed instance of kind Top is refused.
            if (instance.kind == VxInstance::Top) {
                Fail("kind", "the top instance is not listed among the instances");
            }
            Scope pins(*this, "pins");
            // Each instance gets a fresh Owner, so pin names need only be unique within one
            // instance.
            Owner owner;
            for (std::size_t p = 0; p < instance.pins.size(); ++p) {
                Scope pin(*this, p);
                Pin(owner, instance.pins[p], false);
            }
        }
    }

    void Name(Owner& owner, const PinData& pin) {
        if (pin.name.empty()) {
            Fail("name", "the pin name is empty");
        }
        // Interface members are filed in the same Owner as ordinary pins. A member name must
        // therefore also differ from every earlier pin of the instance.
        if (owner.pins.count(pin.name) != 0) {
            Fail("name", "the instance already has a pin named '" + pin.name + "'");
        }
    }

    void Range(const VxBusRange& range, const char* what) {
        // An invalid range stands for a bus or slice given without bounds. Any width above
        // kMaxBusWidth is refused, so a width of 65537 fails while 65536 passes.
        if (!range.IsValid()) {
            Fail("range", std::string("the ") + what + " has no range");
        }
        if (range.GetWidth() > kMaxBusWidth) {
            Fail("range", "the range " + range.GetLabel() + " is wider than " +
                              std::to_string(kMaxBusWidth) + " bits");
        }
    }

    void Net(const std::string& net) {
        // An empty net name means the pin is unconnected. It is allowed everywhere that Net is
        // called.
        if (!net.empty() && nets_.count(net) == 0) {
            Fail("net", "net '" + net + "' is not listed among the nets");
        }
    }

    void State(const PinState& state, long long width) {
        // An empty tie means "not tied", and nothing more is checked.
        if (state.tie.empty()) {
            return;
        }
        if (state.tie.find_first_not_of("01") != std::string::npos) {
            Fail("tie", "the value '" + state.tie + "' is not made of binary digits");
        }
        // A tie may be shorter than the pin but never longer. A 3-digit tie on a 2-bit bus fails,
        // while "1" on an 8-bit bus passes.
        if (static_cast<long long>(state.tie.size()) > width) {
            Fail("tie", "the value '" + state.tie + "' is wider than the pin (" +
                            std::to_string(width) + " bits)");
        }
    }

    void Bits(long long count) {
        // The count runs over the whole design, ports included. It fails as soon as the total
        // passes maxBits_, so an oversized design is refused before anything is built. With
        // maxBits_ 0 there is no limit.
        bits_ += count;
        if (maxBits_ != 0 && bits_ > static_cast<long long>(maxBits_)) {
            Fail("the design has more than " + std::to_string(maxBits_) + " pin bits");
        }
    }

    /// Checks one pin and files it with its owner.
    void Pin(Owner& owner, const PinData& pin, bool member) {
        // The name is checked before the pin is filed. For an interface this happens before its
        // members, which are filed ahead of the interface itself.
        Name(owner, pin);
        // Only Interface passes member as true, so the exposed mark is accepted on interface
        // members alone.
        if (pin.exposed && !member) {
            Fail("exposed", "only a member of a bus interface is exposed");
        }
        // Starts at 1 for a scalar. The other kinds replace it with their own width, which is then
        // used to bound the tie in State.
        long long width = 1;
        switch (pin.kind) {
        case PinData::Scalar:
            Net(pin.net);
            // A scalar counts one bit. Group and interface pins count no bits of their own, since
            // their members' bits are already counted where those members are checked.
            Bits(1);
            break;
        case PinData::Bus:
            Bus(pin);
            width = pin.range.GetWidth();
            break;
        case PinData::Group:
            width = Group(owner, pin);
            break;
        case PinData::Interface:
            width = Interface(owner, pin);
            break;
        }
        // The pin's own state is checked against the width just found. A group of a 4-bit bus and
        // a scalar may therefore carry a tie of up to 5 digits.
        State(pin.state, width);
        owner.pins.emplace(pin.name, &pin);
        owner.widths.emplace(pin.name, width);
    }

    void Bus(const PinData& pin) {
        // The bus's bits are counted once here. Slices and single bits refer to the same bits and
        // are not counted again.
        Range(pin.range, "bus");
        Bits(pin.range.GetWidth());
        Net(pin.net);
        {
            Scope slices(*this, "slices");
            std::set<std::pair<int, int>> ranges;
            for (std::size_t i = 0; i < pin.slices.size(); ++i) {
                Scope entry(*this, i);
                const SliceData& slice = pin.slices[i];
                Range(slice.range, "slice");
                // Every slice must lie within the bus range. The same Range limits apply to it as
                // to the bus.
                if (!pin.range.Contains(slice.range)) {
                    Fail("range", "the slice " + slice.range.GetLabel() +
                                      " is not inside the bus " + pin.range.GetLabel());
                }
                // Duplicates are keyed by the first and second bound in the order written, so the
                // same bounds given twice are refused.
                if (!ranges.emplace(slice.range.GetFirst(), slice.range.GetSecond()).second) {
                    Fail("range", "the slice " + slice.range.GetLabel() + " is given twice");
                }
                Net(slice.net);
                State(slice.state, slice.range.GetWidth());
            }
        }
        Scope bits(*this, "bits");
        std::unordered_set<int> seen;
        for (std::size_t i = 0; i < pin.bits.size(); ++i) {
            Scope entry(*this, i);
            const BitData& bit = pin.bits[i];
            // Bit entries only carry states. Each must name an index inside the bus, once, and its
            // tie may be at most one digit.
            if (BitPosition(pin.range, bit.index) < 0) {
                Fail("index", "bit " + std::to_string(bit.index) + " is not inside the bus " +
                                  pin.range.GetLabel());
            }
            if (!seen.insert(bit.index).second) {
                Fail("index", "bit " + std::to_string(bit.index) + " is given twice");
            }
            State(bit.state, 1);
        }
    }

    long long Group(const Owner& owner, const PinData& pin) {
        // A group has no net of its own; its members carry the connections.
        if (!pin.net.empty()) {
            Fail("net", "a group is not connected by itself");
        }
        Scope members(*this, "members");
        long long width = 0;
        for (std::size_t i = 0; i < pin.grouped.size(); ++i) {
            Scope entry(*this, i);
            const MemberRef& ref = pin.grouped[i];
            // The lookup finds only pins filed before this one in the same Owner. A forward
            // reference, or a reference to a pin of another instance, fails here.
            auto found = owner.pins.find(ref.pin);
            if (found == owner.pins.end()) {
                Fail("no pin named '" + ref.pin + "' comes before the group");
            }
            const PinData& target = *found->second;
            if (ref.part == MemberRef::Whole) {
                // A whole pin adds the width recorded for it. For a group of groups, this is the
                // inner group's summed width.
                width += owner.widths.at(ref.pin);
                continue;
            }
            // A bit or slice reference needs a bus. Naming a bit of a scalar is refused.
            if (target.kind != PinData::Bus) {
                Fail("pin '" + ref.pin + "' is not a bus");
            }
            if (ref.part == MemberRef::Bit) {
                if (BitPosition(target.range, ref.bit) < 0) {
                    Fail("bit", "bit " + std::to_string(ref.bit) + " is not inside the bus " +
                                    target.range.GetLabel());
                }
                width += 1;
                continue;
            }
            bool sliced = false;
            // A slice reference must match a slice already declared on the bus, with equal bounds.
            // The builder looks the slice up among the bus's slices and never creates one for a
            // group.
            for (const SliceData& slice : target.slices) {
                sliced = sliced || slice.range == ref.range;
            }
            if (!sliced) {
                Fail("range", "bus '" + ref.pin + "' has no slice " + ref.range.GetLabel());
            }
            width += ref.range.GetWidth();
        }
        return width;
    }

    long long Interface(Owner& owner, const PinData& pin) {
        if (!pin.net.empty()) {
            Fail("net", "a bus interface is not connected by itself");
        }
        Scope members(*this, "members");
        long long width = 0;
        // Seeding the set with the interface's own name keeps a member from sharing it. This
        // matters because the interface is not yet in owner.pins while its members are checked.
        std::unordered_set<std::string> names{pin.name};
        for (std::size_t i = 0; i < pin.members.size(); ++i) {
            Scope entry(*this, i);
            const PinData& member = pin.members[i];
            // Members are limited to scalars and buses, so interfaces cannot nest and groups
            // cannot sit inside them.
            if (member.kind != PinData::Scalar && member.kind != PinData::Bus) {
                Fail("kind", "a member of a bus interface is a scalar or a bus");
            }
            if (!names.insert(member.name).second) {
                Fail("name", "the name '" + member.name + "' is given twice");
            }
            // Members go through the full pin checks, with member set to true so exposed is
            // allowed. They are filed in the instance's Owner, where later groups can name them.
            Pin(owner, member, true);
            width += member.kind == PinData::Bus ? member.range.GetWidth() : 1;
        }
        return width;
    }

    // These references are bound at construction, and the caller must keep both targets alive for
    // the whole Run.
    const DesignData& design_;              // the design checked
    const std::string& source_;             // first in every message
    std::size_t maxBits_;                   // the most pin bits allowed; 0 for no limit
    std::string path_;                      // the key path of the value being checked
    std::unordered_set<std::string> nets_;  // the listed nets
    // Held as long long so that the sum of many wide buses can be compared with maxBits_ without
    // overflow.
    long long bits_ = 0;                    // pin bits counted so far
};

/// Builds a checked design, holding the model's nets by name.
class Builder {
public:
    // progress may be null, in which case the build runs silently.
    Builder(VxModel& model, ProgressMeter* progress) : model_(model), progress_(progress) {}

    // Expects a design that CheckDesign has already passed and a model that holds no instances,
    // ports or nets. Order matters: nets come first so that Connect can find them by name, then
    // ports, then instances in design order.
    void Run(const DesignData& design) {
        std::shared_ptr<VxInstance> top = model_.GetTopInstance();
        model_.RenameInstance(top, design.top);
        nets_.reserve(design.nets.size());
        for (const std::string& name : design.nets) {
            nets_.emplace(name, model_.AddNet(name));
        }
        for (const PinData& data : design.ports) {
            std::shared_ptr<VxPortBase> port = model_.AddPort(
                data.name, data.direction, data.kind == PinData::Bus ? data.range : VxBusRange());
            // AddPort makes the port's pin, and Complete then sets its direction, slices, states
            // and net.
            Complete(port->GetPin().lock(), data);
        }
        if (progress_) {
            // The build reports one unit per instance. Ports and nets are made before the stage
            // starts and are not counted.
            progress_->Stage("building", design.instances.size());
        }
        std::size_t done = 0;
        for (const InstanceData& data : design.instances) {
            Instance(data);
            if (progress_) {
                progress_->Step(++done);
            }
        }
    }

private:
    void Instance(const InstanceData& data) {
        // Normal instances are made empty and get every described pin. Any other kind reaching
        // here is built as a power or ground constant.
        if (data.kind == VxInstance::Normal) {
            std::shared_ptr<VxInstance> instance = model_.AddInstance(data.name);
            for (const PinData& pin : data.pins) {
                Pin(instance, pin);
            }
            return;
        }
        std::shared_ptr<VxInstance> instance = Constant(data.kind, data.name);
        // The constant instance comes with its output pin "Y": the first pin described
        // becomes it when it is that pin; otherwise the pins are made as described.
        std::shared_ptr<VxPinBase> output = instance->FindPinByName("Y").lock();
        auto pin = data.pins.begin();
        // The made "Y" pin is reused only when the first described pin is a scalar named "Y".
        // Otherwise the made output is removed, so the instance ends up with exactly the pins the
        // design lists.
        if (output && pin != data.pins.end() && pin->kind == PinData::Scalar && pin->name == "Y") {
            Complete(output, *pin);
            ++pin;
        } else if (output) {
            model_.RemovePin(output);
        }
        for (; pin != data.pins.end(); ++pin) {
            Pin(instance, *pin);
        }
    }

    /// Makes the power or ground instance and names it, even when the name it is made with
    /// is held by another instance for the moment.
    std::shared_ptr<VxInstance> Constant(VxInstance::Kind kind, const std::string& name) {
        // Any kind other than Vcc is taken as ground here.
        const std::string madeName = kind == VxInstance::Vcc ? "VCC" : "GND";
        std::shared_ptr<VxInstance> holder = model_.FindInstance(madeName);
        // Another instance may already hold the name the constant is made with. It is renamed to
        // the first free name formed by appending "$" to the made name, such as "GND$" or "GND$$".
        if (holder) {
            std::string parked = madeName + "$";
            while (model_.FindInstance(parked)) {
                parked += "$";
            }
            model_.RenameInstance(holder, parked);
        }
        std::shared_ptr<VxInstance> instance =
            kind == VxInstance::Vcc ? model_.AddVccInstance() : model_.AddGndInstance();
        // For example, with a normal instance "GND" already built and a ground instance "g0"
        // described: "GND" is parked as "GND$", the ground instance is made and renamed "g0", and
        // the parked instance gets "GND" back.
        model_.RenameInstance(instance, name);
        if (holder) {
            model_.RenameInstance(holder, madeName);
        }
        return instance;
    }

    void Pin(const std::shared_ptr<VxInstance>& instance, const PinData& data) {
        switch (data.kind) {
        case PinData::Scalar:
            Complete(model_.AddScalarPin(instance, data.name, data.direction), data);
            break;
        case PinData::Bus:
            Complete(model_.AddBusPin(instance, data.name, data.range, data.direction), data);
            break;
        case PinData::Group: {
            std::vector<std::shared_ptr<VxPinBase>> members;
            members.reserve(data.grouped.size());
            // Group members are resolved among pins already made on this instance. The checker
            // guaranteed they come earlier, and their slices were made by Complete.
            for (const MemberRef& ref : data.grouped) {
                members.push_back(Member(*instance, ref));
            }
            Complete(model_.AddGroupPin(instance, data.name, members), data);
            break;
        }
        case PinData::Interface: {
            std::vector<VxModel::MemberSpec> memberPins;
            memberPins.reserve(data.members.size());
            for (const PinData& member : data.members) {
                memberPins.push_back({member.name, member.direction,
                                      member.kind == PinData::Bus ? member.range : VxBusRange()});
            }
            // AddBusInterface makes the member pins from the specs. Each member is then found by
            // name to receive its state, its net and its exposed mark.
            std::shared_ptr<VxBusIfcPin> busInterface =
                model_.AddBusInterface(instance, data.name, data.busType, data.mode, memberPins);
            for (const PinData& member : data.members) {
                std::shared_ptr<VxPinBase> pin = instance->FindPinByName(member.name).lock();
                Complete(pin, member);
                if (member.exposed) {
                    model_.ExposePin(pin, true);
                }
            }
            // The interface itself is completed last, after its members, so its own state is set
            // once they exist. Its net is always empty after the checks.
            Complete(busInterface, data);
            break;
        }
        }
    }

    /// The pin a group member names.
    static std::shared_ptr<VxPinBase> Member(const VxInstance& instance, const MemberRef& ref) {
        std::shared_ptr<VxPinBase> pin = instance.FindPinByName(ref.pin).lock();
        auto bus = std::dynamic_pointer_cast<VxBusPin>(pin);
        // A whole reference, or a name that is not a bus, returns the pin as found, which may be
        // null. Complete later turns a null pin into a refused design.
        if (ref.part == MemberRef::Whole || !bus) {
            return pin;
        }
        if (ref.part == MemberRef::Bit) {
            // Bits are stored by position from the first bound, so the index is converted first.
            // For a bus [7:0], bit 5 is member 2.
            const int position = BitPosition(bus->GetBusRange(), ref.bit);
            return position < 0 ? nullptr
                                : bus->GetScalarMembers()[static_cast<std::size_t>(position)];
        }
        // Only slices already added to the bus can be matched, and Complete adds them before any
        // later group is built.
        for (const std::shared_ptr<VxSlicePin>& slice : bus->GetSlices()) {
            if (slice->GetBusRange() == ref.range) {
                return slice;
            }
        }
        return nullptr;
    }

    /// Gives a made pin its direction (when it differs), slices, bit states, states and net.
    void Complete(const std::shared_ptr<VxPinBase>& pin, const PinData& data) {
        // A null pin throws std::invalid_argument, which BuildDesign turns into a DesignError
        // after clearing the model.
        if (!pin) {
            throw std::invalid_argument("pin '" + data.name + "' was not made");
        }
        // The direction is set only when it differs from the one the pin was made with.
        if (pin->GetDirection() != data.direction) {
            model_.SetDirection(pin, data.direction);
        }
        if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
            // Slices are added before the pin's own state and net, so a later group can refer to
            // them. Each slice gets its own state and net right away.
            for (const SliceData& slice : data.slices) {
                std::shared_ptr<VxSlicePin> made = model_.AddSlice(bus, slice.range);
                State(made, slice.state);
                Connect(made, slice.net);
            }
            for (const BitData& bit : data.bits) {
                // A bit whose index is outside the bus is skipped without error; the checker has
                // already refused such bits.
                const int position = BitPosition(bus->GetBusRange(), bit.index);
                if (position >= 0) {
                    State(bus->GetScalarMembers()[static_cast<std::size_t>(position)], bit.state);
                }
            }
        }
        State(pin, data.state);
        Connect(pin, data.net);
    }

    void Connect(const std::shared_ptr<VxPinBase>& pin, const std::string& net) {
        // An empty net name leaves the pin unconnected.
        if (net.empty()) {
            return;
        }
        auto found = nets_.find(net);
        if (found == nets_.end()) {
            // A net missing from the map throws std::invalid_argument, which becomes a DesignError
            // in BuildDesign.
            throw std::invalid_argument("net '" + net + "' is not listed");
        }
        model_.Connect(pin, found->second);
    }

    void State(const std::shared_ptr<VxPinBase>& pin, const PinState& state) {
        // A default state makes no calls at all. Once any field differs from the default, every
        // flag below is set explicitly, including those that are still at their defaults.
        if (state.IsDefault()) {
            return;
        }
        // Only a non-empty tie is applied. An empty one leaves the pin untied rather than tying it
        // to nothing.
        if (!state.tie.empty()) {
            model_.TiePin(pin, state.tie);
        }
        model_.SetOpen(pin, state.open);
        model_.SetInverted(pin, state.inverted);
        model_.SetPad(pin, state.pad);
        model_.SetConduit(pin, state.conduit);
        model_.SetOrder(pin, state.order);
        // A stored check record is written back as it was saved, severity and type included.
        if (state.drc) {
            model_.SetErrorInfo(pin, &*state.drc);
        }
    }

    VxModel& model_;           // the model built into
    ProgressMeter* progress_;  // told how far the build has come, or null
    // Filled once at the start of Run. Connect looks nets up here rather than searching the model.
    std::unordered_map<std::string, std::shared_ptr<VxNetBase>> nets_;  // the nets by name
};

/// Takes everything out of a model again, back to the empty design it was.
void Clear(VxModel& model, const std::string& topName) {
    // Removes instances, then ports, then nets, and finally renames the top back. The model is
    // left as RequireEmptyModel expects it.
    std::shared_ptr<IVxInstanceMgr> manager = model.GetIInstanceMgr();
    auto range = manager->GetInstances();
    // The instances are copied out before any removal, so the loop does not iterate the manager's
    // range while removing from it. Ports and nets are gathered the same way below.
    const std::vector<std::shared_ptr<VxInstance>> instances(range.first, range.second);
    for (const std::shared_ptr<VxInstance>& instance : instances) {
        model.RemoveInstance(instance);
    }
    std::vector<std::shared_ptr<VxPortBase>> ports;
    for (const auto& entry : model.GetPorts()) {
        ports.push_back(entry.second);
    }
    for (const std::shared_ptr<VxPortBase>& port : ports) {
        model.RemovePort(port);
    }
    std::vector<std::shared_ptr<VxNetBase>> nets;
    for (const auto& entry : model.GetNets()) {
        nets.push_back(entry.second);
    }
    for (const std::shared_ptr<VxNetBase>& net : nets) {
        model.RemoveNet(net);
    }
    // Restores the name the top had before the build, since Builder::Run renamed it to the
    // design's top name.
    model.RenameInstance(model.GetTopInstance(), topName);
}

PinState CaptureState(const VxPinBase& pin) {
    PinState state;
    // Every state field is read unconditionally. An untied pin gives whatever GetConstantValue
    // returns, and IsDefault later decides whether the state is worth keeping.
    state.tie = pin.GetConstantValue();
    state.open = pin.IsUserOpen();
    state.inverted = pin.IsInverted();
    state.pad = pin.IsPad();
    state.conduit = pin.IsConduit();
    state.order = pin.GetOrder();
    if (const QelErrInfo* info = pin.GetErrorInfo()) {
        state.drc = *info;
    }
    return state;
}

std::string NetName(const VxPinBase& pin) {
    // The pin's net is held weakly. An unconnected pin, or one whose net is gone, gives an empty
    // name, which means "no net" in the design data.
    std::shared_ptr<VxNetBase> net = pin.GetNet().lock();
    return net ? net->GetName() : std::string();
}

/// The bus a slice or a bit belongs to, with the member's place in it.
MemberRef CaptureMember(const std::shared_ptr<VxPinBase>& pin) {
    MemberRef ref;
    // A slice is captured as its bus name plus the slice range. If the bus is gone, it falls
    // through to being named as a whole pin.
    if (auto slice = std::dynamic_pointer_cast<VxSlicePin>(pin)) {
        if (std::shared_ptr<VxBusPin> bus = slice->GetBus().lock()) {
            ref.pin = bus->GetName(true);
            ref.part = MemberRef::Slice;
            ref.range = slice->GetBusRange();
            return ref;
        }
    }
    // A bus bit is found by its position among the bus's scalar members, and that position is
    // turned back into an index. Position 2 of a bus [7:0] is recorded as bit 5.
    if (auto scalar = std::dynamic_pointer_cast<VxScalarPin>(pin); scalar && scalar->IsBusBit()) {
        if (std::shared_ptr<VxBusPin> bus = scalar->GetBus().lock()) {
            const auto& bits = bus->GetScalarMembers();
            for (std::size_t i = 0; i < bits.size(); ++i) {
                if (bits[i] == scalar) {
                    ref.pin = bus->GetName(true);
                    ref.part = MemberRef::Bit;
                    ref.bit = BitIndex(bus->GetBusRange(), static_cast<int>(i));
                    return ref;
                }
            }
        }
    }
    // Any other pin, or a slice or bit whose bus is gone, is named whole.
    ref.pin = pin->GetName(true);
    return ref;
}

PinData CapturePin(const std::shared_ptr<VxPinBase>& pin) {
    PinData data;
    data.name = pin->GetName(true);
    data.direction = pin->GetDirection();
    data.state = CaptureState(*pin);
    // A group or an interface keeps its tie when a member leaves it; the tie is cut to the
    // width the pin has now, so that the design reads back.
    const std::size_t width = static_cast<std::size_t>(std::max(pin->GetSize(), 0));
    // The tie keeps its last width digits, and the leading ones are erased. A tie "1010" on a pin
    // now 2 bits wide becomes "10". A negative size counts as 0, which erases the whole tie.
    if (data.state.tie.size() > width) {
        data.state.tie.erase(0, data.state.tie.size() - width);
    }
    // Read for every kind, but the checker accepts the exposed mark only on interface members.
    data.exposed = pin->IsExposed();
    switch (PinTypeVisitor(pin).GetKind()) {
    case PinTypeVisitor::Bus: {
        auto bus = std::static_pointer_cast<VxBusPin>(pin);
        data.kind = PinData::Bus;
        data.range = bus->GetBusRange();
        data.net = NetName(*pin);
        // Slices keep their bus order, and each carries its own net and state.
        for (const std::shared_ptr<VxSlicePin>& slice : bus->GetSlices()) {
            data.slices.push_back({slice->GetBusRange(), NetName(*slice), CaptureState(*slice)});
        }
        const auto& bits = bus->GetScalarMembers();
        for (std::size_t i = 0; i < bits.size(); ++i) {
            PinState state = CaptureState(*bits[i]);
            // Only bits with a non-default state are written, indexed from the range. A bus with
            // no marked bits therefore has an empty bit list.
            if (!state.IsDefault()) {
                data.bits.push_back({BitIndex(data.range, static_cast<int>(i)), std::move(state)});
            }
        }
        break;
    }
    case PinTypeVisitor::Group:
        data.kind = PinData::Group;
        for (const std::weak_ptr<VxPinBase>& weak :
             std::static_pointer_cast<VxGroupPin>(pin)->GetMembers()) {
            // Members that no longer exist are skipped, so the captured group may hold fewer
            // references than its members list.
            if (std::shared_ptr<VxPinBase> member = weak.lock()) {
                data.grouped.push_back(CaptureMember(member));
            }
        }
        break;
    case PinTypeVisitor::BusInterface: {
        auto busInterface = std::static_pointer_cast<VxBusIfcPin>(pin);
        data.kind = PinData::Interface;
        data.busType = busInterface->GetBusType();
        data.mode = busInterface->GetMode();
        for (const std::weak_ptr<VxPinBase>& weak : busInterface->GetMembers()) {
            if (std::shared_ptr<VxPinBase> member = weak.lock()) {
                // Interface members are captured as full pins inside the interface, which is why
                // CapturePins skips them at the instance level.
                data.members.push_back(CapturePin(member));
            }
        }
        break;
    }
    // Any kind other than bus, group or bus interface is captured as a scalar with its net.
    default:
        data.kind = PinData::Scalar;
        data.net = NetName(*pin);
        break;
    }
    return data;
}

std::vector<PinData> CapturePins(const VxInstance& instance) {
    std::vector<PinData> pins;
    pins.reserve(instance.GetNumberOfPins());
    // GetPins(false) lists the instance's pins; interface members are captured with their
    // interface instead.
    for (const std::weak_ptr<VxPinBase>& weak : instance.GetPins(false)) {
        std::shared_ptr<VxPinBase> pin = weak.lock();
        // Interface members are captured with their interface.
        if (pin && !pin->IsBIMember()) {
            pins.push_back(CapturePin(pin));
        }
    }
    return pins;
}

}  // namespace

void CheckDesign(const DesignData& design, const std::string& source, std::size_t maxBits) {
    // Stops at the first problem with a DesignError that names the source and the key path. It
    // builds nothing and leaves no model changed.
    Checker(design, source, maxBits).Run();
}

void BuildDesign(const DesignData& design, const std::string& source, VxModel& model,
                 ProgressMeter* progress) {
    // Taken before the batch opens, because Run renames the top and Clear must restore the old
    // name on failure.
    const std::string topName = model.GetTopInstance()->GetName();
    VxUpdateBatch batch(model);
    // Only std::invalid_argument from the design database is caught. The partly built design is
    // cleared inside the same update batch before the DesignError is thrown, and other exceptions
    // pass through as they are.
    try {
        Builder(model, progress).Run(design);
    } catch (const std::invalid_argument& error) {
        Clear(model, topName);
        throw DesignError(source + ": the design database refused the design: " + error.what());
    }
}

// With fullInstances null, every instance is captured with its pins. Otherwise only the named
// instances get pins, and the rest are listed by name and kind with no pins.
DesignData CaptureDesign(const VxModel& model, const std::set<std::string>* fullInstances) {
    DesignData design;
    std::shared_ptr<VxInstance> top = model.GetTopInstance();
    design.top = top->GetName();
    design.ports = CapturePins(*top);
    auto range = model.GetIInstanceMgr()->GetInstances();
    design.instances.reserve(static_cast<std::size_t>(std::distance(range.first, range.second)));
    for (auto it = range.first; it != range.second; ++it) {
        const VxInstance& instance = **it;
        InstanceData data;
        data.name = instance.GetName();
        data.kind = instance.GetKind();
        if (!fullInstances || fullInstances->count(data.name) != 0) {
            data.pins = CapturePins(instance);
        }
        design.instances.push_back(std::move(data));
    }
    design.nets.reserve(model.GetNets().size());
    // Nets are listed in the order the model's net map yields them, by name.
    for (const auto& entry : model.GetNets()) {
        design.nets.push_back(entry.first);
    }
    return design;
}

void RequireEmptyModel(const VxModel& model, const char* operation) {
    auto range = model.GetIInstanceMgr()->GetInstances();
    // The instance manager's range here does not include the top instance, so a model holding just
    // its top passes. Any other instance, port or net throws, and the message names the operation.
    if (range.first != range.second || !model.GetPorts().empty() || !model.GetNets().empty()) {
        throw std::invalid_argument(std::string("Designio::") + operation +
                                    ": the design model is not empty");
    }
}

}  // namespace Data
}  // namespace Designio

// Test support: random design edits for property tests. An edit is a kind and two numbers
// that pick the objects it works on among those that exist when it is applied, so any
// sequence applies to any design; edits the database refuses change nothing.
#pragma once

#include "support/DesignBuilder.h"

#include <rapidcheck.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace DiredozTest {

/// One design edit; its numbers pick the objects it works on.
struct Edit {
    // The names in kEditKindNames follow this order, so a kind added here needs its name at the
    // same place there; KindCount stays last because the generator uses it as the exclusive upper
    // bound for kind.
    enum Kind {
        AddInstance,
        AddScalar,
        AddBus,
        AddSlice,
        Connect,
        Disconnect,
        RenamePin,
        RenameNet,
        RenameInstance,
        RemovePin,
        RemoveInstance,
        RemoveNet,
        AddPort,
        RemovePort,
        RenamePort,
        ToggleExposed,
        Tie,
        Invert,
        SetDirection,
        AddInterface,
        KindCount
    };
    // Kept as a plain int so rapidcheck can fill it from a number range; a and b come from 0 to 63
    // and are reduced modulo the current object counts when the edit is applied.
    int kind;
    int a;
    int b;
};

inline const char* const kEditKindNames[] = {
    "add-instance",   "add-scalar", "add-bus",    "add-slice",     "connect",
    "disconnect",     "rename-pin", "rename-net", "rename-inst",   "remove-pin",
    "remove-inst",    "remove-net", "add-port",   "remove-port",   "rename-port",
    "toggle-exposed", "tie",        "invert",     "set-direction", "add-interface"};

// Prints an edit as "connect(5,12)", so a shrunk counterexample reads as a list of kinds and
// numbers.
inline std::ostream& operator<<(std::ostream& out, const Edit& e) {
    return out << kEditKindNames[e.kind] << "(" << e.a << "," << e.b << ")";
}

/// Applies edits to a design, picking objects by index among those that exist now.
class Editor {
public:
    explicit Editor(TestDesign& d) : d_(d) {}

    // Only std::invalid_argument counts as a refused edit; any other exception leaves Apply and
    // fails the property.
    void Apply(const Edit& e) {
        try {
            ApplyOrThrow(e);
        } catch (const std::invalid_argument&) {
            // A refused edit changes nothing; the sequence goes on.
        }
    }

private:
    // One counter serves every prefix, so successive calls give "I0", "s1", "n2" and no new name
    // repeats an earlier one.
    std::string Fresh(const char* prefix) { return prefix + std::to_string(counter_++); }

    // Rebuilt on each call, so an index picks by position in the current manager order and
    // reflects every earlier edit.
    std::vector<std::shared_ptr<VxInstance>> Instances() const {
        std::vector<std::shared_ptr<VxInstance>> all;
        auto range = d_.model->GetIInstanceMgr()->GetInstances();
        all.assign(range.first, range.second);
        return all;
    }

    /// Every pin an edit may touch: own pins of all instances (the top one too) and slices.
    std::vector<std::shared_ptr<VxPinBase>> Pins() const {
        std::vector<std::shared_ptr<VxPinBase>> all;
        auto instances = Instances();
        instances.push_back(d_.model->GetTopInstance());
        for (const auto& instance : instances) {
            for (const auto& weak : instance->GetPins(true)) {
                auto pin = weak.lock();
                // Expired weak pointers and pins the visitor marks as excluding are left out of
                // the choice.
                if (pin && !PinTypeVisitor(pin).IsExcluding()) {
                    all.push_back(pin);
                }
            }
        }
        return all;
    }

    template <typename T>
    static std::shared_ptr<T> Pick(const std::vector<std::shared_ptr<T>>& all, int index) {
        // The index wraps with a modulo: with 4 objects, index 10 picks all[2]; an empty list
        // gives nullptr, which every caller checks before using the pick.
        return all.empty() ? nullptr : all[static_cast<std::size_t>(index) % all.size()];
    }

    // Nets are taken in the order GetNets iterates its entries, so the same index can pick a
    // different net after a rename or removal.
    std::shared_ptr<VxNetBase> PickNet(int index) const {
        std::vector<std::shared_ptr<VxNetBase>> nets;
        for (const auto& entry : d_.model->GetNets()) {
            nets.push_back(entry.second);
        }
        return Pick(nets, index);
    }

    std::shared_ptr<VxPortBase> PickPort(int index) const {
        std::vector<std::shared_ptr<VxPortBase>> ports;
        for (const auto& entry : d_.model->GetPorts()) {
            ports.push_back(entry.second);
        }
        return Pick(ports, index);
    }

    // Instance and pin are both picked from a before the switch, even for kinds that use neither,
    // and direction maps b to 1 through 3 (b = 7 gives 2).
    void ApplyOrThrow(const Edit& e) {
        VxModel& m = *d_.model;
        auto instance = Pick(Instances(), e.a);
        auto pin = Pick(Pins(), e.a);
        const VxDirection direction(1 + e.b % 3);
        switch (e.kind) {
        case Edit::AddInstance:
            m.AddInstance(Fresh("I"));
            break;
        case Edit::AddScalar:
            if (instance) {
                m.AddScalarPin(instance, Fresh("s"), direction);
            }
            break;
        case Edit::AddBus:
            // The bus is 1 to 6 wide at the top: b = 10 gives VxBusRange(5, 0).
            if (instance) {
                m.AddBusPin(instance, Fresh("b"), VxBusRange(1 + e.b % 6, 0), direction);
            }
            break;
        case Edit::AddSlice:
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
                const int high = bus->GetBusRange().GetHigh();
                // The slice's high end lies within the bus: with high 3 and b = 9, 9 % 4 gives
                // VxBusRange(1, 0).
                m.AddSlice(bus, VxBusRange(e.b % (high + 1), 0));
            }
            break;
        case Edit::Connect:
            if (pin) {
                // One b in four makes a fresh net; otherwise b picks an existing one, and with no
                // nets nothing is connected.
                auto net = e.b % 4 == 0 ? m.AddNet(Fresh("n")) : PickNet(e.b);
                if (net) {
                    m.Connect(pin, net);
                }
            }
            break;
        case Edit::Disconnect:
            if (pin) {
                m.Disconnect(pin);
            }
            break;
        case Edit::RenamePin:
            if (pin) {
                m.RenamePin(pin, Fresh("p"));
            }
            break;
        case Edit::RenameNet:
            if (auto net = PickNet(e.a)) {
                m.RenameNet(net, Fresh("n"));
            }
            break;
        case Edit::RenameInstance:
            if (instance) {
                m.RenameInstance(instance, Fresh("I"));
            }
            break;
        case Edit::RemovePin:
            if (pin) {
                m.RemovePin(pin);
            }
            break;
        case Edit::RemoveInstance:
            if (instance) {
                m.RemoveInstance(instance);
            }
            break;
        case Edit::RemoveNet:
            if (auto net = PickNet(e.a)) {
                m.RemoveNet(net);
            }
            break;
        case Edit::AddPort:
            // An odd b makes a port with VxBusRange(3, 0), an even b one with a
            // default-constructed range.
            m.AddPort(Fresh("P"), direction, e.b % 2 ? VxBusRange(3, 0) : VxBusRange());
            break;
        case Edit::RemovePort:
            if (auto port = PickPort(e.a)) {
                m.RemovePort(port);
            }
            break;
        case Edit::RenamePort:
            if (auto port = PickPort(e.a)) {
                m.RenamePort(port, Fresh("P"));
            }
            break;
        case Edit::ToggleExposed:
            // Only pins that are BI members are toggled; for all others the edit does nothing.
            if (pin && pin->IsBIMember()) {
                m.ExposePin(pin, !pin->IsExposed());
            }
            break;
        case Edit::Tie:
            if (pin) {
                // Tie works as a toggle: a tied pin is untied, an untied one is tied to "1" for
                // odd b and "0" for even b.
                if (pin->IsTiedToConstantValue()) {
                    m.UntiePin(pin);
                } else {
                    m.TiePin(pin, e.b % 2 ? "1" : "0");
                }
            }
            break;
        case Edit::Invert:
            if (pin) {
                m.SetInverted(pin, !pin->IsInverted());
            }
            break;
        case Edit::SetDirection:
            if (pin) {
                m.SetDirection(pin, direction);
            }
            break;
        case Edit::AddInterface:
            if (instance) {
                // Adds an interface with two fresh members, an input with a default range and a
                // 3-bit output; odd b makes it Master, even b Slave.
                m.AddBusInterface(instance, Fresh("ifc"), "APB",
                                  e.b % 2 ? VxBusIfcPin::Master : VxBusIfcPin::Slave,
                                  {{Fresh("m"), VxDirection::Input, VxBusRange()},
                                   {Fresh("m"), VxDirection::Output, VxBusRange(2, 0)}});
            }
            break;
        // A kind outside the enum's range changes nothing.
        default:
            break;
        }
    }

    TestDesign& d_;
    int counter_ = 0;  // makes every new name unique
};

}  // namespace DiredozTest

namespace rc {
// Lets rapidcheck generate Edit values; gen::inRange excludes its upper bound, so kind covers
// every real kind but never KindCount, and a and b run from 0 to 63.
template <>
struct Arbitrary<DiredozTest::Edit> {
    static Gen<DiredozTest::Edit> arbitrary() {
        return gen::build<DiredozTest::Edit>(
            gen::set(&DiredozTest::Edit::kind, gen::inRange(0, int(DiredozTest::Edit::KindCount))),
            gen::set(&DiredozTest::Edit::a, gen::inRange(0, 64)),
            gen::set(&DiredozTest::Edit::b, gen::inRange(0, 64)));
    }
};
}  // namespace rc

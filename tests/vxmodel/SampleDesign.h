// Test support for the design-database tests: one small design that has every kind of pin,
// with handles on its parts, and a text dump that shows any change to a design.
#pragma once

#include "support/DesignBuilder.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DiredozTest {

/// U1: a (input, n1), y (output, n2), d[3:0] (output, n4) with the slice [1:0] (n3), the group
/// g {a, y} and the hidden AXI master interface bi {m0 output, m1[1:0] input}.
/// U2: b (input, n2). Ports: clk (input, n1) and data[1:0] (output, open).
struct SampleDesign {
    SampleDesign() {
        u1 = d.Inst("U1");
        a = d.In("U1", "a", "n1");
        y = d.Out("U1", "y", "n2");
        bus = d.Bus("U1", "d", "[3:0]", VxDirection::Output, "n4");
        slice = d.Slice(bus, "[1:0]", "n3");
        group = d.model->AddGroupPin(u1, "g", {a, y});
        busInterface = d.model->AddBusInterface(u1, "bi", "AXI", VxBusIfcPin::Master,
                                                {{"m0", VxDirection::Output, VxBusRange()},
                                                 {"m1", VxDirection::Input, VxBusRange(1, 0)}});
        member = d.Pin("U1", "m0");
        u2 = d.Inst("U2");
        b = d.In("U2", "b", "n2");
        clk = d.Port("clk", VxDirection::Input, "n1");
        data = d.Port("data", VxDirection::Output, "", "[1:0]");
        clkPort = clk->GetPort().lock();
        dataPort = data->GetPort().lock();
    }

    std::shared_ptr<VxNetBase> Net(const std::string& name) const { return d.model->FindNet(name); }

    TestDesign d;
    std::shared_ptr<VxInstance> u1;
    std::shared_ptr<VxInstance> u2;
    std::shared_ptr<VxScalarPin> a;
    std::shared_ptr<VxScalarPin> y;
    std::shared_ptr<VxScalarPin> b;
    std::shared_ptr<VxBusPin> bus;
    std::shared_ptr<VxSlicePin> slice;
    std::shared_ptr<VxGroupPin> group;
    std::shared_ptr<VxBusIfcPin> busInterface;
    std::shared_ptr<VxPinBase> member;
    std::shared_ptr<VxPinBase> clk;
    std::shared_ptr<VxPinBase> data;
    std::shared_ptr<VxPortBase> clkPort;
    std::shared_ptr<VxPortBase> dataPort;
};

/// The own name of a pin, with its range for a bus or slice ("d[3:0]").
inline std::string PinLabel(const VxPinBase& pin) {
    const auto* busBase = dynamic_cast<const VxBusPinBase*>(&pin);
    return pin.GetName(true) + (busBase ? busBase->GetBusRange().GetLabel() : std::string());
}

/// Every name, link and state of a design as text, one line per object.
inline std::string DumpDesign(const VxModel& model) {
    std::ostringstream out;
    auto dumpInstance = [&out](const VxInstance& instance) {
        out << "instance " << instance.GetName() << " kind " << instance.GetKind() << "\n";
        for (const auto& weakPin : instance.GetPins(true)) {
            auto pin = weakPin.lock();
            if (!pin) {
                out << "  (dead pin)\n";
                continue;
            }
            auto net = pin->GetNet().lock();
            auto port = pin->GetPort().lock();
            out << "  pin " << PinLabel(*pin) << " " << pin->GetDirection().toString() << " size "
                << pin->GetSize() << " net " << (net ? net->GetName() : "-") << " port "
                << (port ? port->GetName() : "-") << " tie '" << pin->GetConstantValue() << "' "
                << pin->GetAttribute() << " open " << pin->IsUserOpen() << " inverted "
                << pin->IsInverted() << " exposed " << pin->IsExposed() << " order "
                << pin->GetOrder() << " pad " << pin->IsPad() << " conduit " << pin->IsConduit()
                << " rule " << (pin->GetErrorInfo() ? pin->GetErrorInfo()->GetMessage() : "-")
                << "\n";
        }
    };
    dumpInstance(*model.GetTopInstance());
    auto range = model.GetIInstanceMgr()->GetInstances();
    for (auto it = range.first; it != range.second; ++it) {
        dumpInstance(**it);
    }
    for (const auto& [name, net] : model.GetNets()) {
        std::vector<std::string> pins;
        for (const auto& weakPin : net->GetPins()) {
            auto pin = weakPin.lock();
            pins.push_back(pin ? pin->GetName(false) : "(dead pin)");
        }
        std::sort(pins.begin(), pins.end());
        out << "net " << name << ":";
        for (const std::string& pin : pins) {
            out << " " << pin;
        }
        out << "\n";
    }
    for (const auto& [name, port] : model.GetPorts()) {
        out << "port " << name << " pin " << port->GetPin().lock()->GetName(false) << "\n";
    }
    return out.str();
}

}  // namespace DiredozTest

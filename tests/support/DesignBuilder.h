// Test support: a design in a few lines. A TestDesign owns an engine core and its design
// model; its helpers make instances, pins, ports and nets by name through the editing
// operations, so that every helper call delivers the same events an editor's edit would.
#pragma once

#include "VxModel.h"
#include "VxengineCore.h"

#include <memory>
#include <string>

namespace DiredozTest {

using namespace Vxmodel;

class TestDesign {
public:
    TestDesign() : core(std::make_shared<VxengineCore>()), model(VxModel::Get(core)) {}

    /// The instance of that name, made when missing.
    std::shared_ptr<VxInstance> Inst(const std::string& name) {
        if (auto found = model->FindInstance(name)) {
            return found;
        }
        return model->AddInstance(name);
    }
    std::shared_ptr<VxInstance> Top() { return model->GetTopInstance(); }

    /// The net of that name, made when missing.
    std::shared_ptr<VxNetBase> Net(const std::string& name) {
        if (auto found = model->FindNet(name)) {
            return found;
        }
        return model->AddNet(name);
    }

    /// A scalar pin on the named instance, connected to the named net unless it is empty.
    std::shared_ptr<VxScalarPin> Scalar(const std::string& inst, const std::string& name,
                                        VxDirection dir, const std::string& net = "") {
        auto pin = model->AddScalarPin(Inst(inst), name, dir);
        if (!net.empty()) {
            model->Connect(pin, Net(net));
        }
        return pin;
    }
    std::shared_ptr<VxScalarPin> In(const std::string& inst, const std::string& name,
                                    const std::string& net = "") {
        return Scalar(inst, name, VxDirection::Input, net);
    }
    std::shared_ptr<VxScalarPin> Out(const std::string& inst, const std::string& name,
                                     const std::string& net = "") {
        return Scalar(inst, name, VxDirection::Output, net);
    }

    /// A bus pin with a range text such as "[7:0]", connected unless net is empty.
    std::shared_ptr<VxBusPin> Bus(const std::string& inst, const std::string& name,
                                  const std::string& range, VxDirection dir,
                                  const std::string& net = "") {
        auto pin = model->AddBusPin(Inst(inst), name, VxBusRange(range), dir);
        if (!net.empty()) {
            model->Connect(pin, Net(net));
        }
        return pin;
    }

    /// A slice of a bus, connected unless net is empty.
    std::shared_ptr<VxSlicePin> Slice(const std::shared_ptr<VxBusPin>& bus,
                                      const std::string& range, const std::string& net = "") {
        auto slice = model->AddSlice(bus, VxBusRange(range));
        if (!net.empty()) {
            model->Connect(slice, Net(net));
        }
        return slice;
    }

    /// A port with its top-instance pin (a bus when range is given), connected unless net is
    /// empty. Returns the pin.
    std::shared_ptr<VxPinBase> Port(const std::string& name, VxDirection dir,
                                    const std::string& net = "", const std::string& range = "") {
        auto port = model->AddPort(name, dir, range.empty() ? VxBusRange() : VxBusRange(range));
        auto pin = port->GetPin().lock();
        if (!net.empty()) {
            model->Connect(pin, Net(net));
        }
        return pin;
    }

    /// The own pin of that name on the named instance (empty if none).
    std::shared_ptr<VxPinBase> Pin(const std::string& inst, const std::string& name) {
        auto instance = model->FindInstance(inst);
        return instance ? instance->FindPinByName(name).lock() : std::shared_ptr<VxPinBase>();
    }

    std::shared_ptr<VxengineCore> core;  // owns the design model
    std::shared_ptr<VxModel> model;      // the design
};

}  // namespace DiredozTest

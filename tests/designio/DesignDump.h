// Test support for the design input and output tests: a fresh model, and a dump of all a design
// holds made by walking the model, to compare designs without the writer under test.
#pragma once

#include "VxModel.h"
#include "VxengineCore.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DesignioTest {

using namespace Vxmodel;

/// A fresh engine core and its design model.
struct Fresh {
    Fresh() : core(std::make_shared<VxengineCore>()), model(VxModel::Get(core)) {}
    std::shared_ptr<VxengineCore> core;  // owns the model
    std::shared_ptr<VxModel> model;      // the design
};

/// A pin as the dump names it: instance/name, and a slice's range after it.
/// The own pin of that name on the named instance, or empty.
inline std::shared_ptr<VxPinBase> PinOf(const VxModel& model, const std::string& instance,
                                        const std::string& pin) {
    auto found = model.FindInstance(instance);
    return found ? found->FindPinByName(pin).lock() : nullptr;
}

inline std::string PinLabel(const std::shared_ptr<VxPinBase>& pin) {
    std::string label = pin->GetName(false);
    if (PinTypeVisitor(pin).GetKind() == PinTypeVisitor::Slice) {
        label += std::static_pointer_cast<VxSlicePin>(pin)->GetBusRange().GetLabel();
    }
    return label;
}

inline void DumpPin(std::ostream& out, const std::shared_ptr<VxPinBase>& pin) {
    static const char* const kKinds[] = {"none", "scalar", "bit", "bus", "slice", "group", "ifc"};
    out << "  " << kKinds[PinTypeVisitor(pin).GetKind()] << " " << PinLabel(pin)
        << " dir=" << pin->GetDirection().GetCode() << " size=" << pin->GetSize();
    if (auto net = pin->GetNet().lock()) {
        out << " net=" << net->GetName();
    }
    if (pin->IsTiedToConstantValue()) {
        out << " tie=" << pin->GetConstantValue() << "/" << pin->GetAttribute();
    }
    out << (pin->IsUserOpen() ? " open" : "") << (pin->IsInverted() ? " inverted" : "")
        << (pin->IsPad() ? " pad" : "") << (pin->IsConduit() ? " conduit" : "")
        << (pin->IsExposed() ? " exposed" : "");
    if (pin->GetOrder() != -1) {
        out << " order=" << pin->GetOrder();
    }
    if (const QelErrInfo* info = pin->GetErrorInfo()) {
        out << " drc=" << info->severity << "|" << info->message << "|" << info->type << "|"
            << info->order;
    }
    if (auto owner = pin->GetBusInterface().lock()) {
        out << " in=" << owner->GetName(true);
    }
    if (auto group = std::dynamic_pointer_cast<VxGroupPin>(pin)) {
        out << " members=";
        for (const auto& weak : group->GetMembers()) {
            if (auto member = weak.lock()) {
                out << PinLabel(member) << ",";
            }
        }
    }
    if (auto busInterface = std::dynamic_pointer_cast<VxBusIfcPin>(pin)) {
        out << " type=" << busInterface->GetBusType() << " mode=" << busInterface->GetMode();
    }
    out << "\n";
}

inline void DumpInstance(std::ostream& out, const VxInstance& instance) {
    out << "instance " << instance.GetName() << " kind=" << instance.GetKind() << "\n";
    for (const auto& weak : instance.GetPins(true)) {
        if (auto pin = weak.lock()) {
            DumpPin(out, pin);
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
                out << "  range " << bus->GetBusRange().GetLabel() << "\n";
            }
        }
    }
}

/// Everything the model holds, in the model's own orders; net members sorted by name.
inline std::string Dump(const VxModel& model) {
    std::ostringstream out;
    DumpInstance(out, *model.GetTopInstance());
    auto range = model.GetIInstanceMgr()->GetInstances();
    for (auto it = range.first; it != range.second; ++it) {
        DumpInstance(out, **it);
    }
    for (const auto& entry : model.GetPorts()) {
        auto pin = entry.second->GetPin().lock();
        out << "port " << entry.first << " pin=" << (pin ? pin->GetName(true) : "-") << "\n";
    }
    for (const auto& entry : model.GetNets()) {
        std::vector<std::string> pins;
        for (const auto& weak : entry.second->GetPins()) {
            if (auto pin = weak.lock()) {
                pins.push_back(PinLabel(pin));
            }
        }
        std::sort(pins.begin(), pins.end());
        out << "net " << entry.first << ":";
        for (const auto& pin : pins) {
            out << " " << pin;
        }
        out << "\n";
    }
    return out.str();
}

/// Whether the model holds nothing: no instance but the top one, no port, no net.
inline bool IsEmpty(const VxModel& model) {
    auto range = model.GetIInstanceMgr()->GetInstances();
    return range.first == range.second && model.GetPorts().empty() && model.GetNets().empty() &&
           model.GetTopInstance()->GetNumberOfPins() == 0;
}

}  // namespace DesignioTest

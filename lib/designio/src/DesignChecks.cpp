// Design input and output: the connectivity checks, one pass over the nets for the net rules
// and the connected pins, one pass over the instances' own pins for the bits on no net.
#include "DesignChecks.h"

#include "VxModel.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace Designio {

using namespace Vxmodel;

namespace {

/// What a pin does to the nets it is on, seen from inside the design.
enum class Role { None, Drives, Loads, Both };

Role RoleOf(const VxPinBase& pin) {
    const int code = pin.GetDirection().GetCode();
    const bool top = pin.IsTopLevel();
    if (code == VxDirection::Input) {
        return top ? Role::Drives : Role::Loads;
    }
    if (code == VxDirection::Output) {
        return top ? Role::Loads : Role::Drives;
    }
    return Role::Both;  // inout, unknown, or a code read from outside
}

/// Whether the pin is the output of the power or the ground constant instance.
bool IsConstantSource(const VxPinBase& pin) {
    return pin.IsGnd() || pin.IsVcc();
}

/// A pin, slice or bit that needs no connection: tied to a constant or left open on purpose.
bool IsSettled(const VxPinBase& pin) {
    return pin.IsTiedToConstantValue() || pin.IsUserOpen();
}

/// The own pin a connected pin stands for: a slice's bus, else the pin itself.
const VxPinBase* OwnPin(const VxPinBase& pin) {
    if (const auto* slice = dynamic_cast<const VxSlicePin*>(&pin)) {
        if (std::shared_ptr<VxBusPin> bus = slice->GetBus().lock()) {
            return bus.get();
        }
    }
    return &pin;
}

/// The top instance, then every other instance of the design.
std::vector<std::shared_ptr<VxInstance>> InstancesTopFirst(const VxModel& model) {
    std::vector<std::shared_ptr<VxInstance>> instances = {model.GetTopInstance()};
    const auto range = model.GetIInstanceMgr()->GetInstances();
    instances.insert(instances.end(), range.first, range.second);
    return instances;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

/// The bits of a scalar or bus pin that are on no net: not connected through the pin or one
/// of its slices, and not settled by a tie or an open mark of the pin, a slice or the bit.
std::size_t BitsOnNoNet(const VxPinBase& pin) {
    if (pin.IsConnected() || IsSettled(pin)) {
        return 0;
    }
    const auto* bus = dynamic_cast<const VxBusPin*>(&pin);
    if (!bus) {
        return static_cast<std::size_t>(pin.GetSize());
    }
    std::unordered_set<const VxPinBase*> covered;
    for (const auto& slice : bus->GetSlices()) {
        if (slice->IsConnected() || IsSettled(*slice)) {
            for (const auto& bit : slice->GetScalarMembers()) {
                covered.insert(bit.get());
            }
        }
    }
    std::size_t open = 0;
    for (const auto& bit : bus->GetScalarMembers()) {
        if (!covered.count(bit.get()) && !IsSettled(*bit)) {
            ++open;
        }
    }
    return open;
}

/// Collects the findings and counts the pins and nets they fall on.
class Collector {
public:
    explicit Collector(CheckResult& result) : result_(result) {}

    void Add(const std::shared_ptr<VxPinBase>& pin, CheckRule rule, std::size_t bits,
             std::string message) {
        const auto index = static_cast<std::size_t>(rule);
        if (!CheckRules()[index].countsNets) {
            CheckCount& count = result_.counts[index];
            if (pins_[index].insert(OwnPin(*pin)).second) {
                ++count.items;
            }
            count.bits += bits;
        }
        result_.findings.push_back({pin, rule, bits, std::move(message)});
    }

    void AddNet(CheckRule rule, std::size_t bits) {
        CheckCount& count = result_.counts[static_cast<std::size_t>(rule)];
        ++count.items;
        count.bits += bits;
    }

private:
    CheckResult& result_;
    std::array<std::set<const VxPinBase*>, 4> pins_;  // own pins counted, by rule
};

/// Names of up to three pins, for a message.
std::string PinList(const std::vector<std::shared_ptr<VxPinBase>>& pins) {
    std::string list;
    for (std::size_t i = 0; i < pins.size() && i < 3; ++i) {
        list += (i ? ", " : "") + pins[i]->GetName(false);
    }
    return pins.size() > 3 ? list + ", ..." : list;
}

}  // namespace

const std::array<CheckRuleInfo, 4>& CheckRules() {
    static const std::array<CheckRuleInfo, 4> rules = {{
        {CheckRule::SeveralDrivers, "Several drivers", 4, "1", true},
        {CheckRule::UndrivenNet, "Undriven net", 3, "2", true},
        {CheckRule::OpenInput, "Open input", 3, "3", false},
        {CheckRule::DrivesNothing, "Drives nothing", 1, "4", false},
    }};
    return rules;
}

std::string CheckResult::Summary() const {
    const CheckCount& several = Count(CheckRule::SeveralDrivers);
    const CheckCount& undriven = Count(CheckRule::UndrivenNet);
    const CheckCount& open = Count(CheckRule::OpenInput);
    const CheckCount& nothing = Count(CheckRule::DrivesNothing);
    auto bits = [](const CheckCount& count) {
        return " (" + Plural(count.bits, "bit", "bits") + ")";
    };
    return Plural(several.items, "net", "nets") + " with several drivers" + bits(several) + ", " +
           Plural(undriven.items, "undriven net", "undriven nets") + bits(undriven) + ", " +
           Plural(open.items, "open input", "open inputs") + bits(open) + ", " +
           Plural(nothing.items, "output that drives", "outputs that drive") + " nothing" +
           bits(nothing) + "; " + Plural(netsChecked, "net", "nets") + " and " +
           Plural(pinsChecked, "pin", "pins") + " checked";
}

CheckResult CheckDesign(const VxModel& model) {
    CheckResult result;
    Collector collect(result);

    // Nets: who drives them and who loads them.
    for (const auto& [name, net] : model.GetNets()) {
        std::vector<std::shared_ptr<VxPinBase>> drivers, loads;
        std::set<const VxPinBase*> driverPins;
        std::size_t maybe = 0;  // pins that may drive and load (inout, unknown)
        std::size_t width = 0;
        for (const auto& weak : net->GetPins()) {
            std::shared_ptr<VxPinBase> pin = weak.lock();
            if (!pin || IsSettled(*pin)) {
                continue;
            }
            width = std::max(width, static_cast<std::size_t>(pin->GetSize()));
            switch (RoleOf(*pin)) {
            case Role::Drives:
                drivers.push_back(pin);
                driverPins.insert(OwnPin(*pin));
                break;
            case Role::Loads:
                loads.push_back(pin);
                break;
            default:
                ++maybe;
                break;
            }
        }
        if (drivers.empty() && loads.empty() && maybe == 0) {
            continue;
        }
        ++result.netsChecked;
        if (driverPins.size() >= 2) {
            collect.AddNet(CheckRule::SeveralDrivers, width);
            const std::string message = "net " + name + " has " +
                                        std::to_string(driverPins.size()) +
                                        " drivers: " + PinList(drivers);
            for (const auto& pin : drivers) {
                collect.Add(pin, CheckRule::SeveralDrivers, pin->GetSize(), message);
            }
        }
        if (!loads.empty() && drivers.empty() && maybe == 0) {
            collect.AddNet(CheckRule::UndrivenNet, width);
            const std::string message =
                "net " + name + " has " + Plural(loads.size(), "load", "loads") + " and no driver";
            for (const auto& pin : loads) {
                collect.Add(pin, CheckRule::UndrivenNet, pin->GetSize(), message);
            }
        }
        if (loads.empty() && maybe == 0) {
            for (const auto& pin : drivers) {
                if (!IsConstantSource(*pin)) {
                    collect.Add(pin, CheckRule::DrivesNothing, pin->GetSize(),
                                "net " + name + " has no load");
                }
            }
        }
    }

    // Own pins: bits on no net.
    for (const auto& instance : InstancesTopFirst(model)) {
        for (const auto& weak : instance->GetPins(false)) {
            std::shared_ptr<VxPinBase> pin = weak.lock();
            const PinTypeVisitor::Kind kind = PinTypeVisitor(pin).GetKind();
            if (kind != PinTypeVisitor::Scalar && kind != PinTypeVisitor::Bus) {
                continue;  // groups and interfaces are checked through their members
            }
            if (pin->IsBIMember() && !pin->IsExposed()) {
                continue;  // a member inside its interface goes where the interface goes
            }
            ++result.pinsChecked;
            const std::size_t open = BitsOnNoNet(*pin);
            if (open == 0) {
                continue;
            }
            const std::string message = open == static_cast<std::size_t>(pin->GetSize())
                                            ? std::string("not connected")
                                            : Plural(open, "bit", "bits") + " of " +
                                                  std::to_string(pin->GetSize()) + " not connected";
            const Role role = RoleOf(*pin);
            if (role == Role::Drives) {
                if (!IsConstantSource(*pin)) {
                    collect.Add(pin, CheckRule::DrivesNothing, open, message);
                }
            } else {
                collect.Add(pin, CheckRule::OpenInput, open, message);
            }
        }
    }
    return result;
}

void RecordFindings(VxModel& model, const CheckResult& result) {
    const auto& rules = CheckRules();
    std::set<std::string> ownTypes;
    for (const auto& rule : rules) {
        ownTypes.insert(rule.type);
    }
    // The most severe finding of each pin; the earlier rule on a tie.
    std::map<VxPinBase*, const CheckFinding*> chosen;
    for (const CheckFinding& finding : result.findings) {
        const CheckFinding*& slot = chosen[finding.pin.get()];
        if (!slot || static_cast<int>(finding.rule) < static_cast<int>(slot->rule)) {
            slot = &finding;
        }
    }

    VxUpdateBatch batch(model);
    for (const auto& instance : InstancesTopFirst(model)) {
        for (const auto& weak : instance->GetPins(true)) {
            std::shared_ptr<VxPinBase> pin = weak.lock();
            const QelErrInfo* stored = pin ? pin->GetErrorInfo() : nullptr;
            if (stored && ownTypes.count(stored->type) && !chosen.count(pin.get())) {
                model.SetErrorInfo(pin, nullptr);
            }
        }
    }
    // In design order, so that the record events come in a stable order.
    for (const CheckFinding& finding : result.findings) {
        auto found = chosen.find(finding.pin.get());
        if (found == chosen.end() || found->second != &finding) {
            continue;
        }
        const CheckRuleInfo& rule = rules[static_cast<std::size_t>(finding.rule)];
        const QelErrInfo* stored = finding.pin->GetErrorInfo();
        if (stored && !ownTypes.count(stored->type) && stored->severity >= rule.severity) {
            continue;  // a record of the design's own that is at least as severe stays
        }
        QelErrInfo info;
        info.severity = rule.severity;
        info.message = finding.message;
        info.type = rule.type;
        info.order = rule.order;
        model.SetErrorInfo(finding.pin, &info);
    }
}

}  // namespace Designio

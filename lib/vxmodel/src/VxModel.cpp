// Design database: the design model of an engine core and its editing operations. Each edit
// checks all its arguments first, then changes the design inside an update batch and publishes
// its events in the order observers rely on (a pin leaves its net before it leaves the design).
#include "VxModel.h"
#include "VxInstanceMgr.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

namespace Vxmodel {

namespace {

/// Buses wider than this are refused: each bit is a pin of its own.
constexpr int kMaxBusWidth = 1 << 16;

/// The name that slices and bits of a bus are built from: the bus name up to any bracket.
std::string BusBaseName(const std::string& busName) {
    // Cuts at the first of any of the four opening brackets. A name without one is kept whole,
    // because find_first_of then gives npos. Example: "data[7:0]" gives "data" and "q<3>" gives
    // "q".
    return busName.substr(0, busName.find_first_of("[{(<"));
}

std::string BitName(const std::string& baseName, int index) {
    // Example: base "data" and index 3 give "data[3]". Rename rebuilds every bit name this way.
    return baseName + "[" + std::to_string(index) + "]";
}

/// Calls visit for each index of the range, from its first bound to its second.
template <typename F>
void ForEachIndex(const VxBusRange& range, F&& visit) {
    // Both bounds are visited: [3:1] visits 3, 2, 1 and [0:2] visits 0, 1, 2, while equal bounds
    // visit one index. The loop stops on reaching the second bound instead of comparing, so one
    // loop serves both directions.
    const int step = range.GetFirst() <= range.GetSecond() ? 1 : -1;
    for (int index = range.GetFirst();; index += step) {
        visit(index);
        if (index == range.GetSecond()) {
            break;
        }
    }
}

PinTypeVisitor::Kind KindOf(const std::shared_ptr<VxPinBase>& pin) {
    // Answers the kind that the edits below refuse or treat apart, such as Bit and Slice.
    return PinTypeVisitor(pin).GetKind();
}

/// The argument checks of one editing operation. Each throws std::invalid_argument naming the
/// operation and what was wrong.
class Check {
public:
    Check(const char* operation, const VxModel& model) : operation_(operation), model_(model) {}

    [[noreturn]] void Fail(const std::string& what) const {
        // Every refusal ends here. Each operation runs its checks before opening its Batch, so a
        // failed check throws with the design unchanged. Example message: "VxModel::AddNet: the
        // net name is empty".
        throw std::invalid_argument(std::string("VxModel::") + operation_ + ": " + what);
    }

    void Name(const std::string& name, const char* what) const {
        if (name.empty()) {
            Fail(std::string("the ") + what + " name is empty");
        }
    }

    void NewInstanceName(const std::string& name) const {
        Name(name, "instance");
        // The manager files the top instance too, so a new instance cannot take the top's name.
        if (model_.FindInstance(name)) {
            Fail("an instance named '" + name + "' already exists");
        }
    }

    void NewPinName(const VxInstance& instance, const std::string& name) const {
        Name(name, "pin");
        // Looks only among the instance's own filed pins, interface members included. A name used
        // only by a slice or a bit is not refused here.
        if (!instance.FindPinByName(name).expired()) {
            Fail("instance '" + instance.GetName() + "' already has a pin named '" + name + "'");
        }
    }

    void NewPortName(const std::string& name) const {
        Name(name, "port");
        // A port's pin is filed on the top instance under the port's name, so the name must be
        // free both among the ports and among the top instance's pins.
        if (model_.FindPort(name) || !model_.GetTopInstance()->FindPinByName(name).expired()) {
            Fail("a port named '" + name + "' already exists");
        }
    }

    void NewNetName(const std::string& name) const {
        Name(name, "net");
        if (model_.FindNet(name)) {
            Fail("a net named '" + name + "' already exists");
        }
    }

    void BusRange(const VxBusRange& range) const {
        if (!range.IsValid()) {
            Fail("the bus range is empty or unreadable");
        }
        // The limit is 1 << 16, so 65536 bits pass and 65537 are refused.
        if (range.GetWidth() > kMaxBusWidth) {
            Fail("the bus range " + range.GetLabel() + " is wider than " +
                 std::to_string(kMaxBusWidth) + " bits");
        }
    }

    /// A live instance of this design.
    void Instance(const std::shared_ptr<VxInstance>& instance) const {
        if (!instance) {
            Fail("no instance given");
        }
        // Comparing pointers, not just names, refuses an instance that was removed or belongs to
        // another model, even when an instance of that name is filed here.
        if (model_.FindInstance(instance->GetName()) != instance) {
            Fail("instance '" + instance->GetName() + "' is not in this design");
        }
    }

    /// A live instance of this design that takes pins of its own (the top one takes ports).
    void PinOwner(const std::shared_ptr<VxInstance>& instance) const {
        Instance(instance);
        if (instance->IsTop()) {
            Fail("pins of the top instance are made with AddPort");
        }
    }

    /// A pin of this design: an own pin of a live instance, a slice or a bit of such a pin.
    /// Answers the pin's instance.
    std::shared_ptr<VxInstance> Pin(const std::shared_ptr<VxPinBase>& pin) const {
        if (!pin) {
            Fail("no pin given");
        }
        // The pin holds its instance weakly. An instance that was released gives null here, and
        // the pin counts as foreign.
        std::shared_ptr<VxInstance> instance = pin->GetInstance().lock();
        if (!instance || model_.FindInstance(instance->GetName()) != instance) {
            Fail("pin '" + pin->GetName(false) + "' is not in this design");
        }
        bool filed = false;
        // Slices and bits are not filed by name, so they are traced through their bus, which must
        // be an own pin of the same instance. A slice must also still be listed among its bus's
        // slices. A removed slice keeps its bus link but has left that list, so it fails.
        if (auto slice = std::dynamic_pointer_cast<VxSlicePin>(pin)) {
            std::shared_ptr<VxBusPin> bus = slice->GetBus().lock();
            filed = bus && IsOwnPin(*instance, bus) &&
                    std::find(bus->GetSlices().begin(), bus->GetSlices().end(), slice) !=
                        bus->GetSlices().end();
        } else if (auto scalar = std::dynamic_pointer_cast<VxScalarPin>(pin);
                   scalar && scalar->IsBusBit()) {
            std::shared_ptr<VxBusPin> bus = scalar->GetBus().lock();
            // A bit belongs as long as its bus is filed. No operation here removes a bit on its
            // own.
            filed = bus && IsOwnPin(*instance, bus);
        } else {
            // Every other pin, bus-interface members included, must be the very pin filed under
            // its own name on its instance.
            filed = IsOwnPin(*instance, pin);
        }
        if (!filed) {
            Fail("pin '" + pin->GetName(false) + "' is not in this design");
        }
        return instance;
    }

    void Net(const std::shared_ptr<VxNetBase>& net) const {
        if (!net) {
            Fail("no net given");
        }
        if (model_.FindNet(net->GetName()) != net) {
            Fail("net '" + net->GetName() + "' is not in this design");
        }
    }

    void Port(const std::shared_ptr<VxPortBase>& port) const {
        if (!port) {
            Fail("no port given");
        }
        if (model_.FindPort(port->GetName()) != port) {
            Fail("port '" + port->GetName() + "' is not in this design");
        }
    }

private:
    static bool IsOwnPin(const VxInstance& instance, const std::shared_ptr<VxPinBase>& pin) {
        // A pointer comparison, so a different pin that later took the same name does not make a
        // removed pin count as filed.
        return instance.FindPinByName(pin->GetName(true)).lock() == pin;
    }

    const char* operation_;  // the editing operation, for messages
    const VxModel& model_;   // the design the arguments must belong to
};

}  // namespace

/// One edit in progress: keeps an update batch open while it lives and makes the changes that
/// several editing operations share, publishing their events as it goes.
class VxModel::Batch {
public:
    // Batches nest. Only the outermost one opens and closes the publisher's update batch, through
    // BeginUpdates and EndUpdates.
    explicit Batch(VxModel& model) : model_(model) { model_.BeginUpdates(); }
    // Runs on normal return and while an exception unwinds, so the depth count stays balanced.
    ~Batch() { model_.EndUpdates(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    /// A bus with one bit per index of its range, not yet filed with its instance.
    static std::shared_ptr<VxBusPin> MakeBus(const std::shared_ptr<VxInstance>& instance,
                                             const std::string& name, const VxBusRange& range,
                                             VxDirection direction) {
        // The bits get their instance and bus links here. The bus itself gets its instance link
        // only when File is called on it.
        auto bus = std::make_shared<VxBusPin>(name, direction, range);
        const std::string baseName = BusBaseName(name);
        bus->bits_.reserve(static_cast<std::size_t>(range.GetWidth()));
        // Bits are stored in the order ForEachIndex visits, so bits_[k] is the k-th index from the
        // first bound. AddSlice and Rename rely on that position.
        ForEachIndex(range, [&](int index) {
            auto bit = std::make_shared<VxScalarPin>(BitName(baseName, index), direction);
            bit->instance_ = instance;
            bit->bus_ = bus;
            bit->busBit_ = true;
            bus->bits_.push_back(std::move(bit));
        });
        return bus;
    }

    /// Makes the pin an own pin of the instance, after the ones it has.
    static void File(const std::shared_ptr<VxInstance>& instance,
                     const std::shared_ptr<VxPinBase>& pin) {
        // Appends to the pin list and the name map together. emplace does not replace an existing
        // name, so callers check the name first.
        pin->instance_ = instance;
        instance->pins_.push_back(pin);
        instance->byName_.emplace(pin->name_, pin);
    }

    static void Unfile(VxInstance& instance, const std::shared_ptr<VxPinBase>& pin) {
        // Erases the map entry for the pin's name and the list entry that is this pin. A pin
        // absent from the list leaves the list unchanged.
        instance.byName_.erase(pin->name_);
        auto it = std::find(instance.pins_.begin(), instance.pins_.end(), pin);
        if (it != instance.pins_.end()) {
            instance.pins_.erase(it);
        }
    }

    /// A constant instance with its output pin "Y".
    std::shared_ptr<VxInstance> AddConstant(VxInstance::Kind kind, const std::string& name) {
        auto instance = std::make_shared<VxInstance>(name, kind);
        // The output pin is filed before the instance joins the manager, so observers of the add
        // event already see it.
        File(instance, std::make_shared<VxScalarPin>("Y", VxDirection::Output));
        // Add records the instance as the power or ground instance by its kind. AddVccInstance and
        // AddGndInstance look it up there to return it again.
        model_.instances_->Add(instance);
        model_.Publish<VxAddInstanceEvent>(instance);
        return instance;
    }

    /// Takes the pin off its net, if it has one, and tells observers which net it left.
    void Leave(const std::shared_ptr<VxPinBase>& pin) {
        std::shared_ptr<VxNetBase> net = pin->net_.lock();
        // A pin without a live net returns with no event, so Leave can be called on any pin, bits
        // included.
        if (!net) {
            return;
        }
        // The net's set is ordered by owner, so the erase finds the pin's entry from this shared
        // pointer.
        net->pins_.erase(pin);
        pin->net_.reset();
        // Published after both sides are cleared. The event names the net that was left.
        model_.Publish<VxDisconnectPinEvent>(pin, net);
    }

    void Join(const std::shared_ptr<VxPinBase>& pin, const std::shared_ptr<VxNetBase>& net) {
        // Leaving first keeps a pin on at most one net. Observers get the disconnect from the old
        // net before the change event for the new one.
        Leave(pin);
        pin->net_ = net;
        net->pins_.insert(pin);
        model_.Publish<VxChangePinEvent>(pin);
    }

    /// Renames an own pin, its port when it has one, and the slices and bits of a bus.
    void Rename(VxInstance& instance, const std::shared_ptr<VxPinBase>& pin,
                const std::shared_ptr<VxPortBase>& port, const std::string& name) {
        // The name map is keyed by pin name, so the entry moves to the new key while the pin list
        // keeps its order.
        instance.byName_.erase(pin->name_);
        pin->name_ = name;
        instance.byName_.emplace(name, pin);
        // A top-instance pin is seen through its port. The port is refiled under the same name in
        // the model's port map, and a port rename is published instead of a pin rename.
        if (port) {
            model_.ports_.erase(port->name_);
            port->name_ = name;
            model_.ports_.emplace(name, port);
            model_.Publish<VxRenamePortEvent>(port);
        } else {
            model_.Publish<VxRenamePinEvent>(pin);
        }
        auto bus = std::dynamic_pointer_cast<VxBusPin>(pin);
        if (!bus) {
            return;
        }
        // Slices and bits take the new base name. Renaming "d[7:0]" to "q[7:0]" names each slice
        // "q" and the bits q[7] down to q[0].
        const std::string baseName = BusBaseName(name);
        for (const std::shared_ptr<VxSlicePin>& slice : bus->slices_) {
            slice->name_ = baseName;
            model_.Publish<VxRenamePinEvent>(slice);
        }
        // position counts bits in the order MakeBus stored them, which follows the same indices,
        // so each bit gets its own index back. Bits get no event of their own.
        ForEachIndex(bus->range_, [&, position = std::size_t(0)](int index) mutable {
            bus->bits_[position++]->name_ = BitName(baseName, index);
        });
    }

    /// Removes an own pin of an instance other than the top one, with the slices of a bus and
    /// the members of an interface.
    void RemoveOwnPin(VxInstance& instance, const std::shared_ptr<VxPinBase>& pin) {
        std::vector<std::shared_ptr<VxPinBase>>
            parts;  // going with the pin, slices before their bus
        auto addSlices = [&parts](const std::shared_ptr<VxPinBase>& owner) {
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(owner)) {
                parts.insert(parts.end(), bus->slices_.begin(), bus->slices_.end());
            }
        };
        // A removed bus takes its slices along. A removed interface takes each live member and the
        // slices of member buses, each bus listed after its slices.
        addSlices(pin);
        if (auto busInterface = std::dynamic_pointer_cast<VxBusIfcPin>(pin)) {
            for (const std::weak_ptr<VxPinBase>& weakMember : busInterface->members_) {
                if (std::shared_ptr<VxPinBase> member = weakMember.lock()) {
                    addSlices(member);
                    parts.push_back(member);
                }
            }
        }

        // All disconnects are published before any removal, so observers see every pin leave its
        // net while it is still in the design.
        Leave(pin);
        for (const std::shared_ptr<VxPinBase>& part : parts) {
            Leave(part);
        }
        // Only interface members are own pins to unfile. Slices live in their bus's list and go
        // with it.
        for (const std::shared_ptr<VxPinBase>& part : parts) {
            if (part->IsBIMember()) {
                Unfile(instance, part);
            }
        }
        // The interface and the groups that held the pin change size with it.
        std::vector<std::shared_ptr<VxPinBase>> owners;
        // Drops every entry that is this pin and tells whether any was dropped. Expired entries
        // lock to null and are kept.
        auto dropMember = [&pin](auto& members) {
            const auto before = members.size();
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [&pin](const std::weak_ptr<VxPinBase>& member) {
                                             return member.lock() == pin;
                                         }),
                          members.end());
            return members.size() != before;
        };
        // The pin's interface is reported as changed whatever dropMember answers.
        if (std::shared_ptr<VxBusIfcPin> owner = pin->busInterface_.lock()) {
            dropMember(owner->members_);
            owners.push_back(owner);
        }
        // Groups are searched among the instance's own pins. A group that listed the pin is
        // reported, and the removed pin itself is skipped when it is a group.
        for (const std::shared_ptr<VxPinBase>& other : instance.pins_) {
            auto group = std::dynamic_pointer_cast<VxGroupPin>(other);
            if (group && group != pin && dropMember(group->members_)) {
                owners.push_back(group);
            }
        }
        // The pin is unfiled only after no member list names it any more.
        Unfile(instance, pin);
        // Removal events follow the same order as the disconnects: the parts, then the pin, then
        // the interface and groups that shrank.
        for (const std::shared_ptr<VxPinBase>& part : parts) {
            model_.Publish<VxRemovePinEvent>(part);
        }
        model_.Publish<VxRemovePinEvent>(pin);
        for (const std::shared_ptr<VxPinBase>& owner : owners) {
            model_.Publish<VxChangePinEvent>(owner);
        }
    }

    void RemoveSlice(const std::shared_ptr<VxSlicePin>& slice) {
        // The slice's bits are shared with its bus, so cutting a slice removes no bit.
        Leave(slice);
        if (std::shared_ptr<VxBusPin> bus = slice->bus_.lock()) {
            auto& slices = bus->slices_;
            slices.erase(std::remove(slices.begin(), slices.end(), slice), slices.end());
        }
        model_.Publish<VxRemovePinEvent>(slice);
    }

    /// Removes a port with its pin on the top instance and that pin's slices.
    void RemovePort(const std::shared_ptr<VxPortBase>& port) {
        std::shared_ptr<VxPinBase> pin = port->pin_.lock();
        if (pin) {
            // The top pin's slices are copied before Leave and the unfiling change anything.
            std::vector<std::shared_ptr<VxSlicePin>> slices;
            if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
                slices = bus->slices_;
            }
            // As in RemoveOwnPin, every disconnect comes before any removal event. The top pin
            // itself gets no remove-pin event; the port event stands for it.
            Leave(pin);
            for (const std::shared_ptr<VxSlicePin>& slice : slices) {
                Leave(slice);
            }
            for (const std::shared_ptr<VxSlicePin>& slice : slices) {
                model_.Publish<VxRemovePinEvent>(slice);
            }
            Unfile(*model_.GetTopInstance(), pin);
        }
        // A port whose pin is gone is still taken out of the map and announced.
        model_.ports_.erase(port->name_);
        model_.Publish<VxRemovePortEvent>(port);
    }

private:
    VxModel& model_;  // the design being edited
};

// Every model starts with a top instance named "top", so GetTopInstance is never null and no other
// instance can take that name.
VxModel::VxModel()
    : instances_(
          std::make_shared<VxInstanceMgr>(std::make_shared<VxInstance>("top", VxInstance::Top))) {}

VxModel::~VxModel() = default;

std::shared_ptr<IVxInstanceMgr> VxModel::GetIInstanceMgr() const {
    return instances_;
}

std::shared_ptr<VxInstance> VxModel::GetTopInstance() const {
    return instances_->GetTopInstance();
}

std::shared_ptr<VxInstance> VxModel::FindInstance(const std::string& name) const {
    return instances_->FindInstance(name);
}

std::shared_ptr<VxNetBase> VxModel::FindNet(const std::string& name) const {
    auto it = nets_.find(name);
    return it == nets_.end() ? std::shared_ptr<VxNetBase>() : it->second;
}

std::shared_ptr<VxPortBase> VxModel::FindPort(const std::string& name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? std::shared_ptr<VxPortBase>() : it->second;
}

// Events and batches ---------------------------------------------------------------------

void VxModel::Publish(const std::shared_ptr<VxEvent>& event) {
    // Does nothing when the model has no live engine core. Events are only delivered through a
    // core's publisher.
    if (std::shared_ptr<VxengineCore> core = GetEngineCore().lock()) {
        core->GetPublisher()->Publish(event);
    }
}

template <typename E, typename... Args>
void VxModel::Publish(Args&&... args) {
    // A model without a core still edits; nobody can observe it, so no event is made.
    if (std::shared_ptr<VxengineCore> core = GetEngineCore().lock()) {
        core->GetPublisher()->Publish(std::make_shared<E>(std::forward<Args>(args)...));
    }
}

void VxModel::BeginUpdates() {
    // depth_ counts open batches. Only the step from 0 to 1 opens the publisher batch, so the
    // events of nested edits arrive in one batch.
    if (++depth_ != 1) {
        return;
    }
    if (std::shared_ptr<VxengineCore> core = GetEngineCore().lock()) {
        core->GetPublisher()->BeginUpdates("VxModel");
    }
}

void VxModel::EndUpdates() {
    // An unmatched call is reported and ignored, so depth_ never goes below zero.
    if (depth_ == 0) {
        QEL_REPORT();
        return;
    }
    // Only the outermost batch closes the publisher batch.
    if (--depth_ != 0) {
        return;
    }
    if (std::shared_ptr<VxengineCore> core = GetEngineCore().lock()) {
        core->GetPublisher()->EndUpdates("VxModel");
    }
}

// Instances ------------------------------------------------------------------------------

std::shared_ptr<VxInstance> VxModel::AddInstance(const std::string& name) {
    // Refuses an empty name or one already filed, the top's included. The check runs before the
    // batch opens.
    Check("AddInstance", *this).NewInstanceName(name);
    Batch batch(*this);
    auto instance = std::make_shared<VxInstance>(name, VxInstance::Normal);
    instances_->Add(instance);
    Publish<VxAddInstanceEvent>(instance);
    return instance;
}

std::shared_ptr<VxInstance> VxModel::AddVccInstance() {
    // A second call returns the first power instance and publishes nothing. A normal instance
    // already named VCC makes the name check throw.
    if (std::shared_ptr<VxInstance> vcc = instances_->GetVccInstance()) {
        return vcc;
    }
    Check("AddVccInstance", *this).NewInstanceName("VCC");
    Batch batch(*this);
    return batch.AddConstant(VxInstance::Vcc, "VCC");
}

std::shared_ptr<VxInstance> VxModel::AddGndInstance() {
    if (std::shared_ptr<VxInstance> gnd = instances_->GetGndInstance()) {
        return gnd;
    }
    Check("AddGndInstance", *this).NewInstanceName("GND");
    Batch batch(*this);
    return batch.AddConstant(VxInstance::Gnd, "GND");
}

void VxModel::RenameInstance(const std::shared_ptr<VxInstance>& instance, const std::string& name) {
    Check check("RenameInstance", *this);
    check.Instance(instance);
    // The same name returns before the name check, which would otherwise refuse the instance's own
    // name as taken.
    if (instance->GetName() == name) {
        return;
    }
    check.NewInstanceName(name);
    Batch batch(*this);
    // The name is changed first because the manager refiles the entry under the instance's current
    // name.
    const std::string oldName = instance->name_;
    instance->name_ = name;
    instances_->Rename(oldName, instance);
    if (instance->IsTop()) {
        Publish<VxChangeTopInstanceEvent>(instance);
    } else {
        Publish<VxRenameInstanceEvent>(instance);
    }
}

// Changes nothing and only announces the instance to observers.
void VxModel::UpdateInstance(const std::shared_ptr<VxInstance>& instance) {
    Check("UpdateInstance", *this).Instance(instance);
    Batch batch(*this);
    Publish<VxUpdateInstanceEvent>(instance);
}

void VxModel::RemoveInstance(const std::shared_ptr<VxInstance>& instance) {
    Check check("RemoveInstance", *this);
    check.Instance(instance);
    if (instance->IsTop()) {
        check.Fail("the top instance cannot be removed");
    }
    Batch batch(*this);
    // GetPins(true) includes the slices and bits of buses, so every part connected on its own
    // leaves its net. Leave skips parts with no net.
    for (const std::weak_ptr<VxPinBase>& weakPin : instance->GetPins(true)) {
        if (std::shared_ptr<VxPinBase> pin = weakPin.lock()) {
            batch.Leave(pin);
        }
    }
    // The event is made while the instance is still filed and published after the removal.
    auto event = std::make_shared<VxRemoveInstanceEvent>(instance);
    instances_->Remove(instance);
    Publish(event);
}

// Pins -----------------------------------------------------------------------------------

std::shared_ptr<VxScalarPin> VxModel::AddScalarPin(const std::shared_ptr<VxInstance>& instance,
                                                   const std::string& name, VxDirection direction) {
    Check check("AddScalarPin", *this);
    check.PinOwner(instance);
    // The pin name is checked only after the owner, because NewPinName reads the owner's pins.
    check.NewPinName(*instance, name);
    Batch batch(*this);
    auto pin = std::make_shared<VxScalarPin>(name, direction);
    Batch::File(instance, pin);
    Publish<VxAddPinEvent>(pin);
    return pin;
}

std::shared_ptr<VxBusPin> VxModel::AddBusPin(const std::shared_ptr<VxInstance>& instance,
                                             const std::string& name, const VxBusRange& range,
                                             VxDirection direction) {
    Check check("AddBusPin", *this);
    check.PinOwner(instance);
    check.NewPinName(*instance, name);
    check.BusRange(range);
    Batch batch(*this);
    // File files the bus alone, so its bits are not own pins. Observers get one add event for the
    // bus.
    std::shared_ptr<VxBusPin> bus = Batch::MakeBus(instance, name, range, direction);
    Batch::File(instance, bus);
    Publish<VxAddPinEvent>(bus);
    return bus;
}

std::shared_ptr<VxSlicePin> VxModel::AddSlice(const std::shared_ptr<VxBusPin>& bus,
                                              const VxBusRange& range) {
    Check check("AddSlice", *this);
    check.Pin(bus);
    check.BusRange(range);
    // A bus [7:0] takes [3:0] and [0:3] but not [8:4].
    if (!bus->range_.Contains(range)) {
        check.Fail("the range " + range.GetLabel() + " is not inside bus '" + bus->GetName(false) +
                   "' " + bus->range_.GetLabel());
    }
    // Duplicates are judged by exact equality of bounds, so [3:0] and [0:3] count as two different
    // slices.
    for (const std::shared_ptr<VxSlicePin>& slice : bus->slices_) {
        if (slice->range_ == range) {
            check.Fail("bus '" + bus->GetName(false) + "' already has the slice " +
                       range.GetLabel());
        }
    }
    Batch batch(*this);
    // The slice takes its bus's base name and its bus's direction at this moment. It is held by
    // the bus, not filed on the instance.
    auto slice = std::make_shared<VxSlicePin>(BusBaseName(bus->name_), bus->direction_, range);
    slice->instance_ = bus->instance_;
    slice->bus_ = bus;
    slice->bits_.reserve(static_cast<std::size_t>(range.GetWidth()));
    ForEachIndex(range, [&](int index) {
        // position is the distance from the bus's first bound, and its absolute value is the bit's
        // place in bits_ in either direction. Example: for bus [7:0] and slice [5:4], index 5
        // gives position -2, so bits_[2], which is bit 5.
        const int position = index - bus->range_.GetFirst();
        slice->bits_.push_back(bus->bits_[static_cast<std::size_t>(std::abs(position))]);
    });
    // The slice shares the bus's bit objects, so both see the same bits.
    bus->slices_.push_back(slice);
    // A slice of a hidden interface member is shown only once its bus is exposed.
    if (!bus->IsBIMember() || bus->IsExposed()) {
        Publish<VxAddPinEvent>(slice);
    }
    return slice;
}

std::shared_ptr<VxGroupPin>
VxModel::AddGroupPin(const std::shared_ptr<VxInstance>& instance, const std::string& name,
                     const std::vector<std::shared_ptr<VxPinBase>>& members) {
    Check check("AddGroupPin", *this);
    check.PinOwner(instance);
    check.NewPinName(*instance, name);
    // Each member must be a pin of this design on this same instance; slices and bits of its buses
    // pass. An empty list is accepted.
    for (const std::shared_ptr<VxPinBase>& member : members) {
        if (check.Pin(member) != instance) {
            check.Fail("pin '" + member->GetName(false) + "' is not on instance '" +
                       instance->GetName() + "'");
        }
    }
    Batch batch(*this);
    // Members are held as weak references, so the group does not keep them alive.
    auto group =
        std::make_shared<VxGroupPin>(name, VxGroupPin::Members(members.begin(), members.end()));
    Batch::File(instance, group);
    Publish<VxAddPinEvent>(group);
    return group;
}

std::shared_ptr<VxBusIfcPin> VxModel::AddBusInterface(const std::shared_ptr<VxInstance>& instance,
                                                      const std::string& name,
                                                      const std::string& busType,
                                                      VxBusIfcPin::Mode mode,
                                                      const std::vector<MemberSpec>& members) {
    Check check("AddBusInterface", *this);
    check.PinOwner(instance);
    check.NewPinName(*instance, name);
    // The set starts with the interface's own name. A member named like the interface, or two
    // members named alike, are refused before anything is made.
    std::set<std::string> names{name};
    for (const MemberSpec& member : members) {
        check.NewPinName(*instance, member.name);
        if (!names.insert(member.name).second) {
            check.Fail("the name '" + member.name + "' is given twice");
        }
        // A valid range makes the member a bus that must pass the width check; no range makes it a
        // scalar.
        if (member.range.IsValid()) {
            check.BusRange(member.range);
        }
    }
    Batch batch(*this);
    auto busInterface = std::make_shared<VxBusIfcPin>(name, busType, mode);
    // The interface is filed before its members, so it comes first among them in the instance's
    // pin list.
    Batch::File(instance, busInterface);
    for (const MemberSpec& member : members) {
        std::shared_ptr<VxPinBase> pin;
        if (member.range.IsValid()) {
            pin = Batch::MakeBus(instance, member.name, member.range, member.direction);
        } else {
            pin = std::make_shared<VxScalarPin>(member.name, member.direction);
        }
        // Each member is filed as an own pin, holds the interface weakly and is listed in it. Only
        // the interface is announced, with no event per member.
        pin->busInterface_ = busInterface;
        Batch::File(instance, pin);
        busInterface->members_.push_back(pin);
    }
    Publish<VxAddPinEvent>(busInterface);
    return busInterface;
}

void VxModel::RenamePin(const std::shared_ptr<VxPinBase>& pin, const std::string& name) {
    Check check("RenamePin", *this);
    std::shared_ptr<VxInstance> instance = check.Pin(pin);
    const PinTypeVisitor::Kind kind = KindOf(pin);
    if (kind == PinTypeVisitor::Bit || kind == PinTypeVisitor::Slice) {
        check.Fail("pin '" + pin->GetName(false) + "' is named after its bus");
    }
    check.Name(name, "pin");
    // The same name returns before the free-name check, which would otherwise refuse it.
    if (pin->name_ == name) {
        return;
    }
    // A top pin needs a name free among ports and top pins. Any other pin needs a name free on its
    // instance.
    std::shared_ptr<VxPortBase> port = pin->port_.lock();
    if (port) {
        check.NewPortName(name);
    } else {
        check.NewPinName(*instance, name);
    }
    Batch batch(*this);
    batch.Rename(*instance, pin, port, name);
}

void VxModel::RemovePin(const std::shared_ptr<VxPinBase>& pin) {
    Check check("RemovePin", *this);
    std::shared_ptr<VxInstance> instance = check.Pin(pin);
    const PinTypeVisitor::Kind kind = KindOf(pin);
    if (kind == PinTypeVisitor::Bit) {
        check.Fail("pin '" + pin->GetName(false) + "' is a bit of a bus");
    }
    Batch batch(*this);
    // There are three routes. A slice is cut from its bus, a top pin takes its whole port with it,
    // and any other pin is removed with its parts and drops out of groups and its interface.
    if (kind == PinTypeVisitor::Slice) {
        batch.RemoveSlice(std::static_pointer_cast<VxSlicePin>(pin));
    } else if (std::shared_ptr<VxPortBase> port = pin->port_.lock()) {
        batch.RemovePort(port);
    } else {
        batch.RemoveOwnPin(*instance, pin);
    }
}

// Ports ----------------------------------------------------------------------------------

std::shared_ptr<VxPortBase> VxModel::AddPort(const std::string& name, VxDirection direction,
                                             const VxBusRange& range) {
    Check check("AddPort", *this);
    check.NewPortName(name);
    if (range.IsValid()) {
        check.BusRange(range);
    }
    Batch batch(*this);
    std::shared_ptr<VxInstance> top = GetTopInstance();
    auto port = std::make_shared<VxPort>(name);
    std::shared_ptr<VxPinBase> pin;
    // Without a valid range the port gets a scalar pin. With one, it gets a bus pin that has
    // passed the width check.
    if (range.IsValid()) {
        pin = Batch::MakeBus(top, name, range, direction);
    } else {
        pin = std::make_shared<VxScalarPin>(name, direction);
    }
    Batch::File(top, pin);
    // Pin and port point at each other weakly. The pin is filed under the port's name, which
    // NewPortName relies on.
    pin->port_ = port;
    port->pin_ = pin;
    // Filed last, so the add event is published with the port fully linked.
    ports_.emplace(name, port);
    Publish<VxAddPortEvent>(port);
    return port;
}

void VxModel::RenamePort(const std::shared_ptr<VxPortBase>& port, const std::string& name) {
    Check check("RenamePort", *this);
    check.Port(port);
    check.Name(name, "port");
    if (port->name_ == name) {
        return;
    }
    check.NewPortName(name);
    std::shared_ptr<VxPinBase> pin = port->pin_.lock();
    // A port without a live pin is refused after the name checks, because the rename goes through
    // the pin.
    if (!pin) {
        check.Fail("port '" + port->name_ + "' has no pin");
    }
    Batch batch(*this);
    batch.Rename(*GetTopInstance(), pin, port, name);
}

void VxModel::RemovePort(const std::shared_ptr<VxPortBase>& port) {
    Check("RemovePort", *this).Port(port);
    Batch batch(*this);
    batch.RemovePort(port);
}

// Nets and connections -------------------------------------------------------------------

std::shared_ptr<VxNetBase> VxModel::AddNet(const std::string& name) {
    Check("AddNet", *this).NewNetName(name);
    Batch batch(*this);
    auto net = std::make_shared<VxNet>(name);
    nets_.emplace(name, net);
    Publish<VxAddNetEvent>(net);
    return net;
}

void VxModel::RenameNet(const std::shared_ptr<VxNetBase>& net, const std::string& name) {
    Check check("RenameNet", *this);
    check.Net(net);
    check.Name(name, "net");
    if (net->name_ == name) {
        return;
    }
    check.NewNetName(name);
    Batch batch(*this);
    // The net is refiled under the new key before the event, so FindNet already answers by the new
    // name.
    nets_.erase(net->name_);
    net->name_ = name;
    nets_.emplace(name, net);
    Publish<VxRenameNetEvent>(net);
}

void VxModel::RemoveNet(const std::shared_ptr<VxNetBase>& net) {
    Check("RemoveNet", *this).Net(net);
    Batch batch(*this);
    // The net's own order follows memory addresses; observers get its pins by name instead.
    std::vector<std::pair<std::string, std::shared_ptr<VxPinBase>>> pins;
    pins.reserve(net->pins_.size());
    for (const std::weak_ptr<VxPinBase>& weakPin : net->pins_) {
        if (std::shared_ptr<VxPinBase> pin = weakPin.lock()) {
            pins.emplace_back(pin->GetName(false), std::move(pin));
        }
    }
    // Example: U1/A comes before U2/B.
    std::sort(pins.begin(), pins.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : pins) {
        batch.Leave(entry.second);
    }
    // Clearing also drops entries for pins already destroyed, which Leave never saw.
    net->pins_.clear();
    nets_.erase(net->name_);
    Publish<VxRemoveNetEvent>(net);
}

void VxModel::Connect(const std::shared_ptr<VxPinBase>& pin,
                      const std::shared_ptr<VxNetBase>& net) {
    Check check("Connect", *this);
    check.Pin(pin);
    const PinTypeVisitor::Kind kind = KindOf(pin);
    // Only scalar, bus and slice pins are connected. Groups and interfaces are bundles, and a bit
    // is not connected by itself.
    if (kind == PinTypeVisitor::Bit || kind == PinTypeVisitor::Group ||
        kind == PinTypeVisitor::BusInterface) {
        check.Fail("pin '" + pin->GetName(false) + "' cannot be connected by itself");
    }
    check.Net(net);
    // Connecting to the net the pin is already on publishes nothing. Otherwise Join moves the pin
    // off any other net first.
    if (pin->net_.lock() == net) {
        return;
    }
    Batch batch(*this);
    batch.Join(pin, net);
}

void VxModel::Disconnect(const std::shared_ptr<VxPinBase>& pin) {
    Check("Disconnect", *this).Pin(pin);
    // An unconnected pin returns before a batch opens, so no empty batch is published.
    if (!pin->IsConnected()) {
        return;
    }
    Batch batch(*this);
    batch.Leave(pin);
}

// Pin state ------------------------------------------------------------------------------

void VxModel::ExposePin(const std::shared_ptr<VxPinBase>& pin, bool exposed) {
    Check check("ExposePin", *this);
    check.Pin(pin);
    if (!pin->IsBIMember()) {
        check.Fail("pin '" + pin->GetName(false) + "' is not a member of a bus interface");
    }
    if (pin->exposed_ == exposed) {
        return;
    }
    Batch batch(*this);
    pin->exposed_ = exposed;
    Publish<VxExposePinEvent>(pin);
    // The slices of an exposed member bus are shown, and hidden, with it.
    if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin); bus && exposed) {
        // Slices that AddSlice did not announce while their bus was hidden are announced now
        // through expose events.
        for (const std::shared_ptr<VxSlicePin>& slice : bus->slices_) {
            Publish<VxExposePinEvent>(slice);
        }
    }
    // Hiding announces the member as removed, though it stays filed on its instance.
    if (!exposed) {
        Publish<VxRemovePinEvent>(pin);
    }
}

void VxModel::TiePin(const std::shared_ptr<VxPinBase>& pin, const std::string& bits) {
    Check check("TiePin", *this);
    check.Pin(pin);
    if (bits.empty() || bits.find_first_not_of("01") != std::string::npos) {
        check.Fail("the value '" + bits + "' is not made of binary digits");
    }
    const int width = pin->GetSize();
    // The value is refused only when it is wider than the pin; a shorter value is padded.
    if (bits.size() > static_cast<std::size_t>(width)) {
        check.Fail("the value '" + bits + "' is wider than pin '" + pin->GetName(false) + "' (" +
                   std::to_string(width) + " bits)");
    }
    // Pads on the left to the pin's width. "101" on an 8-bit pin gives "00000101". All ones gives
    // ATTRIBUTE_VCC, all zeros ATTRIBUTE_GND, and a mix ATTRIBUTE_NONE.
    std::string value = std::string(static_cast<std::size_t>(width) - bits.size(), '0') + bits;
    int attribute = VxPinBase::ATTRIBUTE_NONE;
    if (value.find('0') == std::string::npos) {
        attribute = VxPinBase::ATTRIBUTE_VCC;
    } else if (value.find('1') == std::string::npos) {
        attribute = VxPinBase::ATTRIBUTE_GND;
    }
    // Ties compare after padding, so "1" and "01" on a 2-bit pin are the same tie and publish
    // nothing.
    if (value == pin->constantValue_ && attribute == pin->attribute_) {
        return;
    }
    Batch batch(*this);
    pin->constantValue_ = std::move(value);
    pin->attribute_ = attribute;
    Publish<VxStateChangedPinEvent>(pin);
}

void VxModel::UntiePin(const std::shared_ptr<VxPinBase>& pin) {
    Check("UntiePin", *this).Pin(pin);
    if (pin->constantValue_.empty() && pin->attribute_ == VxPinBase::ATTRIBUTE_NONE) {
        return;
    }
    Batch batch(*this);
    pin->constantValue_.clear();
    pin->attribute_ = VxPinBase::ATTRIBUTE_NONE;
    Publish<VxStateChangedPinEvent>(pin);
}

void VxModel::SetOpen(const std::shared_ptr<VxPinBase>& pin, bool open) {
    Check("SetOpen", *this).Pin(pin);
    if (pin->userOpen_ == open) {
        return;
    }
    Batch batch(*this);
    pin->userOpen_ = open;
    Publish<VxStateChangedPinEvent>(pin);
}

void VxModel::SetInverted(const std::shared_ptr<VxPinBase>& pin, bool inverted) {
    Check("SetInverted", *this).Pin(pin);
    if (pin->inverted_ == inverted) {
        return;
    }
    Batch batch(*this);
    pin->inverted_ = inverted;
    Publish<VxInvertPropertyChangePinEvent>(pin);
}

void VxModel::SetErrorInfo(const std::shared_ptr<VxPinBase>& pin, const QelErrInfo* info) {
    Check("SetErrorInfo", *this).Pin(pin);
    const QelErrInfo* current = pin->errorInfo_.get();
    // Records compare by severity, message, type and order. An equal record, or null on both
    // sides, publishes nothing.
    const bool same =
        (!current && !info) || (current && info && current->severity == info->severity &&
                                current->message == info->message && current->type == info->type &&
                                current->order == info->order);
    if (same) {
        return;
    }
    Batch batch(*this);
    if (info) {
        // The model keeps its own copy, and the caller keeps ownership of info.
        pin->errorInfo_ = std::make_unique<QelErrInfo>(*info);
    } else {
        pin->errorInfo_.reset();
    }
    Publish<VxStateChangedPinEvent>(pin);
}

void VxModel::SetDirection(const std::shared_ptr<VxPinBase>& pin, VxDirection direction) {
    Check check("SetDirection", *this);
    check.Pin(pin);
    const PinTypeVisitor::Kind kind = KindOf(pin);
    if (kind == PinTypeVisitor::Bit || kind == PinTypeVisitor::Slice) {
        check.Fail("pin '" + pin->GetName(false) + "' takes the direction of its bus");
    }
    if (pin->direction_ == direction) {
        return;
    }
    Batch batch(*this);
    pin->direction_ = direction;
    // Only a bus, never a slice or bit, reaches here, and every bit copies its direction.
    if (auto bus = std::dynamic_pointer_cast<VxBusPin>(pin)) {
        for (const std::shared_ptr<VxScalarPin>& bit : bus->bits_) {
            bit->direction_ = direction;
        }
    }
    // A top pin's change is announced as a change of its port.
    if (std::shared_ptr<VxPortBase> port = pin->port_.lock()) {
        Publish<VxChangeTopLevelPortEvent>(port);
    } else {
        Publish<VxChangePinEvent>(pin);
    }
}

void VxModel::SetOrder(const std::shared_ptr<VxPinBase>& pin, int order) {
    Check("SetOrder", *this).Pin(pin);
    // Any number is stored, -1 included; an unchanged value publishes nothing.
    if (pin->order_ == order) {
        return;
    }
    Batch batch(*this);
    pin->order_ = order;
    Publish<VxChangePinEvent>(pin);
}

void VxModel::SetPad(const std::shared_ptr<VxPinBase>& pin, bool pad) {
    Check("SetPad", *this).Pin(pin);
    if (pin->pad_ == pad) {
        return;
    }
    Batch batch(*this);
    // Like the other setters, an unchanged value returns before any batch opens.
    pin->pad_ = pad;
    Publish<VxChangePinEvent>(pin);
}

void VxModel::SetConduit(const std::shared_ptr<VxPinBase>& pin, bool conduit) {
    Check("SetConduit", *this).Pin(pin);
    if (pin->conduit_ == conduit) {
        return;
    }
    Batch batch(*this);
    pin->conduit_ = conduit;
    Publish<VxChangePinEvent>(pin);
}

}  // namespace Vxmodel

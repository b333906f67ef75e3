// The grid model: follows the design's events in pending sets and publishes grid events.
#include "model/DiRedoz.h"
#include "GxReports.h"
#include "model/DiRedozImpl.h"
#include "model/GxPinMembers.h"

#include "QelAssert.h"
#include "SysPrint.h"
#include "VxModel.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const char* const kBatchName = "DiRedoz";

using Diredoz::Report;
namespace GxReports = Diredoz::GxReports;

using Diredoz::VxPinSet;

/// The pins of the set whose design pin is gone.
VxPinSet Expired(const VxPinSet& pins) {
    VxPinSet result;
    for (const auto& pin : pins) {
        if (pin.expired()) {
            result.insert(pin);
        }
    }
    return result;
}

/// The pins of the set whose design pin is alive.
VxPinSet Alive(const VxPinSet& pins) {
    VxPinSet result;
    for (const auto& pin : pins) {
        if (!pin.expired()) {
            result.insert(pin);
        }
    }
    return result;
}

}  // namespace

// DiRedozImpl ------------------------------------------------------------------------------

DiRedozImpl::DiRedozImpl()
    : known_(std::make_shared<VxPinSet>()), changed_(std::make_shared<VxPinSet>()),
      changedNets_(std::make_shared<NetSet>()), added_(std::make_shared<VxPinSet>()),
      exposed_(std::make_shared<VxPinSet>()), gone_(std::make_shared<VxPinSet>()),
      goneFrom_(std::make_shared<InstanceSet>()) {}

DiRedozImpl::~DiRedozImpl() = default;

const std::shared_ptr<Publ::Publisher>& DiRedozImpl::GetPublisher() {
    if (!publisher_) {
        publisher_ = std::make_shared<Publ::Publisher>();
        begin_ = std::make_shared<Diredoz::GxBeginEvent>();
        end_ = std::make_shared<Diredoz::GxEndEvent>();
        publisher_->SetBeginEndEvents(begin_, end_);
    }
    return publisher_;
}

const std::shared_ptr<Diredoz::GxPinMap>& DiRedozImpl::GetPinMap() {
    if (!pinMap_) {
        pinMap_ = std::make_shared<Diredoz::GxPinMap>();
    }
    return pinMap_;
}

void DiRedozImpl::OnEndUpdates(std::shared_ptr<Publ::Event> event) {
    // The end of a grid batch of this model's own is not a design batch.
    if (event.get() == end_.get()) {
        return;
    }
    ProcessAllEvents();
}

void DiRedozImpl::OnBeginUpdates(std::shared_ptr<Publ::Event>) {}

std::shared_ptr<Vxmodel::VxInstance> DiRedozImpl::GetTopInstance() const {
    std::shared_ptr<Vxmodel::VxModel> model = owner_ ? owner_->GetVxModel() : nullptr;
    return model ? model->GetTopInstance() : nullptr;
}

namespace {

/// Hands the design pin to add when the grid shows it, then its slices when it is a bus.
template <typename Add>
void ForGridPins(const std::weak_ptr<Vxmodel::VxPinBase>& weak, const Add& add) {
    std::shared_ptr<Vxmodel::VxPinBase> pin = weak.lock();
    if (!pin) {
        Report(GxReports::kModelGridPinOfLostPin);
        return;
    }
    Vxmodel::PinTypeVisitor kind(pin);
    if (kind.IsExcluding()) {
        return;
    }
    if (pin->IsBIMember() && !pin->IsExposed()) {
        return;
    }
    add(pin);
    Diredoz::GetSlicesVisitor slices(pin);
    if (slices.IsBus()) {
        for (auto it = slices.SlicesBegin(); it != slices.SlicesEnd(); ++it) {
            add(*it);
        }
    }
}

/// Hands each grid pin of the instance (none for an empty pointer) to add.
template <typename Add>
void ForInstanceGridPins(const std::shared_ptr<Vxmodel::VxInstance>& instance, const Add& add) {
    if (!instance) {
        return;
    }
    for (const auto& pin : instance->GetPins(false)) {
        ForGridPins(pin, add);
    }
}

using PinList = std::vector<VxPinSet::Key>;

/// The grid pins of the instance, appended to the list.
void AppendInstancePins(const std::shared_ptr<Vxmodel::VxInstance>& instance, PinList& list) {
    ForInstanceGridPins(instance, [&list](const VxPinSet::Key& pin) { list.push_back(pin); });
}

/// Reports the exception being handled, with its text in the debug print.
void ReportBatchFailure(const Diredoz::GxReport& report) {
    std::string what = "an exception of unknown type";
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    SysFilteredDebugPrintf("DIREDOZ", "the grid batch failed: " + what + "\n");
    Report(report);
}

bool SamePin(const VxPinSet::Key& a, const VxPinSet::Key& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

/// Puts the list in the known set's order, each pin once.
void SortOnce(PinList& pins) {
    std::sort(pins.begin(), pins.end(), VxPinSet::Set::key_compare());
    pins.erase(std::unique(pins.begin(), pins.end(), SamePin), pins.end());
}

/// The design pins the grid shows now, in the known set's order, each once: one walk of the
/// design and one sort.
PinList CurrentGridPins(Vxmodel::VxModel& model, std::size_t expected) {
    std::shared_ptr<Vxmodel::IVxInstanceMgr> instances = model.GetIInstanceMgr();
    PinList current;
    current.reserve(expected);
    AppendInstancePins(instances->GetTopInstance(), current);
    auto range = instances->GetInstances();
    for (auto it = range.first; it != range.second; ++it) {
        AppendInstancePins(*it, current);
    }
    SortOnce(current);
    return current;
}

}  // namespace

void DiRedozImpl::InsertPin(const std::weak_ptr<Vxmodel::VxPinBase>& weak, VxPinSet& set) {
    ForGridPins(weak, [&set](const VxPinSet::Key& pin) { set.insert(pin); });
}

void DiRedozImpl::InstancePins(const std::shared_ptr<Vxmodel::VxInstance>& instance,
                               VxPinSet& set) {
    ForInstanceGridPins(instance, [&set](const VxPinSet::Key& pin) { set.insert(pin); });
}

void DiRedozImpl::NetPins(const std::shared_ptr<Vxmodel::VxNetBase>& net) {
    // A pin that joins the net later in the batch brings its own event, and one that leaves
    // it is recorded by its disconnection, so the net's pins at the end of the batch are the
    // pins it had when this event came, for every pin the batch could report.
    if (net) {
        changedNets_->insert(net);
    }
}

void DiRedozImpl::TopPinOfPort(const Vxmodel::VxPortPayload& event, VxPinSet& set,
                               const Diredoz::GxReport& missing) {
    std::shared_ptr<Vxmodel::VxPortBase> port = event.GetPort();
    const std::string& name = port ? port->GetName() : event.GetPortName();
    std::shared_ptr<Vxmodel::VxInstance> top = GetTopInstance();
    std::shared_ptr<Vxmodel::VxPinBase> pin =
        top ? top->FindPinByName(name).lock() : std::shared_ptr<Vxmodel::VxPinBase>();
    if (!pin) {
        Report(missing);
        return;
    }
    set.insert(pin);
}

void DiRedozImpl::OnUpdateInstance(std::shared_ptr<Vxmodel::VxUpdateInstanceEvent> event) {
    InstancePins(event->GetInstance(), *changed_);
}

void DiRedozImpl::OnDisconnectPin(std::shared_ptr<Vxmodel::VxDisconnectPinEvent> event) {
    if (std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin()) {
        changed_->insert(pin);
        NetPins(event->GetNet());
    }
}

void DiRedozImpl::OnChangePin(std::shared_ptr<Vxmodel::VxChangePinEvent> event) {
    if (std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin()) {
        changed_->insert(pin);
        NetPins(pin->GetNet().lock());
    }
}

void DiRedozImpl::OnRenameNet(std::shared_ptr<Vxmodel::VxRenameNetEvent> event) {
    NetPins(event->GetNet());
}

void DiRedozImpl::OnChangeTopInstance(std::shared_ptr<Vxmodel::VxChangeTopInstanceEvent>) {
    InstancePins(GetTopInstance(), *changed_);
    topChanged_ = true;
}

void DiRedozImpl::OnChangeTopLevelPort(std::shared_ptr<Vxmodel::VxChangeTopLevelPortEvent> event) {
    TopPinOfPort(*event, *changed_, GxReports::kModelChangedPortWithoutTopPin);
}

void DiRedozImpl::OnRenamePort(std::shared_ptr<Vxmodel::VxRenamePortEvent> event) {
    TopPinOfPort(*event, *changed_, GxReports::kModelRenamedPortWithoutTopPin);
}

void DiRedozImpl::RecordGone(const std::shared_ptr<Vxmodel::VxPinBase>& pin) {
    gone_->insert(pin);
    Diredoz::GetSlicesVisitor slices(pin);
    if (slices.IsBus()) {
        for (auto it = slices.SlicesBegin(); it != slices.SlicesEnd(); ++it) {
            gone_->insert(*it);
        }
    }
    goneFrom_->insert(pin->GetInstance());
}

void DiRedozImpl::OnRemovePin(std::shared_ptr<Vxmodel::VxRemovePinEvent> event) {
    // The pin is still alive while its removal is told; without it only the whole design
    // tells what left.
    if (std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin()) {
        RecordGone(pin);
    } else {
        fullSync_ = true;
    }
}

void DiRedozImpl::OnAddPort(std::shared_ptr<Vxmodel::VxAddPortEvent> event) {
    TopPinOfPort(*event, *added_, GxReports::kModelAddedPortWithoutTopPin);
}

void DiRedozImpl::OnRenameInstance(std::shared_ptr<Vxmodel::VxRenameInstanceEvent> event) {
    InstancePins(event->GetInstance(), *changed_);
}

void DiRedozImpl::OnInvertPropertyChangePin(
    std::shared_ptr<Vxmodel::VxInvertPropertyChangePinEvent> event) {
    std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin();
    if (!pin) {
        Report(GxReports::kModelInvertWithoutPin);
        return;
    }
    changed_->insert(pin);
}

void DiRedozImpl::OnStateChangedPin(std::shared_ptr<Vxmodel::VxStateChangedPinEvent> event) {
    if (std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin()) {
        changed_->insert(pin);
    }
}

void DiRedozImpl::OnRemoveInstance(std::shared_ptr<Vxmodel::VxRemoveInstanceEvent> event) {
    std::shared_ptr<Vxmodel::VxInstance> instance = event->GetInstance();
    if (!instance) {
        fullSync_ = true;
        return;
    }
    for (const auto& weak : instance->GetPins(true)) {
        if (std::shared_ptr<Vxmodel::VxPinBase> pin = weak.lock()) {
            RecordGone(pin);
        }
    }
    goneFrom_->insert(instance);
}

void DiRedozImpl::OnRenamePin(std::shared_ptr<Vxmodel::VxRenamePinEvent> event) {
    std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin();
    if (!pin) {
        Report(GxReports::kModelRenamePinWithoutPin);
        return;
    }
    changed_->insert(pin);
}

void DiRedozImpl::OnRemovePort(std::shared_ptr<Vxmodel::VxRemovePortEvent> event) {
    std::shared_ptr<Vxmodel::VxPortBase> port = event->GetPort();
    std::shared_ptr<Vxmodel::VxPinBase> pin = port ? port->GetPin().lock() : nullptr;
    if (pin) {
        RecordGone(pin);
    } else {
        fullSync_ = true;
    }
}

void DiRedozImpl::OnExposePin(std::shared_ptr<Vxmodel::VxExposePinEvent> event) {
    std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin();
    if (!pin) {
        return;
    }
    if (known_->contains(pin)) {
        // A known pin may have been hidden while its instance was renamed (instance-wide
        // changes skip hidden members), so it is refreshed as well as announced again.
        added_->insert(pin);
        changed_->insert(pin);
    } else {
        exposed_->insert(pin);
    }
}

void DiRedozImpl::OnAddPin(std::shared_ptr<Vxmodel::VxAddPinEvent> event) {
    if (std::shared_ptr<Vxmodel::VxPinBase> pin = event->GetPin()) {
        added_->insert(pin);
    }
}

void DiRedozImpl::OnAddInstance(std::shared_ptr<Vxmodel::VxAddInstanceEvent> event) {
    InstancePins(event->GetInstance(), *added_);
}

void DiRedozImpl::OnRemoveNet(std::shared_ptr<Vxmodel::VxRemoveNetEvent>) {
    fullSync_ = true;
}

bool DiRedozImpl::IsKnown(const std::weak_ptr<Vxmodel::VxPinBase>& pin) const {
    // Every mapped pin is known: the map answers a live pin without a search.
    return (pinMap_ && pinMap_->ContainsLive(pin)) || known_->contains(pin);
}

void DiRedozImpl::CreatePin(const std::weak_ptr<Vxmodel::VxPinBase>& weak) {
    std::shared_ptr<Vxmodel::VxPinBase> pin = weak.lock();
    if (!pin) {
        Report(GxReports::kModelCreateLostPin);
        return;
    }
    const std::shared_ptr<Diredoz::GxPinMap>& map = GetPinMap();
    if (!map->contains(pin)) {
        map->insert({pin, std::make_shared<Diredoz::GxPin>(pin)});
    }
}

std::shared_ptr<Diredoz::GxPinSet> DiRedozImpl::GetPinSet(const VxPinSet& pins, bool enabledOnly) {
    auto result = std::make_shared<GxPinSet>();
    const std::shared_ptr<Diredoz::GxPinMap>& map = GetPinMap();
    for (const auto& pin : pins) {
        if (enabledOnly) {
            result->InsertEnabled(pin, map);
        } else {
            result->Insert(pin, map);
        }
    }
    return result;
}

void DiRedozImpl::PublishAdded(const VxPinSet& pins, bool publish) {
    known_->insert(pins.begin(), pins.end());
    for (const auto& pin : pins) {
        CreatePin(pin);
    }
    if (publish && !pins.empty()) {
        GetPublisher()->Publish(std::make_shared<Diredoz::GxAddPinsEvent>(GetPinSet(pins, true)));
    }
}

void DiRedozImpl::PublishChanged(const VxPinSet& pins) {
    if (pins.empty()) {
        return;
    }
    std::shared_ptr<GxPinSet> changed = GetPinSet(pins, true);
    for (const auto& pin : *changed) {
        pin->Reset();
    }
    GetPublisher()->Publish(std::make_shared<Diredoz::GxChangePinsEvent>(changed));
}

void DiRedozImpl::PublishRemoved(const VxPinSet& pins) {
    for (const auto& pin : pins) {
        known_->Remove(pin);
    }
    GetPublisher()->Publish(std::make_shared<Diredoz::GxRemovePinsEvent>(GetPinSet(pins, false)));
    const std::shared_ptr<Diredoz::GxPinMap>& map = GetPinMap();
    for (const auto& pin : pins) {
        // A pin without a grid pin is reported by the map; the others still leave it.
        try {
            map->Remove(pin);
        } catch (const std::out_of_range&) {
        }
    }
}

void DiRedozImpl::Syncronize(bool batch) {
    if (batch) {
        GetPublisher()->BeginUpdates(kBatchName);
    }
    try {
        std::shared_ptr<Vxmodel::VxModel> model = owner_ ? owner_->GetVxModel() : nullptr;
        if (!model) {
            throw std::runtime_error("the grid model has no design model");
        }
        // The current pins as a sorted list: each difference is one walk of the known set,
        // with no tree built for the comparison.
        const PinList current = CurrentGridPins(*model, known_->size() + 64);
        const VxPinSet::Set::key_compare before;

        // Both differences are taken before anything is published: a client that edits the
        // design while it receives the added pins has its edit recorded for a batch of its
        // own, and a pin it adds must not count as known but not current here.
        VxPinSet added;
        std::set_difference(current.begin(), current.end(), known_->begin(), known_->end(),
                            std::inserter(added.Items(), added.Items().end()), before);
        VxPinSet removed;
        auto next = current.begin();
        for (const auto& pin : *known_) {
            while (next != current.end() && before(*next, pin)) {
                ++next;
            }
            const bool isCurrent = next != current.end() && !before(pin, *next);
            if (!isCurrent || pin.expired()) {
                removed.Items().insert(removed.Items().end(), pin);
            }
        }
        if (!added.empty()) {
            PublishAdded(added, true);
        }
        if (!removed.empty()) {
            PublishRemoved(removed);
        }
    } catch (...) {
        ReportBatchFailure(GxReports::kModelSyncFailed);
    }
    if (batch) {
        GetPublisher()->EndUpdates(kBatchName);
        SelfCheck();
    }
}

bool DiRedozImpl::HasPendingWork() const {
    return fullSync_ || !changed_->empty() || !changedNets_->empty() || !added_->empty() ||
           !exposed_->empty() || !gone_->empty();
}

void DiRedozImpl::CompareTouched(const VxPinSet& gone, const InstanceSet& touched,
                                 const VxPinSet& added) {
    std::shared_ptr<Vxmodel::VxModel> model = owner_ ? owner_->GetVxModel() : nullptr;
    if (!model) {
        throw std::runtime_error("the grid model has no design model");
    }
    // The instances whose shown pins may differ from the known ones: those pins left, and
    // those pins came to. Every other instance's pins are all known since the last batch.
    InstanceSet instances = touched;
    for (const auto& weak : added) {
        if (std::shared_ptr<Vxmodel::VxPinBase> pin = weak.lock()) {
            instances.insert(pin->GetInstance());
        }
    }
    std::shared_ptr<Vxmodel::IVxInstanceMgr> manager = model->GetIInstanceMgr();
    PinList current;
    for (const auto& weak : instances) {
        std::shared_ptr<Vxmodel::VxInstance> instance = weak.lock();
        // Only an instance still in the design shows pins.
        if (instance && manager->FindInstance(instance->GetName()) == instance) {
            AppendInstancePins(instance, current);
        }
    }
    SortOnce(current);
    const VxPinSet::Set::key_compare before;

    // Both differences before anything is published, as in Syncronize.
    VxPinSet newPins;
    std::set_difference(current.begin(), current.end(), known_->begin(), known_->end(),
                        std::inserter(newPins.Items(), newPins.Items().end()), before);
    VxPinSet removed;
    for (const auto& pin : gone) {
        if (known_->contains(pin) &&
            (pin.expired() || !std::binary_search(current.begin(), current.end(), pin, before))) {
            removed.Items().insert(removed.Items().end(), pin);
        }
    }
    if (!newPins.empty()) {
        PublishAdded(newPins, true);
    }
    if (!removed.empty()) {
        PublishRemoved(removed);
    }
}

std::string DiRedozImpl::Check() const {
    // Without an engine core there is no design to compare with (and nothing to report).
    if (!owner_ || owner_->GetEngineCore().expired()) {
        return std::string();
    }
    std::shared_ptr<Vxmodel::VxModel> model = owner_->GetVxModel();
    if (!model || HasPendingWork()) {
        return std::string();
    }
    const PinList current = CurrentGridPins(*model, known_->size());
    const VxPinSet::Set::key_compare before;
    auto known = known_->begin();
    for (const auto& pin : current) {
        if (known == known_->end() || before(pin, *known)) {
            std::shared_ptr<Vxmodel::VxPinBase> live = pin.lock();
            return "design pin " + (live ? live->GetName(true) : std::string("(gone)")) +
                   " is not known to the grid";
        }
        if (before(*known, pin) || known->expired()) {
            return "a known pin is no longer a design pin of the grid";
        }
        ++known;
    }
    if (known != known_->end()) {
        return "a known pin is no longer a design pin of the grid";
    }
    const std::shared_ptr<Diredoz::GxPinMap>& map = pinMap_;
    const std::size_t mapped = map ? map->size() : 0;
    if (mapped != known_->size()) {
        return "the pin map holds " + std::to_string(mapped) + " grid pins for " +
               std::to_string(known_->size()) + " known pins";
    }
    for (const auto& pin : *known_) {
        if (!map->Find(pin)) {
            return "a known pin has no grid pin";
        }
    }
    return std::string();
}

void DiRedozImpl::SelfCheck() {
#ifdef DIREDOZ_SELF_CHECK
    if (publisher_ && publisher_->GetUpdateDepth() != 0) {
        return;  // checked when the outermost batch closes
    }
    const std::string difference = Check();
    if (!difference.empty()) {
        SysFilteredDebugPrintf("", "grid model self-check: " + difference + "\n");
        QEL_REPORT();
    }
#endif
}

void DiRedozImpl::ProcessAllEvents() {
    // Take the pending work first: design changes made by clients while this batch is being
    // published are recorded afresh and go into the next batch.
    std::shared_ptr<VxPinSet> exposed = std::exchange(exposed_, std::make_shared<VxPinSet>());
    std::shared_ptr<VxPinSet> added = std::exchange(added_, std::make_shared<VxPinSet>());
    std::shared_ptr<VxPinSet> changed = std::exchange(changed_, std::make_shared<VxPinSet>());
    std::shared_ptr<NetSet> nets = std::exchange(changedNets_, std::make_shared<NetSet>());
    std::shared_ptr<VxPinSet> gone = std::exchange(gone_, std::make_shared<VxPinSet>());
    std::shared_ptr<InstanceSet> goneFrom =
        std::exchange(goneFrom_, std::make_shared<InstanceSet>());
    const bool topChanged = std::exchange(topChanged_, false);
    // A new top instance may show pins no event named: with removals in the batch, only the
    // whole design tells what came and went.
    const bool fullSync =
        std::exchange(fullSync_, false) || (!gone->empty() && (compareWholeDesign_ || topChanged));

    GetPublisher()->BeginUpdates(kBatchName);
    try {
        for (const auto& weakNet : *nets) {
            if (std::shared_ptr<Vxmodel::VxNetBase> net = weakNet.lock()) {
                changed->insert(net->GetPins().begin(), net->GetPins().end());
            }
        }
        VxPinSet liveExposed = Alive(*exposed);
        if (!liveExposed.empty()) {
            PublishAdded(liveExposed, true);
        }
        if (fullSync) {
            Syncronize(false);
        } else if (!gone->empty()) {
            CompareTouched(*gone, *goneFrom, *added);
        } else if (!added->empty()) {
            PublishAdded(Alive(*added), true);
        }
        if (!changed->empty()) {
            VxPinSet reported = Expired(*changed);
            for (const auto& pin : *changed) {
                if (IsKnown(pin)) {
                    reported.insert(pin);
                }
            }
            PublishChanged(reported);
        }
    } catch (...) {
        ReportBatchFailure(GxReports::kModelBatchFailed);
    }
    GetPublisher()->EndUpdates(kBatchName);
    SelfCheck();
}

// DiRedoz ----------------------------------------------------------------------------------

namespace Diredoz {

DiRedoz::DiRedoz() : impl_(std::make_shared<DiRedozImpl>()) {
    impl_->SetOwner(this);
}

DiRedoz::~DiRedoz() {
    if (std::shared_ptr<Publ::Publisher> engine = impl_->GetEnginePublisher()) {
        engine->UnRegister(impl_.get());
    }
}

void DiRedoz::Initialize() {
    impl_->SetOwner(this);
    std::shared_ptr<VxengineCore> core = GetEngineCore().lock();
    std::shared_ptr<Publ::Publisher> engine = core ? core->GetPublisher() : nullptr;
    if (!engine) {
        Report(GxReports::kModelNoEnginePublisher);
        return;
    }
    impl_->SetEnginePublisher(engine);
    engine->Register(impl_.get());
}

bool DiRedoz::Load(const std::string&) {
    return false;
}

bool DiRedoz::Save(const std::string&) {
    return false;
}

std::shared_ptr<Vxmodel::VxModel> DiRedoz::GetVxModel() const {
    return VxengineCoreModel<Vxmodel::VxModel>::GetModel(GetEngineCore());
}

void DiRedoz::Register(Publ::IObserver* observer) {
    impl_->GetPublisher()->Register(observer);
}

void DiRedoz::UnRegister(Publ::IObserver* observer) {
    impl_->GetPublisher()->UnRegister(observer);
}

void DiRedoz::ProcessAllEvents() {
    impl_->ProcessAllEvents();
}

void DiRedoz::Syncronize(bool batch) {
    impl_->Syncronize(batch);
}

std::shared_ptr<GxPinMap> DiRedoz::GetPinMap() {
    return impl_->GetPinMap();
}

std::shared_ptr<GxPin> DiRedoz::GetGxPin(const std::shared_ptr<Vxmodel::VxPinBase>& pin) {
    return GetPinMap()->Find(pin);
}

std::shared_ptr<GxPinSet> DiRedoz::GetPinSet(const std::shared_ptr<VxPinSet>& pins,
                                             bool enabledOnly) {
    if (!pins) {
        QEL_REPORT();
        return std::make_shared<GxPinSet>();
    }
    return impl_->GetPinSet(*pins, enabledOnly);
}

std::shared_ptr<GxPinSet> DiRedoz::GetEnabledPins() {
    // The map is in design-pin order: sorted into grid-pin order first, the set is built
    // without searching.
    std::vector<std::shared_ptr<GxPin>> enabled;
    const std::shared_ptr<GxPinMap>& map = GetPinMap();
    enabled.reserve(map->size());
    for (const auto& entry : *map) {
        if (entry.second && entry.second->IsEnabledByDefault()) {
            enabled.push_back(entry.second);
        }
    }
    std::sort(enabled.begin(), enabled.end(), GxPinSet::Set::key_compare());
    return std::make_shared<GxPinSet>(enabled.begin(), enabled.end());
}

std::shared_ptr<GxPinSet> DiRedoz::GetPinsInNet(const std::shared_ptr<Vxmodel::VxNetBase>& net) {
    auto result = std::make_shared<GxPinSet>();
    if (!net) {
        QEL_REPORT();
        return result;
    }
    const std::shared_ptr<GxPinMap>& map = GetPinMap();
    for (const auto& pin : net->GetPins()) {
        if (pin.expired()) {
            Report(GxReports::kModelNetPinLost);
        }
        std::shared_ptr<GxPin> gxPin = map->Find(pin);
        if (!gxPin) {
            Report(GxReports::kModelNetPinWithoutGridPin);
            continue;
        }
        result->insert(gxPin);
    }
    return result;
}

namespace {
std::shared_ptr<GxPin> ConstantPin(DiRedoz& grid, std::shared_ptr<Vxmodel::VxInstance> instance) {
    if (!instance) {
        return nullptr;
    }
    return grid.GetGxPin(instance->FindPinByName("Y").lock());
}
}  // namespace

std::shared_ptr<GxPin> DiRedoz::GetVccPin() {
    std::shared_ptr<Vxmodel::VxModel> model = GetVxModel();
    return model ? ConstantPin(*this, model->GetIInstanceMgr()->GetVccInstance()) : nullptr;
}

std::shared_ptr<GxPin> DiRedoz::GetGndPin() {
    std::shared_ptr<Vxmodel::VxModel> model = GetVxModel();
    return model ? ConstantPin(*this, model->GetIInstanceMgr()->GetGndInstance()) : nullptr;
}

VxPinSet DiRedoz::GetKnownPins() const {
    return impl_->GetKnownPins();
}

void DiRedoz::SetCompareWholeDesign(bool always) {
    impl_->SetCompareWholeDesign(always);
}

std::string DiRedoz::Check() const {
    return impl_->Check();
}

std::shared_ptr<GxPinSet> DiRedoz::GetConstPins() {
    auto result = std::make_shared<GxPinSet>();
    result->insert(GetGndPin());
    result->insert(GetVccPin());
    return result;
}

}  // namespace Diredoz

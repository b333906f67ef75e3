// The grid model's worker: observes the design events, records the touched design pins in
// pending sets, and turns them into grid events at the end of each design batch.
#pragma once

#include "model/DiRedoz.h"
#include "model/GxEvent.h"
#include "model/GxPinSet.h"

#include "GxReports.h"

#include "PublObserver.h"
#include "PublPublisher.h"
#include "VxEvents.h"

#include <memory>
#include <set>

namespace Vxmodel {
class VxInstance;
}

class DiRedozImpl : public Publ::CompositeObserver1<Vxmodel::VxObserver> {
public:
    using VxPinSet = Diredoz::VxPinSet;
    using GxPinSet = Diredoz::GxPinSet;
    using NetSet = std::set<std::weak_ptr<Vxmodel::VxNetBase>,
                            std::owner_less<std::weak_ptr<Vxmodel::VxNetBase>>>;
    using InstanceSet = std::set<std::weak_ptr<Vxmodel::VxInstance>,
                                 std::owner_less<std::weak_ptr<Vxmodel::VxInstance>>>;

    DiRedozImpl();
    ~DiRedozImpl() override;

    // The publisher's batch operations.
    void OnEndUpdates(std::shared_ptr<Publ::Event> event) override;
    void OnBeginUpdates(std::shared_ptr<Publ::Event> event) override;

    // The design events; each only records what it touched.
    void OnUpdateInstance(std::shared_ptr<Vxmodel::VxUpdateInstanceEvent> event) override;
    void OnDisconnectPin(std::shared_ptr<Vxmodel::VxDisconnectPinEvent> event) override;
    void OnChangePin(std::shared_ptr<Vxmodel::VxChangePinEvent> event) override;
    void OnRenameNet(std::shared_ptr<Vxmodel::VxRenameNetEvent> event) override;
    void OnChangeTopInstance(std::shared_ptr<Vxmodel::VxChangeTopInstanceEvent> event) override;
    void OnChangeTopLevelPort(std::shared_ptr<Vxmodel::VxChangeTopLevelPortEvent> event) override;
    void OnRenamePort(std::shared_ptr<Vxmodel::VxRenamePortEvent> event) override;
    void OnRemovePin(std::shared_ptr<Vxmodel::VxRemovePinEvent> event) override;
    void OnAddPort(std::shared_ptr<Vxmodel::VxAddPortEvent> event) override;
    void OnRenameInstance(std::shared_ptr<Vxmodel::VxRenameInstanceEvent> event) override;
    void OnInvertPropertyChangePin(
        std::shared_ptr<Vxmodel::VxInvertPropertyChangePinEvent> event) override;
    void OnStateChangedPin(std::shared_ptr<Vxmodel::VxStateChangedPinEvent> event) override;
    void OnRemoveInstance(std::shared_ptr<Vxmodel::VxRemoveInstanceEvent> event) override;
    void OnRenamePin(std::shared_ptr<Vxmodel::VxRenamePinEvent> event) override;
    void OnRemovePort(std::shared_ptr<Vxmodel::VxRemovePortEvent> event) override;
    void OnExposePin(std::shared_ptr<Vxmodel::VxExposePinEvent> event) override;
    void OnAddPin(std::shared_ptr<Vxmodel::VxAddPinEvent> event) override;
    void OnAddInstance(std::shared_ptr<Vxmodel::VxAddInstanceEvent> event) override;
    void OnRemoveNet(std::shared_ptr<Vxmodel::VxRemoveNetEvent> event) override;

    void SetOwner(Diredoz::DiRedoz* owner) { owner_ = owner; }
    void SetEnginePublisher(const std::shared_ptr<Publ::Publisher>& publisher) {
        enginePublisher_ = publisher;
    }
    std::shared_ptr<Publ::Publisher> GetEnginePublisher() const { return enginePublisher_.lock(); }

    /// The publisher of grid events, with its begin and end events (made on first use).
    const std::shared_ptr<Publ::Publisher>& GetPublisher();
    const std::shared_ptr<Diredoz::GxPinMap>& GetPinMap();

    void ProcessAllEvents();
    void Syncronize(bool batch);
    std::shared_ptr<GxPinSet> GetPinSet(const VxPinSet& pins, bool enabledOnly);
    const VxPinSet& GetKnownPins() const { return *known_; }
    /// See DiRedoz::Check.
    std::string Check() const;
    /// Whether design changes wait for the next batch.
    bool HasPendingWork() const;
    /// With always true, every batch that removes pins compares the whole design, as the
    /// reference that the comparison of the touched instances is checked against.
    void SetCompareWholeDesign(bool always) { compareWholeDesign_ = always; }

private:
    void InsertPin(const std::weak_ptr<Vxmodel::VxPinBase>& pin, VxPinSet& set);
    void InstancePins(const std::shared_ptr<Vxmodel::VxInstance>& instance, VxPinSet& set);
    /// Records that every pin of the net changed; the pins are read at the end of the batch,
    /// once per net however many of its pins moved.
    void NetPins(const std::shared_ptr<Vxmodel::VxNetBase>& net);
    void TopPinOfPort(const Vxmodel::VxPortPayload& port, VxPinSet& set,
                      const Diredoz::GxReport& missing);
    std::shared_ptr<Vxmodel::VxInstance> GetTopInstance() const;
    /// Whether the design pin was announced to the grid (known_), asked of the pin map first.
    bool IsKnown(const std::weak_ptr<Vxmodel::VxPinBase>& pin) const;
    void CreatePin(const std::weak_ptr<Vxmodel::VxPinBase>& pin);
    void PublishAdded(const VxPinSet& pins, bool publish);
    void PublishChanged(const VxPinSet& pins);
    void PublishRemoved(const VxPinSet& pins);
    /// Records a pin that may leave the grid (with its slices) and the instance it sat on.
    void RecordGone(const std::shared_ptr<Vxmodel::VxPinBase>& pin);
    /// The comparison of Syncronize restricted to the instances a batch touched: added are the
    /// touched instances' grid pins not yet known, removed the recorded pins that are known
    /// and no longer shown (or gone).
    void CompareTouched(const VxPinSet& gone, const InstanceSet& touched, const VxPinSet& added);
    /// With the self-check build option: checks the model at the end of an outermost batch
    /// and reports the first difference.
    void SelfCheck();

    std::shared_ptr<Publ::Publisher> publisher_;      // grid events to the clients
    std::shared_ptr<Diredoz::GxPinMap> pinMap_;       // design pin to grid pin
    std::shared_ptr<VxPinSet> known_;                 // design pins announced to the grid
    bool fullSync_ = false;                           // a change needs a full comparison
    std::shared_ptr<VxPinSet> changed_;               // pending changed design pins
    std::shared_ptr<NetSet> changedNets_;             // nets whose pins all count as changed
    std::shared_ptr<VxPinSet> added_;                 // pending new design pins
    std::shared_ptr<VxPinSet> exposed_;               // pending pins exposed while unknown
    std::shared_ptr<VxPinSet> gone_;                  // pending pins that may have left
    std::shared_ptr<InstanceSet> goneFrom_;           // the instances those pins sat on
    bool topChanged_ = false;                         // the batch changed the top instance
    bool compareWholeDesign_ = false;                 // removals always compare everything
    std::shared_ptr<Diredoz::GxBeginEvent> begin_;    // starts each grid batch
    std::shared_ptr<Diredoz::GxEndEvent> end_;        // ends each grid batch
    Diredoz::DiRedoz* owner_ = nullptr;               // the model this worker belongs to
    std::weak_ptr<Publ::Publisher> enginePublisher_;  // where the design events arrive
};

// The editor side of the grid: a client of a grid model that keeps layouts fed on both axes by
// the layout pin flow's rules, and tells its listeners what each grid batch brought.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/layout/GxLayout.h"
#include "diredoz/model/DiRedoz.h"
#include "diredoz/model/GxEvent.h"
#include "diredoz/model/GxPinSet.h"

#include <memory>
#include <vector>

namespace Diredoz {

/// What one grid batch brought: the grid pins of its events, as the grid model sent them
/// (each layout then takes them less its constant pins, where it says so).
struct DIREDOZ_EXPORT GxGridBatch {
    GxGridBatch();
    std::shared_ptr<GxPinSet> added;    // pins added to the grid
    std::shared_ptr<GxPinSet> removed;  // pins that left it
    std::shared_ptr<GxPinSet> changed;  // pins whose names, nets or attributes changed
};

/// Told by a grid client about the grid's events and batches.
class DIREDOZ_EXPORT GxGridListener {
public:
    enum EventKind { Begin, Add, Remove, Change, End };
    virtual ~GxGridListener();
    /// Each grid event, before the layouts take it (pins is empty for Begin and End).
    virtual void OnGridEvent(EventKind kind, const GxPinSet* pins);
    /// Each finished grid batch, after every layout took all of it.
    virtual void OnGridBatch(const GxGridBatch& batch);
};

/// Follows a grid model's events and feeds every layout it follows on both axes: added and
/// changed pins less the constant pins unless the layout's rows group by net (a filter takes in
/// a changed pin it has never seen, so changes follow the same rule), removed pins as they
/// come. Registered with the grid model while it lives.
class DIREDOZ_EXPORT GxGridClient : public GxClientObserver {
public:
    explicit GxGridClient(std::shared_ptr<DiRedoz> grid);
    ~GxGridClient() override;
    GxGridClient(const GxGridClient&) = delete;
    GxGridClient& operator=(const GxGridClient&) = delete;

    const std::shared_ptr<DiRedoz>& GetGrid() const { return grid_; }

    /// Follows the layout from the next grid event on (a layout followed already is left as it
    /// is). With feed true the layout first takes the grid's current pins on both axes, as a
    /// layout opened on a loaded design needs.
    void AddLayout(std::shared_ptr<GxLayout> layout, bool feed);
    /// Stops following the layout; false when it was not followed.
    bool RemoveLayout(const std::shared_ptr<GxLayout>& layout);
    const std::vector<std::shared_ptr<GxLayout>>& GetLayouts() const { return layouts_; }

    /// Adds or removes a listener (not owned; it must outlive its registration).
    void AddListener(GxGridListener* listener);
    void RemoveListener(GxGridListener* listener);

    /// With on true, a bus whose bits connect only through its slices (no net of its own, some
    /// slice on a net) is shown by its slices alone: the client makes its grid pin not visible,
    /// so that it is not enabled (a reset does not bring it back and a hidden-pin record does
    /// not count it), and takes it out of every layout it follows. Such a bus comes back when
    /// it has a net of its own again or no connected slice left. The client checks every bus
    /// now and, at the end of each grid batch, the buses the batch touched (a slice or a bit
    /// stands for its bus) and those it holds back, before its listeners hear of the end. With
    /// on false the buses it holds back are made visible and fed again. Off by default: the
    /// grid model itself shows every pin.
    void SetBusesThroughSlices(bool on);
    bool GetBusesThroughSlices() const { return busesThroughSlices_; }
    /// The buses the client holds back (see SetBusesThroughSlices).
    const GxPinSet& GetBusesHeldBack() const { return *heldBack_; }

    /// Feeds one layout the given pins on both axes as added pins, by the client's rule.
    static void FeedAdded(GxLayout& layout, const std::shared_ptr<GxPinSet>& pins);

    void OnBegin(std::shared_ptr<GxBeginEvent> event) override;
    void OnEnd(std::shared_ptr<GxEndEvent> event) override;
    void OnAddPins(std::shared_ptr<GxAddPinsEvent> event) override;
    void OnRemovePins(std::shared_ptr<GxRemovePinsEvent> event) override;
    void OnChangePins(std::shared_ptr<GxChangePinsEvent> event) override;

private:
    void Tell(GxGridListener::EventKind kind, const GxPinSet* pins);
    /// Holds back or lets go the given buses (and the buses of the given slices and bits) as
    /// their connections now say, and every bus held back so far.
    void CheckBuses(const std::vector<std::shared_ptr<GxPinSet>>& touched);

    std::shared_ptr<DiRedoz> grid_;                   // where the client is registered
    std::vector<std::shared_ptr<GxLayout>> layouts_;  // fed with every event
    std::vector<GxGridListener*> listeners_;          // told about events and batches
    GxGridBatch batch_;                               // what the open batch brought so far
    bool busesThroughSlices_ = false;                 // buses connected by slices held back
    std::shared_ptr<GxPinSet> heldBack_;              // the buses made not visible for that
};

}  // namespace Diredoz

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

    /// Feeds one layout the given pins on both axes as added pins, by the client's rule.
    static void FeedAdded(GxLayout& layout, const std::shared_ptr<GxPinSet>& pins);

    void OnBegin(std::shared_ptr<GxBeginEvent> event) override;
    void OnEnd(std::shared_ptr<GxEndEvent> event) override;
    void OnAddPins(std::shared_ptr<GxAddPinsEvent> event) override;
    void OnRemovePins(std::shared_ptr<GxRemovePinsEvent> event) override;
    void OnChangePins(std::shared_ptr<GxChangePinsEvent> event) override;

private:
    void Tell(GxGridListener::EventKind kind, const GxPinSet* pins);

    std::shared_ptr<DiRedoz> grid_;                   // where the client is registered
    std::vector<std::shared_ptr<GxLayout>> layouts_;  // fed with every event
    std::vector<GxGridListener*> listeners_;          // told about events and batches
    GxGridBatch batch_;                               // what the open batch brought so far
};

}  // namespace Diredoz

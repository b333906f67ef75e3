// The grid model: one grid pin for every design pin the grid shows, kept in step with the
// design by its change events, and published to the grid's clients in begin/end-framed batches.
#pragma once

#include "diredoz/diredoz_export.h"
#include "diredoz/model/GxPin.h"
#include "diredoz/model/GxPinSet.h"

#include "diredoz/vxengine/VxengineCoreModel.h"

#include <memory>

namespace Publ {
class IObserver;
}
namespace Vxmodel {
class VxModel;
}

class DiRedozImpl;

namespace Diredoz {

/// The grid model of an engine core, found and made through the core like the design model.
class DIREDOZ_EXPORT DiRedoz : public VxengineCoreModel<DiRedoz> {
public:
    DiRedoz();
    ~DiRedoz() override;
    DiRedoz(const DiRedoz&) = delete;
    DiRedoz& operator=(const DiRedoz&) = delete;

    /// Starts following the design: registers for the engine core's design events.
    void Initialize() override;
    /// The grid model has no content of its own to load.
    bool Load(const std::string& path) override;
    /// The grid model has no content of its own to save.
    bool Save(const std::string& path) override;

    /// The design model of the same engine core (made there if the core has none yet).
    std::shared_ptr<Vxmodel::VxModel> GetVxModel() const;

    /// Adds or removes an observer of grid events.
    void Register(Publ::IObserver* observer);
    void UnRegister(Publ::IObserver* observer);

    /// Turns the design changes recorded since the last batch into one batch of grid events.
    void ProcessAllEvents();
    /// Compares the grid with the whole design and publishes what was added and removed;
    /// with batch true the work is framed as a batch of its own.
    void Syncronize(bool batch);

    /// The map from design pin to grid pin.
    std::shared_ptr<GxPinMap> GetPinMap();
    /// The grid pin of a design pin, or empty.
    std::shared_ptr<GxPin> GetGxPin(const std::shared_ptr<Vxmodel::VxPinBase>& pin);
    /// A new set of the grid pins of the design pins (enabled ones only, if asked).
    std::shared_ptr<GxPinSet> GetPinSet(const std::shared_ptr<VxPinSet>& pins, bool enabledOnly);
    /// A new set of every grid pin that is enabled by default.
    std::shared_ptr<GxPinSet> GetEnabledPins();
    /// A new set of the grid pins of the net's pins.
    std::shared_ptr<GxPinSet> GetPinsInNet(const std::shared_ptr<Vxmodel::VxNetBase>& net);
    /// The grid pin of the power constant's output, or empty.
    std::shared_ptr<GxPin> GetVccPin();
    /// The grid pin of the ground constant's output, or empty.
    std::shared_ptr<GxPin> GetGndPin();
    /// A new set holding the ground and the power constant's grid pins.
    std::shared_ptr<GxPinSet> GetConstPins();
    /// A copy of the set of design pins announced to the grid so far.
    VxPinSet GetKnownPins() const;
    /// A batch that removes pins compares the pins of the instances it touched with the known
    /// ones; with always true it compares the whole design instead (the reference the
    /// shortcut is checked against; the events are the same either way).
    void SetCompareWholeDesign(bool always);
    /// Rebuilds what the model keeps incrementally and compares: with no design change pending,
    /// the known pins are exactly the design's current grid pins, and the pin map holds a grid
    /// pin for each of them and for nothing else. Answers "" when all holds (or work is
    /// pending), else the first difference.
    std::string Check() const;

private:
    std::shared_ptr<DiRedozImpl> impl_;  // follows the design and publishes grid events
};

}  // namespace Diredoz

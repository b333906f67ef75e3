// One bucket of a filter: a value text, its display position, every pin that carries the
// value and the shown subset of them.
#pragma once

#include "diredoz/diredoz_export.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Diredoz {

class GxPin;
class GxPinSet;

/// The pins of one field value. Both pin sets always exist; the bucket owns them and shares
/// the pins.
class DIREDOZ_EXPORT GxFilterValue {
public:
    GxFilterValue();
    explicit GxFilterValue(const std::string& name);
    GxFilterValue(const GxFilterValue& other);
    /// Takes new sets holding the other bucket's pins, then its name and order.
    GxFilterValue& operator=(const GxFilterValue& other);
    virtual ~GxFilterValue();

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    /// The display position; -1 until the bag numbers it.
    int GetOrder() const { return order_; }
    void SetOrder(int order) { order_ = order; }

    /// Every pin of the value, shown or hidden: the bucket's own set, not a copy.
    const std::shared_ptr<GxPinSet>& GetRefPins() const { return refPins_; }
    /// The shown pins: the bucket's own set, not a copy.
    const std::shared_ptr<GxPinSet>& GetShowPins() const { return showPins_; }

    /// Puts the pin into both sets. A null pin is ignored, here and below.
    void AddPin(const std::shared_ptr<GxPin>& pin);
    void ShowPin(const std::shared_ptr<GxPin>& pin);
    void HidePin(const std::shared_ptr<GxPin>& pin);
    /// Takes the pin out of both sets.
    void RemovePin(const std::shared_ptr<GxPin>& pin);

    /// At least one pin shown.
    bool IsEnabled() const;
    /// Some, but not all, pins shown.
    bool IsPartialEnabled() const;

    /// Prints the bucket under the debug category "DIREDOZ".
    void Dump() const;
    /// The text of Dump; with closed true it ends with an empty line.
    std::string Describe(bool closed) const;

private:
    std::string name_;                    // the value text
    int order_ = -1;                      // display position along the bag's sequence
    std::shared_ptr<GxPinSet> refPins_;   // every pin of the value
    std::shared_ptr<GxPinSet> showPins_;  // the shown subset of refPins_
};

/// Writes the bucket as Dump prints it, without the closing empty line.
DIREDOZ_EXPORT std::ostream& operator<<(std::ostream& out, const GxFilterValue& value);

}  // namespace Diredoz

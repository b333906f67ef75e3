// One bucket of a filter: a value text, its display position, every pin that carries the
// value and the shown subset of them.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace Diredoz {

class GxPin;
class GxPinSet;
struct GxBucketPlace;

/// The pins of one field value. Both pin sets always exist; the bucket owns them and shares
/// the pins. While every pin is shown the shown set is the set of every pin itself, so a
/// bucket without hidden pins keeps one set; the first hidden pin gives it a set of its own.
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
    /// The display position; -1 until the bag numbers it. A bucket in a bag works it out from
    /// its place in the bag's sequence as the bag's last renumbering left it.
    int GetOrder() const;
    /// Gives the bucket a number; one in a bag keeps it until the bag's next renumbering.
    void SetOrder(int order);

    /// Every pin of the value, shown or hidden: the bucket's own set, not a copy.
    const std::shared_ptr<GxPinSet>& GetRefPins() const { return refPins_; }
    /// The shown pins: the bucket's own set, not a copy; the same set as GetRefPins while every
    /// pin is shown, so read it again after a change.
    const std::shared_ptr<GxPinSet>& GetShowPins() const {
        return allShown_ ? refPins_ : showPins_;
    }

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
    friend class GxBucketRanks;
    friend class GxFilterValueBag;

    std::string name_;                 // the value text
    mutable int order_ = -1;           // display position along the bag's sequence
    mutable std::uint64_t epoch_ = 0;  // the bag's epoch for which order_ holds
    GxBucketPlace* place_ = nullptr;   // the place in the bag's sequence, if any
    /// Gives the shown pins a set of their own, a copy of every pin, if they have none.
    void Split();
    /// Drops to one set when the shown pins are every pin again.
    void JoinIfAllShown();

    std::shared_ptr<GxPinSet> refPins_;   // every pin of the value
    std::shared_ptr<GxPinSet> showPins_;  // the shown subset of refPins_ when some pin is hidden;
                                          // made on the first hidden pin, kept empty otherwise
    bool allShown_ = true;                // every pin is shown: the shown set is refPins_
};

/// Writes the bucket as Dump prints it, without the closing empty line.
DIREDOZ_EXPORT std::ostream& operator<<(std::ostream& out, const GxFilterValue& value);

}  // namespace Diredoz

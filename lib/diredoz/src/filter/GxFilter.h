// A filter: the pins of one field grouped into buckets by the field's value, with the sort
// direction, the per-pin sort keys and the collapsed buckets of that field.
#pragma once

#include "diredoz/diredoz_export.h"
#include "filter/GxFieldSorter.h"
#include "filter/GxFilterPinMap.h"
#include "filter/GxFilterValueBag.h"
#include "model/GxPinSet.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

class GxField;
class GxPin;

/// One pin whose value changed, taken before any bucket is touched.
struct DIREDOZ_EXPORT FilterChangeData {
    FilterChangeData(std::shared_ptr<GxPin> changedPin, PinFilterMap::iterator entry,
                     std::string oldText, std::string newText)
        : pin(std::move(changedPin)), position(entry), oldValue(std::move(oldText)),
          newValue(std::move(newText)) {}

    std::shared_ptr<GxPin> pin;       // the changed pin
    PinFilterMap::iterator position;  // the pin's entry in the filter's pin map
    std::string oldValue;             // name of the bucket the pin is in
    std::string newValue;             // the field's value for the pin now
};

/// Groups the pins of one field into buckets by the field's value. Driven by its field and
/// layout; sends nothing. Always owned by a shared pointer.
class DIREDOZ_EXPORT GxFilter : public std::enable_shared_from_this<GxFilter> {
public:
    /// How many of the filter's pins are shown.
    enum FilterState : std::int32_t {
        StateAllShown = 0,     // every bucket wholly shown (also with no buckets)
        StatePartlyShown = 1,  // some bucket partly shown, none wholly hidden
        StateSomeHidden = 2    // some bucket without a shown pin
    };

    /// A filter waiting for its field, as archive loading makes it.
    GxFilter();
    explicit GxFilter(std::shared_ptr<GxField> field);
    /// Takes only the other filter's field; the copy sorts ascending and holds nothing.
    GxFilter(const GxFilter& other);
    /// Takes only the other filter's field and sorts ascending; buckets, pins, collapsed
    /// values and sorter stay as they are.
    GxFilter& operator=(const GxFilter& other);
    virtual ~GxFilter();

    /// A new filter of the same kind on the same field, without buckets.
    virtual std::shared_ptr<GxFilter> Clone();
    /// Lays the buckets out in value order, ascending or descending, and numbers them.
    virtual void Sort(bool ascending);
    /// The text that stands for "no value" in this kind.
    virtual const std::string& GetEmptyValue() const;
    /// Files each pin under its value and numbers the buckets. The first batch of a filter
    /// without pins is filed in one pass (each distinct value read once, the values sorted once);
    /// the buckets, their numbers, spellings and pins are those of filing pin by pin.
    virtual void AddPins(std::shared_ptr<GxPinSet> pins);
    /// Files the pin under its value; a pin already filed is changed instead.
    virtual void AddPin(std::shared_ptr<GxPin> pin);
    /// Moves the pin to the bucket of its value now.
    virtual void ChangePin(std::shared_ptr<GxPin> pin);
    virtual void RemovePin(std::shared_ptr<GxPin> pin);
    virtual void ShowPin(std::shared_ptr<GxPin> pin);
    virtual void HidePin(std::shared_ptr<GxPin> pin);
    /// The kind's comparison rule, made on the first call and kept.
    virtual std::shared_ptr<GxFieldSorter> GetFieldSorter();

    void SetField(std::shared_ptr<GxField> field) { field_ = field; }
    /// The owning field, or empty when it is gone.
    std::shared_ptr<GxField> GetField() const { return field_.lock(); }

    /// The buckets, made on first use (shared, not a copy).
    std::shared_ptr<GxFilterValueBag> GetValueMap();
    /// Shows the buckets of another value map, indexed by this filter's rule.
    void PushValueMap(std::shared_ptr<GxFilterValueBag> source);
    /// Each pin's current bucket.
    const PinFilterMap& GetPinMap() const { return pinMap_; }

    void RemovePins(std::shared_ptr<GxPinSet> pins);
    void HidePins(std::shared_ptr<GxPinSet> pins);
    /// Shows the pins; renumbers only if a bucket was made.
    void ShowPins(std::shared_ptr<GxPinSet> pins);
    /// Moves changed pins between buckets in three passes (read every change, join the new
    /// buckets, leave the old ones), so that pins trading values keep their buckets alive.
    void ChangePins(std::shared_ptr<GxPinSet> pins);

    /// Adds every pin of the value's bucket, shown or hidden, to out.
    void GetAttachedPins(const std::string& value, std::shared_ptr<GxPinSet> out);
    /// A new set with the pins of all the values' buckets.
    std::shared_ptr<GxPinSet> GetAttachedPins(const std::vector<std::string>& values);

    bool IsSortAscending() const { return ascending_; }
    /// Sorts in the other direction.
    void ToggleSort();
    /// Files the pin under its value and moves that bucket, with all its pins, to its place in
    /// value order.
    void SortNewValue(std::shared_ptr<GxPin> pin);
    /// The field's order: the slot of this filter in a pin's sort key.
    int GetFilterOrder() const;
    /// Fills this filter's slot of the key with the order of the value's bucket, unless the
    /// slot is set. False when the collapse key names a collapsed bucket.
    bool SetPinOrder(GxPinSortValue& key, const std::string& value, const std::string& collapseKey);

    /// Collapses every bucket at the path (":" is appended unless the path ends with one).
    void CollapseAll(const std::string& path);
    void ExpandAll() { collapsed_.clear(); }
    /// Adds or removes a key "path:value"; removing also ends the collapse of that value
    /// everywhere.
    void SetCollapsed(const std::string& key, bool collapsed);
    /// Whether the bucket is collapsed at its own place or everywhere.
    bool IsCollapsed(const std::string& key) const;
    /// Rebuilds what the filter keeps incrementally and compares: each pin of the pin map sits
    /// in the bucket the map names, each bucket's pins map to it and its shown pins are among
    /// them, no bucket is empty, and the bag holds (GxFilterValueBag::Check). Answers "" when
    /// all holds, else the first difference.
    std::string Check() const;
    /// Whether the set is one of the pin sets of this filter's own buckets.
    bool HoldsPinSet(const GxPinSet& pins) const;
    /// Where the value of a collapse key starts: the colon before it, or npos for a key
    /// without one.
    std::string::size_type ValueColon(const std::string& key) const;
    bool ContainsCollapsed() const { return !collapsed_.empty(); }
    const std::set<std::string>& GetCollapsed() const { return collapsed_; }
    FilterState GetFilterState();

    /// Prints the buckets under the debug category "DIREDOZ", titled with the field's name.
    void Dump(std::string prefix);

protected:
    friend class GxFieldView;  // reads the bucket orders as a pin's sort key does
    /// The order number of the value's bucket; -1 (reported) without a numbered bucket.
    virtual int GetSortOrder(const std::string& value) const;
    /// Takes the pin's change if its value moved; files an unknown pin at once.
    virtual void GetChangePinData(std::shared_ptr<GxPin> pin,
                                  std::vector<std::shared_ptr<FilterChangeData>>& changes);
    /// Puts the changed pin into its new bucket, or renames its bucket for the same value.
    virtual void AddChangeData(std::shared_ptr<FilterChangeData> change);
    /// Takes the changed pin out of its old bucket and records its new one.
    virtual void RemoveChangeData(std::shared_ptr<FilterChangeData> change);

    /// Files the pin under the value.
    void AddPin(const std::shared_ptr<GxPin>& pin, const std::string& value);
    /// Makes the value map on first use; before that, and before every later use, lets the
    /// kind bring its value index up to date.
    void MakeValueMap();
    /// Called before the buckets are used; a kind whose comparison rule can change under its
    /// buckets re-indexes them here. Does nothing by default.
    virtual void RefreshValueIndex();
    /// Puts every bucket into a new value index under the rule as it is now, keeping the
    /// display sequence. A bucket whose value has become one with an earlier bucket's hands
    /// its pins to that bucket (hidden pins stay hidden) and the buckets are renumbered.
    void RebuildValueIndex();
    /// Whether the filter holds at least one bucket.
    bool HasBuckets() const { return valueMap_ && !valueMap_->empty(); }
    /// A new empty value map compared by this filter's rule.
    void CreateValueMap();
    /// A new value map with the source's buckets, compared by this filter's rule.
    void CreateValueMap(const std::shared_ptr<GxFilterValueBag>& source);
    /// Sorts with the kind's treatment of the ends of a descending order.
    void SortWithRoll(bool ascending, GxFilterValueBag::RollDirection roll);
    /// The stored sorter, for kinds that make their own.
    std::shared_ptr<GxFieldSorter>& SorterSlot() { return sorter_; }

private:
    friend class boost::serialization::access;
    /// Writes or reads the collapsed values (texts of version 0 hold the sort direction
    /// first).
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    void Init();
    /// The field's value for the pin; false (reported) without a pin or a field.
    bool ReadValue(const std::shared_ptr<GxPin>& pin, std::string& value) const;
    /// Puts a pin that sits in the current bucket (or in none) into the value's bucket; a new
    /// bucket goes before position. A hidden pin stays hidden.
    std::shared_ptr<GxFilterValue> JoinBucket(const std::shared_ptr<GxPin>& pin,
                                              const std::shared_ptr<GxFilterValue>& current,
                                              const std::string& value,
                                              GxFilterValueBag::name_iterator position);
    /// When a batch renumbers the buckets.
    enum class Renumber { Always, Never, IfAdded };
    /// Applies the single-pin operation (virtually) to each pin of the batch, then renumbers
    /// as asked; IfAdded renumbers only if a pin was filed by value.
    void ForEachPin(const std::shared_ptr<GxPinSet>& pins,
                    void (GxFilter::*step)(std::shared_ptr<GxPin>), Renumber renumber);
    /// False for a missing (reported) or empty batch; otherwise makes the value map.
    bool StartBatch(const std::shared_ptr<GxPinSet>& pins);
    /// Files the first batch of a filter without pins: each value is looked up once in a hash
    /// under the kind's rule, the distinct values are sorted once, and the buckets, the pin
    /// sets and the pin map are filled in pin order.
    void FileFirstBatch(const std::shared_ptr<GxPinSet>& pins);
    /// The batch itself, or a copy of it when it is one of this filter's own bucket sets,
    /// which the batch's steps change while they walk it.
    std::shared_ptr<GxPinSet> Detached(const std::shared_ptr<GxPinSet>& pins) const;

    std::shared_ptr<GxFieldSorter> sorter_;       // the kind's rule, made on first use
    bool ascending_ = true;                       // direction of the last sort
    std::shared_ptr<GxFilterValueBag> valueMap_;  // the buckets, made on first use
    std::weak_ptr<GxField> field_;                // the field that owns this filter
    std::set<std::string> collapsed_;             // keys "path:value" of collapsed buckets
    PinFilterMap pinMap_;                         // the bucket each pin was last put in
    bool added_ = false;                          // a batch filed a pin by value
};

}  // namespace Diredoz

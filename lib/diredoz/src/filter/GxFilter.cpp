// The filter core: filing pins into buckets by value, moving them when values change, the
// sort direction and keys, and the collapsed buckets.
#include "filter/GxFilter.h"
#include "GxReports.h"

#include "layout/GxField.h"
#include "model/GxPin.h"

#include "QelAssert.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace Diredoz {

namespace {}  // namespace

// The field starts empty and is set later with SetField; Init leaves the sort direction ascending.
GxFilter::GxFilter() {
    Init();
}

GxFilter::GxFilter(std::shared_ptr<GxField> field) {
    Init();
    SetField(std::move(field));
}

// Passes the other filter to the enable_shared_from_this copy constructor, which does not share
// its owner. The new filter gets only the field: its sorter, buckets, pin map and collapsed keys
// start empty.
GxFilter::GxFilter(const GxFilter& other) : std::enable_shared_from_this<GxFilter>(other) {
    Init();
    SetField(other.GetField());
}

// The self-check keeps self-assignment from resetting the direction. Only the field and the
// direction change; the pin map and buckets stay as they are, so they may belong to another field.
GxFilter& GxFilter::operator=(const GxFilter& other) {
    if (this != &other) {
        SetField(other.GetField());
        Init();
    }
    return *this;
}

GxFilter::~GxFilter() = default;

void GxFilter::Init() {
    ascending_ = true;
}

// Goes through the copy constructor, so the result carries the field and nothing that was filed.
std::shared_ptr<GxFilter> GxFilter::Clone() {
    return std::make_shared<GxFilter>(*this);
}

void GxFilter::Sort(bool ascending) {
    SortWithRoll(ascending, GxFilterValueBag::RollNone);
}

// GetValueMap makes an empty bag when none exists, so sorting before any pin is added still works.
void GxFilter::SortWithRoll(bool ascending, GxFilterValueBag::RollDirection roll) {
    const std::shared_ptr<GxFilterValueBag>& bag = GetValueMap();
    const std::shared_ptr<GxFieldSorter> sorter = GetFieldSorter();
    // Only the bucket the rule pins to an end (the unconnected net, the top instance) keeps its
    // place; without one at that end a descending sort is a plain reverse.
    const auto& byName = bag->get<name>();
    // The name index gives the ends: begin for RollKeepFirst, rbegin for RollKeepLast. For
    // example, with RollKeepLast and a last value that the sorter does not pin, the roll falls
    // back to RollNone.
    if (!byName.empty() && sorter) {
        if ((roll == GxFilterValueBag::RollKeepFirst &&
             !sorter->IsPinnedValue((*byName.begin())->GetName())) ||
            (roll == GxFilterValueBag::RollKeepLast &&
             !sorter->IsPinnedValue((*byName.rbegin())->GetName()))) {
            roll = GxFilterValueBag::RollNone;
        }
    }
    // The direction is stored after the bag has sorted, and ToggleSort inverts this stored value.
    bag->Sort(sorter, ascending, roll);
    ascending_ = ascending;
}

void GxFilter::ToggleSort() {
    Sort(!ascending_);
}

const std::string& GxFilter::GetEmptyValue() const {
    // A function-local static, so the returned reference stays valid for the whole program.
    static const std::string empty;
    return empty;
}

std::shared_ptr<GxFieldSorter> GxFilter::GetFieldSorter() {
    // Made lazily; kinds that install their own sorter through SorterSlot before the first call
    // keep theirs.
    if (!sorter_) {
        sorter_ = std::make_shared<GxFieldSorter>();
    }
    return sorter_;
}

// Value map -------------------------------------------------------------------------------

std::shared_ptr<GxFilterValueBag> GxFilter::GetValueMap() {
    // MakeValueMap runs on every call, not just the first, so RefreshValueIndex runs before each
    // use of the buckets.
    MakeValueMap();
    return valueMap_;
}

void GxFilter::MakeValueMap() {
    RefreshValueIndex();
    if (!valueMap_) {
        CreateValueMap();
    }
}

void GxFilter::RefreshValueIndex() {}

void GxFilter::RebuildValueIndex() {
    // Without buckets there is nothing to merge. Reindex returns pairs of a bucket that is gone
    // and the earlier bucket whose value it now equals.
    if (!HasBuckets()) {
        return;
    }
    const auto merged = valueMap_->Reindex(GetFieldSorter());
    for (const auto& gone : merged) {
        const std::shared_ptr<GxFilterValue>& bucket = gone.first;
        const std::shared_ptr<GxFilterValue>& survivor = gone.second;
        for (const std::shared_ptr<GxPin>& pin : *bucket->GetRefPins()) {
            // AddPin comes first and HidePin second: adding shows the pin, so a pin hidden in the
            // gone bucket must be hidden again afterwards.
            survivor->AddPin(pin);
            if (!bucket->GetShowPins()->contains(pin)) {
                survivor->HidePin(pin);
            }
        }
        // Every pin-map entry that still names the gone bucket is redirected. Otherwise RemovePin
        // and Check would look in a bucket that is no longer in the bag.
        for (auto& entry : pinMap_) {
            if (entry.second == bucket) {
                entry.second = survivor;
            }
        }
    }
    // Renumbering happens only when something merged, because a plain reindex keeps the display
    // sequence.
    if (!merged.empty()) {
        valueMap_->Sync();
    }
}

void GxFilter::CreateValueMap() {
    // Replaces any earlier bag; the pin map is not touched here.
    valueMap_ = std::make_shared<GxFilterValueBag>(GetFieldSorter());
}

void GxFilter::CreateValueMap(const std::shared_ptr<GxFilterValueBag>& source) {
    valueMap_ = std::make_shared<GxFilterValueBag>(source, GetFieldSorter());
}

void GxFilter::PushValueMap(std::shared_ptr<GxFilterValueBag> source) {
    CreateValueMap(source);
}

// Single pins -----------------------------------------------------------------------------

bool GxFilter::ReadValue(const std::shared_ptr<GxPin>& pin, std::string& value) const {
    const std::shared_ptr<GxField> field = GetField();
    // The field is locked on each read, so the read fails (and is reported) once the field is
    // gone. On failure, value is left unchanged.
    if (!pin || !field) {
        QEL_REPORT();
        return false;
    }
    value = field->GetPinValue(pin);
    return true;
}

void GxFilter::AddPin(const std::shared_ptr<GxPin>& pin, const std::string& value) {
    // Does not check for an earlier entry; each caller in this file passes only pins that are not
    // in the pin map. added_ tells a batch that a renumber is due.
    pinMap_.Set(pin, GetValueMap()->InsertFV(pin, value));
    added_ = true;
}

void GxFilter::AddPin(std::shared_ptr<GxPin> pin) {
    // A pin already filed goes through ChangePin so that it never ends up in two buckets.
    if (pinMap_.find(pin) != pinMap_.end()) {
        ChangePin(pin);
        return;
    }
    std::string value;
    if (ReadValue(pin, value)) {
        AddPin(pin, value);
    }
}

void GxFilter::ChangePin(std::shared_ptr<GxPin> pin) {
    // One pin is a batch of one: the three passes without renumbering.
    std::vector<std::shared_ptr<FilterChangeData>> changes;
    // GetChangePinData yields at most one change for one pin. Renumbering is left to the caller.
    GetChangePinData(pin, changes);
    for (const std::shared_ptr<FilterChangeData>& change : changes) {
        AddChangeData(change);
        RemoveChangeData(change);
    }
}

std::shared_ptr<GxFilterValue> GxFilter::JoinBucket(const std::shared_ptr<GxPin>& pin,
                                                    const std::shared_ptr<GxFilterValue>& current,
                                                    const std::string& value,
                                                    GxFilterValueBag::name_iterator position) {
    // Reads the shown state before InsertFV, which shows the pin. A pin with no current bucket
    // counts as shown.
    const bool shown = !current || current->GetShowPins()->contains(pin);
    std::shared_ptr<GxFilterValue> bucket = valueMap_->InsertFV(pin, value, position);
    if (!shown) {
        // Joining shows a pin; one the grid has hidden stays hidden in its new bucket.
        bucket->HidePin(pin);
    }
    return bucket;
}

void GxFilter::RemovePin(std::shared_ptr<GxPin> pin) {
    const PinFilterMap::iterator entry = pinMap_.find(pin);
    // Unknown pins are ignored.
    if (entry == pinMap_.end()) {
        return;
    }
    // Removal uses the bucket's own name, not the field's value now, because the value may already
    // have moved. The entry is erased only after it has been read.
    GetValueMap()->RemoveFV(pin, entry->second->GetName());
    pinMap_.erase(entry);
}

void GxFilter::ShowPin(std::shared_ptr<GxPin> pin) {
    std::string value;
    if (!ReadValue(pin, value)) {
        return;
    }
    GxFilterValueBag& bag = *GetValueMap();
    // A pin is shown only where it is filed: an unknown pin is filed first (also when its
    // value has a bucket already), and one whose value moved without a change call is moved,
    // so that it never stays behind in its old bucket.
    const PinFilterMap::iterator entry = pinMap_.find(pin);
    if (entry == pinMap_.end()) {
        AddPin(pin, value);
    } else if (!bag.IsSameValue(entry->second->GetName(), value)) {
        ChangePin(pin);
    }
    // Looked up again by the current value, because AddPin or ChangePin may have made or renamed
    // the bucket.
    const GxFilterValueBag::name_iterator found = bag.Find(value);
    if (found == bag.get<name>().end()) {
        Report(GxReports::kFilterShowWithoutBucket);
        return;
    }
    bag.ShowPin(found, pin);
}

void GxFilter::HidePin(std::shared_ptr<GxPin> pin) {
    std::string value;
    if (!ReadValue(pin, value)) {
        return;
    }
    GxFilterValueBag& bag = *GetValueMap();
    // Unlike ShowPin, this neither files an unknown pin nor moves a changed one. A pin whose value
    // moved is looked up under its new value.
    const GxFilterValueBag::name_iterator found = bag.Find(value);
    if (found == bag.get<name>().end()) {
        Report(GxReports::kFilterHideWithoutBucket);
        return;
    }
    bag.HidePin(found, pin);
}

// Batches ---------------------------------------------------------------------------------

bool GxFilter::StartBatch(const std::shared_ptr<GxPinSet>& pins) {
    // A null batch is reported, but an empty one quietly stops the batch.
    if (!pins) {
        QEL_REPORT();
        return false;
    }
    if (pins->empty()) {
        return false;
    }
    // Ensures valueMap_ exists, since the batch code that follows uses it directly.
    MakeValueMap();
    return true;
}

std::string GxFilter::Check() const {
    // Without a bag, the only consistent state is an empty pin map.
    if (!valueMap_) {
        return pinMap_.empty() ? std::string() : "pins are mapped but there is no value map";
    }
    std::string bag = valueMap_->Check();
    if (!bag.empty()) {
        return bag;
    }
    // filed adds up the sizes of the bucket sets. For example, a pin map of 3 pins with buckets
    // holding 2 yields "the pin map holds 3 pins, the buckets 2".
    std::size_t filed = 0;
    for (const std::shared_ptr<GxFilterValue>& bucket : valueMap_->get<name>()) {
        const std::string name = "bucket \"" + bucket->GetName() + "\"";
        if (bucket->GetRefPins()->empty()) {
            return name + " holds no pin";
        }
        for (const std::shared_ptr<GxPin>& pin : *bucket->GetRefPins()) {
            const auto entry = pinMap_.find(pin);
            // A pin held by two buckets fails here for at least one of them, because the pin map
            // names a single bucket.
            if (entry == pinMap_.end() || entry->second != bucket) {
                return name + " holds a pin that the pin map puts elsewhere";
            }
        }
        for (const std::shared_ptr<GxPin>& pin : *bucket->GetShowPins()) {
            if (!bucket->GetRefPins()->contains(pin)) {
                return name + " shows a pin it does not hold";
            }
        }
        filed += bucket->GetRefPins()->size();
    }
    if (filed != pinMap_.size()) {
        return "the pin map holds " + std::to_string(pinMap_.size()) + " pins, the buckets " +
               std::to_string(filed);
    }
    return std::string();
}

bool GxFilter::HoldsPinSet(const GxPinSet& pins) const {
    if (pins.empty()) {
        return false;
    }
    // A bucket's sets hold only pins of that bucket: the first pin names the only candidate.
    const auto entry = pinMap_.find(*pins.begin());
    if (entry == pinMap_.end() || !entry->second) {
        return false;
    }
    const GxFilterValue& bucket = *entry->second;
    // Compares addresses, not contents. An equal copy of a bucket's set is not held.
    return bucket.GetRefPins().get() == &pins || bucket.GetShowPins().get() == &pins;
}

std::shared_ptr<GxPinSet> GxFilter::Detached(const std::shared_ptr<GxPinSet>& pins) const {
    if (pins && HoldsPinSet(*pins)) {
        // Copies a bucket's own set so the steps can add to or remove from that set without
        // invalidating the walk.
        return std::make_shared<GxPinSet>(pins->begin(), pins->end());
    }
    return pins;
}

void GxFilter::ForEachPin(const std::shared_ptr<GxPinSet>& given,
                          void (GxFilter::*step)(std::shared_ptr<GxPin>), Renumber renumber) {
    if (!StartBatch(given)) {
        return;
    }
    const std::shared_ptr<GxPinSet> pins = Detached(given);
    // Cleared before the walk, so IfAdded reacts only to this batch's filings.
    added_ = false;
    for (const std::shared_ptr<GxPin>& pin : *pins) {
        (this->*step)(pin);
    }
    // Sync renumbers the buckets. A pointer to a virtual member still dispatches to the kind's
    // override.
    if (renumber == Renumber::Always || (renumber == Renumber::IfAdded && added_)) {
        valueMap_->Sync();
    }
}

void GxFilter::AddPins(std::shared_ptr<GxPinSet> pins) {
    // The one-pass path applies only to a filter with no pins, no buckets and a live field.
    // Otherwise the cast picks the one-argument AddPin overload for ForEachPin.
    if (pins && !pins->empty() && pinMap_.empty() && !HasBuckets() && GetField()) {
        FileFirstBatch(pins);
        return;
    }
    ForEachPin(pins, static_cast<void (GxFilter::*)(std::shared_ptr<GxPin>)>(&GxFilter::AddPin),
               Renumber::Always);
}

void GxFilter::FileFirstBatch(const std::shared_ptr<GxPinSet>& pins) {
    if (!StartBatch(pins)) {
        return;
    }
    const std::shared_ptr<GxFieldSorter> rule = GetFieldSorter();
    // Marks pins whose value could not be read, so the second pass skips them.
    constexpr std::uint32_t kUnread = std::numeric_limits<std::uint32_t>::max();
    // Each distinct value under the rule, numbered as first met, spelled as its first pin has
    // it: the bucket one pin after the other would make.
    std::unordered_map<std::string, std::uint32_t, GxFieldMapHash, GxFieldMapSame> distinct(
        pins->size(), GxFieldMapHash(rule), GxFieldMapSame(rule));
    std::vector<const std::string*> spelling;
    std::vector<std::uint32_t> valueOf;
    valueOf.reserve(pins->size());
    std::string value;
    // For example, pins p1 "b", p2 "a", p3 "b" give distinct {"b":0, "a":1}, spelling ["b","a"]
    // and valueOf [0,1,0].
    for (const std::shared_ptr<GxPin>& pin : *pins) {
        if (!ReadValue(pin, value)) {
            valueOf.push_back(kUnread);
            continue;
        }
        const auto met =
            distinct.emplace(std::move(value), static_cast<std::uint32_t>(spelling.size()));
        if (met.second) {
            // Points into the map's own key. Node keys of unordered_map keep their address across
            // rehashing, so the pointer stays valid while more values are added.
            spelling.push_back(&met.first->first);
        }
        valueOf.push_back(met.first->second);
    }
    // The values in the rule's order; values the rule takes as one (a hash that tells them
    // apart) join the first met.
    std::vector<std::uint32_t> sorted(spelling.size());
    std::iota(sorted.begin(), sorted.end(), 0U);
    // The stable sort keeps first-met order among values the rule does not order. With a rule that
    // puts "a" before "b", sorted becomes [1,0].
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return (*rule)(*spelling[a], *spelling[b]);
    });
    std::vector<std::uint32_t> bucketOf(spelling.size());
    std::vector<std::shared_ptr<GxFilterValue>> buckets;
    buckets.reserve(sorted.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        const std::uint32_t id = sorted[k];
        // A bucket starts only where the previous value is strictly less; the k == 0 guard avoids
        // reading sorted[-1]. In the example, bucket 0 is "a" and bucket 1 is "b", so bucketOf is
        // [1,0].
        if (k == 0 || (*rule)(*spelling[sorted[k - 1]], *spelling[id])) {
            buckets.push_back(std::make_shared<GxFilterValue>(*spelling[id]));
        }
        bucketOf[id] = static_cast<std::uint32_t>(buckets.size() - 1);
    }
    // Pins come in identity order: each goes to the end of its bucket's set, shown.
    auto read = valueOf.begin();
    // Walks the same set a second time in the same order, and valueOf is read in step with it;
    // nothing changes the set between the two walks.
    for (const std::shared_ptr<GxPin>& pin : *pins) {
        const std::uint32_t id = *read++;
        if (id == kUnread) {
            continue;
        }
        const std::shared_ptr<GxFilterValue>& bucket = buckets[bucketOf[id]];
        bucket->AddPin(pin);
        pinMap_.Set(pin, bucket);
    }
    // The buckets are handed over already in the rule's order. added_ is not set on this path.
    valueMap_->FillSorted(buckets);
}

void GxFilter::RemovePins(std::shared_ptr<GxPinSet> pins) {
    // Removing can empty a bucket, so renumbering always follows.
    ForEachPin(pins, &GxFilter::RemovePin, Renumber::Always);
}

void GxFilter::HidePins(std::shared_ptr<GxPinSet> pins) {
    // Hiding neither makes nor removes a bucket, so the numbers stay as they are.
    ForEachPin(pins, &GxFilter::HidePin, Renumber::Never);
}

void GxFilter::ShowPins(std::shared_ptr<GxPinSet> pins) {
    // ShowPin may file or move a pin, and both set added_.
    ForEachPin(pins, &GxFilter::ShowPin, Renumber::IfAdded);
}

void GxFilter::ChangePins(std::shared_ptr<GxPinSet> given) {
    if (!StartBatch(given)) {
        return;
    }
    const std::shared_ptr<GxPinSet> pins = Detached(given);
    added_ = false;
    std::vector<std::shared_ptr<FilterChangeData>> changes;
    // All changes are read before any bucket moves. For example, if p1 goes "a"→"b" and p2 goes
    // "b"→"a", both join first, so neither bucket is emptied and dropped in between.
    for (const std::shared_ptr<GxPin>& pin : *pins) {
        GetChangePinData(pin, changes);
    }
    for (const std::shared_ptr<FilterChangeData>& change : changes) {
        AddChangeData(change);
    }
    for (const std::shared_ptr<FilterChangeData>& change : changes) {
        RemoveChangeData(change);
    }
    if (added_) {
        valueMap_->Sync();
    }
}

void GxFilter::GetChangePinData(std::shared_ptr<GxPin> pin,
                                std::vector<std::shared_ptr<FilterChangeData>>& changes) {
    std::string value;
    if (!ReadValue(pin, value)) {
        return;
    }
    const PinFilterMap::iterator entry = pinMap_.find(pin);
    if (entry == pinMap_.end()) {
        AddPin(pin, value);
    } else if (entry->second->GetName() != value) {
        changes.push_back(
            std::make_shared<FilterChangeData>(pin, entry, entry->second->GetName(), value));
    }
}

void GxFilter::AddChangeData(std::shared_ptr<FilterChangeData> change) {
    if (!change) {
        QEL_REPORT();
        return;
    }
    GxFilterValueBag& bag = *GetValueMap();
    // Found before any change, so the position still refers to the pin's old bucket. A new bucket
    // is inserted before it.
    const GxFilterValueBag::name_iterator oldPosition = bag.Find(change->oldValue);
    // Values that are one bucket under the kind's rule only rename the bucket; anything else
    // moves the pin, so a pin never joins and leaves the same bucket.
    if (bag.IsSameValue(change->oldValue, change->newValue)) {
        // A rename keeps the pin and its shown state; no bucket is made, so added_ stays as it is.
        bag.ChangeName(oldPosition, change->newValue);
        return;
    }
    JoinBucket(change->pin, change->position->second, change->newValue, oldPosition);
    added_ = true;
}

void GxFilter::RemoveChangeData(std::shared_ptr<FilterChangeData> change) {
    if (!change) {
        QEL_REPORT();
        return;
    }
    GxFilterValueBag& bag = *GetValueMap();
    // A rename has already been done in full by AddChangeData.
    if (bag.IsSameValue(change->oldValue, change->newValue)) {
        return;
    }
    // The new bucket must exist after AddChangeData; a missing one is reported and the pin stays
    // in its old bucket.
    const std::shared_ptr<GxFilterValue> bucket = bag.GetFV(change->newValue);
    if (!bucket) {
        QEL_REPORT();
        return;
    }
    bag.RemoveFV(change->pin, change->oldValue);
    // Writes through the stored pin-map iterator, so the map moves to the new bucket only after
    // the pin has left the old one.
    change->position->second = bucket;
}

// Queries ---------------------------------------------------------------------------------

void GxFilter::GetAttachedPins(const std::string& value, std::shared_ptr<GxPinSet> out) {
    if (!out) {
        QEL_REPORT();
        return;
    }
    // For a missing value this reports and leaves out unchanged.
    const std::shared_ptr<GxFilterValue> bucket = GetValueMap()->GetFV(value);
    if (!bucket) {
        Report(GxReports::kFilterPinsOfMissingValue);
        return;
    }
    // Takes the held set, not the shown set, so hidden pins are included.
    out->insert(bucket->GetRefPins()->begin(), bucket->GetRefPins()->end());
}

std::shared_ptr<GxPinSet> GxFilter::GetAttachedPins(const std::vector<std::string>& values) {
    auto pins = std::make_shared<GxPinSet>();
    for (const std::string& value : values) {
        GetAttachedPins(value, pins);
    }
    return pins;
}

// Ordering --------------------------------------------------------------------------------

void GxFilter::SortNewValue(std::shared_ptr<GxPin> pin) {
    // When no bag existed, this call only makes an empty one, and the pin is not filed.
    const bool hadValueMap = valueMap_ != nullptr;
    MakeValueMap();
    if (!hadValueMap) {
        return;
    }
    std::string value;
    if (!ReadValue(pin, value)) {
        return;
    }
    GxFilterValueBag& bag = *valueMap_;
    const PinFilterMap::iterator entry = pinMap_.find(pin);
    // An unknown pin has no former bucket, and formerValue equals value, so nothing is removed
    // below.
    const std::shared_ptr<GxFilterValue> former = entry == pinMap_.end() ? nullptr : entry->second;
    const std::string formerValue = former ? former->GetName() : value;
    // The bucket keeps the pins it already holds: only its place in the sequence changes.
    const std::shared_ptr<GxFilterValue> bucket =
        JoinBucket(pin, former, value, bag.get<name>().upper_bound(value));
    // The pin leaves its former bucket only when that bucket is a different one; for the same
    // value, it stays.
    if (!bag.IsSameValue(formerValue, value)) {
        bag.RemoveFV(pin, formerValue);
    }
    pinMap_.Set(pin, bucket);
    const GxFilterValueBag::NameIndex& byName = bag.get<name>();
    // The bucket is moved in the display order to just before the next value by name, or to the
    // end if it is last. For example, with the sequence "a","c","d" and new value "b", "b" goes
    // before "c". Sync then renumbers.
    const GxFilterValueBag::name_iterator self = bag.Find(value);
    const GxFilterValueBag::name_iterator next = std::next(self);
    bag.Relocate(next == byName.end() ? bag.end_by_order() : bag.project<order>(next),
                 bag.project<order>(self));
    bag.Sync();
}

int GxFilter::GetSortOrder(const std::string& value) const {
    // Returns -1 (reported) when there is no bag or no bucket. An unnumbered bucket is reported
    // but its -1 is still returned.
    const std::shared_ptr<GxFilterValue> bucket =
        valueMap_ ? valueMap_->GetFV(value) : std::shared_ptr<GxFilterValue>();
    if (!bucket) {
        Report(GxReports::kFilterOrderOfMissingValue);
        return -1;
    }
    if (bucket->GetOrder() == -1) {
        Report(GxReports::kFilterOrderOfUnnumbered);
    }
    return bucket->GetOrder();
}

int GxFilter::GetFilterOrder() const {
    const std::shared_ptr<GxField> field = GetField();
    // -1 both when the field is gone and when its order is -1.
    return field ? field->GetOrder() : -1;
}

bool GxFilter::SetPinOrder(GxPinSortValue& key, const std::string& value,
                           const std::string& collapseKey) {
    const int slot = GetFilterOrder();
    // -1 is checked first so that it gets its own report. Any other value outside [0, kSlots) is a
    // reported bad slot; both cases return true.
    if (slot == -1) {
        Report(GxReports::kFilterWithoutOrder);
        return true;
    }
    if (slot < 0 || slot >= GxPinSortValue::kSlots) {
        QEL_REPORT();
        return true;
    }
    // A slot already filled is kept, and the pin counts as not collapsed.
    if (key.orders[slot] != -1) {
        return true;
    }
    MakeValueMap();
    // For example, slot 2 with a bucket numbered 5 sets orders[2] to 5, then returns false if
    // collapseKey is collapsed.
    key.orders[slot] = GetSortOrder(value);
    return !IsCollapsed(collapseKey);
}

// Collapse and state ----------------------------------------------------------------------

void GxFilter::CollapseAll(const std::string& path) {
    // For example, path "top" gives keys "top:a", "top:b" and so on. An empty path gives ":a",
    // which is the form IsCollapsed reads as collapsed everywhere.
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != ':') {
        prefix += ':';
    }
    for (const std::shared_ptr<GxFilterValue>& value : GetValueMap()->get<name>()) {
        collapsed_.insert(prefix + value->GetName());
    }
}

std::string::size_type GxFilter::ValueColon(const std::string& key) const {
    // Values may hold colons themselves (slices, ports): the value starts after the first colon
    // whose remainder names a bucket of this filter. A key of a value that has no bucket (any
    // more) splits at its last colon.
    if (valueMap_) {
        // Scanning from the left tries the longest remainder first. For example, "top:x:y" with a
        // bucket "x:y" returns 3. Without such a bucket, rfind gives 5, and the value is "y".
        for (std::string::size_type colon = key.find(':'); colon != std::string::npos;
             colon = key.find(':', colon + 1)) {
            if (valueMap_->GetFV(key.substr(colon + 1))) {
                return colon;
            }
        }
    }
    return key.rfind(':');
}

void GxFilter::SetCollapsed(const std::string& key, bool collapsed) {
    if (collapsed) {
        collapsed_.insert(key);
        return;
    }
    collapsed_.erase(key);
    const std::string::size_type colon = ValueColon(key);
    if (colon != std::string::npos) {
        // key.substr(colon) keeps the colon, so ":value" is the key that collapses the value at
        // every path.
        collapsed_.erase(key.substr(colon));
    }
}

bool GxFilter::IsCollapsed(const std::string& key) const {
    // Shortcut: with nothing collapsed, no colon search is needed.
    if (collapsed_.empty()) {
        return false;
    }
    if (collapsed_.count(key) != 0) {
        return true;
    }
    const std::string::size_type colon = ValueColon(key);
    return colon != std::string::npos && collapsed_.count(key.substr(colon)) != 0;
}

GxFilter::FilterState GxFilter::GetFilterState() {
    // No buckets means StateAllShown. The first disabled bucket decides at once, whereas a partly
    // shown bucket only lowers the state.
    FilterState state = StateAllShown;
    for (const std::shared_ptr<GxFilterValue>& value : GetValueMap()->get<name>()) {
        if (!value->IsEnabled()) {
            return StateSomeHidden;
        }
        if (value->IsPartialEnabled()) {
            state = StatePartlyShown;
        }
    }
    return state;
}

void GxFilter::Dump(std::string prefix) {
    const std::shared_ptr<GxField> field = GetField();
    // The title is "<field name>--><prefix>", with an empty name when the field is gone.
    GetValueMap()->Dump((field ? field->GetName() : std::string()) + "-->" + prefix);
}

}  // namespace Diredoz

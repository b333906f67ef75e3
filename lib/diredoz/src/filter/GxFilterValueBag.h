// The buckets of one filter, kept in value order for look-up and in display order for the
// grid, and the small function objects that change one bucket in place.
#pragma once

#include "diredoz/diredoz_export.h"
#include "filter/GxBucketRanks.h"
#include "filter/GxFieldSorter.h"
#include "filter/GxFilterValue.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Diredoz {

/// Tag of the bag's index by value text.
struct DIREDOZ_EXPORT name {};
/// Tag of the bag's display sequence.
struct DIREDOZ_EXPORT order {};
/// Tag of the bag's hashed look-up by value text.
struct DIREDOZ_EXPORT lookup {};

/// One change to one bucket, applied in place while the bucket sits in the bag: calls the
/// bucket's operation with the argument held.
template <typename Arg, void (GxFilterValue::*Change)(Arg)>
struct FVChange {
    explicit FVChange(std::decay_t<Arg> argument) : argument_(std::move(argument)) {}
    void operator()(const std::shared_ptr<GxFilterValue>& value) const {
        ((*value).*Change)(argument_);
    }

private:
    std::decay_t<Arg> argument_;  // what the bucket is given
};

using FVAddPin = FVChange<const std::shared_ptr<GxPin>&, &GxFilterValue::AddPin>;
using FVShowPin = FVChange<const std::shared_ptr<GxPin>&, &GxFilterValue::ShowPin>;
using FVHidePin = FVChange<const std::shared_ptr<GxPin>&, &GxFilterValue::HidePin>;
using FVRemovePin = FVChange<const std::shared_ptr<GxPin>&, &GxFilterValue::RemovePin>;
/// Renames a bucket; the value index re-positions it.
using FVChangeName = FVChange<const std::string&, &GxFilterValue::SetName>;
using FVChangeOrder = FVChange<int, &GxFilterValue::SetOrder>;

/// The views of a filter's buckets: a unique index by value text, compared by the field
/// kind's rule, the display sequence, and a hashed look-up under the same rule.
using GxFilterValueContainer = boost::multi_index_container<
    std::shared_ptr<GxFilterValue>,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<name>,
            boost::multi_index::const_mem_fun<GxFilterValue, const std::string&,
                                              &GxFilterValue::GetName>,
            GxFieldMapSort>,
        boost::multi_index::sequenced<boost::multi_index::tag<order>>,
        boost::multi_index::hashed_unique<
            boost::multi_index::tag<lookup>,
            boost::multi_index::const_mem_fun<GxFilterValue, const std::string&,
                                              &GxFilterValue::GetName>,
            GxFieldMapHash, GxFieldMapSame>>>;

/// The buckets of one filter: one per distinct value, kept in value order for look-up and in
/// display order for the grid. A bucket lives while it has at least one pin. The indices are
/// read-only from outside: every edit goes through the bag, which keeps the buckets' places in
/// step with the display sequence.
class DIREDOZ_EXPORT GxFilterValueBag : private GxFilterValueContainer {
public:
    using NameIndex = GxFilterValueContainer::index<name>::type;
    using OrderIndex = GxFilterValueContainer::index<order>::type;
    using name_iterator = NameIndex::iterator;
    using order_iterator = OrderIndex::iterator;
    using GxFilterValueContainer::empty;
    using GxFilterValueContainer::size;

    /// How a descending sort treats the ends of the value order.
    enum RollDirection : std::int32_t {
        RollNone = 0,       // plain reverse
        RollKeepFirst = 1,  // the first value stays first
        RollKeepLast = 2    // the last value stays last
    };

    /// Empty, compared by the plain text rule.
    GxFilterValueBag();
    explicit GxFilterValueBag(std::shared_ptr<GxFieldSorter> sorter);
    /// Holds the source's buckets (shared, not copied) in its display order, indexed by the
    /// given rule; a bucket whose value is already held under that rule is left out.
    GxFilterValueBag(const std::shared_ptr<GxFilterValueBag>& source,
                     std::shared_ptr<GxFieldSorter> sorter);
    /// Holds the other bag's buckets (shared) in its order, with its comparator.
    GxFilterValueBag(const GxFilterValueBag& other);
    GxFilterValueBag& operator=(const GxFilterValueBag& other);
    virtual ~GxFilterValueBag();

    /// One of the bag's indices, read-only.
    template <typename Tag>
    const typename GxFilterValueContainer::index<Tag>::type& get() const {
        return GxFilterValueContainer::get<Tag>();
    }
    /// The same bucket's iterator in another index.
    template <typename Tag, typename Iterator>
    typename GxFilterValueContainer::index_iterator<Tag>::type project(Iterator position) const {
        return GxFilterValueContainer::project<Tag>(position);
    }

    /// Same as the two-argument InsertFV.
    std::shared_ptr<GxFilterValue> AddFV(const std::shared_ptr<GxPin>& pin,
                                         const std::string& value);
    /// Puts the pin into the bucket of the value; a new bucket goes into the display sequence
    /// just before its successor in value order. Returns the bucket.
    std::shared_ptr<GxFilterValue> InsertFV(const std::shared_ptr<GxPin>& pin,
                                            const std::string& value);
    /// As above, but a new bucket goes just before the bucket at position (or last, at end).
    std::shared_ptr<GxFilterValue> InsertFV(const std::shared_ptr<GxPin>& pin,
                                            const std::string& value, name_iterator position);
    /// Takes the pin out of the value's bucket; true when that dropped the bucket.
    bool RemoveFV(const std::shared_ptr<GxPin>& pin, const std::string& value);
    /// The bucket of the value, or empty.
    std::shared_ptr<GxFilterValue> GetFV(const std::string& value) const;
    /// The bucket of the value in the value index, or the index's end: a hashed look-up, with
    /// the value index asked as well when the hash finds nothing.
    name_iterator Find(const std::string& value) const;

    /// Puts the bucket into the display sequence before position (which may be the end);
    /// false, and no change, when the bag holds its value already. A bucket held by another
    /// bag is shared with it from then on.
    bool Insert(order_iterator position, const std::shared_ptr<GxFilterValue>& bucket);
    bool PushBack(const std::shared_ptr<GxFilterValue>& bucket) {
        return Insert(end_by_order(), bucket);
    }
    /// Takes the bucket out of the bag, pins and all; answers the bucket after it.
    order_iterator Erase(order_iterator position);
    /// Moves the bucket at from to just before position.
    void Relocate(order_iterator position, order_iterator from);
    /// Takes every bucket out.
    void Clear();
    /// Takes buckets given in value order into an empty bag, in that order in the display
    /// sequence as well, and numbers them; a bucket whose value the bag holds already is left
    /// out. False, and nothing taken, when the bag is not empty.
    bool FillSorted(const std::vector<std::shared_ptr<GxFilterValue>>& buckets);
    /// Indexes the buckets again under the rule (the display sequence stays); a bucket whose
    /// value has become one with an earlier bucket's leaves the bag and is answered with that
    /// bucket, in sequence order.
    std::vector<std::pair<std::shared_ptr<GxFilterValue>, std::shared_ptr<GxFilterValue>>>
    Reindex(std::shared_ptr<GxFieldSorter> sorter);

    /// Renames the bucket, keeping its place in the sequence; false (and no change) when
    /// another bucket already has that value.
    bool ChangeName(name_iterator position, const std::string& value);
    bool ChangeName(order_iterator position, const std::string& value);
    /// Sets the bucket's position number without moving it, until the next Sync or Sort.
    void ChangeOrder(name_iterator position, int number);
    void ChangeOrder(order_iterator position, int number);
    void ShowPin(name_iterator position, const std::shared_ptr<GxPin>& pin);
    void HidePin(name_iterator position, const std::shared_ptr<GxPin>& pin);

    /// Whether the two values are one bucket under this bag's rule.
    bool IsSameValue(const std::string& a, const std::string& b) const;

    /// Numbers the buckets 0, 1, 2, ... along the display sequence. Until then a bucket that
    /// came since the last Sync reads -1, one given a number by ChangeOrder reads that number,
    /// and every other bucket the number the last Sync gave it. The numbers are worked out
    /// when read, from counted blocks over the sequence: a Sync after a few buckets came or
    /// went costs about the number of blocks, not of buckets. Bags that share buckets number
    /// them all at each Sync, the last one's numbers holding.
    void Sync();
    /// Makes the next Sync lay the numbers out again from the sequence.
    void MarkOrdersStale() { rebuild_ = true; }
    /// Lays the sequence out in value order, forwards or backwards (with the roll exception)
    /// and numbers it; from then on the values compare by the given rule.
    void Sort(std::shared_ptr<GxFieldSorter> sorter, bool ascending, RollDirection roll);

    /// The buckets in value order.
    name_iterator begin() const { return get<name>().begin(); }
    name_iterator end() const { return get<name>().end(); }
    order_iterator begin_by_order() const { return get<order>().begin(); }
    order_iterator end_by_order() const { return get<order>().end(); }
    order_iterator GetOrderFromNameIter(name_iterator position) const {
        return project<order>(position);
    }
    name_iterator GetNameFromOrderIter(order_iterator position) const {
        return project<name>(position);
    }

    /// Prints the buckets in display order under the debug category "DIREDOZ".
    void Dump(const std::string& prefix) const;

    /// Rebuilds what the bag keeps incrementally and compares: every bucket is found under its
    /// own value by the look-up, the places follow the display sequence, and, unless a Sync is
    /// due, the buckets are numbered 0, 1, 2, ... along it. Answers "" when all holds, else the
    /// first difference.
    std::string Check() const;

private:
    GxFilterValueContainer& Container() { return *this; }
    /// Notes that the buckets are held by another bag too, whose Sync numbers them its way.
    void ShareBuckets() const;
    /// Whether the places follow every edit (no sharing, no rebuild due).
    bool Tracking() const { return !sharesBuckets_ && !rebuild_; }
    /// Gives a bucket just put before successor (or at the end) its place.
    void NoteInserted(order_iterator bucket, order_iterator successor);
    /// Takes the bucket's place away, leaving it the number it has now.
    void NoteErasing(const std::shared_ptr<GxFilterValue>& bucket);
    /// Lays the places out from the sequence and numbers every bucket.
    void Rebuild();

    std::unique_ptr<GxBucketRanks> ranks_;  // the buckets' places along the display sequence
    mutable bool rebuild_ = false;          // the next Sync lays the places out again
    mutable bool sharesBuckets_ = false;    // another bag holds these buckets too

    std::shared_ptr<GxFilterValue> AddNewFV(const std::shared_ptr<GxPin>& pin,
                                            const std::string& value, name_iterator position);
};

}  // namespace Diredoz

// The buckets of one filter, kept in value order for look-up and in display order for the
// grid, and the small function objects that change one bucket in place.
#pragma once

#include "diredoz/diredoz_export.h"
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
/// display order for the grid. A bucket lives while it has at least one pin.
class DIREDOZ_EXPORT GxFilterValueBag : public GxFilterValueContainer {
public:
    using NameIndex = GxFilterValueContainer::index<name>::type;
    using OrderIndex = GxFilterValueContainer::index<order>::type;
    using name_iterator = NameIndex::iterator;
    using order_iterator = OrderIndex::iterator;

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

    /// Renames the bucket, keeping its place in the sequence; false (and no change) when
    /// another bucket already has that value.
    bool ChangeName(name_iterator position, const std::string& value);
    bool ChangeName(order_iterator position, const std::string& value);
    /// Sets the bucket's position number without moving it.
    void ChangeOrder(name_iterator position, int number);
    void ChangeOrder(order_iterator position, int number);
    void ShowPin(name_iterator position, const std::shared_ptr<GxPin>& pin);
    void HidePin(name_iterator position, const std::shared_ptr<GxPin>& pin);

    /// Whether the two values are one bucket under this bag's rule.
    bool IsSameValue(const std::string& a, const std::string& b) const;

    /// Numbers the buckets 0, 1, 2, ... along the display sequence. The bag remembers the
    /// first place where a bucket came or went since its last Sync and renumbers from there:
    /// the buckets before it keep their numbers, and a bag without such changes is left as it
    /// is. ChangeOrder, edits through the container itself and buckets shared with another bag
    /// make it renumber the whole sequence.
    void Sync();
    /// Says that the sequence was edited through the container itself (insert, relocate,
    /// push_back), so that the next Sync renumbers all of it.
    void MarkOrdersStale() { stale_ = Stale::All; }
    /// Lays the sequence out in value order, forwards or backwards (with the roll exception)
    /// and numbers it; from then on the values compare by the given rule.
    void Sort(std::shared_ptr<GxFieldSorter> sorter, bool ascending, RollDirection roll);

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
    /// own value by the look-up, and, unless a Sync is due, the buckets are numbered 0, 1, 2, ...
    /// along the display sequence. Answers "" when all holds, else the first difference.
    std::string Check() const;

private:
    /// Notes that the buckets are held by another bag too, whose Sync numbers them its way.
    void ShareBuckets() const;

    /// Where the numbers stop following the sequence.
    enum class Stale { None, From, All };
    /// Notes a new bucket just placed before successor (or at the end).
    void NoteInserted(order_iterator bucket, order_iterator successor);
    /// Notes that the bucket is about to leave the sequence.
    void NoteErasing(order_iterator bucket);

    mutable Stale stale_ = Stale::All;    // whether and from where Sync must renumber
    order_iterator staleFrom_{};          // with From: the first bucket to renumber
    int staleNumber_ = 0;                 // with From: the number it gets
    mutable bool sharesBuckets_ = false;  // another bag holds these buckets too

    std::shared_ptr<GxFilterValue> AddNewFV(const std::shared_ptr<GxPin>& pin,
                                            const std::string& value, name_iterator position);
};

}  // namespace Diredoz

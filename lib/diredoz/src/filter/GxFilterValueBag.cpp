// The buckets of one filter: insertion next to the value-order successor, removal of emptied
// buckets, renaming in place, renumbering and the sorted layouts of the display sequence.
#include "filter/GxFilterValueBag.h"
#include "GxReports.h"

#include "model/GxPinSet.h"

#include "QelAssert.h"
#include "SysPrint.h"

#include <iterator>

namespace Diredoz {

namespace {
/// Applies a change that leaves the bucket's name alone straight to the bucket: the indices
/// need no re-check, which keeps adding a pin and renumbering free of comparisons.
template <typename Iterator, typename Change>
void ApplyInPlace(Iterator position, const Change& change) {
    change(*position);
}
}  // namespace

namespace {

GxFilterValueContainer::ctor_args_list ArgsFor(std::shared_ptr<GxFieldSorter> sorter) {
    GxFilterValueContainer::ctor_args_list args;
    args.get_head() = GxFilterValueBag::NameIndex::ctor_args(
        GxFilterValueContainer::key_from_value(), GxFieldMapSort(sorter));
    boost::get<2>(args) = GxFilterValueContainer::index<lookup>::type::ctor_args(
        0, GxFilterValueContainer::index<lookup>::type::key_from_value(), GxFieldMapHash(sorter),
        GxFieldMapSame(sorter));
    return args;
}

}  // namespace

GxFilterValueBag::GxFilterValueBag() : GxFilterValueBag(std::make_shared<GxFieldSorter>()) {}

GxFilterValueBag::GxFilterValueBag(std::shared_ptr<GxFieldSorter> sorter)
    : GxFilterValueContainer(ArgsFor(std::move(sorter))) {}

GxFilterValueBag::GxFilterValueBag(const std::shared_ptr<GxFilterValueBag>& source,
                                   std::shared_ptr<GxFieldSorter> sorter)
    : GxFilterValueBag(std::move(sorter)) {
    if (!source) {
        QEL_REPORT();
        return;
    }
    OrderIndex& sequence = get<order>();
    for (const std::shared_ptr<GxFilterValue>& value : source->get<order>()) {
        sequence.push_back(value);
    }
    ShareBuckets();
    source->ShareBuckets();
}

GxFilterValueBag::GxFilterValueBag(const GxFilterValueBag& other) : GxFilterValueContainer(other) {
    ShareBuckets();
    other.ShareBuckets();
}

GxFilterValueBag& GxFilterValueBag::operator=(const GxFilterValueBag& other) {
    if (this != &other) {
        GxFilterValueContainer::operator=(other);
        ShareBuckets();
        other.ShareBuckets();
    }
    return *this;
}

GxFilterValueBag::~GxFilterValueBag() = default;

void GxFilterValueBag::ShareBuckets() const {
    if (!empty()) {
        sharesBuckets_ = true;
    }
    stale_ = Stale::All;
}

void GxFilterValueBag::NoteInserted(order_iterator bucket, order_iterator successor) {
    const bool atEnd = successor == get<order>().end();
    switch (stale_) {
    case Stale::All:
        return;
    case Stale::None:
        // In step: the successor's number is the new bucket's place.
        stale_ = Stale::From;
        staleFrom_ = bucket;
        staleNumber_ = atEnd ? static_cast<int>(size()) - 1 : (*successor)->GetOrder();
        return;
    case Stale::From:
        // Buckets before the first change still hold their places as numbers, and every
        // bucket at or after it either is new (-1) or holds a number of at least staleNumber_.
        if (successor == staleFrom_) {
            staleFrom_ = bucket;
        } else if (!atEnd && (*successor)->GetOrder() >= 0 &&
                   (*successor)->GetOrder() < staleNumber_) {
            staleFrom_ = bucket;
            staleNumber_ = (*successor)->GetOrder();
        }
        return;
    }
}

void GxFilterValueBag::NoteErasing(order_iterator bucket) {
    switch (stale_) {
    case Stale::All:
        return;
    case Stale::None:
        stale_ = Stale::From;
        staleFrom_ = std::next(bucket);
        staleNumber_ = (*bucket)->GetOrder();
        return;
    case Stale::From:
        if (bucket == staleFrom_) {
            staleFrom_ = std::next(bucket);
        } else if ((*bucket)->GetOrder() >= 0 && (*bucket)->GetOrder() < staleNumber_) {
            staleFrom_ = std::next(bucket);
            staleNumber_ = (*bucket)->GetOrder();
        }
        return;
    }
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::AddFV(const std::shared_ptr<GxPin>& pin,
                                                       const std::string& value) {
    return InsertFV(pin, value);
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::InsertFV(const std::shared_ptr<GxPin>& pin,
                                                          const std::string& value) {
    const auto& hashed = get<lookup>();
    const auto hit = hashed.find(value);
    if (hit != hashed.end()) {
        ApplyInPlace(hit, FVAddPin(pin));
        return *hit;
    }
    // Not hashed alike: the value index has the last word, and its successor is where a new
    // bucket goes.
    NameIndex& byName = get<name>();
    const name_iterator successor = byName.upper_bound(value);
    if (successor != byName.begin()) {
        const name_iterator previous = std::prev(successor);
        if (!byName.key_comp()((*previous)->GetName(), value)) {
            ApplyInPlace(previous, FVAddPin(pin));
            return *previous;
        }
    }
    return AddNewFV(pin, value, successor);
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::InsertFV(const std::shared_ptr<GxPin>& pin,
                                                          const std::string& value,
                                                          name_iterator position) {
    const name_iterator found = Find(value);
    if (found != get<name>().end()) {
        ApplyInPlace(found, FVAddPin(pin));
        return *found;
    }
    return AddNewFV(pin, value, position);
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::AddNewFV(const std::shared_ptr<GxPin>& pin,
                                                          const std::string& value,
                                                          name_iterator position) {
    auto bucket = std::make_shared<GxFilterValue>(value);
    bucket->AddPin(pin);
    NameIndex& byName = get<name>();
    OrderIndex& sequence = get<order>();
    const order_iterator before =
        position == byName.end() ? sequence.end() : project<order>(position);
    // Inserted through the value index with the position as a hint (it is the value-order
    // successor when the caller has no other place in mind, which spares a second search),
    // then moved to its place in the display sequence.
    const name_iterator placed = byName.insert(position, bucket);
    if (*placed != bucket) {
        return bucket;
    }
    const order_iterator inSequence = project<order>(placed);
    sequence.relocate(before, inSequence);
    NoteInserted(inSequence, before);
    return bucket;
}

bool GxFilterValueBag::RemoveFV(const std::shared_ptr<GxPin>& pin, const std::string& value) {
    NameIndex& byName = get<name>();
    const name_iterator found = Find(value);
    if (found == byName.end()) {
        Report(GxReports::kBagRemoveFromMissingValue);
        return false;
    }
    ApplyInPlace(found, FVRemovePin(pin));
    if (!(*found)->GetRefPins()->empty()) {
        return false;
    }
    NoteErasing(project<order>(found));
    byName.erase(found);
    return true;
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::GetFV(const std::string& value) const {
    const name_iterator found = Find(value);
    return found == get<name>().end() ? std::shared_ptr<GxFilterValue>() : *found;
}

GxFilterValueBag::name_iterator GxFilterValueBag::Find(const std::string& value) const {
    const auto& hashed = get<lookup>();
    const auto found = hashed.find(value);
    if (found != hashed.end()) {
        return project<name>(found);
    }
    return get<name>().find(value);
}

bool GxFilterValueBag::ChangeName(name_iterator position, const std::string& value) {
    NameIndex& byName = get<name>();
    if (position == byName.end()) {
        QEL_REPORT();
        return false;
    }
    const name_iterator found = Find(value);
    if (found != byName.end() && found != position) {
        return false;
    }
    return byName.modify(position, FVChangeName(value));
}

bool GxFilterValueBag::ChangeName(order_iterator position, const std::string& value) {
    return ChangeName(project<name>(position), value);
}

void GxFilterValueBag::ChangeOrder(name_iterator position, int number) {
    ChangeOrder(project<order>(position), number);
}

void GxFilterValueBag::ChangeOrder(order_iterator position, int number) {
    OrderIndex& sequence = get<order>();
    if (position == sequence.end()) {
        QEL_REPORT();
        return;
    }
    ApplyInPlace(position, FVChangeOrder(number));
    stale_ = Stale::All;
}

void GxFilterValueBag::ShowPin(name_iterator position, const std::shared_ptr<GxPin>& pin) {
    if (position == get<name>().end()) {
        QEL_REPORT();
        return;
    }
    ApplyInPlace(position, FVShowPin(pin));
}

void GxFilterValueBag::HidePin(name_iterator position, const std::shared_ptr<GxPin>& pin) {
    if (position == get<name>().end()) {
        QEL_REPORT();
        return;
    }
    ApplyInPlace(position, FVHidePin(pin));
}

bool GxFilterValueBag::IsSameValue(const std::string& a, const std::string& b) const {
    const GxFieldMapSort& before = get<name>().key_comp();
    return !before(a, b) && !before(b, a);
}

void GxFilterValueBag::Sync() {
    OrderIndex& sequence = get<order>();
    order_iterator it = sequence.begin();
    int number = 0;
    if (!sharesBuckets_) {
        if (stale_ == Stale::None) {
            return;
        }
        if (stale_ == Stale::From) {
            it = staleFrom_;
            number = staleNumber_;
        }
    }
    for (; it != sequence.end(); ++it) {
        ApplyInPlace(it, FVChangeOrder(number++));
    }
    stale_ = Stale::None;
}

void GxFilterValueBag::Sort(std::shared_ptr<GxFieldSorter> sorter, bool ascending,
                            RollDirection roll) {
    if (size() < 2) {
        return;
    }
    GxFilterValueBag sorted(std::move(sorter));
    OrderIndex& target = sorted.get<order>();
    const NameIndex& byName = get<name>();
    if (ascending) {
        for (const std::shared_ptr<GxFilterValue>& value : byName) {
            target.push_back(value);
        }
    } else {
        // Walk the value order, building the sequence backwards; a kept end is set aside and
        // put back at its own end afterwards.
        name_iterator first = byName.begin();
        name_iterator last = byName.end();
        const bool keepFirst = roll == RollKeepFirst;
        const bool keepLast = roll == RollKeepLast;
        if (keepFirst) {
            ++first;
        }
        if (keepLast) {
            --last;
        }
        for (name_iterator it = first; it != last; ++it) {
            target.push_front(*it);
        }
        if (keepFirst) {
            target.push_front(*byName.begin());
        }
        if (keepLast) {
            target.push_back(*last);
        }
    }
    if (sorted.size() != size()) {
        // The new rule takes two values for one; keep every bucket rather than lose some.
        QEL_REPORT();
        return;
    }
    sorted.Sync();
    GxFilterValueContainer::swap(sorted);
    stale_ = Stale::None;
}

std::string GxFilterValueBag::Check() const {
    for (const std::shared_ptr<GxFilterValue>& bucket : get<name>()) {
        if (!bucket) {
            return "an empty bucket pointer in the value index";
        }
        if (GetFV(bucket->GetName()) != bucket) {
            return "the look-up of \"" + bucket->GetName() + "\" does not find its bucket";
        }
    }
    if (stale_ == Stale::None && !sharesBuckets_) {
        int expected = 0;
        for (auto it = begin_by_order(); it != end_by_order(); ++it, ++expected) {
            if ((*it)->GetOrder() != expected) {
                return "bucket \"" + (*it)->GetName() + "\" at place " + std::to_string(expected) +
                       " has order " + std::to_string((*it)->GetOrder());
            }
        }
    }
    return std::string();
}

void GxFilterValueBag::Dump(const std::string& prefix) const {
    SysFilteredDebugPrintf("DIREDOZ", "Filter Values--> " + prefix);
    for (const std::shared_ptr<GxFilterValue>& value : get<order>()) {
        value->Dump();
    }
    SysFilteredDebugPrintf("DIREDOZ", std::string(34, '=') + "\n\n");
}

}  // namespace Diredoz

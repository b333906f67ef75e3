// The buckets of one filter: insertion next to the value-order successor, removal of emptied
// buckets, renaming in place, renumbering and the sorted layouts of the display sequence.
#include "filter/GxFilterValueBag.h"
#include "GxReports.h"

#include "model/GxPinSet.h"

#include "QelAssert.h"
#include "SysPrint.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace Diredoz {

namespace {
/// Applies a change that leaves the bucket's name alone straight to the bucket: the indices
/// need no re-check, which keeps adding a pin and renumbering free of comparisons.
template <typename Iterator, typename Change>
void ApplyInPlace(Iterator position, const Change& change) {
    // The bucket is changed through the pointer the index holds, without modify; the change must
    // leave the name alone, since both keyed indices sort or hash by it.
    change(*position);
}
}  // namespace

namespace {

// One rule drives both keyed indices: the value index sorts with it, and the hashed look-up (the
// third index, initial bucket count 0) hashes and compares with it.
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

// Places and their counted blocks ----------------------------------------------------------

namespace {

// Appending fills a block to 64 places; insertions before a successor can grow it, and past 128
// SplitIfLong halves it.
constexpr std::size_t kBlockPlaces = 64;  // a block is split in two beyond twice this

std::uint64_t NextEpoch() {
    // One counter for the whole process, so two ranks objects never share an epoch and a number
    // stamped by one bag never reads as current in another.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

GxBucketRanks::GxBucketRanks() : epoch_(NextEpoch()) {}

GxBucketRanks::~GxBucketRanks() {
    Release();
}

int GxBucketRanks::Rank(const GxBucketPlace& place) const {
    // A place not yet counted by Renumber, or one of other ranks, has no rank.
    if (!place.counted || place.ranks != this || place.block == nullptr) {
        return -1;
    }
    const GxRankBlock& block = *place.block;
    // e.g. before_ 128 for the block, and four counted places ahead of index 5 (one not yet
    // counted): rank 132.
    std::uint32_t rank = before_[block.id];
    for (std::uint32_t i = 0; i < place.index; ++i) {
        rank += block.places[i]->counted ? 1U : 0U;
    }
    return static_cast<int>(rank);
}

GxBucketPlace* GxBucketRanks::Insert(GxFilterValue& bucket, const GxBucketPlace* successor) {
    auto made = std::make_unique<GxBucketPlace>();
    GxBucketPlace* place = made.get();
    place->ranks = this;
    place->bucket = &bucket;
    GxRankBlock* block = nullptr;
    std::uint32_t index = 0;
    // The new place takes the successor's index, moving the successor and those after it up one.
    if (successor != nullptr && successor->ranks == this && successor->block != nullptr) {
        block = successor->block;
        index = successor->index;
    } else {
        // Without a successor it goes last, opening a block when the last one has 64 places; that
        // block starts after the last one's counted places.
        if (blocks_.empty() || blocks_.back()->places.size() >= kBlockPlaces) {
            auto added = std::make_unique<GxRankBlock>();
            added->id = static_cast<std::uint32_t>(blocks_.size());
            before_.push_back(blocks_.empty() ? 0U : before_.back() + blocks_.back()->counted);
            counts_.push_back(0);
            blocks_.push_back(std::move(added));
        }
        block = blocks_.back().get();
        index = static_cast<std::uint32_t>(block->places.size());
    }
    block->places.insert(block->places.begin() + index, std::move(made));
    place->block = block;
    for (std::size_t i = index; i < block->places.size(); ++i) {
        block->places[i]->index = static_cast<std::uint32_t>(i);
    }
    // Uncounted until Renumber, so the others' ranks do not move yet.
    place->pending = true;
    pending_.push_back(place);
    SplitIfLong(*block);
    return place;
}

void GxBucketRanks::SplitIfLong(GxRankBlock& block) {
    // e.g. 129 places: 64 stay, 65 move to a new block right after, taking their counts; Reindex
    // renumbers the ids and sums.
    if (block.places.size() <= 2 * kBlockPlaces) {
        return;
    }
    auto tail = std::make_unique<GxRankBlock>();
    const std::size_t half = block.places.size() / 2;
    tail->places.assign(
        std::make_move_iterator(block.places.begin() + static_cast<std::ptrdiff_t>(half)),
        std::make_move_iterator(block.places.end()));
    block.places.resize(half);
    for (std::size_t i = 0; i < tail->places.size(); ++i) {
        GxBucketPlace& moved = *tail->places[i];
        moved.block = tail.get();
        moved.index = static_cast<std::uint32_t>(i);
        if (moved.counted) {
            --block.counted;
            ++tail->counted;
        }
    }
    blocks_.insert(blocks_.begin() + block.id + 1, std::move(tail));
    Reindex();
}

void GxBucketRanks::Leave(GxBucketPlace* place) {
    if (place == nullptr || place->ranks != this) {
        return;
    }
    // The place keeps its slot and count, so the others' ranks hold until Renumber removes it; a
    // place already queued is not queued twice.
    place->bucket = nullptr;
    if (!place->pending) {
        place->pending = true;
        pending_.push_back(place);
    }
}

void GxBucketRanks::Renumber() {
    // Nothing queued and given_ clear: the epoch stays, and so does every cached number.
    if (pending_.empty() && !given_) {
        return;
    }
    bool emptied = false;
    std::size_t first = blocks_.size();  // the first block whose count changed
    // Each place is pending once; a left place is freed here, after its last use.
    for (GxBucketPlace* place : pending_) {
        place->pending = false;
        GxRankBlock& block = *place->block;
        if (place->bucket != nullptr) {
            if (!place->counted) {
                place->counted = true;
                ++block.counted;
                ++counts_[block.id];
                first = std::min<std::size_t>(first, block.id);
            }
            continue;
        }
        // A left place: uncounted if it was counted, then erased, the places after it shifting
        // down one index.
        if (place->counted) {
            --block.counted;
            --counts_[block.id];
            first = std::min<std::size_t>(first, block.id);
        }
        const std::uint32_t index = place->index;
        block.places.erase(block.places.begin() + index);
        for (std::size_t i = index; i < block.places.size(); ++i) {
            block.places[i]->index = static_cast<std::uint32_t>(i);
        }
        emptied = emptied || block.places.empty();
    }
    pending_.clear();
    // Dropping an emptied block shifts the ids, so every sum is redone.
    if (emptied) {
        blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(),
                                     [](const std::unique_ptr<GxRankBlock>& block) {
                                         return block->places.empty();
                                     }),
                      blocks_.end());
        Reindex();
    } else {
        // The blocks stay as they are: only the sums after the first changed one move, and
        // they are worked out from the flat counts without visiting the blocks.
        for (std::size_t i = first + 1; i < blocks_.size(); ++i) {
            // e.g. before_ [0, 64, 128], counts [64, 64, 64], one place newly counted in block 1:
            // before_[2] becomes 64 + 65 = 129.
            before_[i] = before_[i - 1] + counts_[i - 1];
        }
    }
    given_ = false;
    // A new epoch sends every bucket's next GetOrder to Rank, numbers given by SetOrder included.
    epoch_ = NextEpoch();
}

void GxBucketRanks::Reindex() {
    before_.resize(blocks_.size());
    counts_.resize(blocks_.size());
    std::uint32_t counted = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i]->id = static_cast<std::uint32_t>(i);
        before_[i] = counted;
        counts_[i] = blocks_[i]->counted;
        counted += blocks_[i]->counted;
    }
}

void GxBucketRanks::Release() {
    int number = 0;
    for (const std::unique_ptr<GxRankBlock>& block : blocks_) {
        for (const std::unique_ptr<GxBucketPlace>& place : block->places) {
            GxFilterValue* bucket = place->bucket;
            if (bucket != nullptr && bucket->place_ == place.get()) {
                // A number current for this epoch is kept; the others get the rank counted along
                // the walk, or -1 for a place never counted.
                if (bucket->epoch_ != epoch_) {
                    bucket->order_ = place->counted ? number : -1;
                }
                // Unhooked, the bucket answers GetOrder from order_ alone.
                bucket->place_ = nullptr;
            }
            number += place->counted ? 1 : 0;
        }
    }
    blocks_.clear();
    before_.clear();
    counts_.clear();
    pending_.clear();
}

void GxBucketRanks::Clear() {
    Release();
    given_ = false;
    shared_ = false;
    epoch_ = NextEpoch();
}

void GxBucketRanks::Rebuild(const std::vector<GxFilterValue*>& sequence) {
    // One epoch stamps every number below, so each order_ holds without Rank until the next
    // change.
    const std::uint64_t epoch = NextEpoch();
    std::vector<std::unique_ptr<GxRankBlock>> blocks;
    blocks.reserve(sequence.size() / kBlockPlaces + 1);
    int number = 0;
    for (GxFilterValue* bucket : sequence) {
        if (blocks.empty() || blocks.back()->places.size() >= kBlockPlaces) {
            blocks.push_back(std::make_unique<GxRankBlock>());
            blocks.back()->places.reserve(kBlockPlaces);
        }
        GxRankBlock& block = *blocks.back();
        std::unique_ptr<GxBucketPlace> place;
        if (Holds(bucket->place_)) {
            // Its own place, taken over from the old blocks.
            GxBucketPlace* own = bucket->place_;
            // Moved out, leaving an empty pointer the clean-up below skips; no index in the old
            // blocks shifts.
            place = std::move(own->block->places[own->index]);
        } else {
            if (bucket->place_ != nullptr) {
                // Placed by another bag as well: that bag's places no longer tell its sequence.
                bucket->place_->ranks->shared_ = true;
                bucket->place_->bucket = nullptr;
            }
            place = std::make_unique<GxBucketPlace>();
            place->ranks = this;
            place->bucket = bucket;
            bucket->place_ = place.get();
        }
        place->block = &block;
        place->index = static_cast<std::uint32_t>(block.places.size());
        // Counted at once and not pending: Renumber has nothing of these to do.
        place->counted = true;
        place->pending = false;
        ++block.counted;
        block.places.push_back(std::move(place));
        bucket->order_ = number++;
        bucket->epoch_ = epoch;
    }
    // What is left in the old blocks (places whose buckets left the bag) goes with them.
    for (const std::unique_ptr<GxRankBlock>& old : blocks_) {
        for (const std::unique_ptr<GxBucketPlace>& place : old->places) {
            // Only a bucket still pointing at its old place is unhooked; it keeps the number it
            // last had.
            if (place && place->bucket != nullptr && place->bucket->place_ == place.get()) {
                place->bucket->place_ = nullptr;
            }
        }
    }
    blocks_ = std::move(blocks);
    pending_.clear();
    given_ = false;
    shared_ = false;
    epoch_ = epoch;
    Reindex();
}

std::vector<const GxFilterValue*> GxBucketRanks::Sequence() const {
    // Left places are skipped: the bag's sequence as the ranks see it, for Check.
    std::vector<const GxFilterValue*> buckets;
    for (const std::unique_ptr<GxRankBlock>& block : blocks_) {
        for (const std::unique_ptr<GxBucketPlace>& place : block->places) {
            if (place->bucket != nullptr) {
                buckets.push_back(place->bucket);
            }
        }
    }
    return buckets;
}

// The bag ------------------------------------------------------------------------------------

GxFilterValueBag::GxFilterValueBag() : GxFilterValueBag(std::make_shared<GxFieldSorter>()) {}

// Each bag has its own ranks; places come from NoteInserted or Rebuild.
GxFilterValueBag::GxFilterValueBag(std::shared_ptr<GxFieldSorter> sorter)
    : GxFilterValueContainer(ArgsFor(std::move(sorter))),
      ranks_(std::make_unique<GxBucketRanks>()) {}

GxFilterValueBag::GxFilterValueBag(const std::shared_ptr<GxFilterValueBag>& source,
                                   std::shared_ptr<GxFieldSorter> sorter)
    : GxFilterValueBag(std::move(sorter)) {
    if (!source) {
        QEL_REPORT();
        return;
    }
    OrderIndex& sequence = Container().get<order>();
    // The source's display order is kept, not the new rule's value order.
    for (const std::shared_ptr<GxFilterValue>& value : source->get<order>()) {
        sequence.push_back(value);
    }
    // Both bags now hold the same bucket objects, each with room for one place, so both are marked
    // as sharing and as needing a fresh layout.
    ShareBuckets();
    source->ShareBuckets();
}

GxFilterValueBag::GxFilterValueBag(const GxFilterValueBag& other)
    : GxFilterValueContainer(other), ranks_(std::make_unique<GxBucketRanks>()) {
    ShareBuckets();
    other.ShareBuckets();
}

GxFilterValueBag& GxFilterValueBag::operator=(const GxFilterValueBag& other) {
    if (this != &other) {
        // First, so the buckets this bag drops get their last numbers and lose their places while
        // the bag still holds them.
        ranks_->Clear();
        GxFilterValueContainer::operator=(other);
        ShareBuckets();
        other.ShareBuckets();
    }
    return *this;
}

GxFilterValueBag::~GxFilterValueBag() = default;

void GxFilterValueBag::ShareBuckets() const {
    // An empty bag shares nothing but still needs laying out; the flags are mutable, so a const
    // source is marked too.
    if (!empty()) {
        sharesBuckets_ = true;
    }
    rebuild_ = true;
}

void GxFilterValueBag::NoteInserted(order_iterator bucket, order_iterator successor) {
    if (ranks_->Shared()) {
        sharesBuckets_ = true;
    }
    if (!Tracking()) {
        return;
    }
    // Past a few blocks' worth of new places laying them all out again is cheaper.
    if (ranks_->Pending() > 4 * kBlockPlaces && ranks_->Pending() * 8 > size()) {
        // e.g. 1000 buckets with 300 places pending: 300 > 256 and 2400 > 1000, so one Rebuild
        // beats more single insertions.
        rebuild_ = true;
        return;
    }
    GxFilterValue& value = **bucket;
    const GxBucketPlace* next = nullptr;
    if (successor != get<order>().end()) {
        next = (*successor)->place_;
        // A successor without a place here gives no spot to insert before.
        if (!ranks_->Holds(next)) {
            rebuild_ = true;
            return;
        }
    }
    if (value.place_ != nullptr) {
        // Placed by another bag: the two bags share the bucket from now on.
        ShareBuckets();
        return;
    }
    // The bucket keeps the number it reads now (-1 for a new one) until the next Sync.
    const int number = value.GetOrder();
    value.place_ = ranks_->Insert(value, next);
    // Insert left the place uncounted; stamping the current epoch keeps GetOrder from asking Rank,
    // which would give -1.
    value.order_ = number;
    value.epoch_ = ranks_->Epoch();
}

void GxFilterValueBag::NoteErasing(const std::shared_ptr<GxFilterValue>& bucket) {
    GxFilterValue& value = *bucket;
    // Only a bucket placed by these ranks has anything to undo.
    if (!ranks_->Holds(value.place_)) {
        return;
    }
    // Read before unhooking, so a bucket out of the bag still answers with its last place; that
    // place stays counted until Renumber.
    const int number = value.GetOrder();
    ranks_->Leave(value.place_);
    value.place_ = nullptr;
    value.order_ = number;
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
    const NameIndex& byName = get<name>();
    // e.g. held a and c, value b: upper_bound names c, a sorts before b, so a new bucket goes
    // before c; for value c the previous one is c itself and gains the pin.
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
    // A value already held, under the rule, wins over the position: that bucket gains the pin.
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
    NameIndex& byName = Container().get<name>();
    OrderIndex& sequence = Container().get<order>();
    // Worked out before the insert: the bucket the position names, seen in the display sequence,
    // or the end.
    const order_iterator before =
        position == byName.end() ? sequence.end() : project<order>(position);
    // Inserted through the value index with the position as a hint (it is the value-order
    // successor when the caller has no other place in mind, which spares a second search),
    // then moved to its place in the display sequence.
    const name_iterator placed = byName.insert(position, bucket);
    // The indices kept a bucket of equal value already there: the new one stays out of the bag and
    // no place is made.
    if (*placed != bucket) {
        return bucket;
    }
    const order_iterator inSequence = project<order>(placed);
    // Inserting through the value index appends to the display sequence, hence the move;
    // NoteInserted then places it before the same successor.
    sequence.relocate(before, inSequence);
    NoteInserted(inSequence, before);
    return bucket;
}

bool GxFilterValueBag::RemoveFV(const std::shared_ptr<GxPin>& pin, const std::string& value) {
    NameIndex& byName = Container().get<name>();
    const name_iterator found = Find(value);
    if (found == byName.end()) {
        Report(GxReports::kBagRemoveFromMissingValue);
        return false;
    }
    ApplyInPlace(found, FVRemovePin(pin));
    // The bucket goes only when its last pin has gone, the one case that returns true.
    if (!(*found)->GetRefPins()->empty()) {
        return false;
    }
    // Before the erase, while the bucket still reads its number.
    NoteErasing(*found);
    byName.erase(found);
    return true;
}

bool GxFilterValueBag::Insert(order_iterator position,
                              const std::shared_ptr<GxFilterValue>& bucket) {
    if (!bucket) {
        QEL_REPORT();
        return false;
    }
    const auto placed = Container().get<order>().insert(position, bucket);
    // A refused bucket leaves the bag and its ranks as they were.
    if (!placed.second) {
        return false;
    }
    NoteInserted(placed.first, position);
    return true;
}

GxFilterValueBag::order_iterator GxFilterValueBag::Erase(order_iterator position) {
    OrderIndex& sequence = Container().get<order>();
    if (position == sequence.end()) {
        QEL_REPORT();
        return position;
    }
    NoteErasing(*position);
    return sequence.erase(position);
}

void GxFilterValueBag::Relocate(order_iterator position, order_iterator from) {
    OrderIndex& sequence = Container().get<order>();
    if (from == sequence.end()) {
        QEL_REPORT();
        return;
    }
    // Already in place: in A B C, moving B before C or before B changes nothing.
    if (position == from || std::next(from) == position) {
        return;
    }
    // Leaving and re-entering gives the bucket a place before its new successor.
    NoteErasing(*from);
    sequence.relocate(position, from);
    NoteInserted(from, position);
}

void GxFilterValueBag::Clear() {
    // First, so every bucket still held gets its last number and loses its place.
    ranks_->Clear();
    Container().clear();
    rebuild_ = false;
}

bool GxFilterValueBag::FillSorted(const std::vector<std::shared_ptr<GxFilterValue>>& buckets) {
    // Only an empty bag is filled; each bucket goes in with end() as its hint, which suits
    // ascending value order, and lands last in the display sequence.
    if (!empty()) {
        QEL_REPORT();
        return false;
    }
    NameIndex& byName = Container().get<name>();
    for (const std::shared_ptr<GxFilterValue>& bucket : buckets) {
        if (bucket) {
            byName.insert(byName.end(), bucket);
        }
    }
    Rebuild();
    return true;
}

std::vector<std::pair<std::shared_ptr<GxFilterValue>, std::shared_ptr<GxFilterValue>>>
GxFilterValueBag::Reindex(std::shared_ptr<GxFieldSorter> sorter) {
    GxFilterValueContainer rebuilt(ArgsFor(std::move(sorter)));
    OrderIndex& sequence = rebuilt.get<order>();
    std::vector<std::pair<std::shared_ptr<GxFilterValue>, std::shared_ptr<GxFilterValue>>> merged;
    for (const std::shared_ptr<GxFilterValue>& bucket : get<order>()) {
        const auto placed = sequence.push_back(bucket);
        if (!placed.second) {
            // A bucket equal under the new rule to one taken earlier is refused and paired with
            // it: a rule taking A and a alike, over sequence a B A, gives (A, a).
            merged.emplace_back(bucket, *placed.first);
        }
    }
    for (const auto& gone : merged) {
        // Only the refused buckets leave the ranks; the kept places still follow the new sequence.
        NoteErasing(gone.first);
    }
    Container().swap(rebuilt);
    return merged;
}

std::shared_ptr<GxFilterValue> GxFilterValueBag::GetFV(const std::string& value) const {
    const name_iterator found = Find(value);
    return found == get<name>().end() ? std::shared_ptr<GxFilterValue>() : *found;
}

GxFilterValueBag::name_iterator GxFilterValueBag::Find(const std::string& value) const {
    const auto& hashed = get<lookup>();
    const auto found = hashed.find(value);
    // A miss falls back to the ordered search, which finds a value equal under the rule yet hashed
    // apart.
    if (found != hashed.end()) {
        return project<name>(found);
    }
    return get<name>().find(value);
}

bool GxFilterValueBag::ChangeName(name_iterator position, const std::string& value) {
    const NameIndex& byName = get<name>();
    if (position == byName.end()) {
        QEL_REPORT();
        return false;
    }
    const name_iterator found = Find(value);
    // A value held by another bucket refuses the rename; a value equal to the bucket's own goes
    // through.
    if (found != byName.end() && found != position) {
        return false;
    }
    // Through modify, unlike ApplyInPlace, since the name is the key of both indices.
    return Container().get<name>().modify(position, FVChangeName(value));
}

bool GxFilterValueBag::ChangeName(order_iterator position, const std::string& value) {
    return ChangeName(project<name>(position), value);
}

void GxFilterValueBag::ChangeOrder(name_iterator position, int number) {
    ChangeOrder(project<order>(position), number);
}

void GxFilterValueBag::ChangeOrder(order_iterator position, int number) {
    if (position == get<order>().end()) {
        QEL_REPORT();
        return;
    }
    // The number is no key, so it is set in place; it stands until the ranks' next renumbering.
    ApplyInPlace(position, FVChangeOrder(number));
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
    // Equal when neither sorts before the other under the value index's rule; the hash plays no
    // part.
    return !before(a, b) && !before(b, a);
}

void GxFilterValueBag::Sync() {
    if (ranks_->Shared()) {
        sharesBuckets_ = true;
    }
    // e.g. 1000 buckets: more than 314 pending (4 × 315 = 1260 over 1256) are laid out anew rather
    // than renumbered.
    if (!Tracking() || ranks_->Pending() * 4 > size() + 4 * kBlockPlaces) {
        Rebuild();
        return;
    }
    // Otherwise only the queued places are counted in or taken out, and the epoch moves on.
    ranks_->Renumber();
}

void GxFilterValueBag::Rebuild() {
    std::vector<GxFilterValue*> sequence;
    sequence.reserve(size());
    for (const std::shared_ptr<GxFilterValue>& bucket : get<order>()) {
        sequence.push_back(bucket.get());
    }
    ranks_->Rebuild(sequence);
    rebuild_ = false;
}

void GxFilterValueBag::Sort(std::shared_ptr<GxFieldSorter> sorter, bool ascending,
                            RollDirection roll) {
    if (size() < 2) {
        return;
    }
    GxFilterValueContainer sorted(ArgsFor(std::move(sorter)));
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
            // e.g. n1 < n2 < n3 descending: RollNone gives n3 n2 n1, RollKeepFirst n1 n3 n2,
            // RollKeepLast n2 n1 n3.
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
    // The bag takes the new container and its rule; Rebuild numbers the new sequence from 0.
    Container().swap(sorted);
    Rebuild();
}

// An empty text when all holds, else one naming the first thing out of line; each bucket must be
// found again by its own name.
std::string GxFilterValueBag::Check() const {
    for (const std::shared_ptr<GxFilterValue>& bucket : get<name>()) {
        if (!bucket) {
            return "an empty bucket pointer in the value index";
        }
        if (GetFV(bucket->GetName()) != bucket) {
            return "the look-up of \"" + bucket->GetName() + "\" does not find its bucket";
        }
    }
    if (!Tracking()) {
        return std::string();
    }
    // With places tracked, the ranks must hold exactly the display sequence, bucket for bucket.
    const std::vector<const GxFilterValue*> placed = ranks_->Sequence();
    std::size_t place = 0;
    for (auto it = begin_by_order(); it != end_by_order(); ++it, ++place) {
        if (place >= placed.size() || placed[place] != it->get()) {
            return "the places part from the display sequence at bucket \"" + (*it)->GetName() +
                   "\"";
        }
    }
    if (place != placed.size()) {
        return "the places hold " + std::to_string(placed.size()) + " buckets, the sequence " +
               std::to_string(place);
    }
    // Once settled, the numbers must run 0, 1, 2, ... along the sequence.
    if (ranks_->Settled()) {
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
    // In display order, between a heading line and a closing rule.
    for (const std::shared_ptr<GxFilterValue>& value : get<order>()) {
        value->Dump();
    }
    SysFilteredDebugPrintf("DIREDOZ", std::string(34, '=') + "\n\n");
}

}  // namespace Diredoz

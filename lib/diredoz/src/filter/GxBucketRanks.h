// The places of a bag's buckets along its display sequence, in counted blocks, so that a
// bucket's number (its place in the sequence) is worked out when it is read instead of being
// written into every bucket after the first one that came or went.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Diredoz {

class GxBucketRanks;
class GxFilterValue;
struct GxRankBlock;

/// Where one bucket sits in its bag's display sequence; the blocks own the places. A place whose
/// bucket left the bag still counts until the next renumbering, so that the numbers of the other
/// buckets stay the ones that renumbering gave them.
struct DIREDOZ_EXPORT GxBucketPlace {
    GxBucketRanks* ranks = nullptr;   // the structure that holds the place; null once dropped
    GxRankBlock* block = nullptr;     // the block that holds the place
    std::uint32_t index = 0;          // the place's index in its block
    bool counted = false;             // there at the last renumbering: it counts for the numbers
    bool pending = false;             // made or left since the last renumbering
    GxFilterValue* bucket = nullptr;  // the bucket; null once the bucket left the bag
};

/// A run of consecutive places of the sequence.
struct DIREDOZ_EXPORT GxRankBlock {
    std::vector<std::unique_ptr<GxBucketPlace>> places;  // in sequence order
    std::uint32_t id = 0;                                // the block's index
    std::uint32_t counted = 0;                           // its counted places
};

/// The display sequence of one bag as blocks of places, each block with its count of counted
/// places. A bucket's number is the number of counted places before its own: the counts of the
/// earlier blocks (kept as running sums) plus the counted places before it in its block. New
/// places count, and dropped places leave, only at Renumber, so between two renumberings every
/// bucket that was there keeps the number the first gave it. Each renumbering starts a new
/// epoch; a bucket keeps the number it worked out (or was given) with the epoch it belongs to.
class DIREDOZ_EXPORT GxBucketRanks {
public:
    GxBucketRanks();
    /// Leaves every bucket still placed here the number it has now, and lets go of it.
    ~GxBucketRanks();
    GxBucketRanks(const GxBucketRanks&) = delete;
    GxBucketRanks& operator=(const GxBucketRanks&) = delete;

    /// The current epoch; no two renumberings of any structure share one.
    std::uint64_t Epoch() const { return epoch_; }
    /// The counted places before the place; -1 for a place that does not count yet.
    int Rank(const GxBucketPlace& place) const;
    /// Whether the place is one of this structure's live places.
    bool Holds(const GxBucketPlace* place) const {
        return place != nullptr && place->ranks == this && place->bucket != nullptr;
    }

    /// A new place for the bucket just before successor (at the end without one); it counts
    /// from the next renumbering on.
    GxBucketPlace* Insert(GxFilterValue& bucket, const GxBucketPlace* successor);
    /// The place's bucket leaves the sequence: the place counts until the next renumbering.
    void Leave(GxBucketPlace* place);
    /// Places made or left since the last renumbering.
    std::size_t Pending() const { return pending_.size(); }
    /// No place came or went and no number was given since the last renumbering.
    bool Settled() const { return pending_.empty() && !given_; }
    /// New places count, left places go, and a new epoch starts.
    void Renumber();
    /// Lays the places out again from the buckets in sequence order, each numbered by its
    /// place, in a new epoch; every earlier place is let go.
    void Rebuild(const std::vector<GxFilterValue*>& sequence);
    /// Lets go of every place, leaving each bucket the number it has now.
    void Clear();
    /// A bucket placed here was given a number of its own: the next renumbering starts a new
    /// epoch even when no place came or went.
    void NoteGiven() { given_ = true; }
    /// A bucket placed here was placed by another structure as well (the bags share it): the
    /// places no longer tell the whole sequence, and the bag must lay them out again.
    bool Shared() const { return shared_; }

    /// The buckets of the live places in sequence order.
    std::vector<const GxFilterValue*> Sequence() const;

private:
    /// Sets the blocks' ids and the running sums of their counts.
    void Reindex();
    /// Splits the block in two halves when it has grown too long.
    void SplitIfLong(GxRankBlock& block);
    /// Leaves each bucket its number and lets go of every place.
    void Release();

    std::vector<std::unique_ptr<GxRankBlock>> blocks_;  // the sequence, block by block
    std::vector<std::uint32_t> before_;                 // counted places before each block
    std::vector<std::uint32_t> counts_;                 // each block's counted places, flat
    std::vector<GxBucketPlace*> pending_;               // made or left since the renumbering
    std::uint64_t epoch_;                               // the epoch of the last renumbering
    bool given_ = false;                                // a number was given since then
    bool shared_ = false;                               // a place was taken by another
};

}  // namespace Diredoz

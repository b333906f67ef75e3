// The small containers that carry pins between the parts of the grid: sets of grid pins and of
// design pins, and the map from design pin to grid pin.
// All are ordered by pin identity (the shared-ownership record), never by name.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vxmodel {
class VxPinBase;
}

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

namespace Diredoz {

class GxPin;
class GxPinMap;

/// Blocks of one small size carved from large slabs, for the nodes of the pin containers:
/// a grid holds several tree nodes per pin, and the general allocator adds a header and
/// rounding to each. A slab goes back to the general allocator as soon as its last block is
/// given back (one empty slab per size is kept in reserve). Single-threaded, as the grid is.
class DIREDOZ_EXPORT GxNodePool {
public:
    /// The largest block the pool serves; larger requests go to operator new.
    static constexpr std::size_t kLargest = 128;

    /// A block of size bytes (1 to kLargest), aligned as any object of that size.
    static void* Allocate(std::size_t size);
    /// Gives back a block that Allocate returned for the same size.
    static void Deallocate(void* block, std::size_t size) noexcept;
};

/// The allocator of the pin containers: single nodes come from GxNodePool, anything else from
/// operator new. It has no state, so every copy is interchangeable with every other.
template <typename T>
class GxNodeAllocator {
public:
    using value_type = T;

    GxNodeAllocator() noexcept = default;
    template <typename U>
    GxNodeAllocator(const GxNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (Pooled(n)) {
            return static_cast<T*>(GxNodePool::Allocate(sizeof(T)));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        if (Pooled(n)) {
            GxNodePool::Deallocate(block, sizeof(T));
        } else {
            std::allocator<T>().deallocate(block, n);
        }
    }

    template <typename U>
    bool operator==(const GxNodeAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const GxNodeAllocator<U>&) const noexcept {
        return false;
    }

private:
    static bool Pooled(std::size_t n) {
        return n == 1 && sizeof(T) <= GxNodePool::kLargest &&
               alignof(T) <= alignof(std::max_align_t);
    }
};

/// The ordered containers of pins by owner identity, their nodes from GxNodePool.
template <typename Pin>
using GxPinOrderedSet = std::set<Pin, std::owner_less<Pin>, GxNodeAllocator<Pin>>;
template <typename Pin, typename Value>
using GxPinOrderedMap =
    std::map<Pin, Value, std::owner_less<Pin>, GxNodeAllocator<std::pair<const Pin, Value>>>;

/// What the pin containers share: one ordered container of pins, or of entries keyed by pin,
/// and the members that pass straight through to it. Each container below inherits it
/// privately and names the members it offers its callers.
template <typename Container>
class GxPinContainer {
public:
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using key_type = typename Container::key_type;
    using value_type = typename Container::value_type;

    std::pair<iterator, bool> insert(const value_type& item) { return pins_.insert(item); }
    /// Inserts with a hint: constant time when the item belongs just before the hint (items
    /// arriving in identity order go in at the end this way).
    iterator insert(const_iterator hint, const value_type& item) {
        return pins_.insert(hint, item);
    }
    template <typename It>
    void insert(It first, It last) {
        pins_.insert(first, last);
    }
    iterator erase(const_iterator it) { return pins_.erase(it); }
    std::size_t erase(const key_type& pin) { return pins_.erase(pin); }
    iterator find(const key_type& pin) { return pins_.find(pin); }
    const_iterator find(const key_type& pin) const { return pins_.find(pin); }
    bool contains(const key_type& pin) const { return pins_.count(pin) != 0; }
    std::size_t size() const { return pins_.size(); }
    bool empty() const { return pins_.empty(); }
    void clear() { pins_.clear(); }
    iterator begin() { return pins_.begin(); }
    iterator end() { return pins_.end(); }
    const_iterator begin() const { return pins_.begin(); }
    const_iterator end() const { return pins_.end(); }
    /// The underlying ordered container, for the set algorithms.
    Container& Items() { return pins_; }
    const Container& Items() const { return pins_; }

protected:
    GxPinContainer() = default;
    template <typename It>
    GxPinContainer(It first, It last) : pins_(first, last) {}
    ~GxPinContainer() = default;

    Container pins_;  // ordered by pin identity
};

/// A set of design pins held weakly. An entry whose pin died stays in the set and is still
/// found by a copy of its weak reference.
class DIREDOZ_EXPORT VxPinSet
    : private GxPinContainer<GxPinOrderedSet<std::weak_ptr<Vxmodel::VxPinBase>>> {
public:
    using Key = std::weak_ptr<Vxmodel::VxPinBase>;
    using Set = GxPinOrderedSet<Key>;
    using iterator = Set::iterator;
    using const_iterator = Set::const_iterator;

    VxPinSet() = default;

    /// Erases the entry of the pin, if any.
    void Remove(const Key& pin) { pins_.erase(pin); }

    using GxPinContainer::begin;
    using GxPinContainer::clear;
    using GxPinContainer::contains;
    using GxPinContainer::empty;
    using GxPinContainer::end;
    using GxPinContainer::find;
    using GxPinContainer::insert;
    using GxPinContainer::Items;
    using GxPinContainer::size;
};

/// The model's map from each design pin to its grid pin. The map owns the grid pins. A live
/// design pin is found by its slot, without a search; one that died is found by identity.
class DIREDOZ_EXPORT GxPinMap
    : private GxPinContainer<
          GxPinOrderedMap<std::weak_ptr<Vxmodel::VxPinBase>, std::shared_ptr<GxPin>>> {
public:
    using Key = std::weak_ptr<Vxmodel::VxPinBase>;
    using Map = GxPinOrderedMap<Key, std::shared_ptr<GxPin>>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using value_type = Map::value_type;

    GxPinMap() = default;
    GxPinMap(const GxPinMap&) = delete;
    GxPinMap& operator=(const GxPinMap&) = delete;

    /// Adds the entry unless its design pin has one, as std::map::insert does.
    std::pair<iterator, bool> insert(const value_type& entry);
    /// Erases the entry of the design pin. A pin without an entry is reported and throws
    /// std::out_of_range; the map is then unchanged.
    void Remove(const Key& pin);
    /// The grid pin of the design pin (found even when the design pin died), or empty.
    std::shared_ptr<GxPin> Find(const Key& pin) const;
    /// Whether the design pin has an entry.
    bool contains(const Key& pin) const;
    /// Whether the design pin is alive and has an entry found by its slot: one array read. False
    /// says nothing about a pin that died, whose entry only contains finds.
    bool ContainsLive(const Key& pin) const { return FindLive(pin) != nullptr; }

    /// The entries, read-only: the map's own operations keep its index of live pins in step.
    const_iterator begin() const { return pins_.begin(); }
    const_iterator end() const { return pins_.end(); }
    const_iterator find(const Key& pin) const { return pins_.find(pin); }
    using GxPinContainer::empty;
    using GxPinContainer::size;

private:
    /// The entry of the pin when the pin is alive and indexed by its slot, else null.
    const value_type* FindLive(const Key& pin) const;

    // Entries by their design pin's slot, for the entries whose grid pin views that design pin
    // (the model's own); null where there is none.
    std::vector<const value_type*> bySlot_;
};

/// A set of grid pins, ordered by pin identity: what events carry, what the model hands out
/// and what layouts and filters keep. Always held through a shared pointer.
class DIREDOZ_EXPORT GxPinSet : private GxPinContainer<GxPinOrderedSet<std::shared_ptr<GxPin>>> {
public:
    using Set = GxPinOrderedSet<std::shared_ptr<GxPin>>;
    using iterator = Set::iterator;
    using const_iterator = Set::const_iterator;
    using value_type = Set::value_type;

    GxPinSet();
    template <typename It>
    GxPinSet(It first, It last) : GxPinContainer(first, last) {}
    virtual ~GxPinSet();

    /// Inserts the grid pin of the design pin, if the map has one.
    void Insert(const std::weak_ptr<Vxmodel::VxPinBase>& pin, const std::shared_ptr<GxPinMap>& map);
    /// As Insert, but only a grid pin that is enabled by default.
    void InsertEnabled(const std::weak_ptr<Vxmodel::VxPinBase>& pin,
                       const std::shared_ptr<GxPinMap>& map);
    /// Inserts the pin if it is enabled by default.
    void InsertEnabled(const std::shared_ptr<GxPin>& pin);
    /// Erases the pin, if present.
    void Remove(const std::shared_ptr<GxPin>& pin) { pins_.erase(pin); }
    /// Kept for callers that trace sets; writes nothing.
    void Dump(const std::string& title) const;

    using GxPinContainer::begin;
    using GxPinContainer::clear;
    using GxPinContainer::contains;
    using GxPinContainer::empty;
    using GxPinContainer::end;
    using GxPinContainer::erase;
    using GxPinContainer::find;
    using GxPinContainer::insert;
    using GxPinContainer::Items;
    using GxPinContainer::size;

private:
    friend class boost::serialization::access;
    /// Writes the number of pins, then each pin's qualified name in set order.
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /// Reads the names and takes in the pins the process-wide name map knows by them; other
    /// names are skipped.
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);
};

}  // namespace Diredoz

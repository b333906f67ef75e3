// The small containers that carry pins between the parts of the grid: sets of grid pins and of
// design pins, the map from design pin to grid pin, and a filter's map from grid pin to bucket.
// All are ordered by pin identity (the shared-ownership record), never by name.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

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
class GxFilterValue;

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

/// A set of design pins held weakly. An entry whose pin died stays in the set and is still
/// found by a copy of its weak reference.
class DIREDOZ_EXPORT VxPinSet {
public:
    using Key = std::weak_ptr<Vxmodel::VxPinBase>;
    using Set = std::set<Key, std::owner_less<Key>, GxNodeAllocator<Key>>;
    using iterator = Set::iterator;
    using const_iterator = Set::const_iterator;

    VxPinSet() = default;

    /// Erases the entry of the pin, if any.
    void Remove(const Key& pin) { pins_.erase(pin); }

    std::pair<iterator, bool> insert(const Key& pin) { return pins_.insert(pin); }
    template <typename It>
    void insert(It first, It last) {
        pins_.insert(first, last);
    }
    iterator find(const Key& pin) { return pins_.find(pin); }
    const_iterator find(const Key& pin) const { return pins_.find(pin); }
    bool contains(const Key& pin) const { return pins_.count(pin) != 0; }
    std::size_t size() const { return pins_.size(); }
    bool empty() const { return pins_.empty(); }
    void clear() { pins_.clear(); }
    iterator begin() { return pins_.begin(); }
    iterator end() { return pins_.end(); }
    const_iterator begin() const { return pins_.begin(); }
    const_iterator end() const { return pins_.end(); }
    /// The underlying ordered set, for the set algorithms.
    Set& Items() { return pins_; }
    const Set& Items() const { return pins_; }

private:
    Set pins_;  // design pins by owner identity
};

/// The model's map from each design pin to its grid pin. The map owns the grid pins.
class DIREDOZ_EXPORT GxPinMap {
public:
    using Key = std::weak_ptr<Vxmodel::VxPinBase>;
    using Map = std::map<Key, std::shared_ptr<GxPin>, std::owner_less<Key>,
                         GxNodeAllocator<std::pair<const Key, std::shared_ptr<GxPin>>>>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    GxPinMap() = default;

    /// Erases the entry of the design pin. A pin without an entry is reported and throws
    /// std::out_of_range; the map is then unchanged.
    void Remove(const Key& pin);
    /// The grid pin of the design pin (found even when the design pin died), or empty.
    std::shared_ptr<GxPin> Find(const Key& pin) const;

    std::pair<iterator, bool> insert(const Map::value_type& entry) { return map_.insert(entry); }
    iterator find(const Key& pin) { return map_.find(pin); }
    const_iterator find(const Key& pin) const { return map_.find(pin); }
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    iterator begin() { return map_.begin(); }
    iterator end() { return map_.end(); }
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }

private:
    Map map_;  // design pin to its grid pin
};

/// A set of grid pins, ordered by pin identity: what events carry, what the model hands out
/// and what layouts and filters keep. Always held through a shared pointer.
class DIREDOZ_EXPORT GxPinSet {
public:
    using Set = std::set<std::shared_ptr<GxPin>, std::owner_less<std::shared_ptr<GxPin>>,
                         GxNodeAllocator<std::shared_ptr<GxPin>>>;
    using iterator = Set::iterator;
    using const_iterator = Set::const_iterator;
    using value_type = Set::value_type;

    GxPinSet();
    template <typename It>
    GxPinSet(It first, It last) : pins_(first, last) {}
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

    std::pair<iterator, bool> insert(const std::shared_ptr<GxPin>& pin) {
        return pins_.insert(pin);
    }
    /// Inserts with a hint: constant time when the pin belongs just before the hint (pins
    /// arriving in identity order go in at the end this way).
    iterator insert(const_iterator hint, const std::shared_ptr<GxPin>& pin) {
        return pins_.insert(hint, pin);
    }
    template <typename It>
    void insert(It first, It last) {
        pins_.insert(first, last);
    }
    iterator erase(const_iterator it) { return pins_.erase(it); }
    std::size_t erase(const std::shared_ptr<GxPin>& pin) { return pins_.erase(pin); }
    iterator find(const std::shared_ptr<GxPin>& pin) { return pins_.find(pin); }
    const_iterator find(const std::shared_ptr<GxPin>& pin) const { return pins_.find(pin); }
    bool contains(const std::shared_ptr<GxPin>& pin) const { return pins_.count(pin) != 0; }
    std::size_t size() const { return pins_.size(); }
    bool empty() const { return pins_.empty(); }
    void clear() { pins_.clear(); }
    iterator begin() { return pins_.begin(); }
    iterator end() { return pins_.end(); }
    const_iterator begin() const { return pins_.begin(); }
    const_iterator end() const { return pins_.end(); }
    /// The underlying ordered set, for the set algorithms.
    Set& Items() { return pins_; }
    const Set& Items() const { return pins_; }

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

    Set pins_;  // grid pins by owner identity
};

/// A filter's map from each of its pins to the bucket that holds it.
class DIREDOZ_EXPORT PinFilterMap {
public:
    using Key = std::shared_ptr<GxPin>;
    using Map = std::map<Key, std::shared_ptr<GxFilterValue>, std::owner_less<Key>,
                         GxNodeAllocator<std::pair<const Key, std::shared_ptr<GxFilterValue>>>>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    PinFilterMap() = default;

    std::pair<iterator, bool> insert(const Map::value_type& entry) { return map_.insert(entry); }
    iterator insert(const_iterator hint, const Map::value_type& entry) {
        return map_.insert(hint, entry);
    }
    /// The first entry whose pin does not come before the given one.
    iterator lower_bound(const Key& pin) { return map_.lower_bound(pin); }
    /// Whether the first pin comes before the second in the map's order.
    bool Before(const Key& a, const Key& b) const { return map_.key_comp()(a, b); }
    iterator erase(const_iterator it) { return map_.erase(it); }
    std::size_t erase(const Key& pin) { return map_.erase(pin); }
    iterator find(const Key& pin) { return map_.find(pin); }
    const_iterator find(const Key& pin) const { return map_.find(pin); }
    std::shared_ptr<GxFilterValue>& operator[](const Key& pin) { return map_[pin]; }
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    void clear() { map_.clear(); }
    iterator begin() { return map_.begin(); }
    iterator end() { return map_.end(); }
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }

private:
    Map map_;  // grid pin to its bucket
};

}  // namespace Diredoz

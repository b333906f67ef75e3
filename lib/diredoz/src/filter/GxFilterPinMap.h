// A filter's map from each of its pins to the bucket that holds it, indexed by pin slot.
#pragma once

#include "model/GxPin.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace Diredoz {

class GxFilterValue;

/// A filter's map from each of its pins to the bucket that holds it. Entries are found by the
/// pin's slot (GxPin::GetSlot), two array reads whatever the number of pins. They live in pages
/// made on first use and freed when their last entry goes, so a filter that holds a few pins of
/// a large grid keeps only the pages those pins fall in. Walks run in slot order. An entry
/// holds its pin, so no other pin can take the slot while the entry is there.
class PinFilterMap {
public:
    struct Entry {
        std::shared_ptr<GxPin> first;           // the pin; empty for an unused entry
        std::shared_ptr<GxFilterValue> second;  // the bucket that holds it
    };

private:
    static constexpr std::size_t kPageBits = 9;
    static constexpr std::size_t kPageSlots = std::size_t{1} << kPageBits;

    struct Page {
        Entry entries[kPageSlots];
        std::size_t used = 0;  // entries with a pin
    };

    template <bool Const>
    class Iterator {
        using Map = typename std::conditional<Const, const PinFilterMap, PinFilterMap>::type;
        using Item = typename std::conditional<Const, const Entry, Entry>::type;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        Iterator() = default;
        Iterator(Map* map, std::size_t slot) : map_(map), slot_(slot) {}
        /// An iterator on a mutable map reads as one on a constant map.
        template <bool Other, typename = std::enable_if_t<Const && !Other>>
        Iterator(const Iterator<Other>& other) : map_(other.map_), slot_(other.slot_) {}

        reference operator*() const { return map_->At(slot_); }
        pointer operator->() const { return &map_->At(slot_); }
        Iterator& operator++() {
            slot_ = map_->NextUsed(slot_ + 1);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return slot_ == other.slot_; }
        bool operator!=(const Iterator& other) const { return slot_ != other.slot_; }

    private:
        template <bool>
        friend class Iterator;

        Map* map_ = nullptr;
        std::size_t slot_ = 0;
    };

public:
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    PinFilterMap() = default;
    PinFilterMap(const PinFilterMap&) = delete;
    PinFilterMap& operator=(const PinFilterMap&) = delete;

    /// The pin's entry, or end().
    iterator find(const std::shared_ptr<GxPin>& pin) { return iterator(this, Locate(pin)); }
    const_iterator find(const std::shared_ptr<GxPin>& pin) const {
        return const_iterator(this, Locate(pin));
    }
    /// Files the pin under the bucket, replacing the bucket it had; an empty pin is ignored.
    void Set(const std::shared_ptr<GxPin>& pin, std::shared_ptr<GxFilterValue> bucket) {
        if (!pin) {
            return;
        }
        const std::size_t slot = pin->GetSlot();
        const std::size_t page = slot >> kPageBits;
        if (page >= pages_.size()) {
            pages_.resize(page + 1);
        }
        if (!pages_[page]) {
            pages_[page] = std::make_unique<Page>();
        }
        Entry& entry = pages_[page]->entries[slot & (kPageSlots - 1)];
        if (!entry.first) {
            entry.first = pin;
            ++pages_[page]->used;
            ++size_;
        }
        entry.second = std::move(bucket);
    }
    /// Erases the entry the iterator names; the iterator must not be end().
    void erase(const_iterator position) { Erase(position->first->GetSlot()); }
    /// Erases the pin's entry, if any; the number erased.
    std::size_t erase(const std::shared_ptr<GxPin>& pin) {
        const std::size_t slot = Locate(pin);
        if (slot == End()) {
            return 0;
        }
        Erase(slot);
        return 1;
    }
    void clear() {
        pages_.clear();
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    iterator begin() { return iterator(this, NextUsed(0)); }
    iterator end() { return iterator(this, End()); }
    const_iterator begin() const { return const_iterator(this, NextUsed(0)); }
    const_iterator end() const { return const_iterator(this, End()); }

private:
    std::size_t End() const { return pages_.size() << kPageBits; }
    Entry& At(std::size_t slot) const {
        return pages_[slot >> kPageBits]->entries[slot & (kPageSlots - 1)];
    }
    /// The pin's slot when the pin has an entry, else End().
    std::size_t Locate(const std::shared_ptr<GxPin>& pin) const {
        if (!pin) {
            return End();
        }
        const std::size_t slot = pin->GetSlot();
        const std::size_t page = slot >> kPageBits;
        if (page >= pages_.size() || !pages_[page] || At(slot).first != pin) {
            return End();
        }
        return slot;
    }
    /// The first slot from the given one on that has an entry, else End().
    std::size_t NextUsed(std::size_t slot) const {
        for (std::size_t page = slot >> kPageBits; page < pages_.size();
             ++page, slot = page << kPageBits) {
            if (!pages_[page]) {
                continue;
            }
            for (const std::size_t last = (page + 1) << kPageBits; slot < last; ++slot) {
                if (At(slot).first) {
                    return slot;
                }
            }
        }
        return End();
    }
    void Erase(std::size_t slot) {
        const std::size_t page = slot >> kPageBits;
        Entry& entry = At(slot);
        entry.first.reset();
        entry.second.reset();
        --size_;
        if (--pages_[page]->used == 0) {
            pages_[page].reset();
            while (!pages_.empty() && !pages_.back()) {
                pages_.pop_back();
            }
        }
    }

    std::vector<std::unique_ptr<Page>> pages_;  // page k holds slots k * kPageSlots on
    std::size_t size_ = 0;                      // entries with a pin
};

}  // namespace Diredoz

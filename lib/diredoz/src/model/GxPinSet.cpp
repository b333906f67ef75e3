// Pin sets and the design-pin map, and the pool their nodes come from.
#include "model/GxPinSet.h"
#include "GxReports.h"
#include "model/GxPin.h"

#include "QelAssert.h"
#include "VxPin.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define DIREDOZ_PLAIN_NODES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIREDOZ_PLAIN_NODES 1
#endif
#endif

namespace Diredoz {

#ifdef DIREDOZ_PLAIN_NODES

// Under the address sanitizer each node is allocated on its own, so that the sanitizer
// watches it.
void* GxNodePool::Allocate(std::size_t size) {
    return ::operator new(size);
}

void GxNodePool::Deallocate(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

// Every block size is a multiple of the strictest fundamental alignment, and slabs are
// aligned to their own size, so that a block finds its slab by masking its address.
constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kSlabBytes = std::size_t{32} * 1024;
constexpr std::size_t kSizes = GxNodePool::kLargest / kGrain;

/// A block that is not handed out: a link in its slab's free list.
struct FreeBlock {
    FreeBlock* next;  // the next free block of the same slab
};

/// The header at the start of each slab; the blocks follow it.
struct Slab {
    Slab* prev = nullptr;       // the slab before, in the list of slabs with free blocks
    Slab* next = nullptr;       // the slab after, in that list
    FreeBlock* free = nullptr;  // blocks not handed out
    std::size_t used = 0;       // blocks handed out
};

constexpr std::size_t kHeaderBytes = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

/// The slabs of one block size. Full slabs are in no list: a block given back finds its slab
/// by its address.
struct SizeSlabs {
    Slab* open;   // slabs with at least one free block
    Slab* spare;  // an empty slab kept back, so that a count near a slab's edge does not churn
};

// Plain data with no destructor: containers destroyed late at exit may still give back nodes.
SizeSlabs sizes[kSizes];

std::size_t SizeIndex(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

Slab* SlabOf(void* block) {
    // The slab's start is reached from the block itself, so the pointer stays one into the slab.
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(block) & (kSlabBytes - 1);
    return reinterpret_cast<Slab*>(static_cast<char*>(block) - offset);
}

void Link(SizeSlabs& slabs, Slab* slab) {
    slab->prev = nullptr;
    slab->next = slabs.open;
    if (slabs.open) {
        slabs.open->prev = slab;
    }
    slabs.open = slab;
}

void Unlink(SizeSlabs& slabs, Slab* slab) {
    (slab->prev ? slab->prev->next : slabs.open) = slab->next;
    if (slab->next) {
        slab->next->prev = slab->prev;
    }
    slab->prev = slab->next = nullptr;
}

/// A new slab whose blocks of blockBytes are all free.
Slab* NewSlab(std::size_t blockBytes) {
    void* memory = ::operator new(kSlabBytes, std::align_val_t(kSlabBytes));
    Slab* slab = new (memory) Slab;
    char* first = static_cast<char*>(memory) + kHeaderBytes;
    for (std::size_t i = (kSlabBytes - kHeaderBytes) / blockBytes; i-- > 0;) {
        slab->free = new (first + i * blockBytes) FreeBlock{slab->free};
    }
    return slab;
}

}  // namespace

void* GxNodePool::Allocate(std::size_t size) {
    const std::size_t index = SizeIndex(size);
    SizeSlabs& slabs = sizes[index];
    Slab* slab = slabs.open;
    if (!slab) {
        slab = slabs.spare ? std::exchange(slabs.spare, nullptr) : NewSlab((index + 1) * kGrain);
        Link(slabs, slab);
    }
    FreeBlock* block = slab->free;
    slab->free = block->next;
    ++slab->used;
    if (!slab->free) {
        Unlink(slabs, slab);
    }
    return block;
}

void GxNodePool::Deallocate(void* block, std::size_t size) noexcept {
    SizeSlabs& slabs = sizes[SizeIndex(size)];
    Slab* slab = SlabOf(block);
    const bool wasFull = slab->free == nullptr;
    slab->free = new (block) FreeBlock{slab->free};
    --slab->used;
    if (slab->used == 0) {
        if (!wasFull) {
            Unlink(slabs, slab);
        }
        if (slabs.spare) {
            slab->~Slab();
            ::operator delete(slab, std::align_val_t(kSlabBytes));
        } else {
            slabs.spare = slab;
        }
    } else if (wasFull) {
        Link(slabs, slab);
    }
}

#endif

std::pair<GxPinMap::iterator, bool> GxPinMap::insert(const value_type& entry) {
    const auto placed = pins_.insert(entry);
    const std::shared_ptr<GxPin>& gxPin = placed.first->second;
    const std::shared_ptr<Vxmodel::VxPinBase> live = entry.first.lock();
    // Indexed only when the slot is the one Remove will find through the grid pin, even after
    // the design pin died.
    if (placed.second && live && gxPin && gxPin->GetDesignSlot() == live->GetSlot()) {
        const std::uint32_t slot = live->GetSlot();
        if (slot >= bySlot_.size()) {
            bySlot_.resize(std::max<std::size_t>(slot + 1, bySlot_.size() * 3 / 2), nullptr);
        }
        bySlot_[slot] = &*placed.first;
    }
    return placed;
}

void GxPinMap::Remove(const Key& pin) {
    auto it = pins_.find(pin);
    if (it == pins_.end()) {
        Report(GxReports::kPinMapMissing);
        throw std::out_of_range("GxPinMap::Remove: the design pin has no grid pin");
    }
    if (it->second) {
        const std::uint32_t slot = it->second->GetDesignSlot();
        if (slot < bySlot_.size() && bySlot_[slot] == &*it) {
            bySlot_[slot] = nullptr;
        }
    }
    pins_.erase(it);
}

const GxPinMap::value_type* GxPinMap::FindLive(const Key& pin) const {
    const std::shared_ptr<Vxmodel::VxPinBase> live = pin.lock();
    if (!live || live->GetSlot() >= bySlot_.size()) {
        return nullptr;
    }
    const value_type* entry = bySlot_[live->GetSlot()];
    // The slot may belong to a design pin that died, its entry not yet removed.
    if (!entry || entry->first.owner_before(pin) || pin.owner_before(entry->first)) {
        return nullptr;
    }
    return entry;
}

std::shared_ptr<GxPin> GxPinMap::Find(const Key& pin) const {
    if (const value_type* entry = FindLive(pin)) {
        return entry->second;
    }
    auto it = pins_.find(pin);
    return it == pins_.end() ? std::shared_ptr<GxPin>() : it->second;
}

bool GxPinMap::contains(const Key& pin) const {
    return FindLive(pin) != nullptr || pins_.count(pin) != 0;
}

GxPinSet::GxPinSet() = default;

GxPinSet::~GxPinSet() = default;

void GxPinSet::Insert(const std::weak_ptr<Vxmodel::VxPinBase>& pin,
                      const std::shared_ptr<GxPinMap>& map) {
    if (!map) {
        QEL_REPORT();
        return;
    }
    if (std::shared_ptr<GxPin> gxPin = map->Find(pin)) {
        pins_.insert(gxPin);
    }
}

void GxPinSet::InsertEnabled(const std::weak_ptr<Vxmodel::VxPinBase>& pin,
                             const std::shared_ptr<GxPinMap>& map) {
    if (!map) {
        QEL_REPORT();
        return;
    }
    if (std::shared_ptr<GxPin> gxPin = map->Find(pin)) {
        InsertEnabled(gxPin);
    }
}

void GxPinSet::InsertEnabled(const std::shared_ptr<GxPin>& pin) {
    if (pin && pin->IsEnabledByDefault()) {
        pins_.insert(pin);
    }
}

void GxPinSet::Dump(const std::string&) const {}

}  // namespace Diredoz

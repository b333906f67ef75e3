// System services: small numbers for live objects, handed out again once given back.
#pragma once

#include <cstdint>
#include <vector>

/// Hands out small numbers ("slots") to live objects: a number given back is handed out again
/// before a new one, so the numbers stay below the most objects that lived at once and arrays
/// indexed by them stay dense. Not thread-safe: each pool serves one single-threaded owner.
class SysSlotPool {
public:
    /// A number no holder has now.
    std::uint32_t Take() {
        if (free_.empty()) {
            return next_++;
        }
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    /// Gives back a number Take handed out. Without room to keep it, it stays unused.
    void Give(std::uint32_t slot) noexcept {
        try {
            free_.push_back(slot);
        } catch (...) {
        }
    }

private:
    std::vector<std::uint32_t> free_;  // numbers given back
    std::uint32_t next_ = 0;           // the first number never handed out
};

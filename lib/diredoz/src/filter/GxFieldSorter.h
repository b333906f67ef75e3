// How the values of a field compare: plain text without regard to letter case, integers, bus
// ranges, nets with the unconnected value last, instances with the top instance first. Also
// the per-pin key that orders pins field by field.
#pragma once

#include "diredoz/diredoz_export.h"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace Diredoz {

class GxInstanceFilter;
class GxPin;

/// Orders values by bytes after folding ASCII letters to lower case; a prefix sorts first.
struct DIREDOZ_EXPORT GxFieldSorter {
    virtual ~GxFieldSorter();
    /// True when a sorts before b.
    virtual bool operator()(const std::string& a, const std::string& b) const;
    /// A hash under which values the rule takes as one value hash alike. A rule that compares
    /// otherwise than its base overrides it too.
    virtual std::size_t Hash(const std::string& value) const;
    /// Whether the rule holds the value at its end of the order whichever way the buckets are
    /// laid out (the unconnected net, the top instance). None does for the base rule.
    virtual bool IsPinnedValue(const std::string& value) const;
    /// The hash of the text with ASCII letters folded to lower case.
    static std::size_t HashNoCase(const std::string& value);

    /// The case-insensitive three-way comparison used by the text rules.
    static int CompareNoCase(const std::string& a, const std::string& b);
    /// The whole text as a signed 32-bit decimal integer (optional sign, no white space,
    /// nothing left over), or -1 when it is not one.
    static int ToInteger(const std::string& text);
};

/// Orders values as integers; every text that is not an integer counts as -1.
struct DIREDOZ_EXPORT GxOrderFieldSorter : GxFieldSorter {
    ~GxOrderFieldSorter() override;
    bool operator()(const std::string& a, const std::string& b) const override;
    std::size_t Hash(const std::string& value) const override;
};

/// The design-rule order column compares as the order column does.
struct DIREDOZ_EXPORT GxDrcOrderFieldSorter : GxOrderFieldSorter {
    ~GxDrcOrderFieldSorter() override;
};

/// Text order with "(unconnected)" after every other value.
struct DIREDOZ_EXPORT GxNetFieldSorter : GxFieldSorter {
    ~GxNetFieldSorter() override;
    bool operator()(const std::string& a, const std::string& b) const override;
    std::size_t Hash(const std::string& value) const override;
    bool IsPinnedValue(const std::string& value) const override;
};

/// Scalar values ("" and "(Scalar)") first, then ranges: wider first, then the larger first
/// bound, then the smaller second bound.
struct DIREDOZ_EXPORT GxSliceFieldSorter : GxFieldSorter {
    ~GxSliceFieldSorter() override;
    bool operator()(const std::string& a, const std::string& b) const override;
    std::size_t Hash(const std::string& value) const override;
};

/// Text order with the design's top instance before every other value. Without a top instance
/// it is plain text order.
struct DIREDOZ_EXPORT GxInstanceFieldSorter : GxFieldSorter {
    explicit GxInstanceFieldSorter(std::weak_ptr<GxInstanceFilter> filter);
    ~GxInstanceFieldSorter() override;
    bool operator()(const std::string& a, const std::string& b) const override;
    std::size_t Hash(const std::string& value) const override;
    bool IsPinnedValue(const std::string& value) const override;

    /// The filter that knows the top instance, or empty when it is gone.
    std::shared_ptr<GxInstanceFilter> GetFilter() const { return filter_.lock(); }

private:
    std::weak_ptr<GxInstanceFilter> filter_;  // the filter that holds this sorter
};

/// The comparator of a bag's value index: shares one sorter and asks it.
struct DIREDOZ_EXPORT GxFieldMapSort {
    /// Compares by a new plain sorter.
    GxFieldMapSort();
    /// Shares the sorter; an empty one is reported and replaced by a plain sorter.
    explicit GxFieldMapSort(std::shared_ptr<GxFieldSorter> sorter);
    virtual ~GxFieldMapSort();
    GxFieldMapSort(const GxFieldMapSort&) = default;
    GxFieldMapSort& operator=(const GxFieldMapSort&) = default;

    bool operator()(const std::string& a, const std::string& b) const { return (*sorter_)(a, b); }
    const std::shared_ptr<GxFieldSorter>& GetSorter() const { return sorter_; }

private:
    std::shared_ptr<GxFieldSorter> sorter_;  // the rule; never empty
};

/// The hash of a bag's look-up index: the shared sorter's hash.
struct DIREDOZ_EXPORT GxFieldMapHash {
    explicit GxFieldMapHash(std::shared_ptr<GxFieldSorter> sorter = nullptr);
    std::size_t operator()(const std::string& value) const { return sorter_->Hash(value); }

private:
    std::shared_ptr<GxFieldSorter> sorter_;  // the rule; never empty
};

/// The equality of a bag's look-up index: neither value sorts before the other.
struct DIREDOZ_EXPORT GxFieldMapSame {
    explicit GxFieldMapSame(std::shared_ptr<GxFieldSorter> sorter = nullptr);
    bool operator()(const std::string& a, const std::string& b) const {
        // Equal texts are one value under every rule (no value sorts before itself).
        return a == b || (!(*sorter_)(a, b) && !(*sorter_)(b, a));
    }

private:
    std::shared_ptr<GxFieldSorter> sorter_;  // the rule; never empty
};

/// The sort key of one pin across the fields of a layout: slot i holds the order of the pin's
/// bucket in the field whose order is i.
struct DIREDOZ_EXPORT GxPinSortValue {
    /// Number of fields a key can hold.
    static constexpr int kSlots = 11;

    explicit GxPinSortValue(std::shared_ptr<GxPin> pin);

    /// Hidden keys sort after all others; otherwise the slots decide from slot 0 on.
    bool operator<(const GxPinSortValue& other) const;

    std::shared_ptr<GxPin> pin;      // the pin the key belongs to
    std::array<int, kSlots> orders;  // bucket order per field order; -1 = not set
    bool hidden = false;             // sorts after every key that is not hidden
};

/// Writes the pin (if any) and a "Hidden=" line.
DIREDOZ_EXPORT std::ostream& operator<<(std::ostream& out, const GxPinSortValue& value);

}  // namespace Diredoz

// The comparison rules of the field kinds and the per-pin sort key.
#include "filter/GxFieldSorter.h"

#include "filter/GxFilterKinds.h"
#include "model/GxPin.h"

#include "QelAssert.h"
#include "VxInstance.h"
#include "VxPinTypes.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace Diredoz {

namespace {

const char kUnconnected[] = "(unconnected)";

// An exact, case-sensitive match: "(Unconnected)" is an ordinary net name for every net rule;
// sizeof minus one leaves out the terminating NUL.
bool IsUnconnected(const std::string& value) {
    return value.size() == sizeof kUnconnected - 1 &&
           std::memcmp(value.data(), kUnconnected, sizeof kUnconnected - 1) == 0;
}
const char* const kScalar = "(Scalar)";

// Only ASCII letters fold; bytes at or above 0x80 stay as they are, so other letters compare by
// raw byte.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsScalarSlice(const std::string& value) {
    // Both spellings count as scalar, so they compare as one value and share one hash.
    return value.empty() || value == kScalar;
}

/// Mixes a number into a hash (the 64-bit finaliser of a well-known mixer).
std::size_t Mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return static_cast<std::size_t>(value);
}

/// A rule's own hash for its special value, apart from the folded hashes of texts.
constexpr std::uint64_t kSpecialValue = 0x5bd1e9955bd1e995ULL;

std::shared_ptr<GxFieldSorter> RuleOrPlain(std::shared_ptr<GxFieldSorter> sorter) {
    // An empty sorter is replaced by a plain one without a report, unlike in the GxFieldMapSort
    // constructor.
    return sorter ? std::move(sorter) : std::make_shared<GxFieldSorter>();
}

}  // namespace

GxFieldSorter::~GxFieldSorter() = default;

bool GxFieldSorter::operator()(const std::string& a, const std::string& b) const {
    // "abc" and "ABC" compare equal, so neither sorts before the other and a bag holds them as one
    // value.
    return CompareNoCase(a, b) < 0;
}

std::size_t GxFieldSorter::Hash(const std::string& value) const {
    return HashNoCase(value);
}

bool GxFieldSorter::IsPinnedValue(const std::string&) const {
    return false;
}

std::size_t GxFieldSorter::HashNoCase(const std::string& value) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a over the folded bytes
    for (const char c : value) {
        // The hash folds exactly as CompareNoCase does, so values that compare equal hash alike.
        hash ^= static_cast<unsigned char>(Fold(c));
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(hash);
}

int GxFieldSorter::CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    // Values often share long prefixes: skip equal stretches eight bytes at a time (equal
    // bytes fold equally), then fold from the first stretch that differs.
    std::size_t i = 0;
    // Example: with 10 common bytes, one eight-byte word is compared and bytes 8 and 9 are folded
    // one by one; memcpy avoids unaligned reads.
    for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, a.data() + i, sizeof wa);
        std::memcpy(&wb, b.data() + i, sizeof wb);
        if (wa != wb) {
            // The break leaves i at the start of the differing word, so the loop below refolds
            // that word byte by byte.
            break;
        }
    }
    for (; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb) {
            // Folded bytes are compared as unsigned, so bytes at or above 0x80 sort after ASCII.
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // A proper prefix sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

int GxFieldSorter::ToInteger(const std::string& text) {
    int value = -1;
    if (!boost::conversion::try_lexical_convert(text, value)) {
        // A failed conversion gives -1, the same as the text "-1", so the two compare and hash as
        // one value.
        return -1;
    }
    return value;
}

GxOrderFieldSorter::~GxOrderFieldSorter() = default;

bool GxOrderFieldSorter::operator()(const std::string& a, const std::string& b) const {
    // Numeric, not textual: "9" sorts before "10".
    return ToInteger(a) < ToInteger(b);
}

std::size_t GxOrderFieldSorter::Hash(const std::string& value) const {
    // The int goes through int64 before uint64 so that -1 sign-extends to the same key every time.
    return Mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(ToInteger(value))));
}

GxDrcOrderFieldSorter::~GxDrcOrderFieldSorter() = default;

GxNetFieldSorter::~GxNetFieldSorter() = default;

bool GxNetFieldSorter::operator()(const std::string& a, const std::string& b) const {
    if (IsUnconnected(a)) {
        // Two unconnected values both return false here, so they compare equal.
        return false;
    }
    if (IsUnconnected(b)) {
        return true;
    }
    return CompareNoCase(a, b) < 0;
}

bool GxNetFieldSorter::IsPinnedValue(const std::string& value) const {
    return IsUnconnected(value);
}

std::size_t GxNetFieldSorter::Hash(const std::string& value) const {
    // The special hash is used only for the exact text, matching the exact test in the comparison.
    return IsUnconnected(value) ? Mix(kSpecialValue) : HashNoCase(value);
}

GxSliceFieldSorter::~GxSliceFieldSorter() = default;

std::size_t GxSliceFieldSorter::Hash(const std::string& value) const {
    if (IsScalarSlice(value)) {
        return Mix(kSpecialValue);
    }
    // Ranges that compare alike have the same bounds.
    const Vxmodel::VxBusRange range(value);
    // The first bound fills the high 32 bits and the second is XORed into the low ones before
    // mixing.
    return Mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(range.GetFirst())) << 32) ^
               static_cast<std::uint32_t>(range.GetSecond()));
}

bool GxSliceFieldSorter::operator()(const std::string& a, const std::string& b) const {
    // b is tested first so that two scalar values compare equal.
    if (IsScalarSlice(b)) {
        return false;
    }
    if (IsScalarSlice(a)) {
        return true;
    }
    const Vxmodel::VxBusRange ra(a);
    const Vxmodel::VxBusRange rb(b);
    // Wide arithmetic: bounds at the ends of the integer range must not overflow the width.
    const std::int64_t widthA = std::llabs(std::int64_t(ra.GetFirst()) - ra.GetSecond()) + 1;
    const std::int64_t widthB = std::llabs(std::int64_t(rb.GetFirst()) - rb.GetSecond()) + 1;
    if (widthA != widthB) {
        // Example: bounds 7 and 0 give width 8, as do 0 and 7; equal widths then put the larger
        // first bound, 7, first.
        return widthA > widthB;
    }
    if (ra.GetFirst() != rb.GetFirst()) {
        return ra.GetFirst() > rb.GetFirst();
    }
    return ra.GetSecond() < rb.GetSecond();
}

GxInstanceFieldSorter::GxInstanceFieldSorter(std::weak_ptr<GxInstanceFilter> filter)
    : filter_(std::move(filter)) {}

GxInstanceFieldSorter::~GxInstanceFieldSorter() = default;

bool GxInstanceFieldSorter::operator()(const std::string& a, const std::string& b) const {
    // The name the filter's buckets are indexed by, not the live one: a renamed top instance
    // must not reorder an index that still holds the buckets.
    const std::shared_ptr<GxInstanceFilter> filter = GetFilter();
    if (filter) {
        const std::string& topName = filter->GetIndexedTopName();
        if (!topName.empty()) {
            // b is tested before a so that the top name against itself returns false; the match is
            // case-sensitive.
            if (b == topName) {
                return false;
            }
            if (a == topName) {
                return true;
            }
        }
    }
    return CompareNoCase(a, b) < 0;
}

bool GxInstanceFieldSorter::IsPinnedValue(const std::string& value) const {
    const std::shared_ptr<GxInstanceFilter> filter = GetFilter();
    return filter && !filter->GetIndexedTopName().empty() && value == filter->GetIndexedTopName();
}

std::size_t GxInstanceFieldSorter::Hash(const std::string& value) const {
    // The top instance's exact name sorts apart from the texts that differ from it in case.
    const std::shared_ptr<GxInstanceFilter> filter = GetFilter();
    if (filter) {
        const std::string& topName = filter->GetIndexedTopName();
        if (!topName.empty() && value == topName) {
            return Mix(kSpecialValue);
        }
    }
    return HashNoCase(value);
}

GxFieldMapSort::GxFieldMapSort() : sorter_(std::make_shared<GxFieldSorter>()) {}

GxFieldMapSort::GxFieldMapSort(std::shared_ptr<GxFieldSorter> sorter) : sorter_(std::move(sorter)) {
    if (!sorter_) {
        QEL_REPORT();
        // A plain sorter stands in after the report, so operator() never dereferences an empty
        // pointer.
        sorter_ = std::make_shared<GxFieldSorter>();
    }
}

GxFieldMapSort::~GxFieldMapSort() = default;

GxFieldMapHash::GxFieldMapHash(std::shared_ptr<GxFieldSorter> sorter)
    : sorter_(RuleOrPlain(std::move(sorter))) {}

GxFieldMapSame::GxFieldMapSame(std::shared_ptr<GxFieldSorter> sorter)
    : sorter_(RuleOrPlain(std::move(sorter))) {}

GxPinSortValue::GxPinSortValue(std::shared_ptr<GxPin> sortedPin) : pin(std::move(sortedPin)) {
    // Every slot starts at -1, which sorts before any set order of zero or more.
    orders.fill(-1);
}

bool GxPinSortValue::operator<(const GxPinSortValue& other) const {
    // Two hidden keys compare equal, and a hidden key never sorts before anything.
    if (hidden) {
        return false;
    }
    if (other.hidden) {
        return true;
    }
    // std::array compares slot by slot: {0,2,-1} sorts before {0,3,-1}.
    return orders < other.orders;
}

std::ostream& operator<<(std::ostream& out, const GxPinSortValue& value) {
    if (value.pin) {
        // Without a pin only the "Hidden=" line is written.
        out << value.pin;
    }
    return out << "\t\t\tHidden=" << (value.hidden ? 1 : 0) << "\n";
}

}  // namespace Diredoz

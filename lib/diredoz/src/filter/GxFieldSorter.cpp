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

const char* const kSource = "lib/diredoz/src/filter/GxFieldSorter";
const char kUnconnected[] = "(unconnected)";

bool IsUnconnected(const std::string& value) {
    return value.size() == sizeof kUnconnected - 1 &&
           std::memcmp(value.data(), kUnconnected, sizeof kUnconnected - 1) == 0;
}
const char* const kScalar = "(Scalar)";

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsScalarSlice(const std::string& value) {
    return value.empty() || value == kScalar;
}

}  // namespace

GxFieldSorter::~GxFieldSorter() = default;

bool GxFieldSorter::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

int GxFieldSorter::CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    // Values often share long prefixes: skip equal stretches eight bytes at a time (equal
    // bytes fold equally), then fold from the first stretch that differs.
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, a.data() + i, sizeof wa);
        std::memcpy(&wb, b.data() + i, sizeof wb);
        if (wa != wb) {
            break;
        }
    }
    for (; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int GxFieldSorter::ToInteger(const std::string& text) {
    int value = -1;
    if (!boost::conversion::try_lexical_convert(text, value)) {
        return -1;
    }
    return value;
}

GxOrderFieldSorter::~GxOrderFieldSorter() = default;

bool GxOrderFieldSorter::operator()(const std::string& a, const std::string& b) const {
    return ToInteger(a) < ToInteger(b);
}

GxDrcOrderFieldSorter::~GxDrcOrderFieldSorter() = default;

GxNetFieldSorter::~GxNetFieldSorter() = default;

bool GxNetFieldSorter::operator()(const std::string& a, const std::string& b) const {
    if (IsUnconnected(a)) {
        return false;
    }
    if (IsUnconnected(b)) {
        return true;
    }
    return CompareNoCase(a, b) < 0;
}

GxSliceFieldSorter::~GxSliceFieldSorter() = default;

bool GxSliceFieldSorter::operator()(const std::string& a, const std::string& b) const {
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

GxFieldMapSort::GxFieldMapSort() : sorter_(std::make_shared<GxFieldSorter>()) {}

GxFieldMapSort::GxFieldMapSort(std::shared_ptr<GxFieldSorter> sorter) : sorter_(std::move(sorter)) {
    if (!sorter_) {
        QelDoAssertion(kSource, __LINE__);
        sorter_ = std::make_shared<GxFieldSorter>();
    }
}

GxFieldMapSort::~GxFieldMapSort() = default;

GxPinSortValue::GxPinSortValue(std::shared_ptr<GxPin> sortedPin) : pin(std::move(sortedPin)) {
    orders.fill(-1);
}

bool GxPinSortValue::operator<(const GxPinSortValue& other) const {
    if (hidden) {
        return false;
    }
    if (other.hidden) {
        return true;
    }
    return orders < other.orders;
}

std::ostream& operator<<(std::ostream& out, const GxPinSortValue& value) {
    if (value.pin) {
        out << value.pin;
    }
    return out << "\t\t\tHidden=" << (value.hidden ? 1 : 0) << "\n";
}

}  // namespace Diredoz

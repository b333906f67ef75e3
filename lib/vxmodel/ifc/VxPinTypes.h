// Design database: the small value types of a pin, its direction and its bus range.
#pragma once

#include "diredoz/vxmodel/vxmodel_export.h"

#include <string>

namespace Vxmodel {

/// The direction of a pin as a code: 0 unknown, 1 input, 2 output, 3 bidirectional.
class VXMODEL_EXPORT VxDirection {
public:
    enum Code { Unknown = 0, Input = 1, Output = 2, Bidirectional = 3 };

    VxDirection() = default;
    VxDirection(Code code) : code_(code) {}
    /// A code outside 0 to 3 is kept as it is and shows as "unknown".
    explicit VxDirection(int code) : code_(code) {}

    int GetCode() const { return code_; }
    /// "input", "output", "inout", or "unknown" for every other code.
    std::string toString() const;
    /// The direction named by "input", "output" or "inout" (any letter case); Unknown otherwise.
    static VxDirection FromString(const std::string& text);

    bool operator==(const VxDirection& other) const { return code_ == other.code_; }
    bool operator!=(const VxDirection& other) const { return code_ != other.code_; }

private:
    int code_ = 0;  // one of Code, or any other value read from outside
};

/// The index range of a bus or slice: two bounds in the order they were written, so [7:0] has
/// first bound 7 and second bound 0, and [0:7] the reverse.
class VXMODEL_EXPORT VxBusRange {
public:
    /// An empty range: no label, width 1, not valid.
    VxBusRange() = default;
    VxBusRange(int first, int second) : first_(first), second_(second), valid_(true) {}
    /// Reads "[7:0]", "7:0", "[3]" or "3" (spaces allowed around the numbers). Any other
    /// text gives an empty, invalid range.
    explicit VxBusRange(const std::string& text);

    int GetFirst() const { return first_; }
    int GetSecond() const { return second_; }
    int GetWidth() const;
    bool IsValid() const { return valid_; }
    /// Lowest and highest index covered.
    int GetLow() const { return first_ < second_ ? first_ : second_; }
    int GetHigh() const { return first_ < second_ ? second_ : first_; }
    /// Whether every index of other lies inside this range.
    bool Contains(const VxBusRange& other) const;
    /// "[first:second]", or "" for an empty range.
    std::string GetLabel() const;

    bool operator==(const VxBusRange& other) const {
        return first_ == other.first_ && second_ == other.second_ && valid_ == other.valid_;
    }
    bool operator!=(const VxBusRange& other) const { return !(*this == other); }

private:
    int first_ = 0;       // bound written first
    int second_ = 0;      // bound written second
    bool valid_ = false;  // false for the empty range
};

}  // namespace Vxmodel

// Design database: pin directions by code and name, and bus ranges read from their usual
// "[first:second]" texts.
#include "VxPinTypes.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace Vxmodel {

namespace {

// Only text is lowered before comparing, so word must be all lowercase. Lengths must match:
// "Input" matches "input", but "inputs" does not.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return i == text.size() && word[i] == '\0';
}

/// Reads bus-range texts one token at a time; spaces between tokens are skipped.
class RangeReader {
public:
    explicit RangeReader(const std::string& text) : text_(text) {}

    // Consumes c only if it is the next non-space character; otherwise the position stays just
    // past the skipped spaces.
    bool Take(char c) {
        SkipSpaces();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    /// An optionally negative decimal number that fits an int.
    bool Number(int& value) {
        SkipSpaces();
        const bool negative = pos_ < text_.size() && text_[pos_] == '-';
        if (negative) {
            ++pos_;
        }
        const std::size_t digitsStart = pos_;
        // The value is accumulated in 64 bits, and the loop stops once the magnitude exceeds
        // INT_MAX + 1, so it can never overflow. INT_MAX + 1 itself is let through, so the most
        // negative int can still be read.
        std::int64_t magnitude = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            magnitude = magnitude * 10 + (text_[pos_] - '0');
            if (magnitude > static_cast<std::int64_t>(INT_MAX) + 1) {
                return false;
            }
            ++pos_;
        }
        // A lone "-", or no digits at all, fails.
        if (pos_ == digitsStart) {
            return false;
        }
        const std::int64_t signedValue = negative ? -magnitude : magnitude;
        // A positive magnitude of INT_MAX + 1 is rejected here, because only the negative form
        // fits.
        if (signedValue > INT_MAX) {
            return false;
        }
        value = static_cast<int>(signedValue);
        return true;
    }

    bool AtEnd() {
        SkipSpaces();
        return pos_ == text_.size();
    }

private:
    void SkipSpaces() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }

    const std::string& text_;  // the text being read
    std::size_t pos_ = 0;      // next character to read
};

}  // namespace

std::string VxDirection::toString() const {
    switch (code_) {
    case Input:
        return "input";
    case Output:
        return "output";
    case Bidirectional:
        return "inout";
    default:
        return "unknown";
    }
}

// Case is ignored but surrounding spaces are not: "Output" gives Output, while " output" gives
// Unknown.
VxDirection VxDirection::FromString(const std::string& text) {
    if (EqualsIgnoringCase(text, "input")) {
        return Input;
    }
    if (EqualsIgnoringCase(text, "output")) {
        return Output;
    }
    if (EqualsIgnoringCase(text, "inout")) {
        return Bidirectional;
    }
    return Unknown;
}

// Accepts "[7:0]", "7:0", "[3]" or "3", with spaces allowed between tokens. A single number sets
// second equal to first. Any failure returns early, leaving valid_ false and first_ and second_ as
// initialized.
VxBusRange::VxBusRange(const std::string& text) {
    RangeReader reader(text);
    const bool bracketed = reader.Take('[');
    int first = 0;
    if (!reader.Number(first)) {
        return;
    }
    int second = first;
    // Once ':' is present, a second number is required, so "[7:]" is rejected.
    if (reader.Take(':') && !reader.Number(second)) {
        return;
    }
    // An opening bracket needs its closing one. An unbracketed "7:0]" fails at the AtEnd check
    // instead.
    if (bracketed && !reader.Take(']')) {
        return;
    }
    if (!reader.AtEnd()) {
        return;
    }
    first_ = first;
    second_ = second;
    valid_ = true;
}

// An invalid range counts as width 1. Otherwise the width is GetHigh() - GetLow() + 1, computed in
// 64 bits; for example, high 7 and low 0 give 8. A span too wide for int is capped at INT_MAX.
int VxBusRange::GetWidth() const {
    if (!valid_) {
        return 1;
    }
    const std::int64_t width =
        static_cast<std::int64_t>(GetHigh()) - static_cast<std::int64_t>(GetLow()) + 1;
    return width > INT_MAX ? INT_MAX : static_cast<int>(width);
}

// Bounds are inclusive, so a valid range contains itself. If either range is invalid, the result
// is false.
bool VxBusRange::Contains(const VxBusRange& other) const {
    return valid_ && other.valid_ && GetLow() <= other.GetLow() && other.GetHigh() <= GetHigh();
}

// Keeps the written order and drops spaces: "[ 0 : 7 ]" gives "[0:7]", and a single "3" gives
// "[3:3]".
std::string VxBusRange::GetLabel() const {
    if (!valid_) {
        return std::string();
    }
    return "[" + std::to_string(first_) + ":" + std::to_string(second_) + "]";
}

}  // namespace Vxmodel

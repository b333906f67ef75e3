// Tests of the pin value types: directions by code and name, and bus ranges read from text.
#include "VxPinTypes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Vxmodel::VxBusRange;
using Vxmodel::VxDirection;

// A code outside 1 to 3 reads as unknown, yet GetCode answers the code as given, so 4 and -1 come
// back unchanged.
TEST(VxDirection, CodesAndNames) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "unknown"}, {1, "input"}, {2, "output"}, {3, "inout"}, {4, "unknown"}, {-1, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const VxDirection direction(c.code);
        EXPECT_EQ(direction.GetCode(), c.code);
        EXPECT_EQ(direction.toString(), c.text);
    }
}

// FromString compares the whole word and ignores only case. A prefix such as in, a plural or a
// leading space is not accepted, and every word it does not know gives Unknown.
TEST(VxDirection, FromStringIgnoresCaseAndRejectsOtherWords) {
    struct Case {
        const char* text;
        VxDirection expected;
    };
    const Case cases[] = {
        {"input", VxDirection::Input},         {"OUTPUT", VxDirection::Output},
        {"InOut", VxDirection::Bidirectional}, {"in", VxDirection::Unknown},
        {"inputs", VxDirection::Unknown},      {"", VxDirection::Unknown},
        {" input", VxDirection::Unknown},      {"unknown", VxDirection::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VxDirection::FromString(c.text), c.expected);
    }
}

// Brackets are optional but must pair, spaces may stand inside and around them, and one index sets
// both bounds. Width is the distance between the bounds plus one, so [-2:1] gives 4. Every failure
// answers bounds 0 and 0, width 1 and an empty label. A plus sign, a space after the minus and a
// number beyond int all fail, while INT_MIN itself is read.
TEST(VxBusRange, ReadsTexts) {
    struct Case {
        const char* text;
        bool valid;
        int first;
        int second;
        int width;
        const char* label;
    };
    const Case cases[] = {
        {"[7:0]", true, 7, 0, 8, "[7:0]"},
        {"[0:7]", true, 0, 7, 8, "[0:7]"},
        {"7:0", true, 7, 0, 8, "[7:0]"},
        {"[3]", true, 3, 3, 1, "[3:3]"},
        {"3", true, 3, 3, 1, "[3:3]"},
        {"[ 15 : 8 ]", true, 15, 8, 8, "[15:8]"},
        {" [-2:1] ", true, -2, 1, 4, "[-2:1]"},
        {"[-2147483648:-2147483648]", true, INT_MIN, INT_MIN, 1, "[-2147483648:-2147483648]"},
        {"", false, 0, 0, 1, ""},
        {"abc", false, 0, 0, 1, ""},
        {"[7:", false, 0, 0, 1, ""},
        {"[7:0", false, 0, 0, 1, ""},
        {"7:0]", false, 0, 0, 1, ""},
        {"[7:0]x", false, 0, 0, 1, ""},
        {"[7;0]", false, 0, 0, 1, ""},
        {"[7:0:1]", false, 0, 0, 1, ""},
        {"[]", false, 0, 0, 1, ""},
        {"[- 3]", false, 0, 0, 1, ""},
        {"[+3]", false, 0, 0, 1, ""},
        {"[2147483648:0]", false, 0, 0, 1, ""},
        {"[99999999999999999999]", false, 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const VxBusRange range{std::string(c.text)};
        EXPECT_EQ(range.IsValid(), c.valid);
        EXPECT_EQ(range.GetFirst(), c.first);
        EXPECT_EQ(range.GetSecond(), c.second);
        EXPECT_EQ(range.GetWidth(), c.width);
        EXPECT_EQ(range.GetLabel(), c.label);
    }
}

// INT_MAX minus INT_MIN plus one is 4294967296, more than an int holds; the expected width is
// INT_MAX, the largest an int can give.
TEST(VxBusRange, WidthOfTheWidestRangeDoesNotOverflow) {
    EXPECT_EQ(VxBusRange(INT_MAX, INT_MIN).GetWidth(), INT_MAX);
}

// Equality compares the bounds in order and the validity, so a valid [0:0] differs from the
// invalid default, and a text that fails to read equals the default.
TEST(VxBusRange, EqualityKeepsBoundOrderAndValidity) {
    EXPECT_EQ(VxBusRange("[7:0]"), VxBusRange(7, 0));
    EXPECT_NE(VxBusRange(7, 0), VxBusRange(0, 7));
    EXPECT_NE(VxBusRange(0, 0), VxBusRange());
    EXPECT_EQ(VxBusRange("junk"), VxBusRange());
}

// Contains ignores which way either range runs and is false whenever either range is invalid; for
// example [-4:4] holds [-4:-4].
TEST(VxBusRange, Contains) {
    struct Case {
        VxBusRange outer;
        VxBusRange inner;
        bool contains;
    };
    const Case cases[] = {
        {{7, 0}, {3, 0}, true}, {{7, 0}, {0, 3}, true},  {{0, 7}, {7, 4}, true},
        {{7, 0}, {7, 0}, true}, {{7, 0}, {8, 8}, false}, {{7, 0}, {-1, 2}, false},
        {{7, 0}, {}, false},    {{}, {0, 0}, false},     {{-4, 4}, {-4, -4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer.GetLabel() + " " + c.inner.GetLabel());
        EXPECT_EQ(c.outer.Contains(c.inner), c.contains);
    }
}

}  // namespace

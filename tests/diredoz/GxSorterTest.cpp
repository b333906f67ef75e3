// The comparison rules of the field kinds, the per-pin sort key, and how each filter kind lays
// its buckets out when sorted.
#include "filter/GxFieldSorter.h"
#include "filter/GxFilterKinds.h"
#include "layout/GxFieldKinds.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/FilterFixture.h"

#include "QelAssert.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using namespace Diredoz;
using DiredozTest::FilterFixture;
using DiredozTest::Names;
using DiredozTest::Pins;
using Reports = std::vector<QelAssertionCapture::Report>;

enum Expect { Before, After, Same };

// Turns an outcome into a word, so that a failed EXPECT_STREQ prints "before" or "after" instead
// of an enum number.
const char* ToText(Expect e) {
    return e == Before ? "before" : e == After ? "after" : "same";
}

/// How a compares with b under the rule, checked in both directions.
Expect Compare(const GxFieldSorter& sorter, const std::string& a, const std::string& b) {
    // Asks the rule both ways round. Before means only a < b holds, After means only b < a holds,
    // and Same means neither holds, as for "Clk" and "CLK" under plain text.
    const bool ab = sorter(a, b);
    const bool ba = sorter(b, a);
    // An ordering can never put each value before the other, so a rule that answers true both ways
    // is flagged here before a result is picked.
    EXPECT_FALSE(ab && ba) << "both ways for " << a << " and " << b;
    return ab ? Before : ba ? After : Same;
}

// One pair of texts and how the first should compare with the second.
struct RuleCase {
    const char* a;
    const char* b;
    Expect expected;
};

// Each pair gets its own SCOPED_TRACE naming both texts, so a failure in a long table shows which
// pair broke.
void CheckRule(const GxFieldSorter& sorter, const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
        EXPECT_STREQ(ToText(Compare(sorter, c.a, c.b)), ToText(c.expected));
        if (c.expected == Same) {
            // Buckets are looked up by hash first: values the rule takes as one hash alike.
            EXPECT_EQ(sorter.Hash(c.a), sorter.Hash(c.b));
        }
    }
}

// Case is folded to lower case before bytes are compared, so "Z" is compared as "z", which is
// above "_". Digits are compared as text, so "10" comes before "2". A byte above 0x7F sorts after
// "z" because bytes are read unsigned.
TEST(GxSorterRules, PlainTextIgnoresLetterCase) {
    CheckRule(GxFieldSorter(), {
                                   {"A", "b", Before},
                                   {"b", "c", Before},
                                   {"Clk", "CLK", Same},
                                   {"clk", "clk2", Before},
                                   {"", "a", Before},
                                   {"_", "a", Before},
                                   {"Z", "_", After},     // letters fold to lower case
                                   {"\xe9", "z", After},  // bytes compare unsigned
                                   {"10", "2", Before},
                                   // longer than a machine word: equal stretches are skipped
                                   {"data_bus_0123", "DATA_BUS_0123", Same},
                                   {"data_bus_0123", "data_bus_0124", Before},
                                   {"Data_Bus_Wide_9", "data_bus_wide_10", After},
                                   {"data_busX", "data_bus_", After},  // "x" folds above "_"
                                   {"data_bus", "data_bus_x", Before},
                               });
}

// The whole text must read as a signed 32-bit integer. Anything else counts as -1: empty text,
// surrounding spaces, trailing letters, hex, a doubled sign, or a value out of int range. So "-5"
// comes before "x" (-5 < -1), "x" comes before "0", and "07" and "+7" both equal 7.
TEST(GxSorterRules, OrderRulesCompareWholeTextsAsIntegers) {
    const std::vector<RuleCase> cases = {
        {"9", "10", Before},
        {"07", "7", Same},
        {"+7", "7", Same},
        {"abc", "-1", Same},
        {"", "-1", Same},
        {" 7", "-1", Same},
        {"7 ", "-1", Same},
        {"7a", "x", Same},
        {"0x10", "-1", Same},
        {"-5", "x", Before},
        {"x", "0", Before},
        {"2147483647", "2147483646", After},
        {"2147483648", "-1", Same},  // out of range
        {"-2147483648", "-5", Before},
        {"-2147483649", "-1", Same},
        {"--1", "-1", Same},
    };
    // Both order rules share one table, so they must agree on every case.
    CheckRule(GxOrderFieldSorter(), cases);
    CheckRule(GxDrcOrderFieldSorter(), cases);
}

// Only the exact text "(unconnected)" goes after everything else, even after the empty text. Other
// values, including "(Unconnected)", compare as plain case-folded text.
TEST(GxSorterRules, NetRulePutsUnconnectedLast) {
    CheckRule(GxNetFieldSorter(), {
                                      {"zz", "(unconnected)", Before},
                                      {"(unconnected)", "(unconnected)", Same},
                                      {"(unconnected)", "", After},
                                      {"(Unconnected)", "a", Before},  // only the exact text
                                      {"B", "a", After},
                                      {"Clk", "cLK", Same},
                                  });
}

// The empty text and "(Scalar)" are equal and come before any range. Wider ranges come first, so
// [7:0] and [0:7] (8 bits each) come before [3:0] (4 bits). The cases that tie on width show [7:4]
// before [3:0] and [7:0] before [0:7]. Brackets are optional, and unreadable text compares equal
// to [0:0].
TEST(GxSorterRules, SliceRulePutsScalarsFirstThenWiderRanges) {
    CheckRule(GxSliceFieldSorter(), {
                                        {"", "(Scalar)", Same},
                                        {"(Scalar)", "[0:0]", Before},
                                        {"[7:0]", "", After},
                                        {"[7:0]", "[3:0]", Before},
                                        {"[0:7]", "[3:0]", Before},
                                        {"[7:4]", "[3:0]", Before},
                                        {"[3:0]", "[3:6]", Before},
                                        {"[7:0]", "7:0", Same},
                                        {"[7:0]", "[0:7]", Before},
                                        {"[3]", "[4]", After},
                                        {"junk", "[0:0]", Same},  // unreadable: the empty range
                                    });
}

/// An instance field in a layout on a design whose top instance is "top".
struct InstanceSetup {
    // Members are built in declaration order, so design must stay declared first: grid reads
    // design.core, layout needs grid, and field needs layout.
    InstanceSetup()
        : grid(DiRedoz::GetModel(design.core)), layout(std::make_shared<GxLayout>("L", grid)),
          field(std::make_shared<GxInstanceField>(GxField::Horizontal, layout)) {}

    /// Renames the top instance and feeds the change of its port pin to the field.
    void RenameTop(const std::string& name, const std::shared_ptr<GxPin>& port) {
        // The model is renamed first. Then the port pin is reset and handed to ChangePins as a
        // one-pin set, and that call is how the field learns of the change.
        design.model->RenameInstance(design.Top(), name);
        port->Reset();
        auto changed = std::make_shared<GxPinSet>();
        changed->insert(port);
        field->ChangePins(changed);
    }

    // Returns null if the field's filter is not an instance filter; the tests assert on that
    // before using the result.
    std::shared_ptr<GxInstanceFilter> Filter() {
        return std::dynamic_pointer_cast<GxInstanceFilter>(field->GetFilter());
    }

    DiredozTest::TestDesign design;          // owns the core and the design
    std::shared_ptr<DiRedoz> grid;           // the grid model of the core
    std::shared_ptr<GxLayout> layout;        // shows the field
    std::shared_ptr<GxInstanceField> field;  // the field under test
};

// The exact name of the top instance sorts first, while "Top" is plain text. GetFieldSorter must
// hand back the same sorter on each call, and that sorter must point back to this filter.
TEST(GxSorterRules, InstanceRulePutsTheTopInstanceFirst) {
    InstanceSetup setup;
    auto filter = setup.Filter();
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter->GetTopInstance());
    ASSERT_EQ(filter->GetTopInstance()->GetName(), "top");
    auto sorter = filter->GetFieldSorter();
    EXPECT_EQ(filter->GetFieldSorter(), sorter) << "made once";
    EXPECT_EQ(std::static_pointer_cast<GxInstanceFieldSorter>(sorter)->GetFilter(), filter);
    CheckRule(*sorter, {
                           {"top", "a", Before},
                           {"zz", "top", After},
                           {"top", "top", Same},
                           {"Top", "a", After},  // only the exact name
                           {"u1", "U2", Before},
                           {"U1", "u1", Same},
                       });
}

TEST(GxSorterRules, InstanceRuleWithoutTopInstanceIsPlainText) {
    // A field made without a layout has no top instance.
    auto field = std::make_shared<GxInstanceField>(GxField::Horizontal, nullptr);
    auto filter = std::dynamic_pointer_cast<GxInstanceFilter>(field->GetFilter());
    ASSERT_TRUE(filter);
    // Capturing from here on checks that the fallback to plain text raises no report.
    QelAssertionCapture capture;
    EXPECT_EQ(filter->GetTopInstance(), nullptr);
    // With no top instance, "top" is plain text and so sorts after "a".
    CheckRule(*filter->GetFieldSorter(), {{"top", "a", After}, {"A", "b", Before}});

    // A sorter whose weak pointer to its filter is empty must also fall back to plain text.
    GxInstanceFieldSorter orphan{std::weak_ptr<GxInstanceFilter>()};
    CheckRule(orphan, {{"top", "a", After}});
    EXPECT_TRUE(capture.Reports().empty());
}

// Hidden keys sort after visible ones whatever their slots hold, and two hidden keys are equal.
// Visible keys compare slot by slot, and the first unequal slot decides. For example {0,5} < {1,0}
// because slot 0 decides, and an unset slot (-1) sorts below 0.
TEST(GxPinSortValueOrder, HiddenLastThenSlotBySlot) {
    const auto key = [](std::vector<int> slots, bool hidden) {
        GxPinSortValue value(nullptr);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Only the slots given are written; the rest keep their default of -1, as StreamText
            // checks on slot 10.
            value.orders[i] = slots[i];
        }
        value.hidden = hidden;
        return value;
    };
    const struct {
        const char* what;
        GxPinSortValue a;
        GxPinSortValue b;
        bool expected;
    } cases[] = {
        {"earlier slot decides", key({0, 5}, false), key({1, 0}, false), true},
        {"later slot when earlier equal", key({1, 0}, false), key({1, 2}, false), true},
        {"unset sorts first", key({-1}, false), key({0}, false), true},
        {"last slot counts", key({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false),
         key({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false), false},
        {"equal keys", key({2, 3}, false), key({2, 3}, false), false},
        {"hidden never first", key({-1}, true), key({9}, false), false},
        {"visible before hidden", key({9}, false), key({-1}, true), true},
        {"two hidden are equal", key({0}, true), key({1}, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a < c.b, c.expected);
    }
}

// The text is three tabs and the pin's debug ID on one line, then three tabs and "Hidden=" with 0
// or 1 on the next. A key with no pin prints only the Hidden line.
TEST(GxPinSortValueOrder, StreamText) {
    auto pin = std::make_shared<GxPin>();
    GxPinSortValue value(pin);
    EXPECT_EQ(value.orders[10], -1);
    value.hidden = true;
    std::ostringstream out;
    out << value;
    EXPECT_EQ(out.str(), "\t\t\t" + pin->GetDebugID() + "\n\t\t\tHidden=1\n");
    std::ostringstream bare;
    bare << GxPinSortValue(nullptr);
    EXPECT_EQ(bare.str(), "\t\t\tHidden=0\n");
}

// With field order 2, SetPinOrder writes the value's bucket number into slot 2. "b" is the second
// of two buckets, so it gets 1. A second call with another value returns true but keeps the 1
// already there.
TEST(GxFilterSetPinOrder, FillsTheFieldsSlotOnce) {
    FilterFixture<> f;
    auto a = f.Pin("a");
    auto b = f.Pin("b");
    f.filter->AddPins(Pins({a, b}));
    f.field->SetOrder(2);
    GxPinSortValue key(b);

    EXPECT_TRUE(f.filter->SetPinOrder(key, "b", "x:b"));
    EXPECT_EQ(key.orders[2], 1);
    EXPECT_TRUE(f.filter->SetPinOrder(key, "a", "x:a")) << "a set slot stays";
    EXPECT_EQ(key.orders[2], 1);

    f.filter->SetCollapsed(":a", true);
    GxPinSortValue other(a);
    // Under a collapsed bucket the call returns false, yet the slot is still filled with a's
    // bucket number 0.
    EXPECT_FALSE(f.filter->SetPinOrder(other, "a", "x:a")) << "under a collapsed bucket";
    EXPECT_EQ(other.orders[2], 0);
}

// A field order outside the key's slots (11 of them, 0 to 10) gives exactly one report from
// GxFilter. The call still returns true and leaves every slot as it was. Only the -1 case pins
// down the report's line.
TEST(GxFilterSetPinOrder, FieldOrdersOutsideTheKeyAreReportedAndLeaveItAlone) {
    const char* const source = "lib/diredoz/src/filter/GxFilter";
    for (const int order : {-1, 11, 40, -3}) {
        SCOPED_TRACE(order);
        FilterFixture<> f;
        f.filter->AddPins(Pins({f.Pin("a")}));
        f.field->SetOrder(order);
        GxPinSortValue key(nullptr);
        const GxPinSortValue before = key;
        QelAssertionCapture capture;
        EXPECT_TRUE(f.filter->SetPinOrder(key, "a", ":a"));
        ASSERT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].first, source);
        if (order == -1) {
            EXPECT_EQ(capture.Reports()[0].second, 85);
        }
        EXPECT_EQ(key.orders, before.orders);
    }
}

TEST(GxFilterSetPinOrder, ValuesWithoutANumberedBucketAreReported) {
    FilterFixture<> f;
    f.field->SetOrder(0);
    f.filter->AddPin(f.Pin("a"));  // a single pin leaves its bucket unnumbered
    QelAssertionCapture capture;
    GxPinSortValue unnumbered(nullptr);
    // Both a value whose bucket is unnumbered and a value with no bucket at all are reported, each
    // with its own line, in call order, and the slot stays -1.
    f.filter->SetPinOrder(unnumbered, "a", ":a");
    GxPinSortValue missing(nullptr);
    f.filter->SetPinOrder(missing, "zz", ":zz");
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/filter/GxFilter", 113},
                                          {"lib/diredoz/src/filter/GxFilter", 111}}));
    EXPECT_EQ(unnumbered.orders[0], -1);
    EXPECT_EQ(missing.orders[0], -1);
}

/// Fills a filter of kind F with one pin per value, sorts it and returns the sequences
/// ascending and descending.
template <typename F>
std::pair<std::string, std::string> SortedBothWays(std::initializer_list<const char*> values) {
    // Each value gets one pin. The filter is sorted ascending and its bucket names read, then
    // sorted descending and read again.
    FilterFixture<F> f;
    auto pins = std::make_shared<GxPinSet>();
    for (const char* value : values) {
        pins->insert(f.Pin(value));
    }
    f.filter->AddPins(pins);
    f.filter->Sort(true);
    const std::string up = Names(f.Bag());
    f.filter->Sort(false);
    return {up, Names(f.Bag())};
}

TEST(GxFilterKindSort, EachKindKeepsItsEnds) {
    using Result = std::pair<std::string, std::string>;
    // The net kind keeps "(unconnected)" last in both directions, while the other buckets reverse.
    EXPECT_EQ(SortedBothWays<GxNetFilter>({"b", "(unconnected)", "a", "C"}),
              Result("a b C (unconnected)", "C b a (unconnected)"));
    // Without the unconnected bucket no bucket is kept at the end.
    EXPECT_EQ(SortedBothWays<GxNetFilter>({"b", "a", "c"}), Result("a b c", "c b a"));
    // The slice kind reverses fully, so "(Scalar)" moves from first to last.
    EXPECT_EQ(SortedBothWays<GxSliceFilter>({"[3:0]", "(Scalar)", "[7:0]"}),
              Result("(Scalar) [7:0] [3:0]", "[3:0] [7:0] (Scalar)"));
    // The order kind reads "n/a" as -1, so it leads an ascending sort.
    EXPECT_EQ(SortedBothWays<GxOrderFilter>({"10", "2", "n/a"}), Result("n/a 2 10", "10 2 n/a"));
    EXPECT_EQ(SortedBothWays<GxDrcOrderFilter>({"10", "2"}), Result("2 10", "10 2"));
    // The comment kind sorts as text, so "10" comes before "2".
    EXPECT_EQ(SortedBothWays<GxCommentFilter>({"10", "2"}), Result("10 2", "2 10"));
    EXPECT_EQ(SortedBothWays<GxFilter>({"b", "A", "c"}), Result("A b c", "c b A"));
}

// The port pin stands for the top instance and fills the "top" bucket, which stays first in both
// directions. ToggleSort flips the direction and re-sorts, because the names are read without a
// further Sort call.
TEST(GxFilterKindSort, InstanceKindKeepsTheTopInstanceFirst) {
    InstanceSetup setup;
    auto& d = setup.design;
    auto pins = std::make_shared<GxPinSet>();
    for (const auto& pin : {d.In("u2", "a"), d.In("U1", "a"), d.In("u3", "a")}) {
        pins->insert(std::make_shared<GxPin>(pin));
    }
    pins->insert(std::make_shared<GxPin>(d.Port("p", Vxmodel::VxDirection::Input)));
    setup.field->AddPins(pins);
    auto filter = setup.Filter();

    EXPECT_TRUE(filter->IsSortAscending());
    filter->Sort(true);
    EXPECT_EQ(Names(*filter->GetValueMap()), "top U1 u2 u3");
    filter->ToggleSort();
    EXPECT_FALSE(filter->IsSortAscending());
    EXPECT_EQ(Names(*filter->GetValueMap()), "top u3 u2 U1");
    filter->ToggleSort();
    EXPECT_TRUE(filter->IsSortAscending());
    EXPECT_EQ(Names(*filter->GetValueMap()), "top U1 u2 u3");
}

// With no port pin there is no "top" bucket, so descending is just ascending reversed.
TEST(GxFilterKindSort, WithoutTheTopInstanceADescendingSortIsAPlainReverse) {
    InstanceSetup setup;
    auto& d = setup.design;
    auto pins = std::make_shared<GxPinSet>();
    for (const auto& pin : {d.In("u2", "a"), d.In("u1", "a"), d.In("u3", "a")}) {
        pins->insert(std::make_shared<GxPin>(pin));
    }
    setup.field->AddPins(pins);
    auto filter = setup.Filter();
    filter->Sort(true);
    EXPECT_EQ(Names(*filter->GetValueMap()), "u1 u2 u3");
    filter->Sort(false);
    EXPECT_EQ(Names(*filter->GetValueMap()), "u3 u2 u1");
}

TEST(GxFilterKindSort, InstanceKindFollowsARenamedTopInstance) {
    // The buckets are indexed with the top instance first; once it is renamed, the old name
    // sorts as plain text (here between b1 and x1), so the index must be rebuilt before the
    // next look-up or the renamed pin would stay behind in its old bucket.
    InstanceSetup setup;
    auto& d = setup.design;
    auto pins = std::make_shared<GxPinSet>();
    for (const char* inst : {"y1", "a1", "x1", "b1"}) {
        pins->insert(std::make_shared<GxPin>(d.In(inst, "a")));
    }
    auto port = std::make_shared<GxPin>(d.Port("p", Vxmodel::VxDirection::Input));
    pins->insert(port);
    setup.field->AddPins(pins);
    auto filter = setup.Filter();
    filter->Sort(true);
    ASSERT_EQ(Names(*filter->GetValueMap()), "top a1 b1 x1 y1");

    // After the rename the bag still holds five buckets. "top" is gone, and "zz" holds only the
    // port, which the pin map now points at.
    setup.RenameTop("zz", port);
    auto bag = filter->GetValueMap();
    EXPECT_EQ(bag->size(), 5u);
    EXPECT_EQ(bag->GetFV("top"), nullptr);
    ASSERT_NE(bag->GetFV("zz"), nullptr);
    EXPECT_EQ(bag->GetFV("zz")->GetRefPins()->size(), 1u);
    EXPECT_EQ(filter->GetPinMap().find(port)->second, bag->GetFV("zz"));
    // Once re-sorted, "zz" is the top instance and leads in both directions.
    filter->Sort(true);
    EXPECT_EQ(Names(*filter->GetValueMap()), "zz a1 b1 x1 y1");
    filter->Sort(false);
    EXPECT_EQ(Names(*filter->GetValueMap()), "zz y1 x1 b1 a1");
}

TEST(GxFilterKindSort, RenamedTopInstanceMergesBucketsThatBecomeOneValue) {
    // "top" (the top instance) and "TOP" are two buckets only while "top" is the top instance;
    // afterwards they are one value, and the later bucket's pins join the earlier one.
    InstanceSetup setup;
    auto& d = setup.design;
    auto inner = std::make_shared<GxPin>(d.In("TOP", "a"));
    auto port = std::make_shared<GxPin>(d.Port("p", Vxmodel::VxDirection::Input));
    auto pins = std::make_shared<GxPinSet>();
    pins->insert(inner);
    pins->insert(port);
    setup.field->AddPins(pins);
    // The set built from the iterator range holds only the inner pin, so just that pin is hidden.
    setup.field->HidePins(
        std::make_shared<GxPinSet>(pins->find(inner), std::next(pins->find(inner))));
    auto filter = setup.Filter();
    filter->Sort(true);
    ASSERT_EQ(Names(*filter->GetValueMap()), "top TOP");

    // After the rename, "TOP" and the old "top" bucket compare as one value and merge. The
    // survivor keeps the earlier name "top" but is still found by "TOP". It holds only the inner
    // pin, since the port moved to "zz".
    setup.RenameTop("zz", port);
    auto bag = filter->GetValueMap();
    ASSERT_EQ(bag->size(), 2u);
    const auto merged = bag->GetFV("TOP");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetName(), "top");
    EXPECT_EQ(merged->GetRefPins()->size(), 1u);
    EXPECT_TRUE(merged->GetRefPins()->contains(inner));
    EXPECT_TRUE(merged->GetShowPins()->empty()) << "a hidden pin stays hidden";
    EXPECT_EQ(filter->GetPinMap().find(inner)->second, merged);
    ASSERT_NE(bag->GetFV("zz"), nullptr);
    EXPECT_TRUE(bag->GetFV("zz")->GetRefPins()->contains(port));
}

}  // namespace

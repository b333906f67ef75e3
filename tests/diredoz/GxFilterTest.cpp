// The filter core: filing pins by value, moving them on value changes (one by one and in
// three-pass batches), show and hide, attached pins, copies, collapse keys, state and dump.
#include "filter/GxFilterKinds.h"

#include "support/FilterFixture.h"

#include "QelAssert.h"
#include "SysPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using DiredozTest::FilterFixture;
using DiredozTest::Names;
using DiredozTest::Orders;
using DiredozTest::Pins;
using Reports = std::vector<QelAssertionCapture::Report>;

// Every report that BrokenCallsAreReportedAndChangeNothing captures must name this source path as
// its first element.
const char* const kFilter = "lib/diredoz/src/filter/GxFilter";

/// Pins with the values A, B and C in a filter sorted descending: C B A.
struct SwapSetup {
    // Adds p1, p2 and a C pin as one batch, then sorts descending. The swap tests therefore start
    // from the sequence C B A, numbered 0 1 2.
    SwapSetup() {
        f.filter->AddPins(Pins({p1, p2, f.Pin("C")}));
        f.filter->Sort(false);
    }

    // The fixture must be declared before p1 and p2. Members are initialised in declaration order,
    // and both pin initialisers call f.Pin, so moving f below them would use a fixture that is not
    // yet built.
    FilterFixture<> f;                       // the filter
    std::shared_ptr<GxPin> p1 = f.Pin("A");  // trades its value with p2
    std::shared_ptr<GxPin> p2 = f.Pin("B");  // trades its value with p1
};

// Swapping two values in one ChangePins batch leaves both values with a pin throughout. Neither
// bucket is dropped, so the same objects keep their places and their numbers.
TEST(GxFilterChangePins, SwappedValuesKeepBothBuckets) {
    SwapSetup s;
    auto& f = s.f;
    auto& p1 = s.p1;
    auto& p2 = s.p2;
    auto a = f.Bag().GetFV("A");
    auto b = f.Bag().GetFV("B");
    // The everywhere key for A is set before the change. The later check on "x:A" then shows that
    // a batch change leaves collapse keys alone.
    f.filter->SetCollapsed(":A", true);

    f.SetValue(p1, "B");
    f.SetValue(p2, "A");
    f.filter->ChangePins(Pins({p1, p2}));

    EXPECT_EQ(Names(f.Bag()), "C B A");
    EXPECT_EQ(Orders(f.Bag()), "0 1 2");
    EXPECT_EQ(f.Bag().GetFV("A"), a) << "the same bucket object";
    EXPECT_EQ(f.Bag().GetFV("B"), b);
    EXPECT_TRUE(a->GetRefPins()->contains(p2));
    EXPECT_FALSE(a->GetRefPins()->contains(p1));
    EXPECT_TRUE(b->GetRefPins()->contains(p1));
    EXPECT_EQ(f.BucketOf(p1), b);
    EXPECT_EQ(f.BucketOf(p2), a);
    EXPECT_TRUE(f.filter->IsCollapsed("x:A"));
}

// Done pin by pin, the swap empties A in between. After p1 moves to B, A has no pin and is
// dropped, and p2 then makes a fresh A object. That is why the final bucket differs from the saved
// one, and why only the new bucket lacks a number.
TEST(GxFilterChangePins, SameSwapOnePinAtATimeRemakesABucket) {
    SwapSetup s;
    auto& f = s.f;
    auto& p1 = s.p1;
    auto& p2 = s.p2;
    auto a = f.Bag().GetFV("A");

    f.SetValue(p1, "B");
    f.filter->ChangePin(p1);
    EXPECT_EQ(Names(f.Bag()), "C B") << "A dropped with its only pin";
    f.SetValue(p2, "A");
    f.filter->ChangePin(p2);
    EXPECT_EQ(Names(f.Bag()), "C A B") << "the new A goes just before B";
    EXPECT_NE(f.Bag().GetFV("A"), a);
    EXPECT_EQ(Orders(f.Bag()), "0 -1 1") << "single pins leave the new bucket unnumbered";
}

/// A filter of the kind named by the rule it compares by.
enum Rule { Plain, Numbers, Nets };

// Maps a Rule to a filter class. Numbers gives GxOrderFilter, Nets gives GxNetFilter, and anything
// else, Plain included, gives the base GxFilter.
std::shared_ptr<GxFilter> MakeFilter(Rule rule, const std::shared_ptr<GxField>& field) {
    switch (rule) {
    case Numbers:
        return std::make_shared<GxOrderFilter>(field);
    case Nets:
        return std::make_shared<GxNetFilter>(field);
    default:
        return std::make_shared<GxFilter>(field);
    }
}

// For example, the Plain case {"A","A","B"} changes pin 0 to "b". Letter case is one bucket under
// Plain, so the pin joins B, and A survives on its other pin, leaving "A B".
TEST(GxFilterChangePins, OneChangedPin) {
    // Each case: the filter's rule, the pins' values before, the index of the pin that
    // changes, its new value, the sequence after (batch and single-pin calls agree here).
    // Values that are one bucket under the rule rename it; any other change moves the pin.
    const struct {
        Rule rule;
        const char* what;
        std::vector<const char*> before;
        int changed;
        const char* value;
        const char* names;
    } cases[] = {
        {Plain, "letter case renames the bucket", {"Clk", "clk", "D"}, 0, "CLK", "CLK D"},
        {Plain, "joins an existing bucket, old one dropped", {"A", "B"}, 0, "B", "B"},
        {Plain, "joins an existing bucket, old one kept", {"A", "A", "B"}, 0, "b", "A B"},
        {Plain, "new value takes the old bucket's place", {"A", "M"}, 1, "Z", "A Z"},
        {Plain, "new value goes before its old bucket", {"A", "M", "M"}, 1, "B", "A B M"},
        {Plain, "unchanged value changes nothing", {"A", "B"}, 0, "A", "A B"},
        {Numbers, "the same number renames the bucket", {"7", "x"}, 0, "07", "x 07"},
        {Numbers, "two texts that are no number are one bucket", {"", "7"}, 0, "n/a", "n/a 7"},
        {Nets,
         "another spelling of the unconnected text is a move",
         {"(unconnected)", "(unconnected)"},
         0,
         "(Unconnected)",
         "(Unconnected) (unconnected)"},
    };
    // Every case runs twice, through ChangePins and through ChangePin. Each run builds a new
    // fixture, so the two paths never share buckets.
    for (const bool batch : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batch ? " (batch)" : " (single)"));
            FilterFixture<> f;
            // Swaps in a filter of the case's kind on the fixture's own field before any pin is
            // added. Names and BucketOf then read this filter.
            f.filter = MakeFilter(c.rule, f.field);
            auto pins = std::make_shared<GxPinSet>();
            std::vector<std::shared_ptr<GxPin>> made;
            for (const char* value : c.before) {
                made.push_back(f.Pin(value));
                pins->insert(made.back());
            }
            f.filter->AddPins(pins);
            auto moved = made[c.changed];
            f.SetValue(moved, c.value);
            if (batch) {
                f.filter->ChangePins(Pins({moved}));
            } else {
                f.filter->ChangePin(moved);
            }
            EXPECT_EQ(Names(f.Bag()), c.names);
            // An assertion rather than an expectation, so the dereferences below never run on a
            // null bucket.
            ASSERT_TRUE(f.BucketOf(moved));
            EXPECT_TRUE(f.BucketOf(moved)->GetRefPins()->contains(moved));
            // The bucket's spelling may differ from the value just set. In the Numbers case the
            // pin set to "07" ends in a bucket spelled "07" after a rename, while in the Nets case
            // the spellings stay apart. Equality under the filter's own rule is what must hold.
            EXPECT_TRUE(f.Bag().IsSameValue(f.BucketOf(moved)->GetName(), c.value));
            // Summing each bucket's pin count catches a moved pin that was left behind in its old
            // bucket as well as filed in its new one.
            std::size_t held = 0;
            for (const auto& bucket : f.Bag()) {
                held += bucket->GetRefPins()->size();
            }
            EXPECT_EQ(held, made.size()) << "every pin in exactly one bucket";
        }
    }
}

// p1 (hidden) goes from a to c, p2 (hidden) from b to a, and p3 (shown) from b to c. Bucket a ends
// with only hidden p2, so it is disabled. Bucket c mixes hidden p1 and shown p3, so it is partly
// enabled.
TEST(GxFilterChangePins, HiddenPinsStayHiddenInTheirNewBucket) {
    FilterFixture<> f;
    auto p1 = f.Pin("a");
    auto p2 = f.Pin("b");
    auto p3 = f.Pin("b");
    f.filter->AddPins(Pins({p1, p2, p3}));
    f.filter->HidePins(Pins({p1, p2}));
    f.SetValue(p1, "c");
    f.SetValue(p2, "a");
    // The two hidden pins move in one batch, while p3 moves through the single-pin path below.
    // Both paths must carry a pin's hidden state into its new bucket.
    f.filter->ChangePins(Pins({p1, p2}));
    f.SetValue(p3, "c");
    f.filter->ChangePin(p3);
    EXPECT_FALSE(f.Bag().GetFV("a")->IsEnabled()) << "p2 kept its hidden state";
    EXPECT_TRUE(f.Bag().GetFV("c")->IsPartialEnabled()) << "p1 hidden, p3 shown";
    EXPECT_EQ(f.filter->GetFilterState(), GxFilter::StateSomeHidden);
}

// A pin the filter has never filed, given to ChangePins, is filed as if added. It comes in shown,
// and the buckets are renumbered because one was made: A is 0 and B is 1.
TEST(GxFilterChangePins, UnknownPinsAreAdded) {
    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("B")}));
    auto fresh = f.Pin("A");
    f.filter->ChangePins(Pins({fresh}));
    EXPECT_EQ(Names(f.Bag()), "A B");
    EXPECT_EQ(Orders(f.Bag()), "0 1");
    EXPECT_TRUE(f.Bag().GetFV("A")->GetShowPins()->contains(fresh));
}

TEST(GxFilterPinFlow, AddPinsNumbersTheBuckets) {
    FilterFixture<> f;
    auto known = f.Pin("b");
    // Four pins with three distinct values give three buckets, sorted ascending and numbered in
    // that order.
    f.filter->AddPins(Pins({f.Pin("c"), known, f.Pin("a"), f.Pin("b")}));
    EXPECT_EQ(Names(f.Bag()), "a b c");
    EXPECT_EQ(Orders(f.Bag()), "0 1 2");

    f.SetValue(known, "d");
    // Here the pin's new bucket d is not placed at its sorted spot after c. It goes just before b,
    // and b keeps its other pin, so b survives with one.
    f.filter->AddPin(known);  // a known pin is changed, not added twice
    EXPECT_EQ(Names(f.Bag()), "a d b c") << "the new bucket goes before the pin's old one";
    EXPECT_EQ(f.Bag().GetFV("d")->GetRefPins()->size(), 1u);
    EXPECT_EQ(f.Bag().GetFV("b")->GetRefPins()->size(), 1u);
}

TEST(GxFilterPinFlow, RemovePinsDropsEmptiedBuckets) {
    FilterFixture<> f;
    auto a = f.Pin("a");
    auto b1 = f.Pin("b");
    auto b2 = f.Pin("b");
    f.filter->AddPins(Pins({a, b1, b2}));
    // The pin that was never added is ignored without a report. Bucket a loses its only pin and is
    // dropped, and b is renumbered 0.
    f.filter->RemovePins(Pins({a, b1, f.Pin("never added")}));
    EXPECT_EQ(Names(f.Bag()), "b");
    EXPECT_EQ(Orders(f.Bag()), "0");
    EXPECT_EQ(f.filter->GetPinMap().size(), 1u);
}

TEST(GxFilterPinFlow, HideAndShow) {
    FilterFixture<> f;
    auto a1 = f.Pin("a");
    auto a2 = f.Pin("a");
    auto b = f.Pin("b");
    f.filter->AddPins(Pins({a1, a2, b}));
    auto bucket = f.Bag().GetFV("a");

    // Hiding every pin of a disables its bucket but keeps it. The filter state then reports that
    // some pins are hidden.
    f.filter->HidePins(Pins({a1, a2}));
    EXPECT_FALSE(bucket->IsEnabled());
    EXPECT_EQ(f.Bag().GetFV("a"), bucket) << "a wholly hidden bucket stays";
    EXPECT_EQ(f.filter->GetFilterState(), GxFilter::StateSomeHidden);
    EXPECT_EQ(f.filter->GetAttachedPins(std::vector<std::string>{"a", "b"})->size(), 3u)
        << "attached pins include hidden ones";

    // With one of a's two pins shown again, the bucket is partly enabled. Only after a1 is shown
    // too does the state return to all shown.
    f.filter->ShowPins(Pins({a2}));
    EXPECT_TRUE(bucket->IsPartialEnabled());
    EXPECT_EQ(f.filter->GetFilterState(), GxFilter::StatePartlyShown);
    f.filter->ShowPins(Pins({a1}));
    EXPECT_EQ(f.filter->GetFilterState(), GxFilter::StateAllShown);
}

TEST(GxFilterPinFlow, ShowingAnUnseenPinFilesIt) {
    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("b")}));
    auto fresh = f.Pin("a");
    auto joining = f.Pin("b");
    // ShowPins files unseen pins rather than only showing them. fresh makes a new bucket a, and
    // joining lands in the existing b.
    f.filter->ShowPins(Pins({fresh, joining}));
    EXPECT_EQ(Names(f.Bag()), "a b");
    EXPECT_EQ(Orders(f.Bag()), "0 1") << "renumbered because a bucket was made";
    for (const auto& pin : {fresh, joining}) {
        ASSERT_TRUE(f.BucketOf(pin));
        EXPECT_TRUE(f.BucketOf(pin)->GetRefPins()->contains(pin)) << "filed, not only shown";
        EXPECT_TRUE(f.BucketOf(pin)->GetShowPins()->contains(pin));
    }
    EXPECT_EQ(f.BucketOf(joining), f.Bag().GetFV("b"));
}

TEST(GxFilterPinFlow, ShowingAPinWhoseValueMovedMovesItFirst) {
    FilterFixture<> f;
    auto p = f.Pin("a");
    auto q = f.Pin("a");
    f.filter->AddPins(Pins({p, q, f.Pin("b")}));
    f.filter->HidePins(Pins({p}));
    // The value changes while the pin is hidden and without telling the filter. ShowPins must read
    // the current value and move the pin out of a, which q keeps alive, before showing it in b.
    f.SetValue(p, "b");  // the change never reached the filter
    f.filter->ShowPins(Pins({p}));
    EXPECT_FALSE(f.Bag().GetFV("a")->GetRefPins()->contains(p));
    EXPECT_TRUE(f.Bag().GetFV("b")->GetShowPins()->contains(p));
    EXPECT_EQ(f.BucketOf(p), f.Bag().GetFV("b"));
}

TEST(GxFilterPinFlow, BrokenCallsAreReportedAndChangeNothing) {
    const struct {
        const char* what;
        std::function<void(FilterFixture<>&)> call;
        int line;  // 0: a line of the source's own choosing
    } cases[] = {
        {"hide with no bucket for the value", [](auto& f) { f.filter->HidePin(f.Pin("zz")); }, 461},
        {"attached pins of a missing value",
         [](auto& f) { f.filter->GetAttachedPins("zz", std::make_shared<GxPinSet>()); }, 490},
        {"attached pins into no set", [](auto& f) { f.filter->GetAttachedPins("a", nullptr); }, 0},
        {"batch without a set", [](auto& f) { f.filter->AddPins(nullptr); }, 0},
        {"change batch without a set", [](auto& f) { f.filter->ChangePins(nullptr); }, 0},
        {"null pin", [](auto& f) { f.filter->ShowPin(nullptr); }, 0},
        {"pin flow without a field",
         [](auto& f) {
             // The pin is made first, then the fixture's field is dropped. Filing the pin must
             // then produce one report and leave the filter as it was.
             auto pin = f.Pin("a");
             f.field.reset();
             f.filter->AddPins(Pins({pin}));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilterFixture<> f;
        // Every case starts from one filed pin "a". The checks after the call can then tell that
        // the broken call neither made nor dropped a bucket nor touched the pin map.
        f.filter->AddPins(Pins({f.Pin("a")}));
        // The capture starts after the setup, so only reports from the broken call itself are
        // counted.
        QelAssertionCapture capture;
        c.call(f);
        ASSERT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].first, kFilter);
        if (c.line != 0) {
            EXPECT_EQ(capture.Reports()[0].second, c.line);
        }
        EXPECT_EQ(Names(f.Bag()), "a");
        EXPECT_EQ(f.filter->GetPinMap().size(), 1u);
    }
}

// A filter built with no field still hands out a value map. Sorting and collapsing an empty filter
// do nothing. Of the two calls on bare pins, the test expects exactly one report between them.
TEST(GxFilterPinFlow, AFilterWithoutFieldMakesItsValueMapOnDemand) {
    GxFilter filter;
    EXPECT_TRUE(filter.GetValueMap());
    EXPECT_EQ(filter.GetFilterState(), GxFilter::StateAllShown);
    filter.Sort(false);
    filter.CollapseAll("");
    EXPECT_FALSE(filter.ContainsCollapsed());
    QelAssertionCapture capture;
    filter.SortNewValue(std::make_shared<GxPin>());
    filter.RemovePin(std::make_shared<GxPin>());
    EXPECT_EQ(capture.Reports().size(), 1u) << "only the value read is reported";
}

TEST(GxFilterCopy, CloneKeepsKindAndFieldButNothingElse) {
    FilterFixture<GxNetFilter> f;
    f.filter->AddPins(Pins({f.Pin("a"), f.Pin("(unconnected)")}));
    f.filter->Sort(false);
    f.filter->SetCollapsed(":a", true);

    // Clone keeps the dynamic kind and the field but none of the state. Sorting goes back to
    // ascending, though the original was sorted descending, and there are no buckets, no pin map
    // and no collapse keys. The net kind's empty text comes from the class, not from the copied
    // state.
    auto clone = f.filter->Clone();
    ASSERT_TRUE(std::dynamic_pointer_cast<GxNetFilter>(clone));
    EXPECT_NE(clone, f.filter);
    EXPECT_EQ(clone->GetField(), f.field);
    EXPECT_TRUE(clone->IsSortAscending());
    EXPECT_TRUE(clone->GetValueMap()->empty());
    EXPECT_TRUE(clone->GetPinMap().empty());
    EXPECT_FALSE(clone->ContainsCollapsed());
    EXPECT_EQ(clone->GetEmptyValue(), "(unconnected)");

    GxNetFilter assigned;
    assigned.GetValueMap()->InsertFV(std::make_shared<GxPin>(), "kept");
    // Assignment takes the field from the right-hand filter, but the target keeps the "kept"
    // bucket it already held.
    assigned = *f.filter;
    EXPECT_EQ(assigned.GetField(), f.field);
    EXPECT_EQ(Names(*assigned.GetValueMap()), "kept") << "assignment keeps its own buckets";
}

TEST(GxFilterCopy, PushValueMapSharesAnotherFiltersBuckets) {
    FilterFixture<> plain;
    plain.filter->AddPins(Pins({plain.Pin("10"), plain.Pin("9"), plain.Pin("x")}));
    FilterFixture<GxOrderFilter> numeric;
    // The numeric filter takes the plain filter's bucket map, so both hold the same bucket
    // objects. The plain filter sorted by text, so "10" sorts before "9".
    numeric.filter->PushValueMap(plain.filter->GetValueMap());
    EXPECT_EQ(Names(numeric.Bag()), "10 9 x");
    EXPECT_EQ(numeric.Bag().GetFV("10"), plain.Bag().GetFV("10"));
    // Under the number rule, ascending gives the non-number x first, then 9, then 10. The plain
    // filter's sequence stays "10 9 x" after this sort.
    numeric.filter->Sort(true);
    EXPECT_EQ(Names(numeric.Bag()), "x 9 10");
    EXPECT_EQ(Names(plain.Bag()), "10 9 x");
}

TEST(GxFilterSortNewValue, MovesTheBucketWithAllItsPins) {
    FilterFixture<> f;
    auto a = f.Pin("a");
    auto b = f.Pin("b");
    auto c = f.Pin("c");
    f.filter->AddPins(Pins({a, b, c}));
    // Sorted descending, the sequence is c b a.
    f.filter->Sort(false);  // c b a
    auto fresh = f.Pin("a");
    // Adding a second pin with value a moves the whole bucket a, with its old pin, to just before
    // b. The buckets are then renumbered 0 1 2.
    f.filter->SortNewValue(fresh);
    EXPECT_EQ(Names(f.Bag()), "c a b") << "just before its successor b in value order";
    EXPECT_EQ(Orders(f.Bag()), "0 1 2");
    EXPECT_TRUE(f.Bag().GetFV("a")->GetRefPins()->contains(a)) << "the old pin stays";
    EXPECT_EQ(f.BucketOf(fresh), f.Bag().GetFV("a"));

    f.SetValue(b, "z");
    // b's only pin moves to z, so bucket b is dropped. z has no successor in value order, so it
    // goes last.
    f.filter->SortNewValue(b);
    EXPECT_EQ(Names(f.Bag()), "c a z") << "b lost its only pin; z is last in value order";
    EXPECT_EQ(f.BucketOf(b), f.Bag().GetFV("z"));
}

// A key is a place and a value joined by a colon, where an empty place means everywhere. For
// example, after CollapseAll(""), the key ":a" and "x:y:a" are collapsed, but the bare "a" is not.
// Expanding a value at one place ends its everywhere key but leaves keys at other places.
TEST(GxFilterCollapse, KeysTable) {
    const struct {
        const char* what;
        std::function<void(GxFilter&)> setup;
        const char* key;
        bool collapsed;
    } cases[] = {
        {"everywhere, deeper place", [](GxFilter& f) { f.CollapseAll(""); }, "x:y:a", true},
        {"everywhere, own key", [](GxFilter& f) { f.CollapseAll(""); }, ":a", true},
        {"everywhere, key without colon", [](GxFilter& f) { f.CollapseAll(""); }, "a", false},
        {"path", [](GxFilter& f) { f.CollapseAll("top"); }, "top:b", true},
        {"other path", [](GxFilter& f) { f.CollapseAll("top"); }, "other:a", false},
        {"path ending in a colon", [](GxFilter& f) { f.CollapseAll("top:"); }, "top:a", true},
        {"no doubled colon", [](GxFilter& f) { f.CollapseAll("top:"); }, "top::a", false},
        {"expanding one place ends everywhere",
         [](GxFilter& f) {
             f.CollapseAll("");
             f.SetCollapsed("other:b", true);
             f.SetCollapsed("top:a", false);
         },
         "other:a", false},
        {"expanding one place keeps other places",
         [](GxFilter& f) {
             f.SetCollapsed("other:b", true);
             f.SetCollapsed("top:b", false);
         },
         "other:b", true},
        {"expanding a key without colon",
         [](GxFilter& f) {
             f.SetCollapsed("a", true);
             f.SetCollapsed(":a", true);
             f.SetCollapsed("a", false);
         },
         "x:a", true},
        {"keys outlive buckets",
         [](GxFilter& f) {
             f.SetCollapsed("p:gone", true);
             f.ExpandAll();
             f.SetCollapsed("p:gone", true);
         },
         "p:gone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilterFixture<> f;
        // Each case starts from a filter with buckets a and b. CollapseAll makes one key per
        // existing bucket, as the check below shows with "top:a" and "top:b".
        f.filter->AddPins(Pins({f.Pin("a"), f.Pin("b")}));
        c.setup(*f.filter);
        EXPECT_EQ(f.filter->IsCollapsed(c.key), c.collapsed);
    }

    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("b"), f.Pin("a")}));
    // A place that already ends in a colon gets no second one, so the stored keys are "top:a" and
    // "top:b".
    f.filter->CollapseAll("top:");
    EXPECT_EQ(f.filter->GetCollapsed(), (std::set<std::string>{"top:a", "top:b"}));
    f.filter->ExpandAll();
    EXPECT_FALSE(f.filter->ContainsCollapsed());
    EXPECT_FALSE(f.filter->IsCollapsed("top:a"));
}

// Each batch here is one of the bucket's own pin sets, which the call itself empties or fills. All
// three pins must still be handled: hidden, then shown, then removed, which drops bucket a.
TEST(GxFilterBatches, ABucketsOwnPinSetIsWalkedAsACopy) {
    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("a"), f.Pin("a"), f.Pin("a"), f.Pin("b")}));
    const auto a = f.Bag().GetFV("a");
    f.filter->HidePins(a->GetShowPins());
    EXPECT_TRUE(a->GetShowPins()->empty());
    EXPECT_EQ(a->GetRefPins()->size(), 3u);
    f.filter->ShowPins(a->GetRefPins());
    EXPECT_EQ(a->GetShowPins()->size(), 3u);
    f.filter->RemovePins(a->GetRefPins());
    EXPECT_EQ(Names(f.Bag()), "b");
    EXPECT_EQ(f.filter->GetPinMap().size(), 1u);
}

TEST(GxFilterCollapse, ValuesThatHoldColonsWorkLikeAnyOther) {
    // Slice and port values hold colons; the value of a key starts after the path, not after
    // the key's last colon.
    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("[3:0]"), f.Pin("[7:4]"), f.Pin("U1:data")}));
    // ":0]" is the everywhere key of the value "0]". Reading "u1:[3:0]" from its last colon would
    // wrongly give that value. This key must survive expanding [3:0], as the final key set shows.
    f.filter->SetCollapsed(":0]", true);  // the everywhere-key of another value
    f.filter->CollapseAll("");
    for (const char* key : {"u1:[3:0]", "top:u1:[7:4]", ":[3:0]", "x:U1:data"}) {
        EXPECT_TRUE(f.filter->IsCollapsed(key)) << key;
    }
    // Expanding [3:0] at one place removes its everywhere key, so another place u2 is no longer
    // collapsed for [3:0]. The keys of [7:4] and U1:data stay.
    f.filter->SetCollapsed("u1:[3:0]", false);
    EXPECT_FALSE(f.filter->IsCollapsed("u2:[3:0]")) << "expanded everywhere";
    EXPECT_TRUE(f.filter->IsCollapsed("u2:[7:4]"));
    EXPECT_EQ(f.filter->GetCollapsed(), (std::set<std::string>{":0]", ":U1:data", ":[7:4]"}));
}

TEST(GxFilterDump, TitledWithTheFieldName) {
    FilterFixture<> f;
    f.filter->AddPins(Pins({f.Pin("a")}));
    // The debug category is switched on only around Dump and then put back as it was, so other
    // tests see the setting they started with.
    const bool wasOn = SysIsDebugCategoryEnabled("DIREDOZ");
    SysEnableDebugCategory("DIREDOZ", true);
    SysPrintCapture print;
    f.filter->Dump("row 1");
    SysEnableDebugCategory("DIREDOZ", wasOn);
    ASSERT_EQ(print.Entries().size(), 3u);
    EXPECT_EQ(print.Entries()[0].text, "Filter Values--> Values-->row 1");
    // An rfind at position 0 is a starts-with check. The first bucket line must begin with a, its
    // number 0, and its enabled state.
    EXPECT_EQ(print.Entries()[1].text.rfind("\ta[ 0 ]=enabled\n", 0), 0u);
}

}  // namespace

// A rule under which texts with the same first letter are one value, with the plain hash that
// tells them apart: only the comparison can join them.
struct FirstLetterRule : GxFieldSorter {
    // A strict weak order on the first character alone. "a", "ab" and "aB" are one value, while
    // "A" and "B" are separate. The empty text sorts before all others and is its own value.
    bool operator()(const std::string& a, const std::string& b) const override {
        return a.substr(0, 1) < b.substr(0, 1);
    }
};

class FirstLetterFilter : public GxFilter {
public:
    using GxFilter::GxFilter;
    // The rule is made once, on the first call, and stored in the filter's slot. Every later call
    // returns that same object.
    std::shared_ptr<GxFieldSorter> GetFieldSorter() override {
        if (!SorterSlot()) {
            SorterSlot() = std::make_shared<FirstLetterRule>();
        }
        return SorterSlot();
    }
};

/// Everything a filter shows of its buckets: the sequence with each bucket's spelling, number,
/// pins and shown pins (by the pins' places in the list given), each pin's bucket in the order
/// of the list, and the number of pins filed.
template <typename F>
std::string Filed(FilterFixture<F>& f, const std::vector<std::shared_ptr<GxPin>>& pins) {
    // Gives a pin's index in the list passed in. A pin that is not in the list gets the list's
    // size.
    const auto place = [&pins](const std::shared_ptr<GxPin>& pin) {
        return std::to_string(std::find(pins.begin(), pins.end(), pin) - pins.begin());
    };
    std::string text;
    const GxFilterValueBag& bag = f.Bag();
    for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
        text += (*it)->GetName() + "=" + std::to_string((*it)->GetOrder()) + " [";
        for (const auto& pin : *(*it)->GetRefPins()) {
            text += " " + place(pin);
        }
        text += " ] shown [";
        for (const auto& pin : *(*it)->GetShowPins()) {
            text += " " + place(pin);
        }
        text += " ]\n";
    }
    // The map is read pin by pin in list order, with "-" for a pin the filter has not filed.
    // Unlike the bucket loop, this part does not depend on how the map orders its keys.
    const auto& map = f.filter->GetPinMap();
    for (const auto& pin : pins) {
        const auto entry = map.find(pin);
        text += place(pin) + ":" + (entry == map.end() ? "-" : entry->second->GetName()) + " ";
    }
    // Appending Check's text makes any fault the filter finds in itself part of the comparison.
    return text + "(" + std::to_string(map.size()) + " filed)\n" + f.filter->Check();
}

// The first batch of an empty filter is filed in one pass; it must leave what filing the same
// pins one at a time leaves: the same buckets in the same order and numbers, each spelled as
// its first pin has it, with the same pins, and the same pin map. Random batches over values
// that several rules take as one (letter case, leading zeros, the net and slice rules' texts).
template <typename F>
void FirstBatchEqualsPinByPin(std::mt19937& random) {
    static const std::vector<std::string> pool = {"a",
                                                  "A",
                                                  "ab",
                                                  "aB",
                                                  "b",
                                                  "B",
                                                  "7",
                                                  "07",
                                                  "007",
                                                  "10",
                                                  "-1",
                                                  "x",
                                                  "",
                                                  "[7:0]",
                                                  "7:0",
                                                  "[3:0]",
                                                  "(Scalar)",
                                                  "(unconnected)",
                                                  "(Unconnected)",
                                                  "clk",
                                                  "CLK",
                                                  "Clk",
                                                  "rst_n",
                                                  "d[3]"};
    // Forty rounds, each with 1 to 60 pins whose values are drawn with repeats from the pool.
    for (int round = 0; round < 40; ++round) {
        FilterFixture<F> bulk;
        FilterFixture<F> single;
        const int count = 1 + static_cast<int>(random() % 60);
        auto bulkSet = std::make_shared<GxPinSet>();
        auto singleSet = std::make_shared<GxPinSet>();
        for (int i = 0; i < count; ++i) {
            const std::string& value = pool[random() % pool.size()];
            bulkSet->insert(bulk.Pin(value));
            // The single filter's pins start empty, and their values are set just below. Only
            // after both sets exist is each set's place order known, so the values can be matched
            // by place.
            singleSet->insert(single.Pin(""));
        }
        // The sets hold their pins in identity order; the single filter's pin at each place of
        // that order gets the value of the bulk filter's pin at the same place.
        const std::vector<std::shared_ptr<GxPin>> bulkOrder(bulkSet->begin(), bulkSet->end());
        const std::vector<std::shared_ptr<GxPin>> singleSorted(singleSet->begin(),
                                                               singleSet->end());
        for (std::size_t k = 0; k < singleSorted.size(); ++k) {
            single.SetValue(singleSorted[k], bulk.field->GetPinValue(bulkOrder[k]));
        }
        // The bulk filter files the whole set in one call. The single filter files one pin per
        // call, in the same place order, so the n-th pin of each gets the same value at the same
        // step.
        bulk.filter->AddPins(bulkSet);
        for (const auto& pin : singleSorted) {
            single.filter->AddPins(Pins({pin}));
        }
        // Filed names pins by place in each list rather than by identity, so the two texts are
        // equal only when both filters made the same buckets, spellings, numbers and map.
        ASSERT_EQ(Filed(bulk, bulkOrder), Filed(single, singleSorted)) << "round " << round;
        ASSERT_EQ(bulk.filter->Check(), "");
    }
}

TEST(GxFilterFirstBatch, EqualsFilingPinByPinUnderEachRule) {
    // A fixed seed makes any failure repeat. The one generator runs through all six kinds in turn,
    // so each kind's draws depend on the kinds before it.
    std::mt19937 random(5);
    FirstBatchEqualsPinByPin<GxFilter>(random);
    FirstBatchEqualsPinByPin<GxNetFilter>(random);
    FirstBatchEqualsPinByPin<GxSliceFilter>(random);
    FirstBatchEqualsPinByPin<GxOrderFilter>(random);
    FirstBatchEqualsPinByPin<GxPortFilter>(random);
    FirstBatchEqualsPinByPin<FirstLetterFilter>(random);
}

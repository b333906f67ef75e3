// Buckets and the value bag: where new buckets land in the display sequence, dropping emptied
// buckets, renaming, the sorted layouts with their roll directions, shared bags and the dumps.
#include "filter/GxFilterValueBag.h"

#include "support/FilterFixture.h"

#include "QelAssert.h"
#include "SysPrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace Diredoz;
using DiredozTest::Names;
using DiredozTest::Orders;
using Reports = std::vector<QelAssertionCapture::Report>;
using Bag = GxFilterValueBag;

std::shared_ptr<GxPin> NewPin() {
    return std::make_shared<GxPin>();
}

// Files each value with a new pin, in list order. A value already in the bag, or one equal to it
// under the bag's rule, adds that pin to the existing bucket instead of making a new one.
void Insert(Bag& bag, std::initializer_list<const char*> values) {
    for (const char* value : values) {
        bag.InsertFV(NewPin(), value);
    }
}

// Each case runs its script on an empty bag. It then compares the display sequence and the numbers
// as space-separated texts. A -1 marks a bucket that no Sort, Sync or ChangeOrder has numbered
// since it came.
TEST(GxFilterValueBagCases, SequenceAndOrdersAfterEachScript) {
    const struct {
        const char* what;
        std::function<void(Bag&)> script;
        const char* names;
        const char* orders;
    } cases[] = {
        {"new buckets go before their successor",
         [](Bag& b) {
             // Inserting B, then A, then C still gives A B C. Each new bucket goes in before its
             // successor in value order, so the sequence stays sorted while nothing has reordered
             // it.
             Insert(b, {"B", "A", "C"});
         },
         "A B C", "-1 -1 -1"},
        {"sync numbers along the sequence",
         [](Bag& b) {
             Insert(b, {"B", "A", "C"});
             // Sync numbers the buckets by their place along the display sequence, starting at 0.
             b.Sync();
         },
         "A B C", "0 1 2"},
        {"another letter case joins the bucket",
         [](Bag& b) {
             // The default GxFieldSorter takes "a" and "A" as one value. The second pin joins the
             // existing bucket, and the first spelling stays as the name.
             Insert(b, {"A", "a"});
         },
         "A", "-1"},
        {"after a descending sort a new value goes before its successor",
         [](Bag& b) {
             Insert(b, {"A", "B", "C"});
             // The descending sort gives C B A and numbers them 0 1 2.
             b.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollNone);
             // BB's successor in value order is C, so BB goes in right before C even though the
             // sequence now runs backwards. It reads -1 until the next Sync.
             Insert(b, {"BB"});
         },
         "BB C B A", "-1 0 1 2"},
        {"ascending sort ignores the roll",
         [](Bag& b) {
             Insert(b, {"D", "C", "B", "A"});
             // The roll only reshapes descending layouts, so the ascending result is plain A B C
             // D.
             b.Sort(std::make_shared<GxFieldSorter>(), true, Bag::RollKeepLast);
         },
         "A B C D", "0 1 2 3"},
        {"descending without roll",
         [](Bag& b) {
             Insert(b, {"A", "B", "C", "D"});
             b.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollNone);
         },
         "D C B A", "0 1 2 3"},
        {"descending keeping the first",
         [](Bag& b) {
             Insert(b, {"A", "B", "C", "D"});
             // With RollKeepFirst, the first bucket in ascending order stays in front and the rest
             // follow descending: A, then D C B.
             b.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollKeepFirst);
         },
         "A D C B", "0 1 2 3"},
        {"descending keeping the last",
         [](Bag& b) {
             Insert(b, {"A", "B", "C", "D"});
             // With RollKeepLast, the last bucket in ascending order (D) stays at the end and the
             // rest descend before it: C B A, then D.
             b.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollKeepLast);
         },
         "C B A D", "0 1 2 3"},
        {"sorting one bucket leaves it unnumbered",
         [](Bag& b) {
             Insert(b, {"A"});
             // With a single bucket, the Sort leaves its number at -1.
             b.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollNone);
         },
         "A", "-1"},
        {"a rename in letter case keeps the place",
         [](Bag& b) {
             Insert(b, {"Clk", "A", "Z"});
             // find("clk") reaches "Clk" because the name index ignores letter case. The rename to
             // CLK therefore collides only with its own bucket, succeeds, and keeps the bucket
             // between A and Z.
             EXPECT_TRUE(b.ChangeName(b.get<name>().find("clk"), "CLK"));
         },
         "A CLK Z", "-1 -1 -1"},
        {"a rename onto another bucket's value changes nothing",
         [](Bag& b) {
             Insert(b, {"A", "B"});
             // "b" equals B's value under the case-insensitive rule, so ChangeName returns false
             // and leaves A's name and place as they were.
             EXPECT_FALSE(b.ChangeName(b.begin_by_order(), "b"));
         },
         "A B", "-1 -1"},
        {"a rename re-indexes but keeps the display place",
         [](Bag& b) {
             Insert(b, {"A", "B", "C"});
             EXPECT_TRUE(b.ChangeName(b.begin_by_order(), "Z"));
             // The rename moves Z to the end of the name index, which now begins at B, while the
             // display sequence still opens with Z.
             EXPECT_EQ(b.get<name>().begin()->get()->GetName(), "B");
         },
         "Z B C", "-1 -1 -1"},
        {"the positioned insert puts a new bucket before the given one",
         [](Bag& b) {
             Insert(b, {"A", "M"});
             // With a name iterator given, a new bucket goes before that bucket, not before its
             // value successor, so Z lands in front of A.
             b.InsertFV(NewPin(), "Z", b.get<name>().find("A"));
             b.InsertFV(NewPin(), "m", b.get<name>().find("A"));  // joins M, position unused
         },
         "Z A M", "-1 -1 -1"},
        {"change order sets a number without moving",
         [](Bag& b) {
             Insert(b, {"A", "B"});
             // ChangeOrder writes the number only, so the display stays A B while the numbers read
             // 5 7.
             b.ChangeOrder(b.get<name>().find("B"), 7);
             b.ChangeOrder(b.begin_by_order(), 5);
         },
         "A B", "5 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bag bag;
        c.script(bag);
        EXPECT_EQ(Names(bag), c.names);
        EXPECT_EQ(Orders(bag), c.orders);
    }
}

// A bucket gathers every pin filed under an equal value. RemoveFV returns true only when it takes
// out the bucket's last pin and so drops the bucket.
TEST(GxFilterValueBagRemove, DropsTheBucketWithItsLastPin) {
    Bag bag;
    auto p1 = NewPin();
    auto p2 = NewPin();
    auto bucket = bag.InsertFV(p1, "A");
    EXPECT_EQ(bag.InsertFV(p2, "a"), bucket);
    EXPECT_EQ(bucket->GetRefPins()->size(), 2u);

    // p2 is still in the bucket, so the bucket stays and GetFV finds the same object.
    EXPECT_FALSE(bag.RemoveFV(p1, "A"));
    EXPECT_EQ(bag.GetFV("A"), bucket);
    // p2 is the last pin: the bucket goes, GetFV returns nullptr and the bag is empty.
    EXPECT_TRUE(bag.RemoveFV(p2, "A"));
    EXPECT_EQ(bag.GetFV("A"), nullptr);
    EXPECT_TRUE(bag.empty());
}

TEST(GxFilterValueBagRemove, UnknownValueIsReportedAndChangesNothing) {
    Bag bag;
    Insert(bag, {"A"});
    // The capture collects assertion reports raised in this scope, so the failed removal can be
    // checked without aborting the test.
    QelAssertionCapture capture;
    EXPECT_FALSE(bag.RemoveFV(NewPin(), "B"));
    // Exactly one report is expected, and it must come from the bag's source.
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/filter/GxFilterValueBag", 183}}));
    EXPECT_EQ(Names(bag), "A");
}

// IsEnabled means at least one pin is shown. IsPartialEnabled means some, but not all, pins are
// shown.
TEST(GxFilterValueStates, HidingAndShowingPins) {
    Bag bag;
    auto p1 = NewPin();
    auto p2 = NewPin();
    auto bucket = bag.InsertFV(p1, "A");
    bag.InsertFV(p2, "A");
    EXPECT_TRUE(bucket->IsEnabled());
    EXPECT_FALSE(bucket->IsPartialEnabled());

    bag.HidePin(bag.get<name>().find("A"), p1);
    bag.HidePin(bag.get<name>().find("A"), p2);
    // With both pins hidden the bucket is disabled, but it is not partial, since no pin is shown.
    EXPECT_FALSE(bucket->IsEnabled());
    EXPECT_FALSE(bucket->IsPartialEnabled());
    EXPECT_EQ(bag.size(), 1u) << "hiding never drops a bucket";

    bag.ShowPin(bag.get<name>().find("A"), p2);
    EXPECT_TRUE(bucket->IsEnabled());
    // Only p2 is shown, and p1 is still hidden, so the bucket is both enabled and partial.
    EXPECT_TRUE(bucket->IsPartialEnabled());

    // A null pin is neither added nor shown, so the bucket still holds the two pins.
    bucket->AddPin(nullptr);
    bucket->ShowPin(nullptr);
    EXPECT_EQ(bucket->GetRefPins()->size(), 2u) << "a null pin is ignored";
}

// A bucket keeps one set while every pin is shown and a second one from the first hidden pin
// on. Random adds, shows, hides and removals (a shown pin the bucket does not hold included)
// against a plain pair of sets: after each, both sets, the states and a copy of the bucket must
// be what two separate sets give, and whenever every pin is shown the shown set is the set of
// every pin.
TEST(GxFilterValueStates, OneSetWhileAllShownAgreesWithTwoSets) {
    // With only 12 pins, random picks repeat often. Adds of held pins, hides of hidden ones and
    // removals of absent ones all occur.
    std::vector<std::shared_ptr<GxPin>> pins;
    for (int i = 0; i < 12; ++i) {
        pins.push_back(NewPin());
    }
    using Set = std::set<std::shared_ptr<GxPin>, std::owner_less<std::shared_ptr<GxPin>>>;
    const auto items = [](const GxPinSet& set) { return Set(set.begin(), set.end()); };
    // The fixed seed makes every run replay the same sequence of operations.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        GxFilterValue bucket("A");
        Set all;
        Set shown;
        for (int step = 0; step < 60; ++step) {
            const auto& pin = pins[random() % pins.size()];
            const int op = static_cast<int>(random() % 4);
            switch (op) {
            case 0:
                bucket.AddPin(pin);
                all.insert(pin);
                shown.insert(pin);
                break;
            case 1:
                // The model puts the pin into the shown set whether or not the bucket holds it.
                bucket.ShowPin(pin);
                shown.insert(pin);
                break;
            case 2:
                bucket.HidePin(pin);
                shown.erase(pin);
                break;
            default:
                bucket.RemovePin(pin);
                all.erase(pin);
                shown.erase(pin);
                break;
            }
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) +
                         " op " + std::to_string(op));
            ASSERT_EQ(items(*bucket.GetRefPins()), all);
            ASSERT_EQ(items(*bucket.GetShowPins()), shown);
            // Enabled and partial are checked against the model's sets using the same rules as in
            // the state test above.
            ASSERT_EQ(bucket.IsEnabled(), !shown.empty());
            ASSERT_EQ(bucket.IsPartialEnabled(), !shown.empty() && shown.size() != all.size());
            if (shown == all) {
                // When every held pin is shown, the test expects both getters to return the same
                // set object, not two equal sets.
                ASSERT_EQ(bucket.GetShowPins(), bucket.GetRefPins());
            }
            // A copy is taken at every step, so copying is exercised in both the one-set and
            // two-set states.
            const GxFilterValue copy(bucket);
            ASSERT_EQ(items(*copy.GetRefPins()), all);
            ASSERT_EQ(items(*copy.GetShowPins()), shown);
        }
    }
}

TEST(GxFilterValueCopy, CopiesTheSetsButSharesThePins) {
    GxFilterValue original("A");
    auto pin = NewPin();
    original.AddPin(pin);
    original.SetOrder(3);
    GxFilterValue copy(original);
    EXPECT_EQ(copy.GetName(), "A");
    EXPECT_EQ(copy.GetOrder(), 3);
    // The copy owns its own reference set, while the pins inside are the same objects.
    EXPECT_NE(copy.GetRefPins(), original.GetRefPins());
    EXPECT_TRUE(copy.GetRefPins()->contains(pin));
    copy.RemovePin(pin);
    // Removing the pin from the copy leaves the original's sets untouched.
    EXPECT_TRUE(original.GetShowPins()->contains(pin));
}

// Sync renumbers only from the first bucket that came or went; whatever the mix of new and
// dropped buckets before it, the numbers must then be the places along the sequence.
TEST(GxFilterValueBagSync, NumbersFollowTheSequenceAfterAnyMixOfNewAndDroppedBuckets) {
    // `filed` remembers each pin with its value, so every removal names a pin and value the bag
    // actually holds.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bag bag;
        std::vector<std::pair<std::shared_ptr<GxPin>, std::string>> filed;
        // Each round runs 1 to 40 steps.
        const int steps = 1 + static_cast<int>(random() % 40);
        for (int step = 0; step < steps; ++step) {
            // Draws 0 to 4 insert (so does any draw while nothing is filed), 5 to 8 remove, and 9
            // syncs. With only 30 values, inserts often join an existing bucket rather than
            // creating a new one.
            const unsigned what = random() % 10;
            if (what < 5 || filed.empty()) {
                const std::string value = "v" + std::to_string(random() % 30);
                filed.emplace_back(NewPin(), value);
                bag.InsertFV(filed.back().first, value);
            } else if (what < 9) {
                const std::size_t index = random() % filed.size();
                // The removal drops the bucket only when that pin was its last.
                bag.RemoveFV(filed[index].first, filed[index].second);
                filed.erase(filed.begin() + static_cast<std::ptrdiff_t>(index));
            } else {
                bag.Sync();
            }
            // About one step in four syncs and then checks that each number equals its place: 0,
            // 1, 2 and so on.
            if (random() % 4 == 0) {
                bag.Sync();
                int place = 0;
                for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it, ++place) {
                    ASSERT_EQ((*it)->GetOrder(), place)
                        << "round " << round << ", step " << step << ": " << Names(bag);
                }
            }
        }
    }
}

// A rule that takes texts with the same first letter as one value but keeps the plain hash:
// the hashed look-up misses, and the value index must still find the bucket.
struct FirstLetterSorter : GxFieldSorter {
    // Only the first characters are compared, so "apple" and "avocado" are equal under this rule.
    // An empty text sorts before any non-empty one.
    bool operator()(const std::string& a, const std::string& b) const override {
        return a.substr(0, 1) < b.substr(0, 1);
    }
};

// Edits of the sequence itself (erase, relocate, clear, insert), with or without a Sync
// between them: the next Sync numbers the sequence as it is, and nothing reads a bucket that
// has left. Run under the sanitizers, a clear with a renumbering due is the case that once wrote
// through a freed bucket.
TEST(GxFilterValueBagEdits, SyncNumbersTheSequenceAfterEveryKindOfEdit) {
    // Maps a value to its position in the display sequence, going through the name index.
    const auto at = [](Bag& b, const char* value) { return b.GetOrderFromNameIter(b.Find(value)); };
    const struct {
        const char* what;
        std::function<void(Bag&)> script;
        const char* names;
    } cases[] = {
        {"erase the first bucket", [&](Bag& b) { b.Erase(b.begin_by_order()); }, "B C D"},
        {"erase the last bucket", [&](Bag& b) { b.Erase(at(b, "D")); }, "A B C"},
        {"erase after a new bucket is pending",
         [&](Bag& b) {
             // AA goes in before its successor B, so erasing C leaves A AA B D.
             Insert(b, {"AA"});
             b.Erase(at(b, "C"));
         },
         "A AA B D"},
        {"erase the bucket that is pending",
         [&](Bag& b) {
             // BB arrives unnumbered and is erased before any Sync, so the bag is back to its four
             // starting buckets.
             Insert(b, {"BB"});
             b.Erase(at(b, "BB"));
         },
         "A B C D"},
        {"relocate forwards", [&](Bag& b) { b.Relocate(b.end_by_order(), at(b, "A")); }, "B C D A"},
        {"relocate backwards", [&](Bag& b) { b.Relocate(at(b, "B"), at(b, "D")); }, "A D B C"},
        {"relocate onto itself", [&](Bag& b) { b.Relocate(at(b, "C"), at(b, "B")); }, "A B C D"},
        {"relocate a pending bucket",
         [&](Bag& b) {
             // CC first lands before D, its successor. Relocate moves the bucket at the second
             // iterator to just before the first, which here is the front.
             Insert(b, {"CC"});
             b.Relocate(b.begin_by_order(), at(b, "CC"));
         },
         "CC A B C D"},
        {"clear", [&](Bag& b) { b.Clear(); }, ""},
        {"clear with a renumbering due",
         [&](Bag& b) {
             // AB goes before B and BC before C. Then C is erased and the bag cleared while a
             // renumbering is still due.
             Insert(b, {"AB", "BC"});
             b.Erase(at(b, "C"));
             b.Clear();
         },
         ""},
        {"clear, then new buckets",
         [&](Bag& b) {
             b.Clear();
             // After the clear, X goes in before Y, its successor, even though Y came first.
             Insert(b, {"Y", "X"});
         },
         "X Y"},
        {"insert a bucket of its own before another",
         [&](Bag& b) {
             // Insert places a bucket made outside the bag before the given position and returns
             // true.
             EXPECT_TRUE(b.Insert(at(b, "B"), std::make_shared<GxFilterValue>("Q")));
             // "q" equals Q under the case-insensitive rule, so the bag refuses the second bucket.
             EXPECT_FALSE(b.Insert(b.begin_by_order(), std::make_shared<GxFilterValue>("q")))
                 << "the bag holds that value already";
         },
         "A Q B C D"},
        {"push back, then erase before it",
         [&](Bag& b) {
             // PushBack appends at the end, although "0" sorts before every letter.
             b.PushBack(std::make_shared<GxFilterValue>("0"));
             b.Erase(b.begin_by_order());
         },
         "B C D 0"},
        {"a given number, then an erase",
         [&](Bag& b) {
             // A number given by ChangeOrder does not survive the next Sync, which renumbers by
             // place.
             b.ChangeOrder(at(b, "C"), 40);
             b.Erase(at(b, "A"));
         },
         "B C D"},
        {"reindex under a rule that merges values",
         [&](Bag& b) {
             // Under the default rule "a" joins A. After the Reindex with FirstLetterSorter, "Bx"
             // joins B because it shares B's first letter.
             Insert(b, {"a"});  // joins A under the plain rule
             b.Reindex(std::make_shared<FirstLetterSorter>());
             Insert(b, {"Bx"});  // joins B under the new rule
             b.Erase(at(b, "D"));
         },
         "A B C"},
    };
    for (const auto& c : cases) {
        // Each script runs twice from A B C D: once after a Sync and once with every bucket still
        // unnumbered.
        for (const bool syncedFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (syncedFirst ? ", numbered first" : ""));
            Bag bag;
            Insert(bag, {"A", "B", "C", "D"});
            if (syncedFirst) {
                bag.Sync();
            }
            c.script(bag);
            bag.Sync();
            EXPECT_EQ(Names(bag), c.names);
            std::string expected;
            // Builds "0 1 2" for three buckets, for example, since the final Sync must number by
            // place.
            for (std::size_t i = 0; i < bag.size(); ++i) {
                expected += (i == 0 ? "" : " ") + std::to_string(i);
            }
            EXPECT_EQ(Orders(bag), expected);
            // The test expects Check to return an empty text for a bag left by any of these edits.
            EXPECT_EQ(bag.Check(), "");
        }
    }
}

// Between two Syncs each bucket reads what a bag storing numbers would show: -1 for a bucket
// that came since, a number given by ChangeOrder, and otherwise the number of the last Sync,
// whatever came, went or moved around it. Random edits against such a plain model.
TEST(GxFilterValueBagEdits, NumbersBetweenSyncsAreThoseOfTheLastSync) {
    // `model` is keyed by bucket address. The sync lambda writes each bucket's place into it, just
    // as Sync is expected to number the buckets.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        Bag bag;
        std::map<const GxFilterValue*, int> model;  // the number each bucket should read
        const auto sync = [&] {
            bag.Sync();
            int place = 0;
            for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
                model[it->get()] = place++;
            }
        };
        // Returns the iterator n places from the start of the display sequence.
        const auto nth = [&](std::size_t n) {
            return std::next(bag.begin_by_order(), static_cast<std::ptrdiff_t>(n));
        };
        // Every tenth round grows to a few hundred buckets, so that the places span blocks.
        const bool large = round % 10 == 0;
        // Large rounds draw from 2000 values and run up to 900 steps. The others use 40 values and
        // up to 60 steps.
        const unsigned values = large ? 2000 : 40;
        const int steps = 1 + static_cast<int>(random() % (large ? 900 : 60));
        for (int step = 0; step < steps; ++step) {
            // In large rounds every draw below 12 inserts, so only small rounds reach the erase
            // branch.
            const unsigned what = random() % 20;
            if (what < (large ? 12U : 7U) || bag.empty()) {
                const std::string value = "v" + std::to_string(random() % values);
                // Only a bucket that did not exist before enters the model at -1. A pin joining an
                // existing bucket leaves that bucket's number as it was.
                const bool known = bag.GetFV(value) != nullptr;
                const auto bucket = bag.InsertFV(NewPin(), value);
                if (!known) {
                    model[bucket.get()] = -1;
                }
            } else if (what < 10) {
                const auto position = nth(random() % bag.size());
                // The model entry is removed before Erase, while the iterator still points at the
                // bucket.
                model.erase(position->get());
                bag.Erase(position);
            } else if (what < 13) {
                // The destination is drawn from size + 1 places so that the end of the sequence
                // can also be a target.
                bag.Relocate(nth(random() % (bag.size() + 1)), nth(random() % bag.size()));
            } else if (what < 14) {
                const auto position = nth(random() % bag.size());
                const int number = static_cast<int>(random() % 100);
                bag.ChangeOrder(position, number);
                model[position->get()] = number;
            } else if (what < 15 && random() % (large ? 40 : 4) == 0) {
                bag.Clear();
                model.clear();
            } else {
                sync();
            }
            // Read a few buckets only: a number read once is kept, and the others must be
            // worked out later across the edits that follow.
            for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
                // About one bucket in eight is read at each step.
                if (random() % 8 == 0) {
                    ASSERT_EQ((*it)->GetOrder(), model[it->get()])
                        << "round " << round << ", step " << step << ", bucket " << (*it)->GetName()
                        << ": " << Names(bag);
                }
            }
        }
        // At the end of a round every bucket must match the model. Check runs both before and
        // after a final sync.
        for (auto it = bag.begin_by_order(); it != bag.end_by_order(); ++it) {
            ASSERT_EQ((*it)->GetOrder(), model[it->get()])
                << "round " << round << ": " << Names(bag);
        }
        ASSERT_EQ(bag.Check(), "") << "round " << round;
        sync();
        ASSERT_EQ(bag.Check(), "");
    }
}

TEST(GxFilterValueBagLookup, ValueIndexDecidesWhenTheHashDisagreesWithTheRule) {
    // The bag is built with FirstLetterSorter as its rule from the start.
    Bag bag(std::make_shared<FirstLetterSorter>());
    auto p1 = NewPin();
    auto p2 = NewPin();
    auto bucket = bag.InsertFV(p1, "apple");
    EXPECT_EQ(bag.InsertFV(p2, "avocado"), bucket);
    // Given the name index's end, the positioned insert puts berry at the end.
    auto berry = bag.InsertFV(NewPin(), "berry", bag.get<name>().end());
    EXPECT_EQ(bag.GetFV("b"), berry);
    // "almond" shares the first letter with "apple", so the lookup reaches that bucket even though
    // the two texts hash differently.
    EXPECT_EQ(bag.GetFV("almond"), bucket);
    EXPECT_EQ(bag.Find("almond"), bag.get<name>().begin());
    // p2 still holds the a-bucket, so removing p1 under another a-word keeps it.
    EXPECT_FALSE(bag.RemoveFV(p1, "avocado"));
    // "apricot" equals the bucket's value under the rule, and p2 is the last pin, so the bucket
    // goes.
    EXPECT_TRUE(bag.RemoveFV(p2, "apricot"));
    EXPECT_EQ(Names(bag), "berry");
}

TEST(GxFilterValueBagSync, BagsSharingBucketsRenumberTheirOwnWay) {
    auto ascending = std::make_shared<Bag>();
    Insert(*ascending, {"A", "B", "C"});
    ascending->Sync();
    // The new bag shares the source bag's bucket objects and indexes them with the given sorter.
    Bag descending(ascending, std::make_shared<GxFieldSorter>());
    descending.Sort(std::make_shared<GxFieldSorter>(), false, Bag::RollNone);
    // The descending sort writes its numbers into the shared buckets, so the source bag, still
    // displayed A B C, reads 2 1 0.
    ASSERT_EQ(Orders(*ascending), "2 1 0") << "the shared buckets carry the other bag's numbers";

    // The source's own Sync numbers the buckets by its sequence again.
    ascending->Sync();
    EXPECT_EQ(Names(*ascending), "A B C");
    EXPECT_EQ(Orders(*ascending), "0 1 2");
}

TEST(GxFilterValueBagShared, BagBuiltFromAnotherSharesItsBuckets) {
    auto source = std::make_shared<Bag>();
    Insert(*source, {"7", "10", "2", "07"});
    // Under the plain text rule "07" and "7" are different values, so they stay as separate
    // buckets in text order.
    ASSERT_EQ(Names(*source), "07 10 2 7") << "plain text order keeps 07 and 7 apart";

    Bag numeric(source, std::make_shared<GxOrderFieldSorter>());
    // GxOrderFieldSorter compares by number. 7 equals 07, which comes first in the source
    // sequence, so only 07 is taken.
    EXPECT_EQ(Names(numeric), "07 10 2") << "7 is the same number as 07 and is left out";
    EXPECT_EQ(numeric.GetFV("2"), source->GetFV("2"));
    // The name index is ordered numerically and starts at 2, while the display keeps the source's
    // order.
    EXPECT_EQ(numeric.get<name>().begin()->get()->GetName(), "2");

    auto pin = NewPin();
    // A pin added through either bag shows up in the other, because they hold the same bucket.
    numeric.GetFV("10")->AddPin(pin);
    EXPECT_TRUE(source->GetFV("10")->GetRefPins()->contains(pin));

    Bag assigned;
    assigned = numeric;
    EXPECT_EQ(Names(assigned), "07 10 2");
    // The assigned bag also compares numerically, so "007" finds 07.
    EXPECT_EQ(assigned.GetFV("007"), numeric.GetFV("07")) << "assignment takes the comparator";
    // Each index maps to the other: the first place in the sequence and the name entry for 07
    // point at the same bucket.
    EXPECT_EQ(assigned.GetNameFromOrderIter(assigned.begin_by_order()),
              assigned.get<name>().find("07"));
    EXPECT_EQ(assigned.GetOrderFromNameIter(assigned.get<name>().find("07")),
              assigned.begin_by_order());
}

TEST(GxFilterValueBagSort, RuleThatMergesValuesKeepsEveryBucket) {
    Bag bag;
    Insert(bag, {"07", "7"});
    QelAssertionCapture capture;
    // The new rule takes 07 and 7 as one value. The Sort raises one report and keeps both buckets.
    bag.Sort(std::make_shared<GxOrderFieldSorter>(), true, Bag::RollNone);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].first, "lib/diredoz/src/filter/GxFilterValueBag");
    EXPECT_EQ(Names(bag), "07 7");
    // The bag still compares by the old rule, so "7" finds its own bucket.
    EXPECT_EQ(bag.GetFV("7")->GetName(), "7") << "still compared by the old rule";
}

// Turns the DIREDOZ debug category on for each test and restores its earlier setting afterwards,
// so the dumps print without changing other tests.
class GxFilterValueBagDump : public ::testing::Test {
protected:
    void SetUp() override {
        wasOn_ = SysIsDebugCategoryEnabled("DIREDOZ");
        SysEnableDebugCategory("DIREDOZ", true);
    }
    void TearDown() override { SysEnableDebugCategory("DIREDOZ", wasOn_); }

private:
    bool wasOn_ = false;
};

TEST_F(GxFilterValueBagDump, BagAndBucketTexts) {
    Bag bag;
    auto p1 = NewPin();
    auto p2 = NewPin();
    // clk gets two pins and p2 is hidden. The Sync numbers clk 0.
    bag.InsertFV(p1, "clk");
    bag.InsertFV(p2, "clk");
    bag.HidePin(bag.get<name>().find("clk"), p2);
    bag.Sync();
    // rst arrives after the Sync and reads -1. Hiding its only pin leaves it disabled.
    bag.InsertFV(NewPin(), "rst");
    bag.HidePin(bag.get<name>().find("rst"), *bag.GetFV("rst")->GetRefPins()->begin());

    // The reference set is ordered by identity, so read the pin lines in that order.
    std::string refLines;
    for (const auto& pin : *bag.GetFV("clk")->GetRefPins()) {
        refLines += "\t\t\t" + pin->GetDebugID() + "\n";
    }
    // Each bucket's text ends with a tab, 47 hyphens and a newline.
    const std::string hyphens = "\t" + std::string(47, '-') + "\n";
    // The bucket line shows the name, the number in brackets and the state. Then come all pins
    // under Ref Pins and only p1 under Show Pins.
    const std::string clk = "\tclk[ 0 ]=enabled\n\t\tRef Pins\n" + refLines +
                            "\t\tShow Pins\n\t\t\t" + p1->GetDebugID() + "\n" + hyphens;
    // rst's Show Pins list is empty because its only pin is hidden.
    const std::string rst = "\trst[ -1 ]=disabled\n\t\tRef Pins\n\t\t\t" +
                            (*bag.GetFV("rst")->GetRefPins()->begin())->GetDebugID() +
                            "\n\t\tShow Pins\n" + hyphens;

    SysPrintCapture print;
    bag.Dump("net");
    // Dump prints four entries: a header with the given title, one per bucket in display order,
    // and a closing line.
    ASSERT_EQ(print.Entries().size(), 4u);
    for (const auto& entry : print.Entries()) {
        EXPECT_TRUE(entry.debug);
        EXPECT_EQ(entry.category, "DIREDOZ");
    }
    EXPECT_EQ(print.Entries()[0].text, "Filter Values--> net");
    // Each bucket entry is that bucket's text plus one extra newline.
    EXPECT_EQ(print.Entries()[1].text, clk + "\n");
    EXPECT_EQ(print.Entries()[2].text, rst + "\n");
    EXPECT_EQ(print.Entries()[3].text, "==================================\n\n");

    std::ostringstream out;
    // Streaming a bucket gives the same text as its Dump entry, without the extra newline.
    out << *bag.GetFV("clk");
    EXPECT_EQ(out.str(), clk);
}

}  // namespace

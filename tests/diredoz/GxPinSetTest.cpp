// Pin sets and maps: identity order, enabled-only insertion, dead design pins that stay
// findable, the map's failing removal, pin slots and the maps indexed by them.
#include "model/GxPinSet.h"
#include "filter/GxFilterPinMap.h"
#include "filter/GxFilterValue.h"
#include "model/GxPin.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::TestDesign;
using Reports = std::vector<QelAssertionCapture::Report>;

TEST(GxPinSet, IdentityNotNameDecidesMembership) {
    TestDesign d;
    auto first = std::make_shared<GxPin>(d.In("U1", "a"));
    auto twin = std::make_shared<GxPin>(d.In("U1", "a2"));
    auto sameName = std::make_shared<GxPin>(d.In("U2", "a"));
    auto set = std::make_shared<GxPinSet>();
    set->insert(first);
    set->insert(first);
    EXPECT_EQ(set->size(), 1u);
    set->insert(sameName);
    EXPECT_EQ(set->size(), 2u);
    // Two grid pins of the same design pin are still two entries.
    auto again = std::make_shared<GxPin>(d.Pin("U1", "a"));
    set->insert(again);
    EXPECT_EQ(set->size(), 3u);

    set->Remove(twin);
    EXPECT_EQ(set->size(), 3u);
    set->Remove(first);
    EXPECT_FALSE(set->contains(first));
    EXPECT_TRUE(set->contains(again));

    GxPinSet copy(set->begin(), set->end());
    EXPECT_EQ(copy.Items(), set->Items());
    set->insert(std::shared_ptr<GxPin>());
    EXPECT_EQ(set->size(), 3u);  // an empty pointer is an element of its own
}

TEST(GxPinSet, InsertThroughTheMapTakesOnlyMappedAndEnabledPins) {
    TestDesign d;
    auto mapped = d.In("U1", "a");
    auto unmapped = d.In("U1", "b");
    d.model->AddBusInterface(d.Inst("U1"), "apb", "APB", VxBusIfcPin::Slave,
                             {{"psel", VxDirection::Input, {}}});
    auto member = d.Pin("U1", "psel");
    auto map = std::make_shared<GxPinMap>();
    map->insert({mapped, std::make_shared<GxPin>(mapped)});
    map->insert({member, std::make_shared<GxPin>(member)});

    GxPinSet set;
    set.Insert(unmapped, map);
    EXPECT_TRUE(set.empty());
    set.Insert(mapped, map);
    set.InsertEnabled(member, map);
    EXPECT_EQ(set.size(), 1u);
    set.Insert(member, map);
    EXPECT_EQ(set.size(), 2u);

    GxPinSet enabled;
    enabled.InsertEnabled(map->Find(member));
    EXPECT_TRUE(enabled.empty());
    enabled.InsertEnabled(map->Find(mapped));
    EXPECT_EQ(enabled.size(), 1u);

    QelAssertionCapture capture;
    set.Insert(mapped, nullptr);
    set.InsertEnabled(mapped, nullptr);
    EXPECT_EQ(capture.Reports().size(), 2u);
    EXPECT_EQ(set.size(), 2u);
}

TEST(VxPinSet, DeadPinStaysFindableByItsWeakReference) {
    TestDesign d;
    auto a = d.In("U1", "a");
    std::weak_ptr<VxPinBase> weak = a;
    VxPinSet set;
    set.insert(weak);
    set.insert(d.In("U1", "b"));
    d.model->RemovePin(a);
    a.reset();
    ASSERT_TRUE(weak.expired());
    EXPECT_TRUE(set.contains(weak));
    set.Remove(weak);
    EXPECT_FALSE(set.contains(weak));
    EXPECT_EQ(set.size(), 1u);
    set.Remove(weak);
    EXPECT_EQ(set.size(), 1u);
}

TEST(GxPinMap, FindsDeadPinsAndRefusesToRemoveAbsentOnes) {
    TestDesign d;
    auto a = d.In("U1", "a");
    std::weak_ptr<VxPinBase> weak = a;
    auto gx = std::make_shared<GxPin>(a);
    GxPinMap map;
    map.insert({weak, gx});
    d.model->RemovePin(a);
    a.reset();
    EXPECT_EQ(map.Find(weak), gx);

    auto stranger = d.In("U1", "b");
    QelAssertionCapture capture;
    EXPECT_THROW(map.Remove(stranger), std::out_of_range);
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/ifc/model/GxPin", 38}}));
    EXPECT_EQ(map.size(), 1u);

    map.Remove(weak);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find(weak), nullptr);
}

// The map finds a live design pin by its slot. A slot passes on to a new design pin once its
// pin died: the index must neither answer the new pin with the dead one's grid pin nor lose
// the new pin's entry when the dead one's goes.
TEST(GxPinMap, ALiveDesignPinOnTheSlotOfADeadOneIsNotTakenForIt) {
    TestDesign d;
    auto a = d.In("U1", "a");
    std::weak_ptr<VxPinBase> weakA = a;
    const std::uint32_t slot = a->GetSlot();
    auto gxA = std::make_shared<GxPin>(a);
    EXPECT_EQ(gxA->GetDesignSlot(), slot);
    GxPinMap map;
    map.insert({weakA, gxA});
    EXPECT_TRUE(map.ContainsLive(weakA));
    d.model->RemovePin(a);
    a.reset();
    ASSERT_TRUE(weakA.expired());

    auto b = d.In("U1", "b");
    ASSERT_EQ(b->GetSlot(), slot);  // the slot given back is handed out first
    EXPECT_EQ(map.Find(b), nullptr);
    EXPECT_FALSE(map.contains(b));
    EXPECT_FALSE(map.ContainsLive(b));
    EXPECT_EQ(map.Find(weakA), gxA);

    auto gxB = std::make_shared<GxPin>(b);
    EXPECT_TRUE(map.insert({b, gxB}).second);
    EXPECT_FALSE(map.insert({b, gxA}).second);
    EXPECT_EQ(map.Find(b), gxB);
    EXPECT_EQ(map.Find(weakA), gxA);
    map.Remove(weakA);
    EXPECT_EQ(map.Find(b), gxB);
    EXPECT_TRUE(map.ContainsLive(b));
    map.Remove(b);
    EXPECT_EQ(map.Find(b), nullptr);
    EXPECT_FALSE(map.ContainsLive(b));
    EXPECT_TRUE(map.empty());

    // A grid pin of another design pin is kept and found by identity, never by slot.
    auto c = d.In("U1", "c");
    auto gxOfB = std::make_shared<GxPin>(b);
    map.insert({c, gxOfB});
    EXPECT_FALSE(map.ContainsLive(c));
    EXPECT_EQ(map.Find(c), gxOfB);
    EXPECT_EQ(map.Find(b), nullptr);
}

// Grid pin slots stay dense: live pins never share one, and new pins take the slots of pins
// that are gone before any new number.
TEST(GxPin, SlotsAreDistinctAmongLivePinsAndGivenOutAgain) {
    std::vector<std::shared_ptr<GxPin>> pins;
    for (int i = 0; i < 200; ++i) {
        pins.push_back(std::make_shared<GxPin>());
    }
    std::set<std::uint32_t> live;
    for (const auto& pin : pins) {
        EXPECT_TRUE(live.insert(pin->GetSlot()).second);
    }
    std::set<std::uint32_t> freed;
    for (std::size_t i = 0; i < pins.size(); i += 2) {
        freed.insert(pins[i]->GetSlot());
        pins[i].reset();
    }
    std::set<std::uint32_t> taken;
    for (std::size_t i = 0; i < pins.size(); i += 2) {
        pins[i] = std::make_shared<GxPin>();
        taken.insert(pins[i]->GetSlot());
    }
    EXPECT_EQ(taken, freed);
}

// A filter's pin map against a plain ordered map, over random sets and erases of pins whose
// slots spread over several pages: the same entries, found or not, and walks that visit each
// entry once in slot order, also after whole pages emptied.
TEST(PinFilterMap, AgreesWithAnOrderedMapOverRandomEdits) {
    std::vector<std::shared_ptr<GxPin>> pins;
    for (int i = 0; i < 1800; ++i) {
        pins.push_back(std::make_shared<GxPin>());
    }
    std::vector<std::shared_ptr<GxFilterValue>> buckets;
    for (const char* name : {"a", "b", "c"}) {
        buckets.push_back(std::make_shared<GxFilterValue>(name));
    }
    std::mt19937 random(7);
    PinFilterMap map;
    std::map<std::uint32_t, std::pair<GxPin*, GxFilterValue*>> model;
    for (int step = 0; step < 6000; ++step) {
        // Late steps erase more than they set, so that pages empty and the map shrinks.
        const bool erase = random() % 100 < (step < 4000 ? 35u : 80u);
        // Runs of neighbouring pins fill or empty whole pages.
        const std::size_t first = random() % pins.size();
        const std::size_t last = std::min<std::size_t>(pins.size(), first + 1 + random() % 40);
        for (std::size_t k = first; k < last; ++k) {
            const auto& pin = pins[k];
            if (erase) {
                EXPECT_EQ(map.erase(pin), model.erase(pin->GetSlot()));
            } else {
                const auto& bucket = buckets[random() % buckets.size()];
                map.Set(pin, bucket);
                model[pin->GetSlot()] = {pin.get(), bucket.get()};
            }
        }
        if (step % 250 != 0) {
            continue;
        }
        ASSERT_EQ(map.size(), model.size()) << "step " << step;
        std::vector<std::pair<std::uint32_t, std::pair<GxPin*, GxFilterValue*>>> walked;
        for (const auto& entry : map) {
            walked.push_back({entry.first->GetSlot(), {entry.first.get(), entry.second.get()}});
        }
        ASSERT_EQ(walked, (std::vector<std::pair<std::uint32_t, std::pair<GxPin*, GxFilterValue*>>>(
                              model.begin(), model.end())))
            << "step " << step;
        for (const auto& pin : pins) {
            const auto found = map.find(pin);
            const auto expected = model.find(pin->GetSlot());
            ASSERT_EQ(found == map.end(), expected == model.end()) << "step " << step;
            if (found != map.end()) {
                ASSERT_EQ(found->second.get(), expected->second.second);
            }
        }
    }
    EXPECT_EQ(map.find(std::make_shared<GxPin>()), map.end());
    EXPECT_EQ(map.find(nullptr), map.end());
    const std::size_t filed = map.size();
    map.Set(nullptr, buckets[0]);
    EXPECT_EQ(map.size(), filed);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(GxNodePool, BlocksAreAlignedDistinctAndSurviveTheirNeighboursRelease) {
    // Enough blocks of each size to fill several slabs, released in an interleaved order.
    const std::size_t sizes[] = {1, 24, 48, 64, 100, GxNodePool::kLargest};
    const std::size_t count = 3000;
    struct Block {
        unsigned char* data;
        std::size_t size;
        unsigned char mark;
    };
    std::vector<Block> blocks;
    auto take = [&](std::size_t size) {
        auto* data = static_cast<unsigned char*>(GxNodePool::Allocate(size));
        const auto mark = static_cast<unsigned char>(blocks.size() * 7 + 1);
        std::fill(data, data + size, mark);
        blocks.push_back({data, size, mark});
    };
    auto intact = [](const Block& b) {
        return std::all_of(b.data, b.data + b.size, [&](unsigned char c) { return c == b.mark; });
    };
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t size : sizes) {
            take(size);
        }
    }
    for (const Block& b : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % alignof(std::max_align_t), 0u);
    }
    std::vector<Block> kept;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 3 == 0) {
            GxNodePool::Deallocate(blocks[i].data, blocks[i].size);
        } else {
            kept.push_back(blocks[i]);
        }
    }
    blocks = kept;
    for (std::size_t i = 0; i < count; ++i) {
        take(sizes[i % std::size(sizes)]);  // reuses the released blocks and adds slabs
    }
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), intact));
    for (const Block& b : blocks) {
        GxNodePool::Deallocate(b.data, b.size);
    }
}

}  // namespace

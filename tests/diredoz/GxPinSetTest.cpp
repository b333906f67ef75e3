// Pin sets and maps: identity order, enabled-only insertion, dead design pins that stay
// findable, and the map's failing removal.
#include "model/GxPinSet.h"
#include "model/GxPin.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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

// Pin sets and maps: identity order, enabled-only insertion, dead design pins that stay
// findable, and the map's failing removal.
#include "model/GxPinSet.h"
#include "model/GxPin.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace

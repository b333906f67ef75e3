// Layouts: field arrays and their editing rules, the default layouts, renumbering, sorting and
// collapse over arrays, and the flow of pins into the fields of both axes.
#include "layout/GxLayout.h"
#include "filter/GxFilter.h"
#include "layout/GxFieldKinds.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/FieldArrays.h"
#include "support/GridRecorder.h"

#include <gtest/gtest.h>

#include "SysPrint.h"

#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::Kinds;
using DiredozTest::KindsOf;
using DiredozTest::Names;
using DiredozTest::OrdersOf;
using DiredozTest::TestDesign;
using Reports = std::vector<QelAssertionCapture::Report>;

// Short names for the field kinds the tables below use often; kinds that appear only once are
// written out in full where they occur.
constexpr GxField::FieldType kNet = GxField::Net;
constexpr GxField::FieldType kInstance = GxField::Instance;
constexpr GxField::FieldType kPort = GxField::Port;
constexpr GxField::FieldType kSlice = GxField::Slice;
constexpr GxField::FieldType kDrcType = GxField::DrcType;
constexpr GxField::FieldType kDrcIcon = GxField::DrcIcon;
constexpr GxField::FieldType kBus = GxField::Bus;

// Builds the dense order sequence 0..n-1 that a numbered array of n fields should carry. Count(3)
// gives {0, 1, 2}, and Count(0) gives an empty vector, so an empty array expects no orders.
std::vector<int> Count(std::size_t n) {
    std::vector<int> orders;
    for (std::size_t i = 0; i < n; ++i) {
        orders.push_back(static_cast<int>(i));
    }
    return orders;
}

/// A layout without a model, and arrays of fields of given kinds made for it.
class LayoutArrays : public testing::Test {
protected:
    // Makes one horizontal field per kind, in the given order, all tied to the fixture's layout.
    // Reorder runs on the finished array before it is returned, so every table row starts from a
    // numbered array.
    GxFieldArray Array(const Kinds& kinds) {
        auto array = std::make_shared<GxFieldVector>();
        for (auto type : kinds) {
            array->push_back(MakeField(type, GxField::Horizontal, layout));
        }
        GxLayout::Reorder(array);
        return array;
    }

    // The layout has the name "L" and a null model, so these tests work on field arrays alone. The
    // parking array still exists, as the next test shows.
    std::shared_ptr<GxLayout> layout = std::make_shared<GxLayout>("L", nullptr);
};

TEST_F(LayoutArrays, ParkingArrayHoldsOneFieldOfEachKindInItsOrder) {
    const GxFieldArray& parking = layout->GetParkingFields();
    // The fifteen parked kinds in their fixed order. Count(15) below expects them numbered 0..14
    // in that same order.
    EXPECT_EQ(KindsOf(parking),
              (Kinds{kNet, kInstance, kDrcIcon, kDrcType, GxField::DrcOrder, kPort, kBus,
                     GxField::Direction, GxField::Auto, GxField::Export, GxField::Conduit,
                     GxField::Type, kSlice, GxField::Comment, GxField::Order}));
    EXPECT_EQ(OrdersOf(parking), Count(15));
    for (const auto& field : *parking) {
        EXPECT_EQ(field->GetPos(), GxField::Parking);
        EXPECT_EQ(field->GetLayout(), layout);
    }
    // These compare shared pointers, so a second GetParkingFields call returns the same array
    // object, and GetFieldBasedArray(Parking) reaches that same object.
    EXPECT_EQ(layout->GetParkingFields(), parking);
    EXPECT_EQ(layout->GetFieldBasedArray(GxField::Parking), parking);
}

// Separates the two predicates row by row. IsNetRow is true only for {DrcType, Net, Slice} and
// {DrcIcon, Net}, where Net follows only design-rule fields. IsOldNetRow also accepts {Slice, Net,
// Instance}, where Net is not first.
TEST_F(LayoutArrays, NetRowTests) {
    const struct {
        Kinds kinds;
        bool netRow;
        bool oldNetRow;
    } cases[] = {
        {{kDrcType, kNet, kSlice}, true, true},
        {{kDrcType, kInstance, kPort, kSlice}, false, false},
        {{}, false, false},
        {{kDrcIcon, kDrcType}, false, false},
        {{kInstance, kNet}, false, false},
        {{kSlice, kNet, kInstance}, false, true},
        {{kSlice}, false, false},
        {{kDrcIcon, kNet}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds));
        auto array = Array(c.kinds);
        EXPECT_EQ(GxLayout::IsNetRow(array), c.netRow);
        EXPECT_EQ(GxLayout::IsOldNetRow(array), c.oldNetRow);
    }
}

// Each row applies one operation to a fresh array and checks the Can* answer and the resulting
// kinds. After every row, allowed or refused, the orders must again be 0..n-1.
TEST_F(LayoutArrays, EditingRulesKeepTheNetRowStatus) {
    enum Op { Add, Delete, Move };
    const struct {
        const char* name;
        Kinds kinds;
        Op op;
        GxField::FieldType type;  // kind to add; for delete, the kind of the field to delete
        int from;                 // index for add; from for move
        int to;
        bool allowed;
        Kinds result;
    } cases[] = {
        {"net into an empty array", {}, Add, kNet, 0, 0, false, {}},
        {"net after design-rule fields", {kDrcType}, Add, kNet, 0, 0, false, {kDrcType}},
        {"net at the end of an instance row",
         {kInstance, kPort},
         Add,
         kNet,
         -1,
         0,
         true,
         {kInstance, kPort, kNet}},
        {"port at the front of a net row",
         {kDrcType, kNet, kSlice},
         Add,
         kPort,
         0,
         0,
         true,
         {kPort, kDrcType, kNet, kSlice}},
        {"a kind already there",
         {kDrcType, kNet, kSlice},
         Add,
         kSlice,
         0,
         0,
         false,
         {kDrcType, kNet, kSlice}},
        {"insert before index 1",
         {kInstance, kPort, kSlice},
         Add,
         kBus,
         1,
         0,
         true,
         {kInstance, kBus, kPort, kSlice}},
        {"index past the end appends",
         {kInstance, kPort, kSlice},
         Add,
         kBus,
         3,
         0,
         true,
         {kInstance, kPort, kSlice, kBus}},
        {"the last field", {kNet}, Delete, kNet, 0, 0, false, {kNet}},
        {"instance of a non-net row",
         {kInstance, kPort, kSlice},
         Delete,
         kInstance,
         0,
         0,
         false,
         {kInstance, kPort, kSlice}},
        {"net that makes the row",
         {kDrcType, kNet, kSlice},
         Delete,
         kNet,
         0,
         0,
         false,
         {kDrcType, kNet, kSlice}},
        {"slice of a net row",
         {kDrcType, kNet, kSlice},
         Delete,
         kSlice,
         0,
         0,
         true,
         {kDrcType, kNet}},
        {"instance of a net row", {kNet, kInstance}, Delete, kInstance, 0, 0, true, {kNet}},
        {"net off the front", {kNet, kSlice}, Move, kNet, 0, 1, false, {kNet, kSlice}},
        {"design-rule field to the end",
         {kDrcType, kNet, kSlice},
         Move,
         kDrcType,
         0,
         2,
         true,
         {kNet, kSlice, kDrcType}},
        {"to the size means the end",
         {kDrcType, kNet, kSlice},
         Move,
         kDrcType,
         0,
         3,
         true,
         {kNet, kSlice, kDrcType}},
        {"from out of range",
         {kInstance, kPort, kSlice},
         Move,
         kInstance,
         3,
         0,
         false,
         {kInstance, kPort, kSlice}},
        {"to past the size",
         {kInstance, kPort, kSlice},
         Move,
         kInstance,
         0,
         4,
         false,
         {kInstance, kPort, kSlice}},
        {"first to last",
         {kInstance, kPort, kSlice},
         Move,
         kInstance,
         0,
         2,
         true,
         {kPort, kSlice, kInstance}},
        {"last to first",
         {kInstance, kPort, kSlice},
         Move,
         kInstance,
         2,
         0,
         true,
         {kSlice, kInstance, kPort}},
        {"onto itself",
         {kInstance, kPort, kSlice},
         Move,
         kInstance,
         1,
         1,
         true,
         {kInstance, kPort, kSlice}},
    };
    // For Add, from is the insertion index. As the rows show, -1 appends, and an index equal to
    // the size (3 on a three-field array) appends too. Net is refused on an empty array and after
    // design-rule fields alone, and a kind that is already present is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto array = Array(c.kinds);
        switch (c.op) {
        case Add:
            EXPECT_EQ(layout->CanAddField(c.type, array, c.from), c.allowed);
            // AddField runs only when the row allows it and must then succeed. In refused rows,
            // the later checks confirm the array is unchanged.
            if (c.allowed) {
                EXPECT_TRUE(layout->AddField(MakeField(c.type, GxField::Horizontal, layout), array,
                                             c.from));
            }
            break;
        case Delete: {
            // The field to delete is found by kind. CanDeleteField and DeleteField must give the
            // same answer. Refused rows are the only field, the Instance of a non-net row, and the
            // Net that makes a net row.
            auto field = GxLayout::GetFieldByType(c.type, array);
            EXPECT_EQ(layout->CanDeleteField(field, array), c.allowed);
            EXPECT_EQ(layout->DeleteField(field, array), c.allowed);
            break;
        }
        case Move:
            EXPECT_EQ(layout->CanMoveField(array, c.from, c.to), c.allowed);
            // MoveField runs even when CanMoveField refuses. So the rows with from 3 or to 4 on
            // three fields check that a refused move changes nothing, while to 3 (the size) means
            // the end.
            layout->MoveField(array, static_cast<unsigned>(c.from), static_cast<unsigned>(c.to));
            break;
        }
        // Orders are checked after every row, including refused ones, so a refused edit must not
        // leave the numbering disturbed.
        EXPECT_EQ(KindsOf(array), c.result);
        EXPECT_EQ(OrdersOf(array), Count(array->size()));
    }
}

// Deletion goes by the field object, not by kind. A second Slice field is refused even though the
// array holds a Slice, and so is a Port field and a null pointer.
TEST_F(LayoutArrays, DeletingAFieldThatIsNotInTheArrayAnswersFalse) {
    auto array = Array({kNet, kInstance, kSlice});
    // Another Slice field, and a kind the array does not hold: neither is there to delete.
    for (auto stranger : {MakeField(kSlice, GxField::Horizontal, layout),
                          MakeField(kPort, GxField::Horizontal, layout)}) {
        EXPECT_FALSE(layout->CanDeleteField(stranger, array));
        EXPECT_FALSE(layout->DeleteField(stranger, array));
        EXPECT_EQ(KindsOf(array), (Kinds{kNet, kInstance, kSlice}));
    }
    // A null field answers false instead of failing.
    EXPECT_FALSE(layout->DeleteField(nullptr, array));
}

// AddHorzField appends each field to the horizontal array and numbers it. Each added field's
// parent is the parked field of the same kind.
TEST_F(LayoutArrays, ArraysAndQueries) {
    layout->AddHorzField(MakeField(kInstance, GxField::Horizontal, layout));
    layout->AddHorzField(MakeField(kPort, GxField::Horizontal, layout));
    const GxFieldArray& horizontal = layout->GetHorizontalFields();
    EXPECT_EQ(KindsOf(horizontal), (Kinds{kInstance, kPort}));
    EXPECT_EQ(OrdersOf(horizontal), Count(2));
    for (const auto& field : *horizontal) {
        EXPECT_EQ(field->GetParent(),
                  GxLayout::GetFieldByType(field->GetType(), layout->GetParkingFields()));
    }
    // 17 counts the 15 parked fields plus the 2 horizontal ones.
    EXPECT_EQ(layout->GetFields()->size(), 17u);
    EXPECT_EQ(layout->GetFieldBasedArray(GxField::Horizontal), horizontal);
    {
        // Asking GetFieldBasedArray for the Top position raises exactly one report in the capture,
        // and the call answers an empty array rather than null.
        QelAssertionCapture capture;
        auto stray = layout->GetFieldBasedArray(GxField::Top);
        EXPECT_TRUE(stray->empty());
        EXPECT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].first, "lib/diredoz/src/layout/GxLayout");
    }

    // The clone is a different vector whose elements compare equal to the source. CopyFieldArray
    // then overwrites the target's three fields with the two horizontal ones.
    auto clone = GxLayout::CloneFieldArray(horizontal);
    EXPECT_NE(clone, horizontal);
    EXPECT_EQ(*clone, *horizontal);
    auto target = Array({kNet, kSlice, kBus});
    GxLayout::CopyFieldArray(horizontal, target);
    EXPECT_EQ(*target, *horizontal);

    // These calls are made for their side effect: each one creates a top instance array on first
    // request. GetAllFields then lists the two horizontal fields followed by the two top fields.
    layout->GetInstanceFields("");
    layout->GetInstanceFields("U1");
    EXPECT_EQ(KindsOf(layout->GetAllFields()), (Kinds{kInstance, kPort, kInstance, kPort}));
    // GetFieldByType answers null for a kind the array does not hold.
    EXPECT_EQ(GxLayout::GetFieldByType(kNet, horizontal), nullptr);
}

// A default-constructed layout has no parking array until GetFields builds the 15 parked fields.
// With no horizontal fields, it is not a net view.
TEST_F(LayoutArrays, FieldsOfALayoutWithoutParkingArrayMakeItFirst) {
    auto bare = std::make_shared<GxLayout>();
    EXPECT_EQ(bare->GetFieldBasedArray(GxField::Parking), nullptr);
    EXPECT_EQ(bare->GetFields()->size(), 15u);
    EXPECT_FALSE(bare->IsNetView());
}

// The default layouts are named "I2I" (instance) or "Net". Passing drc true puts DrcType in front.
// Only the net layouts report a net view.
TEST(LayoutDefaults, InstanceAndNetLayouts) {
    const struct {
        bool net;
        bool drc;
        const char* name;
        Kinds kinds;
        bool netView;
    } cases[] = {
        {false, false, "I2I", {kInstance, kPort, kSlice}, false},
        {false, true, "I2I", {kDrcType, kInstance, kPort, kSlice}, false},
        {true, false, "Net", {kNet, kSlice}, true},
        {true, true, "Net", {kDrcType, kNet, kSlice}, true},
    };
    // One design and one grid model serve all four rows. Each layout must report that grid and the
    // design's Vx model.
    TestDesign d;
    auto grid = DiRedoz::GetModel(d.core);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds));
        auto layout = c.net ? GxLayout::GetDefaultNetLayout(grid, c.drc)
                            : GxLayout::GetDefaultInstanceLayout(grid, c.drc);
        EXPECT_EQ(layout->GetName(), c.name);
        EXPECT_EQ(KindsOf(layout->GetHorizontalFields()), c.kinds);
        EXPECT_EQ(OrdersOf(layout->GetHorizontalFields()), Count(c.kinds.size()));
        EXPECT_EQ(layout->IsNetView(), c.netView);
        EXPECT_EQ(layout->GetFieldBasedArray(GxField::Parking)->size(), 15u);
        EXPECT_EQ(layout->GetDiRedoz(), grid);
        EXPECT_EQ(layout->GetVxModel(), d.model);
        for (const auto& field : *layout->GetHorizontalFields()) {
            EXPECT_EQ(field->GetPos(), GxField::Horizontal);
            EXPECT_EQ(field->GetLayout(), layout);
            EXPECT_EQ(field->GetParent(),
                      GxLayout::GetFieldByType(field->GetType(), layout->GetParkingFields()));
        }
    }
}

// Top arrays are created on first request for each instance key. The key "" gets one Instance
// field, and any other key gets one Port field. All are positioned Top, numbered 0 and parented to
// the parked field of their kind, and a repeated request returns the same array.
TEST(LayoutDefaults, TopInstanceArraysAreMadeOnceFromTheDefaults) {
    auto layout = std::make_shared<GxLayout>("L", nullptr);
    auto top = layout->GetInstanceFields("");
    ASSERT_EQ(top->size(), 1u);
    auto field = top->front();
    EXPECT_EQ(field->GetType(), kInstance);
    EXPECT_EQ(field->GetPos(), GxField::Top);
    EXPECT_EQ(field->GetOrder(), 0);
    EXPECT_EQ(field->GetParent(), GxLayout::GetFieldByType(kInstance, layout->GetParkingFields()));
    EXPECT_EQ(layout->GetInstanceFields(""), top);
    EXPECT_EQ(layout->GetTopInstanceFieldMap()->size(), 1u);

    auto u1 = layout->GetInstanceFields("U1");
    ASSERT_EQ(u1->size(), 1u);
    EXPECT_EQ(u1->front()->GetType(), kPort);
    EXPECT_EQ(u1->front()->GetPos(), GxField::Top);
    EXPECT_EQ(layout->GetTopInstanceFieldMap()->size(), 2u);

    // Orders disturbed by hand come back with ReorderAll; the parked fields keep theirs.
    layout->AddHorzField(MakeField(kNet, GxField::Horizontal, layout));
    layout->AddHorzField(MakeField(kSlice, GxField::Horizontal, layout));
    // Orders are disturbed by hand in a horizontal field, a top field and a parked field, so
    // ReorderAll has something to renumber.
    layout->GetHorizontalFields()->at(0)->SetOrder(7);
    top->front()->SetOrder(5);
    layout->GetParkingFields()->at(3)->SetOrder(42);
    layout->ReorderAll();
    EXPECT_EQ(OrdersOf(layout->GetHorizontalFields()), Count(2));
    EXPECT_EQ(top->front()->GetOrder(), 0);
    // Order 42 survives because ReorderAll does not renumber the parking array.
    EXPECT_EQ(layout->GetParkingFields()->at(3)->GetOrder(), 42);
}

// NoType sorts every parked and horizontal filter: 15 plus Net and Slice gives 17. Slice reaches
// the parked and the horizontal Slice field (2). Bus reaches only the parked one (1), since the
// net layout has no horizontal Bus.
TEST(LayoutFilters, SortReachesParkedAndHorizontalFiltersOfTheKind) {
    const struct {
        GxField::FieldType type;
        std::size_t sorted;  // parked and horizontal filters sorted descending
    } cases[] = {{GxField::NoType, 17}, {kSlice, 2}, {kBus, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto layout = GxLayout::GetDefaultNetLayout(nullptr, false);
        // The top array is created before Sort so the check at the end can show that Sort leaves
        // top filters ascending.
        auto top = layout->GetInstanceFields("");
        layout->Sort(c.type);
        std::size_t descending = 0;
        const GxFieldArray fields = layout->GetFields();
        for (const auto& field : *fields) {
            const bool sorted = !field->GetFilter()->IsSortAscending();
            descending += sorted ? 1 : 0;
            if (sorted) {
                EXPECT_TRUE(c.type == GxField::NoType || field->GetType() == c.type);
            }
        }
        EXPECT_EQ(descending, c.sorted);
        EXPECT_TRUE(top->front()->GetFilter()->IsSortAscending());
    }
}

// ContainsCollapsed(i, fields) looks at fields from index i to the end. A collapse in field 0 is
// seen from 0 but not from 1, and index 3 (the size of the Instance, Port, Slice array) sees
// nothing. ExpandAll(1) clears only from field 1 on, and ExpandAll(3) leaves field 0 collapsed.
TEST(LayoutFilters, CollapseStateOverTheTailOfAnArray) {
    auto layout = GxLayout::GetDefaultInstanceLayout(nullptr, false);
    const GxFieldArray& fields = layout->GetHorizontalFields();
    fields->at(0)->GetFilter()->SetCollapsed(":U1", true);
    EXPECT_TRUE(GxLayout::ContainsCollapsed(0, fields));
    EXPECT_FALSE(GxLayout::ContainsCollapsed(1, fields));
    EXPECT_FALSE(GxLayout::ContainsCollapsed(3, fields));
    fields->at(2)->GetFilter()->SetCollapsed(":[3:0]", true);
    EXPECT_TRUE(GxLayout::ContainsCollapsed(1, fields));
    GxLayout::ExpandAll(1, fields);
    EXPECT_FALSE(GxLayout::ContainsCollapsed(1, fields));
    EXPECT_TRUE(GxLayout::ContainsCollapsed(0, fields));
    GxLayout::ExpandAll(3, fields);
    EXPECT_TRUE(fields->at(0)->GetFilter()->ContainsCollapsed());
}

TEST(LayoutFilters, DumpOfAnArrayNamesThePrefixThenEachField) {
    auto layout = GxLayout::GetDefaultNetLayout(nullptr, false);
    // The dump writes only while the DIREDOZ debug category is on, so the category is enabled
    // around the call and switched off again before the checks.
    SysEnableDebugCategory("DIREDOZ", true);
    SysPrintCapture capture;
    GxLayout::DumpFieldArray("rows", layout->GetHorizontalFields());
    SysEnableDebugCategory("DIREDOZ", false);
    ASSERT_FALSE(capture.Entries().empty());
    // The first entry is a banner holding the prefix. Each field then writes a line containing its
    // kind, "-->" and the prefix.
    EXPECT_EQ(capture.Entries()[0].text, "---------------> rows");
    EXPECT_NE(capture.Text().find("Net-->rows"), std::string::npos);
    EXPECT_NE(capture.Text().find("Slice-->rows"), std::string::npos);
}

}  // namespace

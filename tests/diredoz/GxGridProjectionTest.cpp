// The grid projection: rows nested by the horizontal fields with pins as leaves, collapsed
// groups without children, columns from the top axis, cells that name the linked pins, tied
// pins shown as constants without linking every tie, net groups that name their drivers, and
// the column bookkeeping a view applies row by row.
#include "layout/GxGridProjection.h"

#include "layout/GxFieldView.h"
#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::TestDesign;
using Lines = std::vector<std::string>;

/// U1.a drives n1 into U2.b and U2.c; U3.t and U4.v[3:0] are tied and sit on the ground net
/// with GND.Y; U5.d is unconnected.
class Projection : public testing::Test {
protected:
    void SetUp() override {
        d.Out("U1", "a", "n1");
        d.In("U2", "b", "n1");
        d.In("U2", "c", "n1");
        auto gnd = d.model->AddGndInstance();
        auto ground = d.Net("gnd");
        d.model->Connect(gnd->FindPinByName("Y").lock(), ground);
        d.model->Connect(d.In("U3", "t"), ground);
        auto bus = d.Bus("U4", "v", "[3:0]", VxDirection::Input);
        d.model->Connect(bus, ground);
        d.model->TiePin(d.Pin("U3", "t"), "0");
        d.model->TiePin(bus, "0110");
        d.In("U5", "d");
        grid = DiRedoz::GetModel(d.core);
        grid->Syncronize(true);
        layout = GxLayout::GetDefaultNetLayout(grid, false);
        GxGridClient::FeedAdded(*layout, grid->GetEnabledPins());
    }

    /// Each row as "<indent>label" or "<indent>pin dir: column=text ...".
    static Lines Rows(const GxGridProjection& p) {
        Lines lines;
        p.ForEachRow([&](const GxGridRow& row) {
            std::string line = std::string(2 * row.level, ' ') + row.GetLabel();
            if (row.kind == GxGridRow::Pin) {
                line += " " + row.direction + ":";
                for (const GxGridCell& cell : row.cells) {
                    line += " " + p.columns[cell.column].value + "=" + cell.text;
                }
            }
            lines.push_back(line);
        });
        return lines;
    }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
    std::shared_ptr<GxLayout> layout;
};

TEST_F(Projection, NestsRowsByFieldWithLinkedCellsDriversAndConstants) {
    const GxGridProjection p = GxGridProjection::Build(*layout);
    std::vector<std::string> columns;
    for (const GxGridColumn& column : p.columns) {
        columns.push_back(column.value);
    }
    EXPECT_EQ(columns, (Lines{"GND", "U1", "U2", "U3", "U4", "U5"}));
    EXPECT_EQ(Rows(p), (Lines{
                           "Net: gnd (3 pins, driver GND:Y)",
                           "  Slice: (Scalar) (2 pins)",
                           // The ground output names the tied pins; a tied pin shows its constant
                           // in its own column and names the driver, never the other tied pins.
                           "    GND:Y output: U3=t U4=v[3:0]",
                           "    U3:t input: GND=Y U3=1'b0",
                           "  Slice: [3:0] (1 pin)",
                           "    U4:v[3:0] input: GND=Y U4=4'b0110",
                           "Net: n1 (3 pins, driver U1:a)",
                           "  Slice: (Scalar) (3 pins)",
                           "    U1:a output: U2=b c",
                           "    U2:b input: U1=a U2=c",
                           "    U2:c input: U1=a U2=b",
                           "Net: (unconnected) (1 pin)",  // no net, so no word on drivers
                           "  Slice: (Scalar) (1 pin)",
                           "    U5:d input:",
                       }));
    EXPECT_EQ(p.pinRows, 7u);
    EXPECT_EQ(p.foldedPins, 0u);
    EXPECT_EQ(p.rowFields, (Lines{"Net", "Slice"}));
    const GxGridRow& u1a = *p.rows.at(1)->children.at(0)->children.at(0);
    EXPECT_TRUE(u1a.driver);
    EXPECT_EQ(u1a.GetCell(2), "b c");
    EXPECT_EQ(u1a.GetCell(0), "");
    EXPECT_EQ(u1a.parent, p.rows.at(1)->children.at(0).get());
}

TEST_F(Projection, ACollapsedGroupHasNoChildrenButCountsItsPins) {
    GxFieldView net(layout->GetHorizontalFields()->at(0));
    net.SetCollapsed(GxFieldView::CollapseKey("", "n1"), true);
    const GxGridProjection p = GxGridProjection::Build(*layout);
    const GxGridRow& n1 = *p.rows.at(1);
    EXPECT_EQ(n1.value, "n1");
    EXPECT_TRUE(n1.collapsed);
    EXPECT_TRUE(n1.children.empty());
    EXPECT_EQ(n1.pins, 3u);
    EXPECT_EQ(p.foldedPins, 3u);
    EXPECT_EQ(p.pinRows, 4u);
}

TEST(GridProjection, ConstantTextIsSizedBinaryOrHexadecimal) {
    EXPECT_EQ(GxGridProjection::ConstantText(""), "");
    EXPECT_EQ(GxGridProjection::ConstantText("0"), "1'b0");
    EXPECT_EQ(GxGridProjection::ConstantText("0110"), "4'b0110");
    EXPECT_EQ(GxGridProjection::ConstantText("11111111"), "8'b11111111");
    EXPECT_EQ(GxGridProjection::ConstantText("0000011010"), "10'h01a");
    EXPECT_EQ(GxGridProjection::ConstantText(std::string(63, '0') + "1"), "64'h0000000000000001");
}

TEST(GridProjection, ColumnBookkeepingKeepsEachCellWithItsColumn) {
    // A row over columns A..E with text in B and D; each step is checked against the cells a
    // row read afresh over the new columns would hold.
    GxGridRow row;
    row.columns = 5;
    row.cells = {{1, "B"}, {3, "D"}};
    const auto texts = [&row]() {
        std::string out;
        for (std::size_t c = 0; c < row.columns; ++c) {
            out += row.GetCell(c).empty() ? "." : row.GetCell(c);
        }
        return out;
    };
    EXPECT_EQ(texts(), ".B.D.");
    row.InsertColumns(2, 2);
    EXPECT_EQ(texts(), ".B...D.");
    row.MoveColumn(5, 0);  // D to the front
    EXPECT_EQ(texts(), "D.B....");
    row.MoveColumn(0, 6);  // and to the end
    EXPECT_EQ(texts(), ".B....D");
    row.RemoveColumns(1, 3);
    EXPECT_EQ(texts(), "....D");
    row.RemoveColumns(4, 5);
    EXPECT_EQ(texts(), "....");
    EXPECT_TRUE(row.cells.empty());
}

}  // namespace

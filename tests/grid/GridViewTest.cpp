// The host's grid view: rows under group headers in grid order, collapsed groups folded into
// their header, columns from the top axis, and cells naming the linked pins.
#include "GridView.h"
#include "GridOutput.h"
#include "GridSession.h"
#include "layout/GxFieldView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiredozGrid;
using Vxmodel::VxDirection;

/// U1.a drives n1 into U2.b; U2.c sits alone on n2; U3.d is unconnected.
struct SmallGrid {
    // Pins are added before Connect looks them up by name, and the grid is started only once the
    // design is complete, then given the default net layout and synchronized.
    SmallGrid() {
        session.design->AddScalarPin(session.design->AddInstance("U1"), "a", VxDirection::Output);
        auto u2 = session.design->AddInstance("U2");
        session.design->AddScalarPin(u2, "b", VxDirection::Input);
        session.design->AddScalarPin(u2, "c", VxDirection::Input);
        session.design->AddScalarPin(session.design->AddInstance("U3"), "d", VxDirection::Input);
        auto n1 = session.design->AddNet("n1");
        auto n2 = session.design->AddNet("n2");
        session.design->Connect(session.design->FindInstance("U1")->FindPinByName("a").lock(), n1);
        session.design->Connect(u2->FindPinByName("b").lock(), n1);
        session.design->Connect(u2->FindPinByName("c").lock(), n2);
        session.StartGrid();
        layout = Diredoz::GxLayout::GetDefaultNetLayout(session.grid, false);
        session.follower->SetLayout(layout);
        session.grid->Syncronize(true);
    }

    /// Each row as "G<level> value (pins)" or "pin: column=text ...".
    static std::vector<std::string> Lines(const GridView& grid) {
        std::vector<std::string> lines;
        for (const Diredoz::GxGridRow* row : grid.rows) {
            // Group rows print their display text when set, else their value, with the pin count:
            // net n1 with two pins gives "G0 n1 (2)".
            if (row->kind == Diredoz::GxGridRow::Group) {
                lines.push_back("G" + std::to_string(row->level) + " " +
                                (row->display.empty() ? row->value : row->display) + " (" +
                                std::to_string(row->pins) +
                                (row->collapsed ? ", collapsed)" : ")"));
                continue;
            }
            // Pin rows list each cell as column value and cell text, so U1:a linked to pin b of U2
            // gives "U1:a: U2=b".
            std::string line = row->value + ":";
            for (const Diredoz::GxGridCell& cell : row->cells) {
                line += " " + grid.Columns()[cell.column].value + "=" + cell.text;
            }
            lines.push_back(line);
        }
        return lines;
    }

    Session session;
    std::shared_ptr<Diredoz::GxLayout> layout;
};

TEST(GridView, RowsGroupedByNetWithLinkedCells) {
    SmallGrid g;
    GridView grid = BuildGridView(*g.layout);
    // Nets come as n1, n2, then the unconnected group, each with a (Scalar) group at level 1; U2:c
    // and U3:d link to no pin, so their rows have no cells.
    EXPECT_EQ(SmallGrid::Lines(grid),
              (std::vector<std::string>{
                  "G0 n1 (2)", "G1 (Scalar) (2)", "U1:a: U2=b", "U2:b: U1=a", "G0 n2 (1)",
                  "G1 (Scalar) (1)", "U2:c:", "G0 (unconnected) (1)", "G1 (Scalar) (1)", "U3:d:"}));
    // One column per instance; U3 has a single pin.
    ASSERT_EQ(grid.Columns().size(), 3u);
    EXPECT_EQ(grid.Columns()[0].value, "U1");
    EXPECT_EQ(grid.Columns()[2].pins, 1u);
    // pinRows counts pin rows only: 4 of the 10 rows.
    EXPECT_EQ(grid.projection.pinRows, 4u);
    EXPECT_EQ(grid.rowFields.at(0).name, "Net");
    EXPECT_EQ(grid.rowFields.at(1).buckets.at(0).value, "(Scalar)");
}

TEST(GridView, CollapsedGroupsFoldTheirRows) {
    SmallGrid g;
    // Collapsing n1 folds its slice group and both pin rows into its header, which still counts 2
    // pins.
    GridView grid = BuildGridView(*g.layout, {"n1"});
    EXPECT_EQ(
        SmallGrid::Lines(grid),
        (std::vector<std::string>{"G0 n1 (2, collapsed)", "G0 n2 (1)", "G1 (Scalar) (1)",
                                  "U2:c:", "G0 (unconnected) (1)", "G1 (Scalar) (1)", "U3:d:"}));
    EXPECT_EQ(grid.projection.pinRows, 2u);
    EXPECT_EQ(grid.projection.foldedPins, 2u);
    // The collapsed key starts with a colon, as ":n1".
    EXPECT_EQ(grid.rowFields.at(0).collapsedKeys, (std::vector<std::string>{":n1"}));
}

TEST(GridView, HiddenPinsLeaveTheRowsAndSortingReordersGroups) {
    SmallGrid g;
    // Hiding U2:b drops its row, so n1 counts one pin while U1:a still shows its link to b;
    // sorting the first horizontal field puts n2 before n1, and the unconnected group stays last.
    auto hidden = std::make_shared<Diredoz::GxPinSet>();
    hidden->insert(
        g.session.grid->GetGxPin(g.session.design->FindInstance("U2")->FindPinByName("b").lock()));
    g.layout->HideLeftPins(hidden);
    Diredoz::GxFieldView(g.layout->GetHorizontalFields()->at(0)).Sort(false);
    GridView grid = BuildGridView(*g.layout);
    EXPECT_EQ(SmallGrid::Lines(grid),
              (std::vector<std::string>{"G0 n2 (1)", "G1 (Scalar) (1)", "U2:c:", "G0 n1 (1)",
                                        "G1 (Scalar) (1)", "U1:a: U2=b", "G0 (unconnected) (1)",
                                        "G1 (Scalar) (1)", "U3:d:"}));
    // A net with only some of its pins shown reports the state "partly-shown".
    EXPECT_EQ(grid.rowFields.at(0).state, "partly-shown");
}

TEST(GridView, ALayoutWithoutAHorizontalArrayHasNoGroupLevels) {
    // A layout made empty, and one read back from the text such a layout writes, may have no
    // horizontal array at all: the grid then has no row fields and no groups.
    SmallGrid g;
    // An empty layout and its round trip through ToXML and FromXML must both give no row fields
    // and no rows.
    auto empty = std::make_shared<Diredoz::GxLayout>();
    const std::shared_ptr<Diredoz::GxLayout> layouts[] = {
        empty, Diredoz::GxLayout::FromXML(g.session.grid, empty->ToXML())};
    for (const auto& layout : layouts) {
        GridView grid = BuildGridView(*layout);
        EXPECT_TRUE(grid.rowFields.empty());
        EXPECT_TRUE(grid.rows.empty());
        const std::string json = RenderJson(grid, GridSource{"small.json", "top"});
        // The JSON still carries an empty rowFields array rather than leaving the key out.
        EXPECT_NE(json.find("\"rowFields\": [\n  ]"), std::string::npos) << json;
    }
}

TEST(GridOutput, FormatsAgreeOnTheRows) {
    SmallGrid g;
    GridView grid = BuildGridView(*g.layout);
    const GridSource source{"small.json", "top"};
    const std::string json = RenderJson(grid, source);
    // The summary counts 4 pin rows, 10 rows with the group headers, and 3 columns.
    EXPECT_NE(json.find("\"pinRows\": 4, \"rows\": 10, \"columns\": 3"), std::string::npos);
    EXPECT_NE(json.find("{\"kind\": \"pin\", \"pin\": \"U1:a\""), std::string::npos);

    const std::string csv = RenderCsv(grid);
    // The CSV header lists the row fields, then pin and direction, then one column per instance;
    // the row of U1:a has b under U2 and empty cells elsewhere.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "Net,Slice,Pin,Direction,U1,U2,U3");
    EXPECT_NE(csv.find("n1,,U1:a,output,,b,\n"), std::string::npos) << csv;

    const std::string text = RenderText(grid, source, 40);
    // Text headers name the driver of a net, or say it has none; at a width of 20 the columns do
    // not fit and the text says so.
    EXPECT_NE(text.find("- Net: n1 (2 pins, driver U1:a)"), std::string::npos) << text;
    EXPECT_NE(text.find("- Net: n2 (1 pin, no driver)"), std::string::npos) << text;
    const std::string narrow = RenderText(grid, source, 20);
    EXPECT_NE(narrow.find("more columns do not fit"), std::string::npos);

    const std::string html = RenderHtml(grid, source);
    // The HTML starts with a doctype and holds no src or href attributes, so the page loads
    // nothing from elsewhere.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
}

}  // namespace

// The Qt model of the grid: what it shows of a small design, and a model following a grid
// client through random edit batches and the example's edits under Qt's own model tester,
// equal after every batch to a model made afresh, and never reset.
#include "GxGridModel.h"
#include "GxGridProjection.h"

#include "DesignFile.h"
#include "EditsFile.h"
#include "layout/GxFieldView.h"
#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"

#include "support/DesignBuilder.h"
#include "support/RandomEdits.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "qt/ModelTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace Diredoz;
using DiredozQt::GxGridModel;
using DiredozQt::GxGridRow;
using DiredozTest::TestDesign;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using DiredozQtTest::Text;
using DiredozQtTest::Tree;

/// The group rows of a model, depth first.
void Groups(const QAbstractItemModel& model, const QModelIndex& parent,
            std::vector<QModelIndex>& groups) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        if (row.data(GxGridModel::KindRole).toInt() == GxGridRow::Group) {
            groups.push_back(row);
            Groups(model, row, groups);
        }
    }
}

/// A model under Qt's model tester, with counts of the signals it sent.
struct Watched {
    explicit Watched(std::shared_ptr<GxLayout> layout, GxGridClient* client)
        : model(std::move(layout), client),
          tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal),
          resets(&model, &QAbstractItemModel::modelAboutToBeReset),
          inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          moved(&model, &QAbstractItemModel::rowsMoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          columnsInserted(&model, &QAbstractItemModel::columnsInserted),
          columnsRemoved(&model, &QAbstractItemModel::columnsRemoved),
          layouts(&model, &QAbstractItemModel::layoutChanged) {}

    GxGridModel model;
    QAbstractItemModelTester tester;
    QSignalSpy resets, inserted, removed, moved, changed, columnsInserted, columnsRemoved, layouts;
};

/// A design, its grid model and a client that keeps a net and an instance layout fed, each
/// shown by a watched model.
class Following : public testing::Test {
protected:
    void Load(const std::string& text) {
        Designio::ReadDesignText(text, "design", *d.model);
        grid = DiRedoz::GetModel(d.core);
        grid->Syncronize(true);
        client = std::make_unique<GxGridClient>(grid);
        for (auto layout : {GxLayout::GetDefaultNetLayout(grid, false),
                            GxLayout::GetDefaultInstanceLayout(grid, false)}) {
            client->AddLayout(layout, true);
            watched.push_back(std::make_unique<Watched>(layout, client.get()));
        }
    }

    /// Each watched model equals a model made afresh from its layout.
    void ExpectEqualToAFreshModel(const std::string& when) {
        for (const auto& w : watched) {
            GxGridModel fresh(w->model.GetLayout());
            ASSERT_EQ(Tree(w->model), Tree(fresh)) << when;
        }
    }

    /// Each watched model, sorted, equals the model of a layout fed afresh from the grid with
    /// the same collapsed groups and sorted the same way.
    void ExpectEqualToAFreshLayout(bool ascending, const std::string& when) {
        for (const auto& w : watched) {
            const auto& followed = w->model.GetLayout();
            auto layout = followed->IsNetView() ? GxLayout::GetDefaultNetLayout(grid, false)
                                                : GxLayout::GetDefaultInstanceLayout(grid, false);
            GxGridClient::FeedAdded(*layout, grid->GetEnabledPins());
            for (std::size_t level = 0; level < followed->GetHorizontalFields()->size(); ++level) {
                const GxFieldView from(followed->GetHorizontalFields()->at(level));
                GxFieldView to(layout->GetHorizontalFields()->at(level));
                for (const std::string& key : from.GetCollapsedKeys()) {
                    to.SetCollapsed(key, true);
                }
            }
            GxGridModel fresh(layout);
            for (GxGridModel* model : {&w->model, &fresh}) {
                model->SortRows(ascending);
                model->SortColumns(ascending);
            }
            ASSERT_EQ(Tree(w->model), Tree(fresh)) << when;
        }
    }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
    std::unique_ptr<GxGridClient> client;
    std::vector<std::unique_ptr<Watched>> watched;
};

TEST_F(Following, RowsGroupsCellsAndCollapseOfASmallDesign) {
    Load(R"({"format": "diredoz-design", "version": 1, "top": "top",
             "ports": [],
             "instances": [
               {"name": "U1", "pins": [{"name": "a", "direction": "output", "net": "n1"},
                                       {"name": "z", "direction": "output"}]},
               {"name": "U2", "pins": [{"name": "b", "direction": "input", "net": "n1"},
                                       {"name": "c", "direction": "input", "net": "n1"}]}],
             "nets": ["n1"]})");
    Watched& w = *watched[0];
    GxGridModel& net = w.model;
    // A group per net, then per slice; a cell names the column's other pins on the row's net.
    EXPECT_EQ(Tree(net), "Net / Slice | U1 | U2\n"
                         "Net: n1 (3 pins, driver U1:a) |  |  {1}\n"
                         "  Slice: (Scalar) (3 pins) |  |  {3}\n"
                         "    U1:a |  | b c {0}\n"
                         "    U2:b | a | c {0}\n"
                         "    U2:c | a | b {0}\n"
                         "Net: (unconnected) (1 pin) |  |  {1}\n"
                         "  Slice: (Scalar) (1 pin) |  |  {1}\n"
                         "    U1:z |  |  {0}\n");

    // A collapsed group keeps no rows but still counts its pins; expanding brings them back.
    const QModelIndex n1 = net.index(0, 0);
    ASSERT_TRUE(net.SetCollapsed(n1, true));
    EXPECT_EQ(net.rowCount(n1), 0);
    EXPECT_TRUE(n1.data(GxGridModel::CollapsedRole).toBool());
    EXPECT_EQ(Text(n1.data()), "Net: n1 (3 pins, driver U1:a)");
    EXPECT_FALSE(net.SetCollapsed(net.index(0, 0, net.index(0, 0, net.index(1, 0))), true))
        << "a pin's row";
    ASSERT_TRUE(net.SetCollapsed(n1, false));
    EXPECT_EQ(net.rowCount(n1), 1);
    EXPECT_EQ(w.removed.count(), 1);
    EXPECT_EQ(w.inserted.count(), 1);

    // An edit: z joins n1. The unconnected group goes, z's row comes, and the rows whose
    // text changed are told so; nothing else.
    w.removed.clear();
    w.inserted.clear();
    w.changed.clear();
    const QPersistentModelIndex b = net.index(1, 2, net.index(0, 0, n1));
    ASSERT_EQ(Text(b.data()), "c");
    d.model->Connect(d.Pin("U1", "z"), d.Net("n1"));
    EXPECT_EQ(Tree(net), "Net / Slice | U1 | U2\n"
                         "Net: n1 (4 pins, 2 drivers: U1:a, U1:z) |  |  {1}\n"
                         "  Slice: (Scalar) (4 pins) |  |  {4}\n"
                         "    U1:a | z | b c {0}\n"
                         "    U1:z | a | b c {0}\n"
                         "    U2:b | a z | c {0}\n"
                         "    U2:c | a z | b {0}\n");
    EXPECT_EQ(w.removed.count(), 1);
    EXPECT_EQ(w.inserted.count(), 1);
    EXPECT_EQ(w.changed.count(), 5);  // two group labels, three pins' cells
    EXPECT_EQ(w.moved.count(), 0);
    EXPECT_EQ(w.resets.count(), 0);
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.row(), 2) << "U2:b moved down by z's row";
    EXPECT_EQ(Text(b.sibling(b.row(), 0).data()), "U2:b");

    // Sorting is a layout change; persistent indexes follow their rows and columns.
    const QPersistentModelIndex u2 = net.index(2, 2, net.index(0, 0, n1));
    ASSERT_EQ(Text(u2.sibling(u2.row(), 0).data()), "U2:b");
    net.SortColumns(false);
    EXPECT_EQ(Text(net.headerData(1, Qt::Horizontal)), "U2");
    EXPECT_EQ(u2.column(), 1);
    EXPECT_EQ(Text(u2.data()), "c");
    EXPECT_EQ(Text(u2.sibling(u2.row(), 0).data()), "U2:b");
    EXPECT_EQ(w.layouts.count(), 1);
    EXPECT_EQ(w.changed.count(), 5) << "the cells moved with their columns; no text changed";
    EXPECT_EQ(w.columnsRemoved.count() + w.columnsInserted.count(), 0);
    EXPECT_EQ(w.resets.count(), 0);
}

/// Random edit batches on the example design. Each seed starts from the loaded design; every
/// batch is followed by a comparison with a fresh model of the same layout (what the edit
/// made), then by sorting and a comparison with a layout fed afresh; now and then a group is
/// collapsed or everything is expanded.
class RandomBatches : public Following, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomBatches, FollowTheClientAndEqualFreshModelsWithoutReset) {
    Load(ReadText(DIREDOZ_SOURCE_DIR "/examples/soc.json"));
    std::mt19937 random(GetParam());
    DiredozTest::Editor editor(d);
    const int batches = 110;
    bool ascending = true;
    for (int b = 0; b < batches; ++b) {
        std::string when = "seed " + std::to_string(GetParam()) + ", batch " + std::to_string(b);
        {
            Vxmodel::VxUpdateBatch open(*d.model);
            const int edits = 1 + static_cast<int>(random() % 6);
            for (int e = 0; e < edits; ++e) {
                DiredozTest::Edit edit{static_cast<int>(random() % DiredozTest::Edit::KindCount),
                                       static_cast<int>(random() % 64),
                                       static_cast<int>(random() % 64)};
                std::ostringstream text;
                text << edit;
                when += " " + text.str();
                editor.Apply(edit);
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectEqualToAFreshModel(when));
        if (b % 4 == 3) {
            // A group of the net view collapsed (or expanded again), as a user would.
            std::vector<QModelIndex> groups;
            Groups(watched[0]->model, QModelIndex(), groups);
            if (!groups.empty()) {
                const QModelIndex group = groups[random() % groups.size()];
                ASSERT_TRUE(watched[0]->model.SetCollapsed(
                    group, !group.data(GxGridModel::CollapsedRole).toBool()));
            }
        }
        if (b % 25 == 24) {
            watched[0]->model.ExpandAll();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectEqualToAFreshModel(when + ", collapsed"));
        ASSERT_NO_FATAL_FAILURE(ExpectEqualToAFreshLayout(ascending, when + ", sorted"));
        ascending = !ascending;
    }
    for (const auto& w : watched) {
        EXPECT_EQ(w->resets.count(), 0);
        // Each sort is one layout change per axis; the edits went row by row.
        EXPECT_EQ(w->layouts.count(), 2 * batches);
        EXPECT_GT(w->inserted.count(), 0);
        EXPECT_GT(w->removed.count(), 0);
        EXPECT_GT(w->changed.count(), 0);
        std::cout << w->model.GetLayout()->GetName() << ": " << batches << " batches, "
                  << w->resets.count() << " resets, " << w->inserted.count() << " insertions, "
                  << w->removed.count() << " removals, " << w->moved.count() << " moves, "
                  << w->changed.count() << " data changes, " << w->columnsInserted.count()
                  << " column insertions, " << w->columnsRemoved.count() << " column removals, "
                  << w->layouts.count() << " layout changes\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBatches, testing::Values(1u, 2u, 3u));

TEST_F(Following, TheExampleEditsBatchByBatch) {
    Load(ReadText(DIREDOZ_SOURCE_DIR "/examples/soc.json"));
    const std::string path = DIREDOZ_SOURCE_DIR "/examples/soc-edits.txt";
    const auto batches = Designio::ParseEdits(ReadText(path), path);
    ASSERT_FALSE(batches.empty());
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const std::string before = Tree(watched[0]->model);
        Designio::ApplyBatch(*d.model, batches[b]);
        EXPECT_NE(Tree(watched[0]->model), before) << "batch " << b;
        ASSERT_NO_FATAL_FAILURE(ExpectEqualToAFreshModel("batch " + std::to_string(b)));
        ASSERT_NO_FATAL_FAILURE(
            ExpectEqualToAFreshLayout(true, "batch " + std::to_string(b) + ", sorted"));
    }
    for (const auto& w : watched) {
        EXPECT_EQ(w->resets.count(), 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

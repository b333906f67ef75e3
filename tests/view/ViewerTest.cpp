// The viewer offscreen: the example design with its edits applied batch by batch through the
// window equals a fresh run on the edited design; the search, the header sorts, collapsing
// that survives edits, opening folded, hiding the selected nets, and the saved layout and
// hidden pins, all through the window's views and actions.
#include "ViewerSession.h"
#include "ViewerWindow.h"

#include "DesignError.h"
#include "DesignFile.h"
#include "GxGridModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "qt/ModelTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

using DiredozQt::GxGridModel;
using DiredozQt::GxGridRow;
using DiredozView::ViewerOptions;
using DiredozView::ViewerSession;
using DiredozView::ViewerWindow;

const std::string kDesign = DIREDOZ_SOURCE_DIR "/examples/soc.json";
const std::string kEdits = DIREDOZ_SOURCE_DIR "/examples/soc-edits.txt";

using DiredozQtTest::Text;
using DiredozQtTest::Tree;

/// Every row of a model, depth first.
void Walk(const QAbstractItemModel& model, const QModelIndex& parent,
          const std::function<void(const QModelIndex&)>& visit) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        visit(row);
        Walk(model, row, visit);
    }
}

/// The first top-level row whose label starts with the text, in the window's views.
QModelIndex TopRow(const ViewerWindow& window, const std::string& start) {
    const QAbstractItemModel& model = *window.GetProxy();
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex row = model.index(r, 0);
        if (Text(row.data()).rfind(start, 0) == 0) {
            return row;
        }
    }
    return QModelIndex();
}

/// Both views show every group that holds rows open, and only those.
void ExpectViewsFollowTheLayout(const ViewerWindow& window, const std::string& when) {
    Walk(*window.GetProxy(), QModelIndex(), [&](const QModelIndex& row) {
        if (row.data(GxGridModel::KindRole).toInt() != GxGridRow::Group) {
            return;
        }
        const bool open = window.GetProxy()->rowCount(row) > 0;
        EXPECT_EQ(window.GetLabelView()->isExpanded(row), open) << when << ": " << Text(row.data());
        EXPECT_EQ(window.GetCellView()->isExpanded(row), open) << when << ": " << Text(row.data());
        EXPECT_EQ(row.data(GxGridModel::CollapsedRole).toBool(), !open) << when;
    });
}

std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Viewer, TheExampleEditsBatchByBatchEqualAFreshRunOnTheEditedDesign) {
    ViewerOptions options;
    options.input = kDesign;
    options.edits = kEdits;
    ViewerSession session(options);
    ViewerWindow window(session);
    window.resize(900, 500);
    window.show();
    // The model's own test runs it under the tester; here the tester watches what the views
    // see, the model under the search filter.
    QAbstractItemModelTester proxyTester(window.GetProxy(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&session.GetModel(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(window.GetProxy(), &QAbstractItemModel::rowsInserted);
    ASSERT_FALSE(session.OpenedFolded()) << "the example is small";
    ASSERT_EQ(session.GetBatchCount(), 3u);
    ExpectViewsFollowTheLayout(window, "loaded");

    for (std::size_t b = 0; b < session.GetBatchCount(); ++b) {
        const std::string before = Tree(*window.GetProxy());
        ASSERT_TRUE(window.NextBatch());
        QApplication::processEvents();
        const std::string when = "batch " + std::to_string(b + 1);
        EXPECT_NE(Tree(*window.GetProxy()), before) << when;
        EXPECT_EQ(Tree(*window.GetProxy()), Tree(session.GetModel())) << when;
        ExpectViewsFollowTheLayout(window, when);
        EXPECT_NE(Text(window.GetStatus()).find(std::to_string(b + 1) + " of 3 batches"),
                  std::string::npos)
            << Text(window.GetStatus());
    }
    EXPECT_FALSE(window.NextBatch()) << "no batch is left";
    EXPECT_EQ(resets.count(), 0) << "the edits went row by row";
    EXPECT_GT(inserted.count(), 0);

    // A fresh run on the design as the edits left it shows the same grid once both are
    // sorted (new buckets join the display order at its end while the run goes).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ViewerOptions fresh;
    fresh.input = WriteFile(dir, "edited.json", Designio::WriteDesignText(session.GetDesign()));
    ViewerSession again(fresh);
    for (GxGridModel* model : {&session.GetModel(), &again.GetModel()}) {
        model->SortRows(true);
        model->SortColumns(true);
    }
    EXPECT_EQ(Tree(session.GetModel()), Tree(again.GetModel()));
    EXPECT_EQ(Tree(*window.GetProxy()), Tree(again.GetModel()));
    EXPECT_NE(Tree(again.GetModel()).find("timer1:irq"), std::string::npos);
    EXPECT_EQ(Tree(again.GetModel()).find("debug0"), std::string::npos);
}

TEST(Viewer, SearchSortCollapseHideAndSavedTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ViewerOptions options;
    options.input = kDesign;
    options.edits = kEdits;
    ViewerSession session(options);
    ViewerWindow window(session);
    window.show();
    QAbstractItemModelTester proxyTester(window.GetProxy(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSortFilterProxyModel& proxy = *window.GetProxy();
    const int allRows = proxy.rowCount();

    // The search keeps the rows whose label holds the text, with their groups.
    window.GetSearch()->setText("IRQ");
    ASSERT_GT(proxy.rowCount(), 0);
    EXPECT_LT(proxy.rowCount(), allRows);
    Walk(proxy, QModelIndex(), [&](const QModelIndex& row) {
        if (row.data(GxGridModel::KindRole).toInt() == GxGridRow::Pin) {
            std::string label = Text(row.data());
            std::string group = Text(row.parent().parent().data());
            for (std::string* text : {&label, &group}) {
                for (char& c : *text) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
            }
            EXPECT_TRUE(label.find("irq") != std::string::npos ||
                        group.find("irq") != std::string::npos)
                << label;
        }
    });
    ExpectViewsFollowTheLayout(window, "searched");
    window.GetSearch()->clear();
    EXPECT_EQ(proxy.rowCount(), allRows);
    ExpectViewsFollowTheLayout(window, "search cleared");

    // A click on the label header sorts the rows, ascending then descending; a click on a
    // column's header sorts the columns. The empty net stays last either
    // way, and the top's column first.
    const auto topLabels = [&proxy] {
        std::vector<std::string> labels;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            const std::string label = Text(proxy.index(r, 0).data());
            if (label.rfind("Net: (unconnected)", 0) != 0) {
                labels.push_back(label);
            }
        }
        return labels;
    };
    const auto headers = [&proxy] {
        std::vector<std::string> names;
        for (int c = 1; c < proxy.columnCount(); ++c) {
            const std::string name = Text(proxy.headerData(c, Qt::Horizontal));
            if (name != "soc") {  // the top's own column stays first
                names.push_back(name);
            }
        }
        return names;
    };
    QHeaderView* labelHeader = window.GetLabelView()->header();
    emit labelHeader->sectionClicked(0);
    std::vector<std::string> ascending = topLabels();
    EXPECT_EQ(labelHeader->sortIndicatorOrder(), Qt::AscendingOrder);
    emit labelHeader->sectionClicked(0);
    std::vector<std::string> descending = topLabels();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    EXPECT_EQ(labelHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    emit window.GetCellView()->header()->sectionClicked(3);
    ascending = headers();
    emit window.GetCellView()->header()->sectionClicked(3);
    descending = headers();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    ExpectViewsFollowTheLayout(window, "sorted");

    // Closing a group in the view collapses its bucket: its rows leave, it survives an edit
    // that changes it, and opening it again fetches them.
    QModelIndex clk = TopRow(window, "Net: clk (");
    ASSERT_TRUE(clk.isValid());
    window.GetLabelView()->collapse(clk);
    clk = TopRow(window, "Net: clk (");
    EXPECT_TRUE(clk.data(GxGridModel::CollapsedRole).toBool());
    EXPECT_EQ(proxy.rowCount(clk), 0);
    EXPECT_TRUE(proxy.hasChildren(clk)) << "a collapsed group can be opened";
    ASSERT_TRUE(window.NextBatch());  // timer1 joins clk
    clk = TopRow(window, "Net: clk (");
    EXPECT_EQ(Text(clk.data()), "Net: clk (11 pins, driver clkrst0:clk)");
    EXPECT_TRUE(clk.data(GxGridModel::CollapsedRole).toBool());
    EXPECT_EQ(proxy.rowCount(clk), 0);
    ExpectViewsFollowTheLayout(window, "after an edit");

    // The layout, with the collapsed group and the sorts, is saved; then the group opens.
    const std::string layoutPath = dir.filePath("layout.txt").toStdString();
    window.SaveLayout(QString::fromStdString(layoutPath));
    std::vector<std::string> savedRows = topLabels();
    std::sort(savedRows.begin(), savedRows.end());
    window.GetLabelView()->expand(clk);
    clk = TopRow(window, "Net: clk (");
    EXPECT_FALSE(clk.data(GxGridModel::CollapsedRole).toBool());
    EXPECT_EQ(proxy.rowCount(clk), 1);
    ExpectViewsFollowTheLayout(window, "opened again");

    // Hiding the selected nets: the clk group and uart0's irq pin take every pin of their nets.
    window.GetLabelView()->selectionModel()->select(clk, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    QModelIndex irq;
    Walk(proxy, QModelIndex(), [&](const QModelIndex& row) {
        if (Text(row.data()) == "uart0:irq") {
            irq = row;
        }
    });
    ASSERT_TRUE(irq.isValid());
    window.GetLabelView()->selectionModel()->select(irq, QItemSelectionModel::Select |
                                                             QItemSelectionModel::Rows);
    EXPECT_EQ(window.HideSelectedNets(), 11u + 2u);
    const std::string hiddenTree = Tree(proxy);
    EXPECT_EQ(hiddenTree.find("Net: clk ("), std::string::npos);
    EXPECT_EQ(hiddenTree.find("uart0_irq"), std::string::npos);
    EXPECT_EQ(hiddenTree.find("intc0:src[0:0]"), std::string::npos) << "uart0's irq net";
    const std::string hiddenPath = dir.filePath("hidden.txt").toStdString();
    window.SaveHidden(QString::fromStdString(hiddenPath));
    window.ShowAllPins();
    EXPECT_NE(Tree(proxy).find("Net: clk (11 pins, driver clkrst0:clk)"), std::string::npos);
    window.OpenHidden(QString::fromStdString(hiddenPath));
    EXPECT_EQ(Tree(proxy), hiddenTree);
    window.ShowAllPins();

    // The saved layout restores the collapsed group (the text keeps no sort order); the views
    // take the new model and follow it.
    window.OpenLayout(QString::fromStdString(layoutPath));
    QAbstractItemModelTester newTester(&session.GetModel(),
                                       QAbstractItemModelTester::FailureReportingMode::Warning);
    clk = TopRow(window, "Net: clk (");
    ASSERT_TRUE(clk.isValid());
    EXPECT_TRUE(clk.data(GxGridModel::CollapsedRole).toBool());
    EXPECT_EQ(proxy.rowCount(clk), 0);
    std::vector<std::string> restoredRows = topLabels();
    std::sort(restoredRows.begin(), restoredRows.end());
    EXPECT_EQ(restoredRows, savedRows);
    ASSERT_TRUE(window.NextBatch());
    EXPECT_EQ(Tree(proxy), Tree(session.GetModel()));
    ExpectViewsFollowTheLayout(window, "restored layout");

    // A text that is not a layout changes nothing.
    const std::string before = Tree(proxy);
    const std::string bad = WriteFile(dir, "bad.txt", "not a layout");
    EXPECT_THROW(window.OpenLayout(QString::fromStdString(bad)), std::runtime_error);
    EXPECT_THROW(window.OpenHidden(QString::fromStdString(bad)), std::runtime_error);
    EXPECT_EQ(Tree(proxy), before);
    EXPECT_EQ(ReadFile(layoutPath).empty(), false);
}

TEST(Viewer, ALargeGridOpensFoldedAndFetchesAGroupWhenOpened) {
    ViewerOptions options;
    options.input = kDesign;
    options.foldAbove = 10;  // the example counts as large
    ViewerSession session(options);
    ViewerWindow window(session);
    window.show();
    ASSERT_TRUE(session.OpenedFolded());
    QSortFilterProxyModel& proxy = *window.GetProxy();
    const DiredozQt::GxGridProjection& grid = session.GetModel().GetGrid();
    EXPECT_EQ(grid.pinRows, 0u) << "no pin row is read before a group opens";
    EXPECT_GT(grid.foldedPins, 0u);
    QModelIndex clk = TopRow(window, "Net: clk (");
    ASSERT_TRUE(clk.isValid());
    EXPECT_EQ(proxy.rowCount(clk), 0);
    EXPECT_TRUE(proxy.hasChildren(clk));

    // Opening the group in the view fetches its rows: the slice group, open, with 10 pins.
    window.GetLabelView()->expand(clk);
    clk = TopRow(window, "Net: clk (");
    ASSERT_EQ(proxy.rowCount(clk), 1);
    EXPECT_EQ(proxy.rowCount(proxy.index(0, 0, clk)), 10);
    EXPECT_EQ(grid.pinRows, 10u);
    ExpectViewsFollowTheLayout(window, "one group fetched");

    // The fresh model of the layout shows the same.
    GxGridModel fresh(session.GetLayout());
    EXPECT_EQ(Tree(session.GetModel()), Tree(fresh));
}

TEST(Viewer, BadInputIsReportedAndARefusedBatchChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ViewerOptions missing;
    missing.input = dir.filePath("missing.json").toStdString();
    EXPECT_ANY_THROW(ViewerSession{missing});
    ViewerOptions badEdits;
    badEdits.input = kDesign;
    badEdits.edits = WriteFile(dir, "bad-edits.txt", "frobnicate x\n");
    EXPECT_THROW(ViewerSession{badEdits}, Designio::DesignError);
    ViewerOptions badLayout;
    badLayout.input = kDesign;
    badLayout.layout = WriteFile(dir, "bad-layout.txt", "<nothing/>");
    try {
        ViewerSession session(badLayout);
        ADD_FAILURE() << "a bad layout text was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("not a layout text"), std::string::npos);
    }

    // The second batch names a net that is not there: the design stays as it was, and the
    // third batch still comes.
    ViewerOptions options;
    options.input = kDesign;
    options.edits = WriteFile(dir, "edits.txt",
                              "add-net spare\nbatch\nconnect cpu0 irq no_such_net\nbatch\n"
                              "remove-instance debug0\n");
    ViewerSession session(options);
    ViewerWindow window(session);
    ASSERT_TRUE(window.NextBatch());
    const std::string before = Tree(session.GetModel());
    EXPECT_THROW(window.NextBatch(), Designio::DesignError);
    EXPECT_EQ(Tree(session.GetModel()), before);
    EXPECT_EQ(session.GetNextBatch(), 2u);
    ASSERT_TRUE(window.NextBatch());
    EXPECT_EQ(Tree(session.GetModel()).find("debug0"), std::string::npos);
    EXPECT_FALSE(window.NextBatch());
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise, also when the build lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The grid of a layout as a Qt item model that follows the design while it is edited.
#pragma once

#include "diredoz/qt/GxGridProjection.h"
#include "diredoz/qt/diredoz_qt_export.h"

#include "diredoz/layout/GxGridClient.h"

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

namespace Diredoz {
class GxLayout;
}

namespace DiredozQt {

/// A tree model of a layout's grid: group rows with the rows under them, pin rows as leaves;
/// column 0 holds the row's label, then one column per bucket of the top axis's first field.
///
/// Given a grid client, the model listens to it and, after each grid batch, reads the grid
/// again and applies the difference to itself as row removals, insertions and moves,
/// column removals, insertions and moves, and dataChanged for rows whose text changed; an
/// edit never resets the model. Sorting lays the rows or columns out anew and is announced
/// as a layout change. The client must outlive the model (or the model is destroyed first).
class DIREDOZ_QT_EXPORT GxGridModel : public QAbstractItemModel, public Diredoz::GxGridListener {
    Q_OBJECT
public:
    /// Roles beyond Qt's own that data() answers on column 0.
    enum Role {
        KindRole = Qt::UserRole + 1,  // int: GxGridRow::Group or GxGridRow::Pin
        CollapsedRole,                // bool: a collapsed group
        CollapseKeyRole,              // QString: a group's collapse key
        PinCountRole                  // int: a group's pins, folded ones too
    };

    /// A model of the layout's grid as it is now; with a client, it follows the client's
    /// batches (the layout should be one the client follows).
    explicit GxGridModel(std::shared_ptr<Diredoz::GxLayout> layout,
                         Diredoz::GxGridClient* client = nullptr, QObject* parent = nullptr);
    ~GxGridModel() override;
    GxGridModel(const GxGridModel&) = delete;
    GxGridModel& operator=(const GxGridModel&) = delete;

    const std::shared_ptr<Diredoz::GxLayout>& GetLayout() const { return layout_; }
    /// The grid as the model shows it now.
    const GxGridProjection& GetGrid() const { return grid_; }
    /// The row of an index (any column); null for the root or an index of another model.
    const GxGridRow* GetRow(const QModelIndex& index) const;
    /// The index of a row in column 0.
    QModelIndex IndexOf(const GxGridRow* row) const;

    /// Reads the grid again and applies what changed, row by row and column by column.
    void Refresh();
    /// Collapses or expands a group row at its place of the nesting; false for another row.
    bool SetCollapsed(const QModelIndex& group, bool collapsed);
    /// Expands every group of every horizontal field.
    void ExpandAll();
    /// Sorts the buckets of every horizontal field by value: a layout change.
    void SortRows(bool ascending);
    /// Sorts the columns by value: a layout change.
    void SortColumns(bool ascending);

    /// Lazy opening: with this on, a collapsed group that folds pins reports children
    /// (hasChildren) while it has no rows, so that a view offers to open it; the view then
    /// opens it with SetCollapsed(index, false), and only then are its rows read. A grid
    /// opened with its groups collapsed thus reads only the groups a user opens. Off by
    /// default. (Not fetchMore: a proxy or a model tester may fetch any parent at any time,
    /// even while another change is told, and opening a group changes the layout.)
    void SetFoldedExpandable(bool on) { foldedExpandable_ = on; }
    bool IsFoldedExpandable() const { return foldedExpandable_; }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Column 0 sorts the rows, any other column the columns.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// After each grid batch: the model follows the layout.
    void OnGridBatch(const Diredoz::GxGridBatch& batch) override;

private:
    using Rows = std::vector<std::unique_ptr<GxGridRow>>;

    void Apply(GxGridProjection next);
    void ApplyColumns(std::vector<GxGridColumn>& next);
    void ApplyRows(GxGridRow* parent, Rows& current, Rows& next);
    void Relayout(QAbstractItemModel::LayoutChangeHint hint);
    std::vector<GxGridRow*> ColumnParents();
    Rows& ChildrenOf(GxGridRow* parent) { return parent ? parent->children : grid_.rows; }
    const Rows& ChildrenOf(const GxGridRow* parent) const {
        return parent ? parent->children : grid_.rows;
    }
    int RowOf(const GxGridRow* row) const;
    QModelIndex ParentIndex(GxGridRow* parent) const;

    std::shared_ptr<Diredoz::GxLayout> layout_;        // the layout shown
    Diredoz::GxGridClient* client_;                    // followed; may be null
    GxGridProjection grid_;                            // what the model shows
    bool silent_ = false;                              // a layout change: rows move unannounced
    std::vector<std::unique_ptr<GxGridRow>> dropped_;  // rows removed during a layout change
    std::vector<GxGridRow*> changed_;  // rows whose text changed during a layout change
    bool headerChanged_ = false;       // the header's text changed; told after the change
    bool foldedExpandable_ = false;    // collapsed groups report children
};

}  // namespace DiredozQt

// The grid model: the rows and columns of a layout's grid, kept equal to the layout by
// applying the difference between what it shows and the grid read again.
#include "GxGridModel.h"

#include "layout/GxFieldView.h"
#include "layout/GxLayout.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <unordered_set>

namespace DiredozQt {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Throws std::invalid_argument on a null layout before any listener is added; the grid is built
// once here, and only the client's listener hookup lets later batches reach Refresh through
// OnGridBatch.
GxGridModel::GxGridModel(std::shared_ptr<Diredoz::GxLayout> layout, Diredoz::GxGridClient* client,
                         QObject* parent)
    : QAbstractItemModel(parent), layout_(std::move(layout)), client_(client) {
    if (!layout_) {
        throw std::invalid_argument("GxGridModel: no layout");
    }
    grid_ = GxGridProjection::Build(*layout_);
    if (client_) {
        client_->AddListener(this);
    }
}

// Unregisters from the client, which therefore must still exist when the model goes.
GxGridModel::~GxGridModel() {
    if (client_) {
        client_->RemoveListener(this);
    }
}

const GxGridRow* GxGridModel::GetRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    return static_cast<const GxGridRow*>(index.internalPointer());
}

// The row's cached place is tried first; when a change left it stale, a scan of the siblings finds
// the row and writes the place back. -1 means the row is not among its parent's children, as for a
// row dropped during a layout change.
int GxGridModel::RowOf(const GxGridRow* row) const {
    const Rows& siblings = ChildrenOf(row->parent);
    if (row->place < siblings.size() && siblings[row->place].get() == row) {
        return static_cast<int>(row->place);
    }
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == row) {
            siblings[i]->place = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A null row is the root; a row that RowOf cannot find gets an invalid index.
QModelIndex GxGridModel::IndexOf(const GxGridRow* row) const {
    if (!row) {
        return QModelIndex();
    }
    const int place = RowOf(row);
    return place < 0 ? QModelIndex() : createIndex(place, 0, const_cast<GxGridRow*>(row));
}

QModelIndex GxGridModel::ParentIndex(GxGridRow* parent) const {
    return IndexOf(parent);
}

// Only column 0 of a row has children, and the column bound is the parent's own columnCount, which
// may differ from the top level's while columns change.
QModelIndex GxGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || (parent.isValid() && parent.column() != 0)) {
        return QModelIndex();
    }
    if (parent.isValid() && parent.model() != this) {
        return QModelIndex();
    }
    const Rows& rows = ChildrenOf(GetRow(parent));
    if (static_cast<std::size_t>(row) >= rows.size() || column >= columnCount(parent)) {
        return QModelIndex();
    }
    return createIndex(row, column, rows[static_cast<std::size_t>(row)].get());
}

// A top-level row's parent is null, which IndexOf turns into the root index.
QModelIndex GxGridModel::parent(const QModelIndex& child) const {
    const GxGridRow* row = GetRow(child);
    return row ? IndexOf(row->parent) : QModelIndex();
}

// A parent in a column other than 0, or of another model, holds no rows.
int GxGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && (parent.column() != 0 || parent.model() != this)) {
        return 0;
    }
    return static_cast<int>(ChildrenOf(GetRow(parent)).size());
}

int GxGridModel::columnCount(const QModelIndex& parent) const {
    // Under a parent the columns are its rows' cells: while columns come and go, parent by
    // parent, each parent counts what its own rows hold.
    const Rows& rows = ChildrenOf(GetRow(parent));
    // The extra one is the label column: three buckets give four columns. A parent without rows
    // falls back to the grid's column count.
    const std::size_t cells = rows.empty() ? grid_.columns.size() : rows.front()->columns;
    return static_cast<int>(cells + 1);
}

bool GxGridModel::hasChildren(const QModelIndex& parent) const {
    if (rowCount(parent) > 0) {
        return true;
    }
    // A collapsed group that folds pins can be opened.
    const GxGridRow* row = foldedExpandable_ && parent.column() == 0 ? GetRow(parent) : nullptr;
    // Only with lazy opening on, and only for a collapsed group whose pin count is above zero; a
    // pin row or an open group with no rows reports none.
    return row && row->kind == GxGridRow::Group && row->collapsed && row->pins > 0;
}

QVariant GxGridModel::data(const QModelIndex& index, int role) const {
    const GxGridRow* row = GetRow(index);
    if (!row) {
        return QVariant();
    }
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return Text(row->GetLabel());
        case Qt::ToolTipRole:
            return row->kind == GxGridRow::Pin ? Text(row->value) : Text(row->collapseKey);
        case KindRole:
            return static_cast<int>(row->kind);
        case CollapsedRole:
            return row->collapsed;
        case CollapseKeyRole:
            return Text(row->collapseKey);
        case PinCountRole:
            return static_cast<int>(row->pins);
        default:
            return QVariant();
        }
    }
    // Columns from 1 on are cells; an index at or past the row's column count, as while columns
    // change, shows nothing.
    const std::size_t cell = static_cast<std::size_t>(index.column()) - 1;
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && cell < row->columns) {
        return Text(row->GetCell(cell));
    }
    return QVariant();
}

QVariant GxGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return QVariant();
    }
    // The label column's title joins the row fields with " / ", as "A / B" for two fields, or is
    // "Pins" when there are none.
    if (section == 0) {
        std::string names;
        for (const std::string& name : grid_.rowFields) {
            names += (names.empty() ? "" : " / ") + name;
        }
        return Text(names.empty() ? "Pins" : names);
    }
    const std::size_t column = static_cast<std::size_t>(section) - 1;
    if (column >= grid_.columns.size()) {
        return QVariant();
    }
    const GxGridColumn& c = grid_.columns[column];
    // The tooltip adds the field name and the pin count, as "F: x (1 pin)" or "F: y (2 pins)".
    if (role == Qt::ToolTipRole) {
        return Text(grid_.columnField + ": " + c.value + " (" + std::to_string(c.pins) + " pin" +
                    (c.pins == 1 ? "" : "s") + ")");
    }
    return Text(c.value);
}

Qt::ItemFlags GxGridModel::flags(const QModelIndex& index) const {
    return GetRow(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The batch itself is not read: the whole grid is built again and compared.
void GxGridModel::OnGridBatch(const Diredoz::GxGridBatch&) {
    Refresh();
}

void GxGridModel::Refresh() {
    Apply(GxGridProjection::Build(*layout_));
}

bool GxGridModel::SetCollapsed(const QModelIndex& group, bool collapsed) {
    const GxGridRow* row = GetRow(group);
    const Diredoz::GxFieldArray& fields = layout_->GetHorizontalFields();
    // Fails on anything but a group row, and when the row's level has no horizontal field now. The
    // collapse goes to the field of the row's level under its collapse key, and Refresh then
    // announces the folded rows as removals or the opened ones as insertions.
    if (!row || row->kind != GxGridRow::Group || !fields || row->level >= fields->size()) {
        return false;
    }
    Diredoz::GxFieldView((*fields)[row->level]).SetCollapsed(row->collapseKey, collapsed);
    Refresh();
    return true;
}

// Every group of every horizontal field is expanded before one Refresh announces all the new rows.
void GxGridModel::ExpandAll() {
    if (const Diredoz::GxFieldArray& fields = layout_->GetHorizontalFields()) {
        for (const auto& field : *fields) {
            Diredoz::GxFieldView(field).ExpandAll();
        }
    }
    Refresh();
}

void GxGridModel::SortRows(bool ascending) {
    if (const Diredoz::GxFieldArray& fields = layout_->GetHorizontalFields()) {
        for (const auto& field : *fields) {
            Diredoz::GxFieldView(field).Sort(ascending);
        }
    }
    // Relayout, not Refresh: the reordered rows are told as one layout change instead of row
    // moves.
    Relayout(QAbstractItemModel::VerticalSortHint);
}

void GxGridModel::SortColumns(bool ascending) {
    // The same field the columns are built from: the first of the top axis.
    const Diredoz::GxFieldArray top = layout_->GetInstanceFields("");
    if (top && !top->empty()) {
        Diredoz::GxFieldView(top->front()).Sort(ascending);
    }
    Relayout(QAbstractItemModel::HorizontalSortHint);
}

// A negative column sorts nothing.
void GxGridModel::sort(int column, Qt::SortOrder order) {
    if (column == 0) {
        SortRows(order == Qt::AscendingOrder);
    } else if (column > 0) {
        SortColumns(order == Qt::AscendingOrder);
    }
}

void GxGridModel::Relayout(QAbstractItemModel::LayoutChangeHint hint) {
    emit layoutAboutToBeChanged({}, hint);
    // The persistent indexes follow their rows, and their columns by value.
    const QModelIndexList before = persistentIndexList();
    // Each persistent index is saved as its row pointer and, past column 0, its column's value;
    // column 0 or a column past the grid saves an empty value.
    std::vector<std::pair<const GxGridRow*, std::string>> saved;
    saved.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        const GxGridRow* row = GetRow(index);
        const std::size_t column = static_cast<std::size_t>(index.column());
        saved.emplace_back(row, column == 0 || column > grid_.columns.size()
                                    ? std::string()
                                    : grid_.columns[column - 1].value);
    }
    // Silent: Apply changes rows and columns without begin/end signals, defers text changes to
    // changed_, and parks removed rows in dropped_.
    silent_ = true;
    Apply(GxGridProjection::Build(*layout_));
    silent_ = false;

    // Every row reachable in the new grid; a saved pointer outside this set belongs to a dropped
    // row.
    std::unordered_set<const GxGridRow*> live;
    std::vector<const Rows*> pending{&grid_.rows};
    while (!pending.empty()) {
        const Rows* rows = pending.back();
        pending.pop_back();
        for (const auto& row : *rows) {
            live.insert(row.get());
            pending.push_back(&row->children);
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const GxGridRow* row = saved[static_cast<std::size_t>(i)].first;
        const std::string& value = saved[static_cast<std::size_t>(i)].second;
        QModelIndex moved;
        // A dropped row's index becomes invalid; a kept row is found by its pointer at its new
        // place, and a cell finds its column by value, becoming invalid when that value is gone.
        if (row && live.count(row) != 0) {
            int column = 0;
            if (before[i].column() != 0) {
                const auto found =
                    std::find_if(grid_.columns.begin(), grid_.columns.end(),
                                 [&value](const GxGridColumn& c) { return c.value == value; });
                column = found == grid_.columns.end()
                             ? -1
                             : static_cast<int>(found - grid_.columns.begin()) + 1;
            }
            if (column >= 0) {
                moved = createIndex(RowOf(row), column, const_cast<GxGridRow*>(row));
            }
        }
        after.push_back(moved);
    }
    changePersistentIndexList(before, after);
    // Only now may the removed rows be freed, once no persistent index refers to them.
    dropped_.clear();
    emit layoutChanged({}, hint);

    // Text changes are told after layoutChanged, against the new places, and only for rows still
    // in the grid.
    for (const GxGridRow* row : changed_) {
        if (live.count(row) != 0) {
            const QModelIndex first = IndexOf(row);
            emit dataChanged(first, first.siblingAtColumn(columnCount(first.parent()) - 1));
        }
    }
    changed_.clear();
    // A header change seen during the silent Apply is told here instead, after the layout change
    // ends.
    if (headerChanged_) {
        headerChanged_ = false;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

void GxGridModel::Apply(GxGridProjection next) {
    // Compared before the fields are replaced; the header is told at the end, or by Relayout when
    // silent.
    if (next.rowFields != grid_.rowFields) {
        headerChanged_ = true;
    }
    // Columns go first, so the kept rows have had their columns removed, moved and inserted as in
    // the next grid before ApplyRows compares them with SameShown.
    ApplyColumns(next.columns);
    ApplyRows(nullptr, grid_.rows, next.rows);
    // These fields carry no rows or columns and are taken over as they are.
    grid_.layoutName = std::move(next.layoutName);
    grid_.rowFields = std::move(next.rowFields);
    grid_.columnField = std::move(next.columnField);
    grid_.pinRows = next.pinRows;
    grid_.foldedPins = next.foldedPins;
    if (!silent_ && headerChanged_) {
        headerChanged_ = false;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

std::vector<GxGridRow*> GxGridModel::ColumnParents() {
    // The top level, then every group that holds rows: each announces its own columns.
    std::vector<GxGridRow*> parents{nullptr};
    for (std::size_t i = 0; i < parents.size(); ++i) {
        for (const auto& row : ChildrenOf(parents[i])) {
            if (!row->children.empty()) {
                parents.push_back(row.get());
            }
        }
    }
    return parents;
}

void GxGridModel::ApplyColumns(std::vector<GxGridColumn>& next) {
    std::vector<GxGridColumn>& current = grid_.columns;
    // Taken before any change: rows that ApplyRows adds later come from Build already sized for
    // the next columns.
    const std::vector<GxGridRow*> parents = ColumnParents();
    const auto section = [](std::size_t column) { return static_cast<int>(column) + 1; };

    // Columns that are gone, from the end, a run at a time.
    std::unordered_set<std::string> nextValues;
    for (const GxGridColumn& column : next) {
        nextValues.insert(column.value);
    }
    // From the end, so the places still to be visited are not shifted. Example: current A B C D,
    // next A D: D is kept, then the run C B is found and sections 2 to 3 are removed, and A ends
    // the scan.
    for (std::size_t end = current.size(); end > 0;) {
        if (nextValues.count(current[end - 1].value) != 0) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && nextValues.count(current[first - 1].value) == 0) {
            --first;
        }
        const auto from = static_cast<std::ptrdiff_t>(first);
        const auto to = static_cast<std::ptrdiff_t>(end);
        // Each parent announces the same run in turn; the null parent comes first and alone erases
        // grid_.columns, while each parent's rows drop their own cells, so a parent's columnCount
        // changes inside its own begin/end pair.
        for (GxGridRow* parent : parents) {
            if (!silent_) {
                beginRemoveColumns(ParentIndex(parent), section(first), section(end - 1));
            }
            if (!parent) {
                current.erase(current.begin() + from, current.begin() + to);
            }
            for (const auto& row : ChildrenOf(parent)) {
                row->RemoveColumns(first, end);
            }
            if (!silent_) {
                endRemoveColumns();
            }
        }
        end = first;
    }

    // New columns where they stand, and kept columns moved to their place.
    std::unordered_set<std::string> currentValues;
    for (const GxGridColumn& column : current) {
        currentValues.insert(column.value);
    }
    for (std::size_t i = 0; i < next.size();) {
        // Same value at the same place: only order or pin count may differ, which changes the
        // header's tooltip, not the cells.
        if (i < current.size() && current[i].value == next[i].value) {
            if (current[i].order != next[i].order || current[i].pins != next[i].pins) {
                current[i] = next[i];
                headerChanged_ = true;
            }
            ++i;
            continue;
        }
        const auto at = static_cast<std::ptrdiff_t>(i);
        // After the removals every current value is in next and the places before i agree, so the
        // kept value lies at some j past i.
        if (currentValues.count(next[i].value) != 0) {
            std::size_t j = i + 1;
            while (current[j].value != next[i].value) {
                ++j;
            }
            const auto from = static_cast<std::ptrdiff_t>(j);
            for (GxGridRow* parent : parents) {
                const QModelIndex index = ParentIndex(parent);
                const bool announced =
                    !silent_ && beginMoveColumns(index, section(j), section(j), index, section(i));
                if (!parent) {
                    std::rotate(current.begin() + at, current.begin() + from,
                                current.begin() + from + 1);
                }
                for (const auto& row : ChildrenOf(parent)) {
                    row->MoveColumn(j, i);
                }
                if (announced) {
                    endMoveColumns();
                }
            }
            // i stays, so the next pass finds the moved column matching in place.
            continue;
        }
        std::size_t end = i;
        // A run of values new to current; they join currentValues so later passes treat them as
        // present. Example: current A C, next A B X C: B and X are inserted as sections 2 to 3.
        while (end < next.size() && currentValues.count(next[end].value) == 0) {
            currentValues.insert(next[end].value);
            ++end;
        }
        const auto count = end - i;
        for (GxGridRow* parent : parents) {
            if (!silent_) {
                beginInsertColumns(ParentIndex(parent), section(i), section(end - 1));
            }
            // Only the top level takes the column entries themselves, copied from next; each
            // parent's rows insert their own.
            if (!parent) {
                current.insert(current.begin() + at, next.begin() + at,
                               next.begin() + static_cast<std::ptrdiff_t>(end));
            }
            for (const auto& row : ChildrenOf(parent)) {
                row->InsertColumns(i, count);
            }
            if (!silent_) {
                endInsertColumns();
            }
        }
        i = end;
    }
}

void GxGridModel::ApplyRows(GxGridRow* parent, Rows& current, Rows& next) {
    // The parent is already at its final place when its children are applied, so this index holds
    // for the whole pass.
    const QModelIndex parentIndex = ParentIndex(parent);
    // The rows from a place on learn their new places before the change is announced done.
    const auto renumber = [&current](std::size_t from) {
        for (std::size_t i = from; i < current.size(); ++i) {
            current[i]->place = i;
        }
    };

    // Rows that are gone, from the end, a run at a time.
    std::unordered_set<std::string> nextKeys;
    for (const auto& row : next) {
        nextKeys.insert(row->key);
    }
    for (std::size_t end = current.size(); end > 0;) {
        if (nextKeys.count(current[end - 1]->key) != 0) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && nextKeys.count(current[first - 1]->key) == 0) {
            --first;
        }
        const auto from = current.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = current.begin() + static_cast<std::ptrdiff_t>(end);
        if (silent_) {
            // Kept until the persistent indexes are moved, so that no new row takes the
            // address of a removed one meanwhile.
            std::move(from, to, std::back_inserter(dropped_));
            current.erase(from, to);
            renumber(first);
        } else {
            // Erase and renumber happen between begin and end, so places are right when
            // endRemoveRows tells the views.
            beginRemoveRows(parentIndex, static_cast<int>(first), static_cast<int>(end - 1));
            current.erase(from, to);
            renumber(first);
            endRemoveRows();
        }
        end = first;
    }

    // New rows where they stand, kept rows moved to their place, their text and rows updated.
    std::unordered_set<std::string> currentKeys;
    for (const auto& row : current) {
        currentKeys.insert(row->key);
    }
    for (std::size_t i = 0; i < next.size();) {
        const auto at = static_cast<std::ptrdiff_t>(i);
        // Same key at the same place: the row object is kept, so its indexes stay valid; only its
        // shown fields are copied over, then its children are applied in turn.
        if (i < current.size() && current[i]->key == next[i]->key) {
            GxGridRow* row = current[i].get();
            if (!row->SameShown(*next[i])) {
                row->TakeShown(*next[i]);
                if (silent_) {
                    changed_.push_back(row);
                } else {
                    const QModelIndex first = createIndex(static_cast<int>(i), 0, row);
                    emit dataChanged(
                        first, createIndex(static_cast<int>(i), columnCount(parentIndex) - 1, row));
                }
            }
            ApplyRows(row, row->children, next[i]->children);
            ++i;
            continue;
        }
        if (currentKeys.count(next[i]->key) != 0) {
            std::size_t j = i + 1;
            // As for columns: after the removals, with the places before i agreeing, a kept key
            // lies past i.
            while (current[j]->key != next[i]->key) {
                ++j;
            }
            const bool announced =
                !silent_ && beginMoveRows(parentIndex, static_cast<int>(j), static_cast<int>(j),
                                          parentIndex, static_cast<int>(i));
            const auto from = current.begin() + static_cast<std::ptrdiff_t>(j);
            // Rotating brings the row at j to i and shifts those between one place down; renumber
            // fixes their places.
            std::rotate(current.begin() + at, from, from + 1);
            renumber(i);
            if (announced) {
                endMoveRows();
            }
            // i stays, so the moved row is compared and its children applied on the next pass.
            continue;
        }
        std::size_t end = i;
        while (end < next.size() && currentKeys.count(next[end]->key) == 0) {
            // The new rows pointed at their parent in next's tree; they now point at the model's
            // row, while the rows under them already point at them.
            next[end]->parent = parent;
            currentKeys.insert(next[end]->key);
            ++end;
        }
        if (!silent_) {
            beginInsertRows(parentIndex, static_cast<int>(i), static_cast<int>(end - 1));
        }
        // The rows are moved out of next, leaving null pointers there that this loop never reaches
        // again.
        current.insert(current.begin() + at, std::make_move_iterator(next.begin() + at),
                       std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
        renumber(i);
        if (!silent_) {
            endInsertRows();
        }
        i = end;
    }
}

}  // namespace DiredozQt

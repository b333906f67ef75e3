// The viewer's window: the grid in a tree whose label column stays in place while the cells
// scroll, a search box, sorting by the headers, collapsing that the layout keeps, hiding the
// selected nets, the layout and hidden pins saved and restored, and the next edit batch.
#pragma once

#include "ViewerSession.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class QTreeView;

namespace DiredozView {

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Shows the session's grid; the session must outlive the window.
    explicit ViewerWindow(ViewerSession& session, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    /// The frozen view (the label column, with the tree) and the view of the cells.
    QTreeView* GetLabelView() const { return labels_; }
    QTreeView* GetCellView() const { return cells_; }
    /// What both views show: the model under the search filter.
    QSortFilterProxyModel* GetProxy() const { return proxy_; }
    QLineEdit* GetSearch() const { return search_; }
    QString GetStatus() const;

    // The actions, as the menus call them; errors throw (the menus report them).

    /// Applies the next batch of the edits file; false when none is left.
    bool NextBatch();
    /// Hides the nets of the selected rows; answers the pins hidden.
    std::size_t HideSelectedNets();
    void ShowAllPins();
    void ExpandAll();
    /// Sorts by a header section: 0 the rows, any other the columns; each click on the same
    /// section turns the order round.
    void SortBySection(int section);
    void SaveLayout(const QString& path);
    void OpenLayout(const QString& path);
    void SaveHidden(const QString& path);
    void OpenHidden(const QString& path);

private:
    void Bind();
    void ExpandLoaded(const QModelIndex& parent);
    void HideCellColumns();
    void OnExpanded(const QModelIndex& index);
    void OnCollapsed(const QModelIndex& index);
    void UpdateStatus();
    /// Runs an action from a menu: an error goes to a message box.
    template <class Action>
    void Report(const QString& what, Action&& action);

    ViewerSession& session_;
    QSortFilterProxyModel* proxy_;
    QTreeView* labels_;
    QTreeView* cells_;
    QLineEdit* search_;
    QLabel* status_;
    QAction* next_;
    bool rowsAscending_ = false;  // the next click on the label header sorts ascending
    int columnSection_ = -1;      // the last column header clicked
    bool columnsAscending_ = false;
};

}  // namespace DiredozView

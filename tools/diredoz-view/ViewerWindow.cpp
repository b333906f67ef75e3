// The viewer's window.
#include "ViewerWindow.h"

#include "OutputFiles.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>

#include <stdexcept>

namespace DiredozView {

namespace {

using DiredozQt::GxGridModel;
using DiredozQt::GxGridRow;

/// One row height for both views, so that their rows stay side by side.
class RowHeight : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height() + 6);
        return size;
    }
};

/// The search filter. A collapsed group that the model offers to open (it reports children
/// while it has no rows) keeps its offer through the filter.
class RowFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    bool hasChildren(const QModelIndex& parent) const override {
        if (QSortFilterProxyModel::hasChildren(parent)) {
            return true;
        }
        const QModelIndex source = mapToSource(parent);
        return source.isValid() && sourceModel()->rowCount(source) == 0 &&
               sourceModel()->hasChildren(source);
    }
};

QTreeView* MakeView(QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setItemDelegate(new RowHeight(view));
    view->setAnimated(false);
    view->header()->setSectionsClickable(true);
    view->header()->setSectionsMovable(false);
    view->header()->setSortIndicatorShown(true);
    return view;
}

/// Writes the text beside the file and then moves it into place, as the host writes its
/// files: a failed write leaves the file as it was.
void WriteFile(const QString& path, const std::string& text) {
    DiredozGrid::OutputFiles files;
    files.Add(path.toStdString(), text);
    files.Commit();
}

}  // namespace

ViewerWindow::ViewerWindow(ViewerSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), proxy_(new RowFilter(this)), labels_(nullptr),
      cells_(nullptr), search_(new QLineEdit(this)), status_(new QLabel(this)), next_(nullptr) {
    setWindowTitle(QStringLiteral("diredoz-view: ") +
                   QFileInfo(QString::fromStdString(session_.GetOptions().input)).fileName() +
                   QStringLiteral(" (") + QString::fromStdString(session_.GetTopName()) +
                   QStringLiteral(")"));

    // The search shows the rows whose label holds the text, with the groups above them and
    // the rows under a matching group.
    proxy_->setRecursiveFilteringEnabled(true);
    proxy_->setAutoAcceptChildRows(true);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy_->setFilterKeyColumn(0);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    labels_ = MakeView(splitter);
    cells_ = MakeView(splitter);
    // The cell view follows the label view: no tree of its own, no vertical bar of the
    // label view, and one vertical position for both.
    cells_->setRootIsDecorated(false);
    cells_->setIndentation(0);
    cells_->setItemsExpandable(false);
    cells_->setExpandsOnDoubleClick(false);
    cells_->header()->setStretchLastSection(false);
    cells_->header()->setDefaultSectionSize(90);
    labels_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labels_->header()->setStretchLastSection(true);
    splitter->addWidget(labels_);
    splitter->addWidget(cells_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 700});
    setCentralWidget(splitter);
    connect(labels_->verticalScrollBar(), &QScrollBar::valueChanged, cells_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(cells_->verticalScrollBar(), &QScrollBar::valueChanged, labels_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(labels_, &QTreeView::expanded, this, &ViewerWindow::OnExpanded);
    connect(labels_, &QTreeView::collapsed, this, &ViewerWindow::OnCollapsed);
    connect(labels_->header(), &QHeaderView::sectionClicked, this,
            [this](int) { SortBySection(0); });
    connect(cells_->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortBySection(section); });
    // The views take the proxy first, so that they know of new rows before the window opens
    // them.
    labels_->setModel(proxy_);
    cells_->setModel(proxy_);
    cells_->setSelectionModel(labels_->selectionModel());
    // A new group comes with its rows: the views show them open, as the layout has them.
    connect(proxy_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    ExpandLoaded(proxy_->index(row, 0, parent));
                }
                UpdateStatus();
            });
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateStatus(); });
    connect(proxy_, &QAbstractItemModel::columnsInserted, this, [this] { HideCellColumns(); });
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, [this] { HideCellColumns(); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        proxy_->setFilterFixedString(text);
        ExpandLoaded(QModelIndex());
        UpdateStatus();
    });

    // Menus and the tool bar.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QToolBar* tools = addToolBar(tr("Grid"));
    tools->setMovable(false);
    const auto saveAs = [this](const QString& title, void (ViewerWindow::*save)(const QString&)) {
        const QString path = QFileDialog::getSaveFileName(this, title);
        if (!path.isEmpty()) {
            Report(title, [&] { (this->*save)(path); });
        }
    };
    const auto openFrom = [this](const QString& title, void (ViewerWindow::*open)(const QString&)) {
        const QString path = QFileDialog::getOpenFileName(this, title);
        if (!path.isEmpty()) {
            Report(title, [&] { (this->*open)(path); });
        }
    };
    file->addAction(tr("Open layout..."), this,
                    [=] { openFrom(tr("Open layout"), &ViewerWindow::OpenLayout); });
    file->addAction(tr("Save layout..."), this,
                    [=] { saveAs(tr("Save layout"), &ViewerWindow::SaveLayout); });
    file->addAction(tr("Open hidden pins..."), this,
                    [=] { openFrom(tr("Open hidden pins"), &ViewerWindow::OpenHidden); });
    file->addAction(tr("Save hidden pins..."), this,
                    [=] { saveAs(tr("Save hidden pins"), &ViewerWindow::SaveHidden); });
    file->addSeparator();
    file->addAction(tr("Quit"), QKeySequence::Quit, this, &QWidget::close);
    QAction* hide = view->addAction(tr("Hide selected nets"), this, [this] {
        Report(tr("Hide selected nets"), [this] { HideSelectedNets(); });
    });
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    view->addAction(tr("Show all pins"), this, [this] { ShowAllPins(); });
    view->addAction(tr("Expand all"), this, [this] { ExpandAll(); });
    next_ = edit->addAction(tr("Next batch"), this,
                            [this] { Report(tr("Next batch"), [this] { NextBatch(); }); });
    next_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    search_->setPlaceholderText(tr("Search rows"));
    search_->setClearButtonEnabled(true);
    tools->addWidget(search_);
    tools->addAction(hide);
    tools->addAction(next_);
    statusBar()->addWidget(status_, 1);

    Bind();
}

ViewerWindow::~ViewerWindow() {
    // The views let go of the proxy before the session's model can go.
    proxy_->setSourceModel(nullptr);
}

template <class Action>
void ViewerWindow::Report(const QString& what, Action&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        QMessageBox::warning(this, what, QString::fromStdString(error.what()));
    }
    UpdateStatus();
}

void ViewerWindow::Bind() {
    proxy_->setSourceModel(&session_.GetModel());
    rowsAscending_ = false;
    columnSection_ = -1;
    labels_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    cells_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    HideCellColumns();
    ExpandLoaded(QModelIndex());
    UpdateStatus();
}

void ViewerWindow::HideCellColumns() {
    // The label view shows column 0 only; the cell view every column but 0.
    const int columns = proxy_->columnCount();
    cells_->setColumnHidden(0, true);
    for (int column = 1; column < columns; ++column) {
        if (!labels_->isColumnHidden(column)) {
            labels_->setColumnHidden(column, true);
        }
    }
}

void ViewerWindow::ExpandLoaded(const QModelIndex& parent) {
    // Opens every group that holds its rows (a collapsed group holds none), under parent and
    // parent itself.
    std::vector<QModelIndex> pending{parent};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = proxy_->rowCount(index);
        if (rows == 0) {
            continue;
        }
        if (index.isValid()) {
            labels_->expand(index);
            cells_->expand(index);
        }
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = proxy_->index(row, 0, index);
            if (child.data(GxGridModel::KindRole).toInt() == GxGridRow::Group) {
                pending.push_back(child);
            }
        }
    }
}

void ViewerWindow::OnExpanded(const QModelIndex& index) {
    cells_->expand(index);
    // Opening a collapsed group expands its bucket in the layout: its rows come into the
    // model now, under the open group.
    const QModelIndex source = proxy_->mapToSource(index);
    const GxGridRow* row = session_.GetModel().GetRow(source);
    if (row && row->kind == GxGridRow::Group && row->collapsed) {
        session_.GetModel().SetCollapsed(source, false);
    }
    UpdateStatus();
}

void ViewerWindow::OnCollapsed(const QModelIndex& index) {
    cells_->collapse(index);
    // Closing a group collapses its bucket in the layout: the rows leave the model, and the
    // group stays collapsed across edits and in the saved layout.
    const QModelIndex source = proxy_->mapToSource(index);
    const GxGridRow* row = session_.GetModel().GetRow(source);
    if (row && row->kind == GxGridRow::Group && !row->collapsed) {
        session_.GetModel().SetCollapsed(source, true);
    }
    UpdateStatus();
}

QString ViewerWindow::GetStatus() const {
    return status_->text();
}

void ViewerWindow::UpdateStatus() {
    const DiredozQt::GxGridProjection& grid = session_.GetModel().GetGrid();
    QString text = QStringLiteral("%1 pin rows, %2 columns, %3 pins in collapsed groups")
                       .arg(grid.pinRows)
                       .arg(grid.columns.size())
                       .arg(grid.foldedPins);
    if (!search_->text().isEmpty()) {
        text += QStringLiteral("; %1 top rows match").arg(proxy_->rowCount());
    }
    if (session_.GetBatchCount() > 0) {
        text += QStringLiteral("; edits: %1 of %2 batches applied")
                    .arg(session_.GetNextBatch())
                    .arg(session_.GetBatchCount());
    }
    status_->setText(text);
    if (next_) {
        next_->setEnabled(session_.GetNextBatch() < session_.GetBatchCount());
    }
}

bool ViewerWindow::NextBatch() {
    struct Update {
        ViewerWindow* window;
        ~Update() { window->UpdateStatus(); }
    } update{this};
    return session_.ApplyNextBatch();
}

std::size_t ViewerWindow::HideSelectedNets() {
    std::vector<const GxGridRow*> rows;
    for (const QModelIndex& index : labels_->selectionModel()->selectedRows(0)) {
        rows.push_back(session_.GetModel().GetRow(proxy_->mapToSource(index)));
    }
    const std::size_t hidden = session_.HideNets(rows);
    UpdateStatus();
    return hidden;
}

void ViewerWindow::ShowAllPins() {
    session_.ShowAllPins();
    UpdateStatus();
}

void ViewerWindow::ExpandAll() {
    session_.GetModel().ExpandAll();
    ExpandLoaded(QModelIndex());
    UpdateStatus();
}

void ViewerWindow::SortBySection(int section) {
    GxGridModel& model = session_.GetModel();
    if (section == 0) {
        rowsAscending_ = !rowsAscending_;
        model.SortRows(rowsAscending_);
        labels_->header()->setSortIndicator(0, rowsAscending_ ? Qt::AscendingOrder
                                                              : Qt::DescendingOrder);
        return;
    }
    columnsAscending_ = section == columnSection_ ? !columnsAscending_ : true;
    model.SortColumns(columnsAscending_);
    // The column clicked may have moved: the indicator marks where its bucket went.
    columnSection_ = section;
    cells_->header()->setSortIndicator(section, columnsAscending_ ? Qt::AscendingOrder
                                                                  : Qt::DescendingOrder);
}

void ViewerWindow::SaveLayout(const QString& path) {
    WriteFile(path, session_.GetLayoutText());
}

void ViewerWindow::SaveHidden(const QString& path) {
    WriteFile(path, session_.GetHiddenText());
}

void ViewerWindow::OpenLayout(const QString& path) {
    const std::string file = path.toStdString();
    const std::string text = DiredozGrid::ReadTextFile(file);
    std::shared_ptr<Diredoz::GxLayout> layout;
    try {
        layout = session_.ReadLayout(text);
    } catch (const std::exception& error) {
        throw std::runtime_error(file + ": not a layout text (" + error.what() + ")");
    }
    // The views take the new model before the session drops the old one.
    const std::unique_ptr<DiredozQt::GxGridModel> old = session_.UseLayout(std::move(layout));
    Bind();
}

void ViewerWindow::OpenHidden(const QString& path) {
    const std::string file = path.toStdString();
    const std::string text = DiredozGrid::ReadTextFile(file);
    try {
        session_.RestoreHidden(text);
    } catch (const std::exception& error) {
        throw std::runtime_error(file + ": not a hidden-pin text (" + error.what() + ")");
    }
    UpdateStatus();
}

}  // namespace DiredozView

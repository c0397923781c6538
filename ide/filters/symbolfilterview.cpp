/*
 * Keeps a table view in step with the column model behind it, whether that model is set directly
 * or through a sort and filter proxy. Selections made in the view are mapped to source rows for
 * the column model, and selections the model asks for are mapped back. Mouse clicks and settings
 * menu choices meet in onActionSelected, which expects source rows, so the mouse handlers
 * translate their index first.
 */
#include "filters/symbolfilterview.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>

#include "data/symbolfiltermodel.h"
#include "filters/columnsettingsbuttonstyledelegate.h"
#include "filters/columntypestyledelegate.h"
#include "filters/viewsupport.h"

namespace {

// A static local is constructed at first use, so an editor can be installed even during another
// file's static initialisation. It is returned by reference for setDefaultPropertiesEditor to
// assign to, and is empty until then.
SymbolFilterView::PropertiesEditor& defaultEditor() {
    static SymbolFilterView::PropertiesEditor editor;
    return editor;
}

// The selection types travel through queued connections made by signature.
void registerSelectionTypes() {
    // Qt looks queued argument types up by name, so these strings must match the spelling in the
    // SIGNAL and SLOT texts of setModel; otherwise the call could not be queued.
    qRegisterMetaType<QItemSelection>("QItemSelection");
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
}

} // namespace

SymbolFilterView::SymbolFilterView(QWidget* parent) : QTableView(parent) {
    registerSelectionTypes();
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    typeEditor = new ColumnTypeStyleDelegate(this);
    setItemDelegateForColumn(SymbolFilterModel::TypeColumn, typeEditor);
    connect(typeEditor, &ColumnTypeStyleDelegate::changedType, this,
            &SymbolFilterView::changedType);
    settingsEditor = new ColumnSettingsButtonStyleDelegate(this);
    setItemDelegateForColumn(SymbolFilterModel::NameColumn, settingsEditor);
    // Queued, so that the rename or properties dialog opens only after the delegate's own handler
    // has returned, and the settings widget can be closed meanwhile without being in use.
    connect(settingsEditor, &ColumnSettingsButtonStyleDelegate::actionSelected, this,
            &SymbolFilterView::onActionSelected, Qt::QueuedConnection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(false);
    setCenteredBoxStyle(this);
    installToolTipFilter(this);
    // The sheet styles the headers only: set on the table, it would make
    // every cell editor (two a row, made anew as the list scrolls or
    // narrows) go through the style sheet's polish.
    const QString sheet =
        QStringLiteral("QHeaderView::section:checked {    background-color: "
                       "rgb(66, 133, 244);    color: white;    font-weight: bold;}");
    horizontalHeader()->setStyleSheet(sheet);
    verticalHeader()->setStyleSheet(sheet);
}

SymbolFilterView::~SymbolFilterView() {
    // Deleting a child takes it off its parent's list, so the base destructor does not delete it a
    // second time.
    delete typeEditor;
}

void SymbolFilterView::setDefaultPropertiesEditor(const PropertiesEditor& editor) {
    defaultEditor() = editor;
}

void SymbolFilterView::setModel(QAbstractItemModel* model) {
    // The base call comes first because it creates a new selection model, and the connection below
    // must be made to that one.
    QTableView::setModel(model);
    SymbolFilterModel* found = qobject_cast<SymbolFilterModel*>(model);
    // Looks through one proxy only; a column model behind two stacked proxies is not found.
    if (!found)
        if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model))
            found = qobject_cast<SymbolFilterModel*>(proxy->sourceModel());
    if (found) {
        columns = found;
        // A unique connection keeps the slot from running twice per change when the same model is
        // set again.
        connect(found, &SymbolFilterModel::headerTypeChanged, this,
                &SymbolFilterView::onHeaderTypeChanged, Qt::UniqueConnection);
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SymbolFilterView::onSelectionChanged);
        connect(found,
                SIGNAL(setItemSelection(QItemSelection, QItemSelectionModel::SelectionFlags)), this,
                SLOT(setModelSelection(QItemSelection, QItemSelectionModel::SelectionFlags)),
                Qt::QueuedConnection);
    }
    resizeColumnToContents(0);
}

QModelIndex SymbolFilterView::sourceIndex(const QModelIndex& index) const {
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model()))
        return proxy->mapToSource(index);
    return index;
}

void SymbolFilterView::onSelectionChanged(const QItemSelection&, const QItemSelection&) {
    auto* selections = qobject_cast<QItemSelectionModel*>(sender());
    if (!selections || !columns) return;
    // The whole current selection is passed on, not the two differences in the parameters, so the
    // column model gets a complete state each time.
    const QItemSelection current = selections->selection();
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model()))
        columns->setSelection(proxy->mapSelectionToSource(current));
    else
        columns->setSelection(current);
}

void SymbolFilterView::setModelSelection(const QItemSelection& selection,
                                         QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) return;
    // Rows that the proxy filters out have no counterpart in the view and drop out of the mapped
    // selection.
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model()))
        selectionModel()->select(proxy->mapSelectionFromSource(selection), command);
    else
        selectionModel()->select(selection, command);
}

void SymbolFilterView::onHeaderTypeChanged(int index, ColumnType) {
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    if (!proxy || !proxy->sourceModel()) return;
    // The settings widget is built anew at the next paint, with the menu of
    // the new type.
    const QModelIndex cell =
        proxy->mapFromSource(proxy->sourceModel()->index(index, SymbolFilterModel::NameColumn));
    // A row the proxy hides maps to an invalid index and has no editor to close.
    if (cell.isValid()) closePersistentEditor(cell);
}

void SymbolFilterView::onActionSelected(int row, int action) {
    if (!columns) return;
    switch (action) {
    case 0: {
        const QModelIndex name = columns->index(row, SymbolFilterModel::NameColumn);
        const QString current = columns->data(name, Qt::DisplayRole).toString();
        const QString text =
            QInputDialog::getText(this, QStringLiteral("Rename column"),
                                  QStringLiteral("New column name:"), QLineEdit::Normal, current);
        // Cancelling returns a null string, which this test rejects along with blank names. An
        // accepted name is written as typed, with any outer spaces.
        if (!text.trimmed().isEmpty()) columns->setData(name, text, Qt::EditRole);
        break;
    }
    case 1:
        emit ensureFieldVisible(row);
        break;
    case 2: {
        const int type =
            columns->data(columns->index(row, SymbolFilterModel::TypeColumn), Qt::EditRole).toInt();
        // Columns of other types, such as numbers, have no properties to edit, so the action ends
        // without a signal.
        if (type != DateColumn && type != StringColumn && type != CategoryColumn) break;
        const PropertiesEditor& editor = propertiesEditor ? propertiesEditor : defaultEditor();
        if (editor && editor(this, columns->sourceModel(), row, type)) emit metadataChanged(row);
        break;
    }
    default:
        break;
    }
}

void SymbolFilterView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const QModelIndex source = sourceIndex(index);
        QRect zone = visualRect(index);
        // The last 20 pixels belong to the settings button. In a cell whose right edge is at 199
        // the zone ends at 179, so a press at 185 does not ask to show the column.
        zone.setRight(zone.right() - 20);
        if (source.column() == SymbolFilterModel::NameColumn && zone.contains(event->pos()))
            onActionSelected(source.row(), 1);
    }
    QAbstractItemView::mousePressEvent(event);
}

void SymbolFilterView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && sourceIndex(index).column() == SymbolFilterModel::NameColumn) {
        // The first press of the double click has already asked to show the column. Returning
        // without the base call keeps the DoubleClicked edit trigger from opening an in-place
        // editor as well as the dialog.
        onActionSelected(sourceIndex(index).row(), 0);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

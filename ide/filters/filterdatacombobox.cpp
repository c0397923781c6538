/*
 * Combines an editable combo box with a proxy that searches its items. The typed text becomes the
 * proxy's filter, the completer's popup lists what the proxy lets through, and highlighting an
 * entry there leads to onComplete(), which selects the item in the combo box. The combo box itself
 * keeps the full source model, so the model and its column must be set through this class to keep
 * all three in step.
 */
#include "filters/filterdatacombobox.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QListView>

namespace {

// Long lists stay quick: one item height for all, laid out in batches.
void configureList(QAbstractItemView* view) {
    // A view of another class is left as it is.
    if (auto* list = qobject_cast<QListView*>(view)) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
        list->setBatchSize(100);
        list->setMinimumWidth(200);
    }
}

} // namespace

FilterDataComboBox::FilterDataComboBox(QWidget* parent) : QComboBox(parent) {
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setFrame(false);
    // Typed text is only a search, and pressing Return must not add it to the list as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    // The completer belongs to the line edit, which exists only in an editable combo box, so this
    // must come before setCompleter().
    setEditable(true);
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(50);
    configureList(view());

    proxy = new QSortFilterProxyModel(this);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(QComboBox::model());
    connect(this, &QComboBox::editTextChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);

    filterCompleter = new QCompleter(proxy, this);
    filterCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // The proxy has already narrowed the list to items that contain the text anywhere. Typing "or"
    // keeps both "Orange" and "Fjord", while the completer's own prefix matching would drop
    // "Fjord".
    filterCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    filterCompleter->setMaxVisibleItems(50);
    configureList(filterCompleter->popup());
    connect(filterCompleter, qOverload<const QString&>(&QCompleter::highlighted), this,
            &FilterDataComboBox::onComplete);
    setCompleter(filterCompleter);
}

void FilterDataComboBox::setModel(QAbstractItemModel* model) {
    QComboBox::setModel(model);
    proxy->setSourceModel(model);
    // The proxy is a child of the combo box, not of the completer, so setting it again does not
    // delete it.
    filterCompleter->setModel(proxy);
}

// The completer, the filter and the combo box must use the same column, or the text found in the
// popup would not be found by onComplete().
void FilterDataComboBox::setModelColumn(int column) {
    filterCompleter->setCompletionColumn(column);
    proxy->setFilterKeyColumn(column);
    QComboBox::setModelColumn(column);
}

void FilterDataComboBox::onComplete(const QString& text) {
    if (text.isEmpty()) return;
    // The search runs over the combo box's own items, as the popup's row numbers count only the
    // filtered ones. With duplicate texts the first item is chosen.
    const int found = findData(text, Qt::DisplayRole, Qt::MatchExactly);
    if (found < 0) return;
    filterCompleter->popup()->hide();
    setCurrentIndex(found);
    // setCurrentIndex() does not emit activated by itself, so listeners that wait for a user's
    // choice are told here.
    emit activated(found);
}

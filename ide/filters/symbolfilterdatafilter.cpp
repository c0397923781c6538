/*
 * Ties the condition table to its two switches and reports changes to the owner as signals; it
 * does not filter any data itself. Edits in the table reach the filter model, whose filterModified
 * is passed on as filtersModified with the column. The switches only emit their new state, and
 * Hide Filtered is usable only while Live Preview is on and no transformations are pending.
 */
#include "filters/symbolfilterdatafilter.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "data/filterdatamodel.h"
#include "filters/filterdataview.h"

SymbolFilterDataFilter::SymbolFilterDataFilter(SymbolFilterModel* columns, QWidget* parent)
    : QWidget(parent), symbolFilterModel(columns) {
    filterModel = new FilterDataModel(columns, this);
    // A panel over a loaded symbol starts with its entry row: the model
    // makes one only when the columns are reset.
    filterModel->refreshHeaders();
    // Connected after refreshHeaders, so that creating the entry row does not reach the owner as a
    // filter change.
    connect(filterModel, &FilterDataModel::filterModified, this,
            [this](int column) { emit filtersModified(column); });
    filterView = new FilterDataView(this);
    filterView->setModel(filterModel);
    livePreview = new QCheckBox(QStringLiteral("Live Preview"));
    // Set before the connection below, so the starting state emits no livePreviewModified.
    livePreview->setChecked(true);
    connect(livePreview, &QCheckBox::toggled, this, &SymbolFilterDataFilter::onLivePreviewToggled);
    hideFiltered = new QCheckBox(QStringLiteral("Hide Filtered Rows/Columns"));
    hideFiltered->setChecked(false);
    connect(hideFiltered, &QCheckBox::toggled, this,
            &SymbolFilterDataFilter::onHideFilteredToggled);
    notice = new QLabel(QStringLiteral("Apply or reset pending transformations before filtering."));
    notice->setStyleSheet(
        QStringLiteral("QLabel { color: #666; font-style: italic; padding: 20px; }"));
    notice->setAlignment(Qt::AlignCenter);
    // A narrow panel wraps the notice instead of cutting it off.
    notice->setWordWrap(true);
    notice->hide();
    auto* layout = new QVBoxLayout;
    layout->addWidget(livePreview);
    layout->addWidget(hideFiltered);
    layout->addWidget(filterView);
    layout->addWidget(notice);
    setLayout(layout);
}

bool SymbolFilterDataFilter::isCleared() const {
    // The entry row is counted too: 1 row means no conditions, and three conditions make 4 rows.
    return filterModel->rowCount(QModelIndex()) == 1;
}

void SymbolFilterDataFilter::clear() {
    filterModel->clear();
}

// Swaps the table for the notice and back. The conditions stay in the model meanwhile, so the
// table returns with them.
void SymbolFilterDataFilter::setTransformsPending(bool pending) {
    filterView->setVisible(!pending);
    notice->setVisible(pending);
    livePreview->setEnabled(!pending);
    // Both conditions are needed: when pending ends while Live Preview is off, this box has to
    // stay disabled, as onLivePreviewToggled left it.
    hideFiltered->setEnabled(!pending && livePreview->isChecked());
}

void SymbolFilterDataFilter::onLivePreviewToggled(bool checked) {
    // Only the enabled state changes. The check mark stays, so the user's choice is still there
    // when Live Preview is turned on again.
    hideFiltered->setEnabled(checked);
    emit livePreviewModified(checked);
}

void SymbolFilterDataFilter::onHideFilteredToggled(bool checked) {
    emit hideFilteredModified(checked);
}

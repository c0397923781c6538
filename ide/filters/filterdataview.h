// The condition table of the row-filter panel: every cell is a persistent
// editor that its column's delegate opens while painting (add/remove button,
// variable, comparison, value), so the table has no edit triggers.
#pragma once

#include <QtCore/QItemSelection>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QTableView>

class FilterDataView : public QTableView {
    Q_OBJECT

  public:
    explicit FilterDataView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

  protected slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void setModelSelection(const QItemSelection& selection,
                           QItemSelectionModel::SelectionFlags command);
};

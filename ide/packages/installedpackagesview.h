// The table in which both package dialogs list packages: whole rows, one at
// a time, no editing, no scrolling to a clicked cell, and a signal with the
// first newly selected cell.
#pragma once

#include <QtWidgets/QTableView>

class InstalledPackagesView : public QTableView {
    Q_OBJECT

  public:
    explicit InstalledPackagesView(QWidget* parent = nullptr);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  signals:
    void selected(const QModelIndex& index);

  protected slots:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

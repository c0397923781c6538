// Narrows the date format specifications to the categories the dialog's
// filter box chose: a row stays when all of its category bits lie in the mask.
#pragma once

#include <QtCore/QSortFilterProxyModel>

class DateFormatHelpSortFilterProxyModel : public QSortFilterProxyModel {
  public:
    explicit DateFormatHelpSortFilterProxyModel(QObject* parent = nullptr);

    void setCategoryMask(int mask);
    int categoryMask() const { return mask; }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    int mask = 4095;
};

// The list of the variable chooser in the entry row of the row-filter
// table: the filter model's variables by name.
#pragma once

#include <QtCore/QAbstractListModel>

class FilterDataModel;

class FilterDataVariableSelectModel : public QAbstractListModel {
  public:
    explicit FilterDataVariableSelectModel(FilterDataModel* filters, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    FilterDataModel* filters;
};

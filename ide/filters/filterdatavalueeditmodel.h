// The items of a filter value box: the categories of the tested column, one
// row each, shown by their display label (the pending new label when there
// is one).
#pragma once

#include <QtCore/QAbstractListModel>

#include "data/categorydefinitions.h"

class FilterDataValueEditModel : public QAbstractListModel {
  public:
    explicit FilterDataValueEditModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the categories; the caller wraps it in a model reset.
    void setMapping(const CategoryDefinitions& newMapping) { mapping = newMapping; }
    const CategoryDefinitions& categories() const { return mapping; }

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

  private:
    CategoryDefinitions mapping;
};

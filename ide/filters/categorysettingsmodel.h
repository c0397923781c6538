// The editable table behind the category mapping dialog: one row per
// category of a CategoryDefinitions (effective key, label, renamed label).
// Renaming refuses a label that another category still carries; moving rows
// moves the labels while the column of effective keys stays in place, so a
// label takes the key of the row it arrives at.
#pragma once

#include <QtCore/QAbstractTableModel>

#include "data/categorydefinitions.h"

class CategorySettingsModel : public QAbstractTableModel {
  public:
    explicit CategorySettingsModel(const CategoryDefinitions& mapping, QObject* parent = nullptr);

    CategoryDefinitions mapping() const { return m_mapping; }
    void setMapping(const CategoryDefinitions& mapping);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The destination row is where the first moved row ends up, in both
    // directions.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationRow) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // First entry whose label (new label) equals the text exactly; -1 when
    // there is none.
    int indexOfLabel(const QString& text) const;
    int indexOfRenamedLabel(const QString& text) const;

  private:
    CategoryDefinitions m_mapping;
};

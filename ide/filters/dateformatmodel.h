// The preset date formats of the date format dialog: the format of each of
// the engine's built-in date patterns, in the engine's order, with the
// current date and time written in it as a sample.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>

class DateFormatModel : public QAbstractItemModel {
  public:
    explicit DateFormatModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The date-time the samples show; the dialog writes its own sample with it.
    QDateTime dateTime() const { return sample; }

  private:
    QDateTime sample;
    QStringList formats;
};

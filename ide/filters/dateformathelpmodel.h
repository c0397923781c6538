// The conversion specifications of the date format language, one row each
// (format, a sample of the current date and time, description), with the
// categories that the date format dialog filters them by.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

// The category bits of a format specifier; the dialog's filter box names them.
enum DateFormatCategory {
    DateYear = 1,
    DateMonth = 2,
    DateDay = 4,
    DateWeek = 8,
    DateFull = 16,
    DateMisc = 32,
    TimeHour = 64,
    TimeMinute = 128,
    TimeSecond = 256,
    TimeFull = 512,
    TimeMisc = 1024,
    DateExtra = 2048
};

// The item data role that answers a row's categories.
constexpr int DateFormatCategoryRole = Qt::UserRole + 1;

struct DateFormatHelpEntry {
    QString format;
    QString description;
    int categories = 0;
};

class DateFormatHelpModel : public QAbstractItemModel {
  public:
    explicit DateFormatHelpModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    QList<DateFormatHelpEntry> entries;
    QDateTime sample;
};

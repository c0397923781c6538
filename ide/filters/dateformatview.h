// The preset list of the date format dialog: each preset format with a
// sample of the current date and time.
#pragma once

#include <QtCore/QDateTime>
#include <QtWidgets/QTreeView>

class DateFormatModel;

class DateFormatView : public QTreeView {
  public:
    explicit DateFormatView(QWidget* parent = nullptr);

    // The date-time the samples show.
    QDateTime dateTime() const;
    DateFormatModel* formatModel() const { return formats; }

  private:
    DateFormatModel* formats;
};

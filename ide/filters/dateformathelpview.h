// The specifier table of the date format dialog, narrowed to the categories
// chosen in the dialog's filter box.
#pragma once

#include <QtWidgets/QTreeView>

class DateFormatHelpModel;
class DateFormatHelpSortFilterProxyModel;

class DateFormatHelpView : public QTreeView {
  public:
    explicit DateFormatHelpView(QWidget* parent = nullptr);

    void setFilterMask(int mask);
    DateFormatHelpModel* helpModel() const { return help; }
    DateFormatHelpSortFilterProxyModel* filterProxy() const { return proxy; }

  private:
    DateFormatHelpModel* help;
    DateFormatHelpSortFilterProxyModel* proxy;
};

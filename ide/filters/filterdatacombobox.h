// An editable combo box that searches its items: the typed text narrows a
// case-insensitive completer list, and a completion that matches an item
// exactly chooses that item. The filter value editor and the variable
// chooser of the row-filter table use it.
#pragma once

#include <QtWidgets/QComboBox>

class QCompleter;
class QSortFilterProxyModel;

class FilterDataComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit FilterDataComboBox(QWidget* parent = nullptr);

    // Not QComboBox's (which is not virtual): the completer's proxy follows.
    virtual void setModel(QAbstractItemModel* model);
    virtual void setModelColumn(int column);

    QSortFilterProxyModel* filterProxy() const { return proxy; }

  protected slots:
    void onComplete(const QString& text);

  private:
    QSortFilterProxyModel* proxy;
    QCompleter* filterCompleter;
};

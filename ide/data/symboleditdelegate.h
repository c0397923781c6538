// The cell editors of a symbol window's table, chosen by the type of the
// cell's dataframe column: a UTC date-time editor for dates, a drop-down of
// the column's labels for string and category columns, and an expanding
// line edit for numbers and every cell of a plain matrix or array. A changed
// value becomes one undoable change through the table view.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class SymbolEditDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit SymbolEditDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  private slots:
    void commitAndCloseEditor();
};

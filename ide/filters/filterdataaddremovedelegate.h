// Column 1 of the row-filter table: a plus button in the entry row that adds
// the composed filter, and a minus button in every filter row that removes
// that row.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class FilterDataAddRemoveDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit FilterDataAddRemoveDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  signals:
    void buttonClicked(int row);

  private slots:
    void commitAndCloseEditor();
};

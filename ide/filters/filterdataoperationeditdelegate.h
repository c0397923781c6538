// Column 3 of the row-filter table: the comparison of each row, chosen from
// the names that suit the row's variable type.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class FilterDataOperationEditDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit FilterDataOperationEditDelegate(QObject* parent = nullptr);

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

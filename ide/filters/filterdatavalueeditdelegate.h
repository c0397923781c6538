// Column 4 of the row-filter table: each row's value editor. Return in the
// entry row's editor stores the value and then adds the composed filter.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class FilterDataValueEditDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit FilterDataValueEditDelegate(QObject* parent = nullptr);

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

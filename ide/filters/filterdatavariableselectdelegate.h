// Column 2 of the row-filter table: in the entry row a searchable chooser of
// the variable to test; the filter rows show the variable's name as text.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class FilterDataVariableSelectDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit FilterDataVariableSelectDelegate(QObject* parent = nullptr);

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

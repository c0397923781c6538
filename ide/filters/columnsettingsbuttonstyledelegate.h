// Column 1 (names) of the column list: every row carries a settings button
// in the rightmost 20 pixels of its cell, whose menu choices are reported
// with the column model's row, whatever sorting or filtering the view uses.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class ColumnSettingsButtonStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit ColumnSettingsButtonStyleDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  signals:
    void actionSelected(int row, int action);

  private slots:
    void commitAndCloseEditor();
};

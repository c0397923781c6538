// A "go to column" button in every cell of a column list: a click reports
// the column's row in the list's source model through buttonClicked, so that
// the owner of the list can bring that column into view.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class GotoColumnItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit GotoColumnItemDelegate(QObject* parent = nullptr);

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

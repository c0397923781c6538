// The column type editor of the column list: every editable type cell shows
// a box of the four column types. A choice is reported through changedType;
// in notify-only mode the receiver alone changes the data.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class ColumnTypeStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit ColumnTypeStyleDelegate(QObject* parent = nullptr);

    void setNotifyOnly(bool on) { notify = on; }
    bool notifyOnly() const { return notify; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  signals:
    void changedType(const QModelIndex& index, int newType);

  private slots:
    void commitAndCloseEditor();

  private:
    bool notify = false;
};

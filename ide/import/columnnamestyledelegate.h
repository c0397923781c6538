// The delegate type of column-name cells in the import dialogs' column
// lists; it draws and edits a name as the standard delegate does.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class ColumnNameStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit ColumnNameStyleDelegate(QObject* parent = nullptr);
};

// The category table of the category settings dialog: every finished edit
// moves the current cell one row down, so labels can be typed in one go.
#pragma once

#include <QtWidgets/QTableView>

class CategorySettingsView : public QTableView {
    Q_OBJECT

  public:
    explicit CategorySettingsView(QWidget* parent = nullptr);

  protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

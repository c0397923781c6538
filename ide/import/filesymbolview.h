// The read-only preview table of an import dialog: every row has the one
// height the model gives for its first row header, and each cell's text is
// its tooltip, since cells do not wrap.
#pragma once

#include <QtWidgets/QTableView>

class FileSymbolView : public QTableView {
    Q_OBJECT

  public:
    explicit FileSymbolView(QWidget* parent = nullptr);

    int sizeHintForRow(int row) const override;

  signals:
    void columnTypeChanged(int col);

  public slots:
    void setModel(QAbstractItemModel* model) override;

  protected:
    bool event(QEvent* event) override;

  private:
    mutable int cachedRowHeight = -1;
};

// Tool tips for elided cells: installed on an item view's viewport (the view
// is its parent), it shows a cell's tool-tip text only when the cell's text
// does not fit.
#pragma once

#include <QtCore/QObject>

class QToolTipper : public QObject {
    Q_OBJECT

  public:
    explicit QToolTipper(QObject* parent = nullptr) : QObject(parent) {}

    bool eventFilter(QObject* object, QEvent* event) override;
};

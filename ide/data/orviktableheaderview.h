// The horizontal header of a symbol window's table: a plain header view
// under a name of its own, so that style sheets and tests can find it.
#pragma once

#include <QtWidgets/QHeaderView>

class OrvikTableHeaderView : public QHeaderView {
    Q_OBJECT

  public:
    explicit OrvikTableHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
};

// The canvas scene: the graphics scene on which a container's graph
// windows, legends and annotations sit. It starts with a unit rectangle; the
// view gives it the canvas size.
#pragma once

#include <QtWidgets/QGraphicsScene>

class OVGraphicsScene : public QGraphicsScene {
    Q_OBJECT

  public:
    explicit OVGraphicsScene(QObject* parent = nullptr);

  signals:
    void requestCopyToClipboard();
};

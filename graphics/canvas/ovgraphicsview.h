// The canvas view: shows a container's scene, scaled to the view.
#pragma once

#include <QtWidgets/QGraphicsView>

class OVGraphicsScene;

class OVGraphicsView : public QGraphicsView {
    Q_OBJECT

  public:
    OVGraphicsView(OVGraphicsScene* scene, QWidget* parent = nullptr);

    OVGraphicsScene* graphicsScene() const;

  signals:
    void sceneSizeUpdated();
};

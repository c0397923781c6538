#include "canvas/ovgraphicsscene.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>

OVGraphicsScene::OVGraphicsScene(QObject* parent) : QGraphicsScene(0, 0, 1, 1, parent) {
    setBackgroundBrush(QBrush(QColor("#ffffff")));
}

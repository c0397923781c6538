// The canvas view of a 2-D graph container: shows its scene, keeps every
// free item laid out from its canvas fractions whenever the canvas changes,
// and lists the scene's items by type.
#pragma once

#include "canvas/ovproxywidget.h"
#include "canvas/ovunitgraphicsview.h"

class OVGraphicsScene;

class OVGraphicsView : public OVUnitGraphicsView {
    Q_OBJECT

  public:
    OVGraphicsView(OVGraphicsScene* scene, QWidget* parent = nullptr);

    virtual void applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value);
    virtual void setScene(OVGraphicsScene* scene);
    virtual OVGraphicsScene* scene() const { return graphicsSceneObject; }
    OVGraphicsScene* graphicsScene() const { return graphicsSceneObject; }

    // The visible canvas items of the given types, topmost first.
    QList<OVProxyWidget*> proxyItems(OVProxyWidget::ItemTypes types) const;
    // Lays out every free item again from its canvas fractions.
    void updateGraphics();

  signals:
    void receivingFocus(QWidget* view);

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The view's scene is an OVGraphicsScene, set through setScene above:
    // the base's overload for any scene stays out of reach.
    using OVUnitGraphicsView::setScene;
    OVGraphicsScene* graphicsSceneObject;
};

// Enumerates the planes of an N-dimensional array: construct it over the
// view, initDimensions, then planeCount times read planeIndices and step
// with nextPlane. It does not own the view.
#pragma once

#include <QtCore/QObject>

#include "data/modeldimensioninterface.h"

class ArrayTraverse : public QObject, public ModelDimensionInterface {
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)

  public:
    explicit ArrayTraverse(SymbolView* view) : QObject(nullptr), m_view(view) {}
    SymbolView* dimensionSource() const override { return m_view; }

  signals:
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;

  private:
    SymbolView* m_view;
};

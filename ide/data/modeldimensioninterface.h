// The mix-in of whatever shows an N-dimensional array one plane at a time:
// the last two dimensions are the table, every leading dimension is fixed at
// one (1-based) index, and the plane offset counts the elements before the
// current plane. Offsets and strides are 64-bit: planes of arrays with 2^31
// elements or more are reached too.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

class SymbolView;

class ModelDimensionInterface {
  public:
    ModelDimensionInterface() = default;
    virtual ~ModelDimensionInterface() = default;

    virtual void dimensionsAboutToChange() = 0;
    virtual void dimensionsChanged() = 0;
    virtual SymbolView* dimensionSource() const = 0;

    void clearDimensions();
    void initDimensions();
    void updateOffset();
    void setPlaneIndices(const QList<int>& indices);
    void setPlaneIndex(int dimension, int index);
    QList<int> planeIndices() const { return m_planeIndices; }
    QList<int> dimensions() const { return m_dimensions; }
    qint64 planeCount() const;
    // Steps like an odometer, the last leading dimension fastest, with end
    // stops at the first and last planes; both announcements are made even
    // when the position did not move.
    void nextPlane();
    void previousPlane();

    int leadingDimensionCount = 0;
    qint64 planeOffset = 0;

  private:
    QList<int> m_planeIndices;
    QList<int> m_dimensions;
};

Q_DECLARE_INTERFACE(ModelDimensionInterface, "ORVIK.ModelDimensionInterface")

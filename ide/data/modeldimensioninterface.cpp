// The engine's headers come first: they use a word that Qt defines as a macro.
#include "value.h"

#include "data/modeldimensioninterface.h"
#include "data/symbolview.h"

#include <algorithm>

void ModelDimensionInterface::clearDimensions() {
    leadingDimensionCount = 0;
    planeOffset = 0;
    m_planeIndices.clear();
    m_dimensions.clear();
}

void ModelDimensionInterface::initDimensions() {
    const SymbolView* source = dimensionSource();
    // Returning here leaves the earlier plane state as it was, so a caller that changes the value
    // runs clearDimensions first.
    if (!source || source->type != ARRAY || !source->data) return;
    planeOffset = 0;
    leadingDimensionCount = std::max(source->dimensionCount - 2, 0);
    m_planeIndices.clear();
    m_dimensions.clear();
    // An array's data begins with its dimension sizes, stored as doubles. Sizes 2, 3, 4, 5 give
    // two leading dimensions, 2 and 3, and a 4 by 5 table that starts at plane 1, 1.
    const double* sizes = static_cast<const double*>(source->data);
    for (int d = 0; d < leadingDimensionCount; ++d) {
        m_planeIndices << 1;
        m_dimensions << truncate_to_int32(sizes[d]);
    }
}

void ModelDimensionInterface::updateOffset() {
    const SymbolView* source = dimensionSource();
    if (!source) return;
    // The two announcements bracket the move and must stay paired: the table model turns them into
    // the begin and end of a reset.
    dimensionsAboutToChange();
    qint64 stride = source->rows * source->cols;
    qint64 offset = 0;
    const int count = std::min<int>(m_planeIndices.size(), m_dimensions.size());
    // The stride starts at one plane and grows from the last leading dimension to the first. With
    // leading sizes 2, 3 and 4 by 5 planes, position 2, 3 gives 2 * 20 = 40, then 1 * 60, so the
    // offset is 100.
    for (int d = count - 1; d >= 0; --d) {
        offset += qint64(m_planeIndices.at(d) - 1) * stride;
        stride *= qint64(m_dimensions.at(d));
    }
    planeOffset = offset;
    dimensionsChanged();
}

void ModelDimensionInterface::setPlaneIndices(const QList<int>& indices) {
    // The indices are taken as given, without a range check. updateOffset uses as many of them as
    // there are dimensions.
    m_planeIndices = indices;
    updateOffset();
}

void ModelDimensionInterface::setPlaneIndex(int dimension, int index) {
    if (dimension < 0 || dimension >= m_planeIndices.size()) return;
    m_planeIndices[dimension] = index;
    updateOffset();
}

qint64 ModelDimensionInterface::planeCount() const {
    // Without leading dimensions the product stays 1: the single table.
    qint64 count = 1;
    for (const int size : m_dimensions) count *= size;
    return count;
}

void ModelDimensionInterface::nextPlane() {
    const SymbolView* source = dimensionSource();
    if (!source || source->dimensionCount == 0) return;
    const int count = std::min<int>(m_planeIndices.size(), m_dimensions.size());
    int d = count - 1;
    bool atEnd = count == 0;
    // Carries as long as a dimension stands at its end. With sizes 2, 3 position 1, 3 becomes 2,
    // 1. From 2, 3 the carry passes the first dimension, so every index is put back to its size
    // and the position stays.
    while (!atEnd && m_planeIndices.at(d) >= m_dimensions.at(d)) {
        if (d == 0) {
            for (int k = 0; k < count; ++k) m_planeIndices[k] = m_dimensions.at(k);
            atEnd = true;
        } else {
            for (int k = d; k < count; ++k) m_planeIndices[k] = 1;
            --d;
        }
    }
    if (!atEnd) ++m_planeIndices[d];
    updateOffset();
}

void ModelDimensionInterface::previousPlane() {
    const SymbolView* source = dimensionSource();
    if (!source || source->dimensionCount == 0) return;
    const int count = std::min<int>(m_planeIndices.size(), m_dimensions.size());
    int d = count - 1;
    bool atStart = count == 0;
    // Borrows in the mirrored way: with sizes 2, 3 position 2, 1 becomes 1, 3, and 1, 1 stays.
    while (!atStart && m_planeIndices.at(d) <= 1) {
        if (d == 0) {
            for (int k = 0; k < count; ++k) m_planeIndices[k] = 1;
            atStart = true;
        } else {
            for (int k = d; k < count; ++k) m_planeIndices[k] = m_dimensions.at(k);
            --d;
        }
    }
    if (!atStart) --m_planeIndices[d];
    updateOffset();
}

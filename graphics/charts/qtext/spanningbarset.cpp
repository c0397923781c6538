/*
 * Adds spans behind those already held and signals once per call.
 */
#include "charts/qtext/spanningbarset.h"

void SpanningBarSet::append(const QVector<QPair<double, double>>& spans) {
    m_spans += spans;
    emit changed();
}

/*
 * Passes orientation and parent straight to Qt's plain header view.
 */
#include "data/orviktableheaderview.h"

OrvikTableHeaderView::OrvikTableHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

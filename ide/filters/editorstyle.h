// The styles of the filter pane's cell editors. A widget does not own the
// style it is given, so each style here becomes the widget's child and goes
// with it.
#pragma once

class QStyle;
class QWidget;

void setOwnedStyle(QWidget* widget, QStyle* style);
// The "Fusion" style, which draws the same in every desktop theme.
void setFusionStyle(QWidget* widget);

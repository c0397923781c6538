// The styles of the filter pane's cell editors. A widget does not own the
// style it is given: a style of one widget becomes its child, and the
// editors share one "Fusion" style that lives as long as the application.
#pragma once

class QStyle;
class QWidget;

void setOwnedStyle(QWidget* widget, QStyle* style);
// The "Fusion" style, which draws the same in every desktop theme.
void setFusionStyle(QWidget* widget);

// Set-up that the filter pane's tables share: the centred check box style
// and the tool tips of elided cells.
#pragma once

class QAbstractItemView;

void setCenteredBoxStyle(QAbstractItemView* view);
void installToolTipFilter(QAbstractItemView* view);

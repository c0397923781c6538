/*
 * Gives item views centred check boxes and tool tips.
 */
#include "filters/viewsupport.h"

#include <QtWidgets/QAbstractItemView>

#include "common/centeredboxproxystyle.h"
#include "common/qtooltipper.h"
#include "filters/editorstyle.h"

void setCenteredBoxStyle(QAbstractItemView* view) {
    setOwnedStyle(view, new CenteredBoxProxyStyle);
}

void installToolTipFilter(QAbstractItemView* view) {
    // Mouse and tool tip events arrive at the viewport.
    view->viewport()->installEventFilter(new QToolTipper(view));
}

#include "screenfit.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

int ScreenFit::titleWidth(const QWidget* window) {
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The window manager draws the title in a bold face between the
    // window's icon and its three buttons, each about a line high.
    return metrics.horizontalAdvance(window->windowTitle()) + 4 * (metrics.height() + 6) + 24;
}

void ScreenFit::install() {
    static ScreenFit* filter = nullptr;
    if (filter) return;
    filter = new ScreenFit(qApp);
    qApp->installEventFilter(filter);
}

void ScreenFit::fit(QWidget* window) {
    if (!window || !window->isWindow() ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds is known once the window was shown;
    // before that it counts as none.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize room = (free.size() - frame).expandedTo(QSize(1, 1));
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    // A size set in code (or stored) may be smaller than what the window's
    // layout needs on a screen with larger fonts: the window grows to its
    // layout's minimum first, so that nothing of it is cut off.
    QSize least = window->minimumSizeHint();
    // A small dialog (a line to type, a question) is as wide as its title,
    // which the window manager would otherwise cut short.
    if (qobject_cast<QDialog*>(window)) least.setWidth(qMax(least.width(), titleWidth(window)));
    // The toolkit's own file dialog opens at a size in pixels, but sizes
    // the columns of its list of the folder by the text: on a screen of
    // larger text it grows until they show whole.
    if (qobject_cast<QFileDialog*>(window))
        if (auto* list = window->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            if (QLayout* layout = window->layout()) layout->activate();
            const int missing = list->header()->length() - list->viewport()->width();
            if (missing > 0) least.setWidth(qMax(least.width(), window->width() + missing));
        }
    const QSize size = window->size().expandedTo(least).boundedTo(room);
    if (size != window->size()) window->resize(size);
    QRect outer(window->pos(), size + frame);
    if (outer.right() > free.right()) outer.moveRight(free.right());
    if (outer.bottom() > free.bottom()) outer.moveBottom(free.bottom());
    if (outer.left() < free.left()) outer.moveLeft(free.left());
    if (outer.top() < free.top()) outer.moveTop(free.top());
    if (outer.topLeft() != window->pos()) window->move(outer.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // A window's Show event comes before it is mapped, after its size was
    // settled: a fit made here is never seen at the wrong size.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) fit(widget);
    }
    return QObject::eventFilter(watched, event);
}

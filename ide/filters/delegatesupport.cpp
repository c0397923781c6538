/*
 * Helps delegates reach their view, open cell editors from paint() and build small buttons.
 */
#include "filters/delegatesupport.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QPushButton>

#include "filters/editorstyle.h"

QAbstractItemView* delegateView(const QObject* delegate) {
    // qobject_cast gives null for a parent of another class, and callers must check for that.
    return delegate ? qobject_cast<QAbstractItemView*>(delegate->parent()) : nullptr;
}

void openEditorWhilePainting(const QObject* delegate, const QModelIndex& index) {
    QAbstractItemView* view = delegateView(delegate);
    // A cell is painted many times, so the check keeps a repaint from asking for an editor that is
    // already there. Scrolling a row into view is enough to open its editor.
    if (view && index.isValid() && !view->isPersistentEditorOpen(index))
        view->openPersistentEditor(index);
}

QPushButton* cellButton(QWidget* parent, const QIcon& icon, const QString& tip) {
    auto* button = new QPushButton(QString(), parent);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    button->setFixedWidth(30);
    setFusionStyle(button);
    return button;
}

#include "filters/delegatesupport.h"

#include <QtWidgets/QAbstractItemView>

QAbstractItemView* delegateView(const QObject* delegate) {
    return delegate ? qobject_cast<QAbstractItemView*>(delegate->parent()) : nullptr;
}

void openEditorWhilePainting(const QObject* delegate, const QModelIndex& index) {
    QAbstractItemView* view = delegateView(delegate);
    if (view && index.isValid() && !view->isPersistentEditorOpen(index))
        view->openPersistentEditor(index);
}

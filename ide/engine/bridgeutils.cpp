// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik.h"

#include "engine/bridgeutils.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <cstdlib>

QString engineDecode(const char* text) {
    return text ? PreferencesData::instance().decode(text) : QString();
}

QByteArray engineEncode(const QString& text) {
    return PreferencesData::instance().encode(text);
}

QString randomAlphaNumString(int n) {
    static const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString out;
    for (int i = 0; i < n; ++i) out += alphabet.at(std::rand() % alphabet.size());
    return out;
}

QString engineHomeDirectory() {
    char buffer[1024] = {};
    get_home_dir(buffer);
    return QString::fromLocal8Bit(buffer);
}

void clearAndDeleteOwnedActions(QWidget* widget) {
    auto* bar = qobject_cast<QToolBar*>(widget);
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!bar && !menu) return;
    // A menu's clear deletes the actions it is the parent of itself, so the
    // collected ones are held by guarded pointers.
    QList<QPointer<QAction>> owned;
    for (QAction* action : widget->actions())
        if (action->data().toInt() != 0) owned.append(action);
    if (bar)
        bar->clear();
    else
        menu->clear();
    for (const QPointer<QAction>& action : owned) delete action.data();
}

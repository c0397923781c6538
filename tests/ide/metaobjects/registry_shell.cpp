// The meta-objects of the shell/ classes that the tables describe.
#include "classregistry.h"

#include "shell/mainwindow.h"
#include "shell/qtlocalpeer.h"
#include "shell/qtsingleapplication.h"

// Adds the main window and two namespaced classes to the caller's hash.
void addMetaObjects_shell(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("MainWindow"), &MainWindow::staticMetaObject);
    // The key carries the namespace, as QMetaObject::className() does; a bare "QtLocalPeer" would
    // be a different key.
    all.insert(QStringLiteral("SharedTools::QtLocalPeer"),
               &SharedTools::QtLocalPeer::staticMetaObject);
    all.insert(QStringLiteral("SharedTools::QtSingleApplication"),
               &SharedTools::QtSingleApplication::staticMetaObject);
}

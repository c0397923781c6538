#include "import/importsupport.h"

#include "data/symbolview.h"

#include <QtCore/QHash>
#include <QtCore/QLibrary>
#include <QtCore/QMutex>

#include <cstring>

QLibrary* engineHomeLibrary(const QString& path) {
    static QMutex mutex;
    // The libraries stay loaded for the life of the process, and so does
    // their table: destroyed at exit, it would drop the only pointers to
    // libraries still loaded.
    static auto& loaded = *new QHash<QString, QLibrary*>;
    QMutexLocker lock(&mutex);
    if (QLibrary* library = loaded.value(path)) return library;
    auto* library = new QLibrary(path);
    if (!library->load()) {
        delete library;
        return nullptr;
    }
    loaded.insert(path, library);
    return library;
}

double viewNumber(const SymbolView* view, qint64 row, qint64 column) {
    quint64 bits = 0;
    view->elementBits(row, column, 0, &bits);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

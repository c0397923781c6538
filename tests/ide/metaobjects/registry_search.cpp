// The meta-objects of the search/ classes that the tables describe.
#include "classregistry.h"

#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

void addMetaObjects_search(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("SourceBrowser"), &SourceBrowser::staticMetaObject);
    all.insert(QStringLiteral("SourceSearchThread"), &SourceSearchThread::staticMetaObject);
}

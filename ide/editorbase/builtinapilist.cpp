/*
 * Loads the completion resource once into two forms: the lines in file order for listing, and a
 * set of lower-case names that makes each name test a single hash lookup.
 */
#include "editorbase/builtinapilist.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

namespace {

QString entryName(const QString& entry) {
    return entry.section(QLatin1Char('?'), 0, 0).toLower();
}

struct ApiList {
    QStringList lines;
    QSet<QString> names;

    ApiList() {
        QFile file(QStringLiteral(":/ORVIK.api"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        QTextStream in(&file);
        for (;;) {
            const QString line = in.readLine();
            // Reading ends at the first blank line as well as at the end of the file, so a blank
            // line in the resource closes the list.
            if (line.isEmpty()) break;
            lines << line;
            names.insert(entryName(line));
        }
    }
};

// Built on first use; a function-local static is safe against a concurrent
// first use.
const ApiList& apiList() {
    static const ApiList list;
    return list;
}

} // namespace

bool BuiltinApiList::isBuiltin(const QString& entry) {
    return apiList().names.contains(entryName(entry));
}

QStringList BuiltinApiList::entries() {
    return apiList().lines;
}

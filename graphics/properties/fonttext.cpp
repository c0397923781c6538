#include "properties/fonttext.h"

#include <QtCore/QVector>

namespace {

// The field counts QFont::fromString accepts: a family alone, a family and
// a size, or the 9 to 17 fields of a full description.
bool readableFieldCount(int count) {
    return count == 1 || count == 2 || (count >= 9 && count <= 17);
}

} // namespace

QFont fontFromText(const QString& description, const QFont& base) {
    if (description.isEmpty()) return base;
    QVector<QStringRef> fields = description.splitRef(QLatin1Char(','));
    if (!readableFieldCount(fields.size())) return base;
    QString text = description;
    if (fields.first().trimmed().isEmpty()) {
        const QString family = base.family().isEmpty() ? base.defaultFamily() : base.family();
        if (family.isEmpty()) return base;
        text = family + description.mid(fields.first().size());
    }
    QFont font = base;
    return font.fromString(text) ? font : base;
}

#include "entry_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace ovpkg {

SanitizedPath sanitizeEntryPath(const QString& storedName) {
    SanitizedPath result;
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int lead = 0;
    while (lead < name.size() && name.at(lead) == QLatin1Char('/')) ++lead;
    name.remove(0, lead);
    result.path = name;
    if (name.isEmpty()) return result;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    result.safe = !parts.contains(QStringLiteral(".."));
    return result;
}

ContainedPath containEntry(const QDir& target, const QString& entryName) {
    ContainedPath result;
    result.destination = QDir::toNativeSeparators(target.absoluteFilePath(entryName));
    const QString root = QDir::toNativeSeparators(target.absolutePath());
    const QString cleaned =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(result.destination).absoluteFilePath()));
    result.inside = cleaned == root || cleaned.startsWith(root + QDir::separator());
    return result;
}

PlatformFilter::PlatformFilter()
    // The lookahead keeps words such as "-window" or "-anything" from reading
    // as tags: a tag ends the base name or is followed by another part.
    : tag_(QStringLiteral("-(?<os>macosx|win|linux|any)(?<arch>32|64)?(?![^-.])")) {}

bool PlatformFilter::accept(QString& destination) const {
    const QFileInfo info(destination);
    const QString fileName = info.fileName();
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    QRegularExpressionMatchIterator it = tag_.globalMatch(base);
    if (!it.hasNext()) return true;
    bool acceptable = false;
    while (it.hasNext() && !acceptable) {
        const QRegularExpressionMatch m = it.next();
        const QString os = m.captured(QStringLiteral("os"));
        const QString arch = m.captured(QStringLiteral("arch"));
        acceptable = (arch.isEmpty() || arch.toInt() == 64) &&
                     (os == QLatin1String("any") || os == QLatin1String("linux"));
    }
    if (!acceptable) return false;
    QString cut = fileName;
    cut.remove(tag_);
    // The directory part of the destination stays exactly as it was.
    destination.chop(fileName.size());
    destination += cut;
    return true;
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isUsablePackageName(const QString& name) {
    // The longest file name, less the index file's ".lco".
    constexpr int NAME_BYTES = 255 - 4;
    if (!isPlainFileName(name) || name.startsWith(QLatin1Char('.')) ||
        QFile::encodeName(name).size() > NAME_BYTES)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph ||
            QStringView(u"\"[]*<>|+=;,?:").contains(c))
            return false;
    return true;
}

} // namespace ovpkg

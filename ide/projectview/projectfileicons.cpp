#include "projectview/projectfileicons.h"

#include <array>

#include "preferences/preferencesdata.h"
#include "import/importfiletypes.h"

ProjectFileIcons::IconId ProjectFileIcons::idForFileName(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    static const QStringList importable = ImportFileTypes::extensions();
    if (importable.contains(ext)) return ImportIcon;
    if (ext == QLatin1String("plot")) return GraphIcon;
    if (PreferencesData::sourceFileExtensions.contains(ext)) return SourceFileIcon;
    return PlainFileIcon;
}

// The pictures sit in this static library; naming the resource's
// initialiser keeps the linker from dropping it.
static void initIconResource() {
    Q_INIT_RESOURCE(projectview);
}

QIcon ProjectFileIcons::icon(IconId id) {
    // Filled once, by the first model that asks, and shared by all.
    static const bool loaded = (initIconResource(), true);
    (void)loaded;
    static const std::array<QIcon, 5> icons{
        QIcon(QStringLiteral(":/images/project/fileopen.png")),
        QIcon(QStringLiteral(":/images/project/file-flat.png")),
        QIcon(QStringLiteral(":/images/project/file-orvik.png")),
        QIcon(QStringLiteral(":/images/project/file-import.png")),
        QIcon(QStringLiteral(":/images/project/file-plot.png"))};
    return icons[size_t(id)];
}

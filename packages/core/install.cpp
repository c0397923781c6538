#include "install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

#include "entry_rules.h"
#include "package.h"

namespace ovpkg {

namespace {

// Metadata entries are read whole, so they must stay below this size as the
// archive's directory states it.
constexpr zip_uint64_t METADATA_LIMIT = 10485760;
constexpr qint64 COPY_BUFFER = 16384;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

int archiveErrorCode(zip_t* archive) {
    return zip_error_code_zip(zip_get_error(archive));
}

// The code of a failed read: the entry's own error, else the archive's.
int readErrorCode(zip_t* archive, zip_file_t* entry) {
    const int code = entry ? zip_error_code_zip(zip_file_get_error(entry)) : 0;
    return code ? code : archiveErrorCode(archive);
}

// Reads an open entry up to its end, keeping at most limit bytes. False when
// the data cannot be read (damaged or lying about its sizes).
bool readWhole(zip_file_t* entry, zip_uint64_t limit, QByteArray& out) {
    out.clear();
    char buffer[COPY_BUFFER];
    while (zip_uint64_t(out.size()) < limit) {
        const zip_uint64_t want = std::min<zip_uint64_t>(COPY_BUFFER, limit - out.size());
        const zip_int64_t n = zip_fread(entry, buffer, want);
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, int(n));
    }
    return true;
}

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// Entries that archivers of other systems add beside the content do not
// count when deciding whether the archive sits inside one folder.
bool isCountedEntry(const QString& name) {
    return !name.isEmpty() && !name.endsWith(QLatin1Char('/')) &&
           name != QLatin1String("__MACOSX") && !name.startsWith(QLatin1String("__MACOSX/")) &&
           name != QLatin1String(".DS_Store") && !name.endsWith(QLatin1String("/.DS_Store"));
}

QString slashes(QString name) {
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

Install::Install(const QString& packageDirectory, const QString& homeDirectory, QObject* parent)
    : QObject(parent), packageDirectory_(QDir::toNativeSeparators(packageDirectory)),
      homeDirectory_(homeDirectory) {}

QString Install::install(const QString& path) {
    if (!QFileInfo::exists(path)) {
        emit error(
            QStringLiteral("Package '%1' does not exist.").arg(QDir::toNativeSeparators(path)));
        status_ = NotFound;
        return QString();
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zip")) return installArchive(QDir::toNativeSeparators(path));
    status_ = suffix == QLatin1String("json") ? Idle : UnsupportedFile;
    return QString();
}

QString Install::installArchive(const QString& path) {
    auto fail = [this](InstallStatus status, const QString& text) {
        emit error(text);
        status_ = status;
        return QString();
    };

    // 1. Open.
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &openError));
    if (!archive)
        return fail(OpenFailed, QStringLiteral("Could not get open package '%1'").arg(path));
    zip_t* za = archive.get();
    const zip_int64_t count = std::max<zip_int64_t>(zip_get_num_entries(za, 0), 0);
    QDir target(packageDirectory_);

    // 2. First reading: the metadata.
    QByteArray metadata;
    QByteArray legacyXml;
    QString nestedName;
    QByteArray nestedStored;
    zip_uint64_t nestedSize = 0;
    QSet<QString> rootFiles;
    QSet<QString> rootDirs;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(ReadError,
                        QStringLiteral("Could not get file information in package %1").arg(path));
        const QString stored = QString::fromUtf8(st.name);
        const SanitizedPath entry = sanitizeEntryPath(stored);
        if (!entry.safe) {
            emit info(QStringLiteral("Skipping unsafe archive entry: '%1'").arg(slashes(stored)));
            continue;
        }
        const QString& name = entry.path;
        emit info(QStringLiteral("Processing file %1").arg(name));
        if (isCountedEntry(name)) {
            const int slash = name.indexOf(QLatin1Char('/'));
            if (slash < 0)
                rootFiles.insert(name);
            else
                rootDirs.insert(name.left(slash));
        }
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (name == QLatin1String("package.json")) {
            if (size >= METADATA_LIMIT)
                return fail(
                    ReadError,
                    QStringLiteral("Package metadata file is too large (%1 bytes)").arg(size));
            Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
            if (!file || !readWhole(file.get(), METADATA_LIMIT, metadata))
                return fail(ReadError,
                            QStringLiteral("There was an error reading the package json metadata "
                                           "from '%1': %2")
                                .arg(path, QString::number(readErrorCode(za, file.get()))));
            nestedName.clear();
            nestedStored.clear();
            break;
        }
        if (name.endsWith(QLatin1String("/package.json")) && name.count(QLatin1Char('/')) == 1) {
            nestedName = name;
            const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            nestedStored = raw ? QByteArray(raw) : QByteArray();
            nestedSize = size;
        } else if (name.endsWith(QLatin1String(".xml")) && size < METADATA_LIMIT) {
            Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
            if (!file || !readWhole(file.get(), METADATA_LIMIT, legacyXml))
                return fail(ReadError,
                            QStringLiteral("There was an error reading the package XML metadata "
                                           "from '%1': %2")
                                .arg(path, QString::number(readErrorCode(za, file.get()))));
        }
    }

    // 3. A package inside one top-level folder: its prefix is cut from every path.
    QString prefix;
    const QSet<QString> rootNames = rootFiles + rootDirs;
    if (metadata.isEmpty() && legacyXml.isEmpty() && !nestedName.isEmpty() &&
        rootNames.size() == 1) {
        const QString top = nestedName.section(QLatin1Char('/'), 0, 0);
        if (rootNames.contains(top)) {
            if (nestedSize >= METADATA_LIMIT)
                return fail(ReadError,
                            QStringLiteral("Package metadata file is too large (%1 bytes)")
                                .arg(nestedSize));
            const zip_int64_t index = zip_name_locate(za, nestedStored.constData(), ZIP_FL_ENC_RAW);
            Entry file(index >= 0 ? zip_fopen_index(za, zip_uint64_t(index), 0) : nullptr);
            if (file) {
                if (!readWhole(file.get(), METADATA_LIMIT, metadata))
                    return fail(ReadError,
                                QStringLiteral("There was an error reading the package json "
                                               "metadata from '%1': %2")
                                    .arg(path, QString::number(readErrorCode(za, file.get()))));
                prefix = top + QLatin1Char('/');
                emit info(QStringLiteral("Detected nested package structure. Stripping prefix '%1' "
                                         "from paths.")
                              .arg(prefix));
            }
        }
    }

    // 4. Legacy metadata.
    bool legacy = false;
    if (metadata.isEmpty() && !legacyXml.isEmpty()) {
        emit info(QStringLiteral(
            "Found possible legacy package metadata (XML) file. Converting to new package"));
        metadata = convertLegacyXml(legacyXml);
        legacy = true;
    }

    // 5. The package record.
    const Package package = Package::fromJson(metadata);

    if (metadata.isEmpty()) {
        // 6. No metadata: everything goes below the home directory.
        emit info(QStringLiteral("Package contains no metadata. You will not be able to remove "
                                 "this package using ovpkg. Performing extraction only to ORVIK "
                                 "installation directory"));
        target = QDir(homeDirectory_);
    } else {
        // 7. The package's own directory.
        if (!package.isValid())
            return fail(ReadError,
                        QStringLiteral("The package '%1' metadata is invalid").arg(path));
        const QString name = package.name();
        if (!isUsablePackageName(name))
            return fail(
                NameError,
                QStringLiteral("The package name '%1' contains invalid characters").arg(name));
        if (!target.cd(name)) {
            if (!target.mkdir(name) || !target.cd(name))
                return fail(WriteError,
                            tr("Could not create directory '%1' in '%2'")
                                .arg(name, QDir::toNativeSeparators(
                                               QDir(packageDirectory_).absolutePath())));
            emit info(
                QStringLiteral("Installing package '%1 <%2>' at '%3'")
                    .arg(name, package.version(), QDir::toNativeSeparators(target.absolutePath())));
        } else {
            const QString existingPath =
                QDir::toNativeSeparators(target.absoluteFilePath(QStringLiteral("package.json")));
            const Package existing = Package::fromFile(existingPath);
            if (!existing.isValid())
                return fail(NameError,
                            tr("Could not open existing package json file for inspection: '%1'")
                                .arg(existingPath));
            if (existing.name() != name)
                return fail(NameError,
                            tr("Package name conflict. Attempting to replace existing "
                               "package '%1' with new package '%2', but the names differ")
                                .arg(existing.name(), name));
            emit info(
                QStringLiteral("Replacing existing package '%1 <%2>' with new version '%3' at '%4'")
                    .arg(existing.name(), existing.version(), package.version(),
                         QDir::toNativeSeparators(target.absolutePath())));
        }

        // 8. Converted legacy metadata is written before any entry.
        if (legacy) {
            const QString jsonPath = target.absoluteFilePath(QStringLiteral("package.json"));
            QFile out(jsonPath);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
                return fail(WriteError,
                            QStringLiteral("Could not open file for writing: %1. Please "
                                           "check permissions. Aborting.")
                                .arg(jsonPath));
            if (!out.resize(0) || out.write(metadata) != metadata.size()) {
                out.close();
                return fail(
                    WriteError,
                    QStringLiteral("Write error saving package metadata. Disk may be full."));
            }
        }
    }

    // 9. Second reading: extraction in archive order.
    const PlatformFilter filter;
    const QStringList dlibs = package.dlibs();
    const QDir home(homeDirectory_);
    int extracted = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
        if (!file)
            return fail(ReadError,
                        QStringLiteral("There was an error reading data from the package '%1': %2")
                            .arg(path, QString::number(archiveErrorCode(za))));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(ReadError,
                        QStringLiteral("Could not get file information in package %1").arg(path));
        const QString stored = QString::fromUtf8(st.name);
        const SanitizedPath entry = sanitizeEntryPath(stored);
        if (!entry.safe) {
            emit info(QStringLiteral("Skipping unsafe archive entry: '%1'").arg(slashes(stored)));
            continue;
        }
        QString name = entry.path;
        if (!prefix.isEmpty()) {
            if (!name.startsWith(prefix)) continue;
            name.remove(0, prefix.size());
        }
        int lead = 0;
        while (lead < name.size() && name.at(lead) == QLatin1Char('/')) ++lead;
        name.remove(0, lead);
        if (name.isEmpty()) continue;

        const ContainedPath contained = containEntry(target, name);
        if (!contained.inside) {
            emit info(QStringLiteral("Skipping entry that resolves outside target directory: '%1'")
                          .arg(name));
            continue;
        }
        QString destination = contained.destination;
        if (!filter.accept(destination)) {
            emit info(
                QStringLiteral(
                    "Skipping file %1. Does not meet criteria for this platform/architecture.")
                    .arg(name));
            continue;
        }

        const QString fileName = QFileInfo(destination).fileName();
        QString directory;
        if (!fileName.isEmpty() && dlibs.contains(fileName)) {
            directory = home.absoluteFilePath(QStringLiteral("dlib"));
            if (!QFileInfo::exists(directory)) home.mkpath(QStringLiteral("dlib"));
            destination = QDir::toNativeSeparators(QDir(directory).absoluteFilePath(fileName));
        } else {
            directory = QFileInfo(destination).path();
            if (!QFileInfo::exists(directory)) QDir().mkpath(directory);
        }
        if (!QFileInfo(directory).isDir())
            return fail(WriteError, QStringLiteral("There was an error for the package '%1': Could "
                                                   "not create directory '%2'")
                                        .arg(path, QDir::toNativeSeparators(
                                                       QFileInfo(directory).absoluteFilePath())));
        if (endsWithSeparator(destination)) continue;
        if (QFileInfo(destination).isDir())
            return fail(WriteError,
                        QStringLiteral("Cannot overwrite existing directory with file."));

        QFile out(destination);
        if (!out.open(QIODevice::WriteOnly))
            return fail(WriteError, QStringLiteral("Could not open file for writing: %1. Please "
                                                   "check permissions. Aborting.")
                                        .arg(destination));
        emit info(QStringLiteral("Extracting '%1'")
                      .arg(QDir::toNativeSeparators(QFileInfo(destination).absoluteFilePath())));
        const QString writeFailure =
            QStringLiteral("Write error extracting '%1'. Disk may be full.").arg(name);
        if (!out.resize(0)) return fail(WriteError, writeFailure);
        char buffer[COPY_BUFFER];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(
                    ReadError,
                    QStringLiteral("There was an error reading data from the package '%1': %2")
                        .arg(path, QString::number(readErrorCode(za, file.get()))));
            if (n == 0) break;
            if (out.write(buffer, n) != n) return fail(WriteError, writeFailure);
        }
        ++extracted;
    }

    // 10. Finish.
    archive.reset();
    if (metadata.isEmpty())
        emit info(QStringLiteral("Archive extracted '%1' successfully").arg(path));
    else
        emit info(QStringLiteral("Package '%1' installed successfully (%2 files)")
                      .arg(package.name(), QString::number(extracted)));
    status_ = Success;
    return package.name();
}

QByteArray Install::convertLegacyXml(const QByteArray& xml) {
    Package package;
    package.setDescription(QStringLiteral("Auto-generated package from legacy XML application"));
    QStringList sources;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QLatin1String("name")) {
            // A text cut short by a reader error names nothing.
            const QString text = reader.readElementText();
            if (!reader.hasError()) package.setName(text);
        } else if (reader.name() == QLatin1String("source")) {
            const QString text = reader.readElementText();
            if (!reader.hasError()) sources.append(text);
        }
    }
    package.setSources(sources);
    if (reader.hasError())
        emit error(QStringLiteral("XML Parse Error: %1").arg(reader.errorString()));
    return package.toJson();
}

} // namespace ovpkg

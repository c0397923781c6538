/*
 * Turns package.json text into a shared, copy-on-write record and back again. Public calls go
 * through a pointer to a reference-counted data block: reading leaves it shared, while writing
 * first detaches it if another copy holds it. Reading a file ends in the JSON parser, which takes
 * each known key out of a working object, fills the record through the setters and reports the
 * keys left over. A state number, where zero means invalid, tells a real record from a failed
 * read, so callers test validity instead of catching errors.
 */
#include "package.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSharedData>
#include <QtGlobal>

#include <unistd.h>

#include "paths.h"

namespace ovpkg {

// Detaching clones this through its implicit copy constructor, so a field added here is copied
// without further code. It must also be added to fromJson and toJson, or it is lost in the file.
class PackageData : public QSharedData {
  public:
    QString name;
    // Holds only until setVersion is called: fromJson calls it even without a "version" key, which
    // leaves an empty string here.
    QString version = QStringLiteral("0.0.0");
    QString author;
    QString repo;
    QString description;
    QStringList keywords;
    QString license;
    QStringList sources;
    QStringList dlibs;
    QList<Package> dependencies;
    // Zero until setName or setState is called; it is not written to the JSON.
    qint32 state = 0;
};

Package::Package(QObject* parent) : QObject(parent), d(new PackageData) {}

Package::Package(const QString& name, const QString& version, QObject* parent) : Package(parent) {
    setName(name);
    setVersion(version);
}

// A copy has no parent: ownership stays with the original.
Package::Package(const Package& other) : QObject(nullptr), d(other.d) {}

// Only the record is shared; the target keeps its own QObject parent.
Package& Package::operator=(const Package& other) {
    d = other.d;
    return *this;
}

// Defined here because destroying the shared pointer needs the complete PackageData, which the
// header only declares.
Package::~Package() = default;

QString Package::name() const {
    return d->name;
}
QString Package::version() const {
    return d->version;
}
QString Package::author() const {
    return d->author;
}
QString Package::repo() const {
    return d->repo;
}
QString Package::description() const {
    return d->description;
}
QString Package::license() const {
    return d->license;
}
QStringList Package::keywords() const {
    return d->keywords;
}
QStringList Package::sources() const {
    return d->sources;
}
QStringList Package::dlibs() const {
    return d->dlibs;
}
QList<Package> Package::dependencies() const {
    return d->dependencies;
}
int Package::state() const {
    return d->state;
}
bool Package::isValid() const {
    return d->state != 0;
}

void Package::setName(const QString& name) {
    // The non-const access detaches a shared record, so this line may copy it; the next one then
    // writes to the same private copy.
    d->state = 1;
    d->name = name;
}
void Package::setVersion(const QString& version) {
    d->version = version;
}
void Package::setAuthor(const QString& author) {
    d->author = author;
}
void Package::setRepo(const QString& repo) {
    d->repo = repo;
}
void Package::setDescription(const QString& description) {
    d->description = description;
}
void Package::setLicense(const QString& license) {
    d->license = license;
}
void Package::setKeywords(const QStringList& keywords) {
    d->keywords = keywords;
}
void Package::setSources(const QStringList& sources) {
    d->sources = sources;
}
void Package::setDlibs(const QStringList& dlibs) {
    d->dlibs = dlibs;
}
void Package::setDependencies(const QList<Package>& dependencies) {
    d->dependencies = dependencies;
}
void Package::setState(int state) {
    d->state = state;
}
// The other fields stay readable, but toJson gives nothing from now on.
void Package::invalidate() {
    d->state = 0;
}

namespace {

// Takes a member out of the object, so that what is left afterwards are the
// unknown keys.
QJsonValue take(QJsonObject& object, const char* key) {
    return object.take(QLatin1String(key));
}

// Elements that are not strings read as empty strings, keeping their places.
QStringList stringList(const QJsonValue& value) {
    QStringList list;
    // A value that is missing or no array gives an empty list; ["a", 5, "b"] gives "a", "", "b".
    for (const QJsonValue& element : value.toArray()) list.append(element.toString());
    return list;
}

QJsonArray jsonArray(const QStringList& list) {
    QJsonArray array;
    for (const QString& s : list) array.append(s);
    return array;
}

} // namespace

Package Package::fromJson(const QByteArray& json) {
    Package package;
    if (json.isEmpty()) return package;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return package;
    QJsonObject object = document.object();

    package.setName(take(object, "name").toString());
    package.setVersion(take(object, "version").toString());
    package.setAuthor(take(object, "author").toString());
    package.setRepo(take(object, "repo").toString());
    package.setDescription(take(object, "description").toString());
    package.setKeywords(stringList(take(object, "keywords")));
    package.setLicense(take(object, "license").toString());
    package.setSources(stringList(take(object, "src")));
    package.setDlibs(stringList(take(object, "dlib")));

    // Each dependency is an object whose first member in key order names it
    // (key) and its version (value). Elements that are no objects, or empty
    // ones, name nothing and are passed over.
    QList<Package> dependencies;
    // {"b": "2", "a": "1"} yields only a dependency "a" of version "1"; "b" is dropped without a
    // report, since the whole "deps" value has already left the object.
    for (const QJsonValue& element : take(object, "deps").toArray()) {
        const QJsonObject dep = element.toObject();
        if (dep.isEmpty()) continue;
        const auto first = dep.constBegin(); // QJsonObject keeps its keys sorted
        dependencies.append(Package(first.key(), first.value().toString()));
    }
    package.setDependencies(dependencies);

    // Leftover keys do not invalidate the record, but they are not stored, so writing it back
    // loses them.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        qCritical("Unknown key found in package data '%s'", it.key().toLocal8Bit().constData());

    package.setState(1);
    // Even "{}" arrives here as a valid record with an empty name, for which toJson returns
    // nothing.
    return package;
}

Package Package::fromFile(const QString& path) {
    // Only a regular file is metadata: a FIFO or a device under the name
    // (planted in a package's folder) would be read for ever.
    const int fd = open_regular_file(QFile::encodeName(path).constData());
    if (fd < 0) return Package();
    QFile file;
    // Once open succeeds, the file owns the descriptor and closes it; on failure it is closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Package();
    }
    // Text cut short by a read error does not parse as an object and so ends as an invalid record.
    const QByteArray contents = file.readAll();
    file.close();
    return fromJson(contents);
}

QByteArray Package::toJson() const {
    if (d->state == 0 || d->name.isEmpty()) return QByteArray();
    QJsonObject object;
    object.insert(QStringLiteral("name"), d->name);
    object.insert(QStringLiteral("version"),
                  d->version.isEmpty() ? QStringLiteral("0.0.0") : d->version);
    object.insert(QStringLiteral("author"), d->author);
    object.insert(QStringLiteral("repo"), d->repo);
    object.insert(QStringLiteral("description"), d->description);
    object.insert(QStringLiteral("license"), d->license);
    object.insert(QStringLiteral("keywords"), jsonArray(d->keywords));
    object.insert(QStringLiteral("src"), jsonArray(d->sources));
    object.insert(QStringLiteral("dlib"), jsonArray(d->dlibs));
    QJsonArray deps;
    // Of a dependency only name and version survive, as one single-member object each, the shape
    // fromJson reads. An empty version stays empty here, unlike the package's own.
    for (const Package& dep : d->dependencies) {
        QJsonObject entry;
        entry.insert(dep.name(), dep.version());
        deps.append(entry);
    }
    object.insert(QStringLiteral("deps"), deps);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace ovpkg

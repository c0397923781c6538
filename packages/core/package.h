// The record of one installed package and its package.json form.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace ovpkg {

class PackageData;

// A package record. It is a QObject only for the sake of the front ends'
// meta-object use; unlike other QObjects it is passed by value: copies share
// one record and a setter detaches its own copy first.
class Package : public QObject {
    Q_OBJECT

  public:
    explicit Package(QObject* parent = nullptr);
    Package(const QString& name, const QString& version, QObject* parent = nullptr);
    Package(const Package& other);
    Package& operator=(const Package& other);
    ~Package() override;

    QString name() const;
    QString version() const;
    QString author() const;
    QString repo() const;
    QString description() const;
    QString license() const;
    QStringList keywords() const;
    QStringList sources() const;
    QStringList dlibs() const;
    QList<Package> dependencies() const;
    int state() const;
    bool isValid() const;

    // Naming a record makes it valid (state 1), even with an empty name.
    void setName(const QString& name);
    void setVersion(const QString& version);
    void setAuthor(const QString& author);
    void setRepo(const QString& repo);
    void setDescription(const QString& description);
    void setLicense(const QString& license);
    void setKeywords(const QStringList& keywords);
    void setSources(const QStringList& sources);
    void setDlibs(const QStringList& dlibs);
    void setDependencies(const QList<Package>& dependencies);
    void setState(int state);
    void invalidate();

    // package.json text to a record: empty text or text whose top level is
    // no object gives an invalid record.
    static Package fromJson(const QByteArray& json);
    // A missing or unreadable file gives an invalid record.
    static Package fromFile(const QString& path);
    // All ten members, keys sorted, four blanks of indentation; empty for an
    // invalid or nameless record.
    QByteArray toJson() const;

  private:
    QSharedDataPointer<PackageData> d;
};

} // namespace ovpkg

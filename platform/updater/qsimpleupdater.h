// The IDE's update check: per feed address, the module version that runs,
// whether the kit itself tells the user about an update and whether the
// IDE installs downloads itself; a check reads the feed and compares
// versions.
//
// The feed is a JSON document:
//   { "updates": { "linux": { "latest-version": "26.1.4.5620",
//                             "download-url": "https://…/orvik.tar.gz",
//                             "changelog": "text" } } }
// Versions compare as dot-separated numbers, part by part (a missing part
// counts as 0); a feed without the platform's entry, or that is no valid
// JSON, reports no update.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class QSimpleUpdater : public QObject {
    Q_OBJECT

  public:
    static QSimpleUpdater* getInstance();

    void setModuleVersion(const QString& url, const QString& version);
    void setUseCustomInstallProcedures(const QString& url, bool custom);
    void setNotifyOnUpdate(const QString& url, bool notify);
    QString getModuleVersion(const QString& url) const;
    bool getUseCustomInstallProcedures(const QString& url) const;
    bool getNotifyOnUpdate(const QString& url) const;

    // Starts reading the feed; checkingFinished(url) follows, also when the
    // feed could not be read.
    void checkForUpdates(const QString& url);
    bool getUpdateAvailable(const QString& url) const;
    QString getLatestVersion(const QString& url) const;
    QString getDownloadUrl(const QString& url) const;
    QString getChangelog(const QString& url) const;
    // Why the last check of a feed could not read it (the network's error
    // text); empty when the feed was read.
    QString getCheckError(const QString& url) const;

    // Negative, 0 or positive as a is older than, equal to or newer than b.
    static int compareVersions(const QString& a, const QString& b);
    // Reads a feed document into the entry of a feed address.
    bool readFeed(const QString& url, const QByteArray& document);

  signals:
    void checkingFinished(const QString& url);
    void downloadFinished(const QString& url, const QString& filepath);

  private:
    struct Feed {
        QString moduleVersion;
        bool customInstall = false;
        bool notifyOnUpdate = true;
        bool updateAvailable = false;
        QString latestVersion;
        QString downloadUrl;
        QString changelog;
        QString checkError;
    };

    explicit QSimpleUpdater(QObject* parent = nullptr);
    void replyFinished(const QString& url, QNetworkReply* reply);

    QMap<QString, Feed> m_feeds;
    QNetworkAccessManager* m_network = nullptr;
};

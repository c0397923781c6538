// The IDE's use of an external conda installation: where it lives, the
// environment and command line of each run, the two runners (a background
// query that returns conda's JSON answer, and a run under the output dialog
// that the user can cancel), the channels and the download account, and
// the package operations the dialogs call. A failed run is classified and
// reported by the runner itself, so callers act only on success.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace CondaUtils {

// ---- Runner ----
QString condaHome();
QString condaExecutable();
bool isInstalled();
QString commandLine(const QString& condaCommand);
QProcessEnvironment processEnvironment(const QString& condarc);
QJsonDocument exec(const QString& condaCommand, const QString& condarc);
int raw_callback(const QString& condaCommand, QWidget* parent, const QString& condarc);
bool isSuccess(const QJsonDocument& document);

// How long a run may take once started (ten minutes); a run that passes it
// is killed and reported as timed out. Tests shorten it.
int runTimeLimit();
void setRunTimeLimit(int milliseconds);

// Replaces the password of every "scheme://user:password@" in the text by
// a fixed run of asterisks.
QString maskPasswords(const QString& text);

// ---- Channels and account ----
struct Credentials {
    QString user;
    QString password;
};

Credentials credentials();
void setCredentials(const QString& user, const QString& password);
QJsonDocument configGet(const QString& key);
bool configAppend(const QString& key, const QString& value);
bool configRemove(const QString& key, const QString& value);
bool configRemoveKey(const QString& key);
QStringList channels(bool withProductChannels, bool withDefault);
// One argument of a command line that QProcess::splitCommand splits: in
// double quotes, each double quote inside written as three (the splitter
// reads three quotes in a row as one literal quote), so blanks and quotes in
// a channel that another tool configured neither split it nor add options.
QString quotedArgument(const QString& text);
QString channelOptions(bool withDefault);
QString channelBaseUrl(const QString& channelUrl);
void fetchChannelData(const QString& channelUrl,
                      const std::function<void(const QJsonDocument&, const QString&)>& callback);
// A channel text that would split or extend conda's argument list (a double
// quote or a control character in it) is never passed on.
bool isSafeChannelText(const QString& text);

// ---- Package operations ----
struct SearchResult {
    QJsonArray packages;
    QHash<QString, QStringList> versions;
};

QJsonDocument listPackages();
QJsonDocument cleanCache();
QJsonDocument search();
SearchResult searchPackages();
// The reductions of searchPackages and latestVersions, of an answer at hand.
SearchResult searchResultOf(const QJsonDocument& answer);
QJsonDocument updateJson(const QString& package);
QJsonDocument updateAllJson(bool dryRun);
QHash<QString, QString> latestVersions();
QHash<QString, QString> latestVersionsOf(const QJsonDocument& answer);
int updatePackage(const QString& package, QWidget* parent);
int updateAllPackages(QWidget* parent);
int installPackage(const QString& package, QWidget* parent);
int removePackage(const QString& package, QWidget* parent);

// The configuration file argument of every run.
inline const QString condarcArgument = QStringLiteral("$CONDA_PREFIX/.condarc");

} // namespace CondaUtils

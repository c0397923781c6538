// The search worker: runs one SearchRequest at a time on a thread of its own
// (the browser moves it there), walks the folders, reads the files, matches
// them line by line and hands back one result item per file through a
// blocking connection, so its items are never touched by both threads.
#pragma once

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVector>

#include "search/searchrequest.h"

class QTextCodec;
class QTreeWidgetItem;
class SearchLineReader;

// The lower-case suffixes skipped when binaries are ignored.
const QStringList& binaryFileExtensions();

// Item data roles of the result tree beyond Qt::UserRole: the text a match
// item matched at search time, compared again before a replace.
enum SearchItemRole { MatchedTextRole = Qt::UserRole + 1 };

// Adds one match item to the file item of the path, made on first use (its
// user data is the file's modification time in ms, 0 when missing); returns
// the file item.
QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const QStringList& matchData);
// The line as HTML with the span [start, start + length) highlighted.
QString highlightedLineHtml(const QString& line, int start, int length);

class SourceSearchThread : public QThread {
    Q_OBJECT

  public:
    // The codec decodes the files' lines (the IDE's default text codec).
    explicit SourceSearchThread(const QTextCodec* codec, QObject* parent = nullptr);
    ~SourceSearchThread() override;

  signals:
    void addMatch(QTreeWidgetItem* item);
    // Declared for connections; the search does not emit it.
    void updateSearchCount(int count);
    void searchOver();
    void searchingPath(QString path);

  public slots:
    void startSearch(SearchRequest request);
    void searchFiles(QVector<QString> files, QSet<QString> openEditorFiles);
    // Called directly from the GUI thread.
    void stopSearch();

  private:
    bool stopped();
    void walkDirectory(const QString& directory);
    void searchFile(const QString& path);
    void searchText(const QString& path, const QByteArray& bytes);
    void emitListingItem(const QString& path);

    SearchRequest m_request;
    SearchLineReader* m_reader;
    QMutex m_stopMutex;
    bool m_stop = false;
};

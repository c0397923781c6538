// The folder walk of one search in files, read straight from the file
// system: depth first from a root, each folder's files before the
// subfolders found in it. A folder gives its files that the request's
// patterns, binary suffixes and size limit let through, sorted by name;
// hidden files are taken, links to files are not, hidden subfolders are not
// entered, links to folders are followed, and a folder met again (a link
// back) is not walked twice.
#pragma once

#include <QtCore/QRegExp>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <set>
#include <utility>

struct SearchRequest;

class SearchFolderWalk {
  public:
    explicit SearchFolderWalk(const SearchRequest& request);

    // Starts over at a folder (an absolute path).
    void start(const QString& root);
    // The next folder (cleaned absolute path) and its files (full paths);
    // false when the walk is done.
    bool next(QString* folder, QVector<QString>* files);

  private:
    bool takesName(const QString& name) const;

    // Patterns of the form *.ext are matched by their suffix; the rest as
    // wildcards, all without regard to case.
    QStringList m_suffixPatterns;
    QVector<QRegExp> m_wildcards;
    bool m_anyName = false;
    QSet<QString> m_skipped;
    qint64 m_sizeLimit = 0;
    bool m_subfolders = true;
    QStringList m_stack;
    std::set<std::pair<unsigned long long, unsigned long long>> m_walked;
};

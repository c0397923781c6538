// One search in files as the browser hands it to its worker: what to look
// for, where, and how. A value type, copied whenever it travels; registered
// as the meta-type "SearchRequest" so it can pass queued connections.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMetaType>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVector>

enum SearchModeFlag { ReferencesMode = 1, AssignmentsMode = 2 };

struct SearchRequest {
    QString searchTerm;
    // Entries separated by ";": folders to walk and single files.
    QString directories;
    // Wildcard patterns of file names separated by ";"; spaces are ignored.
    QString filePatterns;
    // Empty means a plain text search for searchTerm.
    QVector<QRegularExpression> expressions;
    QSet<QString> openFiles;
    bool useRegex = false;
    bool matchCase = false;
    bool searchSubdirs = true;
    bool wholeWord = false;
    bool ignoreBinaries = true;
    int maxFileSizeMB = 0;
    int searchMode = 0;
    bool expandResults = false;
    // The text of each open document, encoded with the default text codec,
    // taken on the GUI thread when the request is prepared: the worker reads
    // these and never the editor's widgets.
    QHash<QString, QByteArray> openFileTexts;
};

Q_DECLARE_METATYPE(SearchRequest)

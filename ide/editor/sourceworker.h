// The background job that reads one source document's cleaned lines (strings
// and comments blanked) for the procedures, keywords, functions and
// structure definitions the tab's function browser lists, the line of each,
// and completion entries for what the file defines, for the structure
// variables it declares and for what the libraries give (the active ones and
// those the file's own library statements name). Runs on Qt's global thread
// pool; the document takes the results over on the finish event.
//
// The completion-source preference and the text codec are read when the
// worker is made, on the GUI thread: the preferences store has no lock for
// readers on other threads.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMultiMap>
#include <QtCore/QStringList>

#include "editor/abstractworker.h"

class QTextCodec;
struct WorkspaceHandle_struct;

class SourceWorker : public AbstractWorker {
    Q_OBJECT

  public:
    // `receiver` gets the start and finish events; the main workspace gives
    // the structure definitions the file may use.
    explicit SourceWorker(QObject* receiver);
    // With the values given, for callers off the GUI thread and tests.
    SourceWorker(QObject* receiver, int completionSource, const QTextCodec* codec,
                 WorkspaceHandle_struct* workspace);
    ~SourceWorker() override;

    void doWork() override;

    QString lineText(int line) const;
    QString statementFrom(int line, int column, bool braces) const;

    QStringList functionEntries;
    QStringList completionEntries;
    QMap<int, QString> functionMap;
    QList<QByteArray> lines;
    // Structure type (lower case) -> the variables declared of it.
    QMultiMap<QString, QString> structVariables;

  private:
    int m_completionSource;
    const QTextCodec* m_codec;
    WorkspaceHandle_struct* m_workspace;
};

// The record that the views of one source document share.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include "editor/markermessage.h"
#include "editor/smartreader.h"
#include "editor/sourceworker.h"
#include "framework/utils/fileutils.h"
#include "framework/utils/textfileformat.h"

struct ScanResult;

class SourceDocumentPrivate {
  public:
    // The menu is a widget held by value, so the record can be created only once a QApplication
    // exists and on the GUI thread; it also makes the record impossible to copy.
    SourceDocumentPrivate() : contextMenu(QObject::tr("View")) {}

    // Starts at one, which counts the view that creates the record.
    int ref = 1;
    SmartReader reader;
    SourceWorker* worker = nullptr;
    QMap<int, QString> functionMap;
    QMenu contextMenu;
    QString fileName;
    bool untitled = true;
    QDateTime lastModified;
    bool changePromptShown = true;
    QHash<int, QList<MarkerMessage>> runMessages;
    QHash<int, QList<MarkerMessage>> analysisMessages;
    QString highlightedWord;
    // A plain pointer, not freed with the record.
    ScanResult* parseResult = nullptr;
    Utils::FileName filePath;
    Utils::TextFileFormat format;
    int lastReadResult = 0;
    QByteArray decodingErrorSample;
    QString lastErrorString;
};

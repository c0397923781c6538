// The editor's parser thread type. A source document parses on its worker
// (SourceWorker); this class is the thread type that the editor's
// meta-object interface names, and runs an ordinary event loop.
#pragma once

#include <QtCore/QThread>

class SourceParser : public QThread {
    Q_OBJECT

  public:
    explicit SourceParser(QObject* parent = nullptr);
};

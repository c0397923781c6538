// A logger engine that appends one line per message to a file:
// "[hh:mm:ss.zzz] [Level] part part ...". The file is opened on the first
// message, so that an engine whose levels stay off creates no file; a link,
// or a file of another user, found under the name gets nothing.
#pragma once

#include <QtCore/QFile>

#include "qxtlogger.h"

class QxtBasicFileLoggerEngine : public QxtLoggerEngine {
  public:
    explicit QxtBasicFileLoggerEngine(const QString& fileName);
    void writeFormatted(QxtLogger::LogLevel level, const QVariantList& messages) override;
    QString logFileName() const { return m_file.fileName(); }

  private:
    QFile m_file;
    bool m_refused = false;
};

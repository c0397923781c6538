#include "qxtbasicfileloggerengine.h"

#include <QtCore/QTime>

QxtBasicFileLoggerEngine::QxtBasicFileLoggerEngine(const QString& fileName) : m_file(fileName) {}

void QxtBasicFileLoggerEngine::writeFormatted(QxtLogger::LogLevel level,
                                              const QVariantList& messages) {
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QStringList parts;
    for (const QVariant& part : messages) parts << part.toString();
    QString level_name = QxtLogger::logLevelToString(level);
    level_name.chop(5); // "DebugLevel" is written as "Debug"
    const QString line = QStringLiteral("[%1] [%2] %3\n")
                             .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                                  level_name, parts.join(QLatin1Char(' ')));
    m_file.write(line.toUtf8());
    m_file.flush();
}

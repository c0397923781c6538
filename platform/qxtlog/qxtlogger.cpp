/*
 * Passes each message of an enabled level to the engines that accept that level, one message at a
 * time. The level methods all go through logArgs, which builds the list, to log, which filters and
 * delivers. One mutex guards the engine table and stays held while engines write, so lines from
 * different threads do not mix. It is not recursive: an engine that logs from writeFormatted would
 * deadlock.
 */
#include "qxtlogger.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {
// Messages may come from any thread (the engine's among them).
QMutex& loggerMutex() {
    static QMutex mutex;
    return mutex;
}
} // namespace

QxtLogger* QxtLogger::getInstance() {
    static QxtLogger logger;
    return &logger;
}

void QxtLogger::addLoggerEngine(const QString& name, QxtLoggerEngine* engine) {
    QMutexLocker lock(&loggerMutex());
    // A null engine removes the name, so the table never holds a null pointer for log to call
    // through.
    if (engine)
        m_engines.insert(name, std::shared_ptr<QxtLoggerEngine>(engine));
    else
        m_engines.remove(name);
}

void QxtLogger::removeLoggerEngine(const QString& name) {
    QMutexLocker lock(&loggerMutex());
    m_engines.remove(name);
}

QxtLoggerEngine* QxtLogger::engine(const QString& name) const {
    QMutexLocker lock(&loggerMutex());
    auto it = m_engines.find(name);
    // The pointer stays owned by the table and is valid only until its name is replaced or
    // removed.
    return it == m_engines.end() ? nullptr : it->get();
}

void QxtLogger::log(LogLevel level, const QVariantList& message) {
    QMutexLocker lock(&loggerMutex());
    if (!m_levels.testFlag(level)) return;
    for (const auto& engine : qAsConst(m_engines))
        if (engine->isLogLevelEnabled(level)) engine->writeFormatted(level, message);
}

void QxtLogger::logArgs(LogLevel level, const QVariant& a, const QVariant& b, const QVariant& c) {
    // The first value is kept even when invalid; b and c are dropped one by one, so (1,
    // QVariant(), 3) logs 1 and 3.
    QVariantList message{a};
    if (b.isValid()) message << b;
    if (c.isValid()) message << c;
    log(level, message);
}

void QxtLogger::trace(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(TraceLevel, a, b, c);
}
void QxtLogger::debug(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(DebugLevel, a, b, c);
}
void QxtLogger::info(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(InfoLevel, a, b, c);
}
void QxtLogger::warning(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(WarningLevel, a, b, c);
}
void QxtLogger::error(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(ErrorLevel, a, b, c);
}
void QxtLogger::critical(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(CriticalLevel, a, b, c);
}
void QxtLogger::fatal(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(FatalLevel, a, b, c);
}
void QxtLogger::write(const QVariant& a, const QVariant& b, const QVariant& c) {
    logArgs(WriteLevel, a, b, c);
}

QString QxtLogger::logLevelToString(LogLevel level) {
    // The file engine cuts the last five characters, so each single level's name must end in
    // "Level". Combined values such as AllLevels reach the default.
    switch (level) {
    case TraceLevel:
        return QStringLiteral("TraceLevel");
    case DebugLevel:
        return QStringLiteral("DebugLevel");
    case InfoLevel:
        return QStringLiteral("InfoLevel");
    case WarningLevel:
        return QStringLiteral("WarningLevel");
    case ErrorLevel:
        return QStringLiteral("ErrorLevel");
    case CriticalLevel:
        return QStringLiteral("CriticalLevel");
    case FatalLevel:
        return QStringLiteral("FatalLevel");
    case WriteLevel:
        return QStringLiteral("WriteLevel");
    default:
        return QStringLiteral("NoLevels");
    }
}

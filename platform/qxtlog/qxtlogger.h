// The IDE's process-wide logger: a set of enabled levels and named engines
// that receive every message of an enabled level. The IDE switches all
// levels off at start-up and on again with a file engine under "--debug".
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class QxtLoggerEngine;

class QxtLogger {
  public:
    enum LogLevel {
        NoLevels = 0,
        TraceLevel = 1 << 0,
        DebugLevel = 1 << 1,
        InfoLevel = 1 << 2,
        WarningLevel = 1 << 3,
        ErrorLevel = 1 << 4,
        CriticalLevel = 1 << 5,
        FatalLevel = 1 << 6,
        WriteLevel = 1 << 7,
        AllLevels = 0xff
    };
    Q_DECLARE_FLAGS(LogLevels, LogLevel)

    static QxtLogger* getInstance();

    void enableAllLogLevels() { m_levels = AllLevels; }
    void disableAllLogLevels() { m_levels = NoLevels; }
    void enableLogLevels(LogLevels levels) { m_levels |= levels; }
    void disableLogLevels(LogLevels levels) { m_levels &= ~levels; }
    bool isLogLevelEnabled(LogLevel level) const { return m_levels.testFlag(level); }

    // The logger owns its engines; a second engine under a name replaces
    // the first (which is deleted).
    void addLoggerEngine(const QString& name, QxtLoggerEngine* engine);
    void removeLoggerEngine(const QString& name);
    QxtLoggerEngine* engine(const QString& name) const;
    QStringList allLoggerEngines() const { return m_engines.keys(); }

    void log(LogLevel level, const QVariantList& message);
    void trace(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void debug(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void info(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void warning(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void error(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void critical(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void fatal(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});
    void write(const QVariant& a, const QVariant& b = {}, const QVariant& c = {});

    static QString logLevelToString(LogLevel level);

  private:
    QxtLogger() = default;
    void logArgs(LogLevel level, const QVariant& a, const QVariant& b, const QVariant& c);

    LogLevels m_levels = AllLevels;
    QMap<QString, std::shared_ptr<QxtLoggerEngine>> m_engines;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QxtLogger::LogLevels)

#define qxtLog QxtLogger::getInstance()

// An engine receives the messages of the levels it has enabled (all by
// default) in addition to the logger's own level filter.
class QxtLoggerEngine {
  public:
    virtual ~QxtLoggerEngine() = default;
    virtual void writeFormatted(QxtLogger::LogLevel level, const QVariantList& messages) = 0;
    void setLogLevelsEnabled(QxtLogger::LogLevels levels) { m_levels = levels; }
    bool isLogLevelEnabled(QxtLogger::LogLevel level) const { return m_levels.testFlag(level); }

  private:
    QxtLogger::LogLevels m_levels = QxtLogger::AllLevels;
};

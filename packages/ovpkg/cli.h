// The command line of ovpkg: one command of the package manager per run,
// with the engine started just far enough for it.
#pragma once

#include <QObject>
#include <QString>

namespace ovpkg {

class CLI : public QObject {
    Q_OBJECT

  public:
    explicit CLI(QObject* parent = nullptr);

    // Parses the application's arguments, runs the command and returns the
    // exit status: 0, or 1 when the manager's own results say the command
    // failed. The parser's help, version and option errors, and the failures
    // before the command runs, end the process here with their status.
    int run();

    // ORVIKHOME26 when set and not empty; else the directory that holds the
    // executable orvik, looked for in programDirectory and then on PATH.
    // Ends the process with status 1 when there is none.
    static QString findHome(const QString& programDirectory);
};

} // namespace ovpkg

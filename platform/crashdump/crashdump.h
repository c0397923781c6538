// The IDE's crash-dump handler: when the process crashes it writes a dump
// file (the signal, the process, the time, the call stack and the memory
// map) into a directory of its user's own and starts the reporter program,
// when one is configured, with the path of the new dump as its only
// argument.
//
// Dump directories are created with mode 0700 and must belong to the user
// (a symbolic link or another user's directory is refused); dump files are
// new files of mode 0600. The reporter is started by fork and execvp with
// an argument vector, never through a shell, and detached from the
// crashing process.
#pragma once

#include <string>

class BreakpadQt {
  public:
    // The process-wide handler, installed on first use for the fatal signals;
    // dumps go to a per-user directory under the system temporary directory
    // until setDumpPath.
    static BreakpadQt& instance();

    // A relative path is taken beside the program. The directory is made
    // with its parents.
    void setDumpPath(const std::string& path);
    // An empty path: no reporter.
    void setReporter(const std::string& path);
    // Writes a dump of the running process now (and starts the reporter).
    bool writeMinidump();

    static void setHandledResult(int value);
    // What runs after a dump was attempted: false when none was written; else
    // the reporter starts and the result is whether the handled result is 1.
    static bool dumpCallback(const char* dump_path, bool succeeded);
    // False when no reporter is set; else the reporter is started detached.
    static bool startReporter(const char* dump_path);

    // Where the next dump goes, and the reporter program ("" when none).
    std::string dumpPath() const;
    std::string reporter() const;

    // Debug and warning lines of the handler; by default warnings go to
    // standard error and debug lines nowhere.
    using Logger = void (*)(int warning, const char* text);
    static void setLogger(Logger logger);

    // path made absolute beside the running program and cleaned of "." and
    // ".." parts; an absolute path is only cleaned.
    static std::string besideProgram(const std::string& path);

  private:
    BreakpadQt();
    ~BreakpadQt();
    BreakpadQt(const BreakpadQt&) = delete;
    BreakpadQt& operator=(const BreakpadQt&) = delete;
};

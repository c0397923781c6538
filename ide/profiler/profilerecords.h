// The records of one JSON profile, as plain values. Counts and file numbers
// are 64-bit: the writer's counts are unsigned 64-bit, and a record without
// a file carries the file number 4294967295, which matches no file.
#pragma once

#include <QtCore/QString>

struct ProfileProcedure {
    QString name;
    qint64 file_idx = 0;
    qint64 line = 0;
    qint64 calls = 0;
    double cumulative_ms = 0;
    double self_ms = 0;
    qint64 max_depth = 0;
    QString filePath;
    QString fileName;
    double selfPercent = 0;
};

struct ProfileLine {
    qint64 file_idx = 0;
    qint64 line = 0;
    qint64 calls = 0;
    double cumulative_ms = 0;
    double self_ms = 0;
    QString filePath;
    QString fileName;
    double timePercent = 0;
};

// One caller-to-callee relation over the whole run; the caller is empty for
// calls from the program's top level.
struct ProfileEdge {
    QString caller;
    QString callee;
    qint64 calls = 0;
    double cumulative_ms = 0;
};

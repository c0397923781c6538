// One JSON profile in memory: the run's totals, the procedure, line and
// call-edge records in file order, file numbers resolved to paths,
// percentages of self time (of the run's duration), the run's time
// that no line holds, and the edges indexed by caller and callee.
#pragma once

#include "profiler/profilerecords.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVector>

class ProfileData {
  public:
    // A failed load of a file that cannot be read keeps the previous
    // content; a failed parse leaves the data empty. errorString() says why.
    bool loadFromFile(const QString& path);
    bool parseJson(const QByteArray& bytes);
    void clear();
    QString errorString() const { return errorText; }

    QString filePathOf(qint64 fileNumber) const { return fileTable.value(fileNumber); }
    QVector<int> edgesFrom(const QString& caller) const { return edgesByCaller.value(caller); }
    QVector<int> edgesInto(const QString& callee) const { return edgesByCallee.value(callee); }
    int indexOfProcedure(const QString& name) const { return procedureByName.value(name, -1); }

    double duration_ms = 0;
    qint64 total_calls = 0;
    qint64 unique_procs = 0;
    qint64 unique_lines = 0;
    qint64 peak_stack_depth = 0;
    qint64 num_threads = 0;
    double profiler_overhead_ms = 0;

    QVector<ProfileProcedure> procedureList;
    QVector<ProfileLine> lineList;
    QVector<ProfileEdge> edgeList;
    QHash<qint64, QString> fileTable;
    QHash<QString, QVector<int>> edgesByCaller;
    QHash<QString, QVector<int>> edgesByCallee;
    QHash<QString, int> procedureByName;
    double maxLineSelfMs = 0;
    // The part of the run's duration that no line's time holds (the run's
    // start before its first line and its end after the last, and what the
    // collector could not charge to a line); 0 when the lines hold it all.
    double unattributed_ms = 0;

  private:
    void postProcess();

    QString errorText;
};

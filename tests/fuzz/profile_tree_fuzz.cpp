// The profiler's profile reader and its two models over any bytes: the text
// is read as a JSON profile, and the call tree made from it is walked as a
// view walks it (breadth first, sorted, to a bounded number of rows), with
// the procedure filter off and on; the hot-spot rows are read too. A graph
// of procedures that call one another must stay within the walk's bounds.
#include <QtCore/QByteArray>
#include <QtCore/QModelIndex>
#include <QtCore/QVector>

#include <cstddef>
#include <cstdint>

#include "profiler/profiledata.h"
#include "profiler/profilerlinemodel.h"
#include "profiler/profilerroles.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilertreeproxy.h"

namespace {

constexpr int kRows = 2000;

void readRow(const QAbstractItemModel& model, const QModelIndex& first) {
    for (int column = 0; column < model.columnCount(first.parent()); ++column) {
        const QModelIndex cell = first.siblingAtColumn(column);
        for (const int role :
             {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(SortKeyRole), int(TimeBarRole),
              int(FilePathRole), int(LineNumberRole), int(NoSourceRole)})
            (void)cell.data(role);
    }
}

void walk(const QAbstractItemModel& model) {
    QVector<QModelIndex> queue{QModelIndex()};
    int seen = 0;
    for (int i = 0; i < queue.size() && seen < kRows; ++i) {
        const int rows = model.rowCount(queue[i]);
        for (int r = 0; r < rows && seen < kRows; ++r, ++seen) {
            const QModelIndex index = model.index(r, 0, queue[i]);
            readRow(model, index);
            if (model.parent(index) != queue[i]) __builtin_trap();
            queue.append(index);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProfileData profile;
    if (!profile.parseJson(QByteArray(reinterpret_cast<const char*>(data), int(size)))) return 0;
    ProfilerTreeModel tree;
    tree.setMinimumPercent(0);
    tree.setProfileData(&profile);
    ProfilerTreeProxy proxy;
    proxy.setSourceModel(&tree);
    proxy.sort(2, Qt::DescendingOrder);
    walk(proxy);
    proxy.setProcedureFilter(QStringLiteral("a"));
    walk(proxy);
    ProfilerLineModel lines;
    lines.setProfileData(&profile);
    walk(lines);
    tree.clear();
    lines.clear();
    return 0;
}

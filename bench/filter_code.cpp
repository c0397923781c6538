// The filter pane's code against its latency goals: the filter expressions
// of 1000 row-filter conditions (goal under 5 ms), a private-workspace
// evaluation of (X .> 5 .and X .< 9) over a 10^6-row column X (under 60 ms
// from call to returned view) and the statement texts of 1000 pending
// transformations (under 10 ms). Each task repeats for at least half a
// second; the mean time is printed beside its goal, and the evaluation's
// time is set beside the engine's own run of the same expression.
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "data/filterdatamodel.h"
#include "data/privateworkspace.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolview.h"
#include "data/transformationdatamodel.h"
#include "engine/commandaction.h"
#include "engine/expressionevaluator.h"
#include "ide_engine.h"

extern "C" {
WorkspaceHandle_struct* ORVIK_NewWorkspace(const char* name);
void ORVIK_FreeWorkspace(WorkspaceHandle_struct* wh);
struct ArgList_s;
ProgramHandle_struct* ORVIK_CompileExpression(WorkspaceHandle_struct*, const char*, int, int);
ArgList_s* ORVIK_ExecuteExpression(ProgramHandle_struct*);
void ORVIK_FreeArgList(ArgList_s*);
}

namespace {

void line(const char* name, double ms, double goal) {
    std::printf("filter_code_%-10s time %10.4f ms   goal < %g ms   %s\n", name, ms, goal,
                ms < goal ? "met" : "MISSED");
}

// Ten columns of every kind, without rows: what the models read.
class Columns : public AbstractSymbolModel {
  public:
    Columns() {
        for (int i = 0; i < 40; ++i) types << (i % 4);
    }
    void load() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return types.size(); }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    bool setColumnName(int, const QString&) override { return false; }
    QString columnName(int c) const override { return QStringLiteral("col %1").arg(c); }
    bool setColumnType(int, int) override { return false; }
    int columnType(int c) const override { return c >= 0 && c < types.size() ? types[c] : -1; }
    void setColumnDateFormat(int, const QString&) override {}
    QString columnDateFormat(int) const override { return QString(); }
    void setColumnMapping(int, const CategoryDefinitions&) override {}
    CategoryDefinitions columnMapping(int) const override { return CategoryDefinitions(); }
    bool hasSymbolData() const override { return true; }
    QString symbolName() const override { return QStringLiteral("df"); }
    QList<int> types;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;

    Columns columns;
    SymbolFilterModel columnModel(&columns);
    columns.load();

    // 1000 conditions over 40 columns, every comparison of each kind.
    FilterDataModel filters(&columnModel);
    filters.clear();
    for (int i = 0; i < 1000; ++i) {
        const int variable = i % 40;
        const int type = columns.columnType(variable);
        const bool text = type == StringColumn || type == CategoryColumn;
        filters.setData(filters.index(0, 2), variable);
        filters.setData(filters.index(0, 3), text ? 8 + (i / 40) % 12 : (i / 40) % 8);
        filters.setData(filters.index(0, 4),
                        type == DateColumn
                            ? QVariant(QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC))
                            : QVariant(QStringLiteral("%1").arg(i)));
        filters.addFilter();
    }
    int expressions = 0;
    line("filters", meanMilliseconds([&] {
             expressions = 0;
             for (int v = 0; v < 40; ++v)
                 expressions +=
                     columns.filterExpressions(QStringLiteral("df[., \"col\"]"), filters.filters(v))
                         .size();
         }),
         5.0);
    if (filters.rowCount() != 1001 || expressions == 0) status = 1;

    // 1000 pending transformations: runs of merged in-place rows, new
    // columns and parameters in turn.
    TransformationDataModel list(&columnModel);
    for (int i = 0; i < 1000; ++i) {
        DataTransformation t(i % 40, (i / 40) % 25);
        if (i % 7 == 0) {
            t.setOverwrite(false);
            t.setNewColumnName(QStringLiteral("new %1").arg(i));
        }
        if (t.operation() == 19) t.setParameters({{QStringLiteral("N"), 2}});
        list.addTransformation(t);
    }
    int shown = 0;
    line("statements", meanMilliseconds([&] {
             shown = 0;
             for (int r = 0; r < list.rowCount(); ++r)
                 shown += list.data(list.index(r), Qt::DisplayRole).toString().isEmpty() ? 0 : 1;
         }),
         10.0);
    if (shown == 0) status = 1;

    // The engine: a private workspace prepared with a 10^6-row column.
    const QString work = QDir::tempPath() + QStringLiteral("/filter_code.%1").arg(getpid());
    prepareScratchEngine(work);
    CommandAction::instance()->initialize();
    WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("filter_code");
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolView> setup(
        evaluateInPrivateWorkspace(&evaluator, QStringLiteral("rows(X)"),
                                   QStringLiteral("X = rndu(1000000, 1) * 10;"), workspace));
    if (!setup) {
        std::fprintf(stderr, "filter_code: the workspace could not be prepared: %s\n",
                     qPrintable(evaluator.message));
        return 1;
    }
    qint64 rows = 0;
    const double evaluate = meanMilliseconds([&] {
        std::unique_ptr<SymbolView> mask(evaluateInPrivateWorkspace(
            &evaluator, QStringLiteral("(X .> 5 .and X .< 9)"), QString(), workspace));
        rows = mask ? mask->rows : 0;
    });
    line("evaluate", evaluate, 60.0);
    if (rows != 1000000) status = 1;
    // The engine's own part: the same expression compiled and run on the
    // calling thread, without pool thread, hooks or view.
    const double direct = meanMilliseconds([&] {
        ProgramHandle_struct* program =
            ORVIK_CompileExpression(workspace, "(X .> 5 .and X .< 9)", 0, 0);
        ORVIK_FreeArgList(ORVIK_ExecuteExpression(program));
        ORVIK_FreeProgram(program);
    });
    std::printf("filter_code_engine     time %10.4f ms   evaluate / engine %.2f\n", direct,
                evaluate / direct);
    setup.reset();
    ORVIK_FreeWorkspace(workspace);
    QDir(work).removeRecursively();
    CommandAction::instance()->shutdown();
    return status;
}

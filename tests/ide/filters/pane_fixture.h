// A dataframe in the engine's main workspace and the filter pane over its
// table model, as a symbol window makes them: the values here are the
// fixture's, so that the tests can compute what a filter keeps by hand.
#pragma once

#include "../data/engine_library_fixture.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/idehelpers.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/transformationdatamodel.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symboltransformations.h"

namespace pane {

// Columns: pos, num (number), when (date), txt (string), grp (category).
enum { Pos = 0, Num, When, Txt, Grp };

inline const char* fixtureCode() {
    return "fdf = asdf(4 | 1 | 9 | 2.25 | 16 | 0.5, \"pos\")"
           " ~ asdf(1 | 5 | miss(0, 0) | -2.5 | 9 | 0, \"num\")"
           " ~ setcoltypes(asdf(1700000000 | 1704067200 | 1651744800 | 1700000000"
           " | 1600000000 | 1710000000, \"when\"), \"date\", \"when\")"
           " ~ asdf(\"ab\" $| \"xab\" $| \"\" $| \"q\\\"b\" $| \"b\\\\c\" $| \"AB\", \"txt\")"
           " ~ setcollabels(asdf(1 | 2 | 1 | 3 | 3 | 2, \"grp\"),"
           " \"one\" $| \"Two\" $| \"th\\\"r\\\\ee\", 1 | 2 | 3, \"grp\");";
}

struct Rows {
    std::vector<double> pos{4, 1, 9, 2.25, 16, 0.5};
    std::vector<std::optional<double>> num{1, 5, std::nullopt, -2.5, 9, 0};
    std::vector<double> when{1700000000, 1704067200, 1651744800,
                             1700000000, 1600000000, 1710000000};
    std::vector<QString> grp{"one", "Two", "one", "th\"r\\ee", "th\"r\\ee", "Two"};
};

inline bool runMain(const QByteArray& code) {
    ProgramHandle_struct* program = ORVIK_CompileString(mainWorkspace(), code.constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

// The engine up and the fixture stored as "fdf" in the main workspace.
inline bool ready() {
    static int state = 0;
    if (state == 0) state = libfixture::ready() && runMain(fixtureCode()) ? 1 : -1;
    return state > 0;
}

// The filter pane of a symbol window over "fdf".
struct Pane {
    Pane() : model(SymbolUtil::globalSymbolView(QStringLiteral("fdf"))), engine(&model) {
        model.setSymbolName(QStringLiteral("fdf"));
    }
    FilterDataModel* conditions() const { return engine.dataFilter()->model(); }
    TransformationDataModel* steps() const { return engine.transformations()->model(); }
    SymbolFilterSortFilterProxyModel* proxy() const { return engine.proxyModel(); }
    // Composes the entry row and adds it; false when no row was added.
    bool addCondition(int column, int code, const QVariant& value = QVariant()) {
        FilterDataModel* m = conditions();
        const int before = m->rowCount();
        m->setData(m->index(0, FilterDataModel::VariableColumn), column);
        m->setData(m->index(0, FilterDataModel::OperationColumn), code);
        if (value.isValid()) m->setData(m->index(0, FilterDataModel::ValueColumn), value);
        m->addFilter();
        return m->rowCount() == before + 1;
    }
    OrvikTableModel model;
    SymbolFilterEngine engine;
};

// The values a run of code leaves in "expr" of a scratch workspace that
// holds the fixture, column after column; empty when the run failed.
inline std::vector<double> runOnCopy(const QString& code, const QString& expression) {
    WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("fpanecheck");
    if (!workspace) return {};
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolView> view(evaluateInPrivateWorkspace(
        &evaluator, expression, QString::fromLatin1(fixtureCode()) + code, workspace));
    std::vector<double> values = libfixture::numbers(view.get());
    view.reset();
    ORVIK_FreeWorkspace(workspace);
    return values;
}

inline bool isMissing(double v) {
    return std::isnan(v);
}

} // namespace pane

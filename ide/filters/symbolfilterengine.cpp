/*
 * Turns pending row conditions and column transformations into previews that the proxy model
 * holds. A change in a panel reaches updateFilterStatus or onTransformationsModified; numeric work
 * then copies the column into a matrix named X in a private workspace, evaluates generated code on
 * it and hands the resulting mask or values to the proxy. Transformations of string and category
 * columns take a shorter path: their labels are rewritten here, without the engine. While one of
 * the two panels has pending work, the other is told so. A model reset runs the pending
 * computations again.
 */
#include "filters/symbolfilterengine.h"

#undef slots
#include "enorvik.h"
#include "enorvik_args.h"
#include "text_util.h"
// Puts Qt's keyword macro back after the engine headers. While it is defined, the preprocessor
// replaces any identifier of that name, so the engine headers have to be read without it.
#define slots Q_SLOTS

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <cstring>
#include <limits>
#include <memory>

#include "data/filterdatamodel.h"
#include "data/privateworkspace.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "data/transformationdatamodel.h"
#include "data/transformationstep.h"
#include "engine/bridgeutils.h"
#include "engine/expressionevaluator.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symboltransformations.h"

namespace {

// The engine's missing value with code 0.
double missingValue() {
    // The high word sets every exponent bit and leaves a nonzero fraction, which makes a NaN. The
    // bits are copied with memcpy because a cast would convert the integer to a large ordinary
    // number.
    const quint64 bits = quint64(0x7FFFFFFF) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An argument of a generated call as the engine reads the literal: without
// its enclosing quotes and with its escapes decoded, so that a search text
// holding a quote or a backslash is looked for as typed.
QString literalText(const QString& argument) {
    QString text = argument;
    // The size test keeps a single quote character from counting as both the opening and the
    // closing quote. Text without enclosing quotes is returned as it is, with no escapes decoded.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    else
        return text;
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        if (*p == '\\') {
            // The call moves p past the whole escape sequence, and the loop relies on that to end.
            // Results are collected as bytes and read as UTF-8 only at the end, since one
            // character may span several bytes.
            decoded.append(char(decode_escape_sequence(&p)));
        } else {
            decoded.append(*p);
            ++p;
        }
    }
    return QString::fromUtf8(decoded);
}

// Applies one step to one label. An unknown function, or strreplace with fewer than two arguments,
// returns the label unchanged. With the arguments "a" and "b", strreplace turns banana into
// bbnbnb.
QString transformLabel(const TransformationStep& step, const QString& label) {
    if (step.function == QLatin1String("upper")) return label.toUpper();
    if (step.function == QLatin1String("lower")) return label.toLower();
    if (step.function == QLatin1String("strtrim")) return label.trimmed();
    if (step.function == QLatin1String("strreplace") && step.arguments.size() >= 2) {
        QString text = label;
        const QString find = literalText(step.arguments.at(0));
        // Replacing an empty text in a QString matches before and after every character, so abc
        // with x would become xaxbxcx.
        if (find.isEmpty()) return text;
        return text.replace(find, literalText(step.arguments.at(1)), Qt::CaseSensitive);
    }
    return label;
}

// The code for previewing one numeric step: the expression yields the new column, and the setup
// defines a helper procedure it calls. The setup stays empty when the function can be called
// directly.
struct NumericPreview {
    QString setup;
    QString expression;
};

// Builds engine code that reads column 1 of X, the name under which storeColumnCopy puts the data.
// Four functions need a helper procedure; any other name becomes a plain call, so ln without
// arguments gives ln(X[., 1]). As an example of a helper, pctchange gives 10 for a row of 110 that
// follows one of 100.
NumericPreview numericPreview(const TransformationStep& step) {
    const QString& f = step.function;
    if (f == QLatin1String("standardize"))
        return {QStringLiteral("proc (1) = __internal_standardize(X); local loc, scale_; { X, loc, "
                               "scale_ } = rescale(X, \"standardize\"); retp(X); endp;"),
                QStringLiteral("__internal_standardize(%1[., 1])").arg(QStringLiteral("X"))};
    if (f == QLatin1String("rescale"))
        return {QStringLiteral("proc (1) = __internal_normalize(X); local loc, scale_; { X, loc, "
                               "scale_ } = rescale(X, \"range\"); retp(X); endp;"),
                QStringLiteral("__internal_normalize(%1[., 1])").arg(QStringLiteral("X"))};
    if (f == QLatin1String("firstdiff"))
        return {QStringLiteral("proc (1) = __internal_firstdiff(X); retp(X - lag(X)); endp;"),
                QStringLiteral("__internal_firstdiff(%1[., 1])").arg(QStringLiteral("X"))};
    if (f == QLatin1String("pctchange"))
        return {QStringLiteral("proc (1) = __internal_pctchange(X); retp((X - lag(X)) ./ lag(X) * "
                               "100); endp;"),
                QStringLiteral("__internal_pctchange(%1[., 1])").arg(QStringLiteral("X"))};
    if (step.arguments.isEmpty())
        return {QString(), QStringLiteral("%1(%2[., 1])").arg(f, QStringLiteral("X"))};
    // This form of arg() fills all three markers in one pass, so a %1 inside a user's argument
    // stays text instead of being replaced.
    return {QString(), QStringLiteral("%1(%2[., 1], %3)")
                           .arg(f, QStringLiteral("X"), step.arguments.join(QStringLiteral(", ")))};
}

} // namespace

SymbolFilterEngine::SymbolFilterEngine(AbstractSymbolModel* symbolModel, QObject* parent)
    : QObject(parent), model(symbolModel) {
    columns = new SymbolFilterModel(model, this);
    proxy = new SymbolFilterSortFilterProxyModel(model, this);
    // The panels are made without a parent so that a window's layout can adopt them. Until one
    // does, the destructor has to delete them.
    columnPanel = new SymbolFilter(columns);
    filterPanel = new SymbolFilterDataFilter(columns);
    transformPanel = new SymbolTransformations(columns);

    connect(columns, &SymbolFilterModel::columnEnabledChanged, this,
            &SymbolFilterEngine::onColumnEnabledChanged);
    connect(filterPanel, &SymbolFilterDataFilter::filtersModified, this,
            &SymbolFilterEngine::updateFilterStatus);
    // Qt calls slots in the order they were connected, so updateFilterStatus has already
    // recomputed the mask when this one runs. The transformation panel hides its form and list
    // while conditions are pending.
    directConnections << connect(filterPanel, &SymbolFilterDataFilter::filtersModified, [this] {
        if (transformPanel && filterPanel)
            transformPanel->setFiltersPending(!filterPanel->isCleared());
    });
    connect(filterPanel, &SymbolFilterDataFilter::livePreviewModified, proxy,
            &SymbolFilterSortFilterProxyModel::setLivePreview);
    connect(filterPanel, &SymbolFilterDataFilter::hideFilteredModified, proxy,
            &SymbolFilterSortFilterProxyModel::setHideFiltered);
    connect(transformPanel, &SymbolTransformations::livePreviewModified, proxy,
            &SymbolFilterSortFilterProxyModel::setTransformationPreview);
    connect(transformPanel, &SymbolTransformations::transformationsModified, this,
            &SymbolFilterEngine::onTransformationsModified);
    directConnections << connect(
        transformPanel, &SymbolTransformations::transformationsModified, [this] {
            if (filterPanel && transformPanel)
                filterPanel->setTransformsPending(!transformPanel->isCleared());
        });
    connect(this, &SymbolFilterEngine::complexWarning, transformPanel,
            &SymbolTransformations::onComplexWarning);
    FilterDataModel* conditions = filterPanel->model();
    directConnections << connect(conditions, &FilterDataModel::columnSelected, [this](int column) {
        if (model) model->setHighlightedColumns({column});
    });
    if (model)
        connect(conditions, &FilterDataModel::columnSelectionCleared, columns->sourceModel(),
                &AbstractSymbolModel::clearHighlight);
    // A reload brings other values, rows or column types under the pending
    // work: its masks and transformed values are computed again from them,
    // or the preview would show the old results over the new table.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (!proxy->rowFilterColumns().isEmpty()) refreshRowFilters();
            if (transformPanel && transformPanel->model() &&
                !transformPanel->model()->steps().isEmpty())
                previewTransformations();
        });
    // A column model made over a model that is already loaded has no
    // enabled flags until the next reset: every column starts switched on,
    // and the preview shows the columns that are.
    QMetaObject::invokeMethod(columns, "initEnabledState", Qt::DirectConnection);
    onColumnEnabledChanged();
}

SymbolFilterEngine::~SymbolFilterEngine() {
    // Panels that outlive the engine no longer reach it.
    for (const QMetaObject::Connection& connection : qAsConst(directConnections))
        disconnect(connection);
    proxy->deleteLater();
    // A panel that no window took into its layout is still the engine's.
    for (QWidget* panel : {static_cast<QWidget*>(columnPanel), static_cast<QWidget*>(filterPanel),
                           static_cast<QWidget*>(transformPanel)})
        if (panel && !panel->parent()) delete panel;
}

QString SymbolFilterEngine::complexWarningText() {
    return QStringLiteral("Negative values found. Apply will create a complex matrix");
}

void SymbolFilterEngine::reset() {
    if (!filterPanel || !transformPanel) return;
    filterPanel->clear();
    transformPanel->clear(false);
    // The proxy's list of filtered columns tells which marks to take off the model, so this must
    // come before clearRowFilters empties it.
    if (model)
        for (int column : proxy->rowFilterColumns()) model->setColumnFiltered(column, false);
    proxy->clearRowFilters();
    columns->revertChanges();
    // Clearing the conditions announces no change of them: both panels are
    // made usable here, or the transformations would stay locked.
    transformPanel->setFiltersPending(!filterPanel->isCleared());
    filterPanel->setTransformsPending(!transformPanel->isCleared());
}

WorkspaceHandle_struct* SymbolFilterEngine::newPrivateWorkspace() const {
    // The temporary byte array lives until the end of the full expression, so the name pointer is
    // valid throughout the call. The caller owns the workspace, must check it for null and has to
    // free it on every path.
    return ORVIK_NewWorkspace(randomAlphaNumString(16).toLatin1().constData());
}

QVector<double> SymbolFilterEngine::columnValues(int column, bool missingAsZero) const {
    const int rows = model->rowCount();
    QVector<double> values(rows);
    const double missing = missingAsZero ? 0.0 : missingValue();
    for (int row = 0; row < rows; ++row) {
        bool ok = false;
        // An empty or non-numeric value leaves ok false. A column of 3, an empty text and 5 thus
        // becomes 3, missing, 5, or 3, 0, 5 when missingAsZero is set.
        const double v = model->data(model->index(row, column), Qt::EditRole).toDouble(&ok);
        values[row] = ok ? v : missing;
    }
    return values;
}

bool SymbolFilterEngine::storeColumnCopy(WorkspaceHandle_struct* workspace,
                                         const QVector<double>& values) const {
    const size_t n = size_t(values.size());
    // At least one double is requested even for an empty column, because a malloc-style function
    // may return null for zero bytes and that would be taken for a failure here.
    auto* data = static_cast<double*>(engine_malloc(std::max<size_t>(n, 1) * sizeof(double)));
    if (!data) return false;
    if (n) std::memcpy(data, values.constData(), n * sizeof(double));
    // Ownership moves in steps. Until the wrap succeeds the raw block is freed here; afterwards it
    // goes with the matrix record, and once the record is stored in the workspace this code no
    // longer touches it.
    ArgMatrix_s* matrix = ORVIK_WrapMatrix(n, 1, data);
    if (!matrix) {
        engine_free(data);
        return false;
    }
    matrix->freeable = 1;
    matrix->complex = 0;
    // The generated code refers to the matrix by this name, so the two must change together. Zero
    // means success. previewTransformations stores to the same name again for each numeric step.
    if (ORVIK_MoveMatrixToGlobal(workspace, matrix, "X") != 0) {
        // A refused store leaves the record and its block to the host.
        ORVIK_FreeMatrix(matrix);
        return false;
    }
    return true;
}

// Besides returning the mask, this writes it to the proxy, and it removes the column's mask there
// when no condition is left. After a failed evaluation it returns an empty mask but leaves the
// proxy's old one in place, which callers have to deal with.
QVector<bool> SymbolFilterEngine::rowFilterMask(int column) {
    if (!model || !filterPanel || column < 0 || column >= model->columnCount()) return {};
    const QList<FilterCondition> conditions = filterPanel->model()->filters(column);
    if (conditions.isEmpty()) {
        proxy->removeRowFilter(column);
        return {};
    }
    // All conditions must hold: two expressions A and B become (A .and B).
    const QString expression = QStringLiteral("(%1)").arg(
        model->filterExpressions(QStringLiteral("X"), conditions).join(QStringLiteral(" .and ")));
    WorkspaceHandle_struct* workspace = newPrivateWorkspace();
    if (!workspace) return {};
    if (!storeColumnCopy(workspace, columnValues(column))) {
        ORVIK_FreeWorkspace(workspace);
        return {};
    }
    // X arrives as bare numbers. String and category columns get their labels back, and dates
    // their format, before the condition is evaluated; other types need no setup.
    QString setup;
    const int type = model->columnType(column);
    if (type == StringColumn || type == CategoryColumn)
        setup = model->columnMapping(column).labelCode(QStringLiteral("X"), QString());
    else if (type == DateColumn)
        // The format is the user's text: it stands in the code as a literal.
        setup = QStringLiteral("%1 = setcoldateformats(move(%1), \"%2\");")
                    .arg(QStringLiteral("X"),
                         SymbolUtil::escapeString(model->columnDateFormat(column)));
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolView> value(
        evaluateInPrivateWorkspace(&evaluator, expression, setup, workspace));
    QVector<bool> mask;
    if (value && value->real && value->rows > 0) {
        mask.resize(int(value->rows));
        // A comparison with NaN is false, so a row whose result is missing does not pass: results
        // of 1, 0 and missing give true, false, false.
        for (qint64 i = 0; i < value->rows; ++i) mask[int(i)] = value->real[i] > 0.0;
        proxy->setRowFilter(column, mask);
    }
    // The result is released before the workspace it was evaluated in. Left to the unique_ptr, it
    // would go only at the return, after the workspace.
    value.reset();
    ORVIK_FreeWorkspace(workspace);
    return mask;
}

void SymbolFilterEngine::refreshRowFilters() {
    QHash<int, QVector<bool>> masks;
    for (int column : proxy->rowFilterColumns()) {
        const QVector<bool> mask = rowFilterMask(column);
        if (!mask.isEmpty()) masks.insert(column, mask);
    }
    // Hands over the collected masks together. A column whose conditions are gone or whose
    // evaluation failed is not among them.
    proxy->setRowFilters(masks);
}

// Replays all pending steps in list order. Steps on one column build on each other: each
// overwriting step reads what the one before it left in the proxy, and the first reads the model.
// A numeric step that fails is skipped, and later ones go on from the last good values.
void SymbolFilterEngine::previewTransformations() {
    if (!model || !transformPanel || !transformPanel->model()) return;
    const QList<TransformationStep> steps = transformPanel->model()->steps();
    if (steps.isEmpty()) {
        proxy->clearTransformedData();
        emit complexWarning(QString());
        return;
    }
    // A logarithm or square root that meets a negative number would make
    // the column complex: nothing is previewed while that stands.
    QSet<int> checked;
    for (const TransformationStep& step : steps) {
        const int type = model->columnType(step.column);
        if (type != NumberColumn && type != DateColumn) continue;
        if (step.function != QLatin1String("ln") && step.function != QLatin1String("log") &&
            step.function != QLatin1String("sqrt"))
            continue;
        // One scan per column is enough, even if several steps take its logarithm or root. Zero
        // passes the test below; only a value under zero stops the preview.
        if (checked.contains(step.column)) continue;
        checked.insert(step.column);
        for (int row = 0; row < model->rowCount(); ++row) {
            bool ok = false;
            const double v =
                model->data(model->index(row, step.column), Qt::EditRole).toDouble(&ok);
            if (ok && v < 0.0) {
                emit complexWarning(complexWarningText());
                proxy->clearTransformedData();
                return;
            }
        }
    }
    // An empty message hides the warning that an earlier run may have left.
    emit complexWarning(QString());
    // Each run must start from the model's own values. With old results still in the proxy, a
    // pctchange would be applied to percentages already computed.
    proxy->clearTransformedData();
    WorkspaceHandle_struct* workspace = newPrivateWorkspace();
    if (!workspace) return;
    // Paired with endTransformationUpdate after the loop. The loop therefore leaves a failed step
    // with continue, never with return, which would also leak the workspace.
    proxy->beginTransformationUpdate();
    for (const TransformationStep& step : steps) {
        const int c = step.column;
        const int type = model->columnType(c);
        if (type == StringColumn || type == CategoryColumn) {
            // Here only labels change, while the codes in the rows stay as they are. The steps
            // chain through the mapping: upper makes OSLO of oslo, and a following strreplace of O
            // by 0 then finds its matches and gives 0SL0.
            CategoryDefinitions start;
            if (step.overwrite && proxy->isColumnTransformed(c)) {
                start = proxy->transformedMapping(c);
            } else {
                start = model->columnMapping(c);
                if (step.overwrite) proxy->setTransformedValues(c, columnValues(c, true));
            }
            QList<CategoryDefinition> entries;
            // Value and key are kept, so rows still find their label. Labels that become equal,
            // such as a and A under upper, are passed on as two entries.
            for (const CategoryDefinition& entry : start.entries())
                entries.append(CategoryDefinition(entry.value(), entry.key(),
                                                  transformLabel(step, entry.label()), -1,
                                                  QString()));
            CategoryDefinitions mapping(entries);
            if (step.overwrite) proxy->setTransformedMapping(c, mapping);
            continue;
        }
        QVector<double> values;
        if (proxy->isColumnTransformed(c)) {
            values = proxy->transformedValues(c);
            const int rows = model->rowCount();
            if (values.size() < rows) values.resize(rows);
            // An earlier step may have returned fewer rows than the table has: 8 values for 10
            // rows get missing values in rows 8 and 9. The old length is read from the proxy
            // because values has already been resized, which filled the new rows with zeros.
            for (int row = proxy->transformedValues(c).size(); row < rows; ++row)
                values[row] = missingValue();
        } else {
            values = columnValues(c);
        }
        if (!storeColumnCopy(workspace, values)) continue;
        const NumericPreview preview = numericPreview(step);
        ExpressionEvaluator evaluator;
        std::unique_ptr<SymbolView> value(
            evaluateInPrivateWorkspace(&evaluator, preview.expression, preview.setup, workspace));
        if (!value || !value->real || value->rows <= 0) continue;
        if (!step.overwrite) continue;
        // The values are copied because the view is destroyed at the end of this pass.
        QVector<double> result(int(value->rows));
        std::memcpy(result.data(), value->real, size_t(value->rows) * sizeof(double));
        proxy->setTransformedValues(c, result);
        // A lagged date is still a date and keeps its format; a result such as a difference
        // between dates is a plain number.
        if (type == DateColumn && step.function == QLatin1String("lag"))
            proxy->setTransformedDateFormat(c, model->columnDateFormat(c));
    }
    proxy->endTransformationUpdate();
    ORVIK_FreeWorkspace(workspace);
}

void SymbolFilterEngine::updateFilterStatus(int column) {
    if (!model) return;
    // A change without a column (-1) may concern any filtered column.
    if (column < 0) {
        refreshRowFilters();
        return;
    }
    const QVector<bool> mask = rowFilterMask(column);
    // The mark follows the computed mask, not the conditions, so a column whose evaluation failed
    // is not marked as filtered.
    model->setColumnFiltered(column, !mask.isEmpty());
    // A mask is already in the proxy: handing it over again would re-filter
    // every row once more. A failed evaluation leaves the old one there.
    if (mask.isEmpty()) proxy->removeRowFilter(column);
}

void SymbolFilterEngine::onColumnEnabledChanged() {
    proxy->setEnabledColumns(columns->enabledColumns(true));
}

void SymbolFilterEngine::onTransformationsModified() {
    if (!transformPanel || !transformPanel->model()) return;
    proxy->setTransformations(transformPanel->model());
    previewTransformations();
    if (model) {
        // All marks are removed before those of the remaining steps are set, so a column whose
        // last step was deleted loses its mark.
        model->clearTransformedColumns();
        for (const TransformationStep& step : transformPanel->model()->steps())
            model->setColumnTransformed(step.column, true);
    }
    columns->refreshNameColumn();
}

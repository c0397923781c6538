// The object behind the filter pane of a data window or an import dialog:
// for one symbol model it makes the column model, the live preview proxy
// and the three panels (columns, row filters, transformations), wires them,
// and computes the previews (row masks and transformed values) with Orvik
// code run on a copy of a column in a private engine workspace, so that the
// user's workspace is never touched.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QList>
#include <QtCore/QVector>

class AbstractSymbolModel;
class SymbolFilter;
class SymbolFilterDataFilter;
class SymbolFilterModel;
class SymbolFilterSortFilterProxyModel;
class SymbolTransformations;
struct WorkspaceHandle_struct;

class SymbolFilterEngine : public QObject {
    Q_OBJECT

  public:
    explicit SymbolFilterEngine(AbstractSymbolModel* model, QObject* parent = nullptr);
    ~SymbolFilterEngine() override;

    SymbolFilter* symbolFilter() const { return columnPanel; }
    SymbolFilterDataFilter* dataFilter() const { return filterPanel; }
    SymbolTransformations* transformations() const { return transformPanel; }
    SymbolFilterModel* filterModel() const { return columns; }
    SymbolFilterSortFilterProxyModel* proxyModel() const { return proxy; }
    AbstractSymbolModel* symbolModel() const { return model; }

    // Back to the start: no condition, no transformation (the form keeps
    // its contents), no row mask and no pending column change or highlight.
    void reset();
    // Recomputes the masks of every filtered column, after new rows came.
    void refreshRowFilters();
    // One flag per row of the evaluated condition, true for a row that
    // passes all of the column's conditions; empty when the column has none
    // or the evaluation failed.
    QVector<bool> rowFilterMask(int column);
    // Recomputes the transformed values of every pending transformation.
    void previewTransformations();

    // The text the complex warning shows.
    static QString complexWarningText();

  signals:
    void complexWarning(const QString& message);

  protected slots:
    void updateFilterStatus(int column);
    void onColumnEnabledChanged();
    void onTransformationsModified();

  private:
    WorkspaceHandle_struct* newPrivateWorkspace() const;
    // Stores the values as the n x 1 matrix "X" of the workspace; false when
    // the copy could not be made.
    bool storeColumnCopy(WorkspaceHandle_struct* workspace, const QVector<double>& values) const;
    // The column's edit-role values as numbers; a value that is no number
    // becomes the missing value (or 0 when `missingAsZero`).
    QVector<double> columnValues(int column, bool missingAsZero = false) const;

    AbstractSymbolModel* model;
    SymbolFilterModel* columns;
    SymbolFilterSortFilterProxyModel* proxy;
    // The panels belong to the window whose layouts take them, which may go
    // first; the engine deletes those that no window took.
    QPointer<SymbolFilter> columnPanel;
    QPointer<SymbolFilterDataFilter> filterPanel;
    QPointer<SymbolTransformations> transformPanel;
    // The connections to functions, which have no receiver to end them.
    QList<QMetaObject::Connection> directConnections;
};

// The common base of the table models that the data filters and
// transformations work on (an engine symbol's table, the import previews):
// one vocabulary of column metadata, the bookkeeping of pending column
// edits, the columns that carry row filters or pending transformations, and
// a column highlight with which the panels point at columns.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "data/categorydefinitions.h"

// The column type codes shared with the engine's dataframe metadata; a
// model answers -1 for a column it does not have.
enum ColumnType { StringColumn = 0, NumberColumn = 1, CategoryColumn = 2, DateColumn = 3 };

// A row-filter condition and a pending column transformation of the filter
// pane, which the filter models define.
struct FilterCondition;
struct TransformationStep;

class AbstractSymbolModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit AbstractSymbolModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    virtual bool setColumnName(int column, const QString& name) = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool setColumnType(int column, int type) = 0;
    virtual int columnType(int column) const = 0;
    virtual void setColumnDateFormat(int column, const QString& format) = 0;
    virtual QString columnDateFormat(int column) const = 0;
    virtual void revertColumnChanges() { clearHighlight(); }
    virtual void setColumnMapping(int column, const CategoryDefinitions& mapping) = 0;
    virtual CategoryDefinitions columnMapping(int column) const = 0;
    // First and last data row of a file preview; -1 for other models.
    virtual int startRow() const { return -1; }
    virtual int endRow() const { return -1; }
    virtual bool isColumnModified(int column) const;
    virtual bool hasSymbolData() const = 0;
    virtual QString symbolName() const = 0;

    void setColumnFiltered(int column, bool filtered);
    bool isColumnFiltered(int column) const { return filteredColumns.contains(column); }
    void setColumnTransformed(int column, bool transformed);
    bool isColumnTransformed(int column) const { return transformedColumns.contains(column); }
    void clearTransformedColumns() { transformedColumns.clear(); }

    void setHighlightedColumns(const QSet<int>& columns);
    void setHighlightedColumnTypes(const QList<ColumnType>& types);
    void clearHighlight();
    bool isColumnHighlighted(int column) const;

    // The row filters of one column as Orvik expressions over the target
    // text (one flag per row each, joined by the callers with " .and "), and
    // the pending transformations as statements on the symbol. They are
    // defined with the filter pane's condition and step types.
    QStringList filterExpressions(const QString& target, QList<FilterCondition> conditions) const;
    QStringList transformationCode(const QString& symbol, QList<TransformationStep> steps) const;

  protected:
    QHash<int, QString> nameEdits;
    QHash<int, int> typeEdits;
    QHash<int, QString> dateFormatEdits;
    QHash<int, CategoryDefinitions> mappingEdits;
    QSet<int> filteredColumns;
    QSet<int> transformedColumns;
    bool highlightActive = false;
    QList<ColumnType> highlightedTypes;
    QSet<int> highlightedColumns;

  private:
    // Repaints the backgrounds and the horizontal header after a highlight
    // change; silent for a model without rows or columns.
    void announceHighlight();
};

// A symbol model over a plain list of named, typed columns without rows:
// what the filter pane's column and filter models read of a data window.
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QVector>

#include "data/abstractsymbolmodel.h"

class FakeSymbolModel : public AbstractSymbolModel {
  public:
    struct Column {
        QString name;
        int type;
    };

    explicit FakeSymbolModel(const QVector<Column>& columns, QObject* parent = nullptr)
        : AbstractSymbolModel(parent), cols(columns) {}

    // Replaces the columns inside a reset, as a model that loads a symbol.
    void reset(const QVector<Column>& columns) {
        beginResetModel();
        cols = columns;
        endResetModel();
    }

    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return cols.size(); }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }

    bool setColumnName(int column, const QString& name) override {
        if (column < 0 || column >= cols.size()) return false;
        cols[column].name = name;
        nameEdits.insert(column, name);
        emit headerDataChanged(Qt::Horizontal, column, column);
        return true;
    }
    QString columnName(int column) const override {
        return column >= 0 && column < cols.size() ? cols[column].name : QString();
    }
    bool setColumnType(int column, int type) override {
        // Like a table model, the fake refuses to turn a string column into
        // a number column.
        if (column < 0 || column >= cols.size() || cols[column].type == type) return false;
        if (cols[column].type == StringColumn && type == NumberColumn) return false;
        cols[column].type = type;
        typeEdits.insert(column, type);
        return true;
    }
    int columnType(int column) const override {
        return column >= 0 && column < cols.size() ? cols[column].type : -1;
    }
    void setColumnDateFormat(int column, const QString& format) override {
        dateFormatEdits.insert(column, format);
    }
    QString columnDateFormat(int column) const override { return dateFormatEdits.value(column); }
    void setColumnMapping(int column, const CategoryDefinitions& mapping) override {
        mappingEdits.insert(column, mapping);
    }
    CategoryDefinitions columnMapping(int column) const override {
        return mappingEdits.value(column);
    }
    bool hasSymbolData() const override { return symbolData; }
    QString symbolName() const override { return name; }
    void revertColumnChanges() override {
        nameEdits.clear();
        typeEdits.clear();
        AbstractSymbolModel::revertColumnChanges();
        ++reverts;
    }

    QVector<Column> cols;
    QString name = QStringLiteral("df");
    bool symbolData = true;
    int reverts = 0;
};

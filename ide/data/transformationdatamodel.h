// The pending column transformations of the filter pane, in the order in
// which they apply. Each row shows the statement text it stands for, with
// consecutive in-place rows of the same kind merged into one statement over
// several columns (the rows after the first show nothing); `steps` gives
// the enabled records to the apply and preview code.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include "data/datatransformation.h"
#include "data/transformationstep.h"

class QAbstractItemModel;

class TransformationDataModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // columnModel: one row per data column, its name in column 1; when it
    // is a SymbolFilterModel its symbol model names the data symbol.
    explicit TransformationDataModel(QAbstractItemModel* columnModel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    DataTransformation transformationAt(int row) const;
    void addTransformation(const DataTransformation& transformation);
    void updateTransformation(int row, const DataTransformation& transformation);
    void removeTransformation(int row);
    void moveTransformation(int from, int to);
    void clear();
    bool isEmpty() const { return transformations.isEmpty(); }
    void beginBulkAdd();
    void endBulkAdd();

    // The data column names, then the new columns of the records before
    // upTo (all records for a negative upTo).
    QStringList columnNames(int upTo = -1) const;
    QList<TransformationStep> steps() const;
    // The statement text of a row: empty for a row merged into the
    // statement of a row above.
    QString statementText(int row) const;
    // Every row's statement text, computed in one pass over the list.
    QStringList statementTexts() const;

    // A record's parameters as Orvik argument texts.
    static QStringList argumentTexts(const DataTransformation& transformation);

  signals:
    void transformationsModified();

  private:
    void announceTexts();
    QString symbolName() const;
    QString columnName(int column) const;
    TransformationStep stepOf(const DataTransformation& transformation) const;
    // Whether record b may join the group that record a begins.
    bool joins(int a, int b) const;
    // The first row of the group holding the row.
    int groupStart(int row) const;
    QString groupText(int start, int end) const;
    // One past the last row of the group that starts at the row.
    int groupEnd(int start) const;

    QAbstractItemModel* columnModel;
    QList<DataTransformation> transformations;
    bool bulkAdding = false;
};

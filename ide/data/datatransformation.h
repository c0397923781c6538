// One pending column transformation of the filter pane: the column, the
// operation code (0-24, see transformationoperations.h), its parameters by
// key, and whether the result replaces the column or becomes a new column.
// An implicitly shared value that travels in QVariants and signals.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

class DataTransformationData;

class DataTransformation {
  public:
    DataTransformation();
    DataTransformation(int column, int operation);
    DataTransformation(const DataTransformation& other);
    DataTransformation& operator=(const DataTransformation& other);
    ~DataTransformation();

    int column() const;
    int operation() const;
    QMap<QString, QVariant> parameters() const;
    bool overwrite() const;
    QString newColumnName() const;
    bool isEnabled() const;

    void setColumn(int column);
    void setOperation(int operation);
    void setParameters(const QMap<QString, QVariant>& parameters);
    void setOverwrite(bool overwrite);
    void setNewColumnName(const QString& name);
    void setEnabled(bool enabled);

    // True when both do the same thing to their columns: the same operation
    // and parameters, the same overwrite flag and a new name that is empty
    // in both or in neither. Column and enabled flag take no part.
    bool sameTransformation(const DataTransformation& other) const;

    // The Orvik function behind an operation code; null outside 0-24.
    static QString operationFunction(int operation);

  private:
    QSharedDataPointer<DataTransformationData> d;
};

Q_DECLARE_METATYPE(DataTransformation)

// The categories of one column of tabular data shown in the IDE: for every
// value found in the column the integer key that stands for it and the label
// shown for that key, with the user's pending changes to both (a new label,
// a new key after the rows were reordered). A plain implicitly shared value:
// the table models, the import previews and the category dialog pass it
// around by copy, and the code generators turn it into Orvik statements that
// relabel and rekey a dataframe column.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>

class CategoryDefinitionData;
class CategoryDefinitionsData;

class CategoryDefinition {
  public:
    CategoryDefinition();
    CategoryDefinition(double value, int key, const QString& label, int newKey = -1,
                       const QString& newLabel = QString());
    CategoryDefinition(const CategoryDefinition& other);
    CategoryDefinition& operator=(const CategoryDefinition& other);
    ~CategoryDefinition();

    double value() const;
    int key() const;
    int newKey() const;
    QString label() const;
    QString newLabel() const;
    void setValue(double value);
    void setKey(int key);
    void setNewKey(int key);
    void setLabel(const QString& label);
    void setNewLabel(const QString& label);

    // newKey when it is 0 or more, else key.
    int effectiveKey() const;
    // newLabel when it is not empty, else label.
    QString displayLabel() const;

  private:
    QSharedDataPointer<CategoryDefinitionData> d;
};

class CategoryDefinitions {
  public:
    CategoryDefinitions();
    explicit CategoryDefinitions(const QList<CategoryDefinition>& entries);
    // The mapping of a category column: one entry per key, ascending.
    explicit CategoryDefinitions(const QHash<int, QString>& labels);
    CategoryDefinitions(const CategoryDefinitions& other);
    CategoryDefinitions& operator=(const CategoryDefinitions& other);
    ~CategoryDefinitions();

    const QList<CategoryDefinition>& entries() const;
    // Writable entries: callers edit newKey and newLabel in place, which
    // leaves the indexes (over key and label) valid.
    QList<CategoryDefinition>& entries();
    // Replaces the entries and rebuilds the indexes; the first call that
    // gives entries records the hash that isModified compares with.
    void setEntries(const QList<CategoryDefinition>& entries);
    // List move; the indexes are rebuilt only by reindex.
    void move(int from, int to);
    void reindex();

    QString displayLabel(const QString& text) const;
    int keyForLabel(const QString& text) const;
    QString labelForKey(int key) const;
    // The position of the entry whose label equals the text ignoring case;
    // -1 when there is none.
    int indexOf(const QString& text) const;

    quint32 hash() const;
    quint32 savedHash() const;
    bool isModified() const;
    // Bit 1: a display label differs from its label; bit 0: a new key
    // differs from its key.
    int changes() const;

    // The statement that gives the dataframe the display labels at the
    // effective keys; null without entries.
    QString labelCode(const QString& name, const QString& column) const;
    // The statement that moves values to their new keys; null when no key
    // changes.
    QString reclassifyCode(const QString& name) const;

  private:
    QSharedDataPointer<CategoryDefinitionsData> d;
};

// The import previews know the same type by these names.
using ColumnMapping = CategoryDefinitions;
using ColumnMappingEntry = CategoryDefinition;

Q_DECLARE_METATYPE(CategoryDefinitions)

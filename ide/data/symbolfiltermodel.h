// The column list of the filter pane: one row per column of a symbol model
// (enabled check box, pending name, pending type), so that columns can be
// switched on and off, renamed and retyped one at a time or for a whole
// selection. Names, types, date formats and category mappings go straight
// to the symbol model as pending column changes; only the enabled flags and
// the editable switches live here.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QItemSelection>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMap>
#include <QtCore/QVector>

#include "data/abstractsymbolmodel.h"

// The type names of the column list and its type editor.
extern const QMap<ColumnType, QString> ColumnTypeNames;

// Item data role of a check box cell: Qt::AlignHCenter asks the centring
// item style to centre the box.
constexpr int CheckAlignmentRole = Qt::UserRole + 17;

class SymbolFilterModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { EnabledColumn = 0, NameColumn = 1, TypeColumn = 2, MetadataColumn = 4 };

    explicit SymbolFilterModel(AbstractSymbolModel* source, QObject* parent = nullptr);

    AbstractSymbolModel* sourceModel() const { return source; }

    // Also gives the metadata column's index, which lies beyond the
    // column count.
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setColumnEditable(int column, bool editable);
    bool isColumnEditable(int column) const;
    void setSelection(const QItemSelection& selection);
    // Ascending rows whose enabled flag equals the argument.
    QList<int> enabledColumns(bool enabled = true) const;
    // Whether a row's flag is set; false for a row without a flag.
    bool isColumnEnabled(int row) const;
    QVector<bool> enabledState() const { return enabled; }
    void refreshNameColumn();
    void revertChanges();

  signals:
    void headerNameChanged(int index, const QString& headerName);
    void headerTypeChanged(int index, ColumnType type);
    void columnEnabledChanged();
    void setItemSelection(const QItemSelection& selection,
                          QItemSelectionModel::SelectionFlags command);

  protected slots:
    void initEnabledState();

  private:
    bool blocked() const { return source->signalsBlocked(); }
    bool setEnabledFlag(int row, bool on);
    bool setTypeOf(int row, int type);

    AbstractSymbolModel* source;
    QVector<bool> enabled;
    QItemSelection selection;
    QHash<int, bool> editable;
};

Q_DECLARE_METATYPE(ColumnType)

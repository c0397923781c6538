// The table model of a symbol window: one engine value of the main
// workspace, seen through a SymbolView, as a Qt table. Cells are read from
// and written to the engine's memory on demand, one cell per call; the model
// keeps only a two-byte format per column, the pending column edits and the
// shown plane of an N-dimensional array.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QVector>

#include "data/abstractsymbolmodel.h"
#include "data/modeldimensioninterface.h"

class SymbolView;

// How a column's numbers are printed and how typed text is stored: kind is
// a CellFormat, precision the digits of the number formats.
struct ColumnFormat {
    qint8 kind = 0;
    quint8 precision = 0;
};

// Where one recorded element edit lives: the value it was made in (the
// symbol name and the model's generation of that value), the plane and the
// cell of that plane.
struct ElementAddress {
    QString symbol;
    quint64 generation = 0;
    QList<int> planeIndices;
    qint64 planeOffset = 0;
    int row = -1;
    int column = -1;
};

class OrvikTableModel : public AbstractSymbolModel, public ModelDimensionInterface {
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)

  public:
    // The text role of a cell at precision 15: what the table view copies.
    static constexpr int CopyTextRole = Qt::UserRole + 3;
    static constexpr int ColumnIdRole = Qt::UserRole + 1;

    explicit OrvikTableModel(SymbolView* view, QObject* parent = nullptr);
    ~OrvikTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool setColumnName(int column, const QString& name) override;
    QString columnName(int column) const override;
    bool setColumnType(int column, int type) override;
    int columnType(int column) const override;
    void setColumnDateFormat(int column, const QString& format) override;
    QString columnDateFormat(int column) const override;
    void revertColumnChanges() override;
    void setColumnMapping(int column, const CategoryDefinitions& mapping) override;
    CategoryDefinitions columnMapping(int column) const override;
    bool hasSymbolData() const override { return true; }
    QString symbolName() const override { return m_symbolName; }

    SymbolView* dimensionSource() const override { return m_view; }

    void setSymbol(SymbolView* view);
    void reloadSymbol();
    void setSymbolName(const QString& name) { m_symbolName = name; }
    void setColumnFormat(int column, int kind);
    void setColumnPrecision(int column, int precision);
    ColumnFormat columnFormat(int column) const;
    bool isStringSymbol() const;
    void notifyCaption();
    SymbolView* symbolView() const { return m_view; }

    QList<QPair<int, QString>> sortedNameEdits() const;
    QList<QPair<int, QString>> sortedDateFormatEdits() const;
    QList<QPair<int, CategoryDefinitions>> sortedMappingEdits() const;

    // Counts the values the model has shown: it moves on every setSymbol and
    // on every reload that changed the value's type or shape, so that a
    // recorded edit is replayed only into the value it was made in.
    quint64 generation() const { return m_generation; }
    // The address of a cell of the shown plane.
    ElementAddress address(int row, int column) const;
    // The exact bits of the element at the address; false when the address
    // belongs to another value or lies outside it.
    bool elementBits(const ElementAddress& address, quint64* bits) const;
    // Writes the bits into the element at the address (showing its plane
    // first) and signals the cell; false, with nothing written, when the
    // address belongs to another value.
    bool setElementBits(const ElementAddress& address, quint64 bits);

  public slots:
    void refreshData();

  signals:
    void focusModelIndex(const QModelIndex& index);
    void showStatusMessage(const QString& message);
    void captionChanged(const QString& caption);
    void symbolTypeChanged(int type);
    void stateChanged();
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;

  private:
    void updateFromView();
    void releaseSymbol(bool resetFormats);
    void resetColumnFormats();
    bool addressValid(const ElementAddress& address) const;
    // The cell's text with the column's pending date format or mapping.
    QVariant cellText(int row, int column, int kind, int precision) const;

    QVector<ColumnFormat> m_formats;
    SymbolView* m_view = nullptr;
    QString m_symbolName;
    int m_rows = 0;
    int m_columns = 0;
    bool m_hasData = false;
    quint64 m_generation = 0;
};

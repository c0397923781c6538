// The IDE's view of one engine value as a grid of cells. The view points into
// the engine's own memory (a dense value is never copied, so a matrix of 10^8
// elements costs what a scalar costs): a read always shows the current
// contents and a write changes the engine value at once. Only a sparse matrix
// is materialised, as a table of its nonzeros (value, row, col) or (real,
// imag, row, col) with one-based indices.
//
// Views of workspace values are made and used on the GUI thread while the
// engine is idle; a view must not outlive the value it shows.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

#include "data/metainfo.h"

struct ValueDescriptor;
struct ArgEntry_s;
struct WorkspaceHandle_struct;

// Print kinds of a cell.
enum CellFormat { General = 0, Decimal = 1, Scientific = 2, Compact = 3, Character = 4, Raw = 5 };

class SymbolView {
  public:
    // Type codes of the view's own beside the engine's.
    static constexpr quint32 NoValueType = 99;
    static constexpr quint32 EmptyType = 200;

    // A value slot; asScalar views the slot's inline word as the value.
    SymbolView(const QString& name, ValueDescriptor* descriptor, bool ownsDescriptor, bool isLocal,
               bool asScalar);
    // A local of the procedure being debugged, with the debugger's context
    // record (its first two fields: procedure name and file name).
    SymbolView(const QString& name, ValueDescriptor* descriptor, void* localContext, bool asScalar);
    // One entry of an argument list: the view takes over the entry's data
    // block, so the caller clears the entry's owns-data flag first.
    SymbolView(const QString& name, const ArgEntry_s* entry, WorkspaceHandle_struct* workspace);
    ~SymbolView();

    SymbolView(const SymbolView&) = delete;
    SymbolView& operator=(const SymbolView&) = delete;

    bool isString() const { return type == 13 || type == 15; }
    QString procedureName() const;
    QString fileName() const;

    QVariant cellValue(qint64 row, qint64 column, int format, int precision,
                       qint64 planeOffset = 0) const;
    // Writes one numeric element of the engine value; false (nothing
    // stored) outside the grid, for views whose cells are not the engine's
    // own numbers, and for a text that reads as no number.
    bool setCellValue(const QVariant& value, qint64 row, qint64 column, int format,
                      qint64 planeOffset = 0);
    QString headerText(qint64 section, Qt::Orientation orientation) const;
    // The exact 64-bit pattern of one numeric element of the engine value,
    // and its exact replacement (no format, no parsing): false outside the
    // grid and for views whose cells are not the engine's own numbers.
    bool elementBits(qint64 row, qint64 column, qint64 planeOffset, quint64* bits) const;
    bool setElementBits(qint64 row, qint64 column, qint64 planeOffset, quint64 bits);

    // One-line text of the value, and the HTML preview of its top-left
    // 20 x 20 cells.
    QString valueText() const;
    QString toolTipHtml() const;

    MetaInfo metaInfo;
    QString name;
    quint32 type = NoValueType;
    void* data = nullptr;
    double* real = nullptr;
    double* imag = nullptr;
    void* stringEntries = nullptr;
    char* stringTexts = nullptr;
    qint64 rows = 0;
    qint64 cols = 0;
    qint64 sourceRows = 0;
    qint64 sourceCols = 0;
    int dimensionCount = 0;
    bool isComplex = false;
    bool isLocal = false;
    bool isEmpty = false;
    bool ownsDescriptor = false;
    bool isDataframe = false;
    ValueDescriptor* descriptor = nullptr;
    void* localContext = nullptr;
    WorkspaceHandle_struct* metadataWorkspace = nullptr;

  private:
    void initialise(bool asScalar);
    void loadSparse();
    // The number of elements the view may address with a plane offset: the
    // whole element block of an array, rows x cols otherwise.
    qint64 elementCount() const;
    // The element of a cell, or null outside the grid or the value.
    double* element(qint64 row, qint64 column, qint64 planeOffset) const;
    bool ownsSparseTable = false;
};

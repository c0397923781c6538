// The workbook layer: reads and writes spreadsheet books in the older binary
// format (.xls) and the XML format (.xlsx, .xlsm) through a flat C interface.
//
// A book is created empty, optionally loaded from a file, read and written
// cell by cell, and saved. Rows and columns are 0-based. Saving writes a new
// file beside the target and renames it over the target, so a failed save
// leaves the old file as it was. Saving a book that was loaded from an XML
// file keeps every part of that file except the cells written since the load.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct XlBook BookHandle;
typedef struct XlSheet SheetHandle;
typedef struct XlFormat FormatHandle;

// Cell types.
enum {
    XL_CELLTYPE_EMPTY,
    XL_CELLTYPE_NUMBER,
    XL_CELLTYPE_STRING,
    XL_CELLTYPE_BOOLEAN,
    XL_CELLTYPE_BLANK,
    XL_CELLTYPE_ERROR
};

#define XL_EXPORT __attribute__((visibility("default")))

// A new empty book of the older format or of the XML format; null when memory
// runs out.
XL_EXPORT BookHandle* xlCreateBookCA(void);
XL_EXPORT BookHandle* xlCreateXMLBookCA(void);
XL_EXPORT BookHandle* xlCreateBookA(void);
XL_EXPORT BookHandle* xlCreateXMLBookA(void);

// Non-zero on success. Loading replaces the book's sheets.
XL_EXPORT int xlBookLoadA(BookHandle* book, const char* path);
XL_EXPORT int xlBookSaveA(BookHandle* book, const char* path);
XL_EXPORT void xlBookReleaseA(BookHandle* book);
// Why the book's last load failed, in words that follow the file's name
// ("Excel 95 workbooks are not read ..."); "ok" when it did not. Valid
// until the next call on the book.
XL_EXPORT const char* xlBookErrorMessageA(BookHandle* book);
// Non-zero when saving the loaded book keeps all of the loaded file's
// content; zero for an older-format file holding content this layer does not
// carry (formulas, merged ranges, drawings, comments, defined names).
XL_EXPORT int xlBookRewritableA(BookHandle* book);

XL_EXPORT int xlBookSheetCountA(BookHandle* book);
XL_EXPORT SheetHandle* xlBookGetSheetA(BookHandle* book, int index);
// A new empty sheet at index (or at the end); initSheet must be null.
XL_EXPORT SheetHandle* xlBookInsertSheetA(BookHandle* book, int index, const char* name,
                                          SheetHandle* initSheet);
XL_EXPORT SheetHandle* xlBookAddSheetA(BookHandle* book, const char* name, SheetHandle* initSheet);
// The sheet's name; valid while the sheet lives.
XL_EXPORT const char* xlSheetNameA(SheetHandle* sheet);

// Parses a cell address such as "B2" or "$B$2"; row and column are -1 when
// the address is not valid.
XL_EXPORT void xlSheetAddrToRowColA(SheetHandle* sheet, const char* addr, int* row, int* col,
                                    int* rowRelative, int* colRelative);
// The address of a cell, such as "B2" ("$B$2" for absolute parts); valid
// until the next call on the same sheet.
XL_EXPORT const char* xlSheetRowColToAddrA(SheetHandle* sheet, int row, int col, int rowRelative,
                                           int colRelative);

// One past the last used row or column (0 for an empty sheet).
XL_EXPORT int xlSheetLastRowA(SheetHandle* sheet);
XL_EXPORT int xlSheetLastColA(SheetHandle* sheet);
XL_EXPORT int xlSheetCellTypeA(SheetHandle* sheet, int row, int col);
// Within rows 0 to lastRow and columns 0 to lastCol: *col gets the last
// column that holds a cell neither empty nor blank, then *row the last row
// that holds one in columns 0 to *col (each 0 when there is none). The same
// as probing every cell with xlSheetCellTypeA, in time that goes with the
// cells the sheet holds rather than with the area.
XL_EXPORT void xlSheetFilledExtentA(SheetHandle* sheet, int lastRow, int lastCol, int* row,
                                    int* col);
XL_EXPORT int xlSheetIsDateA(SheetHandle* sheet, int row, int col);
XL_EXPORT double xlSheetReadNumA(SheetHandle* sheet, int row, int col, FormatHandle** format);
// The cell's text (null when it holds none); valid until the next read.
XL_EXPORT const char* xlSheetReadStrA(SheetHandle* sheet, int row, int col, FormatHandle** format);
XL_EXPORT int xlSheetReadBoolA(SheetHandle* sheet, int row, int col, FormatHandle** format);
// Unpacks a date serial of the book's date system; non-zero on success.
XL_EXPORT int xlBookDateUnpackA(BookHandle* book, double value, int* year, int* month, int* day,
                                int* hour, int* min, int* sec, int* msec);
// Non-zero on success; format must be null.
XL_EXPORT int xlSheetWriteNumA(SheetHandle* sheet, int row, int col, double value,
                               FormatHandle* format);
XL_EXPORT int xlSheetWriteStrA(SheetHandle* sheet, int row, int col, const char* value,
                               FormatHandle* format);

#ifdef __cplusplus
}
#endif

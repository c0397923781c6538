// The fuzz targets' walk over a loaded workbook, as the import previews read
// it: each sheet's name, and every cell of its first 200 rows and 50 columns
// by its type (a date unpacked, a text measured).
#pragma once

#include <cstring>

#include "xlbook.h"

inline void read_book_cells(BookHandle* book) {
    const int sheets = xlBookSheetCountA(book);
    for (int s = 0; s < sheets && s < 8; ++s) {
        SheetHandle* sheet = xlBookGetSheetA(book, s);
        if (!sheet) continue;
        (void)xlSheetNameA(sheet);
        const int rows = xlSheetLastRowA(sheet), cols = xlSheetLastColA(sheet);
        for (int r = 0; r < rows && r < 200; ++r)
            for (int c = 0; c < cols && c < 50; ++c) {
                switch (xlSheetCellTypeA(sheet, r, c)) {
                case XL_CELLTYPE_NUMBER: {
                    const double x = xlSheetReadNumA(sheet, r, c, nullptr);
                    int y, m, d, h, mi, se, ms;
                    if (xlSheetIsDateA(sheet, r, c))
                        xlBookDateUnpackA(book, x, &y, &m, &d, &h, &mi, &se, &ms);
                    break;
                }
                case XL_CELLTYPE_STRING:
                    (void)std::strlen(xlSheetReadStrA(sheet, r, c, nullptr));
                    break;
                case XL_CELLTYPE_BOOLEAN:
                    (void)xlSheetReadBoolA(sheet, r, c, nullptr);
                    break;
                default:
                    break;
                }
            }
    }
}

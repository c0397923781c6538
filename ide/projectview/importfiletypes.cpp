/*
 * Returns a function-local static list by value; Qt shares its data until a caller modifies the
 * copy, so such changes never reach the stored list.
 */
#include "projectview/importfiletypes.h"

QStringList ImportFileTypes::extensions() {
    static const QStringList list{
        QStringLiteral("xls"),  QStringLiteral("xlsx"),     QStringLiteral("xlsm"),
        QStringLiteral("csv"),  QStringLiteral("tsv"),      QStringLiteral("txt"),
        QStringLiteral("fmt"),  QStringLiteral("fst"),      QStringLiteral("dat"),
        QStringLiteral("odat"), QStringLiteral("sas7bdat"), QStringLiteral("por"),
        QStringLiteral("sav"),  QStringLiteral("dta")};
    return list;
}

// The meta-objects of the import/ classes that the tables describe.
#include "classregistry.h"

#include "filters/columntypestyledelegate.h"
#include "import/abstractfilemodel.h"
#include "import/abstractimportreader.h"
#include "import/csvfilemodel.h"
#include "import/csvreader.h"
#include "import/orvikdatafilemodel.h"
#include "import/orvikdatareader.h"
#include "import/readstatfilemodel.h"
#include "import/readstatreader.h"
#include "import/xlsfilemodel.h"
#include "import/xlsreader.h"
#include "import/columnnamestyledelegate.h"
#include "import/abstractfileimportdialog.h"
#include "import/filesymbolview.h"
#include "import/csvfileimportdialog.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"

void addMetaObjects_import(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("AbstractFileModel"), &AbstractFileModel::staticMetaObject);
    all.insert(QStringLiteral("AbstractImportReader"), &AbstractImportReader::staticMetaObject);
    all.insert(QStringLiteral("CSVFileModel"), &CSVFileModel::staticMetaObject);
    all.insert(QStringLiteral("CSVReader"), &CSVReader::staticMetaObject);
    all.insert(QStringLiteral("ORVIKDataFileModel"), &ORVIKDataFileModel::staticMetaObject);
    all.insert(QStringLiteral("ORVIKDataReader"), &ORVIKDataReader::staticMetaObject);
    all.insert(QStringLiteral("ReadStatFileModel"), &ReadStatFileModel::staticMetaObject);
    all.insert(QStringLiteral("ReadStatReader"), &ReadStatReader::staticMetaObject);
    all.insert(QStringLiteral("XLSFileModel"), &XLSFileModel::staticMetaObject);
    all.insert(QStringLiteral("XLSReader"), &XLSReader::staticMetaObject);
    all.insert(QStringLiteral("ColumnNameStyleDelegate"),
               &ColumnNameStyleDelegate::staticMetaObject);
    all.insert(QStringLiteral("ColumnTypeStyleDelegate"),
               &ColumnTypeStyleDelegate::staticMetaObject);
    all.insert(QStringLiteral("AbstractFileImportDialog"),
               &AbstractFileImportDialog::staticMetaObject);
    all.insert(QStringLiteral("FileSymbolView"), &FileSymbolView::staticMetaObject);
    all.insert(QStringLiteral("CSVFileImportDialog"), &CSVFileImportDialog::staticMetaObject);
    all.insert(QStringLiteral("ORVIKDataFileImportDialog"),
               &ORVIKDataFileImportDialog::staticMetaObject);
    all.insert(QStringLiteral("ReadStatFileImportDialog"),
               &ReadStatFileImportDialog::staticMetaObject);
    all.insert(QStringLiteral("XLSFileImportDialog"), &XLSFileImportDialog::staticMetaObject);
}

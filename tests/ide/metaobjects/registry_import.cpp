// The meta-objects of the import/ classes that the tables describe.
#include "classregistry.h"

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
}

#include "import/importfiletypes.h"

#include "import/csvfileimportdialog.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"

#include <QtCore/QFileInfo>

ImportFileTypes& ImportFileTypes::instance() {
    static ImportFileTypes catalogue;
    return catalogue;
}

QList<QMap<QString, QStringList>> ImportFileTypes::filters() {
    return {XLSFileImportDialog::fileTypes(), CSVFileImportDialog::fileTypes(),
            ORVIKDataFileImportDialog::fileTypes(), ReadStatFileImportDialog::fileTypes()};
}

QStringList ImportFileTypes::extensions() {
    static QStringList cached;
    if (cached.isEmpty())
        for (const auto& map : filters())
            for (auto it = map.cbegin(); it != map.cend(); ++it) cached += it.value();
    return cached;
}

QString ImportFileTypes::fileDialogFilter() {
    QStringList entries, groups;
    for (const auto& map : filters()) {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QStringList patterns;
            for (const QString& ext : it.value()) patterns << QStringLiteral("*.%1").arg(ext);
            const QString group = patterns.join(QLatin1Char(' '));
            entries << QStringLiteral("%1 (%2)").arg(it.key(), group);
            groups << group;
        }
    }
    return QStringLiteral("All Importable Files (") + groups.join(QLatin1Char(' ')) +
           QStringLiteral(");;All Files (*.*);;") + entries.join(QStringLiteral(";;"));
}

AbstractFileImportDialog* AbstractFileImportDialog::create(const ImportFileTypes&,
                                                           const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    auto lists = [&suffix](const QMap<QString, QStringList>& map) {
        for (const QStringList& exts : map)
            if (exts.contains(suffix)) return true;
        return false;
    };
    if (lists(XLSFileImportDialog::fileTypes())) return new XLSFileImportDialog(file);
    if (lists(ORVIKDataFileImportDialog::fileTypes())) return new ORVIKDataFileImportDialog(file);
    if (lists(ReadStatFileImportDialog::fileTypes())) return new ReadStatFileImportDialog(file);
    return new CSVFileImportDialog(file);
}

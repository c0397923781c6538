/*
 * Gathers the file-type maps of the import dialogs into one list and derives from it both the flat
 * extension list and the file dialog's filter text, so an extension added to a map reaches both.
 * QMap iterates in key order, so within one map the descriptions come out sorted, whatever order
 * they are written in: SAS, SPSS, then Stata. The extension list is cached, while the filter text
 * is put together on each call.
 */
#include "import/importfiletypes.h"

#include "import/csvfileimportdialog.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"

// The maps of the four dialogs live here, with the catalogue, so that the
// catalogue's users link no dialog.
QMap<QString, QStringList> XLSFileImportDialog::fileTypes() {
    return {{QStringLiteral("Microsoft Excel Document"),
             {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsm")}}};
}

QMap<QString, QStringList> CSVFileImportDialog::fileTypes() {
    return {{QStringLiteral("CSV Document"),
             {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt")}}};
}

QMap<QString, QStringList> ORVIKDataFileImportDialog::fileTypes() {
    return {{QStringLiteral("ORVIK Dataset"),
             {QStringLiteral("fmt"), QStringLiteral("fst"), QStringLiteral("dat"),
              QStringLiteral("odat")}}};
}

QMap<QString, QStringList> ReadStatFileImportDialog::fileTypes() {
    return {{QStringLiteral("SAS Dataset"), {QStringLiteral("sas7bdat")}},
            {QStringLiteral("Stata Dataset"), {QStringLiteral("dta")}},
            {QStringLiteral("SPSS Dataset"), {QStringLiteral("por"), QStringLiteral("sav")}}};
}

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
    // An empty list stands for "not built yet"; the maps are never all empty, so the loop runs
    // once.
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
            // For the Excel map the group becomes "*.xls *.xlsx *.xlsm" and its entry "Microsoft
            // Excel Document (*.xls *.xlsx *.xlsm)".
            for (const QString& ext : it.value()) patterns << QStringLiteral("*.%1").arg(ext);
            const QString group = patterns.join(QLatin1Char(' '));
            entries << QStringLiteral("%1 (%2)").arg(it.key(), group);
            groups << group;
        }
    }
    // The combined entry comes first and repeats every group; ";;" is the separator Qt expects
    // between filters, so no description may contain it.
    return QStringLiteral("All Importable Files (") + groups.join(QLatin1Char(' ')) +
           QStringLiteral(");;All Files (*.*);;") + entries.join(QStringLiteral(";;"));
}

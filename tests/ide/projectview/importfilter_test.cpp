// The project view's file filter by default shows the source files, the
// files the import dialogs read and the graph and command files; a filter
// of the user's own stands as written.
#include "import/importfiletypes.h"
#include "preferences/preferencesdata.h"
#include "projectview/projectview.h"
#include "qttest.h"

class ProjectViewImportFilterTest : public QObject {
    Q_OBJECT

  private slots:
    void filters() {
        const QString byDefault =
            PreferencesData::defaultValue(PreferencesData::SrcProjectViewFilters).toString();
        QCOMPARE(ProjectView::filterExtensions(byDefault),
                 (QStringList{"src", "sdf",  "dec",      "oss", "o",   "prg", "ext",  "e",
                              "xls", "xlsx", "xlsm",     "csv", "tsv", "txt", "fmt",  "fst",
                              "dat", "odat", "sas7bdat", "por", "sav", "dta", "plot", "ocg"}));
        QCOMPARE(ProjectView::filterExtensions(" src, ,csv,"), (QStringList{"src", "csv"}));
        QCOMPARE(ProjectView::filterExtensions(""), QStringList());
    }
};

ORVIK_QT_TEST(ProjectViewImportFilterTest)

#include "importfilter_test.moc"

// The delimited-text import dialog as a person sees it, on a real X server:
// a file with a category column, a date column and missing values, its
// preview coloured by type, the legend, the filter pane's column list with
// a type box per column, a row filter, and an option changed with real
// clicks and keys, after which the code pane shows the new code.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include "data/filterdatamodel.h"
#include "data/symbolfiltermodel.h"
#include "editorbase/abstractqsciscintilla.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterview.h"
#include "import/filesymbolview.h"
#include "import/csvfileimportdialog.h"
#include "import/importfiletypes.h"
#include "screentest.h"

extern "C" int set_home_dir(const char* path);

namespace {

// c over the background at the alpha a (0..1), channel by channel.
QColor over(const QColor& c, double a, const QColor& background) {
    auto mix = [a](int fg, int bg) { return int(fg * a + bg * (1 - a) + 0.5); };
    return QColor(mix(c.red(), background.red()), mix(c.green(), background.green()),
                  mix(c.blue(), background.blue()));
}

QPoint centreIn(QWidget* window, QWidget* w, const QRect& r) {
    return w->mapTo(window, r.center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work = screentest::prepareScratchEngine(QStringLiteral("user_lib = off\n"));
    // The reader's home of its own, with the built run-time library: the
    // scratch home's stand-in library is rewritten on every run, and must
    // never be a link to the built one.
    const QString home = work + "/importhome";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    QFile::link(QStringLiteral(ORVIK_PROCEDURES_LIBRARY), home + "/liborvik.so");
    set_home_dir(QFile::encodeName(home + "/").constData());

    QByteArray text = "id,region,day,score\n";
    const char* const regions[] = {"North", "South", "East", "West"};
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("%1,%2,2024-03-%3,%4\n")
                    .arg(i + 1)
                    .arg(QLatin1String(regions[i % 4]))
                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i % 5 == 0 ? QString() : QString::number(i * 1.5))
                    .toUtf8();
    const QString path = work + "/regions.csv";
    screentest::writeFile(path, text);

    AbstractFileImportDialog* dialog =
        AbstractFileImportDialog::create(ImportFileTypes::instance(), path);
    dialog->startImport();
    auto* pane = dialog->findChild<AbstractQsciScintilla*>(QStringLiteral("messagePane"));
    screentest::expect(QTest::qWaitFor([pane] { return !pane->text().isEmpty(); }, 10000),
                       "the preview loads");
    screentest::showAndWait(dialog);
    screentest::expect(pane->text().contains("= loadd(\"" + path + "\");"), "the first code shows");

    // The options tab and the numeric missing value, with real clicks and
    // keys; Return ends the field without closing the dialog.
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("importTabs"));
    tabs->setCurrentIndex(1);
    QTest::qWait(50);
    auto* missing = dialog->findChild<QLineEdit*>(QStringLiteral("numericMissingsEdit"));
    screentest::click(dialog, centreIn(dialog, missing, missing->rect()));
    screentest::keys(dialog, "minus 3 Return");
    (void)QTest::qWaitFor([pane] { return pane->text().contains("miss(move("); }, 5000);
    screentest::expect(pane->text().contains(" = miss(move(regions), -3);"),
                       "the code follows the missing value: " + pane->text());
    screentest::expect(dialog->isVisible(), "Return keeps the dialog open");

    // A row filter "id > 5" in the filter pane's table.
    screentest::expect(tabs->widget(2)->inherits("SymbolFilterDataFilter"),
                       "the Filter tab is the filter pane's row filters");
    FilterDataModel* filters = dialog->rowFilterModel();
    filters->setData(filters->index(0, FilterDataModel::VariableColumn), 0);
    filters->setData(filters->index(0, FilterDataModel::OperationColumn), 4);
    filters->setData(filters->index(0, FilterDataModel::ValueColumn), 5);
    filters->addFilter();
    (void)QTest::qWaitFor([pane] { return pane->text().contains("selif("); }, 5000);
    screentest::expect(pane->text().contains("regions = selif(regions, "),
                       "the code filters the rows: " + pane->text());

    // The column list: one type box per column, showing the found types.
    tabs->setCurrentIndex(0);
    auto* columns = dialog->findChild<SymbolFilterView*>(QStringLiteral("columnListView"));
    screentest::expect(columns && columns->isVisible(), "the Variables tab shows the column list");
    QStringList typeNames;
    (void)QTest::qWaitFor(
        [&] {
            typeNames.clear();
            for (int row = 0; row < 4; ++row) {
                const QModelIndex cell =
                    columns->model()->index(row, SymbolFilterModel::TypeColumn);
                auto* box = qobject_cast<QComboBox*>(columns->indexWidget(cell));
                typeNames << (box ? box->currentText() : QString());
            }
            return typeNames.join(' ') == "Numeric Category Date Numeric";
        },
        5000);
    screentest::expect(typeNames.join(' ') == "Numeric Category Date Numeric",
                       "the type boxes show the column types: " + typeNames.join(' '));

    auto* preview = dialog->findChild<FileSymbolView*>(QStringLiteral("previewView"));
    screentest::expect(preview != nullptr, "the preview is the file view");
    const QImage image = screentest::shot(dialog, "import_csv_dialog");
    const QColor base = preview->palette().color(QPalette::Base);
    // Two rows the filter keeps: the category column (region) of id 8 and
    // the empty score of id 6 (grey).
    const QModelIndex category = preview->model()->index(8, 1);
    const QModelIndex empty = preview->model()->index(6, 3);
    const QRect categoryCell = preview->visualRect(category).adjusted(2, 2, -2, -2);
    const QRect emptyCell = preview->visualRect(empty).adjusted(2, 2, -2, -2);
    screentest::expectRegion(
        image,
        QRect(centreIn(dialog, preview->viewport(), categoryCell) - QPoint(2, 2), QSize(4, 4)),
        over(QColor("#FB9A5C"), 0.6, base), 3, 0.5);
    screentest::expectRegion(
        image, QRect(centreIn(dialog, preview->viewport(), emptyCell) - QPoint(2, 2), QSize(4, 4)),
        over(QColor("#969696"), 0.6, base), 3, 0.5);
    // The legend's category swatch: rgba(255,87,51,127) over the window.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->styleSheet().contains("rgba(255,87,51,127)")) continue;
        const QColor window = w->parentWidget()->palette().color(QPalette::Window);
        screentest::expectPixel(image, w->mapTo(dialog, w->rect().center()),
                                over(QColor(255, 87, 51), 127 / 255.0, window), 3);
    }
    screentest::expectText(dialog, QStringLiteral("Legend"));
    screentest::expectText(dialog, QStringLiteral("&Import"));
    delete dialog;
    return screentest::finish();
}

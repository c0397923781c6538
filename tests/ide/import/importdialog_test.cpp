// The import dialogs end to end over small files: the dialog made by the
// factory, the preview loaded, options set through the widgets, the code the
// dialog writes compared with texts written out by hand, and that code run by
// torvik against the standard library with the loaded values checked.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "data/filterdatamodel.h"
#include "data/symbolfiltermodel.h"
#include "editorbase/abstractqsciscintilla.h"
#include "filters/categorysettingsdialog.h"
#include "filters/dateformatdialog.h"
#include "import/csvfileimportdialog.h"
#include "import/importfiletypes.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"
#include "import_fixture.h"
#include "qttest.h"

namespace {

QString scratch() {
    return importfixture::scratch("importdialog");
}

QString write(const QString& name, const QByteArray& text) {
    return importfixture::write(scratch(), name, text);
}

// id, name (60 texts), price, date (a day), region (4 texts) in 200 rows.
QString salesFile() {
    static const QString path = [] {
        QByteArray text = "id,name,price,date,region\n";
        const char* const regions[] = {"North", "South", "East", "West"};
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("%1,n%2,%3,2024-01-%4,%5\n")
                        .arg(i + 1)
                        .arg(i % 60)
                        .arg(i * 0.5)
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(QLatin1String(regions[i % 4]))
                        .toUtf8();
        return write("sales.csv", text);
    }();
    return path;
}

// Four number columns x1..x4 in 20 rows: row i holds i, 10 i, 100 i, -i.
QString numbersFile() {
    static const QString path = [] {
        QByteArray text = "x1,x2,x3,x4\n";
        for (int i = 1; i <= 20; ++i)
            text +=
                QStringLiteral("%1,%2,%3,%4\n").arg(i).arg(10 * i).arg(100 * i).arg(-i).toUtf8();
        return write("numbers.csv", text);
    }();
    return path;
}

template <typename T> T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(QLatin1String(name));
    if (!w) qWarning("no child %s", name);
    return w;
}

// Opens a file's dialog and waits until the pane shows the first code.
AbstractFileImportDialog* open(const QString& path) {
    AbstractFileImportDialog* dialog =
        AbstractFileImportDialog::create(ImportFileTypes::instance(), path);
    dialog->startImport();
    auto* pane = child<AbstractQsciScintilla>(dialog, "messagePane");
    for (int i = 0; i < 500 && pane->text().isEmpty(); ++i) QTest::qWait(10);
    return dialog;
}

// Types a field's new text as a user does and ends it with Return.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void switchOff(AbstractFileImportDialog* dialog, int column) {
    SymbolFilterModel* columns = dialog->columnModel();
    QVERIFY(columns->setData(columns->index(column, SymbolFilterModel::EnabledColumn),
                             Qt::Unchecked, Qt::CheckStateRole));
}

// What a type change asked: the class of the dialog it opened (empty for
// none) and, for the date-format dialog, the format it was seeded with.
struct TypeDialog {
    QString className;
    QString format;
};

// A type picked for a column as the column list reports it; the date or
// category dialog it opens is accepted, or cancelled when `accept` is false.
TypeDialog retype(AbstractFileImportDialog* dialog, int column, int newType, bool accept = true) {
    TypeDialog seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen, accept] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        // The two dialogs have no meta-object of their own.
        seen.className = QLatin1String(modal->metaObject()->className());
        if (auto* dates = dynamic_cast<DateFormatDialog*>(modal)) {
            seen.className = QStringLiteral("DateFormatDialog");
            seen.format = dates->format();
        } else if (dynamic_cast<CategorySettingsDialog*>(modal)) {
            seen.className = QStringLiteral("CategorySettingsDialog");
        }
        if (accept)
            modal->accept();
        else
            modal->reject();
    });
    answer.start(10);
    SymbolFilterModel* columns = dialog->columnModel();
    const bool invoked = QMetaObject::invokeMethod(
        dialog, "onUserChangedType",
        Q_ARG(QModelIndex, columns->index(column, SymbolFilterModel::TypeColumn)),
        Q_ARG(int, newType));
    if (!invoked) qWarning("onUserChangedType not invoked");
    return seen;
}

void rename(AbstractFileImportDialog* dialog, int column, const QString& name) {
    SymbolFilterModel* columns = dialog->columnModel();
    QVERIFY(columns->setData(columns->index(column, SymbolFilterModel::NameColumn), name,
                             Qt::EditRole));
}

// A row filter "column > value" added through the filter table.
void addFilter(AbstractFileImportDialog* dialog, int column, double value) {
    FilterDataModel* filters = dialog->rowFilterModel();
    filters->setData(filters->index(0, FilterDataModel::VariableColumn), column);
    filters->setData(filters->index(0, FilterDataModel::OperationColumn), 4);
    QVERIFY(filters->setData(filters->index(0, FilterDataModel::ValueColumn), value));
    filters->addFilter();
}

QString lines(const QStringList& list) {
    return list.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Runs code and a probe in torvik from the scratch folder; its standard
// output, or the failure with its error text.
QString run(const QString& code, const QString& probe) {
    const QString program = write("run.ov", (code + probe).toUtf8());
    QProcess torvik;
    torvik.setWorkingDirectory(scratch());
    torvik.start(QStringLiteral(ORVIK_TORVIK),
                 {QStringLiteral("-nb"), QStringLiteral("-b"), program});
    if (!torvik.waitForFinished(60000)) return QStringLiteral("torvik did not finish");
    QString out = QString::fromUtf8(torvik.readAllStandardOutput());
    const QString err = QString::fromUtf8(torvik.readAllStandardError());
    if (err.contains(QLatin1String("ERROR"))) out += QStringLiteral(" stderr: ") + err;
    if (torvik.exitCode() != 0)
        return QStringLiteral("exit %1: %2 %3")
            .arg(torvik.exitCode())
            .arg(out, QString::fromUtf8(torvik.readAllStandardError()));
    return out;
}

// Printed numbers without the blanks between them.
QString squeeze(const QString& text) {
    return text.simplified();
}

// Answers the dialog's prompts in order ("=text" types and accepts,
// "cancel" cancels) and the message boxes between them (accepted, their
// texts kept).
class Answerer : public QObject {
  public:
    explicit Answerer(QStringList answers) : answers(std::move(answers)) {
        connect(&timer, &QTimer::timeout, this, &Answerer::answer);
        timer.start(10);
    }
    QStringList boxes;
    int prompts = 0;

  private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->accept();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            ++prompts;
            const QString next = answers.isEmpty() ? QStringLiteral("cancel") : answers.takeFirst();
            if (next == QLatin1String("cancel")) {
                input->reject();
            } else {
                input->setTextValue(next.mid(1));
                input->accept();
            }
        }
    }
    QStringList answers;
    QTimer timer;
};

} // namespace

class ImportCodeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { scratch(); }

    // A column switched off and a string column made a category, string
    // missing values: an implicit formula and one control field.
    void salesExample() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(salesFile()));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->columnCount(), 5);
        QCOMPARE(model->columnType(1), int(StringColumn));
        QCOMPARE(model->columnType(3), int(DateColumn));
        QCOMPARE(model->columnType(4), int(CategoryColumn));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "sales");
        type(child<QLineEdit>(dialog.get(), "stringMissingsEdit"), "N/A, .");
        switchOff(dialog.get(), 0);
        retype(dialog.get(), 1, CategoryColumn);
        const QString code =
            lines({"", "/*", "** File Control Options", "*/", "struct LoadFileControl _ctl;",
                   "_ctl = LoadFileControlCreate();", "_ctl.missing_vals_str = \"N/A\"$~\".\";", "",
                   "/*", "** Perform import", "*/",
                   "sales = loadd(\"" + salesFile() + "\", \". + cat(name) - id\", _ctl);"});
        QCOMPARE(dialog->importCode(false, nullptr), code);
        // The pane shows the same text; the run has no headings.
        QCOMPARE(child<AbstractQsciScintilla>(dialog.get(), "messagePane")->text(), code);
        const QString bare = dialog->importCode(true, nullptr);
        QCOMPARE(bare,
                 lines({"struct LoadFileControl _ctl;", "_ctl = LoadFileControlCreate();",
                        "_ctl.missing_vals_str = \"N/A\"$~\".\";",
                        "sales = loadd(\"" + salesFile() + "\", \". + cat(name) - id\", _ctl);"}));

        // Rows, names and types as asked; row 7 (i = 6) holds n6, 3 and West
        // as its name, price and region.
        QCOMPARE(squeeze(run(bare, "print rows(sales);\nprint getcolnames(sales)';\n"
                                   "print __getcoltypes(sales)';\n"
                                   "print asmatrix(sales[7, \"price\"]);\n")),
                 QStringLiteral("200.00000 name price date region 2.0000000 1.0000000 "
                                "3.0000000 2.0000000 3.0000000"));
    }

    // A category column given a new name and a new label: the label and key
    // statements run before the rename, so they must name the column as the
    // file does, and the loaded column ends under its new name with its new
    // labels.
    void renamedCategoryColumn() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(salesFile()));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->columnType(4), int(CategoryColumn));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "sales");
        rename(dialog.get(), 4, "area");
        // East, North, South, West at the keys 0 to 3: East becomes Orient
        // and North moves to key 7.
        CategoryDefinitions mapping = model->columnMapping(4);
        QCOMPARE(mapping.entries().size(), 4);
        QCOMPARE(mapping.entries()[0].label(), QStringLiteral("East"));
        QCOMPARE(mapping.entries()[1].label(), QStringLiteral("North"));
        mapping.entries()[0].setNewLabel(QStringLiteral("Orient"));
        mapping.entries()[1].setNewKey(7);
        QVERIFY(mapping.isModified());
        model->setColumnMapping(4, mapping);
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains("sales[., \"region\"] = reclassify(sales[., \"region\"]"),
                 qPrintable(code));
        QVERIFY2(
            code.contains(", \"region\");\nsales = dfname(move(sales), \"area\", \"region\");"),
            qPrintable(code));
        // Row 2 (i = 1) is South at key 2, row 3 (i = 2) East at key 0 and
        // row 1 (i = 0) North, now at key 7.
        QCOMPARE(squeeze(run(code, "{ l, k } = getcollabels(sales, \"area\");\nprint l';\n"
                                   "print k';\nprint asmatrix(sales[1:3, \"area\"])';\n")),
                 QStringLiteral("Orient South West North 0.0000000 2.0000000 3.0000000 "
                                "7.0000000 7.0000000 2.0000000 0.0000000"));
    }

    // Header texts that the list shows with underscores (a dot, a dash) are
    // the loader's names as the file has them: the formula, the rename, the
    // category and filter statements name those columns as the loader does.
    void headerTextsOutsideNames() {
        QByteArray text = "Sepal.Length,c-d,kind,e f\n";
        const char* const kinds[] = {"setosa", "virginica", "versicolor"};
        for (int i = 1; i <= 30; ++i)
            text += QStringLiteral("%1,%2,%3,%4\n")
                        .arg(i)
                        .arg(100 + i)
                        .arg(QLatin1String(kinds[i % 3]))
                        .arg(i % 5)
                        .toUtf8();
        const QString path = write("dotted.csv", text);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->columnName(0), QStringLiteral("Sepal_Length"));
        QCOMPARE(model->columnName(1), QStringLiteral("c_d"));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "dd");
        // Sepal.Length as a string column, c-d renamed, a new label for kind
        // (a category), a filter on e f above 1.
        retype(dialog.get(), 0, StringColumn);
        rename(dialog.get(), 1, "cd");
        CategoryDefinitions mapping = model->columnMapping(2);
        QCOMPARE(mapping.entries().size(), 3);
        QCOMPARE(mapping.entries()[0].label(), QStringLiteral("setosa"));
        mapping.entries()[0].setNewLabel(QStringLiteral("bristly"));
        model->setColumnMapping(2, mapping);
        addFilter(dialog.get(), 3, 1);
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains("\", \". + str(Sepal.Length)\");\n"), qPrintable(code));
        QVERIFY2(code.contains("dd = dfname(move(dd), \"cd\", \"c-d\");\n"), qPrintable(code));
        // e f holds i mod 5: 2, 3 or 4 in 18 of the 30 rows, the first of
        // them i = 2 and 3; i = 3 is a setosa (i mod 3 = 0): key 0, whose
        // label is now bristly.
        QCOMPARE(squeeze(run(code, "print getcolnames(dd)';\nprint rows(dd);\n"
                                   "print __getcoltypes(dd)';\n"
                                   "print dd[1:2, \"cd\"]';\nprint dd[2, \"kind\"];\n"
                                   "{ l, k } = getcollabels(dd, \"kind\");\nprint l';\n")),
                 QStringLiteral("Sepal.Length cd kind e f 18.000000 0.0000000 1.0000000 "
                                "2.0000000 1.0000000 102.00000 103.00000 0.0000000 "
                                "bristly versicolor virginica"));
    }

    // Example of the header row moved, a rename, two retyped columns, a row
    // filter, a numeric missing value and the metadata dropped.
    void surveyExample() {
        QByteArray text = "a,b,c,d\nQ1,Q2,When,Grp\n";
        for (int i = 0; i < 150; ++i)
            text += QStringLiteral("%1,t%2,2024-02-%3,g%4\n")
                        .arg(i % 7 == 0 ? -99 : i)
                        .arg(i % 50)
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i % 3)
                        .toUtf8();
        const QString path = write("survey.csv", text);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->detectedHeaderRow(), 0);
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "svy");
        auto* keep = child<QCheckBox>(dialog.get(), "keepMetadataCheck");
        QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(5, keep->height() / 2));
        QVERIFY(!keep->isChecked());
        type(child<QLineEdit>(dialog.get(), "headerRowEdit"), "2");
        QCOMPARE(child<QLineEdit>(dialog.get(), "rowStartEdit")->text(), QStringLiteral("3"));
        QCOMPARE(model->headerInfo().headerRow(), 1);
        QCOMPARE(model->sourceColumnName(0), QStringLiteral("Q1"));
        QCOMPARE(model->columnType(1), int(StringColumn));
        type(child<QLineEdit>(dialog.get(), "rowEndEdit"), "100");
        rename(dialog.get(), 0, "Score");
        retype(dialog.get(), 1, CategoryColumn);
        // The preview's new scan after the header move keeps Grp's category.
        QCOMPARE(model->columnType(3), int(CategoryColumn));
        retype(dialog.get(), 3, StringColumn);
        type(child<QLineEdit>(dialog.get(), "numericMissingsEdit"), "-99");
        addFilter(dialog.get(), 0, 0);

        QList<FilterCondition> conditions = dialog->rowFilterModel()->filters(0);
        QCOMPARE(conditions.size(), 1);
        const QStringList expressions = model->filterExpressions("svy[., \"Score\"]", conditions);
        QCOMPARE(expressions.size(), 1);
        const QString code =
            lines({"",
                   "/*",
                   "** File Control Options",
                   "*/",
                   "struct LoadFileControl _ctl;",
                   "_ctl = LoadFileControlCreate();",
                   "_ctl.header_row = 2;",
                   "_ctl.row_range.last = 100;",
                   "",
                   "/*",
                   "** Perform import",
                   "*/",
                   "svy = loadd(\"" + path + "\", \". + cat(Q2) + str(Grp)\", _ctl);",
                   "",
                   "/*",
                   "** Rename column headers",
                   "*/",
                   "svy = dfname(move(svy), \"Score\", \"Q1\");",
                   "",
                   "/*",
                   "** Filter the data",
                   "*/",
                   "svy = selif(svy, " + expressions.first() + ");",
                   "",
                   "",
                   "/*",
                   "** Filter missings",
                   "*/",
                   "svy = miss(move(svy), -99);",
                   "",
                   "",
                   "/*",
                   "** Remove metadata",
                   "*/",
                   "svy = asmatrix(svy);",
                   ""});
        QCOMPARE(dialog->importCode(false, nullptr).split('\n'), code.split('\n'));

        // Rows 3 to 100 of the file are i = 0..97, 98 rows; the filter keeps
        // the scores above 0, which drops the 14 rows of -99 (i a multiple
        // of 7): 84 rows, summing to 97 x 98 / 2 - 7 x 91 = 4116.
        QCOMPARE(squeeze(run(dialog->importCode(true, nullptr),
                             "print rows(svy);\nprint hasmetadata(svy);\n"
                             "print sumc(svy[., 1]);\n")),
                 QStringLiteral("84.000000 0.0000000 4116.0000"));
    }

    // Four numbers, nothing changed: two columns off make the formula
    // explicit; all on, there is no formula and no control.
    void numbersExample() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        const QString all =
            lines({"", "/*", "** Perform import", "*/", "x = loadd(\"" + numbersFile() + "\");"});
        QCOMPARE(dialog->importCode(false, nullptr), all);
        // A header row moved away and back to the one found: no control.
        auto* header = child<QLineEdit>(dialog.get(), "headerRowEdit");
        type(header, "2");
        QVERIFY(dialog->importCode(true, nullptr).contains("_ctl.header_row = 2;\n"));
        type(header, "1");
        QCOMPARE(child<QLineEdit>(dialog.get(), "rowStartEdit")->text(), QStringLiteral("2"));
        QCOMPARE(dialog->importCode(false, nullptr), all);
        switchOff(dialog.get(), 2);
        switchOff(dialog.get(), 3);
        const QString two = dialog->importCode(true, nullptr);
        QCOMPARE(two, lines({"x = loadd(\"" + numbersFile() + "\", \"x1 + x2\");"}));
        QCOMPARE(squeeze(run(two, "print cols(x);\nprint sumc(asmatrix(x));\n")),
                 QStringLiteral("2.0000000 210.00000 2100.0000"));
    }

    // A file of one line has no header: the preview shows the line as the
    // only row under generated names, and the import loads that row too.
    void oneLineFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("one word") << QByteArray("hello\n") << QStringList{"X1"}
                                  << "1.0000000 1.0000000 X1 X1 hello";
        QTest::newRow("two words, no line end") << QByteArray("red,blue") << QStringList{"X1", "X2"}
                                                << "1.0000000 2.0000000 X1 X2 X1 X2 red blue";
        QTest::newRow("two numbers") << QByteArray("3,4\n") << QStringList{"X1", "X2"}
                                     << "1.0000000 2.0000000 X1 X2 X1 X2 3.0000000 4.0000000";
    }
    void oneLineFile() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(QString, loaded);
        const QString path = write(QStringLiteral("line_%1.csv")
                                       .arg(QTest::currentDataTag())
                                       .replace(' ', '_')
                                       .replace(',', '_'),
                                   text);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->rowCount(), 1);
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) shown << model->columnName(c);
        QCOMPARE(shown, names);
        QCOMPARE(child<QLineEdit>(dialog.get(), "headerRowEdit")->text(), QStringLiteral("0"));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        const QString code = dialog->importCode(true, nullptr);
        QCOMPARE(code, lines({"struct LoadFileControl _ctl;", "_ctl = LoadFileControlCreate();",
                              "_ctl.header_row = 0;", "x = loadd(\"" + path + "\", _ctl);"}));
        QCOMPARE(squeeze(run(code, "print rows(x) cols(x);\nprint getcolnames(x)';\n"
                                   "print x;\n")),
                 loaded);
    }

    // Options against their texts: one switch or field at a time on the
    // numbers file.
    void optionTable_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("load");
        QTest::addColumn<QString>("after");
        const QString p = numbersFile();
        QTest::newRow("one column off of four is explicit: 1 >= trunc(3 x 0.5)")
            << "off 3"
            << "x = loadd(\"" + p + "\", \"x1 + x2 + x3\");"
            << "";
        QTest::newRow("one changed type of four: implicit")
            << "string 0"
            << "x = loadd(\"" + p + "\", \". + str(x1)\");"
            << "";
        QTest::newRow("a single selected column is explicit") << "off 1,2,3"
                                                              << "x = loadd(\"" + p + "\", \"x1\");"
                                                              << "";
        QTest::newRow("row range first and last") << "range 5 10"
                                                  << "x = loadd(\"" + p + "\", _ctl);"
                                                  << "";
        QTest::newRow("string array: loaddsa, filter by position") << "strings filter"
                                                                   << "x = loaddsa(\"" + p + "\");"
                                                                   << "x = selif(x, ";
        QTest::newRow("renamed column") << "rename"
                                        << "x = loadd(\"" + p + "\");"
                                        << "x = dfname(move(x), \"first\", \"x1\");\n";
        QTest::newRow("two filters") << "filters"
                                     << "x = loadd(\"" + p + "\");"
                                     << "x = selif(x, (";
    }

    void optionTable() {
        QFETCH(QString, action);
        QFETCH(QString, load);
        QFETCH(QString, after);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        const QStringList words = action.split(' ');
        if (words[0] == "off")
            for (const QString& c : words[1].split(',')) switchOff(dialog.get(), c.toInt());
        if (words[0] == "string") retype(dialog.get(), words[1].toInt(), StringColumn);
        if (words[0] == "range") {
            type(child<QLineEdit>(dialog.get(), "rowStartEdit"), words[1]);
            type(child<QLineEdit>(dialog.get(), "rowEndEdit"), words[2]);
        }
        if (words[0] == "strings") {
            auto* as = child<QComboBox>(dialog.get(), "importAsCombo");
            as->setCurrentIndex(1);
            QVERIFY(!child<QLineEdit>(dialog.get(), "numericMissingsEdit")->isEnabled());
            addFilter(dialog.get(), 1, 50);
        }
        if (words[0] == "rename") rename(dialog.get(), 0, "first");
        if (words[0] == "filters") {
            addFilter(dialog.get(), 0, 3);
            addFilter(dialog.get(), 2, 500);
        }
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains(load + "\n"), qPrintable(code));
        if (!after.isEmpty()) QVERIFY2(code.contains(after), qPrintable(code));
        if (words[0] == "range") {
            // Rows 5 to 10 of the file; the header is row 1.
            QVERIFY2(code.contains("_ctl.row_range.first = 5;\n_ctl.row_range.last = 10;\n"),
                     qPrintable(code));
            QCOMPARE(squeeze(run(code, "print rows(x);\nprint asmatrix(x[1, 1]);\n")),
                     QStringLiteral("6.0000000 4.0000000"));
        }
        if (words[0] == "strings") {
            QVERIFY2(code.contains("x[., 2]"), qPrintable(code));
            QVERIFY(!code.contains("miss("));
            QVERIFY(!code.contains("asmatrix"));
        }
        if (words[0] == "rename")
            QCOMPARE(squeeze(run(code, "print getcolnames(x)';\n")),
                     QStringLiteral("first x2 x3 x4"));
        if (words[0] == "filters") {
            QVERIFY2(code.contains(" .and "), qPrintable(code));
            // x1 > 3 and x3 > 500: rows 6 to 20.
            QCOMPARE(squeeze(run(code, "print rows(x);\n")), QStringLiteral("15.000000"));
        }
    }

    // A type picked in the column list: the same type does nothing, a date
    // opens the date-format dialog seeded with the column's format, a string
    // or a category the category dialog; a cancelled dialog keeps the type.
    void typeChoices() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(salesFile()));
        AbstractFileModel* model = dialog->fileModel();
        QCOMPARE(model->columnType(4), int(CategoryColumn));
        QCOMPARE(retype(dialog.get(), 4, CategoryColumn).className, QString());
        QCOMPARE(retype(dialog.get(), 4, DateColumn, false).className,
                 QStringLiteral("DateFormatDialog"));
        QCOMPARE(retype(dialog.get(), 0, CategoryColumn, false).className,
                 QStringLiteral("CategorySettingsDialog"));
        QCOMPARE(model->columnType(4), int(CategoryColumn));
        QCOMPARE(model->columnType(0), int(NumberColumn));
        QVERIFY(model->typeChangedColumns().isEmpty());
        const QString unchanged = "sales = loadd(\"" + salesFile() + "\");\n";
        QCOMPARE(dialog->importCode(true, nullptr), unchanged);

        QCOMPARE(retype(dialog.get(), 2, StringColumn).className,
                 QStringLiteral("CategorySettingsDialog"));
        QCOMPARE(model->columnType(2), int(StringColumn));
        QCOMPARE(retype(dialog.get(), 3, StringColumn).className,
                 QStringLiteral("CategorySettingsDialog"));
        const TypeDialog date = retype(dialog.get(), 3, DateColumn);
        QCOMPARE(date.className, QStringLiteral("DateFormatDialog"));
        QCOMPARE(date.format, QStringLiteral("%Y-%m-%d"));
        QCOMPARE(model->columnType(3), int(DateColumn));
        QCOMPARE(dialog->importCode(true, nullptr),
                 "sales = loadd(\"" + salesFile() + "\", \". + str(price)\");\n");
    }

    // A workbook from make_books.py: the code of the first sheet and of the
    // third, chosen in the sheet box, loads what the books hold.
    void workbookImport() {
        const QString dir = scratch() + "/books";
        QDir().mkpath(dir);
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ORVIK_TEST_SOURCE_DIR "/make_books.py"), dir});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        const QString path = dir + "/books.xlsx";
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "b");
        const QString data = dialog->importCode(true, nullptr);
        QCOMPARE(data, "b = loadd(\"" + path + "\");\n");
        // Sheet "Data": x, label, when and flag in three rows.
        QCOMPARE(squeeze(run(data, "print rows(b) cols(b);\nprint getcolnames(b)';\n"
                                   "print asmatrix(b[., \"x\"])';\n"
                                   "print (\"\" $+ b[., \"label\"])';\n"
                                   "print dtYear(b[., \"when\"])';\n")),
                 QStringLiteral("3.0000000 4.0000000 x label when flag 0.10000000 0.33333333 "
                                "-2.5000000e+10 one two three 2024.0000 1999.0000 2024.0000"));

        auto* sheets = child<QComboBox>(dialog.get(), "sheetCombo");
        sheets->setCurrentIndex(2);
        for (int i = 0; i < 500 && !dialog->importCode(true, nullptr).contains("sheet"); ++i)
            QTest::qWait(10);
        const QString longSheet = dialog->importCode(true, nullptr);
        QVERIFY2(longSheet.contains("_ctl.xls.sheet = 3;\n"), qPrintable(longSheet));
        // Sheet "Long": 0 to 24 in one column.
        QCOMPARE(squeeze(run(longSheet, "print rows(b) cols(b);\nprint sumc(asmatrix(b));\n")),
                 QStringLiteral("25.000000 1.0000000 300.00000"));
    }

    // A string-array import filters its own columns: by their place in
    // what the load keeps (x1 switched off moves x3 to the second place),
    // numbers read from their texts.
    void stringArrayFilterByLoadedPlace() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        child<QComboBox>(dialog.get(), "importAsCombo")->setCurrentIndex(1);
        switchOff(dialog.get(), 0);
        addFilter(dialog.get(), 2, 500);
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains("x = selif(x, strtof(x[., 2]) .> 500);"), qPrintable(code));
        // x3 is 100 i: rows 6 to 20 are above 500; the first of them holds
        // 60, 600 and -6.
        QCOMPARE(squeeze(run(code, "print rows(x);\nprint x[1, .];\n")),
                 QStringLiteral("15.000000 60 600 -6"));
    }

    // The four validation texts, each with an empty result.
    void validation() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        QString error;
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "   ");
        QCOMPARE(dialog->importCode(false, &error), QString());
        QCOMPARE(error, QStringLiteral("Symbol name cannot be empty."));
        auto* pane = child<AbstractQsciScintilla>(dialog.get(), "messagePane");
        QCOMPARE(pane->text(), QStringLiteral("Symbol name cannot be empty."));
        // "&Import" leaves the dialog open and runs nothing.
        QTest::mouseClick(child<QPushButton>(dialog.get(), "importButton"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(pane->text().contains("Symbol name cannot be empty."));

        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        for (int c = 0; c < 4; ++c) switchOff(dialog.get(), c);
        error.clear();
        QCOMPARE(dialog->importCode(false, &error), QString());
        QCOMPARE(error, QStringLiteral("No columns to import."));

        std::unique_ptr<AbstractFileImportDialog> other(open(numbersFile()));
        other->fileModel()->setEndRow(2);
        other->fileModel()->setStartRow(5);
        error.clear();
        QCOMPARE(other->importCode(false, &error), QString());
        QCOMPARE(error, QStringLiteral("Row end range must be greater than row start range until "
                                       "explicity set to -1 (all rows)"));
        // A start beyond a positive end typed in the fields changes nothing.
        // The found header shows in the fields: names in row 1, data from 2.
        std::unique_ptr<AbstractFileImportDialog> third(open(numbersFile()));
        QCOMPARE(child<QLineEdit>(third.get(), "headerRowEdit")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(third.get(), "rowStartEdit")->text(), QStringLiteral("2"));
        type(child<QLineEdit>(third.get(), "rowEndEdit"), "5");
        QCOMPARE(third->fileModel()->endRow(), 4);
        type(child<QLineEdit>(third.get(), "rowStartEdit"), "7");
        QCOMPARE(third->fileModel()->startRow(), 1);
        type(child<QLineEdit>(third.get(), "rowStartEdit"), "x");
        QCOMPARE(third->fileModel()->startRow(), 1);
    }

    // "String Array" switches off the options a string array has not;
    // "Keep Metadata" only regenerates the code, and the model's flags
    // follow at the next change of "Import As".
    void importTypeSwitch() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        AbstractFileModel* model = dialog->fileModel();
        auto* as = child<QComboBox>(dialog.get(), "importAsCombo");
        auto* keep = child<QCheckBox>(dialog.get(), "keepMetadataCheck");
        const QList<QWidget*> options{keep, child<QCheckBox>(dialog.get(), "stringsAsFactorsCheck"),
                                      child<QLineEdit>(dialog.get(), "numericMissingsEdit"),
                                      child<QLineEdit>(dialog.get(), "stringMissingsEdit")};
        QCOMPARE(model->importFlags(), 3);
        QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(5, keep->height() / 2));
        QVERIFY(dialog->importCode(true, nullptr).contains("= asmatrix("));
        QCOMPARE(model->importFlags(), 3);
        as->setCurrentIndex(1);
        QCOMPARE(model->importFlags(), 4);
        for (QWidget* w : options) QVERIFY(!w->isEnabled());
        QVERIFY(!dialog->importCode(true, nullptr).contains("asmatrix"));
        as->setCurrentIndex(0);
        for (QWidget* w : options) QVERIFY(w->isEnabled());
        // Metadata off: no factors flag.
        QCOMPARE(model->importFlags(), 1);
    }

    // Numeric missing values: only the entries that read as numbers reach
    // the code, as they reach the preview.
    void numericMissingsNumbersOnly() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "x");
        type(child<QLineEdit>(dialog.get(), "numericMissingsEdit"), "-999, abc, 9999");
        QCOMPARE(dialog->numericMissings(), (QStringList{"-999", "9999"}));
        QCOMPARE(dialog->fileModel()->numericMissings(), (QSet<double>{-999, 9999}));
        // One call per value: the values need not be conformable with the
        // data.
        const QString two = dialog->importCode(true, nullptr);
        QVERIFY2(two.endsWith("x = miss(miss(move(x), -999), 9999);\n\n"), qPrintable(two));
        QCOMPARE(squeeze(run(two, "print cols(x);\nprint sumc(ismiss(asmatrix(x)));\n")),
                 QStringLiteral("4.0000000 0.0000000"));
        type(child<QLineEdit>(dialog.get(), "numericMissingsEdit"), "3, 40, -5");
        // The 3 of x1 (row 3), the 40 of x2 (row 4) and the -5 of x4 (row 5).
        const QString three = dialog->importCode(true, nullptr);
        QVERIFY2(three.endsWith("x = miss(miss(miss(move(x), 3), 40), -5);\n\n"),
                 qPrintable(three));
        QCOMPARE(squeeze(run(three, "print sumc(missrv(asmatrix(x), -12345) .== -12345)';\n"
                                    "print getcolnames(x)';\n")),
                 QStringLiteral("1.0000000 1.0000000 0.0000000 1.0000000 x1 x2 x3 x4"));
        type(child<QLineEdit>(dialog.get(), "numericMissingsEdit"), "abc");
        QVERIFY(!dialog->importCode(true, nullptr).contains("miss("));
        type(child<QLineEdit>(dialog.get(), "numericMissingsEdit"), "40, x");
        // The 40 of x2 (row 4) becomes missing.
        QCOMPARE(squeeze(run(dialog->importCode(true, nullptr),
                             "print sumc(missrv(asmatrix(x), -12345) .== -12345)';\n")),
                 QStringLiteral("0.0000000 1.0000000 0.0000000 0.0000000"));
    }

    // String missing values with a quote and a backslash stay one literal.
    void stringMissingsEscaped() {
        QByteArray text = "k,v\n";
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("%1,%2\n")
                        .arg(i)
                        .arg(i == 3   ? "a\"\"b"
                             : i == 4 ? "c\\d"
                                      : "t" + QString::number(i % 20))
                        .toUtf8();
        // Fields with a quote stand between quotes, the quote doubled.
        text.replace("a\"\"b", "\"a\"\"b\"");
        const QString path = write("quoted.csv", text);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "q");
        type(child<QLineEdit>(dialog.get(), "stringMissingsEdit"), "a\"b, c\\d");
        QCOMPARE(dialog->stringMissings(), (QStringList{"a\"b", "c\\d", ""}));
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains("_ctl.missing_vals_str = \"a\\\"b\"$~\"c\\\\d\";\n"),
                 qPrintable(code));
        // The two texts are read as missing cells.
        QCOMPARE(squeeze(run(code, "n = 0; for i(1, rows(q), 1); n = n + ismiss(q[i, \"v\"]); "
                                   "endfor; print n;\n")),
                 QStringLiteral("2.0000000"));
    }

    // A date format with a single quote: the loader receives \' inside the
    // format, so the format arrives whole.
    void dateFormatQuoted() {
        QByteArray text = "d,v\n";
        for (int i = 1; i <= 12; ++i)
            text += QStringLiteral("%1'%2,%3\n")
                        .arg(2024)
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .toUtf8();
        const QString path = write("quotedates.csv", text);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(path));
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "d");
        AbstractFileModel* model = dialog->fileModel();
        model->setColumnDateFormat(0, "%Y'%m");
        model->setColumnType(0, DateColumn);
        const QString code = dialog->importCode(true, nullptr);
        QVERIFY2(code.contains("\", \". + date($d, '%Y\\\\'%m')\");\n"), qPrintable(code));
        QCOMPARE(squeeze(run(code, "print __getcoltypes(d)';\nprint dtMonth(d[12, 1]);\n")),
                 QStringLiteral("3.0000000 1.0000000 12.000000"));
    }
};

// The catalogue of importable files and the dialog factory.
class ImportFileTypesTest : public QObject {
    Q_OBJECT

  private slots:
    void catalogue() {
        const QStringList extensions{"xls", "xlsx", "xlsm", "csv",      "tsv", "txt", "fmt",
                                     "fst", "dat",  "odat", "sas7bdat", "por", "sav", "dta"};
        QCOMPARE(ImportFileTypes::extensions(), extensions);
        QCOMPARE(ImportFileTypes::extensions(), extensions);
        QCOMPARE(ImportFileTypes::fileDialogFilter(),
                 QStringLiteral(
                     "All Importable Files (*.xls *.xlsx *.xlsm *.csv *.tsv *.txt *.fmt *.fst "
                     "*.dat *.odat *.sas7bdat *.por *.sav *.dta);;All Files (*.*);;Microsoft Excel "
                     "Document (*.xls *.xlsx *.xlsm);;CSV Document (*.csv *.tsv *.txt);;ORVIK "
                     "Dataset (*.fmt *.fst *.dat *.odat);;SAS Dataset (*.sas7bdat);;SPSS Dataset "
                     "(*.por *.sav);;Stata Dataset (*.dta)"));
        QCOMPARE(ImportFileTypes::filters().size(), 4);
    }

    void factory_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("upper-case spreadsheet") << "REPORT.XLSX"
                                                << "XLSFileImportDialog";
        QTest::newRow("upper-case Stata") << "panel.DTA"
                                          << "ReadStatFileImportDialog";
        QTest::newRow("SAS") << "wages.SAS7BDAT"
                             << "ReadStatFileImportDialog";
        QTest::newRow("data set") << "prices.dat"
                                  << "ORVIKDataFileImportDialog";
        QTest::newRow("fst") << "prices.fst"
                             << "ORVIKDataFileImportDialog";
        QTest::newRow("txt") << "prices.txt"
                             << "CSVFileImportDialog";
        QTest::newRow("tsv") << "prices.tsv"
                             << "CSVFileImportDialog";
        QTest::newRow("no dot") << "notes"
                                << "CSVFileImportDialog";
        QTest::newRow("unknown") << "data.json"
                                 << "CSVFileImportDialog";
        QTest::newRow("compressed") << "archive.csv.gz"
                                    << "CSVFileImportDialog";
    }

    void factory() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        std::unique_ptr<AbstractFileImportDialog> dialog(
            AbstractFileImportDialog::create(ImportFileTypes::instance(), "/nowhere/" + name));
        QVERIFY(dialog);
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), className);
        QCOMPARE(dialog->windowTitle(), "Import Data [/nowhere/" + name + "]");
    }

    // The option groups by the dialogs' supported types: the data-set
    // dialog has no "&Import" group and no header row; the statistics
    // dialog keeps "&Import"; the delimited-text dialog has both.
    void optionGroups() {
        std::unique_ptr<AbstractFileImportDialog> data(
            AbstractFileImportDialog::create(ImportFileTypes::instance(), "/nowhere/a.dat"));
        std::unique_ptr<AbstractFileImportDialog> stat(
            AbstractFileImportDialog::create(ImportFileTypes::instance(), "/nowhere/a.dta"));
        std::unique_ptr<AbstractFileImportDialog> csv(
            AbstractFileImportDialog::create(ImportFileTypes::instance(), "/nowhere/a.csv"));
        QCOMPARE(data->supportedImportTypes(), 12);
        QCOMPARE(stat->supportedImportTypes(), 13);
        QCOMPARE(csv->supportedImportTypes(), 15);
        auto placed = [](AbstractFileImportDialog* d, const char* name) {
            QWidget* w = d->findChild<QWidget*>(QLatin1String(name));
            return w && !w->isHidden();
        };
        QVERIFY(!placed(data.get(), "importGroup"));
        QVERIFY(!placed(data.get(), "headerRowEdit"));
        QVERIFY(placed(data.get(), "rowStartEdit"));
        QVERIFY(placed(stat.get(), "importGroup"));
        QVERIFY(!placed(stat.get(), "headerRowEdit"));
        QVERIFY(!placed(stat.get(), "fileGroup"));
        QVERIFY(placed(csv.get(), "importGroup"));
        QVERIFY(placed(csv.get(), "headerRowEdit"));
    }

    // A preview that cannot be loaded: the dialog rejected, with the message.
    void previewFailed() {
        std::unique_ptr<AbstractFileImportDialog> dialog(AbstractFileImportDialog::create(
            ImportFileTypes::instance(), scratch() + "/absent.csv"));
        QString text;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&text] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    text = box->text();
                    box->accept();
                }
        });
        answer.start(20);
        dialog->startImport();
        QTRY_VERIFY(!text.isEmpty());
        QCOMPARE(text, QStringLiteral("The file could not be loaded. The file could be corrupt or "
                                      "not supported. If you believe this to be an error please "
                                      "contact Tavmor Systems"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // Return and Enter in a field neither import nor cancel.
    void enterSwallowed() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        QTest::keyClick(child<QLineEdit>(dialog.get(), "symbolNameEdit"), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(dialog.get(), "rowEndEdit"), Qt::Key_Enter);
        QVERIFY(dialog->isVisible());
    }
};

// The separator and quote boxes of the delimited-text dialog.
class CSVOptionsTest : public QObject {
    Q_OBJECT

  private slots:
    // A bar found in the file is shown as "Other", stored, with no prompt.
    void barFoundAsOther() {
        Answerer answers({});
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        CSVDialect found = static_cast<CSVFileModel*>(dialog->fileModel())->dialect();
        found.delimiter = '|';
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "dialectFound", Q_ARG(CSVDialect, found)));
        auto* separator = child<QComboBox>(dialog.get(), "separatorCombo");
        QCOMPARE(separator->currentText(), QStringLiteral("Other"));
        QCOMPARE(CSVFileImportDialog::separatorCharacters.value(4), QChar('|'));
        QCOMPARE(answers.prompts, 0);
    }

    // A found dialect is shown without calling the model back.
    void foundDialectShownOnly() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        auto* model = static_cast<CSVFileModel*>(dialog->fileModel());
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        CSVDialect found = model->dialect();
        found.delimiter = ';';
        found.quoteChar = '\'';
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "dialectFound", Q_ARG(CSVDialect, found)));
        QCOMPARE(child<QComboBox>(dialog.get(), "separatorCombo")->currentText(),
                 QStringLiteral("Semi-colon"));
        QCOMPARE(child<QComboBox>(dialog.get(), "quoteCombo")->currentText(),
                 QStringLiteral("Single quote (')"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model->dialect().delimiter, ',');
    }

    // "Other" cancelled: the previous separator again, nothing else changed.
    void otherCancelled() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        auto* model = static_cast<CSVFileModel*>(dialog->fileModel());
        auto* pane = child<AbstractQsciScintilla>(dialog.get(), "messagePane");
        const QString code = pane->text();
        Answerer answers({"cancel"});
        auto* separator = child<QComboBox>(dialog.get(), "separatorCombo");
        separator->setCurrentIndex(4);
        QCOMPARE(answers.prompts, 1);
        QCOMPARE(separator->currentText(), QStringLiteral("Comma"));
        QCOMPARE(model->dialect().delimiter, ',');
        QCOMPARE(pane->text(), code);
    }

    // A quote chosen while "Other" is the separator asks for the separator
    // again; cancelled, the quote box shows the quote still in effect.
    void quoteChangeCancelled() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        auto* model = static_cast<CSVFileModel*>(dialog->fileModel());
        auto* separator = child<QComboBox>(dialog.get(), "separatorCombo");
        auto* quote = child<QComboBox>(dialog.get(), "quoteCombo");
        {
            Answerer answers({"=|"});
            separator->setCurrentIndex(4);
            QCOMPARE(model->dialect().delimiter, '|');
            QCOMPARE(model->dialect().quoteChar, '"');
        }
        Answerer answers({"cancel"});
        quote->setCurrentIndex(1);
        QCOMPARE(answers.prompts, 1);
        QCOMPARE(separator->currentText(), QStringLiteral("Other"));
        QCOMPARE(quote->currentText(), QStringLiteral("Double quote (\")"));
        QCOMPARE(model->dialect().quoteChar, '"');
    }

    // Bad custom separators are refused with their messages and asked for
    // again; the check uses the quote being chosen, so an apostrophe
    // separator cannot pass with the apostrophe newly chosen as quote.
    void customSeparatorChecked() {
        std::unique_ptr<AbstractFileImportDialog> dialog(open(numbersFile()));
        auto* model = static_cast<CSVFileModel*>(dialog->fileModel());
        auto* separator = child<QComboBox>(dialog.get(), "separatorCombo");
        auto* quote = child<QComboBox>(dialog.get(), "quoteCombo");
        {
            Answerer answers({"=ab", "=", "=|"});
            separator->setCurrentIndex(4);
            QCOMPARE(answers.prompts, 3);
            QCOMPARE(answers.boxes,
                     (QStringList{"Delimiter must not be empty or longer than 1 character",
                                  "Delimiter must not be empty or longer than 1 character"}));
            QCOMPARE(model->dialect().delimiter, '|');
        }
        {
            Answerer answers({"='", "=|"});
            quote->setCurrentIndex(1);
            QCOMPARE(answers.prompts, 2);
            QCOMPARE(answers.boxes,
                     QStringList{"Delimiter can't be the same as the quote separator"});
            QCOMPARE(model->dialect().delimiter, '|');
            QCOMPARE(model->dialect().quoteChar, '\'');
        }
        // The custom separator stays for the next dialog of the process.
        QCOMPARE(CSVFileImportDialog::separatorCharacters.value(4), QChar('|'));
    }
};

// The statistics-file dialog end to end: the code of a column left out,
// run, and the values read back.
class OtherDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void statisticsFiles_data() {
        QTest::addColumn<QString>("file");
        for (const char* name : {"people.dta", "people.sav", "people.sas7bdat"})
            QTest::newRow(name) << QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../lang/statfiles/") +
                                       name;
    }

    // people: id 1..4, name Ann Bob Cy Di, score 1.5 (missing) -2.25 1e6,
    // group low mid low high, born.
    void statisticsFiles() {
        QFETCH(QString, file);
        std::unique_ptr<AbstractFileImportDialog> dialog(open(file));
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()),
                 QStringLiteral("ReadStatFileImportDialog"));
        QCOMPARE(dialog->fileModel()->columnCount(), 5);
        type(child<QLineEdit>(dialog.get(), "symbolNameEdit"), "p");
        switchOff(dialog.get(), 4);
        const QString code = dialog->importCode(true, nullptr);
        QCOMPARE(code, lines({"p = loadd(\"" + file + "\", \". - born\");"}));
        QCOMPARE(squeeze(run(code, "print getcolnames(p)';\nprint sumc(asmatrix(p[., \"id\"]));\n"
                                   "print asmatrix(p[., \"score\"])';\n")),
                 QStringLiteral("id name score group 10.000000 1.5000000 . -2.2500000 1000000.0"));

        // A row filter on the labelled column ("group equals low") keeps
        // the rows whose values are labelled low: 1, 2, 1, 3 are low, mid,
        // low, high. The SAS file carries no labels.
        if (dialog->fileModel()->columnType(3) != CategoryColumn) return;
        FilterDataModel* filters = dialog->rowFilterModel();
        filters->setData(filters->index(0, FilterDataModel::VariableColumn), 3);
        filters->setData(filters->index(0, FilterDataModel::OperationColumn), 8);
        QVERIFY(filters->setData(filters->index(0, FilterDataModel::ValueColumn), "low"));
        filters->addFilter();
        QCOMPARE(squeeze(run(dialog->importCode(true, nullptr), "print p[., \"id\"]';\n")),
                 QStringLiteral("1.0000000 3.0000000"));
    }
};

ORVIK_QT_TEST(ImportCodeTest)
ORVIK_QT_TEST(ImportFileTypesTest)
ORVIK_QT_TEST(CSVOptionsTest)
ORVIK_QT_TEST(OtherDialogsTest)

#include "importdialog_test.moc"

// The symbol window's grid and its cell editors, offscreen: the keyboard
// table, copy and paste texts (blank lines, empty fields, clipping at the
// end), Delete, number formats with and without a selection, edit triggers
// per type, one editor per column type, and the selection's highlight.
#include "workspace_fixture.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <cmath>
#include <memory>

#include "common/expandinglineedit.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboleditdelegate.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

// Each call asks for a view of a global symbol, and Table passes the result straight to its model.
SymbolView* view(const char* name) {
    return SymbolUtil::globalSymbolView(QString::fromLatin1(name));
}

// Reads the engine's own block rather than the model, so a test can tell that an edit really
// reached the symbol. The index runs along rows: in a 2 by 2 matrix, i = 3 is row 1, column 1.
// There is no bounds check, and the block is looked up on every call, so a value replaced by an
// edit or a command is read afresh.
double element(const char* name, int i) {
    return static_cast<const double*>(fixture::global(name)->data)[i];
}

// A table as the symbol window builds it: model, preview proxy, view.
struct Table {
    // The grid is made in the body because it needs the addresses of a finished model and proxy,
    // and the proxy gets its enabled columns before the grid first sees it. The widget is shown at
    // a fixed size so that layout, key events and column sizing have a real viewport to work on.
    explicit Table(const char* name) : model(view(name)), proxy(&model) {
        proxy.setEnabledColumns(allColumns());
        grid.reset(new OrvikTableView(&model, &proxy));
        grid->resize(600, 300);
        grid->show();
    }
    // Lists 0 to columnCount() - 1 as the model stands at construction. A reload that adds columns
    // later does not extend the proxy's enabled set.
    QList<int> allColumns() const {
        QList<int> columns;
        for (int c = 0; c < model.columnCount(); ++c) columns << c;
        return columns;
    }
    // Takes proxy coordinates with both corners included, and replaces whatever was selected:
    // select(1, 2, 2, 2) leaves just rows 1 and 2 of column 2. It changes the selection without
    // moving the current cell.
    void select(int r0, int c0, int r1, int c1) {
        grid->selectionModel()->select(QItemSelection(proxy.index(r0, c0), proxy.index(r1, c1)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    // Takes source coordinates, unlike select(), so columns hidden by the proxy do not shift what
    // is read here.
    QString text(int r, int c) const { return model.data(model.index(r, c)).toString(); }
    // The order of these three members matters: the proxy is built on the model, and the grid,
    // which points to both, is declared last so that it is destroyed first.
    OrvikTableModel model;
    SymbolFilterSortFilterProxyModel proxy;
    std::unique_ptr<OrvikTableView> grid;
};

} // namespace

// QSignalSpy stores signal arguments as QVariant, so the hint carried by closeEditor must be a
// known metatype before delegateEdits can spy on that signal.
Q_DECLARE_METATYPE(QAbstractItemDelegate::EndEditHint)

class TableViewTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qRegisterMetaType<QEvent*>();
        qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
        QVERIFY(fixture::ready());
        // The expected texts in the tests below depend on these two preferences. The precision of
        // 15, for instance, is where the fifteen decimals in copyText come from.
        PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
        PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
    }

    // The names are symbols that the fixture's workspace already holds. The flag says whether the
    // grid may open editors for a symbol of that type.
    void editTriggersPerType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::newRow("matrix") << "x" << true;
        QTest::newRow("scalar") << "sc" << true;
        QTest::newRow("array") << "a3" << true;
        QTest::newRow("dataframe") << "df" << true;
        QTest::newRow("string") << "s5" << false;
        QTest::newRow("string array") << "sa" << false;
        QTest::newRow("sparse") << "sp5" << false;
    }

    void editTriggersPerType() {
        QFETCH(QString, name);
        Table t(name.toLatin1().constData());
        QTEST(t.grid->isEditable(), "editable");
        QFETCH(bool, editable);
        // 18 is DoubleClicked (2) plus AnyKeyPressed (16) in Qt's EditTrigger flags, so a single
        // click or a move of the current cell opens no editor.
        if (editable) QCOMPARE(int(t.grid->editTriggers()), 18);
    }

    void readOnlyStringArray() {
        Table t("sa");
        t.select(0, 0, 0, 0);
        // The clipboard holds a text that would fit a string cell, so an unchanged cell means the
        // paste was declined and not that there was nothing to paste.
        QGuiApplication::clipboard()->setText("z");
        QTest::keyClick(t.grid.get(), Qt::Key_Delete);
        QTest::keyClick(t.grid.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(t.text(0, 0), QStringLiteral("a"));
        // An empty stack shows that neither key recorded a step. An unchanged cell alone would not
        // rule out a step that rewrote the same value.
        QCOMPARE(t.grid->undoStack()->count(), 0);
        // The type follows reloads.
        QVERIFY(fixture::run("tmt = { 1 2 };"));
        Table m("tmt");
        QVERIFY(m.grid->isEditable());
        QVERIFY(fixture::run("tmt = \"a\" $| \"b\";"));
        // The grid was built while the symbol was a matrix. It has to turn read-only through the
        // model's reload, without being rebuilt.
        m.model.reloadSymbol();
        QVERIFY(!m.grid->isEditable());
    }

    void copyText() {
        QVERIFY(fixture::run("tmc = { 1 2.5 3, 4 5 6, 7 8 9 };"));
        Table t("tmc");
        t.model.setColumnFormat(1, Decimal);
        // The column precision is set to 1 on purpose: the copied text below still has fifteen
        // decimals, so copying follows the preference and not the precision of the column.
        t.model.setColumnPrecision(1, 1);
        t.select(0, 0, 1, 2);
        QTest::keyClick(t.grid.get(), Qt::Key_C, Qt::ControlModifier);
        // Fields are joined by tabs and rows by a single newline, with none after the last row.
        // Only the Decimal column gets padded decimals, and its neighbours stay "1" and "3".
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("1\t2.500000000000000\t3\n4\t5.000000000000000\t6"));
        t.grid->clearSelection();
        // With nothing selected, a copy must leave the clipboard alone instead of replacing its
        // text with an empty one.
        QGuiApplication::clipboard()->setText("untouched");
        t.grid->copySelectionToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    // Each row gives the cell where the paste starts, the clipboard text, and the nine elements
    // expected afterwards in row order. The matrix holds 1 to 9 before every paste.
    void pasteText_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QList<double>>("after");
        const QList<double> start{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("block") << 0 << 0 << "10\t20\n30\t40"
                               << QList<double>{10, 20, 3, 30, 40, 6, 7, 8, 9};
        // The empty lines, including the one that holds just a carriage return, use up no grid
        // row. Starting at row 0, column 1, the 10 lands on element 1 and the 20 on element 4,
        // directly below it.
        QTest::newRow("blank lines skipped") << 0 << 1 << "\n10\r\n\r\n20\n"
                                             << QList<double>{1, 10, 3, 4, 20, 6, 7, 8, 9};
        // An empty field reaches its cell (and is refused there), the next
        // field still lands in the column after it.
        QTest::newRow("empty field kept")
            << 1 << 0 << "\t50\t60" << QList<double>{1, 2, 3, 4, 50, 60, 7, 8, 9};
        // From row 2, column 1, the fields 70 and 80 fill the last two cells. The 90 falls past
        // the last column and the second line past the last row, and both are dropped without
        // wrapping or growing the matrix.
        QTest::newRow("clipped at the end")
            << 2 << 1 << "70\t80\t90\n1\t1" << QList<double>{1, 2, 3, 4, 5, 6, 7, 70, 80};
        // "abc" is no number, so element 0 keeps its 1. The dot is accepted despite the blanks
        // around it and stores a missing value, which NaN stands for in this table.
        QTest::newRow("text fields refused")
            << 0 << 0 << "abc\t .  " << QList<double>{1, qQNaN(), 3, 4, 5, 6, 7, 8, 9};
    }

    void pasteText() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, clip);
        QFETCH(QList<double>, after);
        QVERIFY(fixture::run("tmp2 = { 1 2 3, 4 5 6, 7 8 9 };"));
        Table t("tmp2");
        // Nine elements of 8 bytes make 72. QByteArray copies them here, so the snapshot does not
        // follow the edits made in place later.
        const QByteArray before(static_cast<const char*>(fixture::global("tmp2")->data), 72);
        // One selected cell is enough to anchor a paste of several rows and columns; the block is
        // not limited to the selection.
        t.select(row, column, row, column);
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(t.grid.get(), Qt::Key_V, Qt::ControlModifier);
        for (int i = 0; i < 9; ++i) {
            // NaN is just the marker for a missing value in the expected list, so such a cell is
            // checked by the text it shows and not by comparing doubles.
            if (std::isnan(after[i]))
                QCOMPARE(t.text(i / 3, i % 3), SymbolUtil::missingValueText());
            else
                QCOMPARE(element("tmp2", i), after[i]);
        }
        // The whole paste is one step.
        QCOMPARE(t.grid->undoStack()->count(), 1);
        QCOMPARE(t.grid->undoStack()->text(0), QStringLiteral("Paste from view"));
        QTest::keyClick(t.grid.get(), Qt::Key_Z, Qt::ControlModifier);
        // Comparing bytes is stricter than QCOMPARE on doubles, which allows a small tolerance:
        // undo has to bring back the exact bit patterns.
        QCOMPARE(QByteArray(static_cast<const char*>(fixture::global("tmp2")->data), 72), before);
    }

    void deleteAndUndoKeys() {
        QVERIFY(fixture::run("tmk = { 1 2, 3 4 };"));
        Table t("tmk");
        QSignalSpy status(t.grid.get(), &OrvikTableView::showStatusMessage);
        // The column starts as Scientific so that the check after Delete can show that clearing
        // cells also switches their column to Decimal.
        t.model.setColumnFormat(1, Scientific);
        t.select(0, 1, 1, 1);
        QTest::keyClick(t.grid.get(), Qt::Key_Delete);
        QCOMPARE(element("tmk", 1), 0.0);
        QCOMPARE(element("tmk", 3), 0.0);
        QCOMPARE(int(t.model.columnFormat(1).kind), int(Decimal));
        // Two cells were cleared, yet they form one step, so the single Ctrl+Z below restores both
        // 2 and 4.
        QCOMPARE(t.grid->undoStack()->count(), 1);
        QTest::keyClick(t.grid.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(element("tmk", 1), 2.0);
        QCOMPARE(element("tmk", 3), 4.0);
        QTest::keyClick(t.grid.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(element("tmk", 3), 0.0);
        // Drops messages from the keys pressed so far, so the text read next can come only from
        // the redo that finds nothing left.
        status.clear();
        QTest::keyClick(t.grid.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(status.takeLast().at(0).toString(), QStringLiteral("Can not redo"));
        // The first Ctrl+Z takes back the redone Delete and the second finds nothing more to undo.
        // Only the second has to report, hence takeLast.
        QTest::keyClick(t.grid.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(t.grid.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(status.takeLast().at(0).toString(), QStringLiteral("Can not undo"));
    }

    void otherKeys() {
        Table t("a3");
        QSignalSpy close(t.grid.get(), &OrvikTableView::requestClose);
        QSignalSpy navbar(t.grid.get(), &OrvikTableView::navbarEventCaught);
        t.select(0, 0, 0, 0);
        // Escape works in two stages: while cells are selected it only clears the selection, and
        // only with nothing selected does it ask the window to close.
        QTest::keyClick(t.grid.get(), Qt::Key_Escape);
        QVERIFY(!t.grid->selectionModel()->hasSelection());
        QCOMPARE(close.size(), 0);
        QTest::keyClick(t.grid.get(), Qt::Key_Escape);
        QCOMPARE(close.size(), 1);
        // Both key pairs must leave the grid through the signal instead of moving the current
        // cell, as Tab does by default in a Qt item view.
        QTest::keyClick(t.grid.get(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(t.grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(navbar.size(), 2);
        QTest::keyClick(t.grid.get(), Qt::Key_Up, Qt::ControlModifier);
        // Plane indices count from 1, so 2 is the second plane. Its first cell shows 13 where the
        // first plane shows 1, which proves that the data moved along with the index.
        QCOMPARE(t.model.planeIndices(), QList<int>{2});
        QCOMPARE(t.text(0, 0), QStringLiteral("13"));
        QTest::keyClick(t.grid.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(t.text(0, 0), QStringLiteral("1"));
        // A matrix has no planes to step.
        Table m("x");
        QTest::keyClick(m.grid.get(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(m.text(0, 0), QStringLiteral("1"));
    }

    void cellFormats() {
        Table t("x");
        QSignalSpy proxyChanged(&t.proxy, &QAbstractItemModel::dataChanged);
        QSignalSpy modelChanged(&t.model, &QAbstractItemModel::dataChanged);
        // With no selection the format goes to every column. The grid selects cells in passing to
        // do so, and the check below makes sure that this selection does not stay behind.
        t.grid->setCellFormat(Scientific, 4);
        for (int c = 0; c < 4; ++c) QCOMPARE(t.text(0, c), QString::number(c + 1, 'e', 4));
        QVERIFY(!t.grid->selectionModel()->hasSelection());
        // One repaint of the texts reaches the view (the others repaint the
        // highlight of the passing selection).
        int textRepaints = 0;
        // The third argument of dataChanged lists the changed roles, and an empty list means all
        // of them, text included. Highlight repaints name their roles and are left out of the
        // count.
        for (const QList<QVariant>& signal : qAsConst(proxyChanged))
            if (signal.at(2).value<QVector<int>>().isEmpty()) ++textRepaints;
        QCOMPARE(textRepaints, 1);
        // Only rows 1 and 2 are selected, but row 0 is read below: a format belongs to the whole
        // column, not to single cells.
        t.select(1, 2, 2, 2);
        t.grid->setCellFormat(Decimal, 0);
        // The 0 passed as precision does not cut the decimals to none: the four set earlier
        // remain, giving 3.0000 and not 3. Column 1, outside the selection, stays Scientific.
        QCOMPARE(t.text(0, 2), QStringLiteral("3.0000"));
        QCOMPARE(t.text(0, 1), QStringLiteral("2.0000e+00"));
        QVERIFY(modelChanged.size() > 0);
    }

    void columnSizing() {
        QVERIFY(fixture::run("tmz = { 1e300 1 2 };"));
        Table t("tmz");
        QHeaderView* header = t.grid->horizontalHeader();
        // The header may enforce a minimum section size, so the width actually reached is read
        // back instead of assuming 10.
        t.grid->setColumnWidth(1, 10);
        const int narrow = header->sectionSize(1);
        // A change that starts in another column sizes nothing.
        t.model.setColumnFormat(1, Decimal);
        QCOMPARE(header->sectionSize(1), narrow);
        // A full repaint sizes every column in view; a 300-digit cell is
        // capped at 300 pixels, a short one keeps the default width.
        t.model.setColumnFormat(0, Decimal);
        QCOMPARE(header->sectionSize(0), 300);
        // Column 1 was squeezed by hand and its own format was not touched this time, so its
        // return to at least the default width shows that the change in column 0 resized it as
        // well.
        QVERIFY(header->sectionSize(1) >= header->defaultSectionSize());
        QVERIFY(header->sectionSize(1) < 300);
    }

    void editors() {
        Table t("df");
        SymbolEditDelegate* delegate = qobject_cast<SymbolEditDelegate*>(t.grid->itemDelegate());
        QVERIFY(delegate);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 20);
        QWidget* parent = t.grid->viewport();
        // The editor is a child of the viewport but is also held by a unique_ptr. The pointer is
        // declared after the table, so it deletes the editor first, and Qt then removes the child
        // from its parent.
        std::unique_ptr<QWidget> number(
            delegate->createEditor(parent, option, t.proxy.index(0, 0)));
        QVERIFY(qobject_cast<ExpandingLineEdit*>(number.get()));
        std::unique_ptr<QWidget> date(delegate->createEditor(parent, option, t.proxy.index(0, 1)));
        auto* dateEdit = qobject_cast<QDateTimeEdit*>(date.get());
        QVERIFY(dateEdit);
        QCOMPARE(dateEdit->timeSpec(), Qt::UTC);
        // The style is a child of the editor it serves, so the two are destroyed together and a
        // new style per editor does not pile up.
        QCOMPARE(dateEdit->style()->parent(), dateEdit);
        std::unique_ptr<QWidget> category(
            delegate->createEditor(parent, option, t.proxy.index(0, 2)));
        auto* box = qobject_cast<QComboBox*>(category.get());
        QVERIFY(box);
        // One entry for each label of the category column.
        QCOMPARE(box->count(), 2);
        // A plain matrix has no column types to choose an editor by, so its cells get the line
        // edit.
        Table plain("x");
        std::unique_ptr<QWidget> line(plain.grid->itemDelegate()->createEditor(
            plain.grid->viewport(), option, plain.proxy.index(0, 0)));
        QVERIFY(qobject_cast<ExpandingLineEdit*>(line.get()));
    }

    // The status of the current cell names a date as the grid shows it,
    // in UTC whatever the local zone; a number keeps its digits.
    void currentCellStatus_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("status");
        // One zone lies west of UTC and one east, so a slip into local time shows in either
        // direction. Midnight on 5 January in UTC is still 4 January in Los Angeles, and 13:30 in
        // UTC is 22:30 in Tokyo.
        for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo"}) {
            QTest::addRow("%s date", zone) << QByteArray(zone) << 0 << "[2024-01-05]";
            QTest::addRow("%s date-time", zone) << QByteArray(zone) << 1 << "[2024-01-05 13:30:00]";
            // This value lies half a second after the date in column 0, but its column is a plain
            // number, so the status must print the digits, fraction included, and not a date.
            QTest::addRow("%s number", zone) << QByteArray(zone) << 2 << "[1704412800.5]";
        }
    }

    void currentCellStatus() {
        QFETCH(QByteArray, zone);
        QFETCH(int, column);
        QFETCH(QString, status);
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        QVERIFY(fixture::run(
            "tmst = setcoltypes(asdf({ 1704412800 1704461400 1704412800.5 }, \"d\", \"t\", "
            "\"n\"), \"date\" $| \"date\", \"d\" $| \"t\");"
            "tmst = setcoldateformats(tmst, \"%Y-%m-%d %H:%M:%S\", \"t\");"));
        Table t("tmst");
        // The spy is attached after the table is built, so messages sent during construction are
        // not counted as the answer to the move.
        QSignalSpy shown(t.grid.get(), &OrvikTableView::showStatusMessage);
        t.grid->setCurrentIndex(t.proxy.index(0, column));
        // The zone is put back before the status is checked, because a failing check returns from
        // the test at once and would skip it.
        qputenv("TZ", before);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().at(0).toString(), status);
    }

    // The current cell named as the grid shows it: a dataframe's text and
    // category cells by their labels (not their keys), numbers by value, a
    // string array's cell by its text.
    void currentCellStatusOfTextCells() {
        QVERIFY(fixture::run(
            "tmtx = dftype(asdf({ 1 5, 2 7 }, \"region\" $| \"amount\"), \"string\", 1);"
            "tmtx = setcollabels(tmtx, \"north\" $| \"south\", 1 | 2, \"region\");"
            "tmsa = \"alpha\" $| \"beta\";"
            "tmst = dftype(asdf({ 1, 2 }, \"name\"), \"string\", 1);"));
        // Cells whose status is known as a literal: the numeric column next to a text column, and
        // the second entry of a string array.
        struct Case {
            const char* symbol;
            int row, column;
            QString status;
        } cases[] = {
            {"tmtx", 0, 1, QStringLiteral("[5]")},
            {"tmsa", 1, 0, QStringLiteral("[beta]")},
        };
        for (const Case& c : cases) {
            Table t(c.symbol);
            QSignalSpy shown(t.grid.get(), &OrvikTableView::showStatusMessage);
            t.grid->setCurrentIndex(t.proxy.index(c.row, c.column));
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.last().at(0).toString(), c.status);
        }
        // Text cells: the status names what the cell shows.
        for (const char* symbol : {"tmtx", "tmst"}) {
            Table t(symbol);
            for (int row = 0; row < 2; ++row) {
                // A new spy for each row, so a message left from the previous row cannot satisfy
                // the check for this one.
                QSignalSpy shown(t.grid.get(), &OrvikTableView::showStatusMessage);
                t.grid->setCurrentIndex(t.proxy.index(row, 0));
                QVERIFY(!shown.isEmpty());
                const QString cell = t.proxy.index(row, 0).data().toString();
                // An empty cell would make the comparison below pass with "[]" and prove nothing
                // about labels, so the cell must show some text first.
                QVERIFY2(!cell.isEmpty(), symbol);
                QCOMPARE(shown.last().at(0).toString(), QStringLiteral("[%1]").arg(cell));
            }
        }
    }

    void delegateEdits() {
        // Row 0 holds 1.5 seconds and the key 1; row 1 holds 0 and the key 9, which has no label
        // because only 0 (lo) and 1 (hi) are named.
        QVERIFY(fixture::run(
            "tmde = setcollabels(asdf({ 1.5 1, 0 9 }, \"t\", \"g\"), "
            "\"lo\" $| \"hi\", 0 | 1, \"g\"); tmde = setcoltypes(tmde, \"date\", \"t\");"));
        // This zone is fourteen hours ahead of UTC, so an editor that mixed up local time and UTC
        // would be far off, even on another day for many times.
        qputenv("TZ", "Pacific/Kiritimati");
        Table t("tmde");
        auto* delegate = t.grid->itemDelegate();
        QStyleOptionViewItem option;
        // A date of 1.5 seconds shows in UTC with its milliseconds.
        std::unique_ptr<QWidget> date(
            delegate->createEditor(t.grid->viewport(), option, t.proxy.index(0, 0)));
        auto* dateEdit = qobject_cast<QDateTimeEdit*>(date.get());
        delegate->setEditorData(dateEdit, t.proxy.index(0, 0));
        QCOMPARE(dateEdit->dateTime().toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"),
                 QStringLiteral("1970-01-01 00:00:01.500"));
        // 86400250 milliseconds are one day and a quarter second. The element stores seconds, so
        // 86400.25 also proves that the milliseconds survive the way back.
        dateEdit->setDateTime(QDateTime::fromMSecsSinceEpoch(86400250, Qt::UTC));
        delegate->setModelData(dateEdit, &t.proxy, t.proxy.index(0, 0));
        QCOMPARE(element("tmde", 0), 86400.25);
        QCOMPARE(t.grid->undoStack()->count(), 1);

        // A key without a label leaves the first item current; a choice
        // commits and closes at once.
        std::unique_ptr<QWidget> category(
            delegate->createEditor(t.grid->viewport(), option, t.proxy.index(1, 1)));
        auto* box = qobject_cast<QComboBox*>(category.get());
        delegate->setEditorData(box, t.proxy.index(1, 1));
        QCOMPARE(box->currentIndex(), 0);
        // The spies start after setEditorData, so filling the box is not mistaken for a choice
        // made by the user.
        QSignalSpy commit(delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);
        const int hi = box->findData(1);
        // Index 0 is already current, and setting it again would signal no change. If "hi" happens
        // to be the first entry, the other one is picked so that a change takes place.
        box->setCurrentIndex(hi == 0 ? 1 : hi);
        QCOMPARE(commit.size(), 1);
        QCOMPARE(closed.size(), 1);
        // Now "hi" is chosen whatever its position, and the element must receive its key 1, not
        // the index in the box or the label text.
        box->setCurrentIndex(box->findData(1));
        delegate->setModelData(box, &t.proxy, t.proxy.index(1, 1));
        QCOMPARE(element("tmde", 3), 1.0);

        // The line edit: no number, or the value held, records nothing.
        QVERIFY(fixture::run("tmdl = { 1 2 };"));
        Table m("tmdl");
        auto* lineDelegate = m.grid->itemDelegate();
        std::unique_ptr<QWidget> line(
            lineDelegate->createEditor(m.grid->viewport(), option, m.proxy.index(0, 0)));
        auto* edit = qobject_cast<ExpandingLineEdit*>(line.get());
        lineDelegate->setEditorData(edit, m.proxy.index(0, 0));
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // "1.0" differs as text but is the number already held, so it is compared by value and
        // records no step, like "1". "abc" is refused because it is no number.
        for (const char* text : {"abc", "1", "1.0"}) {
            edit->setText(text);
            lineDelegate->setModelData(edit, &m.proxy, m.proxy.index(0, 0));
            QCOMPARE(m.grid->undoStack()->count(), 0);
        }
        edit->setText(SymbolUtil::missingValueText());
        lineDelegate->setModelData(edit, &m.proxy, m.proxy.index(0, 0));
        QCOMPARE(m.grid->undoStack()->count(), 1);
        QCOMPARE(m.text(0, 0), SymbolUtil::missingValueText());
        // Zero over a missing value has to count as a change. If missing were treated as 0, the
        // edit would be dropped and the two undos below would not match two steps.
        edit->setText("0");
        lineDelegate->setModelData(edit, &m.proxy, m.proxy.index(0, 0));
        QCOMPARE(element("tmdl", 0), 0.0);
        m.grid->undoStack()->undo();
        m.grid->undoStack()->undo();
        QCOMPARE(element("tmdl", 0), 1.0);
    }

    void selectionHighlightsSourceColumns() {
        Table t("df");
        QSignalSpy single(t.grid.get(), &OrvikTableView::singleColumnSelected);
        // With source column 1 hidden, proxy column 1 stands for source column 2. The signal and
        // the highlight must both translate the index, or they would name and colour the wrong
        // column.
        t.proxy.setEnabledColumns({0, 2});
        t.proxy.setHideFiltered(true);
        QCOMPARE(t.proxy.columnCount(), 2);
        t.select(0, 1, 2, 1);
        QCOMPARE(single.size(), 1);
        QCOMPARE(single.takeFirst().at(0).toString(), QStringLiteral("grp"));
        QVERIFY(t.model.data(t.model.index(0, 2), Qt::BackgroundRole).isValid());
        QVERIFY(!t.model.data(t.model.index(0, 1), Qt::BackgroundRole).isValid());
        t.grid->clearSelection();
        QVERIFY(!t.model.data(t.model.index(0, 2), Qt::BackgroundRole).isValid());
    }

    // A cell shows its text as a tool tip only where the text does not fit:
    // a short cell shows none, an elided one its whole text.
    void toolTipsOnlyForElidedCells() {
        const QString longText = QStringLiteral("a text far too long for a narrow column");
        QVERIFY(fixture::run("tmtip = \"a\" $| \"a text far too long for a narrow column\";"));
        Table t("tmtip");
        t.grid->setColumnWidth(0, 60);
        // The cells need their final geometry before the hover points are computed and before Qt
        // shows a tool tip over the window.
        QVERIFY(QTest::qWaitForWindowExposed(t.grid.get()));
        QCOMPARE(t.text(1, 0), longText);
        // Sends the help event straight to the viewport, with the cell's centre in both local and
        // global coordinates, so the test needs neither a real mouse nor the tool tip delay.
        const auto hover = [&](int row) {
            const QRect cell = t.grid->visualRect(t.proxy.index(row, 0));
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            t.grid->viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(t.grid->viewport(), &help);
        };
        hover(1);
        QTRY_COMPARE(QToolTip::text(), longText);
        hover(0);
        QTest::qWait(100);
        // The earlier long tip may still be fading out, so the check is not that the text is
        // empty, only that the short cell did not put up its own.
        QVERIFY(QToolTip::text() != QStringLiteral("a"));
        QToolTip::hideText();
    }

    void contextMenu() {
        Table t("sa");
        QGuiApplication::clipboard()->setText("1");
        t.select(0, 0, 0, 0);
        // Emits the signal directly in place of a right click. The menu has to open without
        // blocking, or the lines below would not run until it closed.
        t.grid->customContextMenuRequested(QPoint(5, 5));
        QMenu* menu = t.grid->findChild<QMenu*>();
        // The menu need not be a child of the grid; if it is not, it is looked up among the
        // top-level widgets by its title.
        if (!menu) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->title() == "View") menu = m;
        }
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 5);
        QVERIFY(actions[0]->text().startsWith("Copy\t"));
        QVERIFY(actions[0]->isEnabled());
        // Paste is disabled although the clipboard holds text, because a string array is
        // read-only. Copy stays available since a cell is selected.
        QVERIFY(!actions[1]->isEnabled());
        QVERIFY(actions[2]->isSeparator());
        // Each entry names the keys that do the same in the grid.
        const auto native = [](const char* keys) {
            return QKeySequence(QLatin1String(keys)).toString(QKeySequence::NativeText);
        };
        QCOMPARE(actions[0]->text(), "Copy\t" + native("Ctrl+C"));
        QCOMPARE(actions[1]->text(), "Paste\t" + native("Ctrl+V"));
        QCOMPARE(actions[3]->text(), "&Undo\t" + native("Ctrl+Z"));
        QCOMPARE(actions[4]->text(), "&Redo\t" + native("Ctrl+Y"));
        // Nothing has been edited in this grid, so both entries have an empty undo stack behind
        // them.
        QVERIFY(!actions[3]->isEnabled());
        QVERIFY(!actions[4]->isEnabled());
        // Closes the popup before the grid it belongs to is destroyed at the end of the test.
        menu->close();
    }
};

ORVIK_QT_TEST(TableViewTest)
#include "tableview_test.moc"

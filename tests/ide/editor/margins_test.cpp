// Bookmarks and breakpoints: the model's identity, order, roles and resets,
// and the manager that keeps the model and the documents' markers in step.
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "editor/bookmark.h"
#include "editor/marginmanager.h"
#include "editor/marginmodel.h"
#include "editor/sourcedocument.h"
#include "editor_env.h"
#include "qttest.h"

// Tests the margin model alone first, then managers that are each bound to one marker number, and
// finally the pixels of a shown document. The manager tests mostly compare two records of the same
// marks: the rows of the model and the markers that the document itself carries. Edits move the
// markers inside the document, and the model catches up only when the manager syncs from it. The
// environment is prepared during static initialisation and its result is kept until a test
// function can report it.
static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// Writes each mark as "file:line" with the stored, zero-based line, so one comparison covers both
// the content and the order of the rows.
template <class T> QStringList rows(const MarginModel<T>& model) {
    QStringList r;
    for (int i = 0; i < model.rowCount(); ++i)
        r << model.item(i).file + ":" + QString::number(model.item(i).line);
    return r;
}

// Scintilla searches by a bit mask, so marker number n becomes 1 << n. The search includes its
// start line, hence l + 1 to get past a hit; a negative result ends the loop.
QList<int> markerLines(SourceDocument& doc, int marker) {
    QList<int> lines;
    for (int l = doc.markerFindNext(0, 1u << marker); l >= 0;
         l = doc.markerFindNext(l + 1, 1u << marker))
        lines << l;
    return lines;
}

} // namespace

// Each test builds its own models, managers and documents; the temporary directory, which supplies
// paths for the named documents, is the only member.
class MarginsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    // Qt Test runs this first and skips the test functions if a check in it fails.
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
    }

    void marksAreSameByFileAndLine() {
        MarginModel<Breakpoint> model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.addMark(Breakpoint("/a/x.oss", 4, 3)));
        QVERIFY(!model.addMark(Breakpoint("/a/x.oss", 4, 7)));
        // Two adds but one reset: a refused duplicate must not disturb the views. The pass count
        // takes no part in identity, so the mark with 7 is refused and the first one keeps its 3.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.item(0).cycles, 3);
        QVERIFY(model.addMark(Breakpoint("/b/y.oss", 0)));
        QVERIFY(model.addMark(Breakpoint("/a/x.oss", 9)));
        QVERIFY(model.addMark(Breakpoint("/A/x.oss", 9)));
        // Files are ordered with case taken into account, so "/A" comes before "/a", and within a
        // file the lines go by number: 4 before 9.
        QCOMPARE(rows(model),
                 QStringList({"/A/x.oss:9", "/a/x.oss:4", "/a/x.oss:9", "/b/y.oss:0"}));
        // Rows on either side of the range give an invalid default mark, whose pass count is 1, so
        // callers can test the result with isValid.
        QVERIFY(!model.item(-1).isValid());
        QVERIFY(!model.item(model.rowCount()).isValid());
        QCOMPARE(model.item(-1).cycles, 1);
        const int before = resets.count();
        QVERIFY(!model.removeRow(model.rowCount()));
        QCOMPARE(resets.count(), before);
        QVERIFY(model.removeMark(Breakpoint("/A/x.oss", 9)));
        QVERIFY(!model.removeMark(Breakpoint("/A/x.oss", 9)));
    }

    void rolesAndHeaders() {
        MarginModel<Bookmark> model;
        model.addMark(Bookmark("/home/u/src/model.oss", 4));
        const QModelIndex file = model.index(0, 0);
        const QModelIndex line = model.index(0, 1);
        QCOMPARE(model.data(line, Qt::DisplayRole), QVariant(5));
        QCOMPARE(model.data(line, Qt::ToolTipRole), QVariant(5));
        QVERIFY(!model.data(line, Qt::EditRole).isValid());
        QCOMPARE(model.data(file, Qt::DisplayRole), QVariant("model.oss"));
        QCOMPARE(model.data(file, Qt::ToolTipRole), QVariant("/home/u/src/model.oss"));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("File"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Line"));
        // Section 7 has no column behind it and still gets the text of column 1; the header does
        // not check the range.
        QCOMPARE(model.headerData(7, Qt::Horizontal, Qt::DisplayRole), QVariant("Line"));
        QVERIFY(!model.index(1, 0).isValid());
        QVERIFY(!model.index(0, 2).isValid());
        QVERIFY(!model.parent(file).isValid());
        QVERIFY(model.flags(file) & Qt::ItemNeverHasChildren);
        QVERIFY(!(model.flags(file) & Qt::ItemIsEditable));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Only the edit role writes. The refused call emits no dataChanged, so the two calls give
        // a count of 1. The value written is the stored line, which is why 7 reads back as 8 in
        // the display role.
        QVERIFY(!model.setData(line, 7, Qt::DisplayRole));
        QVERIFY(model.setData(line, 7, Qt::EditRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(line, Qt::DisplayRole), QVariant(8));
    }

    void replaceAndRename() {
        MarginModel<Bookmark> model;
        // An empty file name stands for all files, here and in marks; a real name limits the call
        // to the marks of that file.
        model.replaceMarks({Bookmark("/a/x.oss", 2), Bookmark("/b/y.oss", 1)}, QString());
        model.renameFile("/b/y.oss", "/a/a.oss");
        // Renaming changes the name in place and does not sort: "/a/a.oss" stays behind "/a/x.oss"
        // until the next addMark puts the rows in order again.
        QCOMPARE(rows(model), QStringList({"/a/x.oss:2", "/a/a.oss:1"}));
        model.addMark(Bookmark("/c/z.oss", 0));
        QCOMPARE(rows(model), QStringList({"/a/a.oss:1", "/a/x.oss:2", "/c/z.oss:0"}));
        // An empty list with a file name removes the marks of that file and leaves the others.
        model.replaceMarks({}, "/a/x.oss");
        QCOMPARE(rows(model), QStringList({"/a/a.oss:1", "/c/z.oss:0"}));
        QCOMPARE(model.marks("/c/z.oss").size(), 1);
        QCOMPARE(model.marks(QString()).size(), 2);
        model.replaceMarks({}, QString());
        QCOMPARE(model.rowCount(), 0);
    }

    void togglingInADocument() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        SourceDocument doc;
        doc.setFileName(m_dir.filePath("marks.oss"));
        doc.setText("a = 1;\n \t \nb = 2;\n");
        const QString path = doc.filePath().toString();
        QVERIFY(!bookmarks.toggleMark(&doc, 1)); // blank line
        QCOMPARE(bookmarks.marks(QString()).size(), 0);
        QVERIFY(markerLines(doc, SourceDocument::BookmarkMarker).isEmpty());
        QVERIFY(bookmarks.toggleMark(&doc, 2));
        QCOMPARE(markerLines(doc, SourceDocument::BookmarkMarker), QList<int>({2}));
        // Taking a mark off returns true as well: the result says that something changed, not that
        // the line is now marked.
        QVERIFY(bookmarks.toggleMark(&doc, 2));
        QVERIFY(markerLines(doc, SourceDocument::BookmarkMarker).isEmpty());
        QCOMPARE(bookmarks.marks(path).size(), 0);
        // A mark loaded for a blank line can still be toggled off.
        bookmarks.loadMarks({Bookmark(path, 1)});
        // The blank-line test applies to setting a mark only. If it also stopped removal, this
        // mark could not be toggled off.
        QVERIFY(bookmarks.toggleMark(&doc, 1));
        QCOMPARE(bookmarks.marks(path).size(), 0);
        // addMark has no blank-line test.
        QVERIFY(bookmarks.addMark(&doc, 1));
        QVERIFY(!bookmarks.addMark(&doc, 1));
        QVERIFY(!bookmarks.toggleMark(nullptr, 0));
        // Loading an empty list does not clear: the mark set through addMark is still there.
        bookmarks.loadMarks({});
        QCOMPARE(bookmarks.marks(path).size(), 1);

        SourceDocument unnamed;
        unnamed.setText("a = 1;\n");
        // With only its text set, the document is refused a mark. After newFile, even with an
        // empty name, the same toggle on the same text succeeds.
        QVERIFY(!bookmarks.toggleMark(&unnamed, 0));
        unnamed.newFile(QString());
        unnamed.setText("a = 1;\n");
        QVERIFY(bookmarks.toggleMark(&unnamed, 0));
    }

    void nextMarkLine() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        SourceDocument doc;
        // Nineteen line ends make twenty lines, numbered 0 to 19, the last one empty.
        doc.setText(QString(19, QLatin1Char('\n')));
        QCOMPARE(doc.lines(), 20);
        doc.setCursorPosition(3, 0);
        QCOMPARE(bookmarks.nextMarkLine(&doc), -1);
        // The markers go straight into the document and the manager is given no marks, so the
        // lines it returns must come from the document's markers.
        doc.markerAdd(3, SourceDocument::BookmarkMarker);
        doc.markerAdd(10, SourceDocument::BookmarkMarker);
        // Pairs of caret line and expected line. The search starts below the caret and wraps at
        // the end: 3 goes on to 10, while 10 and 11 come round to 3.
        const QList<QPair<int, int>> cases = {{3, 10}, {10, 3}, {11, 3}, {0, 3}};
        for (const auto& c : cases) {
            doc.setCursorPosition(c.first, 0);
            QCOMPARE(bookmarks.nextMarkLine(&doc), c.second);
        }
        doc.markerDeleteAll(SourceDocument::BookmarkMarker);
        doc.markerAdd(2, SourceDocument::BookmarkMarker);
        doc.markerAdd(19, SourceDocument::BookmarkMarker);
        doc.setCursorPosition(19, 0);
        // The last line is a case of its own: with marks on 2 and 19 and the caret on 19, the
        // answer is 19, not the wrapped 2.
        QCOMPARE(bookmarks.nextMarkLine(&doc), 19);
    }

    void marksFollowTheEdits() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        MarginManager<Breakpoint> breakpoints(SourceDocument::BreakpointMarker);
        SourceDocument doc;
        doc.setFileName(m_dir.filePath("edit.oss"));
        QString text;
        for (int i = 0; i < 10; ++i) text += QString("x%1 = %1;\n").arg(i);
        doc.setText(text);
        const QString path = doc.filePath().toString();
        QVERIFY(bookmarks.toggleMark(&doc, 5));
        QVERIFY(breakpoints.toggleMark(&doc, Breakpoint(path, 8, 4)));
        // Two lines inserted at the top push the markers down by two, 5 to 7 and 8 to 10. The
        // model still holds the old lines until the two syncs below.
        doc.insertAt("a;\nb;\n", 0, 0);
        bookmarks.syncFromDocument(&doc);
        breakpoints.syncFromDocument(&doc);
        QCOMPARE(bookmarks.marks(path).size(), 1);
        QCOMPARE(bookmarks.marks(path).first().line, 7);
        QCOMPARE(markerLines(doc, SourceDocument::BookmarkMarker), QList<int>({7}));
        // The pass count stays with the breakpoint that moved.
        QCOMPARE(breakpoints.marks(path).first().line, 10);
        QCOMPARE(breakpoints.marks(path).first().cycles, 4);
        QCOMPARE(markerLines(doc, SourceDocument::BreakpointMarker), QList<int>({10}));

        // Two bookmarked lines joined become one mark.
        QVERIFY(bookmarks.toggleMark(&doc, 8));
        const long end = doc.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 7UL);
        doc.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(end), 1L);
        bookmarks.syncFromDocument(&doc);
        QCOMPARE(bookmarks.marks(path).size(), 1);
        QCOMPARE(bookmarks.marks(path).first().line, 7);
    }

    // A document without a path must not wipe the marks of every file.
    void syncingADocumentWithoutAPathChangesNothing() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        bookmarks.loadMarks({Bookmark("/a/x.oss", 2), Bookmark("/b/y.oss", 1)});
        SourceDocument unnamed;
        unnamed.setText("a;\nb;\n");
        unnamed.markerAdd(0, SourceDocument::BookmarkMarker);
        // Since an empty file name selects all files in the model, passing this document's path on
        // would replace both loaded marks with its single marker.
        bookmarks.syncFromDocument(&unnamed);
        QCOMPARE(bookmarks.marks(QString()).size(), 2);
    }

    void applyingMarkersOfAnUnknownFile() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        SourceDocument doc;
        doc.setText("a;\nb;\nc;\n");
        doc.markerAdd(0, SourceDocument::BookmarkMarker);
        doc.markerAdd(1, SourceDocument::BreakpointMarker);
        QCOMPARE(bookmarks.applyMarkers(&doc, {}), 0);
        QVERIFY(markerLines(doc, SourceDocument::BookmarkMarker).isEmpty());
        QCOMPARE(markerLines(doc, SourceDocument::BreakpointMarker), QList<int>({1}));
        // The result counts the markers really placed: line -1 is skipped, so two marks give 1.
        QCOMPARE(bookmarks.applyMarkers(&doc, {Bookmark("/x", 2), Bookmark("/x", -1)}), 1);
        QCOMPARE(markerLines(doc, SourceDocument::BookmarkMarker), QList<int>({2}));
    }

    // A bookmark and a breakpoint on one line, with the debugger stopped
    // there: each of the three marks shows in the line's margin, in its
    // own colour, beside the others.
    void marksOfOneLineAllShow() {
        SourceDocument doc;
        doc.setText("a = 1;\nb = 2;\nc = 3;\nd = 4;\n");
        doc.resize(400, 200);
        doc.markerAdd(1, SourceDocument::BreakpointMarker);
        doc.markerAdd(1, SourceDocument::BookmarkMarker);
        doc.markerAdd(2, SourceDocument::BookmarkMarker);
        doc.markDebugLine(2);
        doc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&doc));
        using B = QsciScintillaBase;
        // Margins lie side by side from the left, so the width of margin 0 is the x at which
        // margin 1, the one examined, begins.
        const int left = int(doc.SendScintilla(B::SCI_GETMARGINWIDTHN, 0));
        const int width = int(doc.SendScintilla(B::SCI_GETMARGINWIDTHN, 1));
        QImage shot = doc.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The pictures' colours: the breakpoint's red, the bookmark's blue
        // and the arrow's amber, within a little of the antialiased edge.
        const auto count = [&](int line, QRgb colour) {
            // Scintilla gives a y coordinate for a text position, not for a line, so the line is
            // first turned into its start position.
            const long pos = long(doc.SendScintilla(B::SCI_POSITIONFROMLINE, line));
            const int y = int(doc.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
            const int h = int(doc.SendScintilla(B::SCI_TEXTHEIGHT, line));
            int n = 0;
            for (int x = left; x < left + width; ++x)
                for (int yy = y; yy < y + h; ++yy) {
                    const QRgb p = shot.pixel(x, yy);
                    // Each channel may differ by up to 23: a red of 200 accepts 177 to 223.
                    if (std::abs(qRed(p) - qRed(colour)) < 24 &&
                        std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                        std::abs(qBlue(p) - qBlue(colour)) < 24)
                        ++n;
                }
            return n;
        };
        const QRgb red = qRgb(200, 50, 45), blue = qRgb(40, 110, 200), amber = qRgb(230, 160, 20);
        // About half the breakpoint's dot (a disc of 10 pixels), a third of
        // the ribbon and of the arrow, at the least.
        QVERIFY2(count(1, red) >= 30, qPrintable(QString::number(count(1, red))));
        QVERIFY2(count(1, blue) >= 30, qPrintable(QString::number(count(1, blue))));
        // The line without marks must have no such pixels, which shows that the counts do not come
        // from the margin's background or a neighbouring line.
        QCOMPARE(count(0, red) + count(0, blue), 0);
        QVERIFY2(count(2, blue) >= 30, qPrintable(QString::number(count(2, blue))));
        QVERIFY2(count(2, amber) >= 30, qPrintable(QString::number(count(2, amber))));
        // Stopped on the line of a breakpoint and a bookmark: all three.
        doc.markerAdd(2, SourceDocument::BreakpointMarker);
        // The lambda holds the picture by reference, so assigning a new grab is enough for it to
        // count the marker just added.
        shot = doc.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QRgb colour : {red, blue, amber})
            QVERIFY2(count(2, colour) >= 30, qPrintable(QString::number(count(2, colour))));
    }

    void deletingTheSelection() {
        MarginManager<Bookmark> bookmarks(SourceDocument::BookmarkMarker);
        bookmarks.loadMarks({Bookmark("/a", 1), Bookmark("/b", 2), Bookmark("/c", 3)});
        // With nothing selected, nothing is deleted.
        bookmarks.deleteSelected();
        QCOMPARE(bookmarks.marks(QString()).size(), 3);
        QItemSelectionModel* selection = bookmarks.tree()->selectionModel();
        selection->select(bookmarks.tree()->model()->index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The selected rows are not adjacent: once row 0 is gone, "/c" moves from row 2 to row 1,
        // so deletion has to allow for the shift to leave just "/b".
        selection->select(bookmarks.tree()->model()->index(2, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        bookmarks.deleteSelected();
        QCOMPARE(rows(*bookmarks.model()), QStringList({"/b:2"}));
        // The tree was given no parent widget here, so the test deletes it, while the manager and
        // its model still exist.
        delete bookmarks.tree();
    }
};

ORVIK_QT_TEST(MarginsTest)

#include "margins_test.moc"

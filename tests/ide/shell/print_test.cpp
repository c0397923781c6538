// Print from a page: a focused text view goes to the main window's print
// dialog ("Print Document", the selection offered when there is one);
// without a text view in focus nothing is printed.
#include <algorithm>
#include <iterator>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "../editor/editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "pages/orvikpage.h"
#include "qttest.h"
#include "shell/mainwindow.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

class PrintingPage : public OrvikPage {
  public:
    explicit PrintingPage(MainWindow* window) : OrvikPage(window) {}
    Core::Id pageId() const override { return Core::Id("Printing"); }
};

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

    // The title and the selection option of the next print dialog, which
    // is then cancelled.
    void answerNextDialog(QString* title, bool* selection) {
        QTimer::singleShot(20, this, [this, title, selection] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return answerNextDialog(title, selection);
            *title = dialog->windowTitle();
            *selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            dialog->reject();
        });
    }

    // Accepts the next print dialog with the selection as its range and a
    // PDF file as its output.
    void printNextDialogToFile(const QString& pdf) {
        QTimer::singleShot(20, this, [this, pdf] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return printNextDialogToFile(pdf);
            auto* selection = dialog->findChild<QRadioButton*>(QStringLiteral("printSelection"));
            QVERIFY(selection && selection->isEnabled());
            selection->setChecked(true);
            // The dialog's own choice of output, "Print to File (PDF)", the
            // last entry of its printers, with the file's name.
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(printers && file);
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(pdf);
            dialog->accept();
        });
    }

    // The words of a PDF file's text, joined by single spaces.
    static QString pdfWords(const QString& pdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
        return QString::fromUtf8(text.readAllStandardOutput())
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
            .join(QLatin1Char(' '));
    }

  private slots:
    // A selection from the middle of line 3 to line 5 prints the whole of
    // lines 3 to 5 and no other line; the view's indicators are gone after.
    // A selection within one line prints that line.
    void aSelectionPrintsItsWholeLines() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        MainWindow window(QStringList{"orvik"});
        PrintingPage page(&window);
        auto* editor = new AbstractQsciScintilla(&page);
        editor->setText(QStringLiteral("alpha1\nbeta2\ngamma3\ndelta4\nomega5\nsigma6\n"));
        page.innerWindow()->setCentralWidget(editor);
        page.show();
        QTemporaryDir dir;
        const int indicator = editor->indicatorDefine(QsciScintilla::BoxIndicator);
        editor->fillIndicatorRange(1, 0, 4, 3, indicator);
        const struct {
            int fromLine, fromIndex, toLine, toIndex;
            QString words;
        } cases[] = {{2, 3, 4, 2, QStringLiteral("gamma3 delta4 omega5")},
                     {5, 1, 5, 3, QStringLiteral("sigma6")}};
        for (const auto& c : cases) {
            QApplication::setActiveWindow(&page);
            QVERIFY(QTest::qWaitForWindowActive(&page));
            editor->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
            editor->setSelection(c.fromLine, c.fromIndex, c.toLine, c.toIndex);
            const QString pdf = dir.filePath(QStringLiteral("line%1.pdf").arg(c.fromLine));
            printNextDialogToFile(pdf);
            QVERIFY(page.genericPrint());
            QTRY_VERIFY(QFile::exists(pdf));
            QCOMPARE(pdfWords(pdf), c.words);
        }
        const long position = editor->positionFromLineIndex(3, 1);
        QCOMPARE(
            editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position),
            0L);
    }

    // The editor's own marks (the word under the caret, the find drawer's
    // matches and its search range, set by number rather than allocated
    // through the component) are taken off the whole text before it prints:
    // the page prints as the same text without marks does, and the marks
    // stay off afterwards.
    void searchMarksDoNotPrint() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        MainWindow window(QStringList{"orvik"});
        PrintingPage page(&window);
        auto* editor = new AbstractQsciScintilla(&page);
        editor->setText(QStringLiteral("a = 1;\nb = 2;\nc = something(3);\n"));
        page.innerWindow()->setCentralWidget(editor);
        page.show();
        QTemporaryDir dir;
        using B = QsciScintillaBase;
        const int marks[] = {AbstractQsciScintilla::WordHighlightIndicator,
                             AbstractQsciScintilla::FindMatchIndicator,
                             AbstractQsciScintilla::FindRangeIndicator};
        const auto print = [&](const QString& name) {
            QApplication::setActiveWindow(&page);
            editor->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
            editor->setSelection(0, 0, 3, 0);
            const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
            printNextDialogToFile(pdf);
            QVERIFY(page.genericPrint());
            QTRY_VERIFY(QFile::exists(pdf));
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-png"), QStringLiteral("-r"),
                                        QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
                                        dir.filePath(name)}),
                     0);
        };
        print(QStringLiteral("plain"));
        for (const int mark : marks) {
            editor->SendScintilla(B::SCI_INDICSETSTYLE, static_cast<unsigned long>(mark),
                                  static_cast<long>(B::INDIC_STRAIGHTBOX));
            editor->SendScintilla(B::SCI_SETINDICATORCURRENT, mark);
            // From the text's start to its end, and a part of it.
            editor->SendScintilla(B::SCI_INDICATORFILLRANGE, 0UL, editor->length());
        }
        // Every other number too, over a part of the text.
        for (int number = 0; number <= B::INDIC_MAX; ++number) {
            if (std::find(std::begin(marks), std::end(marks), number) != std::end(marks)) continue;
            editor->SendScintilla(B::SCI_SETINDICATORCURRENT, number);
            editor->SendScintilla(B::SCI_INDICATORFILLRANGE, 2UL, 3L);
        }
        editor->SendScintilla(B::SCI_SETINDICATORCURRENT, marks[1]);
        editor->SendScintilla(B::SCI_INDICATORCLEARRANGE, 0UL, editor->length());
        editor->SendScintilla(B::SCI_INDICATORFILLRANGE, 4UL, 6L);
        print(QStringLiteral("marked"));
        for (int number = 0; number <= B::INDIC_MAX; ++number)
            for (const long at : {0L, 2L, 5L, long(editor->length()) - 1})
                QVERIFY2(editor->SendScintilla(B::SCI_INDICATORVALUEAT,
                                               static_cast<unsigned long>(number), at) == 0,
                         qPrintable(QStringLiteral("indicator %1 at %2").arg(number).arg(at)));
        const QImage plain(dir.filePath(QStringLiteral("plain.png")));
        const QImage marked(dir.filePath(QStringLiteral("marked.png")));
        QVERIFY(!plain.isNull());
        QVERIFY(marked == plain);
    }

    void aFocusedTextViewIsPrinted() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        MainWindow window(QStringList{"orvik"});
        PrintingPage page(&window);
        auto* editor = new AbstractQsciScintilla(&page);
        auto* line = new QLineEdit(&page);
        editor->setText(QStringLiteral("x = 1;\ny = 2;\n"));
        page.innerWindow()->setCentralWidget(editor);
        line->move(0, 0);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));

        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        QString title;
        bool selection = true;
        answerNextDialog(&title, &selection);
        QVERIFY(page.genericPrint());
        QCOMPARE(title, QStringLiteral("Print Document"));
        QVERIFY(!selection);

        // The closed dialog took the focus with it.
        QApplication::setActiveWindow(&page);
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        editor->setSelection(0, 0, 1, 2);
        answerNextDialog(&title, &selection);
        QVERIFY(page.genericPrint());
        QVERIFY(selection);

        QApplication::setActiveWindow(&page);
        line->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(line));
        QVERIFY(!page.genericPrint());
    }
};

ORVIK_QT_TEST(PrintTest)
#include "print_test.moc"

// Print from a page: a focused text view goes to the main window's print
// dialog ("Print Document", the selection offered when there is one);
// without a text view in focus nothing is printed.
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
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

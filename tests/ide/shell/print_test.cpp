// Print from a page: a focused text view goes to the main window's print
// dialog ("Print Document", the selection offered when there is one);
// without a text view in focus nothing is printed.
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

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

  private slots:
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

// Ctrl+E in an editor: the variable at the caret (without its index, with
// its member path) goes to the data page, an intrinsic's name gives the
// warning box instead, and without a data page nothing happens; the Examine
// Variable page action asks the data page which variable to show; a file
// open in no editor page has no document text.
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "common/idehelpers.h"
#include "editorbase/abstractqsciscintilla.h"
#include "editor_env.h"
#include "engine/commandaction.h"
#include "pages/pagebridgeaccess.h"
#include "pages/orvikpage.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

// A stand-in for the data page: registered under its class name, it records
// the symbols it is asked to open.
class MatrixEditor : public QObject {
    Q_OBJECT
  public:
    QStringList opened;
  public slots:
    void openSymbol(const QString& name, bool prompt) {
        opened << name + (prompt ? QStringLiteral("|prompt") : QString());
    }
};

// The least page: the page actions come from the page framework.
class PlainPage : public OrvikPage {
  public:
    PlainPage() : OrvikPage(nullptr) {}
    Core::Id pageId() const override { return Core::Id("Plain"); }
};

class OpenSymbolTest : public QObject {
    Q_OBJECT

    AbstractQsciScintilla* editor = nullptr;
    QStringList boxes;
    QTimer boxCloser;

    // Ctrl+E with the caret at (line, index).
    void ctrlE(int line, int index) {
        // A closed box leaves the editor's window inactive: the shortcut
        // needs it active with the focus in the editor.
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->setFocus();
        editor->setCursorPosition(line, index);
        QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        // The editors reach the bridge through the access it registers when
        // it is made, as the IDE makes it at start-up.
        CommandAction* bridge = CommandAction::instance();
        QVERIFY(PageBridgeAccess::instance() == bridge);
        editor_test::installTheme();
        editor = new AbstractQsciScintilla;
        editor->setLexer(new QsciLexerORVIK(editor));
        editor->setText(QStringLiteral("x[1, 2] = s.a.b + sumc(y);\nvalue = abs(q);\n"));
        editor->show();
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->setFocus();
        connect(&boxCloser, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->windowTitle() + ": " + box->text();
                box->close();
            }
        });
        boxCloser.start(20);
    }

    void cleanupTestCase() { delete editor; }

    // Each function counts only the boxes it raised itself.
    void init() { boxes.clear(); }

    void toTheDataPage() {
        MatrixEditor data;
        registerObject(&data);
        struct Case {
            int line, index;
            const char* opened; // nullptr: the intrinsic box
        };
        const Case cases[] = {
            {0, 0, "x"},      // the index is cut off
            {0, 12, "s.a.b"}, // the whole member path
            {0, 19, nullptr}, // sumc: an intrinsic
            {0, 23, "y"},     // one letter: no intrinsic test
            {1, 9, nullptr},  // abs
            {1, 0, "value"},
        };
        QStringList expected;
        int expectedBoxes = 0;
        for (const Case& c : cases) {
            ctrlE(c.line, c.index);
            if (c.opened)
                expected << QString::fromLatin1(c.opened) + QStringLiteral("|prompt");
            else
                ++expectedBoxes;
            QCOMPARE(data.opened, expected);
            QTRY_COMPARE(boxes.size(), expectedBoxes);
        }
        QCOMPARE(boxes.first(), QStringLiteral("ORVIK 26.1: Cannot watch an intrinsic."));
        // On blank text nothing opens.
        editor->setText(QStringLiteral("   \n"));
        ctrlE(0, 1);
        QCOMPARE(data.opened.size(), expected.size());
    }

    // Without a data page, a variable's name goes nowhere and nothing fails.
    void withoutADataPage() {
        ctrlE(0, 0);
        QTest::qWait(50);
        QVERIFY(boxes.isEmpty());
        QByteArray text("unchanged");
        QVERIFY(!CommandAction::instance()->openDocumentText(QStringLiteral("/no/file.ov"), &text));
        QCOMPARE(text, QByteArray("unchanged"));
    }

    // Examine Variable (page action 60) asks the data page, found when the
    // action runs, to prompt for a name.
    void examineVariable() {
        PlainPage page;
        QPointer<QAction> action = page.pageAction(OrvikPage::ActionExamineVariable);
        QVERIFY(action);
        QVERIFY(action->shortcut().isEmpty());
        action->trigger(); // no data page yet: nothing happens
        MatrixEditor data;
        registerObject(&data);
        action->trigger();
        QCOMPARE(data.opened, QStringList{QStringLiteral("|prompt")});
    }
};

ORVIK_QT_TEST(OpenSymbolTest)
#include "opensymbol_test.moc"

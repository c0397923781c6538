// The editor base: identifiers at the caret, line moves, the stored
// position, the completion list and its keyword set, and the workers.
#include <QtCore/QSemaphore>
#include <QtWidgets/QApplication>
#include <QtWidgets/QShortcut>
#include <QtCore/QThreadPool>
#include <Qsci/qsciapis.h>

#include <algorithm>
#include <stdexcept>

#include "editor/abstractworker.h"
#include "editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "editorbase/builtinapilist.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// Counts the worker events it receives.
class EventCounter : public QObject {
  public:
    QList<int> types;
    bool event(QEvent* e) override {
        if (e->type() == 2012 || e->type() == 2013) {
            types << e->type();
            return true;
        }
        return QObject::event(e);
    }
};

class BlockingWorker : public AbstractWorker {
  public:
    BlockingWorker(QObject* receiver, QSemaphore* started, QSemaphore* release, bool* destroyed,
                   bool fail = false)
        : AbstractWorker(receiver), m_started(started), m_release(release), m_destroyed(destroyed),
          m_fail(fail) {}
    ~BlockingWorker() override { *m_destroyed = true; }
    void doWork() override {
        m_started->release();
        m_release->acquire();
        if (m_fail) throw std::runtime_error("broken input");
    }

  private:
    QSemaphore* m_started;
    QSemaphore* m_release;
    bool* m_destroyed;
    bool m_fail;
};

} // namespace

class EditorBaseTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
    }

    void wordAt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("members");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("start");
        QTest::newRow("member path") << "y = s.a[1].b;" << 11 << true << "s.a[1].b" << 4;
        QTest::newRow("last part only") << "y = s.a[1].b;" << 11 << false << "b" << 11;
        QTest::newRow("arrow") << "p->x + 1" << 0 << true << "p.x" << 0;
        QTest::newRow("middle of word") << "call myproc(1)" << 7 << false << "myproc" << 5;
        QTest::newRow("on a space") << "a b" << 1 << false << "" << -1;
        QTest::newRow("column past end") << "abc" << 10 << false << "abc" << 0;
        QTest::newRow("hash and underscore") << "#ifdef my_flag" << 3 << false << "#ifdef" << 0;
        QTest::newRow("trailing dot") << "s.t. = 1" << 2 << true << "s.t" << 0;
        QTest::newRow("tab stops") << "a\tbc" << 3 << false << "bc" << 2;
        QTest::newRow("unicode letters")
            << "x = \u00e9t\u00e9 + 1" << 5 << false << "\u00e9t\u00e9" << 4;
        // An operator or bracket at the column is no word, though a word
        // stands beside it.
        QTest::newRow("on an operator") << "y = 1;" << 2 << false << "" << -1;
        QTest::newRow("operator before a word") << "y =b;" << 2 << true << "" << -1;
        QTest::newRow("operator after a word") << "ab+c" << 2 << false << "" << -1;
        QTest::newRow("on a semicolon") << "x;" << 1 << true << "" << -1;
        QTest::newRow("on an arrow's minus") << "p->x" << 1 << true << "" << -1;
        QTest::newRow("on an open bracket") << "a[1]" << 1 << true << "" << -1;
        QTest::newRow("on a close bracket") << "a[1]" << 3 << true << "a[1]" << 0;
    }

    void wordAt() {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(bool, members);
        QFETCH(QString, word);
        QFETCH(int, start);
        int found = -1;
        QCOMPARE(AbstractQsciScintilla::wordAt(text, column, members, &found), word);
        QCOMPARE(found, start);
    }

    void wordAtCursor() {
        AbstractQsciScintilla editor;
        editor.setText(QStringLiteral("y = s.a[1].b\nq = 1 \n\n"));
        editor.setCursorPosition(0, 12); // right after the text
        QCOMPARE(editor.wordAtCursor(true), QStringLiteral("s.a[1].b"));
        QCOMPARE(editor.wordAtCursor(false), QStringLiteral("b"));
        editor.setCursorPosition(1, 2); // after "q ", on "=": the left character is a blank
        QCOMPARE(editor.wordAtCursor(false), QString());
        editor.setCursorPosition(1, 1); // on the blank right after "q"
        QCOMPARE(editor.wordAtCursor(false), QStringLiteral("q"));
        editor.setCursorPosition(2, 0);
        QCOMPARE(editor.wordAtCursor(false), QString());
    }

    // The word at the caret when it names something, in every context a
    // caret can stand in: generated over each column of each line, the
    // expected answer told by what the column holds.
    void identifierAtTheCaret() {
        AbstractQsciScintilla editor;
        editor.setLexer(new QsciLexerORVIK(&editor));
        struct Line {
            QString text;
            // Per column: the word expected with the caret there ("" none).
            QStringList words;
        };
        // A caret at a column stands before that column's character; the
        // word to its left counts when the character there is no word's.
        const QString n;
        const QString y = QStringLiteral("y"), zz = QStringLiteral("zz"), w = QStringLiteral("w"),
                      p = QStringLiteral("print"), x = QStringLiteral("x"),
                      m = QStringLiteral("s.a[1]"), e = QStringLiteral("\u00e9t\u00e9");
        const Line lines[] = {
            // An operator, a number and the statement's end.
            {QStringLiteral("y = 1;"), {y, y, n, n, n, n}},
            {QStringLiteral("zz=12+w;"), {zz, zz, zz, n, n, n, w, w}},
            // A string: its words are text.
            {QStringLiteral("print \"ab cd\";"), {p, p, p, p, p, p, n, n, n, n, n, n, n, n}},
            // A comment.
            {QStringLiteral("x = 2; // note here"),
             {x, x, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
            // A block comment before a member path with an index.
            {QStringLiteral("/* c */ s.a[1]"), {n, n, n, n, n, n, n, n, m, m, m, m, n, n}},
            // Blanks only.
            {QStringLiteral("   "), {n, n, n}},
            // Letters beyond ASCII, and a number with an exponent.
            {QStringLiteral("\u00e9t\u00e9 = 3e5"), {e, e, e, e, n, n, n, n, n}},
        };
        QString text;
        for (const Line& l : lines) text += l.text + "\n";
        editor.setText(text);
        int cases = 0;
        for (int row = 0; row < int(std::size(lines)); ++row) {
            const Line& l = lines[row];
            QCOMPARE(l.words.size(), l.text.size());
            // Every column, and the end of the line.
            for (int col = 0; col <= l.text.size(); ++col) {
                editor.setCursorPosition(row, col);
                const QString want = l.words.value(std::min(col, int(l.text.size()) - 1));
                const QString got = editor.identifierAtCursor(true);
                QVERIFY2(got == want, qPrintable(QStringLiteral("line %1 column %2: \"%3\", "
                                                                "expected \"%4\"")
                                                     .arg(row)
                                                     .arg(col)
                                                     .arg(got, want)));
                // The caret word of F1 and Ctrl+F1 is the same, without
                // the member parts.
                QCOMPARE(editor.wordAtCaret().isEmpty(), want.isEmpty());
                ++cases;
            }
        }
        qInfo("%d caret positions", cases);
    }

    void wordUnderTheMouse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("start");
        QTest::newRow("member with a number index") << "y = s.a[1].b;" << 11 << "s.a[1].b" << 4;
        QTest::newRow("index by a name: the head") << "y = x[i].y;" << 9 << "x" << 4;
        QTest::newRow("plain name") << "q = abc;" << 5 << "abc" << 4;
    }

    void wordUnderTheMouse() {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, word);
        QFETCH(int, start);
        AbstractQsciScintilla editor;
        editor.setText(QStringLiteral("first line\n") + text + QStringLiteral("\r\nlast"));
        editor.resize(400, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const long pos = editor.positionFromLineIndex(1, column);
        const QPoint at(
            int(editor.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 2,
            int(editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 3);
        int line = -1, found = -1, under = -1;
        QCOMPARE(editor.wordAtPoint(at, &line, &found, &under), word);
        QCOMPARE(line, 1);
        QCOMPARE(found, start);
        QCOMPARE(under, column);
    }

    void gotoLineClampsAndStoresNothing() {
        AbstractQsciScintilla editor;
        QStringList lines;
        for (int i = 1; i <= 100; ++i) lines << QStringLiteral("line %1").arg(i);
        editor.setText(lines.join(QLatin1Char('\n')));
        editor.resize(400, 200);
        editor.gotoLine(0);
        QCOMPARE(editor.currentLine(), 0);
        editor.gotoLine(500);
        QCOMPARE(editor.currentLine(), 99);
        editor.gotoLine(50);
        QCOMPARE(editor.currentLine(), 49);
        QCOMPARE(editor.firstVisibleLine(), 49 - editor.linesOnScreen() / 2);
        QVERIFY(editor.lastVisibleLine() >= 49);
    }

    // Ctrl+D and Ctrl+/ in an editor reach the window's shortcuts (the
    // editor page's Debug and block comment), not the component's own
    // bindings of those keys: the text stays as it was.
    void windowShortcutsWinOverTheComponent() {
        QWidget window;
        auto* editor = new AbstractQsciScintilla(&window);
        editor->setText(QStringLiteral("alpha beta"));
        int debug = 0, comment = 0;
        auto* d = new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), &window);
        auto* c = new QShortcut(QKeySequence(QStringLiteral("Ctrl+/")), &window);
        connect(d, &QShortcut::activated, this, [&] { ++debug; });
        connect(c, &QShortcut::activated, this, [&] { ++comment; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        editor->setCursorPosition(0, 3);
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(debug, 1);
        QCOMPARE(comment, 1);
        QCOMPARE(editor->text(), QStringLiteral("alpha beta"));
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(index, 3);
    }

    void clearSelectionKeepsTheCaret() {
        AbstractQsciScintilla editor;
        editor.setText(QStringLiteral("alpha\nbeta gamma\n"));
        editor.setSelection(1, 0, 1, 4); // caret at line 1, index 4
        editor.clearSelection();
        QVERIFY(!editor.hasSelectedText());
        QCOMPARE(editor.currentPosition(), 10);
        QCOMPARE(editor.storedPosition(), 10);
        QCOMPARE(editor.storedLine(), 1);
        QCOMPARE(editor.storedIndex(), 4);
    }

    void completionListAndKeywords() {
        // The built-in list comes from the graphics library's resources; a
        // name is built in whatever its case and argument text.
        QVERIFY(BuiltinApiList::entries().contains(QStringLiteral("abs?1 (x)")));
        QVERIFY(BuiltinApiList::isBuiltin(QStringLiteral("ABS?1")));
        QVERIFY(BuiltinApiList::isBuiltin(QStringLiteral("for i ?3")));
        QVERIFY(!BuiltinApiList::isBuiltin(QStringLiteral("myProc?4 (a, b)")));

        AbstractQsciScintilla editor;
        QStringList none;
        editor.updateApis(none); // no lexer: nothing
        QVERIFY(!editor.lexer());

        auto* lexer = new QsciLexerORVIK(&editor);
        editor.setLexer(lexer);
        QSignalSpy updated(&editor, &AbstractQsciScintilla::keywordsUpdated);
        QStringList entries{"myProc?4 (a, b)", "Zeta?1 (x)", "aConst?2", "struct point?6",
                            "MYPROC?4 (a)"};
        editor.updateApis(entries);
        QCOMPARE(updated.count(), 1);
        // The given entries and the built-in list, sorted.
        QStringList want{"MYPROC?4 (a)", "Zeta?1 (x)", "aConst?2", "myProc?4 (a, b)",
                         "struct point?6"};
        want += BuiltinApiList::entries();
        std::sort(want.begin(), want.end());
        QCOMPARE(entries, want);
        QVERIFY(lexer->apis());
        // The keyword set: names of functions (?1) and procedures (?4), once each.
        // Read back through the lexer's styling of a text.
        editor.setText(QStringLiteral("myproc zeta aconst abs"));
        editor.recolor();
        const auto styleAt = [&](int pos) {
            return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
        };
        QCOMPARE(styleAt(0), int(QsciLexerORVIK::Function));
        QCOMPARE(styleAt(7), int(QsciLexerORVIK::Function));
        QCOMPARE(styleAt(12), int(QsciLexerORVIK::Identifier));
        QCOMPARE(styleAt(19), int(QsciLexerORVIK::Function)); // a built-in function
        // An unchanged list is not prepared again, but keywords are announced.
        QStringList again = entries;
        editor.updateApis(again);
        QCOMPARE(updated.count(), 2);
    }

    void lexerStylesEveryByteOfARange() {
        AbstractQsciScintilla editor;
        auto* lexer = new QsciLexerORVIK(&editor);
        editor.setLexer(lexer);
        editor.setText(QStringLiteral("a = 2.5; // c\n/* x\ny */ \"q\"\n#d"));
        using L = QsciLexerORVIK;
        const QList<QPair<int, int>> runs{
            {L::Identifier, 1}, {L::Default, 1},  {L::Operator, 1}, {L::Default, 1},
            {L::Number, 3},     {L::Operator, 1}, {L::Default, 1},  {L::CommentLine, 4},
            {L::Default, 1},    {L::Comment, 4},  {L::Default, 1},  {L::Comment, 4},
            {L::Default, 1},    {L::String, 3},   {L::Default, 1},  {L::PreProcessor, 2}};
        QList<int> want;
        for (const auto& [style, count] : runs)
            for (int i = 0; i < count; ++i) want << style;
        const auto styles = [&] {
            QList<int> now;
            for (int pos = 0; pos < editor.length(); ++pos)
                now << int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
            return now;
        };
        editor.recolor();
        QCOMPARE(styles(), want);
        // Styling again from inside the block comment carries the comment
        // over from the line before.
        const int third = editor.positionFromLineIndex(2, 1);
        editor.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, third);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, editor.length() - third, 0L);
        lexer->styleText(third, editor.length());
        QCOMPARE(styles(), want);
    }

    // A changed function list restyles the text that is shown at once and
    // leaves the rest to be styled when it is shown; an unchanged list
    // restyles nothing.
    void changedFunctionListsRestyleWhatIsShown() {
        AbstractQsciScintilla editor;
        auto* lexer = new QsciLexerORVIK(&editor);
        editor.setLexer(lexer);
        QString text;
        for (int i = 0; i < 2000; ++i) text += QStringLiteral("x = myproc(%1);\n").arg(i);
        editor.setText(text);
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.recolor();
        using B = QsciScintillaBase;
        const auto styleAt = [&](long pos) {
            return int(editor.SendScintilla(B::SCI_GETSTYLEAT, pos));
        };
        const long near = text.indexOf(QStringLiteral("myproc"));
        const long far = text.lastIndexOf(QStringLiteral("myproc"));
        QCOMPARE(styleAt(near), int(QsciLexerORVIK::Identifier));

        lexer->setUserFunctions({QStringLiteral("myProc")});
        QCOMPARE(styleAt(near), int(QsciLexerORVIK::Function));
        QVERIFY(editor.SendScintilla(B::SCI_GETENDSTYLED) < far);
        editor.recolor();
        QCOMPARE(styleAt(far), int(QsciLexerORVIK::Function));

        // The same lists again (a name in another case is the same name; the
        // order and the blanks of the built-in names do not count).
        lexer->setFunctionNames(QStringLiteral("abs sqrt"));
        editor.SendScintilla(B::SCI_STARTSTYLING, near);
        editor.SendScintilla(B::SCI_SETSTYLING, 6L, long(QsciLexerORVIK::Default));
        lexer->setUserFunctions({QStringLiteral("MYPROC")});
        lexer->setFunctionNames(QStringLiteral("sqrt  abs"));
        QCOMPARE(styleAt(near), int(QsciLexerORVIK::Default));
    }

    void findIndicatorsAreTranslucentBoxes() {
        AbstractQsciScintilla editor;
        const auto get = [&](int message, int indicator) {
            return editor.SendScintilla(message, static_cast<unsigned long>(indicator));
        };
        using B = QsciScintillaBase;
        for (int indicator : {33, 34}) {
            QCOMPARE(get(B::SCI_INDICGETSTYLE, indicator), long(B::INDIC_STRAIGHTBOX));
            QVERIFY(get(B::SCI_INDICGETALPHA, indicator) < 255);
        }
        QCOMPARE(get(B::SCI_INDICGETFORE, 34), 0x0000ffL); // red, in Scintilla's BGR
        QCOMPARE(get(B::SCI_INDICGETFORE, 33), 0L);
        const long alpha = get(B::SCI_INDICGETALPHA, 33);
        editor.applyPreferences();
        // The colour comes from the preferences; the text under the box stays readable.
        QCOMPARE(get(B::SCI_INDICGETALPHA, 33), alpha);
    }

    void preferencesColourTheLexerStyles() {
        using P = PreferencesData;
        const QList<QPair<P::PreferenceProperty, QString>> colours = {
            {P::SrcColorForeground, "#101010"},  {P::SrcColorBackground, "#fafaf0"},
            {P::SrcColorKeywords, "#000080"},    {P::SrcColorFunctions, "#008080"},
            {P::SrcColorComments, "#008000"},    {P::SrcColorNumbers, "#800000"},
            {P::SrcColorOperator, "#404040"},    {P::SrcColorStrings, "#800080"},
            {P::SrcColorPreProcessor, "#808000"}};
        for (const auto& c : colours) P::instance().setValue(c.first, c.second);
        P::instance().setValue(P::SrcColorFunctionsBold, true);
        AbstractQsciScintilla editor;
        auto* lexer = new QsciLexerORVIK(&editor);
        editor.setLexer(lexer);
        editor.applyPreferences();
        const QList<QPair<QList<int>, QString>> styles = {
            {{0, 11}, "#101010"}, {{5}, "#000080"},
            {{16}, "#008080"},    {{1, 28, 2, 3, 15}, "#008000"},
            {{4}, "#800000"},     {{10}, "#404040"},
            {{6}, "#800080"},     {{9}, "#808000"}};
        for (const auto& entry : styles)
            for (int style : entry.first) {
                QCOMPARE(lexer->color(style), QColor(entry.second));
                QCOMPARE(lexer->paper(style), QColor("#fafaf0"));
            }
        // The caret is the complement of the paper: (5, 5, 15), in Scintilla's BGR.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETFORE), 0x0f0505L);
        QCOMPARE(lexer->font(16).weight(), int(QFont::Bold));
        QCOMPARE(lexer->font(5).weight(), int(QFont::Normal));
        editor.setEditorFont(PreferencesData::defaultEditorFont(12));
        QCOMPARE(lexer->font(0).family(), QStringLiteral("Source Code Pro"));
        QCOMPARE(lexer->font(16).weight(), int(QFont::Bold));
    }

    void disposingARunningWorkerDeletesIt() {
        EventCounter receiver;
        QSemaphore started, release;
        bool destroyed = false;
        auto* worker = new BlockingWorker(&receiver, &started, &release, &destroyed);
        QThreadPool::globalInstance()->start(worker);
        started.acquire();
        QVERIFY(worker->isRunning());
        worker->dispose();
        QVERIFY(worker->isCancelled());
        release.release();
        QTRY_VERIFY(destroyed);
        QCOMPARE(receiver.types, QList<int>{2012});
    }

    void failingWorkIsLoggedAndFinishes() {
        auto* receiver = new EventCounter;
        QSemaphore started, release;
        bool destroyed = false;
        auto* worker = new BlockingWorker(receiver, &started, &release, &destroyed, true);
        QTest::ignoreMessage(QtCriticalMsg, "Exception in AbstractWorker::run(): broken input");
        QThreadPool::globalInstance()->start(worker);
        started.acquire();
        release.release();
        QTRY_VERIFY(!worker->isRunning());
        QTRY_COMPARE(receiver->types, (QList<int>{2012, 2013}));
        // The receiver goes first: the worker's later events go nowhere.
        delete receiver;
        worker->dispose();
        QTRY_VERIFY(destroyed);
    }
};

ORVIK_QT_TEST(EditorBaseTest)

#include "editorbase_test.moc"

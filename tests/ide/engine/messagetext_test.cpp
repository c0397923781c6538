// Message texts as rich text, and the wide text prompt.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "common/messagetext.h"
#include "engine/wideinputdialog.h"
#include "qttest.h"

// The prompt tests call a getText that blocks until its dialog closes, so answerNextPrompt has to
// be called first: it only queues the work, which the dialog's own event loop then runs.
class MessageTextTest : public QObject {
    Q_OBJECT

    // Answers the prompt that opens next: reads its size, then types and
    // accepts, or cancels. The size asked for is the dialog's unless its
    // contents need more height: that is the size it may take.
    void answerNextPrompt(QSize* size, int* minimumHeight, const QString& typed, bool accept) {
        // The pointers are captured by value, so the caller's variables must live until the prompt
        // has closed.
        QTimer::singleShot(0, [=, this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // No prompt is up yet: queue the same work again for a later pass.
            if (!dialog) return answerNextPrompt(size, minimumHeight, typed, accept);
            // The size is read on the next pass, after the prompt's own.
            QTimer::singleShot(0, dialog, [=] {
                *size = dialog->size();
                *minimumHeight = dialog->minimumSizeHint().height();
                if (auto* edit = dialog->findChild<QLineEdit*>()) {
                    // Selecting first makes the typed text replace the initial one: "ignored"
                    // takes the place of "x" in the second prompt.
                    edit->selectAll();
                    QTest::keyClicks(edit, typed);
                }
                // Either call ends getText, so the size has to be stored before this.
                accept ? dialog->accept() : dialog->reject();
            });
        });
    }

  private slots:
    void toHtml_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nbsp");
        QTest::addColumn<QString>("html");
        QTest::newRow("angle brackets") << "a < b" << false << "a &lt; b";
        QTest::newRow("non-breaking") << "a < b" << true << "a&nbsp;&lt;&nbsp;b";
        // The trim takes the outer blanks and the newline, so they leave neither &nbsp; nor <br/>
        // behind.
        QTest::newRow("trimmed first") << "  x y \n" << true << "x&nbsp;y";
        QTest::newRow("CR LF is one break") << "one\r\ntwo" << false << "one<br/>two";
        QTest::newRow("every kind of break") << "a\rb\nc\u2028d" << false << "a<br/>b<br/>c<br/>d";
        // The input is plain text, not markup: the "&" of an entity already in it is escaped too.
        QTest::newRow("ampersand escaped")
            << "write &lt; for <" << false << "write &amp;lt; for &lt;";
        QTest::newRow("full stop outside the link")
            << "See https://example.org/a/b." << false
            << "See <a href=\"https://example.org/a/b\">https://example.org/a/b</a>.";
        // The balanced "(y)" belongs to the address, the last parenthesis to the sentence. The
        // href gets no scheme added.
        QTest::newRow("www and parentheses")
            << "(at www.example.com/x_(y))" << false
            << "(at <a href=\"www.example.com/x_(y)\">www.example.com/x_(y)</a>)";
        QTest::newRow("host with path")
            << "see example.co.uk/doc now" << false
            << "see <a href=\"example.co.uk/doc\">example.co.uk/doc</a> now";
        QTest::newRow("bracketed address")
            << "<http://x.org/p>" << false
            << "&lt;<a href=\"http://x.org/p\">http://x.org/p</a>&gt;";
        // Inside the href attribute the quote must be &quot;, or it would end the attribute; in
        // the visible text it stays as it is.
        QTest::newRow("quote inside an address")
            << "http://x.org/a\"b&c=1" << false
            << "<a href=\"http://x.org/a&quot;b&amp;c=1\">http://x.org/a\"b&amp;c=1</a>";
        QTest::newRow("scheme case ignored")
            << "FILE:///tmp/x.ov:3" << false
            << "<a href=\"FILE:///tmp/x.ov:3\">FILE:///tmp/x.ov:3</a>";
        QTest::newRow("no address")
            << "G0008 : Syntax error 'x'" << false << "G0008 : Syntax error 'x'";
    }

    void toHtml() {
        QFETCH(QString, text);
        QFETCH(bool, nbsp);
        QFETCH(QString, html);
        QCOMPARE(plainTextToHtml(text, nbsp), html);
    }

    void bytesAndUtf8() {
        QCOMPARE(plainTextToHtml("a > b", false), QStringLiteral("a &gt; b"));
        // The cast selects the overload for bytes. QCOMPARE takes a null and an empty QString as
        // equal, so this shows only that the result is empty.
        QCOMPARE(plainTextToHtml(static_cast<const char*>(nullptr), false), QString());
        QString s = QStringLiteral("x=");
        // Each two-byte sequence must become one character, and the null pointer after it must add
        // nothing.
        appendUtf8(s, "\xc3\xa9t\xc3\xa9");
        appendUtf8(s, nullptr);
        QCOMPARE(s, QStringLiteral("x=\u00e9t\u00e9"));
    }

    void widePrompt() {
        QSize size;
        int minimum = 0;
        bool ok = false;
        answerNextPrompt(&size, &minimum, QStringLiteral("https://conda.example/chan"), true);
        QCOMPARE(WideInputDialog::getText(nullptr, QStringLiteral("Add Channel"),
                                          QStringLiteral("Enter Channel URL"), -1, -1,
                                          QLineEdit::Normal, QString(), &ok),
                 QStringLiteral("https://conda.example/chan"));
        QVERIFY(ok);
        // Width and height of -1 give the default 500 by 100.
        QCOMPARE(size, QSize(500, qMax(100, minimum)));

        answerNextPrompt(&size, &minimum, QStringLiteral("ignored"), false);
        const QString cancelled = WideInputDialog::getText(
            nullptr, QStringLiteral("t"), QStringLiteral("l"), 700, 0, QLineEdit::Normal, "x", &ok);
        // Cancelling returns neither the initial "x" nor the typed text. ok was still true from
        // the first prompt, so the next check proves it was written.
        QVERIFY(cancelled.isNull());
        QVERIFY(!ok);
        QCOMPARE(size, QSize(700, qMax(100, minimum)));

        // Accepted empty: an empty, not a null, string; no ok pointer.
        answerNextPrompt(&size, &minimum, QString(), true);
        const QString empty =
            WideInputDialog::getText(nullptr, QStringLiteral("t"), QStringLiteral("l"), 0, 240);
        // Without an ok pointer, null against empty is all that tells a cancelled prompt from one
        // accepted empty.
        QVERIFY(!empty.isNull());
        QVERIFY(empty.isEmpty());
        QCOMPARE(size, QSize(500, qMax(240, minimum)));
    }
};

ORVIK_QT_TEST(MessageTextTest)
#include "messagetext_test.moc"

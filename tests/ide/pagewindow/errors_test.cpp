// A page's error output: engine records of every kind rendered as exact
// HTML, the line markers of located records, escaped file names, one
// insertion into the view per flush, and the error dock shown on request.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstring>

#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
// The engine's record header uses the word that Qt defines as a macro.
#undef slots
#include "errors.h"
#define slots Q_SLOTS
#include "pages/errorview.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace {

class ErrorsPage : public OrvikPage {
  public:
    explicit ErrorsPage(MainWindow* window) : OrvikPage(window) {
        setPageName(QStringLiteral("Errors Page"));
    }
    Core::Id pageId() const override { return Core::Id("TestErrors"); }
};

formatted_error record(int number, unsigned kind, const char* text, const QString& file,
                       unsigned line, const char* name = "") {
    formatted_error r{};
    r.number = number;
    r.kind = kind;
    r.line = line;
    qstrncpy(r.text, text, sizeof r.text);
    qstrncpy(r.name, name, sizeof r.name);
    qstrncpy(r.file, QFile::encodeName(file).constData(), sizeof r.file);
    return r;
}

// One folder per process: ctest runs each test function in a process of
// its own, side by side, and each process makes its fixture afresh.
const QString Dir = orvik_qttest::scratchPath(QStringLiteral("errors.")) +
                    QString::number(QCoreApplication::applicationPid());

const QString TableOpen = QStringLiteral(
    "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" style=\"margin-bottom:10px;\"><tr>"
    "<td width=\"24\" style=\"padding: 12px 12px 6px 12px; background-color:#eee; border:1px "
    "solid #ccc; text-align:center; vertical-align:middle; white-space:nowrap;\">");
const QString TextCell = QStringLiteral(
    "</td><td style=\"padding: 12px 12px 6px 12px; background-color:#fff; border:1px solid #ccc; "
    "border-left:0; vertical-align:middle;\">");
const QString ErrorIcon =
    QStringLiteral("<img src=\"qrc:/images/statuserror.png\" style=\"vertical-align:middle;\"/>");
const QString WarningIcon =
    QStringLiteral("<img src=\"qrc:/images/statuswarning.png\" style=\"vertical-align:middle;\"/>");

QString lineLink(const QString& url, int line) {
    return QStringLiteral("<a style=\"cursor: pointer;\" href=\"%1#%2\">line %2</a>")
        .arg(url)
        .arg(line);
}

} // namespace

Q_DECLARE_METATYPE(formatted_error)

class PageErrorsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

  private slots:
    void initTestCase() {
        QDir(Dir).removeRecursively();
        QVERIFY(QDir().mkpath(Dir));
        QFile prog(Dir + "/prog.ov");
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.write("x = 1;\n  y = 2;  \nz = 3;\n");
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
    }
    void cleanupTestCase() {
        m_window.reset();
        QDir(Dir).removeRecursively();
    }

    void recordsAsHtml_data() {
        QTest::addColumn<formatted_error>("error");
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("markerLine"); // -1: no marker
        const QString prog = Dir + "/prog.ov";
        const QString url = "file://" + prog;
        QTest::newRow("error with number, file and line")
            << record(123, 0, "Undefined symbol", prog, 10)
            << TableOpen + ErrorIcon + TextCell +
                   "<b>G0123</b>&nbsp;:&nbsp;Undefined&nbsp;symbol [<i>prog.ov</i>, " +
                   lineLink(url, 10) + "]</td></tr></table><hr>"
            << 9;
        QTest::newRow("warning without number")
            << record(0, 2, "Careful <now>", QString(), 0)
            << TableOpen + WarningIcon + TextCell +
                   "Careful&nbsp;&lt;now&gt;</td></tr></table><br/>"
            << -1;
        // An address is linked as far as it goes: not the full stop or
        // comma after it, nor the blanks and words that follow; "www." and
        // a host with a path count as addresses; a lone carriage return is
        // a line break.
        QTest::newRow("address before a full stop")
            << record(0, 2, "See http://example.com/doc. Then more", QString(), 0)
            << TableOpen + WarningIcon + TextCell +
                   "See&nbsp;<a href=\"http://example.com/doc\">http://example.com/doc</a>."
                   "&nbsp;Then&nbsp;more</td></tr></table><br/>"
            << -1;
        QTest::newRow("www and host addresses")
            << record(0, 2, "at www.example.org/x, or (example.co.uk/doc)", QString(), 0)
            << TableOpen + WarningIcon + TextCell +
                   "at&nbsp;<a href=\"www.example.org/x\">www.example.org/x</a>,&nbsp;or&nbsp;("
                   "<a href=\"example.co.uk/doc\">example.co.uk/doc</a>)</td></tr></table><br/>"
            << -1;
        QTest::newRow("every kind of line break")
            << record(0, 2, "one\rtwo\r\nthree", QString(), 0)
            << TableOpen + WarningIcon + TextCell + "one<br/>two<br/>three</td></tr></table><br/>"
            << -1;
        QTest::newRow("name in quotes")
            << record(5, 0, "Cannot open", QString(), 0, "data file")
            << TableOpen + ErrorIcon + TextCell +
                   "<b>G0005</b>&nbsp;:&nbsp;Cannot&nbsp;open&nbsp;'data&nbsp;file'</td></tr></"
                   "table><hr>"
            << -1;
        QTest::newRow("traceback with its source line")
            << record(0, 1, "proc(x)", prog, 2)
            << "&nbsp;&nbsp;&nbsp;&nbsp;File prog.ov, " + lineLink(url, 2) +
                   ", in <code>proc(x)</code><br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                   "<code>y&nbsp;=&nbsp;2;</code><br/>"
            << -1;
        QTest::newRow("traceback beyond the file's end")
            << record(0, 1, "proc(x)", prog, 9)
            << "&nbsp;&nbsp;&nbsp;&nbsp;File prog.ov, " + lineLink(url, 9) +
                   ", in <code>proc(x)</code><br/>"
            << -1;
        QTest::newRow("traceback of a missing file")
            << record(0, 1, "proc(x)", Dir + "/gone.ov", 2)
            << QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;File gone.ov<br/>") << -1;
        QTest::newRow("active call heading with the file")
            << record(0, 3, "Currently active call: myproc", prog, 0)
            << "<h4>Currently&nbsp;active&nbsp;call:&nbsp;myproc</h4> [<a style=\"cursor: "
               "pointer;\" href=\"" +
                   url + "#0\"><i>prog.ov</i></a>]"
            << -1;
        QTest::newRow("other heading leaves the file out")
            << record(0, 3, "Locals", prog, 4) << QStringLiteral("<h4>Locals</h4>") << -1;
        QTest::newRow("compile log line")
            << record(0, 4, "compiled", QString(), 0) << QStringLiteral("<br/>compiled") << -1;
        QTest::newRow("empty text: only the file part")
            << record(0, 0, "", prog, 3) << " [<i>prog.ov</i>, " + lineLink(url, 3) + "]" << 2;
        // The number is the message's: without a text, and on a traceback
        // line, only the rule after the file part shows that there was one.
        QTest::newRow("empty text with a number: no number")
            << record(31, 0, "", prog, 3) << " [<i>prog.ov</i>, " + lineLink(url, 3) + "]<hr>" << 2;
        QTest::newRow("empty warning with a number, no file: the rule alone")
            << record(7, 2, "", QString(), 0) << QStringLiteral("<hr>") << -1;
        QTest::newRow("traceback with a number: no number")
            << record(12, 1, "proc(x)", Dir + "/gone.ov", 2)
            << QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;File gone.ov<br/><hr>") << -1;
        QTest::newRow("heading with a number")
            << record(3, 3, "Locals", QString(), 0)
            << QStringLiteral("<b>G0003</b>&nbsp;:&nbsp;<h4>Locals</h4><hr>") << -1;
        // Names that would end the attribute or open a tag: the shown name
        // is escaped, the link target fully encoded, a backslash kept as it is.
        QTest::newRow("name with markup")
            << record(0, 0, "", Dir + "/a<b\".ov", 3)
            << " [<i>a&lt;b&quot;.ov</i>, " + lineLink("file://" + Dir + "/a%3Cb%22.ov", 3) + "]"
            << 2;
        QTest::newRow("name with a backslash")
            << record(0, 0, "", Dir + "/back\\slash.ov", 0)
            << " [<a style=\"cursor: pointer;\" href=\"file://" + Dir +
                   "/back%5Cslash.ov#0\"><i>back\\slash.ov</i></a>]"
            << -1;
    }
    void recordsAsHtml() {
        QFETCH(formatted_error, error);
        QFETCH(QString, html);
        QFETCH(int, markerLine);
        ErrorsPage page(m_window.get());
        QSignalSpy markers(&page, &OrvikPage::requestLineMarker);
        page.appendError(error);
        QCOMPARE(page.pendingErrorHtml(), html);
        QCOMPARE(markers.count(), markerLine < 0 ? 0 : 1);
        if (markerLine < 0) return;
        QCOMPARE(markers[0][0].toString(),
                 QDir::toNativeSeparators(QString::fromLocal8Bit(error.file)));
        QCOMPARE(markers[0][2].toInt(), markerLine);
        QCOMPARE(markers[0][3].toInt(), static_cast<int>(error.kind));
    }

    // A character that ends a sentence right after an address stays out of
    // its link, for each such character, in the conversion and (for the ASCII
    // ones, which a record carries in any locale) in a warning record.
    void addressEndsBeforePunctuation_data() {
        QTest::addColumn<QString>("after");
        const QString enders =
            QStringLiteral("`!()[]{};:'\".,<>?\u00ab\u00bb\u201c\u201d\u2018\u2019");
        for (const QChar c : enders) QTest::newRow(QString(c).toUtf8().constData()) << QString(c);
    }
    void addressEndsBeforePunctuation() {
        QFETCH(QString, after);
        QString shown = after;
        shown.replace('<', QStringLiteral("&lt;")).replace('>', QStringLiteral("&gt;"));
        const QString anchor = QStringLiteral("<a href=\"http://x.org/ab\">http://x.org/ab</a>");
        QCOMPARE(OrvikPage::messageToHtml("see http://x.org/ab" + after + " z", true),
                 "see&nbsp;" + anchor + shown + "&nbsp;z");
        if (after.at(0).unicode() > 127) return;
        ErrorsPage page(m_window.get());
        page.appendError(record(0, 2, ("see http://x.org/ab" + after + " z").toLatin1().constData(),
                                QString(), 0));
        QCOMPARE(page.pendingErrorHtml(), TableOpen + WarningIcon + TextCell + "see&nbsp;" +
                                              anchor + shown + "&nbsp;z</td></tr></table><br/>");
    }

    // A backslash in a message (the source text a syntax error quotes) or a
    // file name shows as the one character it is.
    void backslashesShowAsTheyAre() {
        ErrorsPage page(m_window.get());
        page.appendError(record(8, 0, "Syntax error '\\'", Dir + "/a\\b.ov", 0));
        page.flushErrorHtml();
        const QString shown = page.errorView()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("'\\'")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("a\\b.ov")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("\\\\")), qPrintable(shown));
    }

    void markerCarriesTheMessage() {
        ErrorsPage page(m_window.get());
        QSignalSpy markers(&page, &OrvikPage::requestLineMarker);
        page.appendError(record(7, 3, "Currently active call: f", Dir + "/prog.ov", 10));
        QCOMPARE(markers.count(), 1);
        QCOMPARE(markers[0][1].toString(),
                 QStringLiteral("<html><h4>Currently&nbsp;active&nbsp;call:&nbsp;f</h4>"));
        QCOMPARE(markers[0][2].toInt(), 9);
    }

    void oneInsertionPerFlush() {
        ErrorsPage page(m_window.get());
        page.appendError(record(1, 0, "first", QString(), 0));
        page.appendError(record(2, 0, "second", QString(), 0));
        page.appendError(record(0, 4, "third", QString(), 0));
        QVERIFY(page.errorView()->toPlainText().trimmed().isEmpty());
        page.flushErrorHtml();
        QVERIFY(page.pendingErrorHtml().isEmpty());
        const QString shown = page.errorView()->toPlainText();
        QVERIFY2(shown.contains("G0001") && shown.contains("second") && shown.contains("third"),
                 qPrintable(shown));
        // An empty flush leaves the view as it is; the next one appends.
        page.flushErrorHtml();
        QCOMPARE(page.errorView()->toPlainText(), shown);
        page.appendError(record(0, 4, "fourth", QString(), 0));
        page.flushErrorHtml();
        QVERIFY(page.errorView()->toPlainText().contains("fourth"));
        QVERIFY(page.errorView()->toPlainText().contains("second"));
        page.clearErrorView();
        QVERIFY(!page.errorView()->toPlainText().contains("second"));
    }

    void dockShownOnRequest() {
        ErrorsPage page(m_window.get());
        page.show();
        page.errorDock()->hide();
        CommandAction* bridge = CommandAction::instance();
        bridge->clearFlags(CommandAction::FlagErrorPosted | CommandAction::FlagMessagePosted);
        // The main window's request shows the dock only once a record came.
        page.errorBtnToggled(true, false);
        QVERIFY(!page.errorDock()->isVisible());
        QVERIFY(page.errorButton()->isChecked());
        for (int flag :
             {int(CommandAction::FlagErrorPosted), int(CommandAction::FlagMessagePosted)}) {
            page.errorDock()->hide();
            bridge->setFlags(flag);
            page.errorBtnToggled(true, false);
            QVERIFY(page.errorDock()->isVisible());
            bridge->clearFlags(flag);
        }
        page.errorBtnToggled(false, false);
        QVERIFY(!page.errorDock()->isVisible());
        QVERIFY(!page.errorDock()->wantVisible());
        // The user's toggle is remembered.
        page.errorButton()->click();
        QVERIFY(page.errorDock()->isVisible());
        QVERIFY(page.errorDock()->wantVisible());
    }
};

ORVIK_QT_TEST(PageErrorsTest)
#include "errors_test.moc"

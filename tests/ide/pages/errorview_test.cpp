// The error view: its entries and their documents, its links, its keys and
// its zoom.
#include <QtCore/QPointer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtGui/QTextDocument>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "pages/errorlistmodel.h"
#include "pages/errorview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

// Receives the links that the desktop services hand to a scheme's handler.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> urls;

  public slots:
    void handle(const QUrl& url) { urls << url; }
};

// Shows `view` holding one link, in its second entry, and clicks it with
// the mouse.
void clickLink(ErrorView& view, const QString& href) {
    view.appendErrorHtml(QStringLiteral("<b>G0025</b> before"));
    view.appendErrorHtml(QStringLiteral("<a href=\"%1\">link text</a>").arg(href));
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint inside = view.cursorRect(1, 3).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
}

} // namespace

class ErrorViewTest : public QObject {
    Q_OBJECT

  private slots:
    void documentCarriesTheSheetAndTheFonts() {
        const QString html = ErrorView::documentHtml(QStringLiteral("<p>BODY</p>"));
        QVERIFY(html.startsWith(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style type=\"text/css\">\n/* "
            "Adapted from Bootstrap 3.3 and modified into a table for QTextBrowser Support */\n")));
        const QString fonts =
            QStringLiteral("body { margin: 10px; font-family: %1; }pre, code { font-family: %2; "
                           "}</style></head><body><p>BODY</p></body></html>")
                .arg(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                     QStringLiteral("Source Code Pro"));
        QVERIFY2(html.endsWith(fonts), qPrintable(html));
        // The separator rule is there, but only inside a comment.
        const int hr = html.indexOf(QStringLiteral("hr {"));
        QVERIFY(hr > 0);
        QCOMPARE(html.lastIndexOf(QStringLiteral("/*"), hr), hr - 3);
        for (const char* group :
             {"Links", "Code Formatting", "Text Formatting", "Separators", "Tables"})
            QVERIFY(html.contains(QStringLiteral("/* %1 */").arg(QLatin1String(group))));
    }

    void entriesComeInOneInsertionPerFlush() {
        ErrorView view;
        ErrorListModel* model = view.errorModel();
        QCOMPARE(model->rowCount(), 0);
        view.appendErrorHtml(QStringLiteral("<a href=\"file:///a.src#3\">first</a>"));
        view.appendErrorHtml(QStringLiteral("<b>second</b>&nbsp;entry"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(view.toPlainText(), QStringLiteral("first\nsecond entry\n"));
        // Every entry is laid out in the one template: its sheet styles the
        // link of the first entry and the bold text of the second alike.
        QTextCursor link(view.entryDocument(0));
        link.setPosition(2);
        QCOMPARE(link.charFormat().foreground().color(), QColor(QStringLiteral("#337ab7")));
        QTextCursor bold(view.entryDocument(1));
        bold.setPosition(3);
        QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(view.entryDocument(1)->toHtml().count(QStringLiteral("<body")), 1);

        // The entries of one flush arrive in one insertion; an empty one
        // is no entry.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        view.appendErrorEntries({QStringLiteral("third"), QString(), QStringLiteral("fourth")});
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->entryHtml(3), QStringLiteral("fourth"));
        view.appendErrorEntries({});
        QCOMPARE(inserted.count(), 1);

        view.clearErrors();
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(view.toPlainText().isEmpty());
        view.appendErrorHtml(QStringLiteral("again"));
        QCOMPARE(view.toPlainText(), QStringLiteral("again\n"));
        // The view asks for the height of its entries, within a bound:
        // one short entry less than many, many no more than the bound.
        view.resize(600, 300);
        const int one = view.sizeHint().height();
        QVERIFY2(one >= view.fontMetrics().height() && one < 100, qPrintable(QString::number(one)));
        QStringList many;
        for (int i = 0; i < 40; ++i) many << QStringLiteral("line %1").arg(i);
        view.appendErrorEntries(many);
        const int most = view.sizeHint().height();
        QVERIFY2(most > one && most <= 200 + 2 * view.frameWidth(),
                 qPrintable(QString::number(most)));
        QCOMPARE(view.sizeHint().width(), 600);
    }

    // The laid-out documents are the view's: a clearing, a change of the
    // font and the view's end destroy them, their layouts with them (a
    // document only freed, not destroyed, would leave both allocated).
    void entryDocumentsGoWithTheView() {
        auto* view = new ErrorView;
        view->appendErrorEntries({QStringLiteral("<b>one</b>"), QStringLiteral("two")});
        const auto laidOut = [view] {
            QList<QPointer<QObject>> objects;
            for (int row = 0; row < 2; ++row) {
                QTextDocument* document = view->entryDocument(row);
                objects << document << document->documentLayout();
            }
            return objects;
        };
        const auto live = [](const QList<QPointer<QObject>>& objects) {
            return std::count_if(objects.begin(), objects.end(),
                                 [](const QPointer<QObject>& object) { return !object.isNull(); });
        };
        QList<QPointer<QObject>> documents = laidOut();
        QCOMPARE(live(documents), 4);
        view->clearErrors();
        QCOMPARE(live(documents), 0);
        view->appendErrorEntries({QStringLiteral("<b>one</b>"), QStringLiteral("two")});
        documents = laidOut();
        view->zoomIn();
        QCOMPARE(live(documents), 0);
        documents = laidOut();
        QCOMPARE(live(documents), 4);
        delete view;
        QCOMPARE(live(documents), 0);
    }

    // An entry is as wide as the view and as tall as its text there: a
    // message longer than the view wraps (its blanks are non-breaking), and
    // a narrower view makes it taller.
    void entriesWrapInTheViewsWidth() {
        ErrorView view;
        const QString words = QStringLiteral("Undefined&nbsp;symbol&nbsp;").repeated(30);
        view.appendErrorHtml(QStringLiteral("short"));
        view.appendErrorHtml(words);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int shortHeight = view.visualRect(view.errorModel()->index(0)).height();
        const QRect wide = view.visualRect(view.errorModel()->index(1));
        QCOMPARE(wide.width(), view.viewport()->width());
        QVERIFY2(wide.height() > 2 * shortHeight, qPrintable(QString::number(wide.height())));
        QCOMPARE(view.entryDocument(1)->textWidth(), qreal(view.viewport()->width()));
        view.resize(300, 300);
        QTRY_VERIFY(view.visualRect(view.errorModel()->index(1)).height() > wide.height());
    }

    void fileLinksOpenAtTheirLine_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("line");
        QTest::newRow("line") << "file:///home/u/my%20prog.src#12"
                              << "/home/u/my prog.src" << 12;
        QTest::newRow("no fragment") << "file:///tmp/a.src"
                                     << "/tmp/a.src" << 0;
        QTest::newRow("not a number") << "file:///tmp/a.src#top"
                                      << "/tmp/a.src" << 0;
        QTest::newRow("decoded") << "file:///tmp/%C3%A9t%C3%A9.g#7"
                                 << "/tmp/\u00e9t\u00e9.g" << 7;
    }

    void fileLinksOpenAtTheirLine() {
        QFETCH(QString, href);
        QFETCH(QString, path);
        QFETCH(int, line);
        ErrorView view;
        QSignalSpy opened(&view, &ErrorView::openFile);
        clickLink(view, href);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), path);
        QCOMPARE(opened.at(0).at(1).toInt(), line);
    }

    void onlyWebAndMailLinksGoToTheDesktop_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("handed");
        QTest::newRow("http") << "http" << true;
        QTest::newRow("https") << "https" << true;
        QTest::newRow("mailto") << "mailto" << true;
        QTest::newRow("custom") << "orvikrun" << false;
    }

    void onlyWebAndMailLinksGoToTheDesktop() {
        QFETCH(QString, scheme);
        QFETCH(bool, handed);
        UrlCatcher catcher;
        // Handlers are registered by lower-case scheme.
        QDesktopServices::setUrlHandler(scheme.toLower(), &catcher, "handle");
        ErrorView view;
        QSignalSpy opened(&view, &ErrorView::openFile);
        clickLink(view, scheme + QStringLiteral(":example.org/x"));
        QDesktopServices::unsetUrlHandler(scheme.toLower());
        QCOMPARE(catcher.urls.size(), handed ? 1 : 0);
        QCOMPARE(opened.count(), 0);
    }

    void copyNeedsExactlyCtrl() {
        ErrorView view;
        view.appendErrorHtml(QStringLiteral("error&nbsp;<b>text</b>"));
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier); // no selection: nothing copied
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        view.selectAll();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("error text"));
        // Several entries: their texts in list order, one line each.
        view.appendErrorHtml(QStringLiteral("<i>second</i>"));
        view.selectAll();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("error text\nsecond"));
    }

    void escapeAsksToHide() {
        ErrorView view;
        QSignalSpy escaped(&view, &ErrorView::escapePressed);
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(escaped.count(), 1);
    }

    void zoomStepsOnePointAndResets() {
        ErrorView view;
        const double base = view.font().pointSizeF();
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view.font().pointSizeF(), base + 2);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.font().pointSizeF(), base + 1);
        // With Shift as well the keys are no zoom keys.
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.font().pointSizeF(), base + 1);
        QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.font().pointSizeF(), base);
    }
};

ORVIK_QT_TEST(ErrorViewTest)

#include "errorview_test.moc"

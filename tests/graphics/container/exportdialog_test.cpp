// The export settings dialog, the print preview dialog and the line edit
// that restores its last accepted text: the values the dialogs start from,
// the refusals that keep them open, the unit switching the resolution edit,
// and cancelling.
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "canvasbase/graphsettingsfield.h"
#include "canvas/lineedit.h"
#include "container/ovprintpreviewdialog.h"
#include "canvas/ovunitgraphicsview.h"
#include "graph_records.h"
#include "qttest.h"

namespace {

// The controls of either dialog, found by what they show.
struct Controls {
    // A control the dialog lacks stays null. The dialog owns the widgets, so a Controls must not
    // be used after its dialog is gone.
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QLineEdit* dpi = nullptr;
    QComboBox* unit = nullptr;
    QCheckBox* keepAspect = nullptr;
    QCheckBox* fitPage = nullptr;
    QPushButton* next = nullptr;
    // Looks the controls up once, when constructed. The pointers stay good through later openings
    // of the same dialog, while texts and states have to be read afresh each time.
    explicit Controls(QDialog* d) {
        // The edits follow their labels: width, height, then resolution.
        const QList<QLineEdit*> edits =
            d->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        // value() gives null for an index past the end, where operator[] would assert. Searching
        // direct children only keeps out any line edit that is nested inside another widget.
        width = edits.value(0);
        height = edits.value(1);
        dpi = edits.value(2);
        unit = d->findChild<QComboBox*>();
        // Only "Keep Aspect Ratio" is recognised by its text. A box with any other text lands in
        // fitPage, and the last one found wins, so a further check box in a dialog needs a case of
        // its own here.
        for (QCheckBox* box : d->findChildren<QCheckBox*>())
            (box->text() == "Keep Aspect Ratio" ? keepAspect : fitPage) = box;
        // Found by its default flag rather than its text, because the export dialog's button reads
        // "&Export" or "&Next" depending on the mode.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isDefault()) next = b;
    }
};

// Runs `inside` once the dialog is open, then closes it when still open;
// the dialog's result.
int whileOpen(QDialog* dialog, const std::function<int()>& open,
              const std::function<void()>& inside) {
    // Queued before open() is called, since open() blocks in the dialog's event loop and the timer
    // can fire only there. With the dialog as context, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, dialog, [=] {
        inside();
        // A dialog that `inside` already accepted or cancelled is hidden by now, so its own result
        // is kept. Rejected is therefore also what a test gets when a refusal left the dialog
        // open.
        if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    });
    return open();
}

// Presses the default button; the text of the message box it raised, which
// is closed, or empty.
QString pressExpectingMessage(QPushButton* button) {
    // Filled from the timer as title and text joined by a bar, for example "ORVIK 26.1|DPI has
    // invalid value".
    QString message;
    // Has to be queued before the click: a modal message box runs its own event loop inside
    // click(), and nothing after that call executes until the box is closed. The cast leaves any
    // other active modal widget, such as the dialog itself, alone.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    button->click();
    return message;
}

// A graph with a single surface curve that has no data, just enough to be added to a container.
// The graph points at the curve beside it, so a copied Picture would still refer to the original's
// curve.
struct Picture {
    qwtGraph graph{};
    qwtCurve curve{};
    Picture() {
        curve.graphType = GRAPH_SURFACE_2D;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutWidth = graph.layoutHeight = 1;
    }
};

} // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void layoutAndTexts() {
        GraphicsContainer c;
        c.resize(800, 600);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        QVERIFY(d);
        QCOMPARE(d->parentWidget(), &c);
        QCOMPARE(d->windowTitle(), QString("Export Settings"));
        // The comparison checks the order of the labels as well as their texts, and Controls
        // relies on the same order when it numbers the edits.
        QStringList labels;
        for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
        QCOMPARE(labels, QStringList({"Width: ", "Height: ", "DPI: "}));
        const Controls k(d);
        // Read before the first exec(), so these are the values the dialog holds without ever
        // having been opened.
        QCOMPARE(k.dpi->text(), QString("96"));
        QVERIFY(k.keepAspect->isChecked() && !k.fitPage->isChecked());
        // The order of the entries matters beyond their look: the tests below pass
        // OVUnitGraphicsView's unit values straight to setCurrentIndex().
        QCOMPARE(k.unit->count(), 3);
        QCOMPARE(k.unit->itemText(0), QString("pixels"));
        QCOMPARE(k.unit->itemText(1), QString("millimeters"));
        QCOMPARE(k.unit->itemText(2), QString("inches"));
        QStringList buttons;
        // Kept as a pointer, not as a text, because the same button is read again in both modes
        // below.
        QPushButton* byDefault = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            buttons << b->text();
            if (b->isDefault()) byDefault = b;
        }
        QCOMPARE(buttons, QStringList({"&Cancel", "&Export"}));
        QVERIFY(byDefault && byDefault->text() == "&Export");

        // The preview takes the container's size; print mode offers the
        // page and goes on with "&Next".
        QString width, height, next;
        bool fitShown = true, dpiEnabled = true;
        QSize size;
        // Values are copied out and checked after the dialog has closed. A failing QCOMPARE or
        // QVERIFY only returns from the function it stands in, so inside the lambda it would not
        // end the test.
        whileOpen(
            d, [&] { return d->exec(true); },
            [&] {
                width = k.width->text();
                height = k.height->text();
                next = byDefault->text();
                // isVisible() is true only while the dialog itself is on screen, so this cannot be
                // read after exec() returns.
                fitShown = k.fitPage->isVisible();
                dpiEnabled = k.dpi->isEnabled();
                size = d->size();
            });
        QCOMPARE(width, QString("800.00"));
        QCOMPARE(height, QString("600.00"));
        QCOMPARE(next, QString("&Next"));
        QVERIFY(fitShown);
        // Pixels: the resolution does not change the size.
        QVERIFY(!dpiEnabled);
        // 900 x 600, or wider where the row of controls needs it.
        QCOMPARE(size, QSize(900, 600).expandedTo(d->minimumSizeHint()));
        // The same dialog opened again in the other mode: the button text and the page check box
        // must follow the argument of each exec(), not stay as print mode left them.
        whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                next = byDefault->text();
                fitShown = k.fitPage->isVisible();
            });
        QCOMPARE(next, QString("&Export"));
        QVERIFY(!fitShown);
    }

    // Each refused row has one bad value beside two good ones, so the message can name only that
    // field. An empty message marks a row that must be accepted.
    void refusals_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("message");
        QTest::newRow("width 0.5") << "0.5"
                                   << "10"
                                   << "96"
                                   << "Width has invalid value";
        // A validator restricts typing, not setText(), so a text like this does reach the check
        // behind the button.
        QTest::newRow("width text") << "wide"
                                    << "10"
                                    << "96"
                                    << "Width has invalid value";
        QTest::newRow("height -3") << "10"
                                   << "-3"
                                   << "96"
                                   << "Height has invalid value";
        QTest::newRow("dpi 72.5") << "10"
                                  << "10"
                                  << "72.5"
                                  << "DPI has invalid value";
        QTest::newRow("dpi 0") << "10"
                               << "10"
                               << "0"
                               << "DPI has invalid value";
        // A fractional width passes where a fractional resolution, as in the 72.5 row, does not.
        QTest::newRow("width 1.5, dpi 300") << "1.5"
                                            << "2"
                                            << "300"
                                            << "";
    }
    void refusals() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, dpi);
        QFETCH(QString, message);
        GraphicsContainer c;
        c.resize(400, 300);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        const Controls k(d);
        QString shown;
        bool stayedOpen = false;
        // Accepted comes from the button itself; Rejected comes from whileOpen(), which closes the
        // dialog the refusal left open.
        const int result = whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                // In millimetres, where the resolution can be edited.
                k.unit->setCurrentIndex(OVUnitGraphicsView::Millimeters);
                // Set after the unit, because switching the unit converts the size shown and would
                // overwrite these texts. No editingFinished is emitted, so the texts reach the
                // button just as they were set.
                k.width->setText(width);
                k.height->setText(height);
                k.dpi->setText(dpi);
                shown = pressExpectingMessage(k.next);
                // Read before `inside` returns, since whileOpen() closes the dialog right after
                // it.
                stayedOpen = d->isVisible();
            });
        if (message.isEmpty()) {
            QCOMPARE(shown, QString());
            QCOMPARE(result, int(QDialog::Accepted));
        } else {
            QCOMPARE(shown, "ORVIK 26.1|" + message);
            QVERIFY(stayedOpen);
            QCOMPARE(result, int(QDialog::Rejected));
        }
    }

    // In pixels the resolution cannot be edited: a resolution that is not
    // whole (a screen's) does not stop the export; in millimetres it does.
    void resolutionOfTheScreen() {
        GraphicsContainer c;
        c.resize(400, 300);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        const Controls k(d);
        QString shown, inPixels, inMillimetres;
        const int result = whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                // Goes through the view rather than the edit, which is how a resolution that is
                // not whole gets into the field without being typed.
                d->previewView()->applySetting(GraphSettings::SceneDPI, 100.049);
                shown = k.dpi->text();
                k.unit->setCurrentIndex(OVUnitGraphicsView::Millimeters);
                // The refused press comes first because it leaves the dialog open. The accepted
                // one in pixels closes it, so nothing could be pressed afterwards.
                inMillimetres = pressExpectingMessage(k.next);
                k.unit->setCurrentIndex(OVUnitGraphicsView::Pixels);
                inPixels = pressExpectingMessage(k.next);
            });
        QCOMPARE(shown, QString("100.049"));
        QCOMPARE(inMillimetres, QString("ORVIK 26.1|DPI has invalid value"));
        QCOMPARE(inPixels, QString());
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // Units reach the preview view and back; pixels leave the resolution
    // out.
    void unitsAndResolution() {
        GraphicsContainer c;
        c.resize(480, 360);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        const Controls k(d);
        // Each flag starts as the opposite of what is expected, so the test fails if the lambda
        // never runs.
        bool dpiInMillimetres = false, dpiInPixels = true;
        QString widthInMillimetres;
        whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                // setText() does not emit editingFinished, which Qt sends on Return or on loss of
                // focus, so it is emitted by hand. At 96 dpi the 480 pixels are 480 / 96 = 5
                // inches, and 5 x 25.4 = 127 mm.
                k.dpi->setText("96");
                emit k.dpi->editingFinished();
                k.unit->setCurrentIndex(OVUnitGraphicsView::Millimeters);
                dpiInMillimetres = k.dpi->isEnabled();
                widthInMillimetres = k.width->text();
                k.unit->setCurrentIndex(OVUnitGraphicsView::Pixels);
                dpiInPixels = k.dpi->isEnabled();
            });
        QVERIFY(dpiInMillimetres);
        QVERIFY(!dpiInPixels);
        // 480 px at 96 dpi: 127 mm.
        QCOMPARE(widthInMillimetres, QString("127.00"));
        QCOMPARE(d->previewView()->unit(), OVUnitGraphicsView::Pixels);
    }

    // Cancelling shows the old width at the next opening; the values stay
    // from one opening to the next until a graph is added, which starts
    // again from the container's size.
    void cancelAndReopen() {
        GraphicsContainer c;
        c.resize(600, 400);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        const Controls k(d);
        QString widthOnReopening, heightAfterTyping;
        whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                // The container is 600 x 400, so a width of 300 with the ratio kept gives a height
                // of 300 x 400 / 600 = 200.
                k.width->setText("300");
                emit k.width->editingFinished();
                heightAfterTyping = k.height->text();
                // The first button is "&Cancel", as layoutAndTexts() checks. The click hides the
                // dialog, so whileOpen() finds nothing left to close.
                QTest::mouseClick(d->findChildren<QPushButton*>().value(0), Qt::LeftButton);
            });
        // The aspect ratio was kept while the width changed.
        QCOMPARE(heightAfterTyping, QString("200.00"));
        whileOpen(
            d, [&] { return d->exec(false); }, [&] { widthOnReopening = k.width->text(); });
        QCOMPARE(widthOnReopening, QString("600.00"));

        // Accepted values stay for the next opening.
        whileOpen(
            d, [&] { return d->exec(false); },
            [&] {
                k.width->setText("450");
                emit k.width->editingFinished();
                k.next->click();
            });
        // The opening before this one was accepted at 450. This one only reads the width and is
        // then rejected by whileOpen().
        whileOpen(
            d, [&] { return d->exec(false); }, [&] { widthOnReopening = k.width->text(); });
        QCOMPARE(widthOnReopening, QString("450.00"));
        Picture picture;
        // Adding the graph is what discards the accepted 450; the next opening shows the
        // container's 600 again.
        QVERIFY(c.addGraph(&picture.graph));
        whileOpen(
            d, [&] { return d->exec(false); }, [&] { widthOnReopening = k.width->text(); });
        QCOMPARE(widthOnReopening, QString("600.00"));
    }

    // Fitting the printer page frees the canvas size and disables the size
    // controls and the preview.
    void fitPrinterPage() {
        GraphicsContainer c;
        c.resize(600, 400);
        c.create2DView();
        GraphExportDialog* d = c.exportDialog();
        const Controls k(d);
        bool sizeEnabled = true, fixed = true, fixedAgain = false;
        whileOpen(
            d, [&] { return d->exec(true); },
            [&] {
                // Needs exec(true), since the page check box is shown in print mode only.
                k.fitPage->setChecked(true);
                // Joined with "or", so a single control left enabled is enough to fail the test.
                sizeEnabled = k.width->isEnabled() || k.height->isEnabled() ||
                              k.unit->isEnabled() || d->previewView()->isEnabled();
                fixed = d->previewView()->fixedScene();
                k.fitPage->setChecked(false);
                fixedAgain = d->previewView()->fixedScene();
            });
        QVERIFY(!sizeEnabled);
        QVERIFY(!fixed);
        QVERIFY(fixedAgain);
    }

    void printPreviewDialog() {
        GraphicsContainer c;
        c.resize(500, 250);
        c.create2DView();
        QPrinter printer;
        // Declared after its parent container and therefore destroyed before it. The other way
        // round, the container would try to delete a dialog that lives on the stack.
        OVPrintPreviewDialog d(&c, &printer);
        QCOMPARE(d.windowTitle(), QString("Print Preview"));
        QCOMPARE(d.parentWidget(), &c);
        // The dialog has no push button directly of its own, which is why this test calls accept()
        // instead of pressing k.next.
        QVERIFY(d.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        int painted = 0;
        // Connected before exec(), because the requests arrive while the dialog is open. Only
        // requests carrying the printer given to the constructor are counted.
        connect(&d, &OVPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
            if (p == &printer) ++painted;
        });
        const Controls k(&d);
        QString width, height, refusal;
        bool dpiEnabled = false;
        whileOpen(
            &d, [&] { return d.exec(); },
            [&] {
                width = k.width->text();
                height = k.height->text();
                k.unit->setCurrentIndex(OVUnitGraphicsView::Pixels);
                dpiEnabled = k.dpi->isEnabled();
                k.width->setText("0.9");
                // Queued before accept() for the same reason as in pressExpectingMessage(): the
                // message box blocks inside that call.
                QTimer::singleShot(0, [&] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        refusal = box->text();
                        box->accept();
                    }
                });
                // The refusal keeps the dialog open, so whileOpen() closes it afterwards.
                d.accept();
            });
        QCOMPARE(width, QString("500.00"));
        QCOMPARE(height, QString("250.00"));
        // Unlike the export dialog, the resolution stays editable.
        QVERIFY(dpiEnabled);
        QCOMPARE(refusal, QString("Width has invalid value"));
        // The preview widget's requests reach the dialog's signal.
        QVERIFY(painted > 0);
    }

    // Left with a text its validator does not accept, the edit shows its
    // last accepted text again; an accepted one stays.
    void lineEditRestoresLastAcceptedText() {
        QWidget window;
        auto* edit = new LineEdit(&window);
        // Exists only to take the focus away, which is what makes the first edit check its text.
        auto* other = new QLineEdit(&window);
        // With the range 10 to 99, a lone "5" is intermediate: it may be typed, as it could still
        // become 50, but it is not acceptable as it stands.
        edit->setValidator(new QIntValidator(10, 99, edit));
        // An acceptable text set by the program counts as accepted too; it is the one restored
        // below.
        edit->setText("12");
        window.show();
        // A widget gets the keyboard focus only in an active window, so the focus steps have to
        // wait for the window to appear.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // With everything selected, the keys typed next replace the old text instead of adding to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, "5");
        // Nothing is corrected during typing; the old text returns only when the focus leaves.
        QCOMPARE(edit->text(), QString("5"));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->text(), QString("12"));

        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, "47");
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->text(), QString("47"));
        // Return takes the text as accepted too.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, "33");
        QTest::keyClick(edit, Qt::Key_Return);
        // Intermediate again, like the "5" above. Getting 33 back rather than 47 shows that Return
        // recorded the text while the edit still had the focus.
        edit->setText("3");
        // setText() clears the modified flag, so it is set by hand to make the text look typed.
        edit->setModified(true);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->text(), QString("33"));
    }
};

ORVIK_QT_TEST(ExportDialogTest)
#include "exportdialog_test.moc"

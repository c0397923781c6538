// The small widgets, the fading indicator's replacement rules and the
// picture-file names for high-resolution screens.
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>

#include "framework/utils/fadingindicator.h"
#include "framework/utils/fadingindicator_p.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/widgets.h"
#include "qttest.h"

using Utils::Internal::FadingIndicatorPrivate;

// The tests with windows wait until the window is exposed before they send events or read
// positions, because header modes and geometry settle on show. The checks of fading indicators
// then run without handling events, so they see the state right after the calls.
class WidgetsTest : public QObject {
    Q_OBJECT

  private slots:
    void clickLabel() {
        QWidget window;
        auto* label = new Utils::FixedSizeClickLabel(&window);
        // The second text is the longest one expected. It sets the size hint, so the label keeps
        // its size while the shown text changes.
        label->setText("1", "Line: 99999, Col: 999");
        QCOMPARE(label->sizeHint(),
                 label->fontMetrics().boundingRect("Line: 99999, Col: 999").size());
        QCOMPARE(label->property("maxText").toString(), QString("Line: 99999, Col: 999"));
        // Gives the label a known area: (2, 2) is inside it and (-5, -5) outside.
        label->resize(label->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(label, &Utils::FixedSizeClickLabel::clicked);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(clicks.count(), 1);
        // A press that is released outside the label and a click with the right button both leave
        // the count at 1.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
        QTest::mouseClick(label, Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(clicks.count(), 1);
    }

    void returnActivates() {
        Utils::ListWidget list;
        QCOMPARE(list.metaObject()->className(), "Utils::ListWidget");
        list.addItem("a");
        // Items of a list widget aren't editable by default, and editItem() would then open no
        // editor.
        list.item(0)->setFlags(list.item(0)->flags() | Qt::ItemIsEditable);
        list.setCurrentRow(0);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy activated(&list, &QAbstractItemView::activated);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        list.editItem(list.item(0));
        // While an editor is open, Return belongs to the editing and must not activate the item as
        // well.
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
    }

    void headerStretcher() {
        Utils::TreeWidget tree;
        tree.setColumnCount(3);
        // The constructor sets the layout for a hidden header: the chosen column stretches and the
        // others fit their contents.
        auto* stretcher = new Utils::HeaderViewStretcher(tree.header(), 1);
        QCOMPARE(tree.header()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(tree.header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Showing the header hands the column back to the user to resize; applyHiddenLayout() puts
        // the stretching back.
        QCOMPARE(tree.header()->sectionResizeMode(1), QHeaderView::Interactive);
        stretcher->applyHiddenLayout();
        QCOMPARE(tree.header()->sectionResizeMode(1), QHeaderView::Stretch);
    }

    void fadingIndicatorsReplaceTheirOwnKind() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The picture doesn't exist, but the indicator is still made and counts as one of its
        // kind.
        Utils::FadingIndicator::showPixmap(&window, "missing.png");
        Utils::FadingIndicator::showText(&window, "One", Utils::FadingIndicator::SmallText);
        Utils::FadingIndicator::showText(&window, "Two", Utils::FadingIndicator::LargeText);
        const auto shown = window.findChildren<FadingIndicatorPrivate*>();
        // One for the picture and one for text, since Two replaced One and left the picture alone.
        // No events run in between, so One must be deleted at once: an object waiting for
        // deleteLater() would still be found.
        QCOMPARE(shown.size(), 2);
        FadingIndicatorPrivate* text = nullptr;
        // The picture's indicator hides its label, which is how the two are told apart.
        for (FadingIndicatorPrivate* f : shown)
            if (f->label()->isVisibleTo(f)) text = f;
        QVERIFY(text);
        QCOMPARE(text->label()->text(), QString("Two"));
        QCOMPARE(text->label()->font().pixelSize(), 45);
        QCOMPARE(text->effect()->opacity(), 0.999);
        // Both are in the window's coordinates; for 400 by 300 the centre is (199, 149).
        QCOMPARE(text->geometry().center(), window.rect().center());
        // The text takes the palette's window colour, the reverse of ordinary text.
        QCOMPARE(text->label()->palette().color(QPalette::WindowText),
                 text->palette().color(QPalette::Window));
    }

    void indicatorGoesWithItsParent() {
        // On the heap, because the test deletes it while the indicator is still showing.
        auto* window = new QWidget;
        window->show();
        Utils::FadingIndicator::showText(window, "Gone", Utils::FadingIndicator::SmallText);
        QPointer<FadingIndicatorPrivate> indicator = window->findChild<FadingIndicatorPrivate*>();
        QVERIFY(indicator);
        delete window;
        QVERIFY(!indicator);
        // A new text after that makes a new indicator without touching the old.
        QWidget other;
        Utils::FadingIndicator::showText(&other, "New");
        QCOMPARE(other.findChildren<FadingIndicatorPrivate*>().size(), 1);
    }

    void fakeToolTip() {
        // Has to be on the heap: closing deletes it, so the pointer isn't used after close().
        auto* tip = new Utils::FakeToolTip;
        QVERIFY(tip->windowFlags() & Qt::ToolTip);
        QVERIFY(tip->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(tip->focusPolicy(), Qt::NoFocus);
        tip->resize(50, 20);
        tip->show();
        QVERIFY(tip->mask().isEmpty());
        QPointer<Utils::FakeToolTip> guard = tip;
        tip->close();
        // The deletion waits for the event loop, which this check keeps running.
        QTRY_VERIFY(!guard);
    }

    void imageFiles() {
        QCOMPARE(StyleHelper::imageFileForResolution(":/a/b/icon.png", 1),
                 QString(":/a/b/icon.png"));
        // The mark goes before the last dot, so the inner .tar stays part of the name.
        QCOMPARE(StyleHelper::imageFileForResolution("/x/y/icon.tar.png", 3),
                 QString("/x/y/icon.tar@3x.png"));
        // With no larger picture on disk the name comes back unchanged.
        QCOMPARE(StyleHelper::imageFileForScreen("/no/such.png"), QString("/no/such.png"));
        QVERIFY(StyleHelper::availableImageResolutions("/no/such.png").isEmpty());
    }
};

ORVIK_QT_TEST(WidgetsTest)
#include "widgets_test.moc"

// The small widgets of the graph settings: the level-colour dialog's
// buttons in turn and the order its colours come back in, the colour
// delegate's painting of a selected level, and the HTML content editor's
// Apply button.
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <Qsci/qsciscintilla.h>

#include "canvas/gfxwindow.h"
#include "gfxpage_env.h"
#include "common/colorselectdelegate.h"
#include "graphicspage/contourcolordialog.h"
#include "graphicspage/htmleditorwidget.h"

using namespace gfxtest;

namespace {
// A colour dialog answered with a colour.
ModalDriver::Action pickColour(const QColor& colour) {
    // Captures the colour by value: the lambda runs later, when a dialog is open, and a reference
    // to the caller's temporary might no longer be valid.
    return [colour](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        if (!dialog) return;
        dialog->setCurrentColor(colour);
        // Queued, so the dialog closes from the event loop after this action has returned, not
        // while it is still working on the dialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

// The delegate with its option set-up reachable.
struct ProbeDelegate : ColorSelectDelegate {
    using ColorSelectDelegate::initStyleOption;
};

// Finds a button by its exact tool tip and returns the first match, or null if no button has it. A
// changed tip therefore shows up here as a missing button.
QPushButton* buttonWithTip(QWidget* w, const QString& tip) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->toolTip() == tip) return b;
    return nullptr;
}
} // namespace

// Tests three widgets one at a time: the level-colour dialog, the colour delegate and the HTML
// editor. The dialog tests share one contour window made in initTestCase, but each builds its own
// dialog and never accepts it, so each can expect to start from red, green and blue. The delegate
// and editor tests build everything they need themselves.
class GfxPageWidgetsTest : public QObject {
    Q_OBJECT

    const char* levels[3] = {"#ff0000", "#00ff00", "#0000ff"};

    // A contour graph window with three level colours.
    std::unique_ptr<GraphicsContainer> container;
    // Borrowed from container and never deleted here; it must not be used once cleanupTestCase has
    // reset the container.
    GfxWindow* window = nullptr;

  private slots:
    void initTestCase() {
        // The colour dialog has to be Qt's own widget, because a native one could not be answered
        // through QColorDialog. Set before any dialog is made.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        container = std::make_unique<GraphicsContainer>();
        container->resize(300, 200);
        Record r(3);
        // The graph field wants char**, so the const is cast away. The array is a member and
        // outlives this function, and the count below must match its three entries.
        r.graph.zColors = const_cast<char**>(levels);
        r.graph.zColorCount = 3;
        container->addGraph(&r.graph);
        window = container->lastWindow();
        QVERIFY(window);
    }
    void cleanupTestCase() { container.reset(); }

    void levelButtons_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("result");
        // Colours come back as #AARRGGBB: the level #ff0000 has no alpha of its own and returns
        // fully opaque as #ffff0000.
        const QString r = "#ffff0000", g = "#ff00ff00", b = "#ff0000ff";
        const QString up = "Move the selected color up one in the ordering list";
        const QString down = "Move the selected color down one in the ordering list";
        // Row 1 is green, and moving it up one swaps it with red: r, g, b becomes g, r, b. The
        // rows at either end of the list must leave the order alone.
        QTest::newRow("up") << 1 << up << QStringList{g, r, b};
        QTest::newRow("up at the top") << 0 << up << QStringList{r, g, b};
        QTest::newRow("down") << 1 << down << QStringList{r, b, g};
        QTest::newRow("down at the bottom") << 2 << down << QStringList{r, g, b};
        QTest::newRow("remove") << 0 << "Remove selected color" << QStringList{g, b};
        // setCurrentRow(-1) clears the current row, so the button has nothing to act on.
        QTest::newRow("remove nothing selected")
            << -1 << "Remove selected color" << QStringList{r, g, b};
        // Alpha 128 is 80 in hexadecimal, which gives #80112233. The new colour goes to the end of
        // the list although row 0 is selected, whereas edit replaces its row in place.
        QTest::newRow("add with alpha 128")
            << 0 << "Add a color" << QStringList{r, g, b, "#80112233"};
        QTest::newRow("edit") << 2 << "Edit selected color" << QStringList{r, g, "#80112233"};
    }
    void levelButtons() {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QStringList, result);
        ContourColorDialog dialog(window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Color Settings"));
        dialog.colorList()->setCurrentRow(row);
        // Must exist before the click, which does not return while a colour dialog is open. The
        // move and remove rows open no dialog and leave it unused.
        ModalDriver driver{pickColour(QColor(0x11, 0x22, 0x33, 128))};
        QPushButton* b = buttonWithTip(&dialog, button);
        QVERIFY(b);
        b->click();
        QCOMPARE(dialog.colors(), result);
        // The list shows each colour's name.
        for (int i = 0; i < dialog.colorList()->count(); ++i)
            QCOMPARE(dialog.colorList()->item(i)->text(), result[i]);
    }

    void lastColourStaysAndCancelChangesNothing() {
        ContourColorDialog dialog(window);
        QPushButton* remove = buttonWithTip(&dialog, "Remove selected color");
        // Four clicks for three colours: the first two remove red and green, and the other two
        // must leave blue, the last one, in place.
        for (int i = 0; i < 4; ++i) {
            dialog.colorList()->setCurrentRow(0);
            remove->click();
        }
        QCOMPARE(dialog.colors(), QStringList{"#ff0000ff"});
        ModalDriver driver{cancel()};
        buttonWithTip(&dialog, "Add a color")->click();
        QCOMPARE(dialog.colors(), QStringList{"#ff0000ff"});
    }

    // A drag in the list reorders what colors gives.
    void reorderedByTheModel() {
        ContourColorDialog dialog(window);
        QListWidget* list = dialog.colorList();
        QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
        // The destination row is counted before the move, so 3 means behind the last entry: red
        // leaves row 0 and the order becomes green, blue, red.
        QVERIFY(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QCOMPARE(dialog.colors(), (QStringList{"#ff00ff00", "#ff0000ff", "#ffff0000"}));
    }

    // A selected level is filled with its own colour inside a black frame
    // and a white one.
    void delegatePaintsTheSelectedLevel() {
        QListWidget list;
        auto* item = new QListWidgetItem("#ff00aa00");
        item->setBackground(QColor("#00aa00"));
        list.addItem(item);
        list.resize(120, 60);
        ProbeDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = QRect(0, 0, 100, 40);
        option.state |= QStyle::State_Selected;
        option.widget = &list;
        QImage image(100, 40, QImage::Format_ARGB32);
        // A colour that the delegate is not expected to paint, so any pixel still magenta was left
        // untouched.
        image.fill(Qt::magenta);
        {
            // The inner block ends the painter before the pixels are read from the image.
            QPainter painter(&image);
            delegate.paint(&painter, option, list.model()->index(0, 0));
        }
        QStyleOptionViewItem textOption = option;
        // Fills the option from the item as the delegate does, so the style can work out where the
        // text area lies whatever its margins and font are.
        delegate.initStyleOption(&textOption, list.model()->index(0, 0));
        // QRect's bottom is its last row, so top + 22 makes a height of 23, rows 0 to 22. The
        // pixel checked at row 30 lies below that.
        textOption.rect.setBottom(textOption.rect.top() + 22);
        const QRect text =
            list.style()->subElementRect(QStyle::SE_ItemViewItemText, &textOption, &list);
        QCOMPARE(image.pixelColor(text.topLeft()), QColor(Qt::black));
        QCOMPARE(image.pixelColor(text.topLeft() + QPoint(1, 1)), QColor(Qt::white));
        // Read near the opposite corner, where stepping in from the edge passes the black line and
        // the white one and reaches the fill.
        QCOMPARE(image.pixelColor(text.right() - 3, text.bottom() - 2), QColor("#00aa00"));
        // Nothing below the 23 pixels of the row.
        QCOMPARE(image.pixelColor(text.left() + 3, 30), QColor(Qt::magenta));
        const QSize hint = delegate.sizeHint(option, list.model()->index(0, 0));
        // Only a positive size is asked for, because the exact one depends on the style and font.
        QVERIFY(hint.width() > 0 && hint.height() > 0);
    }

    void htmlEditorApply() {
        HtmlEditorWidget editor;
        // Made before any text is set, so the single signal counted at the end also shows that
        // neither setText nor typing sends one.
        QSignalSpy finished(&editor, &HtmlEditorWidget::editingFinished);
        QVERIFY(!editor.applyButton()->isEnabled());
        QCOMPARE(editor.editor()->height(), 300);
        QCOMPARE(editor.editor()->wrapMode(), QsciScintilla::WrapCharacter);
        editor.setText("<b>bold</b>");
        // Text set by the program is not a user's edit and leaves Apply disabled; only the typed
        // key below enables it.
        QVERIFY(!editor.applyButton()->isEnabled());
        QCOMPARE(editor.text(), QStringLiteral("<b>bold</b>"));
        editor.show();
        // The editor has to be on screen before it is given the focus and the typed key.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.editor()->setFocus();
        QTest::keyClicks(editor.editor()->viewport(), "x");
        QVERIFY(editor.applyButton()->isEnabled());
        editor.applyButton()->click();
        QCOMPARE(finished.count(), 1);
        // Applying returns the button to its disabled state until the next edit.
        QVERIFY(!editor.applyButton()->isEnabled());
    }
};

ORVIK_QT_TEST(GfxPageWidgetsTest)
#include "widgets_test.moc"

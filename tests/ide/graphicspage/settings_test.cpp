// The "Graph Settings" dock: the rows built for each kind of graph, for a
// canvas, a line, a rectangle and a text box, compared whole with the rows
// in settingrows/; the values they show; one change per editor kind read
// back from the real window; text edits by keys and refused texts; the
// settings tab switches; the canvas rows' enable rules; a text box's content.
#include <QtCore/QRegularExpression>
#include <QtGui/QOpenGLContext>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QScrollBar>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

#include "canvas/gfxwindow.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "common/doubleslider.h"
#include "gfxpage_env.h"
#include "graphicspage/htmleditorwidget.h"
#include "pages/ovdockwidget.h"
#include "settingrows.h"

using namespace gfxtest;

namespace {
enum Type { Bar = 1, Box = 2, Contour = 3, Polar = 6, Surface = 7, XY = 8, Scatter = 13 };
using GPM = GraphicsPropertyManager;

const QString Rows = QStringLiteral(ORVIK_TEST_SOURCE_DIR "/settingrows");

// A record whose curves are told apart by group id unless `oneGroup`.
struct Curves : Record {
    Curves(int type, int count, bool oneGroup = false, int grouping = 0) : Record(type, count) {
        for (int i = 0; i < count; ++i) {
            graph.curves[i].groupId = oneGroup ? 1 : i;
            graph.curves[i].groupingBehavior = grouping;
        }
    }
};

// An annotation of one item: 0 rectangle, 2 line, 3 text box.
struct Annotation {
    explicit Annotation(int kind) {
        annotation.kind = kind;
        annotation.count = 1;
        annotation.opacity = 100;
        annotation.lineStyle = -1;
        annotation.lineWidth = -1;
        annotation.arrowEndSize = 9;
        annotation.startPoints = &start;
        annotation.endPoints = &end;
        annotation.texts = texts;
    }
    plotAnnotation annotation{};
    plotPoint start{1.5, 2}, end{3, 8};
    char text[6] = "Hello";
    char* texts[1] = {text};
};
} // namespace

class GfxPageSettingsTest : public QObject {
    Q_OBJECT

    Environment env;

    QTreeWidget* graphTree() { return env.page->graphSettingsTree(); }
    QTreeWidget* sceneTree() { return env.page->sceneSettingsTree(); }
    GraphicsContainer* active() {
        return qobject_cast<GraphicsContainer*>(env.page->activeWidget());
    }

    // A new tab with the record's graph, whose rows the graph tree shows.
    GfxWindow* showGraph(qwtGraph& graph) {
        graph.newGraphTab = 1;
        if (env.page->addGraph(&graph) != 0) return nullptr;
        GfxWindow* window = active()->lastWindow();
        if (!window) return nullptr;
        if (OVProxyWidget* item = window->proxyItem()) {
            if (!QMetaObject::invokeMethod(env.page, "showGraphSettings",
                                           Q_ARG(OVProxyWidget*, item)))
                return nullptr;
        } else
            QMetaObject::invokeMethod(env.page, "buildSettingsTree",
                                      Q_ARG(const GfxWindow*, window));
        return window;
    }

    QTreeWidgetItem* row(QTreeWidget* tree, int field, int index = 0) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j) {
                QTreeWidgetItem* r = top->child(j);
                if (r->data(0, Qt::UserRole).toInt() == field &&
                    r->data(1, Qt::UserRole + 1).toInt() == index)
                    return r;
            }
        }
        return nullptr;
    }
    template <class T> T* editor(QTreeWidget* tree, int field, int index = 0) {
        QTreeWidgetItem* r = row(tree, field, index);
        return r ? qobject_cast<T*>(settingrows::editorOf(tree, r)) : nullptr;
    }

    // Every value row shows what the record holds (ranges: the window's).
    void compareValues(QTreeWidget* tree, const GfxWindow* window) {
        const qwtGraph* graph = window->graph();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j) {
                QTreeWidgetItem* r = top->child(j);
                const int field = r->data(0, Qt::UserRole).toInt();
                const int index = r->data(1, Qt::UserRole + 1).toInt();
                if (field == 0 || field == GfxWindow::ZLevelColors) continue;
                QVariant want = GPM::readSetting(graph, GPM::GraphicsProperty(field), index);
                // The range rows show the range the axis shows.
                if (field >= 115) {
                    const bool x = field <= 116, y = field == 117 || field == 118;
                    const Range range =
                        window->realAxisRange(x   ? GraphicsUtil::X_AXIS_ALIGNMENTS[index]
                                              : y ? GraphicsUtil::Y_AXIS_ALIGNMENTS[index]
                                                  : Qt::Alignment(Qt::AlignCenter));
                    want = field % 2 ? range.minValue() : range.maxValue();
                }
                const QString what =
                    QStringLiteral("%1 %2/%3").arg(r->text(0)).arg(field).arg(index);
                const QString kind = settingrows::kindOf(tree, r);
                QWidget* e = settingrows::editorOf(tree, r);
                if (kind == "text") {
                    // A number with seven significant digits at most.
                    const QString text = want.userType() == QMetaType::Double
                                             ? QString::number(want.toDouble(), 'g', 7)
                                             : want.toString();
                    QVERIFY2(r->text(1) == text, qPrintable(what + ": " + r->text(1)));
                } else if (kind == "font") {
                    QVERIFY2(r->data(1, Qt::UserRole + 2) == want.toString(), qPrintable(what));
                    QFont f;
                    // A font without family shows as the default font.
                    if (!want.toString().startsWith(',')) f.fromString(want.toString());
                    QCOMPARE(r->text(1),
                             QStringLiteral("%1 %2").arg(f.family()).arg(f.pointSize()));
                } else if (kind == "color") {
                    const QString tip = want.toString().isEmpty()
                                            ? QStringLiteral("Sync'd with a different value")
                                            : QColor(want.toString()).name(QColor::HexArgb);
                    QVERIFY2(e->toolTip() == tip, qPrintable(what + ": " + e->toolTip()));
                } else if (kind == "check") {
                    QVERIFY2(qobject_cast<QCheckBox*>(e)->isChecked() == want.toBool(),
                             qPrintable(what));
                } else if (kind == "combo") {
                    const int shown = qobject_cast<QComboBox*>(e)->currentIndex() +
                                      r->data(1, Qt::UserRole + 3).toInt();
                    QVERIFY2(shown == want.toInt(), qPrintable(what + QString(": %1").arg(shown)));
                } else if (kind == "slider") {
                    auto* s = qobject_cast<DoubleSlider*>(e);
                    const int position =
                        qBound(s->minimum(), int(want.toDouble() * s->divisor()), s->maximum());
                    QVERIFY2(s->value() == position, qPrintable(what));
                }
            }
        }
    }

    // Answers the box a call shows, which runs inside the call, and gives
    // its title and text; empty when none showed.
    QString boxTextOf(const std::function<void()>& call) {
        ModalDriver driver{acceptBox()};
        call();
        return driver.boxTexts.value(0);
    }

  private slots:
    void initTestCase() {
        env.start(QStringLiteral("settings"));
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 2);
    }
    void cleanupTestCase() { env.stop(); }
    void cleanup() { env.closeAll(); }

    void graphRows_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("curves");
        QTest::addColumn<bool>("oneGroup");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QString>("rows");
        QTest::newRow("XY, two curves") << int(XY) << 2 << false << 0 << "xy.rows";
        QTest::newRow("box plots as one") << int(Box) << 3 << true << 0 << "boxplot_grouped.rows";
        QTest::newRow("box plots apart") << int(Box) << 3 << true << 1 << "boxplot_apart.rows";
        QTest::newRow("scatter") << int(Scatter) << 1 << false << 0 << "scatter.rows";
        QTest::newRow("bar, two curves") << int(Bar) << 2 << false << 0 << "bar.rows";
        QTest::newRow("polar") << int(Polar) << 1 << false << 0 << "polar.rows";
        QTest::newRow("contour") << int(Contour) << 1 << false << 0 << "contour.rows";
        QTest::newRow("surface") << int(Surface) << 1 << false << 0 << "surface.rows";
    }
    void graphRows() {
        QFETCH(int, type);
        QFETCH(int, curves);
        QFETCH(bool, oneGroup);
        QFETCH(int, grouping);
        QFETCH(QString, rows);
        // The surface needs OpenGL 2.1, which the offscreen platform and an
        // old software display lack; the screen test shows it under Xvfb.
        if (type == Surface && !surfacesUseOpenGL())
            QSKIP("no OpenGL 2.1 here: the canvas paints the surface");
        Curves r(type, curves, oneGroup, grouping);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        QCOMPARE(env.page->settingsTabs()->currentIndex(), 0);
        QCOMPARE(env.page->settingsDock()->widget(), env.page->settingsTabs());
        const QStringList got = settingrows::dump(graphTree());
        const QString diff = settingrows::difference(got, settingrows::expected(Rows, rows));
        QVERIFY2(diff.isEmpty(), qPrintable(diff + "\n" + got.join('\n')));
        compareValues(graphTree(), window);
        // Group rows are grey in both cells.
        for (int i = 0; i < graphTree()->topLevelItemCount(); ++i)
            QCOMPARE(graphTree()->topLevelItem(i)->background(1).color(), QColor("#cccccc"));
    }

    // Values the graph computes (an axis's range over data such as these)
    // show with seven significant digits, not the fifteen of a double.
    void computedNumbersShowSevenDigits() {
        Curves r(XY, 1);
        std::vector<double> y{1.0 / 2981, 1.0 / 3, 2.0 / 7, 100.0492610837};
        r.graph.curves[0].yData = y.data();
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        int numbers = 0;
        for (int field : {115, 116, 117, 118}) {
            QTreeWidgetItem* target = row(graphTree(), field, 0);
            QVERIFY(target);
            const QString text = target->text(1);
            bool ok = false;
            text.toDouble(&ok);
            if (!ok) continue;
            ++numbers;
            QString digits = text;
            digits.remove(QRegularExpression(QStringLiteral("e.*$|[^0-9]")));
            digits.remove(QRegularExpression(QStringLiteral("^0+")));
            QVERIFY2(digits.size() <= 7, qPrintable(QStringLiteral("%1: %2").arg(field).arg(text)));
        }
        QVERIFY(numbers > 0);
    }

    void objectRows() {
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        OVGraphicsView* view = active()->view();
        QVERIFY(QMetaObject::invokeMethod(env.page, "showSceneSettings",
                                          Q_ARG(OVGraphicsScene*, view->graphicsScene())));
        QCOMPARE(env.page->settingsTabs()->currentIndex(), 1);
        QString diff = settingrows::difference(settingrows::dump(sceneTree()),
                                               settingrows::expected(Rows, "canvas.rows"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The unit list is the view's.
        auto* units = editor<QComboBox>(sceneTree(), GfxWindow::SceneUnits);
        QStringList listed;
        for (int i = 0; i < units->count(); ++i) listed << units->itemText(i);
        QCOMPARE(listed, view->units());

        struct Case {
            int kind;
            const char* rows;
            OVProxyWidget::ItemType type;
        };
        for (const Case& c : {Case{0, "rectangle.rows", OVProxyWidget::ShapeItem},
                              Case{2, "line.rows", OVProxyWidget::ShapeItem},
                              Case{3, "textbox.rows", OVProxyWidget::TextItem}}) {
            Annotation a(c.kind);
            QCOMPARE(env.page->addGraphAnnotation(&a.annotation), 0);
            // The newest item of the annotation's kind.
            QList<OVProxyWidget*> items;
            for (OVProxyWidget* item : view->proxyItems(c.type)) {
                auto* shape = qobject_cast<OVGraphShape*>(item->widget());
                if (c.type == OVProxyWidget::TextItem ||
                    (shape && shape->isLine() == (c.kind == 2)))
                    items << item;
            }
            QCOMPARE(items.size(), 1);
            QVERIFY(QMetaObject::invokeMethod(env.page, "showGraphSettings",
                                              Q_ARG(OVProxyWidget*, items.last())));
            QCOMPARE(env.page->settingsTabs()->currentIndex(), 0);
            diff = settingrows::difference(settingrows::dump(graphTree()),
                                           settingrows::expected(Rows, c.rows));
            QVERIFY2(diff.isEmpty(), qPrintable(QString(c.rows) + ": " + diff));
            if (c.kind == 2) {
                // The line's arrow head sizes as the program gave them.
                QCOMPARE(row(graphTree(), GfxWindow::ArrowEndSize)->text(1), QStringLiteral("9"));
                QCOMPARE(row(graphTree(), GfxWindow::ArrowStartSize)->text(1), QStringLiteral("0"));
            }
            if (c.kind == 3) {
                // Alignment names in key order; a box aligned Right shows 3.
                auto* align = editor<QComboBox>(graphTree(), GfxWindow::TextAlignment);
                QStringList names;
                for (int i = 0; i < align->count(); ++i) names << align->itemText(i);
                QCOMPARE(names, (QStringList{"Center", "Justify", "Left", "Right"}));
                auto* text = qobject_cast<OVGraphTextItem*>(items.last()->widget());
                text->setAlignmentKey(3);
                QVERIFY(QMetaObject::invokeMethod(env.page, "showGraphSettings",
                                                  Q_ARG(OVProxyWidget*, items.last())));
                align = editor<QComboBox>(graphTree(), GfxWindow::TextAlignment);
                QCOMPARE(align->currentIndex(), 3);
                QCOMPARE(align->currentText(), QStringLiteral("Right"));
            }
        }
        // Nothing to show gives the placeholder.
        QVERIFY(QMetaObject::invokeMethod(env.page, "showGraphSettings",
                                          Q_ARG(OVProxyWidget*, nullptr)));
        QCOMPARE(env.page->settingsDock()->widget(), env.page->settingsPlaceholder());
    }

    // Separator rows are 5 pixels high in their label cell, other cells 24;
    // the tree says when the pointer enters and leaves it.
    void rowLookAndPointer() {
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        QTreeWidgetItem* legend = graphTree()->topLevelItem(1);
        QTreeWidgetItem* separator = legend->child(4);
        QVERIFY(separator->data(0, Qt::UserRole + 4).toBool());
        QVERIFY(!(separator->flags() & Qt::ItemIsSelectable));
        QAbstractItemDelegate* delegate = graphTree()->itemDelegate();
        QAbstractItemModel* model = graphTree()->model();
        const QModelIndex legendIndex = model->index(1, 0);
        const QStyleOptionViewItem option;
        QCOMPARE(delegate->sizeHint(option, model->index(4, 0, legendIndex)), QSize(130, 5));
        QCOMPARE(delegate->sizeHint(option, model->index(4, 1, legendIndex)), QSize(130, 24));
        QCOMPARE(delegate->sizeHint(option, model->index(0, 0, legendIndex)), QSize(130, 24));

        QSignalSpy entered(env.page->graphSettingsTree(), &GraphSettingsWidget::settingsEntered);
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QCoreApplication::sendEvent(graphTree(), &enter);
        QCoreApplication::sendEvent(graphTree(), &leave);
        QCOMPARE(entered.size(), 2);
        QCOMPARE(entered[0][0].toBool(), true);
        QCOMPARE(entered[1][0].toBool(), false);
    }

    // The record's legend texts name the curve groups.
    void curveTitles() {
        Curves r(XY, 2);
        std::strcpy(r.graph.curves[0].legText, "squares");
        QVERIFY(showGraph(r.graph));
        QCOMPARE(row(graphTree(), GfxWindow::CurveLabel, 0)->parent()->text(0),
                 QStringLiteral("squares (XY)"));
        QCOMPARE(row(graphTree(), GfxWindow::CurveLabel, 1)->parent()->text(0),
                 QStringLiteral("Curve 2 (XY)"));
    }

    // One change per editor kind, read back from the window's record.
    void editorChanges() {
        Curves r(XY, 2);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        auto read = [window](int field, int index = 0) {
            return GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), index);
        };

        auto* check = editor<QCheckBox>(graphTree(), GfxWindow::LegendEnabled);
        const bool legend = read(GfxWindow::LegendEnabled).toBool();
        check->click();
        QCOMPARE(read(GfxWindow::LegendEnabled).toBool(), !legend);

        // Line Style of the second curve; Symbol stores index - 1.
        auto* style = editor<QComboBox>(graphTree(), GfxWindow::CurveStyle, 1);
        QVERIFY(style);
        emit style->activated(3);
        QCOMPARE(read(GfxWindow::CurveStyle, 1).toInt(), 3);
        QCOMPARE(read(GfxWindow::CurveStyle, 0).toInt(), 1);
        auto* symbol = editor<QComboBox>(graphTree(), GfxWindow::CurveSymbol, 0);
        QCOMPARE(symbol->currentIndex(), 0); // the stored -1: "None"
        QCOMPARE(symbol->currentText(), QStringLiteral("None"));
        symbol->setCurrentIndex(2);
        emit symbol->activated(2);
        QCOMPARE(read(GfxWindow::CurveSymbol, 0).toInt(), 1);
        // Back to "None": entry 0 stores -1 again.
        symbol->setCurrentIndex(0);
        emit symbol->activated(0);
        QCOMPARE(read(GfxWindow::CurveSymbol, 0).toInt(), -1);

        auto* opacity = editor<DoubleSlider>(graphTree(), GfxWindow::CurveFillOpacity, 0);
        opacity->setValue(40);
        QCOMPARE(read(GfxWindow::CurveFillOpacity, 0).toInt(), 40);
        QCOMPARE(opacity->toolTip(), QStringLiteral("40"));

        // The colour dialog: cancelled changes nothing, chosen applies.
        auto* colour = editor<QPushButton>(graphTree(), GfxWindow::CurveColor, 0);
        const QString before = read(GfxWindow::CurveColor).toString();
        {
            ModalDriver driver{cancel()};
            colour->click();
            QTRY_VERIFY(driver.done());
        }
        QCOMPARE(read(GfxWindow::CurveColor).toString(), before);
        {
            ModalDriver driver{[](QWidget* w) {
                auto* dialog = qobject_cast<QColorDialog*>(w);
                if (!dialog) return;
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Color"));
                QCOMPARE(dialog->currentColor(), QColor("#ffff0000"));
                dialog->setCurrentColor(QColor(0, 128, 0, 200));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }};
            colour->click();
            QTRY_VERIFY(driver.done());
        }
        QCOMPARE(QColor(read(GfxWindow::CurveColor).toString()), QColor(0, 128, 0, 200));
        QCOMPARE(colour->toolTip(), QStringLiteral("#c8008000"));
        QCOMPARE(colour->styleSheet(),
                 QStringLiteral("border: 1px solid #000; background-color: #c8008000"));

        // A font row opens the font dialog on a double click.
        QTreeWidgetItem* titleFont = row(graphTree(), GfxWindow::TitleFont);
        graphTree()->setCurrentItem(titleFont);
        QFont chosen(QStringLiteral("DejaVu Serif"), 17);
        {
            ModalDriver driver{[chosen](QWidget* w) {
                auto* dialog = qobject_cast<QFontDialog*>(w);
                if (!dialog) return;
                dialog->setCurrentFont(chosen);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }};
            emit graphTree()->itemDoubleClicked(titleFont, 1);
            QTRY_VERIFY(driver.done());
        }
        QFont applied;
        applied.fromString(read(GfxWindow::TitleFont).toString());
        QCOMPARE(applied.pointSize(), 17);
        QCOMPARE(applied.family(), chosen.family());
        QCOMPARE(titleFont->text(1), QStringLiteral("%1 17").arg(chosen.family()));

        // A double click on a label, or on a row with an editor, opens nothing.
        emit graphTree()->itemDoubleClicked(row(graphTree(), GfxWindow::TitleCaption), 0);
        emit graphTree()->itemDoubleClicked(row(graphTree(), GfxWindow::TitleColor), 1);
        QVERIFY(!graphTree()->itemWidget(row(graphTree(), GfxWindow::TitleCaption), 1));
    }

    // Text rows edited by keys: a printable key from "0" on starts, "-" and
    // space do not, Escape cancels, Return applies.
    void textEditKeys() {
        Curves r(XY, 2);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        // Keys reach a tree the user sees.
        env.page->activatePageMode();
        env.page->settingsDock()->show();
        QTRY_VERIFY(graphTree()->isVisible());
        QTreeWidgetItem* caption = row(graphTree(), GfxWindow::TitleCaption);
        graphTree()->setFocus();
        graphTree()->setCurrentItem(caption);
        const QString before = caption->text(1);
        QTest::keyClick(graphTree(), Qt::Key_Minus);
        QTest::keyClick(graphTree(), Qt::Key_Space);
        QVERIFY(!graphTree()->itemWidget(caption, 1));

        // (Space may have toggled the row's selection.)
        graphTree()->setCurrentItem(caption);
        QTest::keyClick(graphTree(), Qt::Key_5);
        auto* edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(caption, 1));
        QVERIFY(edit);
        edit->setText(QStringLiteral("not taken"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(!graphTree()->itemWidget(caption, 1));
        QCOMPARE(caption->text(1), before);
        QCOMPARE(QString(window->graph()->title.text), before);

        graphTree()->setFocus();
        QTest::keyClick(graphTree(), Qt::Key_Return);
        edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(caption, 1));
        QVERIFY(edit);
        edit->setText(QStringLiteral("Squares"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!graphTree()->itemWidget(caption, 1));
        QCOMPARE(caption->text(1), QStringLiteral("Squares"));
        QCOMPARE(QString(window->graph()->title.text), QStringLiteral("Squares"));

        // A move of the current cell within the edited row applies the text
        // too; the edit's own start, with the row current in its label
        // column, ended nothing.
        graphTree()->setCurrentItem(caption, 0);
        QTest::keyClick(graphTree(), Qt::Key_Return);
        edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(caption, 1));
        QVERIFY(edit);
        edit->setText(QStringLiteral("Cubes"));
        graphTree()->setCurrentItem(caption, 0);
        QTRY_VERIFY(!graphTree()->itemWidget(caption, 1));
        QCOMPARE(caption->text(1), QStringLiteral("Cubes"));
        QCOMPARE(QString(window->graph()->title.text), QStringLiteral("Cubes"));

        // An edit ends when another row becomes current.
        QTreeWidgetItem* label = row(graphTree(), GfxWindow::CurveLabel, 1);
        graphTree()->setCurrentItem(label);
        QTest::keyClick(graphTree(), Qt::Key_A);
        edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(label, 1));
        QVERIFY(edit);
        edit->clear();
        graphTree()->setCurrentItem(caption);
        QTRY_VERIFY(!graphTree()->itemWidget(label, 1));
        // A cleared label names the group after the curve's number.
        QCOMPARE(label->parent()->text(0), QStringLiteral("Curve 2"));
        QCOMPARE(QString(window->graph()->curves[1].legText), QString());
    }

    // Keys typed at a selected text row go where the keyboard focus sends
    // them: the printable key that opens the editor is the first character
    // of the new text (it replaces the text, which the editor selects), the
    // rest follow it, and Return applies the whole text. A double click on
    // the value opens the editor with the focus in it, so nothing typed
    // after it is lost either.
    void typedKeysReachTheEditor_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        const int label = GfxWindow::CurveLabel;
        QTest::newRow("label, letters") << label << 0 << false << "abc"
                                        << "abc";
        QTest::newRow("line width, digits") << int(GfxWindow::CurveLineWidth) << 1 << false << "12"
                                            << "12";
        QTest::newRow("caption, signs") << int(GfxWindow::TitleCaption) << 0 << false << "[x] 2"
                                        << "[x] 2";
        // "-" and space start no edit, so the text begins with the key after them.
        QTest::newRow("label, minus first") << label << 0 << false << "-5"
                                            << "5";
        QTest::newRow("label, space first") << label << 1 << false << " a b"
                                            << "a b";
        QTest::newRow("label, double click") << label << 1 << true << "xyz"
                                             << "xyz";
    }
    void typedKeysReachTheEditor() {
        QFETCH(int, field);
        QFETCH(int, index);
        QFETCH(bool, doubleClick);
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        Curves r(XY, 2);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        env.page->activatePageMode();
        env.page->settingsDock()->show();
        QTRY_VERIFY(graphTree()->isVisible());
        graphTree()->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(graphTree()->window()));
        QTreeWidgetItem* target = row(graphTree(), field, index);
        QVERIFY(target);
        graphTree()->scrollToItem(target);
        const QPoint at = graphTree()->visualItemRect(target).topLeft() +
                          QPoint(graphTree()->columnViewportPosition(1) + 8,
                                 graphTree()->visualItemRect(target).height() / 2);
        QTest::mouseClick(graphTree()->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick) QTest::mouseDClick(graphTree()->viewport(), Qt::LeftButton, {}, at);
        for (const QChar c : typed) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClicks(focus, QString(c));
        }
        auto* edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(target, 1));
        QVERIFY(edit);
        QCOMPARE(edit->text(), taken);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!graphTree()->itemWidget(target, 1));
        QCOMPARE(target->text(1), taken);
        QCOMPARE(GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), index).toString(),
                 taken);
    }

    // The mouse wheel over the rows scrolls the tree: a list or a slider
    // that the pointer passes over while it scrolls keeps its value, and
    // the graph keeps its settings. Once the user has clicked into the
    // editor (it has the focus), the wheel changes it as usual.
    void wheelScrollsPastEditors_data() {
        QTest::addColumn<int>("field");
        QTest::newRow("title interpreter list") << int(GfxWindow::TitleInterpreter);
        QTest::newRow("legend border style list") << int(GfxWindow::LegendBorderStyle);
        QTest::newRow("legend opacity slider") << int(GfxWindow::LegendOpacity);
    }
    void wheelScrollsPastEditors() {
        QFETCH(int, field);
        Curves r(XY, 2);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        env.page->activatePageMode();
        env.page->settingsDock()->show();
        QTRY_VERIFY(graphTree()->isVisible());
        QTreeWidgetItem* target = row(graphTree(), field, 0);
        QVERIFY(target);
        QWidget* editor = settingrows::editorOf(graphTree(), target);
        QVERIFY(editor);
        graphTree()->scrollToItem(target, QAbstractItemView::PositionAtCenter);
        QTRY_VERIFY(editor->isVisible());
        graphTree()->setFocus();
        QVERIFY(!editor->hasFocus());
        const QVariant before = GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), 0);
        auto value = [&] {
            if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentIndex();
            return qobject_cast<QAbstractSlider*>(editor)->value();
        };
        const int shown = value();
        const int scrolled = graphTree()->verticalScrollBar()->value();
        auto wheel = [&](int delta) {
            const QPoint at = editor->rect().center();
            QWheelEvent event(QPointF(at), QPointF(editor->mapToGlobal(at)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(editor, &event);
        };
        for (int i = 0; i < 3; ++i) wheel(-120);
        QCOMPARE(value(), shown);
        QCOMPARE(GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), 0), before);
        QVERIFY2(graphTree()->verticalScrollBar()->value() > scrolled, "the tree did not scroll");
        // In focus, the wheel is the editor's: the tree stays where it is,
        // and a list shows another entry.
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        const int now = graphTree()->verticalScrollBar()->value();
        wheel(shown > 0 ? 120 : -120);
        QCOMPARE(graphTree()->verticalScrollBar()->value(), now);
        if (qobject_cast<QComboBox*>(editor)) QVERIFY(value() != shown);
    }

    // Typed values that the row's kind of value refuses: "Invalid value",
    // the previous text back, nothing applied.
    void refusedTexts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("precision, letters") << int(Contour) << 74 << 0 << "abc" << false;
        QTest::newRow("precision, integer") << int(Contour) << 74 << 0 << "4" << true;
        QTest::newRow("level count, word") << int(Contour) << 67 << 0 << "many" << false;
        QTest::newRow("symbol width 0") << int(XY) << 100 << 0 << "0" << false;
        QTest::newRow("symbol width 2") << int(XY) << 100 << 1 << "2" << true;
        QTest::newRow("line width, fraction") << int(XY) << 97 << 0 << "2.5" << false;
        QTest::newRow("range min, word") << int(XY) << 115 << 0 << "low" << false;
        QTest::newRow("range min, number") << int(XY) << 115 << 0 << "-3.5" << true;
        QTest::newRow("top range max, empty") << int(XY) << 116 << 1 << "" << false;
        QTest::newRow("legend border width, word") << int(XY) << 19 << 0 << "thin" << false;
        QTest::newRow("axis grid width, word") << int(XY) << 57 << 0 << "wide" << false;
        QTest::newRow("bar width, word") << int(Bar) << 104 << 0 << "x" << false;
        QTest::newRow("caption, any text") << int(XY) << 3 << 0 << "-- 42 --" << true;
    }
    void refusedTexts() {
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        Curves r(type, 2);
        GfxWindow* window = showGraph(r.graph);
        QVERIFY(window);
        QTreeWidgetItem* target = row(graphTree(), field, index);
        QVERIFY(target);
        const QString before = target->text(1);
        const QVariant stored =
            GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), index);
        graphTree()->setCurrentItem(target);
        emit graphTree()->itemDoubleClicked(target, 1);
        auto* edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(target, 1));
        QVERIFY(edit);
        edit->setText(typed);
        const QString box = boxTextOf([&] { QTest::keyClick(edit, Qt::Key_Return); });
        QTRY_VERIFY(!graphTree()->itemWidget(target, 1));
        const QVariant now = GPM::readSetting(window->graph(), GPM::GraphicsProperty(field), index);
        if (taken) {
            QCOMPARE(box, QString());
            QCOMPARE(target->text(1), typed);
            if (field == 115)
                QCOMPARE(now.toDouble(), -3.5);
            else
                QCOMPARE(now.toString(), typed);
        } else {
            QCOMPARE(box, QStringLiteral("ORVIK 26.1|Invalid value"));
            QCOMPARE(target->text(1), before);
            QCOMPARE(now, stored);
        }
    }

    // Switching between "Graph Elements" and "Canvas": the graph nearest the
    // canvas origin is shown; the same container twice rebuilds nothing.
    void settingsTabSwitches() {
        Curves first(XY, 1), second(XY, 1);
        std::strcpy(first.graph.curves[0].legText, "first");
        std::strcpy(second.graph.curves[0].legText, "second");
        // Two graphs side by side on one canvas, the second nearer the origin.
        first.graph.layoutMode = second.graph.layoutMode = 2;
        first.graph.layoutX = 0.5;
        first.graph.layoutWidth = second.graph.layoutWidth = 0.5;
        QVERIFY(showGraph(first.graph));
        second.graph.newGraphTab = 0;
        QCOMPARE(env.page->addGraph(&second.graph), 0);
        GraphicsContainer* c = active();
        const QList<OVProxyWidget*> graphs = c->view()->proxyItems(OVProxyWidget::GraphItem);
        QCOMPARE(graphs.size(), 2);
        OVProxyWidget* nearer =
            graphs[0]->pos().manhattanLength() < graphs[1]->pos().manhattanLength() ? graphs[0]
                                                                                    : graphs[1];
        const QString nearerTitle =
            QString(qobject_cast<GfxWindow*>(nearer->widget())->graph()->curves[0].legText);
        QCOMPARE(nearerTitle, QStringLiteral("second"));

        // The page left the canvas rows showing, its own switch unnoticed.
        QTabWidget* tabs = env.page->settingsTabs();
        QCOMPARE(tabs->currentIndex(), 1);
        tabs->setCurrentIndex(0);
        QVERIFY(nearer->isSelected());
        QCOMPARE(row(graphTree(), GfxWindow::CurveLabel)->parent()->text(0), nearerTitle + " (XY)");
        tabs->setCurrentIndex(1);
        QVERIFY(!nearer->isSelected());
        QTreeWidgetItem* canvasTop = sceneTree()->topLevelItem(0);
        // The graph tab for the container it showed last: nothing changes.
        QTreeWidgetItem* graphTop = graphTree()->topLevelItem(0);
        tabs->setCurrentIndex(0);
        QCOMPARE(graphTree()->topLevelItem(0), graphTop);
        QVERIFY(!nearer->isSelected());
        // The canvas tab again: no rebuild, but the selection is cleared.
        nearer->setSelected(true);
        tabs->setCurrentIndex(1);
        QCOMPARE(sceneTree()->topLevelItem(0), canvasTop);
        QVERIFY(!nearer->isSelected());

        // A container without graph, canvas or surface in front: either
        // tab builds nothing and selects nothing.
        auto* empty = new GraphicsContainer;
        env.page->addTab(empty);
        QCOMPARE(env.page->activeWidget(), empty);
        QVERIFY(empty->isEmpty() && !empty->view() && !empty->surface());
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        QCOMPARE(graphTree()->topLevelItem(0), graphTop);
        QCOMPARE(sceneTree()->topLevelItem(0), canvasTop);
        QVERIFY(!nearer->isSelected());
    }

    // A re-plot into the tab (the reuse-tab default) replaces the graph the
    // Graph Elements rows showed: the rows follow the new graph at once, and
    // a caption typed there reaches the graph on the canvas. Likewise when
    // the Canvas rows were in front, as soon as Graph Elements is chosen.
    void replotFollowedByTheGraphRows() {
        QTabWidget* tabs = env.page->settingsTabs();
        env.page->activatePageMode();
        env.page->settingsDock()->show();
        for (const bool fromCanvas : {false, true}) {
            Curves first(Bar, 1), second(XY, 1);
            std::strcpy(first.graph.title.text, "time series");
            std::strcpy(first.graph.curves[0].legText, "first");
            std::strcpy(second.graph.title.text, "xy");
            std::strcpy(second.graph.curves[0].legText, "second");
            QVERIFY(showGraph(first.graph));
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(row(graphTree(), GfxWindow::TitleCaption)->text(1),
                     QStringLiteral("time series"));
            if (fromCanvas) tabs->setCurrentIndex(1);

            second.graph.newGraphTab = 0;
            QCOMPARE(env.page->addGraph(&second.graph), 0);
            GraphicsContainer* c = active();
            const QList<OVProxyWidget*> graphs = c->view()->proxyItems(OVProxyWidget::GraphItem);
            QCOMPARE(graphs.size(), 1);
            auto* shown = qobject_cast<GfxWindow*>(graphs[0]->widget());
            QCOMPARE(QString(shown->graph()->title.text), QStringLiteral("xy"));

            if (fromCanvas) {
                QCOMPARE(tabs->currentIndex(), 1);
                tabs->setCurrentIndex(0);
            }
            QCOMPARE(tabs->currentIndex(), 0);
            QTreeWidgetItem* caption = row(graphTree(), GfxWindow::TitleCaption);
            QVERIFY(caption);
            QCOMPARE(caption->text(1), QStringLiteral("xy"));
            QCOMPARE(row(graphTree(), GfxWindow::CurveLabel)->parent()->text(0),
                     QStringLiteral("second (XY)"));

            // A caption typed into the rows reaches the graph on screen.
            QTRY_VERIFY(graphTree()->isVisible());
            graphTree()->setFocus();
            graphTree()->setCurrentItem(caption);
            QTest::keyClick(graphTree(), Qt::Key_Return);
            auto* edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(caption, 1));
            QVERIFY(edit);
            edit->setText(QStringLiteral("typed"));
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY(!graphTree()->itemWidget(caption, 1));
            QCOMPARE(QString(shown->graph()->title.text), QStringLiteral("typed"));

            // To the Canvas rows and back: the rows still edit that graph.
            tabs->setCurrentIndex(1);
            tabs->setCurrentIndex(0);
            caption = row(graphTree(), GfxWindow::TitleCaption);
            QCOMPARE(caption->text(1), QStringLiteral("typed"));
            graphTree()->setFocus();
            graphTree()->setCurrentItem(caption);
            QTest::keyClick(graphTree(), Qt::Key_Return);
            edit = qobject_cast<QLineEdit*>(graphTree()->itemWidget(caption, 1));
            QVERIFY(edit);
            edit->setText(QStringLiteral("again"));
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY(!graphTree()->itemWidget(caption, 1));
            QCOMPARE(QString(shown->graph()->title.text), QStringLiteral("again"));
            env.closeAll();
        }
    }

    void canvasEnableRules_data() {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("sizeRows");
        QTest::addColumn<bool>("dpiRow");
        QTest::newRow("free size") << false << 1 << false << false;
        QTest::newRow("fixed, first unit") << true << 0 << true << false;
        QTest::newRow("fixed, millimetres") << true << 1 << true << true;
    }
    void canvasEnableRules() {
        QFETCH(bool, fixed);
        QFETCH(int, unit);
        QFETCH(bool, sizeRows);
        QFETCH(bool, dpiRow);
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        OVGraphicsView* view = active()->view();
        view->setFixedScene(fixed);
        view->setUnit(OVUnitGraphicsView::Unit(unit));
        QVERIFY(QMetaObject::invokeMethod(env.page, "showSceneSettings",
                                          Q_ARG(OVGraphicsScene*, view->graphicsScene())));
        for (int field : {GfxWindow::SceneWidth, GfxWindow::SceneHeight, GfxWindow::SceneFixedRatio,
                          GfxWindow::SceneDPI}) {
            const bool want = field == GfxWindow::SceneDPI ? dpiRow : sizeRows;
            QTreeWidgetItem* rw = row(sceneTree(), field);
            QCOMPARE(bool(rw->flags() & Qt::ItemIsEnabled), want);
            if (QWidget* e = settingrows::editorOf(sceneTree(), rw)) QCOMPARE(e->isEnabled(), want);
        }
        // Sizes in the unit with two decimals.
        QCOMPARE(row(sceneTree(), GfxWindow::SceneWidth)->text(1),
                 QString::number(view->unitWidth(), 'f', 2));
        QVERIFY(row(sceneTree(), GfxWindow::SceneWidth)
                    ->text(1)
                    .contains(QRegularExpression("^\\d+\\.\\d\\d$")));
    }

    // A canvas row applies to the view.
    void canvasChanges() {
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        OVGraphicsView* view = active()->view();
        QVERIFY(QMetaObject::invokeMethod(env.page, "showSceneSettings",
                                          Q_ARG(OVGraphicsScene*, view->graphicsScene())));
        auto* fixedBox = editor<QCheckBox>(sceneTree(), GfxWindow::SceneFixedSize);
        const bool was = view->fixedScene();
        fixedBox->click();
        QCOMPARE(view->fixedScene(), !was);
        // The rows follow the view's new size state.
        QTRY_COMPARE(bool(row(sceneTree(), GfxWindow::SceneWidth)->flags() & Qt::ItemIsEnabled),
                     !was);
    }

    void noGraphToApplyTo() {
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        QVERIFY(
            QMetaObject::invokeMethod(env.page, "showSceneSettings",
                                      Q_ARG(OVGraphicsScene*, active()->view()->graphicsScene())));
        auto* fixedBox = editor<QCheckBox>(sceneTree(), GfxWindow::SceneFixedSize);
        env.page->newGraphContainer();
        QCOMPARE(boxTextOf([&] { fixedBox->click(); }),
                 QStringLiteral("ORVIK 26.1|No active graph to apply settings to."));
    }

    // The text box's content goes to it through "&Apply" only.
    void textBoxContent() {
        Curves r(XY, 1);
        QVERIFY(showGraph(r.graph));
        Annotation a(3);
        QCOMPARE(env.page->addGraphAnnotation(&a.annotation), 0);
        OVProxyWidget* item = active()->view()->proxyItems(OVProxyWidget::TextItem).last();
        auto* text = qobject_cast<OVGraphTextItem*>(item->widget());
        QVERIFY(
            QMetaObject::invokeMethod(env.page, "showGraphSettings", Q_ARG(OVProxyWidget*, item)));
        QTreeWidgetItem* content = graphTree()->topLevelItem(graphTree()->topLevelItemCount() - 1);
        auto* html = qobject_cast<HtmlEditorWidget*>(graphTree()->itemWidget(content, 0));
        QVERIFY(html);
        QCOMPARE(html->text(), text->toHtml());
        QVERIFY(!html->applyButton()->isEnabled());
        html->editor()->setText(QStringLiteral("<b>Squares</b>"));
        QCOMPARE(text->toHtml(), QStringLiteral("Hello"));
        QVERIFY(html->applyButton()->isEnabled());
        html->applyButton()->click();
        QCOMPARE(text->toHtml(), QStringLiteral("<b>Squares</b>"));
        // A combo row of the text box reaches it as well.
        auto* vertical = editor<QComboBox>(graphTree(), GfxWindow::TextOriginVerticalPosition);
        emit vertical->activated(2);
        QCOMPARE(text->originVerticalPosition(), 2);
    }
};

ORVIK_QT_TEST(GfxPageSettingsTest)
#include "settings_test.moc"

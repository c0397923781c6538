// The editor widgets of a settings page: values in and out of each kind of
// editor, the sync check boxes, the enable rules, the reset to a category's
// defaults, transfers to and from a record, and the colour and font dialogs.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <memory>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;
using C = GraphicsUtil;

namespace {

// Owns a graph with count curves of one type for the length of a test. Pass r.g on and do not copy
// the Record: the destructor of a copy would clear the same graph again.
struct Record {
    qwtGraph* g;
    explicit Record(int type, int count = 5) : g(new qwtGraph()) {
        // The empty brackets value-initialise the curves, so tests do not start from random
        // memory. Real defaults come only with loadBaseFromSettings.
        g->curves = new qwtCurve[count]();
        g->curveCount = count;
        for (int i = 0; i < count; ++i) g->curves[i].graphType = type;
    }
    ~Record() { GraphicsUtil::clearGraph(g); }
    qwtGraph* operator->() const { return g; }
};

// A settings page with an editor of its kind for every property of the
// given groups, five curves of curve editors and the four sync boxes.
struct Page {
    // Members are destroyed in reverse order, so the widget and its editors go before the manager
    // that refers to them. That is why the destructor calls clear first.
    GPM manager;
    // Owns the layout and, through Qt's parent links, the editors added to it.
    std::unique_ptr<QWidget> widget{new QWidget};
    // Has to be declared after widget, because its initialiser uses it.
    QHBoxLayout* layout = new QHBoxLayout(widget.get());

    explicit Page(GPM::GraphicsApplyTargets groups = GPM::GraphicsApplyTargets(127)) {
        // The index -1 asks for the editors of all curves; the tests look up curves 0 to 4
        // afterwards. Passing fewer groups gives a smaller page, on which the other properties
        // have no editor.
        GPM::apply([&](GPM::GraphicsProperty p, int i) { add(p, i); }, groups, -1);
        // Adds 4 properties times 5 curves, 20 sync boxes, whatever groups were asked for.
        for (int i = 0; i < 5; ++i)
            for (auto p :
                 {GPM::CurveSyncLineColor, GPM::CurveSyncFillColor,
                  GPM::CurveSymbolSyncSymbolLineWidth, GPM::CurveSymbolSyncSymbolLineColor})
                layout->addWidget(manager.createCheckBox(p, i, "Sync"));
    }
    // Runs before any member is destroyed, so the manager drops its editors while they still
    // exist.
    ~Page() { manager.clear(); }
    // Chooses the widget by the property's type. The create functions also register the widget
    // with the manager, which is how get finds it later.
    void add(GPM::GraphicsProperty p, int i) {
        QWidget* w = nullptr;
        switch (GPM::propertyType(p)) {
        case GPM::GraphicsLineEditProperty:
            w = manager.createLineEdit(p, i, 0);
            break;
        case GPM::GraphicsComboBoxProperty:
            // The empty list asks for the built-in options of the property; comboValues passes a
            // list of its own to see the difference.
            w = manager.createComboBox(p, i, {}, 0);
            break;
        case GPM::GraphicsCheckBoxProperty:
            w = manager.createCheckBox(p, i, "on");
            break;
        case GPM::GraphicsColorProperty:
            w = manager.createColorButton(p, i);
            break;
        case GPM::GraphicsFontProperty:
            w = manager.createFontLabel(p, i);
            break;
        case GPM::GraphicsSliderProperty: {
            auto* s = new QSlider;
            // QSlider stops at 99 by default. The range has to include the values the tests use,
            // or setValue would clamp them.
            s->setRange(0, 100);
            // The slider is made here and not by the manager, so it has to be registered by hand;
            // without this, component would not find it.
            manager.registerComponent(p, i, s);
            w = s;
            break;
        }
        default:
            // Returns rather than breaks, so a type without an editor never reaches addWidget with
            // a null widget.
            return;
        }
        layout->addWidget(w);
    }
    // Gives null if there is no editor or it is of another class. The tests use the result
    // unchecked, so W must fit the property's type and the page must include its group.
    template <class W> W* get(GPM::GraphicsProperty p, int i = 0) {
        return qobject_cast<W*>(manager.component(p, i));
    }
    bool checked(GPM::GraphicsProperty p, int i = 0) { return get<QCheckBox>(p, i)->isChecked(); }
};

// Answers the next modal dialog of class T (accept or cancel) once it shows.
template <class T> void answerDialog(std::function<void(T*)> prepare, bool accept) {
    // Call this before the click that opens the dialog. The modal dialog blocks the click in its
    // own event loop, and the zero timer fires inside that loop. prepare and accept are captured
    // by value because answerDialog has returned by then; what prepare refers to must live until
    // the click returns.
    QTimer::singleShot(0, [prepare, accept] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // Used when the active modal widget is missing or of another class: looks for a
            // visible T among the top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<T*>(w)) && w->isVisible()) break;
        }
        QVERIFY(dialog != nullptr);
        // Edits the dialog before it closes, so that accept has a change to deliver and reject has
        // one to discard.
        prepare(dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// The tests share no state; each builds its own Page or manager. Those that hold editors in a
// unique_ptr call clear at the end, because the editors are declared after the manager and so are
// destroyed before it.
class PropertyEditorsTest : public QObject {
    Q_OBJECT

  private slots:
    // Changes each kind of widget directly and reads it back through propertyValue, which settles
    // the type a caller gets: text, row, item data or int.
    void editorsCarryTheirValues() {
        Page page;
        GPM& m = page.manager;
        // No value means an invalid variant, not an empty string or 0.
        QVERIFY(!m.propertyValue(GPM::XAxisTicLabelFormat, 0).isValid());
        page.get<QLineEdit>(GPM::TitleCaption)->setText("abc");
        QCOMPARE(m.propertyValue(GPM::TitleCaption, 0), QVariant("abc"));
        page.get<QComboBox>(GPM::LegendBorderStyle)->setCurrentIndex(2);
        // This combo box has no item data, so its value is the current row.
        QCOMPARE(m.propertyValue(GPM::LegendBorderStyle, 0), QVariant(2));
        page.get<QComboBox>(GPM::CurveSymbol, 1)->setCurrentText("Ellipse");
        // Symbol rows do carry data, and the data wins over the row: row 0 is "None" with -1, so
        // "Ellipse" with 0 is not the first row.
        QCOMPARE(m.propertyValue(GPM::CurveSymbol, 1), QVariant(0));
        page.get<QCheckBox>(GPM::LegendEnabled)->setChecked(true);
        // A check box gives the int 1, not a bool.
        QCOMPARE(m.propertyValue(GPM::LegendEnabled, 0), QVariant(1));
        page.get<QSlider>(GPM::CurveFillOpacity, 3)->setValue(42);
        QCOMPARE(m.propertyValue(GPM::CurveFillOpacity, 3), QVariant(42));
        // Curve indexes beyond the five editors read index mod 5.
        QCOMPARE(m.propertyValue(GPM::CurveFillOpacity, 8), QVariant(42));
        // The remainder of -6 by 5 is -1 in C++, not 4, so a negative index does not wrap round to
        // a valid curve.
        QVERIFY(!m.propertyValue(GPM::CurveFillOpacity, -6).isValid());
        // A singleton reads curve 0 whatever the curve.
        page.get<QComboBox>(GPM::CurveBarStacked, 0)->setCurrentIndex(1);
        // The false argument reads the editor itself and leaves out the sync rules that
        // syncBoxesTieFollowers tests.
        QCOMPARE(m.propertyValue(GPM::CurveBarStacked, 3, false), QVariant(1));
        // An editor of the wrong class gives no value.
        QLineEdit wrong;
        // Registering again replaces the colour button under the same key. The value is read
        // according to the property's type, and a line edit is no colour button.
        m.registerComponent(GPM::TitleColor, 0, &wrong);
        QVERIFY(!m.propertyValue(GPM::TitleColor, 0).isValid());
        m.registerComponent(GPM::TitleColor, 0, nullptr); // ignored
        QCOMPARE(m.component(GPM::TitleColor, 0), &wrong);
        // Has to happen while wrong still exists, because it is destroyed before page. Afterwards
        // the widgets are still there, but the manager no longer knows them.
        m.clear();
        QVERIFY(!m.propertyValue(GPM::TitleCaption, 0).isValid());
    }

    // Covers how a combo box turns a value into a row, with and without item data, and when
    // setPropertyValue returns false.
    void comboValues() {
        Page page(GPM::ApplyTargetGeneral | GPM::ApplyTargetCurves);
        GPM& m = page.manager;
        auto* border = page.get<QComboBox>(GPM::LegendBorderStyle);
        QCOMPARE(border->count(), 6);
        QVERIFY(m.setPropertyValue(GPM::LegendBorderStyle, 3, 0));
        QCOMPARE(border->currentIndex(), 3);
        // The tool tip repeats the text of the chosen row.
        QCOMPARE(border->toolTip(), QString("Dot Line"));
        // Unusable values are accepted and select row 0: "abc" is not a number, 9 is past the last
        // row, 5, and -1 is below the first. Starting from row 3 shows that the row really
        // changes.
        QVERIFY(m.setPropertyValue(GPM::LegendBorderStyle, "abc", 0));
        QCOMPARE(border->currentIndex(), 0);
        QVERIFY(m.setPropertyValue(GPM::LegendBorderStyle, 9, 0));
        QCOMPARE(border->currentIndex(), 0);
        QVERIFY(m.setPropertyValue(GPM::LegendBorderStyle, -1, 0));
        QCOMPARE(border->currentIndex(), 0);
        auto* symbol = page.get<QComboBox>(GPM::CurveSymbol, 2);
        QCOMPARE(symbol->count(), 16);
        QCOMPARE(symbol->itemData(0), QVariant(-1));
        QCOMPARE(symbol->itemData(15), QVariant(14));
        // Here -1 is a proper value, because it matches the data of row 0. Likewise 14 selects row
        // 15, not row 14.
        m.setPropertyValue(GPM::CurveSymbol, -1, 2);
        QCOMPARE(symbol->currentText(), QString("None"));
        m.setPropertyValue(GPM::CurveSymbol, 14, 2);
        QCOMPARE(symbol->currentText(), QString("Hexagon"));
        auto* pattern = page.get<QComboBox>(GPM::CurveFillPattern, 0);
        QCOMPARE(pattern->count(), 15);
        // Fill patterns have no item data, so their value is the row.
        QVERIFY(!pattern->itemData(3).isValid());
        // Another list, then back to the built-in one.
        auto* own = m.createComboBox(GPM::LegendPositionInside, 0, {"a", "b", "c"}, 80);
        QCOMPARE(own->count(), 3);
        QCOMPARE(own->width(), 80);
        // Replaces the three custom entries by the two built-in ones in the same widget, so own
        // stays usable.
        m.resetPropertyWidget(GPM::LegendPositionInside, 0);
        QCOMPARE(own->count(), 2);
        QCOMPARE(own->itemText(1), QString("Outside"));
        // This combo box was never added to the layout and has no parent to delete it.
        delete own;
        // Properties of kind none are refused; no editor is not an error.
        QVERIFY(m.setPropertyValue(GPM::LastSync, 1, 0));
        QWidget plain;
        m.registerComponent(GPM::LastSync, 0, &plain);
        // The same call returned true before plain was registered. Only an existing editor makes a
        // property of kind none fail.
        QVERIFY(!m.setPropertyValue(GPM::LastSync, 1, 0));
        // The page was built without the axis groups, so there is no editor for this label and the
        // call still succeeds.
        QVERIFY(m.setPropertyValue(GPM::XAxisLabel, "x", 0));
    }

    // The record stores the format as a character code and the combo box works by rows, so loading
    // and saving both convert. The default shows up as the "g" row, and row 1 is saved as 'E'.
    void contourFormatShowsTheOptionOfItsLetter() {
        Page page(GPM::ApplyTargetContour);
        Record r(GRAPH_CONTOUR);
        // A new Record is zeroed, so the defaults must be written first for a format letter to be
        // there.
        GPM::loadBaseFromSettings(r.g);
        page.manager.loadSetting(r.g, GPM::ContourLabelsFormat, 0);
        auto* box = page.get<QComboBox>(GPM::ContourLabelsFormat);
        QCOMPARE(box->currentText(), QString("g (most concise of 'e' or 'f')"));
        box->setCurrentIndex(1);
        QVERIFY(page.manager.saveSetting(r.g, GPM::ContourLabelsFormat, 0));
        QCOMPARE(r->contourLabelsFormat, int('E'));
    }

    // Follows the colour property, style sheet and tool tip of a button while its value changes
    // and while it is disabled and enabled again.
    void colorButtons() {
        GPM m;
        std::unique_ptr<QPushButton> b(m.createColorButton(GPM::TitleColor, 0));
        QCOMPARE(b->text(), QString("  "));
        QCOMPARE(b->width(), 32);
        QVERIFY(m.setPropertyValue(GPM::TitleColor, "#66c2a5", 0));
        // Colours are normalised to lower-case #aarrggbb. Six digits gain the alpha ff, and
        // "#80FF0000" below keeps its own alpha of 80.
        QCOMPARE(b->property("color").toString(), QString("#ff66c2a5"));
        QCOMPARE(b->styleSheet(), QString("border: 1px solid #000; background-color:#ff66c2a5"));
        QCOMPARE(b->toolTip(), QString("#ff66c2a5"));
        QCOMPARE(m.propertyValue(GPM::TitleColor, 0), QVariant("#ff66c2a5"));
        m.setPropertyValue(GPM::TitleColor, "", 0);
        // An empty string makes an invalid QColor, whose name is opaque black.
        QCOMPARE(b->property("color").toString(), QString("#ff000000"));
        m.setPropertyValue(GPM::TitleColor, "#80FF0000", 0);
        QCOMPARE(b->property("color").toString(), QString("#80ff0000"));

        // Disabling swaps the icon, tool tip and style sheet but keeps the colour: "#80ff0000" is
        // back once the button is enabled again.
        m.setPropertyWidgetEnabled(GPM::TitleColor, false, 0);
        QVERIFY(!b->isEnabled());
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->iconSize(), QSize(32, 16));
        QCOMPARE(b->toolTip(), QString("Sync'd with a different value"));
        QCOMPARE(b->styleSheet(),
                 QString("border: 1px solid #c2c2c2; opacity: 0.2; background-color:#a0a0a4"));
        QVERIFY(!m.isPropertyWidgetEnabled(GPM::TitleColor, 0));
        m.setPropertyWidgetEnabled(GPM::TitleColor, true, 0);
        QVERIFY(b->icon().isNull());
        QCOMPARE(b->toolTip(), QString("#80ff0000"));
        QVERIFY(m.isPropertyWidgetEnabled(GPM::TitleColor, 0));
        // LegendColor has no editor here, and a missing editor counts as not enabled.
        QVERIFY(!m.isPropertyWidgetEnabled(GPM::LegendColor, 0));
        m.clear();
    }

    // A font editor is a container holding a label and a button. The tests reach them by layout
    // position, label at 0 and button at 1, so that order must stay.
    void fontLabels() {
        GPM m;
        std::unique_ptr<QWidget> w(m.createFontLabel(GPM::LegendFont, 0));
        auto* layout = qobject_cast<QHBoxLayout*>(w->layout());
        QVERIFY(layout != nullptr);
        auto* label = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        auto* button = qobject_cast<QPushButton*>(layout->itemAt(1)->widget());
        // Before a value is set the label shows the family alone; with a value it shows family and
        // point size.
        QCOMPARE(label->text(), QString("Verdana"));
        QCOMPARE(button->text(), QString("Change"));
        QCOMPARE(button->property("label").value<QObject*>(), label);
        m.setPropertyValue(GPM::LegendFont, "Verdana,10,-1,5,50,0,0,0,0,0", 0);
        QCOMPARE(label->text(), QString("Verdana 10"));
        // The full font string comes back, although the label shows only part of it.
        QCOMPARE(m.propertyValue(GPM::LegendFont, 0), QVariant("Verdana,10,-1,5,50,0,0,0,0,0"));
        m.setPropertyValue(GPM::LegendFont, "", 0);
        const QFont app = QApplication::font();
        // An empty value falls back to the application font. The expected text is built at run
        // time because that font differs between machines.
        QCOMPARE(label->text(), QString("%1 %2").arg(app.family()).arg(app.pointSize()));
        m.clear();
    }

    // Each sync property has a box per curve, but the five act as one switch. Followers keep their
    // own value while the switch is on and only report a marker instead.
    void syncBoxesTieFollowers() {
        Page page(GPM::ApplyTargetCurves);
        GPM& m = page.manager;
        // Gives curve 2 a colour of its own, so that it can be seen to survive while the button is
        // greyed.
        m.setPropertyValue(GPM::CurveLineColor, "#102030", 2);
        m.checkSyncCheckBox(GPM::CurveLineColor, true); // not a sync box: nothing
        for (int i = 0; i < 5; ++i)
            QVERIFY(page.get<QPushButton>(GPM::CurveLineColor, i)->isEnabled());
        // A click on any curve's box checks all five and greys the followers.
        page.get<QCheckBox>(GPM::CurveSyncLineColor, 3)->click();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(page.checked(GPM::CurveSyncLineColor, i));
            QVERIFY(!page.get<QPushButton>(GPM::CurveLineColor, i)->isEnabled());
            // The line box governs line colours only, so the fill buttons stay enabled.
            QVERIFY(page.get<QPushButton>(GPM::CurveFillColor, i)->isEnabled());
        }
        // With true the value obeys the sync box and is the marker ""; with false it is the colour
        // held by the button.
        QCOMPARE(m.propertyValue(GPM::CurveLineColor, 2, true), QVariant(""));
        QCOMPARE(m.propertyValue(GPM::CurveLineColor, 2, false), QVariant("#ff102030"));
        // A disabled box does not make its followers follow.
        m.setPropertyWidgetEnabled(GPM::CurveSyncLineColor, false, 0);
        // Disabling the box of curve 0 is enough to change what curve 2 reports.
        QCOMPARE(m.propertyValue(GPM::CurveLineColor, 2, true), QVariant("#ff102030"));
        m.setPropertyWidgetEnabled(GPM::CurveSyncLineColor, true, 0);
        m.checkSyncCheckBox(GPM::CurveSymbolSyncSymbolLineWidth, true);
        // Numeric followers report -1 where colours report "".
        QCOMPARE(m.propertyValue(GPM::CurveSymbolLineWidth, 4, true), QVariant(-1));
        Record r(GRAPH_XY);
        QVERIFY(m.saveSetting(r.g, GPM::CurveSymbolLineWidth, 2));
        // saveSetting stores the marker -1 and not the text of the line edit.
        QCOMPARE(r->curves[2].symbolThick, int16_t(-1));
        // The switch was turned on through curve 3 and is turned off through curve 0: any box
        // speaks for all five.
        page.get<QCheckBox>(GPM::CurveSyncLineColor, 0)->click();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!page.checked(GPM::CurveSyncLineColor, i));
            QVERIFY(page.get<QPushButton>(GPM::CurveLineColor, i)->isEnabled());
        }
    }

    // Properties are given by their enum numbers, so adding an enumerator before them shifts every
    // row. The column is an int because the enum is not declared as a metatype in this file.
    void enableRules_data() {
        QTest::addColumn<int>("property");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("fill colour XY") << 94 << 6 << 0 << false;
        QTest::newRow("fill colour Polar") << 94 << 4 << 0 << false;
        // For Area the fill colour is open on later curves too, while XY and Polar refuse it even
        // on curve 0.
        QTest::newRow("fill colour Area curve 3") << 94 << 5 << 3 << true;
        QTest::newRow("fill pattern Scatter") << 96 << 2 << 1 << true;
        QTest::newRow("line width Scatter") << 97 << 2 << 0 << false;
        // Bar has one line style for the whole plot, so only the editor of curve 0 is open.
        // Stacking and bar width follow the same pattern below.
        QTest::newRow("line style Bar curve 1") << 98 << 1 << 1 << false;
        QTest::newRow("line style Bar curve 0") << 98 << 1 << 0 << true;
        QTest::newRow("symbol Bar") << 99 << 1 << 0 << false;
        QTest::newRow("symbol line colour XY") << 102 << 6 << 4 << true;
        QTest::newRow("stacked Bar curve 0") << 103 << 1 << 0 << true;
        QTest::newRow("stacked Bar curve 1") << 103 << 1 << 1 << false;
        QTest::newRow("bar width Box curve 0") << 104 << 3 << 0 << true;
        QTest::newRow("bar width Box curve 1") << 104 << 3 << 1 << false;
        // Jitter is set per curve for Scatter, but for Box curve 1 is refused.
        QTest::newRow("jitter Scatter curve 4") << 105 << 2 << 4 << true;
        QTest::newRow("jitter Box curve 1") << 105 << 3 << 1 << false;
        QTest::newRow("group spacing Box") << 106 << 3 << 0 << true;
        QTest::newRow("group spacing Bar") << 106 << 1 << 0 << false;
        QTest::newRow("sync line Bar") << 109 << 1 << 0 << true;
        QTest::newRow("sync line Bar curve 1") << 109 << 1 << 1 << false;
        QTest::newRow("sync line XY") << 109 << 6 << 0 << false;
        QTest::newRow("sync fill") << 110 << 6 << 0 << false;
        QTest::newRow("sync symbol width Scatter") << 111 << 2 << 0 << false;
        // An index of -1 names no curve and still passes for this box.
        QTest::newRow("sync symbol width XY") << 111 << 6 << -1 << true;
        QTest::newRow("sync symbol colour Bar") << 112 << 1 << 0 << false;
        QTest::newRow("sync symbol colour Box") << 112 << 3 << 0 << true;
        QTest::newRow("title") << 3 << 1 << 0 << true;
        // 112 is the last property with a rule here; the number after it counts as enabled.
        QTest::newRow("beyond 112") << 113 << 1 << 0 << true;
    }
    void enableRules() {
        QFETCH(int, property);
        QFETCH(int, category);
        QFETCH(int, index);
        QFETCH(bool, enabled);
        GPM m;
        // The manager has no editors, so the answer comes from property, category and index alone.
        QCOMPARE(m.isPropertyEnabled(GPM::GraphicsProperty(property), C::Category(category), index),
                 enabled);
    }

    void legendPositionsFollowTheLegendSwitch() {
        GPM m;
        // Unlike the rules above, this one depends on an editor: without a legend check box the
        // positions are disabled.
        QVERIFY(!m.isPropertyEnabled(GPM::LegendPositionVertical, C::XY, 0));
        std::unique_ptr<QCheckBox> legend(m.createCheckBox(GPM::LegendEnabled, 0, "Legend"));
        std::unique_ptr<QComboBox> vertical(m.createComboBox(GPM::LegendPositionVertical, 0));
        legend->setChecked(true);
        QVERIFY(m.isPropertyEnabled(GPM::LegendPositionOrientation, C::XY, 0));
        legend->setChecked(false);
        // isPropertyEnabled only answers the question; this call applies the answer to the combo
        // box.
        m.updatePropertyWidgetEnabled(GPM::LegendPositionVertical, C::XY, 0);
        QVERIFY(!vertical->isEnabled());
        m.clear();
    }

    void curveEditorsByCategory() {
        Page page;
        // Surface leaves the symbol boxes of all five curves enabled, so the Bar call that follows
        // has something to turn off.
        page.manager.updateCurveWidgetsEnabled(C::Surface);
        for (int i = 0; i < 5; ++i) QVERIFY(page.get<QComboBox>(GPM::CurveSymbol, i)->isEnabled());
        page.manager.updateCurveWidgetsEnabled(C::Bar);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!page.get<QComboBox>(GPM::CurveSymbol, i)->isEnabled());
            QVERIFY(!page.get<QLineEdit>(GPM::CurveSymbolWidth, i)->isEnabled());
            // Bar width is one value for the whole plot, so just curve 0 keeps its editor.
            QCOMPARE(page.get<QLineEdit>(GPM::CurveBarWidth, i)->isEnabled(), i == 0);
            QVERIFY(page.get<QPushButton>(GPM::CurveFillColor, i)->isEnabled());
        }
    }

    // The sync boxes that a reset leaves checked, by category.
    void resetDefaultValues_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<bool>>("boxes"); // line, fill, symbol width, symbol colour
        // The boxes follow from the defaults: the Bar line colour is "", so its line box is
        // checked, and its fill colours come from the list, so its fill box is not.
        QTest::newRow("Bar") << 1 << QList<bool>{true, false, true, true};
        // Box is the case with the symbol width box unchecked, because its symbol line width
        // defaults to 1 and not to the marker -1.
        QTest::newRow("Box") << 3 << QList<bool>{false, false, false, true};
        QTest::newRow("Area") << 5 << QList<bool>{false, false, true, true};
        for (int c : {6, 2, 4, 7, 8})
            QTest::newRow(qPrintable(GraphicsUtil::graphProfileThemeFromCategory(c)))
                << c << QList<bool>{false, true, true, true};
    }
    void resetDefaultValues() {
        QFETCH(int, category);
        QFETCH(QList<bool>, boxes);
        Page page;
        page.manager.resetDefaultValues(C::Category(category));
        // This array, followers and boxes share one order, and the index k ties them together;
        // reorder all three or none.
        const GPM::GraphicsProperty sync[] = {GPM::CurveSyncLineColor, GPM::CurveSyncFillColor,
                                              GPM::CurveSymbolSyncSymbolLineWidth,
                                              GPM::CurveSymbolSyncSymbolLineColor};
        const GPM::GraphicsProperty followers[] = {GPM::CurveLineColor, GPM::CurveFillColor,
                                                   GPM::CurveSymbolLineWidth,
                                                   GPM::CurveSymbolLineColor};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(page.checked(sync[k], i), boxes[k]);
                // A follower is enabled exactly when its box is unchecked, on every curve.
                QCOMPARE(page.manager.component(followers[k], i)->isEnabled(), !boxes[k]);
            }
        QCOMPARE(page.get<QLineEdit>(GPM::TitleCaption)->text(), QString());
        QCOMPARE(page.get<QSlider>(GPM::LegendOpacity)->value(), 75);
        QCOMPARE(page.get<QComboBox>(GPM::SurfaceCameraAngle)->currentText(),
                 QString("Isometric Left"));
        // For XY the line colours come from the list by curve. The buttons hold the form with
        // alpha, so "#fc8d62" is expected as "#fffc8d62".
        if (category == C::XY)
            for (int i = 0; i < 5; ++i)
                QCOMPARE(
                    page.get<QPushButton>(GPM::CurveLineColor, i)->property("color").toString(),
                    QColor(GraphPreferencesData::DEFAULT_COLORS[i]).name(QColor::HexArgb));
    }

    // Sends changed settings from one record through the page into a second one. Anything lost on
    // loading or on saving shows up in the second record.
    void loadAllAndSaveAllRoundTrip() {
        Page page;
        Record r(GRAPH_XY);
        // Fills in all base settings first; the writes below then replace four of them with values
        // that cannot be mistaken for defaults.
        GPM::loadBaseFromSettings(r.g);
        GPM::writeSetting(r.g, "Caption", GPM::TitleCaption, 0);
        GPM::writeSetting(r.g, "#ff112233", GPM::CurveLineColor, 3);
        GPM::writeSetting(r.g, 7, GPM::CurveSymbolWidth, 4);
        GPM::writeSetting(r.g, "Verdana,14,-1,5,50,0,0,0,0,0", GPM::TitleFont, 0);
        page.manager.loadAll(r.g, C::XY);
        QCOMPARE(page.get<QLineEdit>(GPM::TitleCaption)->text(), QString("Caption"));
        QVERIFY(page.checked(GPM::CurveSyncFillColor, 2)); // fill colour "" in the record
        // The line colours in the record are not empty, so nothing follows and the box stays off.
        QVERIFY(!page.checked(GPM::CurveSyncLineColor, 2));
        QVERIFY(page.checked(GPM::CurveSymbolSyncSymbolLineWidth, 0));
        // The fill sync box is never enabled, so fill colours are the buttons'.
        page.manager.setPropertyWidgetEnabled(GPM::CurveSyncFillColor, true, 0);
        Record back(GRAPH_XY);
        GPM::loadBaseFromSettings(back.g);
        // Shows that saveAll overwrites a caption that is already there.
        GPM::writeSetting(back.g, "stale", GPM::TitleCaption, 0);
        QVERIFY(page.manager.saveAll(back.g, C::XY));
        QCOMPARE(QByteArray(back->title.text), QByteArray("Caption"));
        QCOMPARE(QByteArray(back->title.font.face), QByteArray("Verdana"));
        QCOMPARE(back->title.font.size, 14);
        QCOMPARE(QByteArray(back->curves[3].lineColor), QByteArray("#ff112233"));
        // The fill box was checked by loading and enabled by hand above. Disabled, it would have
        // let the button's own colour through instead of "".
        QCOMPARE(QByteArray(back->curves[1].fillColor), QByteArray(""));
        QCOMPARE(back->curves[4].symbolSize, int16_t(7));
        QCOMPARE(back->curves[4].symbolThick, int16_t(-1));
    }

    // For XY, loading sets the sync boxes from the record; for Surface it leaves them as they
    // were. The box is therefore checked before the load, so that a change would be noticed.
    void surfaceLoadLeavesSyncBoxes() {
        Page page;
        Record r(GRAPH_SURFACE);
        GPM::loadBaseFromSettings(r.g);
        GPM::writeSetting(r.g, 40, GPM::SurfaceZoomLevel, 0);
        page.manager.checkSyncCheckBox(GPM::CurveSyncLineColor, true);
        page.manager.loadAll(r.g, C::Surface);
        QCOMPARE(page.get<QSlider>(GPM::SurfaceZoomLevel)->value(), 40);
        QCOMPARE(page.get<QLineEdit>(GPM::ZLevelCount)->text(), QString("10"));
        QVERIFY(page.checked(GPM::CurveSyncLineColor, 4));
    }

    // saveAll is not all or nothing. The count "0" is refused, the record keeps its 10 and the
    // result is false, yet the caption is still written.
    void saveAllReportsARefusedLevelCount() {
        Page page;
        Record r(GRAPH_CONTOUR);
        GPM::loadBaseFromSettings(r.g);
        page.manager.loadAll(r.g, C::Contour);
        page.get<QLineEdit>(GPM::ZLevelCount)->setText("0");
        page.get<QLineEdit>(GPM::TitleCaption)->setText("Still written");
        QVERIFY(!page.manager.saveAll(r.g, C::Contour));
        QCOMPARE(r->zLevelCount, 10);
        QCOMPARE(QByteArray(r->title.text), QByteArray("Still written"));
    }

    // An accepted dialog delivers its colour with alpha; a cancelled one leaves the button's
    // "#66c2a5", read back with its alpha of ff.
    void colorDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("color");
        QTest::newRow("accept") << true << "#80336699";
        QTest::newRow("cancel") << false << "#ff66c2a5";
    }
    void colorDialog() {
        QFETCH(bool, accept);
        QFETCH(QString, color);
        GPM m;
        std::unique_ptr<QPushButton> b(m.createColorButton(GPM::LegendColor, 0));
        m.setPropertyValue(GPM::LegendColor, "#66c2a5", 0);
        QString title;
        answerDialog<QColorDialog>(
            [&](QColorDialog* d) {
                title = d->windowTitle();
                // The dialog has to open with the colour of the button, not with a default.
                QCOMPARE(d->currentColor(), QColor("#66c2a5"));
                // Without the alpha option the 80 in "#80336699" could not be chosen.
                QVERIFY(d->testOption(QColorDialog::ShowAlphaChannel));
                d->setCurrentColor(QColor("#80336699"));
            },
            accept);
        // Does not return until the dialog has closed, so the checks below see the final value.
        QTest::mouseClick(b.get(), Qt::LeftButton);
        // The title is filled in by the lambda, so an empty one would also reveal that no dialog
        // was answered.
        QCOMPARE(title, QString("Select Color"));
        QCOMPARE(m.propertyValue(GPM::LegendColor, 0), QVariant(color));
        m.clear();
    }

    // The dialog is set to 21 points in both rows; only accepting may replace the 10 set before.
    void fontDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("size");
        QTest::newRow("accept") << true << 21;
        QTest::newRow("cancel") << false << 10;
    }
    void fontDialog() {
        QFETCH(bool, accept);
        QFETCH(int, size);
        GPM m;
        std::unique_ptr<QWidget> w(m.createFontLabel(GPM::TitleFont, 0));
        m.setPropertyValue(GPM::TitleFont, "Verdana,10,-1,5,50,0,0,0,0,0", 0);
        answerDialog<QFontDialog>(
            [&](QFontDialog* d) {
                // Starts from the font the dialog shows and changes the size alone.
                QFont f = d->currentFont();
                f.setPointSize(21);
                d->setCurrentFont(f);
            },
            accept);
        auto* button = qobject_cast<QPushButton*>(w->layout()->itemAt(1)->widget());
        QTest::mouseClick(button, Qt::LeftButton);
        // Parses the value and compares the size only, because the rest of the font string can
        // depend on the Qt version and the fonts installed.
        QFont shown;
        shown.fromString(m.propertyValue(GPM::TitleFont, 0).toString());
        QCOMPARE(shown.pointSize(), size);
        m.clear();
    }
};
ORVIK_QT_TEST(PropertyEditorsTest)
#include "editors_test.moc"

// The editor widgets of graph properties: values read from and written into
// each kind of editor, curve indexes, the synchronised pairs and the colour
// buttons' styles.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <memory>
#include <vector>

#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;

namespace {
// The manager hands its widgets to the caller, which owns them.
struct Editors {
    GPM manager;
    std::vector<std::unique_ptr<QWidget>> widgets;
    // Takes ownership and returns the same pointer with its own type, so a create call can be
    // wrapped and its result used at once.
    template <class W> W* keep(W* w) {
        widgets.emplace_back(w);
        return w;
    }
    // The destructor body runs before any member is destroyed, so the manager is cleared while its
    // widgets still exist. After that the widgets go first and the manager last, the reverse of
    // their declaration.
    ~Editors() { manager.clear(); }
};
} // namespace

// Each test makes its own Editors, so no editor of one test is visible to the manager of another.
class PropertyEditorsTest : public QObject {
    Q_OBJECT

  private slots:
    void valuesOfEachKind() {
        Editors e;
        // Without an editor for the property, the value is an invalid QVariant rather than an
        // empty text.
        QCOMPARE(e.manager.propertyValue(GPM::TitleCaption, 0, true), QVariant());
        e.keep(e.manager.createLineEdit(GPM::TitleCaption, 0))->setText("abc");
        QCOMPARE(e.manager.propertyValue(GPM::TitleCaption, 0, true), QVariant("abc"));
        // A combo box without item data reads its index; the symbol list
        // carries data and reads it.
        QComboBox* box = e.keep(e.manager.createComboBox(GPM::TitleInterpreter, 0,
                                                         QStringList{"one", "two", "three"}, 0));
        box->setCurrentIndex(2);
        QCOMPARE(e.manager.propertyValue(GPM::TitleInterpreter, 0, true).toInt(), 2);
        // With an empty list of texts the manager fills in the symbols itself.
        QComboBox* symbols = e.keep(e.manager.createComboBox(GPM::CurveSymbol, 0, {}, 0));
        QCOMPARE(symbols->count(), 16);
        // Data runs one behind the index: item 0 carries -1 and item 15 carries 14.
        for (int i = 0; i < 16; ++i) QCOMPARE(symbols->itemData(i).toInt(), i - 1);
        symbols->setCurrentIndex(symbols->findText("Ellipse"));
        // findText gives -1 for a missing text, which would leave nothing selected. The value
        // could then convert to 0 as well, and the next check would pass for the wrong reason.
        QVERIFY(symbols->currentIndex() >= 0);
        // "Ellipse" has data 0 and so sits at index 1; reading the index instead would give 1.
        QCOMPARE(e.manager.propertyValue(GPM::CurveSymbol, 0, true).toInt(), 0);
        QComboBox* patterns = e.keep(e.manager.createComboBox(GPM::CurveFillPattern, 0, {}, 0));
        QCOMPARE(patterns->count(), 15);
        // The patterns carry no data, so their value is the index, as with the interpreter box
        // above.
        for (int i = 0; i < patterns->count(); ++i) QVERIFY(!patterns->itemData(i).isValid());
    }

    void curveIndexes() {
        Editors e;
        // Index 7 is curve 2's editor (the remainder of a division by 5).
        e.keep(e.manager.createLineEdit(GPM::CurveLabel, 2))->setText("third");
        QCOMPARE(e.manager.propertyValue(GPM::CurveLabel, 7, true), QVariant("third"));
        // A singleton curve property is read from curve 0's editor.
        QComboBox* stacked =
            e.keep(e.manager.createComboBox(GPM::CurveBarStacked, 0, QStringList{"no", "yes"}, 0));
        stacked->setCurrentIndex(1);
        QCOMPARE(e.manager.propertyValue(GPM::CurveBarStacked, 3, false).toInt(), 1);
    }

    void comboValuesWritten() {
        Editors e;
        QComboBox* box = e.keep(e.manager.createComboBox(
            GPM::LegendBorderStyle, 0, QStringList{"a", "b", "c", "d", "e", "f"}, 0));
        // Starts away from 0, so that the fall back to option 0 is a visible change.
        box->setCurrentIndex(3);
        // No item holds "abc" as data: its integer value 0 is the option.
        QVERIFY(e.manager.setPropertyValue(GPM::LegendBorderStyle, "abc", 0));
        QCOMPARE(box->currentIndex(), 0);
        // The tool tip follows the text of the selected item, so it has to be updated with each
        // change of the index.
        QCOMPARE(box->toolTip(), QString("a"));
        // Past the last item: nothing changes.
        QVERIFY(e.manager.setPropertyValue(GPM::LegendBorderStyle, 9, 0));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(e.manager.setPropertyValue(GPM::LegendBorderStyle, 4, 0));
        QCOMPARE(box->currentIndex(), 4);
        QCOMPARE(box->toolTip(), QString("e"));
        // No editor at that index: true, nothing done.
        QVERIFY(e.manager.setPropertyValue(GPM::LegendBorderStyle, 1, 3));
    }

    void colourButtons() {
        Editors e;
        QPushButton* b = e.keep(e.manager.createColorButton(GPM::CurveLineColor, 0));
        QCOMPARE(b->width(), 32);
        QVERIFY(e.manager.setPropertyValue(GPM::CurveLineColor, "#66c2a5", 0));
        // Six hex digits are widened to eight with the alpha in front: "#66c2a5" becomes
        // "#ff66c2a5", fully opaque. The property, the style and the tool tip all use this form.
        QCOMPARE(b->property("color").toString(), QString("#ff66c2a5"));
        QCOMPARE(b->styleSheet(), QString("border: 1px solid #000; background-color:#ff66c2a5"));
        QCOMPARE(b->toolTip(), QString("#ff66c2a5"));
        QCOMPARE(e.manager.propertyValue(GPM::CurveLineColor, 0, true), QVariant("#ff66c2a5"));
        // An empty colour is accepted and becomes opaque black instead of leaving the previous
        // colour in place.
        QVERIFY(e.manager.setPropertyValue(GPM::CurveLineColor, "", 0));
        QCOMPARE(b->property("color").toString(), QString("#ff000000"));
        e.manager.setPropertyWidgetEnabled(GPM::CurveLineColor, false, 0);
        QVERIFY(!b->isEnabled());
        QVERIFY(!b->icon().isNull());
        // While disabled, the button shows this note in place of its colour; enabling it brings
        // back the last colour set, here the black from the empty text.
        QCOMPARE(b->toolTip(), QString("Sync'd with a different value"));
        QVERIFY(b->styleSheet().startsWith("border: 1px solid #c2c2c2; opacity: 0.2;"));
        e.manager.setPropertyWidgetEnabled(GPM::CurveLineColor, true, 0);
        QVERIFY(b->icon().isNull());
        QCOMPARE(b->toolTip(), QString("#ff000000"));
    }

    void fontLabels() {
        Editors e;
        QWidget* w = e.keep(e.manager.createFontLabel(GPM::TitleFont, 0));
        // The returned widget is only a container, with the text in a label as the first item of
        // its layout. Each cast gives null on another type, so it is verified before use.
        auto* layout = qobject_cast<QHBoxLayout*>(w->layout());
        QVERIFY(layout);
        auto* label = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        QVERIFY(label);
        // Before a value is set, the label shows the default family without a size.
        QCOMPARE(label->text(), QString("Verdana"));
        QVERIFY(e.manager.setPropertyValue(GPM::TitleFont, "Verdana,10,-1,5,50,0,0,0,0,0", 0));
        // Only the first two fields of the font text, family and point size, appear in the label.
        QCOMPARE(label->text(), QString("Verdana 10"));
    }

    void synchronisedPairs() {
        Editors e;
        std::vector<QPushButton*> colours;
        std::vector<QCheckBox*> boxes;
        // One colour button and one check box for each of the five curves; switching the pair has
        // to reach them all.
        for (int c = 0; c < 5; ++c) {
            colours.push_back(e.keep(e.manager.createColorButton(GPM::CurveLineColor, c)));
            boxes.push_back(e.keep(e.manager.createCheckBox(GPM::CurveSyncLineColor, c, "sync")));
            e.manager.setPropertyValue(GPM::CurveLineColor, "#123456", c);
        }
        // Not the check box of a pair: nothing.
        e.manager.checkSyncCheckBox(GPM::CurveLineColor, true);
        for (int c = 0; c < 5; ++c) QVERIFY(colours[c]->isEnabled() && !boxes[c]->isChecked());
        e.manager.checkSyncCheckBox(GPM::CurveSyncLineColor, true);
        for (int c = 0; c < 5; ++c) QVERIFY(!colours[c]->isEnabled() && boxes[c]->isChecked());
        // With true as the last argument, a synchronised colour reads as an empty text; with
        // false, the editor's own colour is returned.
        QCOMPARE(e.manager.propertyValue(GPM::CurveLineColor, 2, true), QVariant(QString()));
        QCOMPARE(e.manager.propertyValue(GPM::CurveLineColor, 2, false), QVariant("#ff123456"));
        // A click on any curve's box frees all five.
        boxes[3]->click();
        for (int c = 0; c < 5; ++c) QVERIFY(colours[c]->isEnabled() && !boxes[c]->isChecked());
        // The colour set before synchronising was kept all along and counts again once the pair is
        // released.
        QCOMPARE(e.manager.propertyValue(GPM::CurveLineColor, 2, true), QVariant("#ff123456"));
    }
};

ORVIK_QT_TEST(PropertyEditorsTest)
#include "editors_test.moc"

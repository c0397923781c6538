// The graph-setting sections of the preferences dialog's Graphics page: the
// sections of each graph category, the section kept across profiles, the
// rows of the series sections, the contour label example and the colour
// levels, with the graphics library's real profiles and editors.
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <functional>

#include "canvasbase/graphicsutil.h"
#include "common/doubleslider.h"
#include "canvasbase/iconfactory.h"
#include "preferences/graphpreferencesdata.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "prefs_env.h"
#include "qttest.h"

using P = PreferencesData;
using GP = GraphicsPropertyManager;

namespace {

QStringList sectionTitles(const OrvikPreferences& dialog) {
    QStringList titles;
    for (int i = 0; i < dialog.sectionList()->count(); ++i)
        titles << dialog.sectionList()->item(i)->text();
    return titles;
}

// An id names a section independently of its row: "X-Axis" has id 3 everywhere, but it stands in
// row 2 for a surface and in row 3 for a contour.
QList<int> sectionIds(const OrvikPreferences& dialog) {
    QList<int> ids;
    for (int i = 0; i < dialog.sectionList()->count(); ++i)
        ids << dialog.sectionList()->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Changing the list's index makes the dialog switch profiles during the call, as the last check
// shows. A failed check returns from this helper alone, and the calling test goes on.
void showProfile(OrvikPreferences& dialog, const QString& key) {
    const int index = dialog.profileList()->findData(key, Qt::UserRole + 1);
    QVERIFY(index >= 0);
    dialog.profileList()->setCurrentIndex(index);
    QCOMPARE(dialog.activeProfile(), key);
}

// The group titles and row labels of the section shown.
QStringList shownRows(OrvikPreferences& dialog) {
    // The stack is found through the parent it shares with the section title, and its current page
    // is the section on screen. The other sections are not read.
    auto* stack = dialog.sectionTitle()->parentWidget()->findChild<QStackedWidget*>();
    QStringList rows;
    auto* scroll = qobject_cast<QScrollArea*>(stack->currentWidget());
    // The children come parent first and in the order they were added. The rows therefore follow
    // the way the section is built, and the expected lists depend on that order.
    for (QObject* o : scroll->widget()->findChildren<QObject*>()) {
        if (auto* g = qobject_cast<QGroupBox*>(o)) rows << "[" + g->title() + "]";
        // A label counts as a row when it has a buddy, the editor it belongs to. Other labels are
        // left out. Square brackets mark group titles and round ones check boxes, so equal texts
        // of different kinds stay distinct.
        if (auto* l = qobject_cast<QLabel*>(o); l && !l->text().isEmpty() && l->buddy())
            rows << l->text();
        if (auto* c = qobject_cast<QCheckBox*>(o); c && !c->text().isEmpty())
            rows << "(" + c->text() + ")";
    }
    return rows;
}

// An id that the profile does not have leaves the selection as it was. The tests therefore check
// the section title or the visibility of the section's widgets afterwards.
void selectSection(OrvikPreferences& dialog, int id) {
    QListWidget* list = dialog.sectionList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id) list->setCurrentRow(i);
}

QStringList levelTexts(const OrvikPreferences& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.colorLevelList()->count(); ++i)
        texts << dialog.colorLevelList()->item(i)->text();
    return texts;
}

} // namespace

// The active profile decides which sections the dialog builds, so a test stores it first and then
// opens the dialog. Edits go from the editors into the dialog's working profiles through
// saveProfileEditors(). No test here applies or accepts the dialog, so the library keeps its
// profiles, and init() has to reset just the settings.
class PreferencesSectionsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        prefs_test::removeSettingsFile();
        P::instance().setDefaults(-1);
    }

    // The gaps in the ids are the sections left out: a surface has no legend (2), a contour has no
    // Z axis (5), and the "Only" sections 7 and 8 belong to one category each. Ids 9 to 13 are the
    // series 1 to 5.
    void sectionsOfEachCategory_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("titles");
        const QStringList series = {"Series 1", "Series 2", "Series 3", "Series 4", "Series 5"};
        QTest::newRow("surface") << "surface" << QList<int>{0, 1, 3, 4, 5, 6, 8}
                                 << QStringList{"General", "Title",  "X-Axis",      "Y-Axis",
                                                "Z-Axis",  "Colors", "Surface Only"};
        QTest::newRow("contour") << "contour" << QList<int>{0, 1, 2, 3, 4, 6, 7}
                                 << QStringList{"General", "Title",  "Legend",      "X-Axis",
                                                "Y-Axis",  "Colors", "Contour Only"};
        // These six profiles share one list of sections. What differs between them is the content
        // of the series sections, which seriesRows() checks.
        for (const char* other : {"xy", "bar", "scatter", "box", "polar", "area"})
            QTest::newRow(other) << other << QList<int>{0, 1, 2, 3, 4, 9, 10, 11, 12, 13}
                                 << QStringList{"General", "Title", "Legend", "X-Axis", "Y-Axis"} +
                                        series;
    }

    void sectionsOfEachCategory() {
        QFETCH(QString, profile);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, titles);
        P::instance().setValue(P::GfxActiveTheme, profile);
        OrvikPreferences dialog;
        QCOMPARE(sectionIds(dialog), ids);
        QCOMPARE(sectionTitles(dialog), titles);
        QCOMPARE(dialog.sectionList()->currentRow(), 0);
        QCOMPARE(dialog.sectionTitle()->text(), QString("General"));
    }

    // The section shown stays across profiles that have it, else "General".
    void sectionKeptAcrossProfiles() {
        OrvikPreferences dialog;
        // Id 11 is "Series 3". The scatter profile has this section too and keeps it, but a
        // surface has no series at all, so the dialog has to fall back to row 0.
        selectSection(dialog, 11);
        QCOMPARE(dialog.sectionTitle()->text(), QString("Series 3"));
        showProfile(dialog, "scatter");
        QCOMPARE(dialog.sectionList()->currentItem()->data(Qt::UserRole).toInt(), 11);
        QCOMPARE(dialog.sectionTitle()->text(), QString("Series 3"));
        showProfile(dialog, "surface");
        QCOMPARE(dialog.sectionList()->currentRow(), 0);
        QCOMPARE(dialog.sectionTitle()->text(), QString("General"));
    }

    // The lists hold every group title, row label and check box in order. "Color:" appears once
    // for each group that has a colour, so the position is what tells the entries apart.
    void seriesRows_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("bar") << "bar"
                             << QStringList{
                                    "[General]",        "Legend Text:",     "[Line]",   "Color:",
                                    "(Use Fill Color)", "Width (px):",      "Style:",   "[Fill]",
                                    "Color:",           "(Use Line Color)", "Opacity:", "Pattern:"};
        QTest::newRow("scatter") << "scatter"
                                 << QStringList{
                                        "[General]", "Legend Text:", "Jitter Range:", "[Line]",
                                        "Color:",    "Width (px):",  "[Symbol Fill]", "Color:",
                                        "Opacity:",  "Pattern:",     "[Symbol]",      "Symbol:",
                                        "Size (px):"};
        QTest::newRow("box") << "box"
                             << QStringList{
                                    "[General]",       "Legend Text:",    "[Line]",
                                    "Color:",          "Width (px):",     "Style:",
                                    "[Fill]",          "Color:",          "Opacity:",
                                    "Pattern:",        "[Outliers]",      "Symbol:",
                                    "Size (px):",      "Outline Color:",  "(Use Line Color)",
                                    "Thickness (px):", "(Use Line Width)"};
    }

    void seriesRows() {
        QFETCH(QString, profile);
        QFETCH(QStringList, rows);
        P::instance().setValue(P::GfxActiveTheme, profile);
        OrvikPreferences dialog;
        // Id 9 is the first series.
        selectSection(dialog, 9);
        QCOMPARE(dialog.sectionTitle()->text(), QString("Series 1"));
        QCOMPARE(shownRows(dialog), rows);
    }

    // The example follows the format and precision editors.
    void contourExample() {
        P::instance().setValue(P::GfxActiveTheme, "contour");
        OrvikPreferences dialog;
        QLabel* example = dialog.contourExample();
        QVERIFY(example);
        // The editors can be fetched and used although the dialog still shows its first section.
        auto* format = qobject_cast<QComboBox*>(
            dialog.propertyManager().component(GP::ContourLabelsFormat, 0));
        auto* precision = qobject_cast<QLineEdit*>(
            dialog.propertyManager().component(GP::ContourLabelsPrecision, 0));
        QVERIFY(format && precision);
        QCOMPARE(precision->maxLength(), 2);
        // The pattern has to match a whole entry, so this finds the one that starts with "f" and a
        // space. Looking up the index keeps the test independent of the order of the formats.
        const int f = GraphPreferencesData::SCI_FORMAT_FLAGS.indexOf(QRegularExpression("f .*"));
        QVERIFY(f >= 0);
        format->setCurrentIndex(f);
        precision->clear();
        // Typed like a user's input into the emptied field, so the example has to follow each key.
        QTest::keyClicks(precision, "3");
        // With three decimals the two tiny samples round to zero, and the negative one keeps its
        // sign as "-0.000". The sample 1.23456789876543 becomes 1.235.
        QCOMPARE(example->text(), QString("<html><head/><body>0.000<br/>1.235<br/>-0.000<br/>"
                                          "-1.235</body></html>"));
        const int e = GraphPreferencesData::SCI_FORMAT_FLAGS.indexOf(QRegularExpression("e .*"));
        format->setCurrentIndex(e);
        // The field still holds the "3", so this key makes it "30", the two characters that the
        // field allows.
        QTest::keyClicks(precision, "0");
        // Precision 30 is capped at 16.
        QCOMPARE(example->text(),
                 QString("<html><head/><body>1.2345677999999999e-07<br/>1.2345678987654300e+00<br/>"
                         "-1.2345678900000000e-04<br/>-1.2345677777770001e+00</body></html>"));
    }

    // The surface section's two sliders: lighting on the graph's own scale
    // of 1 to 10 and zoom on 0 to 100, each showing its value as a tooltip,
    // the defaults (lighting 5, zoom 70) shown and a moved position saved.
    void surfaceSliders() {
        P::instance().setValue(P::GfxActiveTheme, "surface");
        OrvikPreferences dialog;
        selectSection(dialog, 8);
        QCOMPARE(dialog.sectionTitle()->text(), QString("Surface Only"));
        struct Case {
            GP::GraphicsProperty property;
            int minimum, maximum, shown, moved;
            const char* tip;
        };
        // The numbers are the range, the position shown at first and the position to move to. The
        // tooltip is expected to follow the moved position.
        for (const Case& c : {Case{GP::SurfaceLighting, 1, 10, 5, 8, "8"},
                              Case{GP::SurfaceZoomLevel, 0, 100, 70, 35, "35"}}) {
            auto* slider =
                qobject_cast<DoubleSlider*>(dialog.propertyManager().component(c.property, 0));
            QVERIFY2(slider, qPrintable(QString::number(int(c.property))));
            QCOMPARE(slider->orientation(), Qt::Horizontal);
            QCOMPARE(slider->minimum(), c.minimum);
            QCOMPARE(slider->maximum(), c.maximum);
            QCOMPARE(slider->minimumWidth(), 100);
            QCOMPARE(slider->maximumWidth(), 100);
            // Without tracking, dragging the handle reports a new value on release and not on the
            // way. A value set by code is reported at once, so the test needs no mouse.
            QVERIFY(!slider->hasTracking());
            QCOMPARE(slider->value(), c.shown);
            slider->setValue(c.moved);
            QCOMPARE(slider->toolTip(), QString(c.tip));
        }
        dialog.saveProfileEditors("surface");
        const auto& graph = dialog.workingProfiles()["surface"].graph;
        // Read from the working profile after the save, since the moved sliders alone do not prove
        // that their values reach the graph.
        QCOMPARE(GP::readSetting(graph, GP::SurfaceLighting, 0).toInt(), 8);
        QCOMPARE(GP::readSetting(graph, GP::SurfaceZoomLevel, 0).toInt(), 35);
    }

    // A shown profile lists its levels with alpha; Restore Defaults refills
    // the category's defaults without it.
    void colorLevels() {
        P::instance().setValue(P::GfxActiveTheme, "contour");
        OrvikPreferences dialog;
        // A guarded pointer, because the list is destroyed later in this test and the end of the
        // test checks that it has become null.
        QPointer<QListWidget> list = dialog.colorLevelList();
        QVERIFY(list);
        const QStringList stored =
            GP::readSetting(dialog.workingProfiles()["contour"].graph, GP::ZLevelColors, 0)
                .toStringList();
        QVERIFY(!stored.isEmpty());
        QStringList withAlpha;
        // The full form puts the alpha value in front: a stored opaque "#102030" is listed as
        // "#ff102030".
        for (const QString& c : stored) withAlpha << QColor(c).name(QColor::HexArgb);
        QCOMPARE(levelTexts(dialog), withAlpha);
        // The text gives the colour's name, while the background carries the colour itself.
        QCOMPARE(list->item(0)->background().color(), QColor(stored[0]));
        QCOMPARE(list->maximumWidth(), 100);
        QCOMPARE(list->height(), 155);

        // Moves at the ends do nothing; the last level is never deleted.
        list->setCurrentRow(0);
        // The first level is selected, so there is nothing above it to change places with.
        QMetaObject::invokeMethod(&dialog, "moveLevelColorUp", Qt::DirectConnection);
        QCOMPARE(levelTexts(dialog), withAlpha);
        QMetaObject::invokeMethod(&dialog, "moveLevelColorDown", Qt::DirectConnection);
        // The selection moves along with the level, so repeated moves carry the same colour
        // further down.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->item(1)->text(), withAlpha[0]);
        // Row 0 is deleted again and again until one level is left. The loop ends because the slot
        // removes one level in each call.
        while (list->count() > 1) {
            list->setCurrentRow(0);
            QMetaObject::invokeMethod(&dialog, "deleteColorLevel", Qt::DirectConnection);
        }
        list->setCurrentRow(0);
        // One more deletion is refused, so a profile keeps at least one colour level.
        QMetaObject::invokeMethod(&dialog, "deleteColorLevel", Qt::DirectConnection);
        QCOMPARE(list->count(), 1);
        // Set up before the slot is called, because the slot waits in the modal colour dialog. The
        // timer fires inside that dialog's event loop and answers it.
        QTimer::singleShot(50, [] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!chooser) return;
            chooser->setCurrentColor(QColor(0x80, 0x10, 0x20, 0x30));
            chooser->accept();
        });
        QMetaObject::invokeMethod(&dialog, "addColorLevel", Qt::DirectConnection);
        QCOMPARE(list->count(), 2);
        // The colour was given as red 80, green 10, blue 20 and alpha 30, all hexadecimal. The
        // text puts the alpha first, which gives "#30801020".
        QCOMPARE(list->item(1)->text(), QString("#30801020"));
        // The new level is appended at the end and becomes the selected one.
        QCOMPARE(list->currentRow(), 1);

        // The page's editors reach the template when the profile is stored.
        dialog.saveProfileEditors("contour");
        QCOMPARE(GP::readSetting(dialog.workingProfiles()["contour"].graph, GP::ZLevelColors, 0)
                     .toStringList()
                     .size(),
                 2);

        QListWidget* pages = dialog.pageList();
        // Row 4 is the Graphics page, which is shown while the defaults are restored.
        pages->setCurrentRow(4);
        dialog.restoreDefaultValues();
        QStringList defaults;
        for (const QString& c :
             GP::propertyDefaultValue(GP::ZLevelColors, GraphicsUtil::Contour, 0).toStringList())
            defaults << QColor(c).name(QColor::HexRgb);
        QCOMPARE(levelTexts(dialog), defaults);

        // Another category's sections take the list with them.
        showProfile(dialog, "xy");
        // The old sections are removed by deferred deletion, which ordinary event handling in a
        // test need not carry out. The pending deletions are therefore sent explicitly before the
        // pointer is checked.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
        QVERIFY(!dialog.colorLevelList());
        // Without a list the slot has to return at once. If it opened its colour dialog, nothing
        // here would answer it and the test would hang. Saving the editors must cope with the
        // missing list as well.
        QMetaObject::invokeMethod(&dialog, "addColorLevel", Qt::DirectConnection);
        dialog.saveProfileEditors("xy");
    }

    // Every level is drawn in its own colour, the selected one too: framed
    // black and white instead of covered by the selection colour. The
    // buttons show the icons of their commands and no text.
    void colorLevelsDrawnInTheirColours() {
        P::instance().setValue(P::GfxActiveTheme, "contour");
        OrvikPreferences dialog;
        dialog.pageList()->setCurrentRow(4);
        // The list is drawn on the screen when three choices come together: page 4, its tab 1 and
        // section 6, "Colors". The picture taken below needs all of them.
        qobject_cast<QTabWidget*>(dialog.pageStack()->widget(4))->setCurrentIndex(1);
        selectSection(dialog, 6);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget* list = dialog.colorLevelList();
        // Three levels are compared, and the middle one is selected. The rows around it show how
        // an unselected level is drawn.
        QVERIFY(list && list->count() >= 3);
        list->setCurrentRow(1);
        QVERIFY(QTest::qWaitFor([list] { return list->isVisible(); }));
        QTest::qWait(0);
        // The picture is converted to a format without alpha, so that its pixels can be compared
        // with the exact colours of the levels.
        const QImage image =
            list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < 3; ++row) {
            // The delegate fills the row's top 23 pixels.
            QRect rect = list->visualItemRect(list->item(row)) & image.rect();
            rect.setHeight(qMin(rect.height(), 23));
            const QColor colour = list->item(row)->background().color();
            // A translucent colour would be blended with the background, and no pixel would match
            // it.
            QCOMPARE(colour.alpha(), 255);
            // The first count must exceed a third of the row's area: a row of 90 by 23 pixels has
            // 2070, so at least 691 must show the level's own colour. A row covered by the
            // selection colour fails this.
            int same = 0, black = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    same += c == colour;
                    black += c == QColor(Qt::black);
                }
            // The rest is the row's text and, selected, its frames and the
            // selection colour around them.
            QVERIFY2(same > rect.width() * rect.height() / 3,
                     qPrintable(QString("row %1: %2 of %3 pixels in %4")
                                    .arg(row)
                                    .arg(same)
                                    .arg(rect.width() * rect.height())
                                    .arg(colour.name())));
            // The selected row needs as many black pixels as it is wide, which is the length of
            // one long side of the frame. The few dark pixels of the text do not reach that
            // number.
            if (row == 1) QVERIFY2(black >= rect.width(), qPrintable(QString::number(black)));
        }

        // The tooltip identifies a button, so the order in which the buttons were created does not
        // matter.
        const struct {
            int icon;
            const char* tip;
        } buttons[] = {{56, "Add a color"},
                       {54, "Remove selected color"},
                       {74, "Edit selected color"},
                       {64, "Move the selected color up one in the ordering list"},
                       {65, "Move the selected color down one in the ordering list"}};
        const QList<QPushButton*> shown = list->parentWidget()->findChildren<QPushButton*>();
        // The exact count also excludes a further button that the table does not know.
        QCOMPARE(shown.size(), 5);
        for (const auto& b : buttons) {
            QPushButton* button = nullptr;
            for (QPushButton* candidate : shown)
                if (candidate->toolTip() == QLatin1String(b.tip)) button = candidate;
            // The pointer is still null when no button has this tooltip, and the message then
            // tells which one is missing.
            QVERIFY2(button, b.tip);
            QVERIFY2(button->text().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!button->icon().isNull(), b.tip);
            // Icons have no comparison of their own, so both are drawn at 16 pixels and compared
            // as images.
            QCOMPARE(button->icon().pixmap(16).toImage(),
                     IconFactory::icon(b.icon).pixmap(16).toImage());
        }
    }
};

ORVIK_QT_TEST(PreferencesSectionsTest)
#include "sections_test.moc"

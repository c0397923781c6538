// The preferences dialog as a person sees it, on a real X server: each of
// its six pages chosen by a click on its row (the first five with their
// mode icons), the editor and debugger colours drawn on their buttons, the
// graph profiles, and a check box changed by a click and kept by OK. One
// picture a page.
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"

using P = PreferencesData;

namespace {

// The area is in the widget's own coordinates and the result in the window's, which is what the
// clicks and pictures use. For a list, pass its viewport: visualItemRect counts from there, so the
// list itself would put the point off by its frame.
QPoint centreIn(QWidget* window, QWidget* widget, const QRect& area) {
    return widget->mapTo(window, area.center());
}

// One number serves as the row in the list and as the page's index in the stack, so both must keep
// the same order. The wait polls for up to five seconds because the click is handled by the event
// loop; callers can then take a picture of the new page.
void clickRow(OrvikPreferences& dialog, int row) {
    QListWidget* list = dialog.pageList();
    screentest::click(&dialog,
                      centreIn(&dialog, list->viewport(), list->visualItemRect(list->item(row))));
    screentest::expect(
        QTest::qWaitFor([&] { return dialog.pageStack()->currentIndex() == row; }, 5000),
        QString("a click on row %1 did not show its page").arg(row));
}

// The tabs must belong to the page now shown, since the click lands on whatever the dialog has at
// that point. As tabRect is in the bar's coordinates, the bar is what gets mapped.
void clickTab(OrvikPreferences& dialog, QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    screentest::click(&dialog, centreIn(&dialog, bar, bar->tabRect(index)));
    screentest::expect(QTest::qWaitFor([&] { return tabs->currentIndex() == index; }, 5000),
                       "a click on tab " + tabs->tabText(index) + " did not show it");
}

// The title is drawn: some of its pixels are dark text on the dialog.
void expectTitleDrawn(OrvikPreferences& dialog, const QImage& image, const QString& page) {
    QLabel* title = dialog.pageTitle();
    screentest::expectText(&dialog, page);
    const QRect area(title->mapTo(&dialog, QPoint(0, 0)), title->size());
    // The text check alone would pass for a label that holds the words but paints nothing, so the
    // painted pixels are counted too. A pixel of (60, 64, 72) has grey 63 and counts; a light
    // background does not. QRect's bottom() and right() lie inside the area, hence the inclusive
    // loops.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80) ++dark;
    screentest::expect(dark > 30, page + ": the page title is not drawn");
}

// The image must be a picture of this dialog with the buttons' tab in front, because it is read at
// their positions in the dialog. Each key must be a colour preference edited by a push button: the
// cast's result is used directly. The centre pixel may differ from the stored colour by 2 at most.
void expectButtonColours(OrvikPreferences& dialog, const QImage& image,
                         const QList<P::PreferenceProperty>& keys) {
    for (P::PreferenceProperty key : keys) {
        auto* button = qobject_cast<QPushButton*>(dialog.editorOf(key));
        const QColor colour(P::instance().value(key).toString());
        screentest::expectPixel(image, button->mapTo(&dialog, button->rect().center()), colour, 2);
    }
}

} // namespace

int main(int argc, char** argv) {
    // A settings folder of this run alone.
    const QString home = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath()) + "/home";
    // Settings left by an earlier run would change the starting values, and the check box clicked
    // at the end has to begin unchecked. With ORVIK_SCREEN_WORK unset and a temporary folder of
    // /tmp, the folder emptied here is /tmp/home.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    // QSettings looks here for its files on Unix, so this comes before anything opens the
    // settings. The organization and application names below complete the path, and the
    // QSettings() at the end of main finds the same store through them.
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName("preferences-screens");
    QApplication app(argc, argv);
    // The mode icons are drawn in the theme's colours.
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));

    OrvikPreferences dialog;
    if (!screentest::showAndWait(&dialog)) return screentest::finish();
    const QStringList pages = {"Command", "Edit", "Data", "Debug", "Graphics", "Advanced"};
    // Counting down ends on row 0, so "Command" is the chosen row when the icons are checked
    // below.
    for (int row = pages.size() - 1; row >= 0; --row) {
        clickRow(dialog, row);
        const QImage image = screentest::shot(&dialog, "prefs_page_" + pages[row].toLower());
        expectTitleDrawn(dialog, image, pages[row]);
        // The chosen row is drawn in the selection colour, the others not.
        QListWidget* list = dialog.pageList();
        // Two pixels in from the row's top left corner, a spot ahead of the icon and the text, so
        // the background is what gets compared.
        const QPoint chosen =
            list->viewport()->mapTo(&dialog, list->visualItemRect(list->item(row)).topLeft()) +
            QPoint(2, 2);
        screentest::expectPixel(image, chosen, dialog.palette().color(QPalette::Highlight), 8);
    }
    // Each of the first five rows shows its grey icon, and "Advanced" its
    // settings icon (a dark gear), before the text.
    {
        const QImage image = screentest::shot(&dialog, "prefs_page_command");
        QListWidget* list = dialog.pageList();
        // Row 0 is left out: it is the chosen one, and its selection colour would be counted as
        // icon pixels.
        for (int row = 1; row < 6; ++row) {
            const QRect item = list->visualItemRect(list->item(row));
            const QPoint origin = list->viewport()->mapTo(&dialog, item.topLeft());
            int drawn = 0, text = 0;
            for (int y = 0; y < item.height(); ++y)
                for (int x = 0; x < 24; ++x) {
                    // Columns 2 to 25 of the row are read, the strip that holds the icon.
                    const int grey = qGray(image.pixel(origin + QPoint(x + 2, y)));
                    // The two counts overlap: a grey of 90 adds to both, a grey of 150 to drawn
                    // only. In the first five rows a dark pixel would therefore mean text running
                    // into the icon's strip. The gear of "Advanced" is dark itself, so for that
                    // row only drawn is tested.
                    drawn += grey < 235;
                    text += grey < 100;
                }
            if (row < 5)
                screentest::expect(
                    drawn > 10 && text == 0,
                    pages[row] + QString(": %1 icon and %2 text pixels").arg(drawn).arg(text));
            else
                screentest::expect(drawn > 10, QString("Advanced: %1 icon pixels").arg(drawn));
        }
        screentest::expect(!list->item(5)->icon().isNull(), "Advanced has no icon");
    }

    clickRow(dialog, 1);
    auto* editTabs = qobject_cast<QTabWidget*>(dialog.pageStack()->widget(1));
    clickTab(dialog, editTabs, 1);
    const QImage colours = screentest::shot(&dialog, "prefs_edit_colors");
    expectButtonColours(dialog, colours,
                        {P::SrcColorCurrentLine, P::SrcColorForeground, P::SrcColorBackground,
                         P::SrcColorKeywords, P::SrcColorComments, P::SrcColorFindHighlight,
                         P::SrcColorWordHighlight, P::SrcColorNumbers, P::SrcColorOperator,
                         P::SrcColorStrings, P::SrcColorFunctions, P::SrcColorPreProcessor,
                         P::SrcColorSelBackground, P::SrcColorFindMatchBackground});

    clickRow(dialog, 4);
    auto* graphicsTabs = qobject_cast<QTabWidget*>(dialog.pageStack()->widget(4));
    clickTab(dialog, graphicsTabs, 1);
    screentest::shot(&dialog, "prefs_graphics_profiles");
    screentest::expectText(&dialog, "Profiles");
    screentest::expect(!dialog.deleteProfileButton()->isEnabled(),
                       "Delete is enabled for the built-in XY profile");

    // The Contour profile's colour levels, each row in its colour.
    QComboBox* profiles = dialog.profileList();
    // The profile is looked up by the identifier kept under Qt::UserRole + 1, not by its visible
    // name. findData gives -1 when there is no match, which would leave the box with no selection.
    profiles->setCurrentIndex(profiles->findData("contour", Qt::UserRole + 1));
    QListWidget* sections = dialog.sectionList();
    // The section is found by its text, so its position may change. If no row matches, nothing is
    // clicked and the wait below reports it.
    for (int i = 0; i < sections->count(); ++i)
        if (sections->item(i)->text() == "Colors")
            screentest::click(&dialog, centreIn(&dialog, sections->viewport(),
                                                sections->visualItemRect(sections->item(i))));
    screentest::expect(
        QTest::qWaitFor([&] { return dialog.sectionTitle()->text() == "Colors"; }, 5000),
        "a click on \"Colors\" did not show the colour levels");
    // Asked for only once the "Colors" section is up. The pointer may be null, so the loop and the
    // block below test it again.
    QListWidget* levels = dialog.colorLevelList();
    const QImage contour = screentest::shot(&dialog, "prefs_graphics_contour_colors");
    screentest::expect(levels && levels->count() > 3, "the Contour profile lists no levels");
    for (int row = 0; levels && row < 3; ++row) {
        const QRect item = levels->visualItemRect(levels->item(row));
        screentest::expectPixel(contour,
                                levels->viewport()->mapTo(&dialog, item.topLeft() + QPoint(3, 3)),
                                levels->item(row)->background().color(), 2);
    }
    // A level chosen by a click keeps its colour inside a black frame; the
    // buttons beside the list show their icons without text.
    if (levels) {
        const QRect second = levels->visualItemRect(levels->item(1));
        screentest::click(&dialog, centreIn(&dialog, levels->viewport(), second));
        screentest::expect(QTest::qWaitFor([&] { return levels->currentRow() == 1; }, 5000),
                           "a click did not choose the second level");
        const QImage chosen = screentest::shot(&dialog, "prefs_graphics_contour_chosen");
        // topRight() is the row's last column, so the scan covers the 30 columns just left of it
        // and 23 lines down, 690 pixels in all. This end of the row is clear of text at the start.
        const QPoint corner = levels->viewport()->mapTo(&dialog, second.topRight());
        int black = 0, coloured = 0;
        const QColor colour = levels->item(1)->background().color();
        for (int y = 0; y < 23; ++y)
            for (int x = -30; x < 0; ++x) {
                const QColor c = chosen.pixelColor(corner + QPoint(x, y));
                black += qGray(c.rgb()) < 20;
                // The three channel differences are added before the comparison: (200, 100, 50)
                // against (202, 98, 52) gives 6 and counts, one step more does not.
                coloured += qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                                qAbs(c.blue() - colour.blue()) <=
                            6;
            }
        // A frame line one pixel thick along the top gives the 30 black pixels; the 300 of the
        // level's colour show that the selection did not paint over it.
        screentest::expect(black >= 30 && coloured >= 300,
                           QString("the chosen level: %1 frame and %2 colour pixels at its end")
                               .arg(black)
                               .arg(coloured));
        const QList<QPushButton*> buttons = levels->parentWidget()->findChildren<QPushButton*>();
        screentest::expect(buttons.size() == 5, "the colour levels have no five buttons");
        for (QPushButton* b : buttons)
            screentest::expect(b->text().isEmpty() && !b->icon().isNull(),
                               "\"" + b->toolTip() + "\" shows \"" + b->text() + "\"");
    }

    clickRow(dialog, 3);
    auto* debugTabs = qobject_cast<QTabWidget*>(dialog.pageStack()->widget(3));
    clickTab(dialog, debugTabs, 1);
    expectButtonColours(dialog, screentest::shot(&dialog, "prefs_debug_colors"),
                        {P::DbgColorCurrentLine});

    // A click on a check box of the Command page, then OK: the store and
    // the settings file hold the new value.
    clickRow(dialog, 0);
    auto* focus = qobject_cast<QCheckBox*>(dialog.editorOf(P::CmdSwitchPageOnExecute));
    // Eight pixels from the left edge is on the box itself. The middle of a wide check box can lie
    // beyond its label, where a click does nothing.
    screentest::click(&dialog, focus->mapTo(&dialog, QPoint(8, focus->height() / 2)));
    screentest::expect(QTest::qWaitFor([focus] { return focus->isChecked(); }, 5000),
                       "the click did not check \"Focus Output on I/O:\"");
    // This click closes the dialog, so every picture and page check has to come before it.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    screentest::click(&dialog, ok->mapTo(&dialog, ok->rect().center()));
    screentest::expect(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000),
                       "OK did not close the dialog");
    screentest::expect(P::instance().value(P::CmdSwitchPageOnExecute).toBool(),
                       "OK did not store \"Focus Output on I/O:\"");
    // Read through a separate QSettings, so the value is seen under its stored key and not just in
    // PreferencesData.
    screentest::expect(QSettings().value("26/x64/Preferences/CmdSwitchPageOnExecute").toBool(),
                       "the settings file does not hold \"Focus Output on I/O:\"");
    return screentest::finish();
}

// What a person sees of the IDE's look, on a real X server: the mode
// selector with six modes (a click and Ctrl+digit switch them), a panel tool
// bar and status bar, an info bar with three buttons (its text in its own
// colour under the IDE's style sheets), a text tooltip with
// the F1 image, and a line edit with its side buttons. One picture a scene.
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

#include "framework/fancyactionbar.h"
#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/icons/icon.h"
#include "framework/imode.h"
#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "framework/manhattanstyle.h"
#include "framework/modemanager.h"
#include "framework/utils/fancylineedit.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "framework/utils/tooltip/tooltip.h"
#include "pages/ovtabwidget.h"
#include "screentest.h"
#include "shell/mainwindow.h"

using Core::Id;
using Core::ModeManager;
using Utils::Theme;

namespace {

// Hands out the theme that main() installs, so it is of use only after setApplicationTheme has
// run. The scenes borrow the pointer to look up the colours they expect in the pictures.
Theme* theme() {
    return Utils::applicationTheme();
}

// The composite of white at the given alpha over a background pixel.
QColor whiteOver(const QColor& background, int alpha) {
    // Integer blend of one channel with white. For a background channel of 102 and alpha 140: (102
    // * 115 + 255 * 140) / 255 = 47430 / 255 = 186. Alpha 0 gives the background back and alpha
    // 255 gives white.
    auto mix = [alpha](int c) { return (c * (255 - alpha) + 255 * alpha) / 255; };
    return QColor(mix(background.red()), mix(background.green()), mix(background.blue()));
}

// Builds a main window with six modes, switches between them with real input, then takes one
// picture and probes several tabs in it. The probes depend on the state the input leaves behind:
// Data selected, Debug disabled and Help half faded.
void modeSelector() {
    MainWindow window({"orvik"});
    window.resize(700, 620);
    auto* tabs = new Core::Internal::FancyTabWidget;
    // The cast is unchecked: it relies on the main window's central widget having a vertical box
    // layout. Adding the tab widget there also gives it a parent, which then deletes it.
    static_cast<QVBoxLayout*>(window.centralWidget()->layout())->addWidget(tabs);
    ModeManager manager(&window, tabs);
    // Three parallel arrays read with the same index: the name serves as both id and label, the
    // mask picks the image, and the colour tints the active icon. A mode added to one needs an
    // entry at the same place in the others, and the loop's count of 6 must follow.
    const char* names[] = {"Command", "Edit", "Data", "Debug", "Graphics", "Help"};
    const char* masks[] = {"command", "edit", "data", "debug", "graphics", "help"};
    const Theme::Color active[] = {
        Theme::IconsModeCommandActiveColor,  Theme::IconsModeEditActiveColor,
        Theme::IconsModeDataActiveColor,     Theme::IconsModeDebugActiveColor,
        Theme::IconsModeGraphicsActiveColor, Theme::IconsModeHelpActiveColor};
    // The vector owns the modes, while the manager is given plain pointers to them. The modes
    // therefore have to be taken out of the manager before the vector goes.
    std::vector<std::unique_ptr<Core::IMode>> modes;
    for (int i = 0; i < 6; ++i) {
        auto mode = std::make_unique<Core::IMode>();
        const QString mask = QStringLiteral(":/images/mode_%1.png").arg(QLatin1String(masks[i]));
        mode->setId(Id(names[i]));
        mode->setDisplayName(QLatin1String(names[i]));
        // Priorities run 100, 95, 90 down to 75. The rest of the scene counts on tab i belonging
        // to mode i, so the order of the names, the priorities and the tab indexes used below
        // belong together.
        mode->setPriority(100 - 5 * i);
        mode->setIcon(Icon::modeIcon(Icon(mask), Icon({{mask, Theme::IconsBaseColor}}),
                                     Icon({{mask, active[i]}})));
        mode->setWidget(new QLabel(QStringLiteral("The %1 page").arg(QLatin1String(names[i]))));
        if (i == 4) mode->setMenu(new QMenu);
        modes.push_back(std::move(mode));
        manager.addMode(modes.back().get());
    }
    // Debug is disabled only after it was added, so its tab has to follow a later change of the
    // mode. The Ctrl+4 check and the disabled label's colour both depend on this line.
    modes[3]->setEnabled(false);
    auto* run = new QAction(
        Icon({{QStringLiteral(":/images/mode_command.png"), Theme::IconsRunColor}}).icon(),
        QStringLiteral("Run"), &window);
    // These are dynamic properties found by their names at run time, so the compiler does not
    // notice a misspelt one.
    run->setProperty("titledAction", true);
    run->setProperty("heading", QStringLiteral("Script"));
    run->setProperty("subtitle", QStringLiteral("analysis.ov"));
    ModeManager::addAction(run, 10);
    // Starting in Command makes the later click on Edit a real change of mode; starting in Edit
    // would let that check pass without any click.
    ModeManager::activateMode(Id("Command"));
    if (!screentest::showAndWait(&window)) return;
    QTest::qWait(50);

    Core::Internal::FancyTabBar* bar = tabs->tabBar();
    // A real click on the second tab, then Ctrl+3 for the third.
    screentest::click(&window, bar->mapTo(&window, bar->tabRect(1).center()));
    screentest::expect(
        QTest::qWaitFor([] { return ModeManager::currentMode() == Id("Edit"); }, 5000),
        "a click on the Edit tab did not switch to it");
    screentest::keys(&window, "ctrl+3");
    screentest::expect(
        QTest::qWaitFor([] { return ModeManager::currentMode() == Id("Data"); }, 5000),
        "Ctrl+3 did not switch to the Data mode");
    // Ctrl+4 names the disabled mode: nothing changes.
    screentest::keys(&window, "ctrl+4");
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // switch the time to show itself before the mode is read.
    QTest::qWait(100);
    screentest::expect(ModeManager::currentMode() == Id("Data"), "Ctrl+4 left the Data mode");
    // Tab 5 shown halfway into its hover fade.
    bar->tab(5)->setFader(0.5f);
    // Lets the event loop repaint the tab with its new fade value before the picture is taken.
    QTest::qWait(50);
    const QImage image = screentest::shot(&window, "ide_look_mode_selector");
    // Tab rectangles are in the bar's coordinates and the picture is in the window's, so each
    // rectangle is moved by this offset before it is probed.
    const QPoint origin = bar->mapTo(&window, QPoint(0, 0));

    // The selected tab: white from alpha 140 at its left to 210 at its right
    // over the column's background, which the unselected tab 0 shows.
    const QRect selected = bar->tabRect(2).translated(origin);
    // Tab 0 can stand for the bare column because it is enabled, not selected, not the tab that
    // was clicked and not the one being faded.
    const QRect plain = bar->tabRect(0).translated(origin);
    for (const int x : {2, selected.width() - 3}) {
        // The product comes before the division, as integer division first would give 0 for these
        // x. With a tab 71 pixels wide, x = 2 gives 140 + 70 * 2 / 70 = 142 and x = 68 gives 208.
        const int alpha = 140 + (210 - 140) * x / (selected.width() - 1);
        // Sampled at the same distance from the left and top as the probed pixel, so a background
        // that varies across the column is matched at each of the two points.
        const QColor background = image.pixelColor(plain.left() + x, plain.top() + 3);
        screentest::expectPixel(image, QPoint(selected.left() + x, selected.top() + 3),
                                whiteOver(background, alpha), 8);
    }
    // The disabled tab's label in its disabled text colour.
    screentest::expectRegion(image, bar->tabRect(3).translated(origin),
                             theme()->color(Theme::FancyTabWidgetDisabledUnselectedTextColor), 24,
                             0.005);
    // The selected tab's label in the selected text colour (black).
    screentest::expectRegion(image, selected.adjusted(0, selected.height() / 2, 0, 0),
                             theme()->color(Theme::FancyTabWidgetEnabledSelectedTextColor), 40,
                             0.01);
    // The hovered tab is lighter than a plain one.
    const QRect hovered = bar->tabRect(5).translated(origin);
    const int hoverX = hovered.center().x();
    // Both pixels share the x and lie 2 pixels below their tab's top, so only the fade should tell
    // them apart. The margin of 3 grey levels keeps a rounding difference from counting as
    // lighter.
    screentest::expect(qGray(image.pixel(hoverX, hovered.top() + 2)) >
                           qGray(image.pixel(hoverX, plain.top() + 2)) + 3,
                       "the tab halfway into its fade is not lighter than a plain one");
    screentest::expectText(&window, QStringLiteral("The Data page"));
    // Locals are destroyed in reverse order, so the modes would go before the manager and the
    // window. Removing them first leaves the manager with no pointer to a deleted mode.
    for (auto& mode : modes) ModeManager::removeMode(mode.get());
}

// Uses a plain QMainWindow, so the look probed here comes from the application style and base
// colour set in main(), not from the IDE's own window class.
void panelBars() {
    QMainWindow window;
    window.resize(500, 200);
    auto* toolBar = window.addToolBar(QStringLiteral("Tools"));
    toolBar->addAction(
        Icon({{QStringLiteral(":/images/mode_edit.png"), Theme::IconsBaseColor}}).icon(),
        QStringLiteral("Edit"));
    toolBar->addSeparator();
    auto* checked = toolBar->addAction(QStringLiteral("Checked"));
    // The checked action is there for the picture; no probe below looks at it.
    checked->setCheckable(true);
    checked->setChecked(true);
    window.setCentralWidget(new QLabel(QStringLiteral("content")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    if (!screentest::showAndWait(&window)) return;
    QTest::qWait(50);
    const QImage image = screentest::shot(&window, "ide_look_panel_bars");
    QStatusBar* status = window.statusBar();
    // Halfway along the bar and in its first pixel row, away from the message text at the left.
    const QPoint top = status->mapTo(&window, QPoint(status->width() / 2, 0));
    // The status bar's top line in the border colour, darkened.
    screentest::expectPixel(image, top, StyleHelper::borderColor().darker(110), 6);
    screentest::expect(status->height() == 26, "the status bar is not 26 pixels high");
    // The tool bar has the dark panel gradient, far from the light window.
    const QPoint inBar =
        toolBar->mapTo(&window, QPoint(toolBar->width() - 5, toolBar->height() / 2));
    // The point lies 5 pixels from the bar's right end at half height, beyond the actions at the
    // left, so it reads the bar's own surface.
    screentest::expect(qGray(image.pixel(inBar)) < 120, "the tool bar is not dark");
}

// Shows one notice above ordinary content, checks its colours, texts and buttons, then closes it
// with a click.
void infoBar() {
    QWidget window;
    window.resize(560, 160);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Window content")));
    layout->addStretch();
    // The bar holds the entries and the display turns them into widgets. Declared in this order,
    // the display is destroyed before the bar it points to, and both before the window that owns
    // the layout.
    Core::InfoBar bar;
    Core::InfoBarDisplay display;
    // Index 0 puts the notice above the label already in the layout. The later itemAt(0) relies on
    // this same index.
    display.setTarget(layout, 0);
    display.setInfoBar(&bar);
    Core::InfoBarEntry entry(Id("Screens.Update"), QStringLiteral("A newer version is available."),
                             Core::InfoBarEntry::GlobalSuppressionEnabled);
    // The custom button and the suppression option each add a button to the close button, which
    // makes the three counted below. The callback is empty because Download is never clicked here.
    entry.setCustomButtonInfo(QStringLiteral("Download"), [] {});
    bar.addInfo(entry);
    if (!screentest::showAndWait(&window)) return;
    QTest::qWait(50);
    const QImage image = screentest::shot(&window, "ide_look_info_bar");
    QWidget* panel = layout->itemAt(0)->widget();
    // Trimmed by a few pixels on each side so that the panel's edge does not count towards the
    // shares of background and text colour.
    const QRect area =
        QRect(panel->mapTo(&window, QPoint(0, 0)), panel->size()).adjusted(4, 3, -4, -3);
    screentest::expectRegion(image, area, QColor(0xcc, 0xe5, 0xff), 3, 0.4);
    // Glyph edges blend into the background, so the text colour is given a much wider tolerance
    // and a much smaller share than the flat background above.
    screentest::expectRegion(image, area, QColor(0x00, 0x40, 0x85), 60, 0.005);
    screentest::expectText(&window, QStringLiteral("A newer version is available."));
    screentest::expectText(&window, QStringLiteral("Download"));
    screentest::expectText(&window, QStringLiteral("Do Not Show Again"));
    const auto buttons = panel->findChildren<QToolButton*>();
    screentest::expect(buttons.size() == 3, "the notice does not have three buttons");
    // A click on the close button removes the notice.
    QToolButton* close = nullptr;
    // The close button is told from the other two by its tool tip. If that text changes, the
    // pointer stays null and the check below reports it.
    for (QToolButton* b : buttons)
        if (b->toolTip() == QLatin1String("Close")) close = b;
    screentest::expect(close && !close->icon().isNull(), "no close button with an icon");
    // A failed expectation does not end the scene, so the null pointer has to be caught here
    // before it is used.
    if (!close) return;
    screentest::click(&window, close->mapTo(&window, close->rect().center()));
    // Waits on the bar's entries rather than on the widget, so the click must have reached the
    // data behind the notice.
    screentest::expect(QTest::qWaitFor([&bar] { return bar.entries().isEmpty(); }, 5000),
                       "the close button did not remove the notice");
}

// The share of the rectangle's pixels within tolerance of the colour.
double colourShare(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    // Counts a pixel only when all three channels are within the tolerance, limits included: for
    // (0, 64, 133) and 20, (20, 84, 153) counts and (21, 64, 133) does not. QRect's bottom and
    // right are inclusive, so the loops visit width * height pixels. The rectangle must lie inside
    // the image, as no bounds are tested; an empty one gives 0.
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance &&
                qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                ++hits;
        }
    return area.isEmpty() ? 0.0 : double(hits) / (area.width() * area.height());
}

// The notice's text keeps its dark blue inside the containers of the IDE
// that carry style sheets (a style sheet on an ancestor hands its children
// the application's text colour): on its own, in the editor's tab widget,
// and below the sheets the IDE sets on its widgets.
void infoBarUnderStyleSheets() {
    // One container to try: the name goes into the picture's file name and the messages, the sheet
    // is set on the window, and tabWidget puts the page inside an OVTabWidget.
    struct Case {
        const char* name;
        QString sheet;
        bool tabWidget;
    };
    const QList<Case> cases = {
        {"plain", QString(), false},
        {"editor_tabs", QString(), true},
        {"tool_buttons",
         QStringLiteral("QToolButton { background: #efefef; border: 1px solid grey; "
                        "border-radius: 2px; }"),
         false},
        {"menus", QStringLiteral("* { menu-scrollable: 1 }"), false},
    };
    // Each case gets a window of its own, so one case's sheet cannot colour the next one's notice.
    for (const Case& c : cases) {
        QWidget window;
        window.resize(560, 160);
        auto* outer = new QVBoxLayout(&window);
        QWidget* page = new QWidget;
        if (c.tabWidget) {
            auto* tabs = new OVTabWidget;
            tabs->addTab(page, QStringLiteral("a.ov"));
            outer->addWidget(tabs);
        } else {
            outer->addWidget(page);
        }
        // Set on the top window before the notice exists, so the notice is created beneath a sheet
        // that already cascades to it.
        if (!c.sheet.isEmpty()) window.setStyleSheet(c.sheet);
        auto* layout = new QVBoxLayout(page);
        layout->addStretch();
        Core::InfoBar bar;
        Core::InfoBarDisplay display;
        display.setTarget(layout, 0);
        display.setInfoBar(&bar);
        bar.addInfo(Core::InfoBarEntry(Id("Screens.Sheet"),
                                       QStringLiteral("<b>Error:</b> Could not decode the file.")));
        // A window that cannot be shown ends all the remaining cases, whereas a missing label
        // further down skips just its own case.
        if (!screentest::showAndWait(&window)) return;
        QTest::qWait(50);
        const QImage image =
            screentest::shot(&window, QStringLiteral("ide_look_info_bar_%1").arg(c.name));
        auto* label = layout->itemAt(0)->widget()->findChild<QLabel*>();
        screentest::expect(label, QStringLiteral("%1: the notice has no label").arg(c.name));
        if (!label) continue;
        const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
        // The two ranges cannot overlap: dark blue needs a green of at least 64 - 20 = 44, while
        // black allows at most 30. No pixel is counted in both shares.
        const double blue = colourShare(image, area, QColor(0x00, 0x40, 0x85), 20);
        const double black = colourShare(image, area, QColor(0, 0, 0), 30);
        // For a label of 300 x 20 = 6000 pixels, at least 60 must be dark blue and fewer than 12
        // black. The second check is needed because text partly in the application's colour could
        // still pass the first.
        screentest::expect(
            blue >= 0.01,
            QStringLiteral("%1: only %2 of the notice's text is dark blue").arg(c.name).arg(blue));
        screentest::expect(
            black < 0.002,
            QStringLiteral("%1: %2 of the notice's text is black").arg(c.name).arg(black));
    }
}

// Shows a tooltip at a point of a small window, probes its picture and position, and closes it
// with a key.
void toolTip() {
    QWidget window;
    window.resize(300, 200);
    if (!screentest::showAndWait(&window)) return;
    Utils::ToolTip::show(window.mapToGlobal(QPoint(40, 40)), QStringLiteral("Plot the columns"),
                         &window, QStringLiteral("plot"));
    QWidget* tip = Utils::ToolTip::instance()->tipLabel();
    // The null test comes first, so the wait for exposure is not reached without a label.
    screentest::expect(tip && QTest::qWaitForWindowExposed(tip), "no tooltip shown");
    if (!tip) return;
    QTest::qWait(100);
    // The tooltip is a window of its own, so it is pictured directly and the probes use its own
    // coordinates.
    const QImage image = screentest::shot(tip, "ide_look_tooltip");
    // The F1 key cap's face, right of the text.
    screentest::expectRegion(image, QRect(image.width() / 2, 0, image.width() / 2, image.height()),
                             QColor(245, 245, 245), 2, 0.02);
    // The same half must hold dark pixels as well, so a blank light patch in place of the image
    // does not pass.
    screentest::expectRegion(image, QRect(image.width() / 2, 0, image.width() / 2, image.height()),
                             QColor(40, 40, 40), 2, 0.005);
    // The tooltip was asked for at (40, 40), so it belongs at (40 + 2, 40 + 16) = (42, 56),
    // compared in screen coordinates.
    screentest::expect(tip->pos() == window.mapToGlobal(QPoint(42, 56)),
                       "the tooltip does not sit at the point + (2, 16)");
    // The key goes to the window, not to the tooltip, which has to close all the same. The wait
    // then asks the class instead of using the label pointer again.
    screentest::keys(&window, "Escape");
    screentest::expect(QTest::qWaitFor([] { return !Utils::ToolTip::isVisible(); }, 3000),
                       "Escape did not close the tooltip");
}

// Types into a filter edit with an icon button at the left, then empties it with the button at the
// right.
void lineEdit() {
    QWidget window;
    window.resize(320, 60);
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new Utils::FancyLineEdit;
    layout->addWidget(edit);
    edit->setFiltering(true);
    edit->setButtonIcon(
        Utils::FancyLineEdit::Left,
        Icon({{QStringLiteral(":/images/codemodel/member.png"), Theme::IconsInfoColor}}, Icon::Tint)
            .icon());
    edit->setButtonVisible(Utils::FancyLineEdit::Left, true);
    if (!screentest::showAndWait(&window)) return;
    // The space separates two key names and is not typed itself, hence the expected text "xy".
    screentest::keys(&window, "x y");
    screentest::expect(
        QTest::qWaitFor([edit] { return edit->text() == QLatin1String("xy"); }, 3000),
        "the typed text did not arrive");
    QTest::qWait(250);
    const QImage image = screentest::shot(&window, "ide_look_line_edit");
    QWidget* left = edit->button(Utils::FancyLineEdit::Left);
    const QRect leftArea(left->mapTo(&window, QPoint(0, 0)), left->size());
    // The icon is drawn as a tint of the theme's info colour, so that colour is looked for inside
    // the left button alone.
    screentest::expectRegion(image, leftArea, theme()->color(Theme::IconsInfoColor), 40, 0.02);
    QWidget* clear = edit->button(Utils::FancyLineEdit::Right);
    // The text is known to be "xy" at this point, so finding the field empty afterwards shows that
    // the click did it.
    screentest::click(&window, clear->mapTo(&window, clear->rect().center()));
    screentest::expect(QTest::qWaitFor([edit] { return edit->text().isEmpty(); }, 3000),
                       "the clear button did not clear the text");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The theme, style and base colour are application-wide and have to be in place before the
    // first scene, which builds icons from theme colours and compares pixels with them.
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));
    StyleHelper::setBaseColor(QColor(102, 102, 102));
    // Every scene keeps its windows on its own stack, so they are gone before the next scene
    // starts. A scene that returns early does not stop the others, and finish() gives the exit
    // code for all of them.
    modeSelector();
    panelBars();
    infoBar();
    infoBarUnderStyleSheets();
    toolTip();
    lineEdit();
    return screentest::finish();
}

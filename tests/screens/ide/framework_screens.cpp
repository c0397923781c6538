// What a person sees of the IDE framework, on a real X server: a main window
// whose File menu is built from containers (two groups, a separator between
// them, a disabled submenu) opened by a real click; the checkable message
// box; the large fading indicator of presentation mode. One picture a scene.
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "framework/actionmanager/actionmanager.h"
#include "framework/utils/checkablemessagebox.h"
#include "framework/utils/fadingindicator.h"
#include "framework/utils/fadingindicator_p.h"
#include "screentest.h"
#include "shell/mainwindow.h"

using Core::ActionManager;
using Core::Context;
using Core::Id;

namespace {

void fileMenu(MainWindow& window) {
    Core::ActionContainer* bar = ActionManager::createMenuBar("Screens.MenuBar");
    window.setMenuBar(bar->menuBar());
    Core::ActionContainer* file = ActionManager::createMenu("Screens.Menu.File");
    file->menu()->setTitle("&File");
    bar->addMenu(file);
    auto* open = new QAction("&Open...", &window);
    auto* save = new QAction("&Save", &window);
    auto* inEditor = new QAction("Only in the editor", &window);
    file->addAction(ActionManager::registerAction(open, "Screens.Open"), "ORVIK.Group.Default.One");
    file->addAction(ActionManager::registerAction(save, "Screens.Save"), "ORVIK.Group.Default.One");
    file->addSeparator("ORVIK.Group.Default.Two");
    Core::ActionContainer* recent = ActionManager::createMenu("Screens.Menu.Recent");
    recent->menu()->setTitle("Recent Files");
    recent->addAction(
        ActionManager::registerAction(inEditor, "Screens.Recent", Context(Id("Screens.Editor"))));
    file->addMenu(recent, "ORVIK.Group.Default.Three");
    ActionManager::setContext(Context(Id("Global Context")));

    if (!screentest::showAndWait(&window)) return;
    QTest::qWait(50);
    const QRect title = window.menuBar()->actionGeometry(file->menu()->menuAction());
    screentest::click(&window, window.menuBar()->mapTo(&window, title.center()));
    QMenu* menu = file->menu();
    screentest::expect(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000),
                       "the File menu did not open");
    if (!menu->isVisible()) return;
    screentest::expect(!recent->menu()->menuAction()->isEnabled(),
                       "the submenu without usable entries is enabled");
    const QImage image = screentest::shot(menu, "ide_framework_file_menu");
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (a->isVisible()) texts << (a->isSeparator() ? QString("--") : a->text());
    screentest::expect(texts == QStringList({"&Open...", "&Save", "--", "Recent Files"}),
                       "the File menu holds " + texts.join(", "));
    // The submenu's entry is drawn in the disabled text colour: its text's
    // darkest pixels have that colour.
    const QRect entry = menu->actionGeometry(recent->menu()->menuAction());
    const QColor disabled = menu->palette().color(QPalette::Disabled, QPalette::Text);
    screentest::expectRegion(image, entry, disabled, 40, 0.01);
    // ... and no pixel of the entry has the enabled text colour.
    const QColor enabled = menu->palette().color(QPalette::Active, QPalette::Text);
    int enabledPixels = 0;
    for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x <= entry.right(); ++x)
            if (QColor(image.pixel(x, y)) == enabled) ++enabledPixels;
    screentest::expect(enabledPixels == 0, "the disabled entry has pixels in the text colour");
    // The separator line lies between the two groups.
    const QRect saveEntry = menu->actionGeometry(ActionManager::command("Screens.Save")->action());
    const QRect line = menu->actionGeometry(menu->actions().at(2));
    screentest::expect(line.height() > 0 && line.top() > saveEntry.top() &&
                           line.bottom() < entry.top(),
                       "no separator between the groups");
    screentest::keys(menu, "Escape");
}

void messageBox() {
    Utils::CheckableMessageBox box;
    box.setWindowTitle("Replace");
    box.setText("Replace the file on disk?");
    box.setCheckBoxText("Do not ask again");
    box.setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    box.setDefaultButton(QDialogButtonBox::No);
    if (!screentest::showAndWait(&box)) return;
    const QImage image = screentest::shot(&box, "ide_framework_message_box");
    for (const char* text : {"Replace", "Replace the file on disk?", "Do not ask again"})
        screentest::expectText(&box, text);
    auto* check = box.findChild<QCheckBox*>("checkBox");
    screentest::expect(check && check->isVisible(), "no check box");
    if (!check) return;
    // The check box's indicator is drawn where the check box lies: its box
    // has pixels of the base colour (the unticked square).
    const QRect area(check->mapTo(&box, QPoint(0, 0)), check->size());
    const QRect indicator(area.left(), area.top(), 20, area.height());
    screentest::expectRegion(image, indicator, check->palette().color(QPalette::Base), 0, 0.25);
    screentest::click(&box, area.topLeft() + QPoint(8, area.height() / 2));
    screentest::expect(QTest::qWaitFor([check] { return check->isChecked(); }, 5000),
                       "a click did not tick the check box");
}

void fadingIndicator() {
    QWidget window;
    window.setWindowTitle("Presentation");
    window.resize(640, 400);
    if (!screentest::showAndWait(&window)) return;
    Utils::FadingIndicator::showText(&window, "Ctrl+S", Utils::FadingIndicator::LargeText);
    auto* plate = window.findChild<Utils::Internal::FadingIndicatorPrivate*>();
    screentest::expect(plate != nullptr, "no indicator");
    if (!plate) return;
    QTest::qWait(100);
    const QImage image = screentest::shot(&window, "ide_framework_fading_indicator");
    const QRect rect = plate->geometry();
    screentest::expect(qAbs(rect.center().x() - 320) <= 1 && qAbs(rect.center().y() - 200) <= 1,
                       "the indicator is not centred");
    const QColor windowText = window.palette().color(QPalette::WindowText);
    // The plate is in the window-text colour at its centre row, the letters
    // in the window colour on it.
    const QRect middle(rect.left() + 16, rect.center().y() - 2, rect.width() - 32, 5);
    screentest::expectRegion(image, middle, windowText, 3, 0.4);
    screentest::expectRegion(image, middle, window.palette().color(QPalette::Window), 3, 0.05);
    screentest::expectPixel(image, QPoint(rect.left() + 5, rect.center().y()), windowText, 3);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    {
        MainWindow window({"orvik"});
        window.resize(800, 500);
        fileMenu(window);
        messageBox();
        fadingIndicator();
    }
    return screentest::finish();
}

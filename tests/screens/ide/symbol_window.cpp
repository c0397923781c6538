// A floating dataframe window as a person uses it, on a real X server: the
// manage panel opened with a click, a column's type changed and confirmed
// with real clicks in the Convert Type dialog, the Format menu applied from
// its submenu, and a column left out so that changes are pending. The
// picture is checked for the apply button's drop-down part, the splitter
// handle near 60 % of the width and the modified marker of the title.
#include "uidebug/ide_session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>

#include <functional>
#include <memory>

#include "data/orviktablemodel.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "filters/applymenubutton.h"
#include "filters/numericsettingsdialog.h"
#include "screentest.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace {

bool runCommand(const QString& code) {
    CommandAction* bridge = CommandAction::instance();
    bridge->executeCommand(code, true, false);
    return QTest::qWaitFor(
        [&] {
            return bridge->state() == CommandAction::ModeIdle && bridge->commandQueue().isEmpty();
        },
        10000);
}

QList<int> columnTypes(const QString& name) {
    std::unique_ptr<SymbolView> v(SymbolUtil::symbolView(name));
    QList<int> types;
    for (qint64 c = 0; c < v->metaInfo.columnCount(); ++c) types << v->metaInfo.column(c).type();
    return types;
}

QPoint centreIn(QWidget* window, QWidget* widget) {
    return widget->mapTo(window, widget->rect().center());
}

// Clicks an action of a shown menu, in the menu's own window.
void clickAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            screentest::click(menu, menu->actionGeometry(action).center());
            return;
        }
    screentest::expect(false, "no menu entry " + text);
}

// Runs the action once the widget is shown (checked every 20 ms, for at
// most 5 s).
void whenVisible(QWidget* widget, std::function<void()> action) {
    auto* timer = new QTimer;
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, widget, action] {
        if (!widget->isVisible() && ++*tries < 250) return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (widget->isVisible()) {
            QTest::qWait(100);
            action();
        }
    });
    timer->start(20);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    screentest::prepareScratchEngine(
        QStringLiteral("user_lib = off\nlib_path = %1\nautoload = on\n")
            .arg(QCoreApplication::applicationDirPath() + "/lib"));
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    IdeEngineOptions options{};
    options.orvik_lib = 1;
    options.autoload = 1;
    ide_session_apply_options(bridge->ideSession(), &options);
    screentest::expect(
        runCommand("df = asdf({ 1.25 10, 2.5 20, 3.75 30, 5 40 }, \"price\" $| \"qty\")"
                   " ~ setcoltypes(asdf(\"x\" $| \"y\" $| \"x\" $| \"z\", \"name\"), \"string\", "
                   "\"name\");"),
        "the workspace program did not run");

    auto* window = new OrvikSymbolWindow(SymbolUtil::symbolView("df"));
    window->setWindowFlags(window->windowFlags() | Qt::Tool);
    window->resize(1100, 560);
    if (!screentest::showAndWait(window)) return screentest::finish();
    screentest::expect(window->windowTitle() == "df[*]", "the title is " + window->windowTitle());

    // The manage panel, opened by the user.
    screentest::click(window, centreIn(window, window->manageButton()));
    screentest::expect(QTest::qWaitFor([&] { return window->managePanel()->isVisible(); }, 3000),
                       "a click on Manage did not open the panel");
    screentest::expect(window->manageChoice() == 1, "the click did not record the user's choice");

    // The Format menu: Decimal with 2 digits on every column. The menu runs
    // its own event loop, so its entries are clicked from timers.
    QMenu* format = window->formatMenu();
    QMenu* decimal = format->actions().first()->menu();
    whenVisible(format, [&] { clickAction(format, "&Decimal"); });
    whenVisible(decimal, [&] { clickAction(decimal, "2"); });
    screentest::click(window, centreIn(window, window->formatButton()));
    screentest::expect(
        QTest::qWaitFor([&] { return window->model()->columnFormat(0).precision == 2; }, 3000),
        "Decimal 2 did not reach the columns");
    screentest::expect(window->model()->index(0, 0).data().toString().trimmed() == "1.25",
                       "the price shows as " + window->model()->index(0, 0).data().toString());

    // qty becomes a string column: the Convert Type dialog confirmed with a
    // real click.
    bool dialogSeen = false;
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<NumericSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        confirm.stop();
        dialogSeen = true;
        QApplication::processEvents();
        QTest::qWait(100);
        screentest::shot(dialog, "symbol_window_convert");
        QPushButton* apply = dialog->buttonBox()->button(QDialogButtonBox::Apply);
        screentest::expect(apply && apply->text() == "&Apply Conversion",
                           "the dialog has no Apply Conversion button");
        if (apply) screentest::click(dialog, centreIn(dialog, apply));
    });
    confirm.start(20);
    const QModelIndex typeCell = window->columnModel()->index(1, SymbolFilterModel::TypeColumn);
    QMetaObject::invokeMethod(window, "onUserChangedType", Q_ARG(QModelIndex, typeCell),
                              Q_ARG(int, 0));
    screentest::expect(dialogSeen, "the Convert Type dialog did not show");
    screentest::expect(QTest::qWaitFor(
                           [&] {
                               return bridge->state() == CommandAction::ModeIdle &&
                                      columnTypes("df") == QList<int>{1, 0, 0};
                           },
                           10000),
                       "qty did not become a string column");
    window->reload();

    // A column left out: the change is pending.
    window->columnModel()->setData(
        window->columnModel()->index(2, SymbolFilterModel::EnabledColumn), false,
        Qt::CheckStateRole);
    screentest::expect(window->isWindowModified(), "the title has no modified marker");
    screentest::expect(window->applyButton()->isEnabled(), "Apply is not enabled");
    QApplication::processEvents();
    QTest::qWait(100);
    const QImage image = screentest::shot(window, "symbol_window");

    // The splitter handle near 60 % of the width.
    auto* splitter = window->findChild<QSplitter*>("symbolWindowSplitter");
    const int handleX = splitter->handle(1)->mapTo(window, QPoint()).x();
    screentest::expect(
        std::abs(handleX - window->width() * 3 / 5) < window->width() / 20,
        QStringLiteral("the splitter handle is at %1 of %2").arg(handleX).arg(window->width()));

    // The apply button's drop-down part: the arrow's dark pixels around the
    // centre of the menu zone, and the same spot of the main part plain.
    ApplyMenuButton* apply = window->applyButton();
    const QRect zone = apply->menuZone().translated(apply->mapTo(window, QPoint()));
    const auto darkAround = [&](QPoint centre) {
        int dark = 0;
        for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
            for (int x = centre.x() - 3; x <= centre.x() + 3; ++x)
                if (image.pixelColor(x, y).lightness() < 160) ++dark;
        return dark;
    };
    const int arrow = darkAround(zone.center());
    screentest::expect(arrow >= 3,
                       QStringLiteral("no drop-down arrow in the apply button (%1)").arg(arrow));
    const QPoint plainSpot(zone.left() - 6, zone.top() + 4);
    screentest::expect(image.pixelColor(plainSpot).lightness() > 160,
                       "the apply button's main part is dark beside its menu zone");
    screentest::expectText(window, "&Variables");
    window->close();
    return screentest::finish();
}

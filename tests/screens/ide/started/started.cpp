/*
 * Drives the running IDE with real key presses and mouse clicks, then lets Qt's event loop run
 * until the window shows the result or the time is up. The waiting helpers carry the rest: an
 * action is sent, a condition is polled, and a short pause lets painting finish. Windows that open
 * on the way are met by a queue of handlers, which a timer works through one at a time, in the
 * order they were registered. Other parts measure the widgets of a window for layout faults and
 * keep the Qt messages logged. The handler queue and the message list are shared by the whole
 * process.
 */
#include "started.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <cstdio>

#include "data/orviktablemodel.h"
#include "data/symboltreewidget.h"
#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editorpage/editorwindow.h"
#include "engine/commandpage.h"
#include "engine/commandaction.h"
#include "import/abstractfileimportdialog.h"
#include "engine/ovprogramoutput.h"
#include "framework/id.h"
#include "framework/modemanager.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace started {

int dpi() {
    // An unset variable or one that is not a number reads as 0, so it falls back to 96, as a
    // negative value does.
    const int value = qEnvironmentVariableIntValue("ORVIK_SCREEN_DPI");
    return value > 0 ? value : 96;
}

QString dpiSuffix() {
    return QStringLiteral("_dpi%1").arg(dpi());
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    // Events are processed between two tests of the condition, so timers and window handlers go on
    // running during a wait. The condition may be called many times and should only look, or
    // refresh what it captured.
    return QTest::qWaitFor(condition, ms);
}

void settle(int ms) {
    QTest::qWait(ms);
}

QString currentModeName() {
    return Core::ModeManager::currentMode().toString();
}

bool switchMode(MainWindow& window, int n) {
    const Core::Id before = Core::ModeManager::currentMode();
    // The key counts from 1 and the mode's index from 0: for n = 3 the keys are Ctrl+3 and the
    // wait is for index 2. If that mode is already current, the wait ends at once.
    const int index = n - 1;
    screentest::keys(&window, QStringLiteral("ctrl+%1").arg(n));
    const bool ok = waitFor([&] {
        const Core::Id now = Core::ModeManager::currentMode();
        return Core::ModeManager::indexOfMode(now) == index || (now == before && index < 0);
    });
    settle();
    return ok;
}

QWidget* waitForWindow(const QString& title, int ms) {
    QWidget* found = nullptr;
    waitFor(
        [&] {
            // The list is fetched anew at each poll, because windows come and go meanwhile. The
            // title has to match exactly; a timeout leaves found null.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == title) {
                    found = w;
                    return true;
                }
            return false;
        },
        ms);
    if (found) settle();
    return found;
}

QMenu* waitForPopup(int ms) {
    QMenu* menu = nullptr;
    waitFor(
        [&] {
            // A popup that is not a QMenu, such as the list of a combo box, casts to null and the
            // polling goes on.
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        },
        ms);
    return menu;
}

// False means that no menu opened or that the entry is absent, hidden or greyed; in the latter
// case Escape closes the menu again. True means only that the keys were sent, so callers check the
// effect themselves.
bool pickMenuEntry(QWidget* window, const QString& altKey, const QString& entry) {
    screentest::keys(window, QStringLiteral("alt+") + altKey);
    QMenu* menu = waitForPopup();
    if (!menu) return false;
    settle(200);
    // Down moves over the entries a person can pick, skipping separators
    // and greyed ones; the menu opens with its first one current, or with
    // none, when the first Down makes the first one current.
    int index = -1;
    int usable = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
        // The ampersand marks the mnemonic letter: "Change &Font" matches "Change Font". The rest
        // has to be equal.
        if (QString(action->text()).remove(QLatin1Char('&')) == entry) {
            index = usable;
            break;
        }
        ++usable;
    }
    if (index < 0) {
        screentest::keys(menu, QStringLiteral("Escape"));
        return false;
    }
    // With Open, a separator, a greyed Save and Close, the entry Close has index 1. It takes one
    // Down when the menu opened with Open current and two when nothing was.
    const int steps = menu->activeAction() ? index : index + 1;
    QStringList keys;
    for (int i = 0; i < steps; ++i) keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    // The call blocks until xdotool has ended, without running the event loop. The menu gets the
    // keys when settle() processes events.
    QProcess::execute(
        QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
    settle();
    return true;
}

namespace {

// A window awaited by its title. An empty ready means that being visible is enough.
struct Handler {
    QRegularExpression title;
    std::function<void(QWidget*)> run;
    std::function<bool(QWidget*)> ready;
};
QList<Handler> handlers;
// True while a handler runs. A handler may wait, which lets the timer fire again; the flag keeps
// runHandlers() from starting the next handler inside the first.
bool handling = false;

// The pattern may match any part of the title, so "Font" also finds "Select Font". Menus are top
// level widgets too and are passed over.
QWidget* visibleWindow(const QRegularExpression& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w) && title.match(w->windowTitle()).hasMatch())
            return w;
    return nullptr;
}

// Only the head of the queue is looked at, so windows have to be registered in the order they will
// show. A window that is not ready is tried again at the next tick.
void runHandlers() {
    if (handling || handlers.isEmpty()) return;
    QWidget* window = visibleWindow(handlers.first().title);
    if (!window || (handlers.first().ready && !handlers.first().ready(window))) return;
    // The handler is copied out and removed before it runs, so it may itself call onWindow(). From
    // here on the flag, not the queue, tells waitForHandlers() that work is going on.
    const Handler handler = handlers.takeFirst();
    handling = true;
    settle();
    handler.run(window);
    handling = false;
}

QTimer* handlerTimer() {
    // Made at the first call and kept for later ones. The application object owns the timer, so it
    // has to exist by then.
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, &runHandlers);
        return t;
    }();
    return timer;
}

} // namespace

// Register before the action that opens the window. A modal dialog runs an event loop of its own,
// and the timer still fires in it while the code that opened the dialog is held up.
void onWindow(const QRegularExpression& title, const std::function<void(QWidget*)>& handler,
              const std::function<bool(QWidget*)>& ready) {
    handlers.append({title, handler, ready});
    handlerTimer()->start();
}

bool waitForHandlers(int ms) {
    const bool all = waitFor([] { return handlers.isEmpty() && !handling; }, ms);
    // Each handler left over becomes a failed expectation, and the queue is emptied so that a
    // stale one cannot take a window opened later.
    if (!all) {
        for (const Handler& h : qAsConst(handlers))
            screentest::expect(
                false,
                QStringLiteral("no window titled like \"%1\" showed").arg(h.title.pattern()));
        handlers.clear();
    }
    handlerTimer()->stop();
    return all;
}

// Has the signature of onWindow()'s ready argument. A model at rest but without rows counts as not
// yet read, and so does a window of another class.
bool importPreviewRead(QWidget* dialog) {
    auto* import = qobject_cast<AbstractFileImportDialog*>(dialog);
    return import && !import->fileModel()->isProcessing() && import->fileModel()->rowCount() > 0;
}

bool closeWithEscape(QWidget* window) {
    // The window may be deleted as it closes. The QPointer turns null then, so neither the wait
    // nor the message touches a dead widget.
    QPointer<QWidget> w(window);
    screentest::keys(window, QStringLiteral("Escape"));
    const bool gone = waitFor([&] { return !w || !w->isVisible(); }, 5000);
    screentest::expect(
        gone, QStringLiteral("Escape closes \"%1\"").arg(w ? w->windowTitle() : QString()));
    return gone;
}

OrvikSymbolWindow* openSymbol(MainWindow& window, const QString& name) {
    switchMode(window, 3);
    auto* data = window.findChild<MatrixEditor*>();
    if (!data) return nullptr;
    QList<QTreeWidgetItem*> items;
    waitFor([&] {
        // The tree may still be filling, so the search is repeated and items holds the result of
        // the last poll.
        items = data->symbolTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return !items.isEmpty();
    });
    screentest::expect(!items.isEmpty(), name + QStringLiteral(" shows in the Symbols tree"));
    if (items.isEmpty()) return nullptr;
    SymbolTreeWidget* tree = data->symbolTree();
    tree->scrollToItem(items.first());
    settle();
    // The item's rectangle is in the viewport's coordinates, while xdotool is given a point
    // relative to the main window. The scrolling above has to come first, or the point could lie
    // outside the visible part of the tree.
    const QPoint at =
        tree->viewport()->mapTo(&window, tree->visualItemRect(items.first()).center());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"),
                       QString::number(window.winId()), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                       QStringLiteral("2"), QStringLiteral("1")});
    OrvikSymbolWindow* symbol = nullptr;
    waitFor([&] {
        // Both tests are needed: a hidden window, or one showing another symbol, is not the one
        // asked for.
        for (OrvikSymbolWindow* w : data->symbolWindows())
            if (w->isVisible() && w->model()->symbolName() == name) symbol = w;
        return symbol != nullptr;
    });
    screentest::expect(symbol, QStringLiteral("a double click on %1 opens it").arg(name));
    settle();
    return symbol;
}

bool openManagePanel(MainWindow& window, OrvikSymbolWindow* symbol) {
    QPushButton* button = symbol->manageButton();
    waitFor([&] { return button->isEnabled() && button->isVisible(); }, 5000);
    screentest::click(&window, button->mapTo(&window, button->rect().center()));
    QWidget* panel = symbol->managePanel();
    // The shortcut is a second try, used only when the click has not shown the panel within three
    // seconds.
    if (!waitFor([&] { return panel->isVisible(); }, 3000)) {
        screentest::keys(&window, QStringLiteral("alt+m"));
        waitFor([&] { return panel->isVisible(); }, 3000);
    }
    screentest::expect(panel->isVisible(), QStringLiteral("Manage shows the manage panel"));
    settle();
    return panel->isVisible();
}

void typeCommand(MainWindow& window, const QString& command) {
    switchMode(window, 1);
    OVProgramOutput* console = nullptr;
    // A console can count as visible and still have nothing of it showing, so its visible region
    // is tested too. If several pass, the last one is taken.
    for (OVProgramOutput* c : window.findChildren<OVProgramOutput*>())
        if (c->isVisible() && !c->visibleRegion().isEmpty()) console = c;
    screentest::expect(console, QStringLiteral("the Command mode shows its console"));
    if (!console) return;
    screentest::click(&window, console->mapTo(&window, console->rect().center()));
    // The command is passed as one argument and no shell is involved, so blanks and quotes in it
    // need no escaping.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("15"), command});
    screentest::keys(&window, QStringLiteral("Return"));
    waitFor([] { return CommandAction::instance()->state() == CommandAction::ModeIdle; });
    settle();
    screentest::shot(&window, QStringLiteral("started_console") + dpiSuffix());
}

namespace {

// The widgets a person reads or uses; what lies inside one of them (the
// line edit of a combo box, the viewport and scroll bars of a view) is part
// of it.
bool isField(const QWidget* w) {
    // The float and close buttons of a dock's title are drawn by the style
    // at the title's height, whatever size they hint.
    if (qobject_cast<const QScrollBar*>(w) ||
        qstrcmp(w->metaObject()->className(), "QDockWidgetTitleButton") == 0)
        return false;
    // A label with neither text nor picture shows nothing to a person, so it is no field.
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull();
    if (auto* box = qobject_cast<const QGroupBox*>(w)) return !box->title().isEmpty();
    // A QScrollArea only holds other widgets, which are judged on their own; other scroll areas,
    // such as text and item views, are fields themselves. Scroll bars derive from QAbstractSlider,
    // so they have to be ruled out earlier.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// A field inside another field, or below the viewport of a scroll area
// (which shows a part of its contents by design).
bool insideField(const QWidget* w, const QWidget* window, bool* scrolled) {
    // The walk goes past a QScrollArea, since a real field may lie further out, and only notes it
    // in scrolled. The flag is never reset here, so the caller starts it at false.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            if (qobject_cast<const QScrollArea*>(area)) {
                *scrolled = true;
                continue;
            }
            return true;
        }
        // A group box is a field for its title, yet the widgets in it are fields of their own.
        if (isField(p) && !qobject_cast<const QGroupBox*>(p)) return true;
    }
    return false;
}

QString describe(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(w))
        text = box->title();
    text = text.left(40);
    QString name = w->objectName();
    // The three texts go in with one arg() call, which fills all places in a single pass. A "%1"
    // in a button's text is thus not taken for a placeholder. A result looks like: QPushButton
    // okButton "OK".
    return QStringLiteral("%1%2%3").arg(
        QString::fromLatin1(w->metaObject()->className()),
        name.isEmpty() ? QString() : QStringLiteral(" ") + name,
        text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QStringLiteral("\""));
}

bool isAncestor(const QWidget* a, const QWidget* b) {
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (p == a) return true;
    return false;
}

} // namespace

// Collects the fields first, checks each one for being cut or squeezed, then compares them in
// pairs. The rectangles are in the window's coordinates, so fields with different parents can be
// compared. An empty list means that no problem was found.
QStringList layoutProblems(QWidget* window) {
    struct Field {
        QWidget* widget;
        QRect rect;
        bool scrolled;
    };
    QList<Field> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dialogs and floating docks can be children of the window and still be windows of their
        // own; they are left out.
        if (!w->isVisible() || w->isWindow() || !isField(w)) continue;
        bool scrolled = false;
        if (insideField(w, window, &scrolled)) continue;
        // Inside a scroll area only the part in its viewport is seen.
        QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
        if (scrolled) {
            // A field of 200x100 with only its upper half in the viewport counts as 200x50. One
            // scrolled fully out of view is dropped, so it cannot seem to overlap what lies below
            // the scroll area.
            const QRect seen = w->visibleRegion().boundingRect();
            if (seen.isEmpty()) continue;
            rect = QRect(w->mapTo(window, seen.topLeft()), seen.size());
        }
        fields.append({w, rect, scrolled});
    }
    QStringList problems;
    const QString where = QStringLiteral(" in \"%1\"").arg(window->window()->windowTitle());
    for (const Field& f : fields) {
        QWidget* w = f.widget;
        // Cut: part of the field lies outside the widgets that hold it.
        if (!f.scrolled && w->visibleRegion().boundingRect() != w->rect())
            problems << describe(w) +
                            QStringLiteral(" is cut (%1x%2, %3x%4 of it shown)")
                                .arg(w->width())
                                .arg(w->height())
                                .arg(w->visibleRegion().boundingRect().width())
                                .arg(w->visibleRegion().boundingRect().height()) +
                            where;
        // Squeezed: smaller than the least it needs to show its text or
        // contents (a wrapped label needs its height only).
        // A tab bar too narrow for its tabs scrolls them by design: only one
        // that cuts a tab while it has room is squeezed.
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // A single tab 120 pixels wide in a bar of 90 is reported; with two tabs it is not.
            // The size checks below are skipped for tab bars, but the overlap check still covers
            // them.
            const QRect last = bar->count() ? bar->tabRect(bar->count() - 1) : QRect();
            if (last.isValid() && !bar->rect().contains(last) && bar->count() == 1)
                problems << describe(w) + QStringLiteral(" cuts its tab") + where;
            continue;
        }
        const QSize least = w->minimumSizeHint();
        auto* label = qobject_cast<QLabel*>(w);
        const bool wraps = label && label->wordWrap();
        // A plain text label whose width policy is Ignored accepts any width, so its size hint is
        // no measure of what it needs.
        const bool elides = label && label->textFormat() == Qt::PlainText &&
                            label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        if (least.isValid() && !elides &&
            ((!wraps && w->width() < least.width()) ||
             (!qobject_cast<QAbstractScrollArea*>(w) && w->height() < least.height())))
            problems << describe(w) +
                            QStringLiteral(" is squeezed to %1x%2 (needs %3x%4)")
                                .arg(w->width())
                                .arg(w->height())
                                .arg(least.width())
                                .arg(least.height()) +
                            where;
        // The height of scroll areas is judged here, not above: with a font 15 pixels high, less
        // than 30 is reported. Item views are exempt.
        if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
            w->height() < 2 * w->fontMetrics().height())
            problems << describe(w) + QStringLiteral(" is %1 pixels high").arg(w->height()) + where;
    }
    for (int i = 0; i < fields.size(); ++i)
        for (int j = i + 1; j < fields.size(); ++j) {
            const Field& a = fields.at(i);
            const Field& b = fields.at(j);
            // A group box and the fields in it share the same space by nature.
            if (isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget)) continue;
            const QRect both = a.rect & b.rect;
            // An overlap one pixel wide or high passes, so fields may share a border line.
            if (both.width() > 1 && both.height() > 1)
                problems
                    << describe(a.widget) + QStringLiteral(" and ") + describe(b.widget) +
                           QStringLiteral(" overlap (%1x%2)").arg(both.width()).arg(both.height()) +
                           where;
        }
    return problems;
}

namespace {
QStringList messages;
QtMessageHandler previous = nullptr;
// Keeps the text and hands the message on, so it still reaches the handler that was there before.
void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    messages << text;
    if (previous) previous(type, context, text);
}
} // namespace

// A reference to the live list: messages logged later appear in it too.
const QStringList& loggedMessages() {
    return messages;
}

// Call it once. A second call would store logMessage itself as previous, and the first message
// after that would recurse without end.
void installMessageLog() {
    previous = qInstallMessageHandler(logMessage);
}

int consoleFontSize() {
    auto* page = findRegisteredObject<CommandPage>();
    auto* console = page ? qobject_cast<QsciScintilla*>(page->console()) : nullptr;
    if (!console) return -1;
    // With a lexer set, the text is drawn in the fonts of the lexer's styles, and the widget's own
    // font does not tell its size. Without a console the result is -1.
    if (QsciLexer* lexer = console->lexer()) return lexer->font(lexer->defaultStyle()).pointSize();
    return console->font().pointSize();
}

void changeConsoleFontSize(QWidget* window, int points) {
    // The handler is queued before the menu entry is picked, because the dialog may hold up the
    // call that opens it. A matching window that is no font dialog uses the handler up unchanged,
    // and the size check at the end then fails.
    onWindow(QRegularExpression(QStringLiteral("Font")), [points](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        if (!dialog) return;
        QFont font = dialog->currentFont();
        font.setPointSize(points);
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    screentest::expect(pickMenuEntry(window, QStringLiteral("t"), QStringLiteral("Change Font")),
                       QStringLiteral("Tools > Change Font"));
    screentest::expect(waitForHandlers(), QStringLiteral("the font dialog showed"));
    screentest::expect(
        consoleFontSize() == points,
        QStringLiteral("the console shows the chosen font size, not %1").arg(consoleFontSize()));
}

void debugCurrentFile(MainWindow& window, EditorWindow* editor, DebugPage* page) {
    // If the entry cannot be picked, the slot is posted to the event loop instead of called
    // directly. It then runs inside the wait below, which can watch for the pause even if the slot
    // is slow to return.
    if (!pickMenuEntry(&window, QStringLiteral("d"), QStringLiteral("Debug Current File")))
        QTimer::singleShot(0, editor, &EditorWindow::debugActiveFile);
    screentest::expect(
        waitFor([&] { return page->isPaused() && currentModeName() == QLatin1String("Debug"); }),
        QStringLiteral("Debug Current File pauses in the Debug mode"));
}

} // namespace started

/*
 * Builds the page around the console and turns key presses in it into commands, answers to
 * programs or history recall. A key press reaches eventFilter first, which asks CommandAction for
 * its state and passes the key to handleCommandKey, to handleLineKey or, translated by
 * translateKey, to the bridge. Returning true swallows the key; false lets the console act on it
 * as an editor. The console's input start line and index mark where output ends, and the key
 * handlers guard the text before them. Settings are read at the end of the constructor and written
 * when the application is about to quit.
 */
#include "engine/commandpage.h"

#include <Qsci/qscilexer.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "finddrawer/ovfindwindow.h"
#include "pages/opmainwindow.h"
#include "pages/ovpgmdockwidget.h"
#include "preferences/preferencesdata.h"

namespace {

// Scan codes of the letters A to Z (set 1), for Alt with a letter.
constexpr int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta;
}

// Printable while a line is awaited: letters, digits, white space, symbols
// and punctuation.
bool isPrintableKey(int key) {
    // Qt's keys without a character start at 0x01000000 and the mask drops that bit, so F1
    // (0x01000030) passes here as "0"; handleLineKey therefore also asks for the event's text.
    const QChar c(static_cast<ushort>(key & 0xFFFF));
    return c.isLetterOrNumber() || c.isSpace() || c.isSymbol() || c.isPunct();
}

} // namespace

CommandPage::CommandPage(QMainWindow* parent) : OrvikPage(parent) {
    setPageName(tr("Command Window"));
    setObjectName(QStringLiteral("commandwindow"));
    setWindowTitle(tr("Command Window"));

    m_positionLabel = new QLabel(QStringLiteral("Ln 1, Col 1"));
    m_positionLabel->setFrameShape(QFrame::Panel);
    m_positionLabel->setFrameShadow(QFrame::Sunken);
    m_positionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    innerWindow()->statusBar()->insertPermanentWidget(0, m_positionLabel);

    m_console = new OVProgramOutput;
    m_console->setObjectName(QStringLiteral("cmdPGM"));
    connect(m_console, &QsciScintilla::cursorPositionChanged, this,
            &CommandPage::setCursorPositionLabel);
    m_console->installEventFilter(this);
    m_console->applyPreferences();

    // The console's find drawer, find only, over it: Ctrl+F and Edit > Find
    // with the focus in the console open it, Escape closes it. The drawer,
    // with the console in it, is what moves into the program-output dock of
    // the active page; a focus given to it goes to the console.
    m_findWindow = new OVFindWindow(m_console, true);
    m_findWindow->setObjectName(QStringLiteral("cmdFindWindow"));
    m_findWindow->setFocusProxy(m_console);

    m_mainArea = new QMainWindow;
    // The names of this area's docks and tool bars matter for its stored state: saveState and
    // restoreState identify them by object name.
    m_mainArea->setObjectName(QStringLiteral("pgmMainArea"));
    QDockWidget* dock = pgmDock();
    // QDockWidget::setWidget does not delete the widget it replaces, so the dock's earlier one is
    // deleted first.
    delete dock->widget();
    dock->setWidget(m_findWindow);
    m_mainArea->addDockWidget(Qt::TopDockWidgetArea, dock);
    innerWindow()->setCentralWidget(m_mainArea);

    m_consoleMenu = new QMenu(tr("View"));
    m_console->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_console, &QWidget::customContextMenuRequested, this,
            &CommandPage::showPGMContextMenu);
    innerWindow()->setTabPosition(Qt::BottomDockWidgetArea, QTabWidget::North);

    // The history tree must exist, with its age groups, before readCustomSettings loads the stored
    // entries into it.
    setupHistory();
    readCustomSettings();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CommandPage::writeCustomSettings);
}

CommandPage::~CommandPage() {
    // Both menus were made without a parent, so no other widget deletes them.
    delete m_consoleMenu;
    delete m_historyMenu;
}

QVector<int> CommandPage::pageActionIds() const {
    return {ActionNewFile, ActionOpenFile, ActionOpenFolder, ActionSeparator,
            ActionCut,     ActionCopy,     ActionPaste};
}

QWidget* CommandPage::consoleWidget() const {
    return m_findWindow;
}

QFont CommandPage::consoleFont() const {
    // The font of the lexer's default style: the one setPageFont sets (the
    // lexer's own default font stays what it was made with).
    if (QsciLexer* lexer = m_console->lexer()) return lexer->font(lexer->defaultStyle());
    return m_console->font();
}

void CommandPage::applyPreferences() {
    m_console->applyPreferences();
}

void CommandPage::setPageFont(const QFont& font) {
    // The editor base sets every style's font and gives function names the
    // weight their preference asks for, as applyPreferences does later.
    m_console->setEditorFont(font);
}

QString CommandPage::settingsKey(const QString& name) {
    return QStringLiteral("26/x64/commandwindow/") + name;
}

void CommandPage::writeCustomSettings() {
    // After a settings reset nothing is written, so the page's present state does not come back
    // into the store.
    if (CommandAction::instance()->settingsReset) return;
    QSettings settings;
    settings.setValue(settingsKey(QStringLiteral("PgmState")), m_mainArea->saveState());
    settings.setValue(settingsKey(QStringLiteral("CmdHistoryList")), historyEntries());
    settings.sync();
}

void CommandPage::readCustomSettings() {
    QSettings settings;
    const QByteArray state = settings.value(settingsKey(QStringLiteral("PgmState"))).toByteArray();
    if (!state.isEmpty()) m_mainArea->restoreState(state);
    loadHistory(settings.value(settingsKey(QStringLiteral("CmdHistoryList"))).toStringList());
}

void CommandPage::setCursorPositionLabel(int line, int index) {
    m_positionLabel->setText(QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(index + 1));
}

void CommandPage::showPGMContextMenu(const QPoint& point) {
    // The menu is refilled at each request, so that what is enabled follows the present selection,
    // clipboard and text.
    m_consoleMenu->clear();
    auto add = [this](const QString& text, const char* icon, auto slot, bool enabled) {
        QAction* action = m_consoleMenu->addAction(QIcon(QString::fromLatin1(icon)), text);
        connect(action, &QAction::triggered, m_console, slot);
        action->setEnabled(enabled);
        return action;
    };
    const auto native = [](QKeySequence::StandardKey key) {
        return QKeySequence(key).toString(QKeySequence::NativeText);
    };
    add(tr("&Copy\t") + native(QKeySequence::Copy), ":/images/copy.png", &QsciScintilla::copy,
        m_console->hasSelectedText())
        ->setStatusTip(tr("Copy selected text"));
    QAction* paste = m_consoleMenu->addAction(QIcon(QStringLiteral(":/images/paste.png")),
                                              tr("&Paste\t") + native(QKeySequence::Paste));
    connect(paste, &QAction::triggered, this, &CommandPage::pgmPaste);
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    add(tr("Clear &Window"), ":/images/clearwindow.png", &OVProgramOutput::reset, true);
    m_consoleMenu->addSeparator();
    add(
        tr("Select &All\t") + native(QKeySequence::SelectAll), ":/images/selectall.png",
        [this] { m_console->selectAll(); }, m_console->length() > 0);
    m_consoleMenu->addSeparator();
    add(tr("&Run Selected Text\tF4"), ":/images/runselectedtext.png",
        &AbstractQsciScintilla::runSelectedText, m_console->hasSelectedText());
    add(
        tr("&Help on Selected Text\tF1"), ":/images/f1help.png", [this] { handleF1(); }, true);
    add(
        tr("&Inline help on Selected Text\tShift+F1"), ":/images/inlinehelp.png",
        [this] { handleShiftF1(); }, true);
    add(
        tr("&Open function definition\t") +
            QKeySequence(tr("Ctrl+F1")).toString(QKeySequence::NativeText),
        ":/images/gotodefinition.png", [this] { handleCtrlF1(); }, true);
    m_consoleMenu->popup(m_console->mapToGlobal(point));
}

void CommandPage::pgmPaste() {
    const QString text = QGuiApplication::clipboard()->text();
    // The text goes in where restoreCaret puts the caret, not where a click in earlier output left
    // it.
    m_console->restoreCaret();
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    m_console->insertAt(text, line, index);
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\R")));
    if (parts.size() > 1)
        m_console->setCursorPosition(line + parts.size() - 1, parts.last().toUtf8().size());
    else
        m_console->setCursorPosition(line, index + text.toUtf8().size());
}

int CommandPage::translateKey(int key, int modifiers) {
    // Only a single modifier counts: the tests are for equality, so a combination such as
    // Ctrl+Shift is handled like no modifier. The letter A shows the scheme: 97 alone, 65 with
    // Shift, 1 with Control and 1030 with Alt (1000 plus scan code 30).
    enum { None, Shift, Control, Alt } mod = None;
    if (modifiers == Qt::AltModifier) mod = Alt;
    if (modifiers == Qt::ShiftModifier) mod = Shift;
    if (modifiers == Qt::ControlModifier) mod = Control;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        switch (mod) {
        case None:
            return key + 32;
        case Shift:
            return key;
        case Control:
            return key - Qt::Key_A + 1;
        case Alt:
            return 1000 + kLetterScanCodes[key - Qt::Key_A];
        }
    }
    // With Alt the digits, minus, equal and F1 to F10 have codes of their own: Alt+1 gives 1120,
    // Alt+9 1128, Alt+0 1129 and Alt+F1 1104. Other keys come back with Qt's value.
    if (mod == Alt) {
        if (key >= Qt::Key_1 && key <= Qt::Key_9) return 1120 + key - Qt::Key_1;
        if (key == Qt::Key_0) return 1129;
        if (key == Qt::Key_Minus) return 1130;
        if (key == Qt::Key_Equal) return 1131;
        if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return 1104 + key - Qt::Key_F1;
        return key;
    }
    const bool ctrl = mod == Control, shift = mod == Shift;
    switch (key) {
    case Qt::Key_Minus:
        return ctrl ? 31 : 45;
    case Qt::Key_BracketLeft:
        return ctrl ? 27 : 91;
    case Qt::Key_Backslash:
        return ctrl ? 28 : 92;
    case Qt::Key_BracketRight:
        return ctrl ? 29 : 93;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backtab:
        return 1015;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? 10 : 13;
    case Qt::Key_Insert:
        return 1082;
    case Qt::Key_Delete:
        return 1083;
    case Qt::Key_Print:
        return ctrl ? 1114 : 9;
    case Qt::Key_Home:
        return ctrl ? 1119 : 1071;
    case Qt::Key_End:
        return ctrl ? 1117 : 1079;
    case Qt::Key_Left:
        return ctrl ? 1115 : 1075;
    case Qt::Key_Up:
        return 1072;
    case Qt::Key_Right:
        return ctrl ? 1116 : 1077;
    case Qt::Key_Down:
        return 1080;
    case Qt::Key_PageUp:
        return ctrl ? 1132 : 1073;
    case Qt::Key_PageDown:
        return ctrl ? 1118 : 1081;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        // Each modifier has its own block of ten: F3 gives 1061 alone, 1086 with Shift and 1096
        // with Control.
        const int n = key - Qt::Key_F1;
        return (ctrl ? 1094 : shift ? 1084 : 1059) + n;
    }
    return key;
}

bool CommandPage::eventFilter(QObject* watched, QEvent* event) {
    CommandAction* bridge = CommandAction::instance();
    const int state = bridge->state();
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::Shortcut) {
        // An accepted override makes Qt deliver the key as a plain key press, so a key that is
        // also a shortcut of the IDE reaches the running or waiting program instead of triggering
        // the action.
        if (state == CommandAction::ModeRunning || state == CommandAction::ModeWaitKey) {
            event->accept();
            return false;
        }
        return OrvikPage::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || watched != m_console) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // An open completion list takes the keys itself; otherwise Enter would run the command instead
    // of choosing an entry.
    if (m_console->isListActive()) return false;
    m_console->storeCursorPosition();
    const int code = key->key();
    switch (state) {
    case CommandAction::ModeIdle: {
        int line = 0, index = 0;
        m_console->getCursorPosition(&line, &index);
        // The caret is up in earlier output: it goes back to the input first, so that the key acts
        // there. Page keys, lone modifiers and a selection are left out, so that output can still
        // be scrolled and copied.
        if (line < m_console->inputStartLine() && !m_console->hasSelectedText() &&
            code != Qt::Key_PageUp && code != Qt::Key_PageDown && !isModifierKey(code)) {
            m_console->restoreCaret();
            QCoreApplication::processEvents();
            return handleCommandKey(key);
        }
        // Enter runs the input; with Shift the key goes on to the console instead.
        if ((code == Qt::Key_Return || code == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            bridge->executeCommand(m_console->inputText(false), false, true);
            return true;
        }
        return handleCommandKey(key);
    }
    case CommandAction::ModeRunning: {
        // While a command runs no key edits the console: it is either kept for the program through
        // typeAhead or dropped.
        if (isModifierKey(code)) return true;
        const int translated = translateKey(code, int(key->modifiers()));
        // Codes beyond 16 bits (F11, F12, Meta and the like) have no
        // character of the console: they are not typed ahead.
        if (translated > 0 && translated <= 0xFFFF)
            bridge->typeAhead(QString(QChar(static_cast<ushort>(translated))));
        return true;
    }
    case CommandAction::ModeWaitKey:
        // A lone modifier is no answer: for Shift+A the wait goes on until the A arrives, and the
        // reply is "A".
        if (!isModifierKey(code)) {
            const int translated = translateKey(code, int(key->modifiers()));
            if (translated > 0 && translated <= 0xFFFF)
                bridge->setInputReply(QString(QChar(static_cast<ushort>(translated))));
        }
        m_console->restoreCaret();
        return true;
    case CommandAction::ModeWaitLine:
        return handleLineKey(key);
    default:
        return false;
    }
}

// The reply is typed on the input line, from the start index on. Once the caret is there, keys
// other than Enter, Backspace and printable ones are swallowed, so the arrows cannot take it out
// of the reply.
bool CommandPage::handleLineKey(QKeyEvent* event) {
    const int code = event->key();
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    const int inputLine = m_console->inputStartLine();
    const int inputIndex = m_console->inputStartIndex();
    // The caret stands outside the reply, after a click for instance. It is brought back, and
    // Backspace is swallowed so that the same press deletes nothing.
    if (line != inputLine || index < inputIndex) {
        m_console->restoreCaret();
        return code == Qt::Key_Backspace;
    }
    if (code == Qt::Key_Backspace) {
        // At the start of the reply Backspace would eat into the program's prompt.
        if (index == inputIndex) {
            m_console->restoreCaret();
            return true;
        }
        m_console->rememberCaret();
        return false;
    }
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        // Only the text between the start index and the caret is sent. After a prompt of 6
        // characters and "Bob" typed, the caret is at 9 and mid(6, 3) gives "Bob".
        const QByteArray bytes = m_console->text(inputLine).toUtf8();
        QString reply = QString::fromUtf8(bytes.mid(inputIndex, index - inputIndex));
        // Enter with nothing typed is sent as a line feed, so that the reply is not an empty
        // string.
        if (reply.isEmpty()) reply = QStringLiteral("\n");
        if (inputLine == m_console->lines() - 1) m_console->append(QStringLiteral("\n"));
        if (inputLine + 1 < m_console->lines())
            m_console->setCursorPosition(inputLine + 1, 0);
        else
            m_console->gotoEnd();
        CommandAction::instance()->setInputReply(reply);
        return true;
    }
    if (isPrintableKey(code) && !event->text().isEmpty()) return false;
    return true;
}

bool CommandPage::handleCommandKey(QKeyEvent* event) {
    const int code = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    const int inputLine = m_console->inputStartLine();
    int selLine = -1, selIndex = 0, selEndLine = 0, selEndIndex = 0;
    if (m_console->hasSelectedText())
        m_console->getSelection(&selLine, &selIndex, &selEndLine, &selEndIndex);
    // selLine stays -1 without a selection. A selection that starts above the input line covers
    // output already printed, which typing must not replace.
    const bool selectionAbove = selLine >= 0 && selLine < inputLine;
    switch (code) {
    case Qt::Key_Escape:
        if (m_console->isCallTipActive()) return false;
        m_console->clearInputLine();
        return true;
    case Qt::Key_Backspace:
        // With no selection Backspace is swallowed at the very start of the input, where it would
        // join the input to the output line above.
        if (selLine < 0) return line == inputLine && index == 0;
        if (selectionAbove) {
            m_console->restoreCaret();
            return true;
        }
        return false;
    case Qt::Key_Left:
        // From here Left would step into the output above.
        if (line == inputLine && index == 0) {
            m_console->rememberCaret();
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods & Qt::ShiftModifier) return false;
        // An index equal to the list's size means that nothing is recalled yet, so the input holds
        // the user's own text; it is kept for Down to bring back.
        if (code == Qt::Key_Up && m_historyIndex == m_commandHistory.size())
            m_savedInput = m_console->inputText(false);
        recallHistory(code == Qt::Key_Up);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods == Qt::NoModifier || (mods & Qt::KeypadModifier)) {
            if (code == Qt::Key_PageUp && m_historyIndex == m_commandHistory.size())
                m_savedInput = m_console->inputText(false);
            recallHistoryByPrefix(code == Qt::Key_PageUp);
            return true;
        }
        // Control pages the console as the plain key would.
        if (mods & Qt::ControlModifier) event->setModifiers(Qt::NoModifier);
        return false;
    case Qt::Key_Space:
        if (mods & Qt::ControlModifier) {
            m_console->callTip();
            const int source = PreferencesData::instance()
                                   .value(PreferencesData::SrcAutocompleteSource, 0)
                                   .toInt();
            if (source < 1 || source > 3) return false;
            m_console->autoCompleteFromAPIs();
            return true;
        }
        break;
    case Qt::Key_U:
        if (mods & Qt::ControlModifier) {
            m_console->clearInputLine();
            return true;
        }
        break;
    case Qt::Key_C:
        // Returning here keeps a selection in the output for the copy; the step after the switch
        // would move the caret away from it.
        if (mods == Qt::ControlModifier && selLine >= 0) return false;
        break;
    default:
        break;
    }
    // A key typed while output is selected goes to the input instead of replacing the output.
    // Shift and Control alone are let be: they are pressed before the C of Ctrl+C or to extend the
    // selection, which must survive them.
    if (selectionAbove && code != Qt::Key_Shift && code != Qt::Key_Control)
        m_console->restoreCaret();
    return false;
}

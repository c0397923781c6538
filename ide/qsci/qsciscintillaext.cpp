/*
 * Extends the component's editor with undo and redo signals, its own automatic completion, and a
 * signal for executed key bindings. Each typed character reaches handleCharAdded, which decides
 * whether a list is due; startAutoCompletion then opens it from the source in m_source. Key
 * presses go on to the component, with the signal sent afterwards.
 */
#include "qsci/qsciscintillaext.h"

#include <QtGui/QKeyEvent>

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include "qsci/editoraccessibility.h"

QsciScintillaExt::QsciScintillaExt(QWidget* parent) : QsciScintilla(parent) {
    installEditorAccessibility();
    // Turns off the component's own automatic lists, which would otherwise compete with those
    // handleCharAdded opens.
    QsciScintilla::setAutoCompletionSource(AcsNone);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &QsciScintillaExt::handleCharAdded);
    // After the modification, outside the component's own notification, in
    // which a receiver could not change the document.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &QsciScintillaExt::checkUndoRedo);
}

void QsciScintillaExt::checkUndoRedo() {
    const bool canUndo = isUndoAvailable();
    const bool canRedo = isRedoAvailable();
    // The update notification also comes for mere caret moves, so a signal is sent only when a
    // value flips. The member is set first, so a receiver whose action leads back here does not
    // get the same signal again.
    if (canUndo != m_canUndo) {
        m_canUndo = canUndo;
        emit undoAvailable(canUndo);
    }
    if (canRedo != m_canRedo) {
        m_canRedo = canRedo;
        emit redoAvailable(canRedo);
    }
}

// A start character ends one of the lexer's word separators ("." or "->"
// in a language with members) at the caret.
bool QsciScintillaExt::isStartCharacter(int charAdded) const {
    const QsciLexer* lex = lexer();
    if (!lex) return false;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    for (const QString& separator : lex->autoCompletionWordSeparators()) {
        const QByteArray bytes = separator.toUtf8();
        if (bytes.isEmpty() || static_cast<unsigned char>(bytes.back()) != charAdded) continue;
        // The character is already in the text, so the separator would end at the caret. For "->"
        // with the caret at 12, bytes 10 and 11 are compared; a lone ">" passes the test above but
        // fails here.
        const long start = caret - bytes.size();
        if (start < 0) continue;
        QByteArray before(bytes.size(), '\0');
        for (int i = 0; i < bytes.size(); ++i)
            before[i] = char(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(start + i)));
        if (before == bytes) return true;
    }
    return false;
}

bool QsciScintillaExt::isWordCharacterAt(int charAdded) const {
    if (charAdded <= 0) return false;
    if (charAdded < 0x80) return isWordCharacter(char(charAdded));
    // QChar holds 16 bits, so characters above 0xFFFF never count as word characters here.
    return charAdded <= 0xFFFF && QChar(charAdded).isLetterOrNumber();
}

void QsciScintillaExt::handleCharAdded(int charAdded) {
    if (m_source == AcsNone) return;
    // A selection means the character replaced text: no list.
    if (SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND)) return;
    const bool single = autoCompletionUseSingle() == AcusAlways;
    if (isListActive()) {
        // An open list is left alone by ordinary characters. A separator begins a new context, so
        // the list is replaced, without a threshold check because no word follows the separator
        // yet.
        if (isStartCharacter(charAdded)) {
            cancelList();
            startAutoCompletion(m_source, false, single);
        }
        return;
    }
    if (isCallTipActive()) return;
    if (isStartCharacter(charAdded))
        startAutoCompletion(m_source, false, single);
    else if (autoCompletionThreshold() >= 1 && isWordCharacterAt(charAdded))
        startAutoCompletion(m_source, true, single);
}

void QsciScintillaExt::startAutoCompletion(AutoCompletionSource source, bool checkThreshold,
                                           bool chooseSingle) {
    if (source == AcsNone) return;
    if (checkThreshold) {
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        const long wordStart =
            SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
        // With a threshold of 3, a caret at 57 and a word starting at 55, only 2 bytes are typed
        // and no list opens.
        if (caret - wordStart < autoCompletionThreshold()) return;
    }
    // The autoComplete calls take this choice from the editor's setting, not from an argument, so
    // it is changed for the call and put back below. A return added in between would leave it
    // changed.
    const AutoCompletionUseSingle single = autoCompletionUseSingle();
    setAutoCompletionUseSingle(chooseSingle ? AcusAlways : AcusNever);
    switch (source) {
    case AcsAll:
        autoCompleteFromAll();
        break;
    case AcsDocument:
        autoCompleteFromDocument();
        break;
    case AcsAPIs:
        autoCompleteFromAPIs();
        break;
    default:
        break;
    }
    setAutoCompletionUseSingle(single);
}

void QsciScintillaExt::keyPressEvent(QKeyEvent* event) {
    // The component's bindings are kept as the Qt key with Qt's modifier
    // flags; its key map, and so the signal, has its own codes and flags.
    const Qt::KeyboardModifiers mods = event->modifiers();
    int qtKey = event->key();
    if (mods & Qt::ShiftModifier) qtKey |= Qt::SHIFT;
    if (mods & Qt::ControlModifier) qtKey |= Qt::CTRL;
    if (mods & Qt::AltModifier) qtKey |= Qt::ALT;
    if (mods & Qt::MetaModifier) qtKey |= Qt::META;
    const bool bound = standardCommands()->boundTo(qtKey) != nullptr;
    int sciMods = 0;
    if (mods & Qt::ShiftModifier) sciMods |= SCMOD_SHIFT;
    if (mods & Qt::ControlModifier) sciMods |= SCMOD_CTRL;
    if (mods & Qt::AltModifier) sciMods |= SCMOD_ALT;
    if (mods & Qt::MetaModifier) sciMods |= SCMOD_META;
    // Zero means that there is nothing to report, either because the key is unbound or because
    // commandKey gave no code.
    const int sciKey = bound ? commandKey(event->key(), sciMods) : 0;
    // The command runs before the signal, so receivers see the document as the command left it.
    QsciScintilla::keyPressEvent(event);
    if (bound && sciKey) emit SCN_SHORTCUTEXECUTED(sciKey, sciMods);
}

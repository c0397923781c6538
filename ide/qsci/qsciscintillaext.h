// The editor component as the IDE's editors use it: Debian's QScintilla
// keeps its handling of a typed character and its start of a completion
// list private, so this layer takes over the character-added notification
// and offers both to subclasses. The component's own completion source stays
// none, so that it never opens a list by itself; the layer's source and the
// component's threshold decide instead. The layer also tells when one of
// the component's key bindings ran (SCN_SHORTCUTEXECUTED) and when undo or
// redo become available or unavailable, which the stock component does not
// announce.
#pragma once

#include <Qsci/qsciscintilla.h>

class QsciScintillaExt : public QsciScintilla {
    Q_OBJECT

  public:
    explicit QsciScintillaExt(QWidget* parent = nullptr);

    // The source the layer completes from (none by default).
    AutoCompletionSource layerAutoCompletionSource() const { return m_source; }
    void setLayerAutoCompletionSource(AutoCompletionSource source) { m_source = source; }

    // Opens the completion list from the source. With checkThreshold, only
    // when the word before the caret is at least as long as the component's
    // threshold; chooseSingle inserts a single candidate at once.
    void startAutoCompletion(AutoCompletionSource source, bool checkThreshold, bool chooseSingle);

  signals:
    // After a key bound to one of the component's commands ran: the key and
    // modifier flags as the component's key map has them (letters upper-case
    // ASCII; 1 Shift, 2 Control, 4 Alt, 16 Meta).
    void SCN_SHORTCUTEXECUTED(int key, int modifiers);
    // Checked at each of the component's display updates.
    void undoAvailable(bool available);
    void redoAvailable(bool available);

  public slots:
    // Called for every typed character: with an open list a start character
    // of the lexer opens a new one; otherwise a start character opens one,
    // and a word character does when the threshold is 1 or more and the
    // word is long enough.
    virtual void handleCharAdded(int charAdded);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Emits undoAvailable and redoAvailable for a change since the last
    // check; subclasses call it after emptying the undo buffer, which the
    // component does not report.
    void checkUndoRedo();

  private:
    bool isStartCharacter(int charAdded) const;
    bool isWordCharacterAt(int charAdded) const;

    AutoCompletionSource m_source = AcsNone;
    bool m_canUndo = false;
    bool m_canRedo = false;
};

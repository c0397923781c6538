// What the editors and the pages ask of the help page, which lives in a
// library above them: they find it in the object registry by class name and
// cast it to this interface; without the help page a help key does nothing.
#pragma once

#include <QtCore/QUrl>

class QsciScintilla;
class QString;

class HelpPageAccess {
  public:
    virtual ~HelpPageAccess() = default;

    // The help document of an intrinsic (any letter case, blanks around it
    // ignored), or an empty address when the help has none.
    virtual QUrl urlForIdentifier(const QString& identifier) const = 0;
    // Shows the help document of an intrinsic on the help page.
    virtual void showIntrinsicHelp(const QString& name) = 0;
    // The inline help of the word at the editor's caret.
    virtual void showIntrinsicTooltipAtCursor(QsciScintilla* editor) = 0;
};

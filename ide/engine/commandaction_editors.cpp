// The bridge's operations that read the editor base: the word at an
// editor's caret opened in the data page.
#include <QtCore/QUrl>
#include <QtWidgets/QMessageBox>

#include "common/idehelpers.h"
#include "editorbase/abstractqsciscintilla.h"
#include "editorbase/builtinapilist.h"
#include "engine/commandaction.h"
#include "pages/helppageaccess.h"

void CommandAction::openSymbolAtCursor(AbstractQsciScintilla* editor) {
    if (!editor) return;
    // Nothing for a caret on an operator, a number, a string or a comment.
    QString word = editor->identifierAtCursor(true);
    // An indexed name opens the whole variable.
    const int bracket = word.indexOf(QLatin1Char('['));
    if (bracket > 0) word.truncate(bracket);
    if (word.isEmpty()) return;
    if (word.size() >= 2) {
        // The help page tells the intrinsics it documents; without it the
        // language's built-in list tells them.
        const auto* help = dynamic_cast<const HelpPageAccess*>(registeredObjectNamed("HelpPage"));
        const bool intrinsic = help ? help->urlForIdentifier(word.toLower()).isValid()
                                    : BuiltinApiList::isBuiltin(word);
        if (intrinsic) {
            QMessageBox::warning(nullptr, QStringLiteral("ORVIK %1.%2").arg(26).arg(1),
                                 tr("Cannot watch an intrinsic."), QMessageBox::Ok);
            return;
        }
    }
    // Without the data page there is nothing to show the variable in.
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "openSymbol", Q_ARG(QString, word), Q_ARG(bool, true));
}

// The meta-objects of the editor/ classes that the tables describe.
#include "classregistry.h"

#include "editorbase/abstractqsciscintilla.h"
#include "editor/codecselector.h"
#include "editorpage/editmode.h"
#include "editorpage/editormanagerplaceholder.h"
#include "editorpage/editorwindow.h"
#include "editor/smartreader.h"
#include "editor/sourceparser.h"
#include "editor/sourcedocument.h"
#include "editor/sourcenav.h"
#include "editor/sourcewindow.h"

void addMetaObjects_editor(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("AbstractQsciScintilla"), &AbstractQsciScintilla::staticMetaObject);
    all.insert(QStringLiteral("EditMode"), &EditMode::staticMetaObject);
    all.insert(QStringLiteral("EditorManagerPlaceHolder"),
               &EditorManagerPlaceHolder::staticMetaObject);
    all.insert(QStringLiteral("EditorWindow"), &EditorWindow::staticMetaObject);
    all.insert(QStringLiteral("SmartReader"), &SmartReader::staticMetaObject);
    all.insert(QStringLiteral("SourceDocument"), &SourceDocument::staticMetaObject);
    all.insert(QStringLiteral("SourceParser"), &SourceParser::staticMetaObject);
    all.insert(QStringLiteral("SourceNav"), &SourceNav::staticMetaObject);
    all.insert(QStringLiteral("SourceWindow"), &SourceWindow::staticMetaObject);
    all.insert(QStringLiteral("TextEditor::Internal::CodecSelector"),
               &TextEditor::Internal::CodecSelector::staticMetaObject);
}

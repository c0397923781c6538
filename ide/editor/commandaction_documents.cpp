// The bridge's operation that reads the source documents: their library
// stands above the bridge's, so it is defined here, beside the documents.
#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "engine/commandaction.h"
#include "pages/editorpageaccess.h"
#include "preferences/preferencesdata.h"

bool CommandAction::openDocumentText(const QString& fileName, QByteArray* out) {
    const auto* editorPage =
        dynamic_cast<const EditorPageAccess*>(registeredObjectNamed("EditorWindow"));
    if (!editorPage || !out) return false;
    SourceDocument* document = editorPage->findSourceDocument(fileName);
    if (!document) return false;
    *out = PreferencesData::instance().encode(static_cast<QsciScintilla*>(document)->text());
    return true;
}

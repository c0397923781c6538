/*
 * Moves the view's cursor to the end, starts a new block unless the document is empty, and inserts
 * there.
 */
#include "packages/textappend.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextEdit>

void appendPlainParagraph(QTextEdit* view, const QString& text) {
    view->moveCursor(QTextCursor::End);
    QTextCursor cursor = view->textCursor();
    if (!view->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text, view->currentCharFormat());
    view->setTextCursor(cursor);
}

// How chart texts are laid out: 0 as HTML, 1 as plain text, 2 as LaTeX-like
// markup (sub- and superscripts, Greek letters and a few symbols) turned into
// the rich text that Qt Charts draws.
#pragma once

#include <QtCore/QString>

class TextInterpreter {
  public:
    enum Interpreter { Html = 0, Plain = 1, LaTeX = 2 };

    // The rich text that shows `text` under the interpreter; unknown numbers
    // count as HTML.
    static QString toRichText(const QString& text, int interpreter);
    static QString latexToRichText(const QString& text);
};

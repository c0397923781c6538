// The console's lexer: the language's colours for what the user types (the
// lines that carry a prompt marker) and the plain default colour for what
// programs print, so that output is never coloured as if it were code.
#pragma once

#include "qsci/qscilexerorvik.h"

class ConsoleLexer : public QsciLexerORVIK {
    Q_OBJECT

  public:
    // `promptMarker` is the margin marker that marks an input line.
    ConsoleLexer(int promptMarker, QObject* parent = nullptr);

    void styleText(int start, int end) override;

  private:
    int m_promptMarker;
};

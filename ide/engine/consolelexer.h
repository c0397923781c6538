// The console's lexer: the language's colours for what the user types (the
// lines of the commands at the prompts) and the plain default colour for
// what programs print, so that output is never coloured as if it were code.
#pragma once

#include <functional>

#include "qsci/qscilexerorvik.h"

class ConsoleLexer : public QsciLexerORVIK {
    Q_OBJECT

  public:
    // `isInputLine` tells the lines that hold a command from those of
    // program output.
    explicit ConsoleLexer(std::function<bool(long line)> isInputLine, QObject* parent = nullptr);

    void styleText(int start, int end) override;

  private:
    std::function<bool(long line)> m_isInputLine;
};

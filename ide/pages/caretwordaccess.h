// What the page base's help and definition keys ask of the text view in
// focus, an editor of a library above it: the word at its caret (members
// not included), and going to that word's definition. The editor base
// implements it; a view without it takes none of these keys.
#pragma once

#include <QtCore/QString>

class CaretWordAccess {
  public:
    virtual ~CaretWordAccess() = default;

    virtual QString wordAtCaret() = 0;
    // False when the view has no definition to go to.
    virtual bool gotoDefinitionAtCaret() { return false; }
};

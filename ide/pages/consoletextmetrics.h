#pragma once

// What the console's text view says of its text as it draws it: the width
// of a digit and the height of a line, in the font its text is drawn in
// (which Change Font sets; the widget's own font is not the text's). The
// docks' room asks it of the console's view, which the engine's layer above
// makes.
class ConsoleTextMetrics {
  public:
    virtual ~ConsoleTextMetrics() = default;
    virtual int textColumnWidth() const = 0;
    virtual int textLineHeight() const = 0;
};

// A small TeX-math typesetter for graph text set to the LaTeX interpreter.
//
// One process-wide instance, made on first use and destroyed at exit. It
// typesets sub- and superscripts, \frac, \sqrt, Greek letters and the common
// operators and symbols with QFont and QPainterPath, and writes the result as
// SVG document text. An unknown command is typeset as its name.
#pragma once

#include <QColor>
#include <QFont>
#include <QPair>
#include <QString>

class TeXEngine {
  public:
    // The process-wide instance (never null).
    static TeXEngine* instance();

    // SVG document text of the TeX source typeset in the font and colour;
    // empty when the source cannot be typeset.
    QString TeX2SVG(const QPair<QString, QFont>& texAndFont, const QColor& color) const;

    // The factor from the SVG's default size to screen pixels: the screen's
    // logical dots per inch over 96 (1 without a screen).
    double dpiRatio() const;

  private:
    TeXEngine() = default;
};

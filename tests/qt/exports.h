// Reading exported files back by their content, for the tests of every
// export: PDF pages as pictures (pdftoppm) and as text (pdftotext),
// PostScript pages as pictures (Ghostscript), SVG as a document (QDomDocument)
// and as a picture (QSvgRenderer). A reader that fails gives a null picture
// or an empty document, with the reason in *error when given.
#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

namespace exports {

QImage pdfPage(const QString& pdf, int page = 1, int dpi = 72, QString* error = nullptr);
QString pdfText(const QString& pdf, QString* error = nullptr);
QImage postScriptPage(const QString& ps, int page = 1, int dpi = 72, QString* error = nullptr);
QDomDocument svgDocument(const QString& svg, QString* error = nullptr);
QImage svgPicture(const QString& svg, const QSize& size, QString* error = nullptr);

} // namespace exports

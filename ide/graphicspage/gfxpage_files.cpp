// Graph files saved and opened, the active graph exported, printed and
// copied. The container writes and reads; the page chooses the names and
// tells the user what failed.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegExp>
#include <QtWidgets/QFileDialog>

#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "canvas/gfxwindow2d.h"
#include "canvasbase/graphicsutil.h"
#include "plotfile/graphjsonloader.h"
#include "graphicspage/gfxpage.h"
#include "pages/opmainwindow.h"

namespace {
// QT_TRANSLATE_NOOP only marks the text for translation in the GfxPage context; the lookup happens
// at each tr(GraphFileFilter) call, so the constant may be initialised before a translator is
// installed.
const char* const GraphFileFilter = QT_TRANSLATE_NOOP("GfxPage", "ORVIK Graph (*.plot)");
// Has to match, letter for letter, the entry exportFilters() builds for "png" from
// formatDescription(); that equality keeps PNG from being listed twice.
const QString PngFilter = QStringLiteral("Portable Network Graphics (*.png)");

// Suffixes that share a description end up in one dialog filter. An unknown suffix gives an empty
// string, which exportFilters() shows as "Other".
QString formatDescription(const QString& suffix) {
    static const QMap<QString, QString> descriptions{
        {"bmp", "Windows Bitmap"},
        {"ico", "Windows Icon"},
        {"jpg", "Joint Photographic Experts Group"},
        {"jpeg", "Joint Photographic Experts Group"},
        {"png", "Portable Network Graphics"},
        {"ppm", "Portable Pixmap"},
        {"tif", "Tagged Image File Format"},
        {"tiff", "Tagged Image File Format"},
        {"xbm", "X11 Bitmap"},
        {"xpm", "X11 Pixmap"},
        {"pdf", "Portable Document Format"},
        {"svg", "Scalable Vector Graphics"},
        {"ps", "PostScript"},
        {"eps", "Encapsulated PostScript"},
        {"eps_gz", "Compressed Encapsulated PostScript"},
        {"ps_gz", "Compressed PostScript"},
    };
    return descriptions.value(suffix.toLower());
}

// Used both to build the filters and to check the final name, so with the same `noSvg` the dialog
// and the check agree on what is allowed.
QStringList offeredFormats(bool noSvg) {
    QStringList formats = GfxWindow2D::getExportFormatList();
    if (noSvg) formats.removeOne(QStringLiteral("svg"));
    return formats;
}

// True for 0 in the usual fuzzy sense: 1 + value against 1.
bool isZero(double value) {
    // qFuzzyCompare scales its tolerance by the smaller operand, so comparing with 0 directly
    // would accept nothing but an exact 0.
    return qFuzzyCompare(1 + value, 1.0);
}
} // namespace

QStringList GfxPage::exportFilters(bool noSvg) {
    // QMap orders its keys by their UTF-16 code units, as the list wants.
    QMap<QString, QString> patterns;
    for (const QString& suffix : offeredFormats(noSvg)) {
        // Suffixes are collected by description: "jpg" and "jpeg" both add to "Joint Photographic
        // Experts Group", giving "*.jpg *.jpeg" if the list has them in that order.
        QString& list = patterns[formatDescription(suffix)];
        if (!list.isEmpty()) list += QLatin1Char(' ');
        list += QStringLiteral("*.") + suffix.toLower();
    }
    QStringList filters{PngFilter};
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it) {
        // The empty key sorts before the others, so "Other", when present, comes right after PNG.
        const QString filter =
            QStringLiteral("%1 (%2)").arg(it.key().isEmpty() ? tr("Other") : it.key(), it.value());
        if (filter != PngFilter) filters << filter;
    }
    return filters;
}

QString GfxPage::exportFileName(bool noSvg) {
    QString chosenFilter = PngFilter;
    // `chosenFilter` works both ways: it preselects PNG and comes back as the filter the user left
    // selected, which completeExportName() needs for a name typed without an extension.
    QString name = QFileDialog::getSaveFileName(this, tr("Save As"), QDir::currentPath(),
                                                exportFilters(noSvg).join(QStringLiteral(";;")),
                                                &chosenFilter);
    if (name.isEmpty()) return QString();
    return completeExportName(name, chosenFilter, noSvg);
}

QString GfxPage::completeExportName(QString name, const QString& filter, bool noSvg) {
    // The extension is the file's own: a dot in a folder name is no suffix.
    const QString fileName = QFileInfo(name).fileName();
    QString extension;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // Whatever follows the last dot counts as the extension, so "run.v2" yields "v2" and is
        // refused below unless that is an offered format; the filter is not consulted then.
        extension = fileName.mid(dot + 1);
    } else {
        QRegExp pattern(QStringLiteral("(.*)\\((.*)\\)"));
        if (pattern.indexIn(filter) < 0) {
            showMessage(true, tr("No extension provided and could not determine extension from "
                                 "selected filter."));
            return QString();
        }
        // For "Joint Photographic Experts Group (*.jpg *.jpeg)" the second capture is "*.jpg
        // *.jpeg", its first section "*.jpg", and dropping two characters leaves "jpg".
        extension = pattern.cap(2).section(QLatin1Char(' '), 0, 0).mid(2);
        name += QLatin1Char('.') + extension;
    }
    // A typed extension is checked too, so "a.svg" is refused under `noSvg` although the dialog
    // let it through. Case is ignored: "a.PNG" passes and keeps its spelling.
    if (!offeredFormats(noSvg).contains(extension, Qt::CaseInsensitive)) {
        showMessage(true, tr("Export format not supported."));
        return QString();
    }
    return name;
}

void GfxPage::exportActiveGraph(QString filename, double width, double height, int unit, int dpi) {
    GraphicsContainer* container = activeContainer();
    if (!container) {
        // Without a container the call fails silently unless both a width and a height were given;
        // with the default zeros nothing is shown.
        if (!isZero(width) && !isZero(height)) showMessage(true, tr("No active graph to export"));
        return;
    }
    // The container's own dialog comes up only for a 3D graph with no file name given, and before
    // the file chooser; a false result ends the export. A call that names its file skips both
    // dialogs.
    if (container->is3D() && filename.isEmpty() && !container->exportDialog()->exec(false)) return;
    if (filename.isEmpty()) {
        // A 3D container is not offered SVG. An empty result covers a cancelled dialog as well as
        // a name that completeExportName() has already reported.
        filename = exportFileName(container->is3D());
        if (filename.isEmpty()) return;
    } else if (!filename.contains(QDir::separator())) {
        filename = QDir::currentPath() + QDir::separator() + filename;
    }
    // The size, unit and resolution go through unchanged, zeros included. An empty string means
    // success.
    const QString error = container->saveToFile(filename, width, height, unit, dpi);
    if (!error.isEmpty()) showMessage(false, error);
}

void GfxPage::saveActiveGraphFile() {
    GraphicsContainer* container = activeContainer();
    if (!container) {
        showMessage(true, tr("No active graph to save"));
        return;
    }
    QString name =
        QFileDialog::getSaveFileName(this, tr("Save Graph"), QString(), tr(GraphFileFilter));
    if (name.isEmpty()) return;
    // "run" becomes "run.plot", while a name that already has a suffix, such as "run.json", is
    // left as typed.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".plot");
    const QString error = container->saveToPlot(name);
    if (!error.isEmpty()) showMessage(false, error);
}

// Each file gets a tab of its own, and a file that fails does not stop the ones after it.
void GfxPage::loadGraphFromFile(QString file) {
    QStringList names;
    if (!file.isEmpty())
        names << file;
    else
        names = QFileDialog::getOpenFileNames(this, tr("Load ORVIK Graph"), QString(),
                                              tr(GraphFileFilter));
    for (const QString& name : names) {
        if (name.isEmpty() || !QFile::exists(name)) continue;
        QByteArray bytes;
        QString error;
        if (!GraphJSONLoader::readFile(name, &bytes, &error)) {
            showMessage(false, tr("Cannot read file %1:\n%2.").arg(name, error), this);
            continue;
        }
        // Parsed by the graph file reader, which reads the long number
        // arrays straight into the graph records; a file that is no JSON
        // object reads as an empty one, as before.
        GraphFileContents contents = GraphJSONLoader::readGraphFile(bytes);
        bytes.clear();
        if (!acceptsGraphFile(contents.document)) {
            // The graph records already exist by now, and on this path no container receives them,
            // so they are cleared here.
            for (const auto& entry : contents.graphs) GraphicsUtil::clearGraph(entry.first);
            continue;
        }
        // Created only after the version check, so a refused file leaves no empty tab behind.
        GraphicsContainer* container = newGraphContainer();
        const QStringList refused = container->readGraphFile(contents);
        // The tab is named after the file it shows, not after its graphs
        // (which, untitled, would name it "Graph N"); a later graph sent
        // to the tab names it after itself again.
        setTabText(container, QFileInfo(name).fileName());
        activatePageMode();
        if (!refused.isEmpty())
            showMessage(false,
                        tr("Some graphs of %1 cannot be shown:\n%2.")
                            .arg(name, refused.join(QStringLiteral(";\n"))),
                        this);
    }
}

bool GfxPage::acceptsGraphFile(const QJsonObject& obj) {
    if (!obj.contains(QStringLiteral("version"))) {
        showMessage(true, tr("Plot file is too old to be opened with this version of ORVIK"));
        return false;
    }
    // toInt() gives 0 for anything but a whole number, so "2" as a string or 1.5 is refused just
    // like 0 or -1. There is no upper limit.
    if (obj.value(QStringLiteral("version")).toInt() <= 0) {
        showMessage(true, tr("Version of plot file is not supported by this version of ORVIK"));
        return false;
    }
    return true;
}

// Null means the version was refused. If only some graphs are refused, the user is told and the
// container is still returned with the others.
GraphicsContainer* GfxPage::loadGraphJson(QJsonObject obj) {
    if (!acceptsGraphFile(obj)) return nullptr;
    GraphicsContainer* container = newGraphContainer();
    const QStringList refused = container->readJson(obj);
    if (!refused.isEmpty())
        showMessage(
            false, tr("Some graphs cannot be shown:\n%1.").arg(refused.join(QStringLiteral(";\n"))),
            this);
    activatePageMode();
    return container;
}

bool GfxPage::genericPrint() {
    // The base page gets the first try; the active graph is printed only if it reports nothing
    // done.
    if (OrvikPage::genericPrint()) return true;
    GraphicsContainer* container = activeContainer();
    if (!container) {
        showMessage(true, tr("No active graph to export"));
        return false;
    }
    container->print();
    return true;
}

bool GfxPage::genericCopy() {
    if (OrvikPage::genericCopy()) return true;
    GraphicsContainer* container = activeContainer();
    // Unlike printing, copying with no active graph shows no message and just returns false.
    if (!container) return false;
    container->copyToClipboard();
    return true;
}

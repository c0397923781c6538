// The graph-file reader over any bytes: a document that parses as JSON is
// read into graph records and released, and opened in a graph container and
// rendered, as a file a user opens is (the tick settings, label formats and
// places it holds reach the charts only there). The reader's own parser
// (readGraphFile) reads the same bytes: it must refuse what QJsonDocument
// refuses with the same error at the same offset, and give as many records.
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "container/graphicscontainer.h"
#include "canvasbase/graphicsutil.h"
#include "plotfile/graphjsonloader.h"
#include "preferences/graphpreferencesdata.h"

namespace {
std::string home;

// The charts' warnings about what they ignore would flood the run.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The graph profiles are written back and released, as at a program's end,
// and the settings folder goes.
void finish() {
    GraphPreferencesData::instance()->cleanup();
    QDir(QString::fromStdString(home)).removeRecursively();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The graph profiles are read from (and written to) a settings folder
    // of the run's own, never the user's.
    char d[] = "/tmp/plot-file-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    home = d;
    setenv("XDG_CONFIG_HOME", d, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "plot_file_fuzz";
    static char* argv[] = {name, nullptr};
    // Made once and left for the process's end: destroyed among the exit
    // handlers it would outlive the libraries' own statics.
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    GraphPreferencesData::instance();
    atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const GraphFileContents file = GraphJSONLoader::readGraphFile(bytes);
    for (const auto& graph : file.graphs) GraphicsUtil::clearGraph(graph.first);
    // Of a key given twice in an object of more than 16 members
    // QJsonDocument keeps one that depends on its unstable sort, not the
    // last as the reader does: the counts are compared where "graphs" is
    // given once.
    const bool oneGraphsKey = bytes.count("\"graphs\"") <= 1;
    if (file.error.error != error.error ||
        (error.error != QJsonParseError::NoError && file.error.offset != error.offset) ||
        file.isObject != doc.isObject() ||
        (oneGraphsKey && file.graphs.size() != doc.object().value("graphs").toArray().size()))
        abort();
    if (!doc.isObject()) return 0;
    const QJsonObject document = doc.object();
    GraphJSONLoader loader(nullptr);
    for (const auto& graph : loader.readGraphs(document.value("graphs").toArray(), 2))
        GraphicsUtil::clearGraph(graph.first);
    GraphicsContainer container;
    container.resize(400, 300);
    container.readJson(document);
    container.renderImage(QSizeF(400, 300));
    return 0;
}

// The graph-file reader over any bytes: a document that parses as JSON is
// read into graph records and released, and opened in a graph container and
// rendered, as a file a user opens is (the tick settings, label formats and
// places it holds reach the charts only there).
#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>

#include <cstdint>
#include <cstdlib>

#include "canvas/graphicscontainer.h"
#include "canvas/graphicsutil.h"
#include "plotfile/graphjsonloader.h"

namespace {
// The charts' warnings about what they ignore would flood the run.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "plot_file_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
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

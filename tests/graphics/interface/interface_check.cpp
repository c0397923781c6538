// The flat graph interface, one situation per process (the argument):
//   no_screen    no display and no platform: the library stays
//                uninitialised and every graph call answers -721;
//   library_app  the offscreen platform: the library makes the application
//                object, keeps its graphs in one off-screen container and
//                writes them to files;
//   host_app     the host made the application object first: the library
//                uses it and leaves it alive at the end.
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "ovgraphics.h"

namespace {

int failures = 0;

void expect(const char* what, int got, int want) {
    if (got != want) {
        fprintf(stderr, "FAIL %s: %d, expected %d\n", what, got, want);
        ++failures;
    }
}

void expectTrue(const char* what, bool ok) {
    if (!ok) {
        fprintf(stderr, "FAIL %s\n", what);
        ++failures;
    }
}

// Stands in for a graph record: the library only tells whether one is given.
char record[64];

void noScreen(int argc, char** argv) {
    expect("first init", GUI_InitApplication(&argc, argv), 0);
    expectTrue("no application object", QCoreApplication::instance() == nullptr);
    // A second init finds the first one done, also when it found no screen,
    // and the platform named now changes nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    expect("second init", GUI_InitApplication(nullptr, nullptr), 0);
    expectTrue("still no application object", QCoreApplication::instance() == nullptr);
    const struct {
        const char* call;
        int result;
    } calls[] = {
        {"GUI_AddGraph", GUI_AddGraph(record)},
        {"GUI_AddCurveToLastGraph", GUI_AddCurveToLastGraph(record)},
        {"GUI_SaveLastGraph", GUI_SaveLastGraph("g.png", 3, 96, 0, 0)},
        {"GUI_ExistingCurveCount", GUI_ExistingCurveCount(record)},
        {"GUI_ApplyGraphPreferences", GUI_ApplyGraphPreferences(record, "xy", 0)},
        {"GUI_ClearGraphList", GUI_ClearGraphList()},
        {"GUI_CloseAllGraphs", GUI_CloseAllGraphs()},
        {"GUI_AddGraphAnnotation", GUI_AddGraphAnnotation(record)},
    };
    for (const auto& c : calls) expect(c.call, c.result, GUI_NOT_INITIALISED);
    expect("GUI_QuitApplication", GUI_QuitApplication(), 0);
}

void graphCalls() {
    const QString file = QDir::current().filePath("canvas.png");
    QFile::remove(file);
    // Before any graph there is nothing to save, count or annotate.
    expect("save before a graph", GUI_SaveLastGraph("canvas.png", 3, 96, 0, 0),
           GUI_NO_ACTIVE_GRAPH);
    expect("count before a graph", GUI_ExistingCurveCount(record), GUI_NO_ACTIVE_GRAPH);
    expect("annotation before a graph", GUI_AddGraphAnnotation(record), GUI_NO_ACTIVE_GRAPH);
    // A call without a record has no graph type: it made the container and
    // nothing on it.
    expect("graph without a record", GUI_AddGraph(nullptr), 1);
    expect("annotation on an empty container", GUI_AddGraphAnnotation(record),
           GUI_INCOMPATIBLE_GRAPH);
    // Curves before any graph window start a graph.
    expect("curves as the first graph", GUI_AddCurveToLastGraph(record), 0);
    expect("count", GUI_ExistingCurveCount(record), 0);
    expect("save", GUI_SaveLastGraph("canvas.png", 3, 96, 120, 90), 0);
    const QImage saved(file);
    expectTrue("saved 120 x 90", saved.size() == QSize(120, 90));
    expectTrue("saved canvas is white", saved.pixelColor(60, 45) == QColor(Qt::white));
    expect("save to an unknown type", GUI_SaveLastGraph("canvas.unknown", 3, 96, 0, 0), 1);
    expect("save with a null name", GUI_SaveLastGraph(nullptr, 3, 96, 0, 0), 1);
    expect("unknown profile", GUI_ApplyGraphPreferences(record, "nosuchprofile", 0),
           GUI_UNKNOWN_PROFILE);
    // After clearing, the graphs are gone.
    expect("clear", GUI_ClearGraphList(), 0);
    expect("save after clear", GUI_SaveLastGraph("canvas.png", 3, 96, 0, 0), GUI_NO_ACTIVE_GRAPH);
    expect("graph after clear", GUI_AddGraph(record), 0);
    expect("close all", GUI_CloseAllGraphs(), 0);
    expect("count after close all", GUI_ExistingCurveCount(record), GUI_NO_ACTIVE_GRAPH);
    expect("graph before quitting", GUI_AddGraph(record), 0);
}

void libraryApp(char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object would take the process's locale from here.
    qputenv("LC_ALL", "C.UTF-8");
    // Qt takes its own options out of the vector it is given; the host's
    // vector stays as it was.
    char* before[] = {argv[0], const_cast<char*>("-reverse"), const_cast<char*>("x"), nullptr};
    char* args[] = {argv[0], const_cast<char*>("-reverse"), const_cast<char*>("x"), nullptr};
    int count = 3;
    expect("init", GUI_InitApplication(&count, args), 0);
    expectTrue("application object made", qobject_cast<QApplication*>(qApp) != nullptr);
    expect("argument count unchanged", count, 3);
    for (int i = 0; i < 3; ++i) expectTrue("argument unchanged", args[i] == before[i]);
    expectTrue("-reverse reached Qt", QApplication::isRightToLeft());
    expectTrue("locale left alone", strcmp(setlocale(LC_NUMERIC, nullptr), "C") == 0);
    graphCalls();
    expect("quit", GUI_QuitApplication(), 0);
    expectTrue("application object deleted", QCoreApplication::instance() == nullptr);
}

void hostApp(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    expect("init", GUI_InitApplication(&argc, argv), 0);
    graphCalls();
    expect("quit", GUI_QuitApplication(), 0);
    expectTrue("host's application object kept", QCoreApplication::instance() == app);
    delete app;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    int one = 1;
    if (mode == "no_screen")
        noScreen(one, argv);
    else if (mode == "library_app")
        libraryApp(argv);
    else if (mode == "host_app")
        hostApp(one, argv);
    else {
        fprintf(stderr, "usage: %s no_screen|library_app|host_app\n", argv[0]);
        return 2;
    }
    if (failures == 0) printf("%s: all checks passed\n", mode.c_str());
    return failures == 0 ? 0 : 1;
}

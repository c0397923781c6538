// The installed host table and the calls the graph commands make through it.
#include "graphics/graph_host_calls.h"

#include <atomic>

#include "error_numbers.h"

namespace {
// Installed once at start-up, before any code runs; tests swap tables
// between runs. The pointer is read by the engine's threads.
GraphHostTable g_table;
std::atomic<const GraphHostTable*> g_installed{nullptr};

int no_host() {
    return -ERR_GRAPH_STUB_LIBRARY;
}
} // namespace

void graph_host_install(const GraphHostTable* table) {
    if (!table) {
        g_installed.store(nullptr);
        return;
    }
    g_table = *table;
    g_installed.store(&g_table);
}

const GraphHostTable* graph_host_installed() {
    return g_installed.load();
}

namespace graph_host {

int show_graph(qwtGraph* graph) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->show_graph ? t->show_graph(graph) : no_host();
}

int add_curves(qwtGraph* graph) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->add_curves ? t->add_curves(graph) : no_host();
}

int similar_curve_count(qwtGraph* graph) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->similar_curve_count ? t->similar_curve_count(graph) : no_host();
}

int add_annotation(plotAnnotation* annotation) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->add_annotation ? t->add_annotation(annotation) : no_host();
}

int save_graph(const char* file, int units, int dpi, double width, double height) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->save_graph ? t->save_graph(file, units, dpi, height, width) : no_host();
}

int apply_preferences(qwtGraph* graph, const char* profile) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->apply_preferences ? t->apply_preferences(graph, profile, 0) : no_host();
}

int open_window() {
    const GraphHostTable* t = graph_host_installed();
    return t && t->open_window ? t->open_window() : no_host();
}

int close_all() {
    const GraphHostTable* t = graph_host_installed();
    return t && t->close_all ? t->close_all() : no_host();
}

int show_old_graphic(const char* file, const char* viewer) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->show_old_graphic ? t->show_old_graphic(file, viewer) : 0;
}

int dos_win_open(const char* title, const double* data) {
    const GraphHostTable* t = graph_host_installed();
    return t && t->dos_win_open ? t->dos_win_open(title, data) : 0;
}

void dos_win_close_all() {
    const GraphHostTable* t = graph_host_installed();
    if (t && t->dos_win_close_all) t->dos_win_close_all();
}

int map_status(ExecContext_struct* ctx, int status) {
    if (status == 0) return 0;
    // A status of 1 means the host ran the request and made nothing of it
    // (a save that wrote no file, annotations that gave no item): that is a
    // failure of the graph, not the engine error 1.
    if (status == 1) return ERR_GRAPH_FAILURE;
    const GraphHostTable* t = graph_host_installed();
    int mapped = t && t->map_result ? t->map_result(ctx, status) : (status < 0 ? -status : status);
    if (mapped == 1) mapped = ERR_GRAPH_FAILURE;
    return mapped < 0 ? -mapped : mapped;
}

} // namespace graph_host

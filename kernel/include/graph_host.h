// The host table: the eight operations through which the engine's graph
// commands hand their records to the program that hosts the engine, and the
// mapping of the host's statuses to engine errors and warnings. The program
// installs its table before any code runs; without one every operation
// answers -726 (no graphics library behind the engine).
#pragma once

#include "graph_records.h"

struct ExecContext_struct;

struct GraphHostTable {
    int (*show_graph)(qwtGraph* graph);
    int (*add_curves)(qwtGraph* graph);
    // The number of curves of the last graph similar to these (>= 0), or a
    // negative status.
    int (*similar_curve_count)(qwtGraph* graph);
    int (*add_annotation)(plotAnnotation* annotation);
    // The size comes height first (second size element, then the first).
    int (*save_graph)(const char* file, int units, int dpi, double second, double first);
    int (*apply_preferences)(qwtGraph* graph, const char* profile, int curve_offset);
    int (*open_window)(void);
    int (*close_all)(void);
    // A status as an engine result: 0 carries on, a positive number is the
    // engine error the command raises. Null: every nonzero status is raised.
    int (*map_result)(ExecContext_struct* ctx, int status);
    // The old graphics intrinsics' window requests: show a vector graphics
    // file (its name, a text for the viewer), open a text window (its title
    // and the value's data; the answer is the intrinsic's result), close
    // every such window. Null: nothing is shown, opening answers 0.
    int (*show_old_graphic)(const char* file, const char* viewer);
    int (*dos_win_open)(const char* title, const double* data);
    void (*dos_win_close_all)(void);
};

// Installs the table (copied); null removes it.
void graph_host_install(const GraphHostTable* table);
// The installed table, or null.
const GraphHostTable* graph_host_installed();

// graphsev3 and _plotsurface2d: old-style graphs from Orvik programs. Every
// setting of a graph is an argument, in one fixed order per graph type, and
// the layer reads each through a raw pointer; so before the layer is
// entered each argument is checked against what its role reads (a count is
// a number, a table holds count x width elements, a text is a string),
// and a short or mistyped one is refused with 446 instead of being read
// past its end.
#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_global.h"
#include "enorvik.h"
#include "graph_records.h"
#include "graphics/graph_host_calls.h"
#include "graphics/plot_common.h"
#include "hrx/hrx_device.h"
#include "hrx/hrx_entries.h"
#include "hrx/hrx_intrinsics.h"

namespace {

constexpr int SURFACE_ARGS = 59;

enum RoleKind {
    ANY,     // not read
    NUMBER,  // one number
    VALUES,  // a fixed number of values
    TABLE,   // width x the number in argument a
    PRODUCT, // the numbers in arguments a and b multiplied (width 1)
    TEXT,    // a string
    TEXTS,   // strings one after another; a: the argument holding their count
    CELLS,   // 8-byte cells, one per font: a is the font count's argument
    LEGEND,  // the legend control: 1 value, 4 when the legend is on
    CURVES,  // points (a) x curves (b) when the layout flag (c) is set, else points
    LEVELS,  // the level list (count in a) when the flag in b is set, else 3 values
};

struct Role {
    RoleKind kind = ANY;
    int width = 0;
    int a = 0, b = 0, c = 0;
};

struct GraphType {
    int code;
    int slots; // including the code
    const char* name;
    int (*entry)(void* const*);
};

const GraphType TYPES[] = {
    {1, 59, "bar", hrx_plot_bar},
    {2, 61, "box", hrx_plot_box},
    {3, 64, "contour", hrx_plot_contour},
    {4, 53, "draw", hrx_plot_draw},
    {5, 60, "log", hrx_plot_log},
    {6, 58, "polar", hrx_plot_polar},
    {7, 60, "surface", hrx_plot_surface},
    {8, 59, "xy", hrx_plot_xy},
    {9, 63, "xyz", hrx_plot_xyz},
    {101, 10, "PostScript", nullptr},
    {102, 11, "EPS", nullptr},
};

const GraphType* find_type(int code) {
    for (const GraphType& t : TYPES)
        if (t.code == code) return &t;
    return nullptr;
}

// The roles of the standard settings; a count refers to another setting
// (its number here, turned into an argument number by the type's map).
Role standard_role(int k) {
    switch (k) {
    case 1:
        return {VALUES, 6};
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
    case 34:
    case 35:
    case 37:
    case 52:
        return {TEXT};
    case 7:
        return {CELLS, 0, 8};
    case 9:
        return {TABLE, 1, 8};
    case 11:
        return {VALUES, 4};
    case 14:
    case 15:
    case 42:
        return {VALUES, 3};
    case 16:
        return {TEXTS, 0, 18};
    case 17:
        return {TABLE, 7, 18};
    case 19:
        return {TABLE, 7, 20};
    case 24:
    case 25:
    case 26:
    case 27:
    case 29:
        return {VALUES, 2};
    case 30:
        return {TABLE, 9, 31};
    case 32:
        return {TABLE, 11, 33};
    case 36:
        return {VALUES, 9};
    case 38:
        return {TABLE, 9, 39};
    case 43:
        return {LEGEND};
    case 44:
        return {TEXTS};
    case 47:
        return {VALUES, 4};
    case 48:
        return {TABLE, 5, 49};
    case 50:
        return {VALUES, 5};
    case 6:
        return {ANY}; // the type gives its count
    default:
        return {NUMBER};
    }
}

void set(std::vector<Role>& roles, int arg, Role r) {
    roles[size_t(arg)] = r;
}

// The role of every argument (1-based) of a graph type.
std::vector<Role> roles_of(int code, int nargs) {
    std::vector<Role> roles(size_t(nargs) + 1);
    if (code == 101 || code == 102) {
        set(roles, 1, {TEXT});
        set(roles, 2, {TEXT});
        set(roles, 3, {VALUES, 2});
        set(roles, 4, {VALUES, 2});
        for (int k = 5; k <= 8; ++k) set(roles, k, {NUMBER});
        set(roles, 9, {VALUES, 51});
        if (code == 102) set(roles, 10, {VALUES, 4});
        return roles;
    }
    int map[53];
    hrx_settings_map(code, map);
    for (int k = 1; k <= 52; ++k) {
        if (!map[k]) continue;
        Role r = standard_role(k);
        if (r.kind == TABLE || r.kind == TEXTS || r.kind == CELLS) r.a = r.a ? map[r.a] : 0;
        set(roles, map[k], r);
    }
    // The curve styles take their count from the type's data.
    const int styles_count = code == 2 ? 4 : code == 9 ? 4 : 3;
    if (map[6]) set(roles, map[6], {TABLE, 6, styles_count});
    switch (code) {
    case 8:
    case 5:
    case 6:
        set(roles, 1, {CURVES, 0, 4, 3, 5});
        set(roles, 2, {CURVES, 0, 4, 3, 6});
        for (int k = 3; k <= 6; ++k) set(roles, k, {NUMBER});
        if (code == 5) set(roles, 48, {NUMBER});
        if (code == 6) set(roles, 17, {NUMBER});
        break;
    case 1:
        set(roles, 1, {TABLE, 1, 3});
        set(roles, 2, {PRODUCT, 1, 3, 4});
        set(roles, 3, {NUMBER});
        set(roles, 4, {NUMBER});
        set(roles, 5, {TABLE, 1, 4});
        set(roles, 6, {TABLE, 1, 4});
        set(roles, 7, {NUMBER});
        break;
    case 2:
        // Box i's position is element i + 1; element 0 is not read.
        set(roles, 1, {TABLE, 1, 4, 0, 1});
        set(roles, 2, {PRODUCT, 1, 3, 4});
        set(roles, 3, {NUMBER});
        set(roles, 4, {NUMBER});
        set(roles, 5, {TABLE, 5, 4});
        set(roles, 53, {VALUES, 2});
        break;
    case 3:
        set(roles, 1, {TABLE, 1, 9});
        set(roles, 2, {TABLE, 1, 10});
        set(roles, 3, {PRODUCT, 1, 9, 10});
        set(roles, 4, {LEVELS, 0, 5, 6});
        for (int k : {5, 6, 8, 9, 10, 14}) set(roles, k, {NUMBER});
        set(roles, 7, {TEXT});
        set(roles, 13, {TABLE, 2, 14});
        break;
    case 7:
        set(roles, 1, {PRODUCT, 1, 2, 3});
        for (int k : {2, 3, 16, 33, 38, 42, 46, 52}) set(roles, k, {NUMBER});
        set(roles, 4, {VALUES, 13});
        set(roles, 5, {VALUES, 3});
        set(roles, 6, {VALUES, 4});
        set(roles, 10, {TEXT});
        set(roles, 20, {TEXT});
        set(roles, 32, {VALUES, 2});
        set(roles, 37, {TABLE, 7, 38});
        set(roles, 41, {TABLE, 10, 42});
        set(roles, 45, {TABLE, 13, 46});
        set(roles, 51, {TABLE, 2, 52});
        break;
    case 9:
        set(roles, 1, {CURVES, 0, 5, 4, 8});
        set(roles, 2, {CURVES, 0, 5, 4, 9});
        set(roles, 3, {CURVES, 0, 5, 4, 10});
        for (int k : {4, 5, 8, 9, 10, 22, 38, 43, 47, 61}) set(roles, k, {NUMBER});
        set(roles, 6, {VALUES, 13});
        set(roles, 11, {VALUES, 3});
        set(roles, 12, {VALUES, 4});
        set(roles, 16, {TEXT});
        set(roles, 26, {TEXT});
        set(roles, 42, {TABLE, 7, 43});
        set(roles, 46, {TABLE, 10, 47});
        set(roles, 60, {TABLE, 13, 61});
        break;
    default:
        break;
    }
    return roles;
}

bool numeric(const ValueDescriptor* v) {
    return type_code(v) == SCALAR || type_code(v) == MAT;
}

int64_t elements(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return 1;
    if (type_code(v) != MAT || !v->data || (v->type & tw::EMPTY)) return 0;
    return v->rows * v->cols;
}

double first_value(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return v->inl.d;
    return elements(v) > 0 ? *static_cast<const double*>(v->data) : NAN;
}

// A count argument as the layer reads it: truncated, negatives as none.
int64_t count_in(const ValueDescriptor* v) {
    const double x = first_value(v);
    if (!(x > 0)) return 0;
    return x < 4e18 ? int64_t(x) : INT64_MAX / 64;
}

// The texts in a string value: NUL-separated, up to its length.
int64_t texts_in(const ValueDescriptor* v) {
    const char* t = static_cast<const char*>(v->data);
    int64_t n = 0;
    for (int64_t i = 0; i < v->cols; ++i)
        if (t[i] == '\0') ++n;
    return n;
}

bool fits(const ValueDescriptor* v, int64_t needed) {
    return needed <= 0 || (numeric(v) && elements(v) >= needed);
}

// Whether argument v suits its role; args[0] is the first argument, so that
// the counts a role names are args[number - 1].
bool check_role(const Role& r, const ValueDescriptor* v, const ValueDescriptor* args) {
    const auto count = [&](int arg) { return arg ? count_in(&args[arg - 1]) : 0; };
    const auto product = [](int64_t a, int64_t b) {
        return a > 0 && b > INT64_MAX / 64 / a ? INT64_MAX / 64 : a * b;
    };
    switch (r.kind) {
    case ANY:
        return true;
    case NUMBER:
        return numeric(v) && elements(v) >= 1;
    case VALUES:
        return numeric(v) && elements(v) >= r.width;
    case TABLE: {
        const int64_t n = count(r.a);
        return n <= 0 ? numeric(v) || type_code(v) == STRING : fits(v, product(n, r.width) + r.c);
    }
    case PRODUCT:
        return fits(v, product(count(r.a), count(r.b)));
    case TEXT:
        return type_code(v) == STRING && v->data;
    case TEXTS:
        return type_code(v) == STRING && v->data && (!r.a || texts_in(v) >= count(r.a));
    case CELLS:
        return fits(v, std::min<int64_t>(count(r.a), HRX_FONT_MAX));
    case LEGEND: {
        if (!numeric(v) || elements(v) < 1) return false;
        const double mode = first_value(v);
        return !(mode >= 0.5 || std::isnan(mode)) || elements(v) >= 4;
    }
    case CURVES: {
        const bool per_curve = first_value(&args[r.c - 1]) != 0;
        return fits(v, per_curve ? product(count(r.a), count(r.b)) : count(r.a));
    }
    case LEVELS:
        return first_value(&args[r.b - 1]) != 0 ? fits(v, count(r.a))
                                                : numeric(v) && elements(v) >= 3;
    }
    return false;
}

// The number of the first argument that does not suit its role, or 0.
int first_unsuitable(int code, const ValueDescriptor* first, int nargs) {
    const std::vector<Role> roles = roles_of(code, nargs);
    for (int k = 1; k <= nargs; ++k)
        if (!check_role(roles[size_t(k)], &first[k - 1], first)) return k;
    return 0;
}

// The pointers the layer reads: a scalar's inline double, every other
// slot's data. Texts the layer reads one after another get a copy with an
// empty text after the last, so that no list runs past the value.
struct Pointers {
    std::vector<void*> p;
    std::vector<size_t> bytes; // a string's length with its NUL, else 0
    std::vector<std::string> copies;
};

void make_pointers(int code, ValueDescriptor* first, int nargs, Pointers& out) {
    const std::vector<Role> roles = roles_of(code, nargs);
    out.p.assign(size_t(nargs), nullptr);
    out.bytes.assign(size_t(nargs), 0);
    out.copies.reserve(size_t(nargs) + 2); // no copy moves while pointers are taken
    for (int k = 0; k < nargs; ++k) {
        ValueDescriptor* v = &first[k];
        if (type_code(v) == STRING && v->cols > 0) out.bytes[size_t(k)] = size_t(v->cols);
        if (roles[size_t(k) + 1].kind == TEXTS) {
            out.copies.emplace_back(static_cast<const char*>(v->data), size_t(v->cols));
            out.copies.back().append(2, '\0');
            out.p[size_t(k)] = out.copies.back().data();
        } else {
            out.p[size_t(k)] = type_code(v) == SCALAR ? static_cast<void*>(&v->inl.d) : v->data;
        }
    }
    // A picture empties the tick texts it was handed once its axes are
    // drawn: it gets copies of them, so that the caller's strings keep
    // their text.
    if (code < 1 || code > 9) return;
    int positions[53];
    hrx_settings_map(code, positions);
    for (const int setting : {34, 35}) {
        const int k = positions[setting] - 1;
        if (k < 0 || k >= nargs || type_code(&first[k]) != STRING || !first[k].data) continue;
        const ValueDescriptor* v = &first[k];
        out.copies.emplace_back(static_cast<const char*>(v->data), size_t(v->cols));
        out.copies.back().push_back('\0');
        out.p[size_t(k)] = out.copies.back().data();
    }
}

void release_slot(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) != SCALAR) value_release_typed(ws, v, 1);
}

int graph_code(const ValueDescriptor* v) {
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else
        x = v->data && !(v->type & tw::EMPTY) && type_code(v) != STRING
                ? *static_cast<const double*>(v->data)
                : NAN;
    return truncate_to_int32(x);
}

int check_fonts() {
    char home[1100] = "";
    get_home_dir(home);
    return hrx_check_font_files(home);
}

int refuse_argument(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                    const char* intrinsic, const char* type, int position) {
    intrinsic_errorf(ws, "%s: %s graph, argument %d is missing, too short or of the wrong type",
                     intrinsic, type, position);
    return raise_error(ws, stack, holder, top, ERR_WRONG_SIZE);
}

tbbAddressHash* holder_of(ExecContext* ctx, tbbAddressHash* hash) {
    return hash ? hash : (ctx ? ctx->freed_holder : nullptr);
}

int operands(const ExecContext* ctx, int top) {
    return ctx && ctx->frame ? top - ctx->frame->top : top;
}

} // namespace

int hrx_check_font_files(const char* directory) {
    static const char* const names[] = {"complex.fnt", "microb.fnt", "simgrma.fnt", "simplex.fnt"};
    for (const char* name : names) {
        const std::string path = std::string(directory ? directory : "") + name;
        FILE* f = fopen(path.c_str(), "r");
        if (!f) return ERR_HRX_FONT_FILES;
        fclose(f);
    }
    return 0;
}

int intrinsic_graphsev3(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    const int n = operands(ctx, top);
    if (n < 1) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const GraphType* type = find_type(graph_code(&stack[top]));
    if (!type) return raise_error(ws, stack, holder, top, ERR_INVALID_FUNCTION_NUMBER);
    if (n < type->slots) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int nargs = type->slots - 1;
    const int first = top - nargs;
    if (int e = check_fonts()) return raise_error(ws, stack, holder, top, e);
    if (int k = first_unsuitable(type->code, &stack[first], nargs))
        return refuse_argument(ws, stack, holder, top, "graphsev3", type->name, k);
    Pointers p;
    make_pointers(type->code, &stack[first], nargs, p);
    int result;
    pthread_mutex_lock(graphics_mutex());
    if (type->entry) {
        hrx_set_argument_bytes(p.bytes.data());
        result = type->entry(p.p.data());
        hrx_set_argument_bytes(nullptr);
    } else {
        double colours[17][3];
        memcpy(colours, p.p[8], sizeof colours);
        const auto d = [&](int k) { return static_cast<const double*>(p.p[size_t(k)]); };
        result = wqm_to_postscript(
            static_cast<const char*>(p.p[0]), static_cast<const char*>(p.p[1]), d(2), d(3), *d(4),
            *d(5), *d(6), *d(7), colours, type->code == 102 ? d(9) : nullptr, type->code == 102);
    }
    pthread_mutex_unlock(graphics_mutex());
    for (int i = first; i <= top; ++i) release_slot(ws, &stack[i]);
    if (!type->entry) {
        auto* cell = static_cast<double*>(malloc(sizeof(double)));
        if (!cell) return raise_error(ws, stack, holder, first - 1, ERR_NO_MEMORY);
        *cell = result;
        value_set_matrix(&stack[first], cell, 1, 1);
        return first;
    }
    if (result != 0) return raise_error(ws, stack, holder, first - 1, ERR_GRAPH_FAILURE);
    return first - 1;
}

int intrinsic_plotsurface2d(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    tbbAddressHash* holder = holder_of(ctx, hash);
    if (operands(ctx, top) < SURFACE_ARGS)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int first = top - SURFACE_ARGS + 1;
    if (int e = check_fonts()) return raise_error(ws, stack, holder, top, e);
    if (int k = first_unsuitable(7, &stack[first], SURFACE_ARGS))
        return refuse_argument(ws, stack, holder, top, "_plotsurface2d", "surface", k);
    Pointers p;
    make_pointers(7, &stack[first], SURFACE_ARGS, p);
    pthread_mutex_lock(graphics_mutex());
    hrx_set_argument_bytes(p.bytes.data());
    const int drawn = hrx_plot_surface_picture(p.p.data());
    hrx_set_argument_bytes(nullptr);
    // A picture that failed (its message is in the error log) is no empty
    // picture for the host to show: the call fails as graphsev3's do.
    if (drawn != 0) {
        pthread_mutex_unlock(graphics_mutex());
        for (int i = first; i <= top; ++i) release_slot(ws, &stack[i]);
        return raise_error(ws, stack, holder, first - 1, ERR_GRAPH_FAILURE);
    }
    qwtGraph graph;
    graph_record_init(&graph, ws);
    qwtCurve curve;
    memset(&curve, 0, sizeof curve);
    curve.graphType = 25;
    // Only a picture kept in memory ("notek") is handed over; one written to
    // its file leaves an empty picture.
    const bool in_memory = g_hrx.write_flag == 0 && g_hrx.buffer;
    curve.xData = in_memory ? g_hrx.buffer : nullptr;
    curve.xLength = in_memory ? (g_hrx.count + 7) / 8 : 0;
    graph.curveCount = 1;
    graph.curves = &curve;
    const int status = graph_host::show_graph(&graph);
    // The host keeps its own copy of the picture.
    if (in_memory) {
        free(g_hrx.buffer);
        g_hrx.buffer = nullptr;
        g_hrx.buffer_size = g_hrx.count = 0;
    }
    pthread_mutex_unlock(graphics_mutex());
    for (int i = first; i <= top; ++i) release_slot(ws, &stack[i]);
    if (status != 0) return raise_error(ws, stack, holder, first - 1, ERR_GRAPH_FAILURE);
    return first - 1;
}

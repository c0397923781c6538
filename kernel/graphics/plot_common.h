// What every plot command shares: the call frame with its argument list,
// the plotControl check, the working graph record, the checked readers of
// structure members and the hand-off to the host.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conc.h"
#include "exec_context.h"
#include "graph_records.h"
#include "strucsup.h"
#include "value.h"
#include "workspace.h"

namespace plot {

// One call of a plot intrinsic: its arguments lie above the argument-list
// marker (marker + 1 .. top); arg(0) is the first.
struct Call {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    int top;
    int code; // the intrinsic's opcode
    int nargs = 0;
    int marker = 0;
    bool has_marker = false; // count() found one; fixed() has none

    ValueDescriptor* arg(int i) const { return &stack[marker + 1 + i]; }
    // Finds the marker (min .. max arguments), posting the count message
    // when there is none, and refuses assignment targets: 0 or 105.
    int count(int min, int max);
    // The arguments of an intrinsic without a marker: the top n slots.
    int fixed(int n);
    int fail(int number) const;
    // G0436 naming the first empty one of arguments from .. nargs - 1 (its
    // placeholder element must not reach a graph), else 0.
    int refuse_empty(int from) const;
    // Posts the message as an error line, then fails with number.
    int failf(int number, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // A run-time warning (the program goes on) carrying number and text.
    void warn(int number, const char* text) const;
    // Releases the arguments: the new top below the marker (no result).
    int done() const;
    // Releases the arguments and places result where the first argument
    // list began (the marker's slot, else the first argument's).
    int done_with(const ValueDescriptor& result) const;
};

// 0, or 644 when v is no structure, 508 when its definition is not exactly
// "plotControl".
int check_plotcontrol(WorkspaceInfo* ws, const ValueDescriptor* v);
// Whether the value's definition is named name (exactly, or without case).
bool struct_named(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, bool exact);

// Copies at most size - 1 bytes and terminates; null copies as "".
void put_text(char* dst, size_t size, const char* src);
template <size_t N> void put_text(char (&dst)[N], const char* src) {
    put_text(dst, N, src);
}
std::string lower_text(const char* s);
// Truncation toward zero into a field, saturating; NaN gives 0.
int16_t to_i16(double x);
int32_t to_i32(double x);

// The member slots of element 0 of a structure value; empty for anything
// else. Every reader checks the member's type and element count, so that a
// structure of another shape reads as members not given.
struct Members {
    const StructMemberSlot* slots = nullptr;
    int64_t n = 0;

    explicit Members(const ValueDescriptor* v);
    Members() = default;
    const StructMemberSlot* at(int k) const { return k >= 0 && k < n ? &slots[k] : nullptr; }
    // Numbers of a matrix or scalar member.
    int64_t numbers(int k) const;
    double number(int k, int64_t i) const; // i < numbers(k)
    bool first(int k, double* out) const;
    // Element s modulo the count; false when the member gives no number.
    bool cycled(int k, int64_t s, double* out) const;
    // Texts of a string or string-array member.
    int64_t texts(int k) const;
    const char* text(int k, int64_t i) const; // i < texts(k)
    const char* first_text(int k) const;      // null when none
    const char* cycled_text(int k, int64_t s) const;
    // A nested structure member.
    Members nested(int k) const;
};

// The working graph of one command: the record, its curves and what the
// conversion attached (style cycle, z colours, z levels), freed together.
struct GraphRecord {
    qwtGraph g{};
    std::vector<qwtCurve> curves;
    std::vector<std::string> z_color_texts;
    std::vector<char*> z_color_list;
    std::vector<double> z_levels;

    GraphRecord() = default;
    GraphRecord(const GraphRecord&) = delete;
    GraphRecord& operator=(const GraphRecord&) = delete;
    ~GraphRecord();
    void set_curves(size_t n);
};

// Fills everything the common road does between the data checks and the
// data: with a plotControl, curve 0's type, the host's similar-curve count
// for an add form, the conversion, texts and axes; without one
// usePreferences. 0 or the engine error.
int apply_control(const Call& c, GraphRecord& r, const ValueDescriptor* control, int type,
                  bool add);
// Sets every curve's type and hands the graph to the host: 0 or the engine
// error of the mapped status.
int hand_off(const Call& c, GraphRecord& r, int type, bool add);

// A scalar becomes a 1 x 1 matrix in its slot: 0, 30, or -1 when the value
// is no matrix after that.
int as_matrix(ValueDescriptor* v);
inline const double* mat_data(const ValueDescriptor* v) {
    return static_cast<const double*>(v->data);
}
inline int64_t elements(const ValueDescriptor* v) {
    return v->rows * v->cols;
}

} // namespace plot

// The conversion of a plotControl into a graph record (plot_control.cpp).
void graph_record_init(qwtGraph* graph, WorkspaceInfo* ws);
int plotcontrol_to_graph(const ValueDescriptor* control, qwtGraph* graph, qwtCurve* curves,
                         int32_t count);
void plotcontrol_text_styles(qwtGraph* graph, const ValueDescriptor* control);
// A tick-label format the charts can take: one without any conversion (the
// date tokens of time axes), or with exactly one conversion of a number.
bool tick_label_format_accepted(const char* format);
// The axes return 0, or the invalid-format error for a tick-label format
// that could make the label formatting read arguments that are not there.
int axis_from_struct(plotAxis* axis, const plot::Members& axis_struct);
int axes_from_plotcontrol(qwtGraph* graph, const ValueDescriptor* control);
// Releases the style cycle that plotcontrol_to_graph attached.
void graph_release_attributes(qwtGraph* graph);

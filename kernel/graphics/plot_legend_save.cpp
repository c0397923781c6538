// plotsetlegend (the legend members of a plotControl reached through a
// pointer), plotsave (the active graph written by the host), and the two
// window commands that are nothing but a host call.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "globals.h"
#include "graphics/graph_host_calls.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_control_members.h"
#include "graphics/plot_members.h"
#include "opcodes.h"

using namespace plot;
using namespace plot::pc;

// The structure a pointer argument designates, a local one built from its
// definition first when it holds none yet: 0, 165 (no pointer), 152
// (another kind of pointer, or nothing behind it) or 508 (another
// definition than name, compared without case).
int struct_pointer_check(WorkspaceInfo* ws, ValueDescriptor* stack, const ValueDescriptor* p,
                         const char* name, ValueDescriptor** out) {
    // The pointer's kind is in the upper half of its number, and its rows field says where the
    // target is: a global symbol for kind 1, a stack slot for kind 2. Any other kind leaves v null
    // and ends as ERR_NOT_INITIALIZED.
    if (type_code(p) != PGSTRUCT) return ERR_TYPE_OR_ARGS;
    const uint32_t kind = uint32_t(p->inl.u >> 32);
    ValueDescriptor* v = nullptr;
    if (kind == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(ws, p->rows);
        if (rec) v = &rec->value;
    } else if (kind == 2) {
        // The slot number is checked before it is used as a stack index; one outside the range
        // leaves v null.
        const int64_t limit = int64_t(ws->local_slot_limit) + 12;
        if (p->rows >= 0 && p->rows < limit) v = &stack[p->rows];
        // A local without data is built here on first use. A global without data is not, and fails
        // the test further down.
        if (v && !v->data) {
            const StructDefList* defs = struct_defs_working(ws);
            const StructDefinition* def = nullptr;
            // Without a definition list the loop does not run, and def stays null like for an
            // unknown id.
            for (int32_t i = 0; defs && i < defs->count; ++i)
                if (defs->defs[i].id == v->inl.st.def_id) def = &defs->defs[i];
            if (!def) return ERR_NOT_INITIALIZED;
            // The new instance belongs to the local's frame, which frees it
            // when the procedure returns.
            const uint32_t level = v->type & tw::FRAME_LEVEL_MASK;
            // The frame level was read from the type before this call, which works on the same
            // descriptor, and is put back afterwards with the ownership flag.
            if (initialize_strucdesc(ws, v, def, def->members)) return ERR_NO_MEMORY;
            v->type = (v->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::FRAME_OWNED | level;
        }
    }
    if (!v || type_code(v) != GSTRUCT || !v->data) return ERR_NOT_INITIALIZED;
    // The name is compared last, because it needs a value already known to be a structure with
    // data.
    if (!struct_named(ws, v, name, false)) return ERR_STRUCT_ARGUMENT;
    *out = v;
    // The output is written on success alone, so a caller must not use it after an error.
    return 0;
}

int intrinsic_plotsetlegend(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTSETLEGEND};
    try {
        if (int e = c.count(2, 4)) return c.fail(e);
        // The five numbers are: shown or not, vertical place, horizontal place, kind of location
        // and orientation. An orientation of -1 stands for none given.
        double legend[5] = {0, 0, 0, 0, -1};
        if (c.nargs == 4) {
            int err = 0;
            const double o = value_get_scalar(c.arg(3), &err);
            if (err) return c.fail(ERR_TYPE_MISMATCH);
            // Rounds to the nearest whole number, with halves away from zero, so 0.5 becomes 1.
            legend[4] = std::round(o);
        }
        if (c.nargs >= 3) {
            ValueDescriptor* loc = c.arg(2);
            const uint32_t t = type_code(loc);
            if (t == STRING || t == STRARRAY) {
                const char* text = value_string_ptr(loc);
                if (!text) return c.fail(ERR_TYPE_MISMATCH);
                const std::string s = lower_text(text);
                const auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
                // The words may stand anywhere in the text. Middle wins over bottom, and a text
                // with neither gives 0.
                legend[1] = has("middle") || has("vcenter") ? 1 : has("bottom") ? 2 : 0;
                bool centre = false;
                // "vcenter" also contains "center" but speaks of the vertical place, so a match
                // counts at the start, after a space or after the h of "hcenter". Thus "vcenter"
                // alone gives 1 and 0, while "bottom hcenter outside" gives 2, 1 and 1.
                for (size_t at = s.find("center"); at != std::string::npos;
                     at = s.find("center", at + 1))
                    if (at == 0 || s[at - 1] == ' ' || s[at - 1] == 'h') centre = true;
                // Left wins over centre; a text with neither gives 0.
                legend[2] = has("left") ? 2 : centre ? 1 : 0;
                legend[3] = has("outside") ? 1 : 0;
            } else if (t == MAT || t == SCALAR) {
                // A scalar reaches this branch just to get the size message. Two numbers in a row
                // pass as well as in a column.
                if (t != MAT || elements(loc) != 2)
                    return c.failf(
                        ERR_WRONG_SIZE,
                        "'plotSetLegend' : third input is matrix, but size is not 2x1\n");
                legend[1] = mat_data(loc)[0];
                legend[2] = mat_data(loc)[1];
                // Marks the two numbers before it as coordinates, apart from 0 and 1, which the
                // words give.
                legend[3] = 2;
            } else {
                return c.failf(ERR_INPUT3_TYPE,
                               "'plotSetLegend' : third input must be string or 2x1 vector\n");
            }
        }
        ValueDescriptor* target = nullptr;
        // The optional arguments have been checked by now, so an error in them leaves the
        // structure untouched.
        if (int e = struct_pointer_check(ws, stack, c.arg(0), "plotControl", &target))
            return c.fail(e);
        ValueDescriptor* label = c.arg(1);
        const uint32_t lt = type_code(label);
        if (lt != STRING && lt != STRARRAY) return c.fail(ERR_LEGEND_LABEL_TYPE);
        const MemberArray m(target);
        StructMemberSlot* flags = m.at(LEGEND);
        // The current legend numbers, when the member holds a matrix.
        std::vector<double> current;
        // The value's own type is tested as well as the declared type of the member, and an empty
        // matrix counts as no numbers.
        if (flags && flags->type == MAT && type_code(&flags->value) == MAT && flags->value.data &&
            !(flags->value.type & tw::EMPTY)) {
            const double* d = static_cast<const double*>(flags->value.data);
            current.assign(d, d + flags->value.rows * flags->value.cols);
        }
        // Stays empty for a string array, whose elements are read one by one further down.
        const std::string text =
            lt == STRING && value_string_ptr(label) ? value_string_ptr(label) : "";
        // "on" and "off" are switches in the two-argument form alone; with a location they are
        // ordinary label text.
        if (c.nargs == 2 && lt == STRING &&
            (lower_text(text.c_str()) == "off" || lower_text(text.c_str()) == "on")) {
            // Existing numbers are kept, so switching the legend off and on again preserves its
            // place. Without any, the defaults are stored.
            if (current.empty()) current.assign(legend, legend + 5);
            current[0] = lower_text(text.c_str()) == "on" ? 1 : 0;
            if (int e = set_numbers(flags, current.data(), int64_t(current.size()), 1))
                return c.fail(e);
            return c.done();
        }
        if (lt == STRING) {
            if (int e = set_texts(m.at(LEGEND_TEXTS), {text.c_str()})) return c.fail(e);
        } else {
            std::vector<const char*> texts;
            for (int64_t i = 0; i < elements(label); ++i)
                texts.push_back(value_string_ptr_at(label, i));
            if (int e = set_texts(m.at(LEGEND_TEXTS), texts)) return c.fail(e);
        }
        // New labels without a location switch the legend on and leave its place and orientation
        // as they were.
        if (c.nargs == 2) {
            if (current.empty()) current.assign(legend, legend + 5);
            current[0] = 1;
            if (int e = set_numbers(flags, current.data(), int64_t(current.size()), 1))
                return c.fail(e);
            return c.done();
        }
        // A new location without an orientation keeps the one already stored, provided the member
        // is a 5x1 column. Here current has elements only if flags is not null, so the size test
        // has to come first.
        if (c.nargs == 3 && current.size() == 5 && flags->value.rows == 5 && flags->value.cols == 1)
            legend[4] = current[4];
        legend[0] = 1;
        if (int e = set_numbers(flags, legend, 5, 1)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

int intrinsic_plotsave(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTSAVE};
    try {
        if (int e = c.count(1, 4)) return c.fail(e);
        ValueDescriptor* file = c.arg(0);
        if (type_code(file) != STRING || !value_string_ptr(file))
            return c.fail(ERR_INPUT1_MUST_BE_STRING);
        const std::string name = value_string_ptr(file);
        // Units 3 is "px", which therefore applies when no unit is given.
        int units = 3, dpi = 0;
        double width = 0, height = 0;
        if (c.nargs == 1) {
            // A name alone is enough for the ".plot" ending, in any case. The length is tested
            // first because size() - 5 is unsigned and would wrap round for a shorter name.
            const std::string lower = lower_text(name.c_str());
            if (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".plot") != 0)
                return c.failf(ERR_BAD_EXPRESSION, "'plotSave' : second input, 'size' required for "
                                                   "all file types except '.plot'\n");
        } else {
            // The arguments are checked from the last to the first, so a bad dpi is reported ahead
            // of a bad unit or size.
            if (c.nargs == 4) {
                int err = 0;
                const double d = value_get_scalar(c.arg(3), &err);
                if (err)
                    return c.failf(ERR_TYPE_MISMATCH, "'plotSave' : fourth input must be scalar\n");
                dpi = to_i32(d);
            }
            if (c.nargs >= 3) {
                ValueDescriptor* u = c.arg(2);
                const uint32_t t = type_code(u);
                if (t != STRING && !(t == STRARRAY && elements(u) == 1))
                    return c.failf(ERR_INPUT3_TYPE, "'plotSave' : third input must be string\n");
                const std::string s = lower_text(value_string_ptr(u));
                // These numbers belong to the save call and differ from those plotcanvassize
                // stores, where px, mm and in are 2, 3 and 4. The two sets must not be mixed.
                if (s == "cm")
                    units = 0;
                else if (s == "mm")
                    units = 1;
                else if (s == "in")
                    units = 2;
                else if (s == "px")
                    units = 3;
                else
                    return c.failf(ERR_INVALID_ARGUMENT, "'plotSave' : unit not recognized. valid "
                                                         "inputs are ['cm', 'mm', 'in', 'px'].\n");
            }
            ValueDescriptor* size = c.arg(1);
            // Two elements in a row or a column will do; a scalar is refused, as there is no
            // square default here.
            if (type_code(size) != MAT || elements(size) != 2)
                return c.failf(ERR_TYPE_MISMATCH, "'plotSave' : second input must be 2x1 vector\n");
            width = mat_data(size)[0];
            height = mat_data(size)[1];
        }
        // With a name alone, dpi, width and height all go out as 0. The host's status is not an
        // error number itself and goes through map_status first.
        const int status = graph_host::save_graph(name.c_str(), units, dpi, width, height);
        if (int e = graph_host::map_status(ctx, status)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

int intrinsic_plotopenwindow(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    // There are no arguments to release, so on success the top goes back unchanged.
    if (int e = graph_host::map_status(ctx, graph_host::open_window()))
        return raise_error(ws, stack, hash, top, e);
    return top;
}

int intrinsic_plotcloseall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    // As with opening a window, a nonzero mapped status is raised as an error and nothing is
    // popped.
    if (int e = graph_host::map_status(ctx, graph_host::close_all()))
        return raise_error(ws, stack, hash, top, e);
    return top;
}

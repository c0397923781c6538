// Reading the configuration file orvik.cfg into a workspace record.
#include "config.h"
#include "error_numbers.h"
#include "library.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine_global.h"
#include "enorvik.h"
#include "runtime/enorvik_seams.h"
#include "paths.h"
#include "workspace.h"

namespace {
// The keys in table order; a key's index is its position.
constexpr const char* KEYS[] = {
    "src_path",
    "lib_path",
    "err_path",
    "log_file",
    "loadexe_path",
    "save_path",
    "loadm_path",
    "loadp_path",
    "loads_path",
    "tmp_path",
    "autoload",
    "autodelete",
    "declare_warn",
    "compiler_trace",
    "enter_execute",
    "user_lib",
    "orvik_lib",
    "complex_numbers",
    "complex_char",
    "lpwidth",
    "outwidth",
    "precision",
    "crout_tol",
    "chol_tol",
    "screen",
    "print",
    "lprint",
    "tab_size",
    "escape_char",
    "case_sensitivity",
    "insert_mode",
    "alt_editor",
    "local_names",
    "translator",
    "transtrack",
    "ctrl_z",
    "workspace",
    "workspace_path",
    "devdebug",
    "progspace",
    "maxglobals",
    "maxlocals",
    "stop_on_esc",
    "unix_shell",
    "translator_name",
    "translated_file",
    "line_numbers",
    "cmd_filter",
    "file_permissions",
    "show_pid",
    "trace_files",
    "debug_files",
    "signed_zeros",
    "warp_pointer",
    "cache_size",
    "debugger_color",
    "dlib_path",
    "swap_check",
    "make",
    "dat_fmt_version",
    "maxprocsize",
    "coreleft_val",
    "unix_spooler_cmd",
    "win_printer_device",
    "maxdeclet",
    "exitlog",
    "maxproclocals",
    "extra_lib_path",
    "prompt_hist_num",
    "no_dlclose",
    "hex_tid",
    "gui_working_dir",
    "dataloop_case",
    "PACKAGEDIR",
    "palette_path",
    "chained_plus_minus",
    "atomic_elem_single_numeric_index",
    "policy_allow_fn_iter",
    "df_lru_cache_size",
    "policy_scalar_df_indexing",
    "policy_check_df_header_dupes",
    "policy_formula_auto_infer",
    "fred_api_key",
    "policy_string_literal_type",
};
// The count comes from the table itself, so the assertion below fails as soon as a key is added or
// removed without a look at the enum.
constexpr int KEY_COUNT = sizeof KEYS / sizeof KEYS[0];
static_assert(KEY_COUNT == 84, "the configuration file knows 84 keys");

// Each value must equal the position of its name in KEYS, because apply_key switches on the index
// that config_key_index returns. Where the table holds keys without an enumerator, the next one
// carries an explicit number: K_SCREEN is 24, "print" to "insert_mode" take 25 to 30, and
// K_ALT_EDITOR restarts at 31.
enum Key {
    K_SRC_PATH,
    K_LIB_PATH,
    K_ERR_PATH,
    K_LOG_FILE,
    K_LOADEXE_PATH,
    K_SAVE_PATH,
    K_LOADM_PATH,
    K_LOADP_PATH,
    K_LOADS_PATH,
    K_TMP_PATH,
    K_AUTOLOAD,
    K_AUTODELETE,
    K_DECLARE_WARN,
    K_COMPILER_TRACE,
    K_ENTER_EXECUTE,
    K_USER_LIB,
    K_ORVIK_LIB,
    K_COMPLEX_NUMBERS,
    K_COMPLEX_CHAR,
    K_LPWIDTH,
    K_OUTWIDTH,
    K_PRECISION,
    K_CROUT_TOL,
    K_CHOL_TOL,
    K_SCREEN,
    K_ALT_EDITOR = 31,
    K_TRANSLATOR = 33,
    K_TRANSTRACK,
    K_MAXGLOBALS = 40,
    K_MAXLOCALS,
    K_UNIX_SHELL = 43,
    K_LINE_NUMBERS = 46,
    K_FILE_PERMISSIONS = 48,
    K_TRACE_FILES = 50,
    K_SIGNED_ZEROS = 52,
    K_CACHE_SIZE = 54,
    K_DLIB_PATH = 56,
    K_MAKE = 58,
    K_DAT_FMT_VERSION,
    K_CORELEFT_VAL = 61,
    K_UNIX_SPOOLER_CMD,
    K_WIN_PRINTER_DEVICE,
    K_MAXDECLET,
    K_EXITLOG,
    K_MAXPROCLOCALS,
    K_EXTRA_LIB_PATH,
    K_PROMPT_HIST_NUM,
    K_NO_DLCLOSE,
    K_HEX_TID,
    K_GUI_WORKING_DIR,
    K_DATALOOP_CASE,
    K_PACKAGEDIR,
    K_PALETTE_PATH,
    K_CHAINED_PLUS_MINUS,
    K_ATOMIC_ELEM,
    K_POLICY_FN_ITER,
    K_DF_LRU_CACHE_SIZE,
    K_POLICY_SCALAR_DF,
    K_POLICY_HEADER_DUPES,
    K_POLICY_FORMULA,
    K_FRED_API_KEY,
    K_POLICY_STRING_LITERAL,
};
// Spot checks that the enum still lines up with KEYS at three places. A shift between them that is
// made up for later would pass, so recount by hand when inserting a key.
static_assert(K_POLICY_STRING_LITERAL == 83 && K_PACKAGEDIR == 73 && K_MAXDECLET == 64);

// Characters without the terminating zero: a buffer filled up to this limit needs 1024 bytes.
constexpr size_t PATH_MAX_CHARS = 1023;
constexpr size_t REFERENCE_NAME_MAX = 40;
// A reference whose value holds references of its own is expanded again;
// a chain that never ends (a variable naming itself) is cut off here.
constexpr int MAX_EXPANSIONS = 1000;

// With every reference expanded, an escaped '$' is a plain '$' of the value
// (the spool command's $file, a '$' the shell reads): its backslash goes.
void drop_dollar_escapes(std::string& line) {
    // Erasing the backslash moves the '$' to position at, and ++at then steps past it. In "a\$b"
    // the match is at 1, the line becomes "a$b" and the search goes on at 2.
    for (size_t at = 0; (at = line.find("\\$", at)) != std::string::npos; ++at) line.erase(at, 1);
}

// Cuts longer text silently and terminates it in every case, so dst must have room for max_chars +
// 1 bytes.
void copy_text(char* dst, const char* src, size_t max_chars) {
    size_t n = strnlen(src, max_chars);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void slashes(std::string& s) {
    for (char& c : s)
        if (c == '\\') c = '/';
}

std::string as_path(const char* value) {
    std::string s = value;
    slashes(s);
    return s;
}

// An empty path stays empty, since a lone '/' would turn "not set" into the root directory. A path
// of 1023 characters is left alone because the slash would push the terminator out of the buffer.
void append_slash(char* path) {
    size_t n = strlen(path);
    if (n > 0 && n < PATH_MAX_CHARS && path[n - 1] != '/') {
        path[n] = '/';
        path[n + 1] = '\0';
    }
}

std::string current_dir() {
    char cwd[PATH_MAX_CHARS + 1];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// Stores a path value; an empty value leaves the setting as it is.
void set_path(char* field, const char* value) {
    // The emptiness test is what lets a line such as "tmp_path =" keep the earlier setting.
    std::string p = as_path(value);
    if (!p.empty()) copy_text(field, p.c_str(), PATH_MAX_CHARS);
}

// Like set_path, but backslashes are kept, as shell commands and device names may need them.
void set_text(char* field, const char* value, size_t max_chars) {
    if (*value) copy_text(field, value, max_chars);
}

void invalid_value(const char* key) {
    char msg[128];
    snprintf(msg, sizeof msg, "Invalid value for '%s' in configuration file, ignored.\n", key);
    engine_log(0, msg);
}

// Text without digits gives 0 and anything after the digits is ignored, so "80x" is 80. Overflow
// in either direction gives LLONG_MAX, so a hugely negative number also fails the upper range
// checks of the callers.
long long number_of(const char* value, int base = 10) {
    errno = 0;
    long long n = strtoll(value, nullptr, base);
    return errno == ERANGE ? LLONG_MAX : n;
}

// A count that sizes a table: negative or too large values are refused, so
// that no table is sized from a wrapped number.
bool count_value(const char* key, const char* value, long long max, long long* out) {
    // The range is 0 to max, both included. On refusal *out is untouched and the caller skips its
    // assignment, which keeps the earlier setting.
    long long n = number_of(value);
    if (n < 0 || n > max) {
        invalid_value(key);
        return false;
    }
    *out = n;
    return true;
}

// The written list and its effective form, in which a leading "~" is $HOME
// and relative entries are taken from the engine directory. Null when out of
// memory.
bool set_path_list(char** written, char** effective, const char* value, const char* engine_dir) {
    // With the engine directory "/opt/x/", the value "a;/b" is stored as written in one string and
    // as "/opt/x/a;/b" in the other.
    std::string list = as_path(value);
    std::string resolved;
    size_t start = 0;
    // The test is <= because the last entry ends at list.size(): start then becomes size + 1 and
    // the loop stops. A trailing ';' only yields one more empty entry, which is skipped.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = home_expanded_element(list.substr(start, end - start));
        if (!entry.empty()) {
            if (!resolved.empty()) resolved += ';';
            // Nothing is put between the two parts, so engine_dir must already end in '/'.
            // read_config_file sees to that before the first key is applied.
            if (entry[0] != '/') resolved += engine_dir;
            resolved += entry;
        }
        start = end + 1;
    }
    // Both strings are heap memory owned by the workspace record. They are cleared together, so a
    // failed copy below leaves null and no stale pointer.
    free(*written);
    free(*effective);
    *written = *effective = nullptr;
    // Unlike set_path, an empty value here removes the list: both pointers stay null and that
    // counts as success.
    if (list.empty()) return true;
    *written = strdup(list.c_str());
    *effective = strdup(resolved.c_str());
    // If just one copy succeeded, it stays in its field and is freed by the next call for the same
    // list.
    return *written && *effective;
}

// Per-file state of one reading.
struct ReadState {
    WorkspaceInfo_struct* ws;
    std::string engine_dir_bare; // $(ORVIKDIR): the engine directory without its '/'
    // Set once a PACKAGEDIR line has been applied in this reading. Until then $(PACKAGEDIR) is
    // looked up in the environment, even if the record holds a directory from before.
    bool package_seen = false;
};

// Applies one key; 0 or the error that ends the reading.
int apply_key(ReadState& st, int key, const char* value) {
    // The value has had its references expanded already and points into the caller's line, so
    // whatever must outlast this call is copied.
    WorkspaceInfo_struct* ws = st.ws;
    ProcessSettings& ps = process_settings();
    long long n = 0;
    switch (key) {
    case K_SRC_PATH:
        if (!set_path_list(&ws->src_path, &ws->src_path_effective, value, ws->engine_dir))
            return ERR_NO_MEMORY;
        // Wildcard elements and #includedir directories come into the
        // effective path at once, not only after resetsourcepaths.
        if (ws->src_path && rebuild_source_path(ws) != 0) return ERR_NO_MEMORY;
        break;
    case K_EXTRA_LIB_PATH:
        if (!set_path_list(&ws->extra_lib_path, &ws->extra_lib_path_effective, value,
                           ws->engine_dir))
            return ERR_NO_MEMORY;
        // An empty value has left the list null, and then there is nothing to rebuild.
        if (ws->extra_lib_path && rebuild_extra_library_path(ws) != 0) return ERR_NO_MEMORY;
        break;
    case K_LIB_PATH:
        set_path(ws->lib_path, value);
        break;
    case K_ERR_PATH:
        set_path(ws->err_path, value);
        break;
    case K_LOG_FILE:
        set_path(ws->log_file, value);
        break;
    case K_LOADEXE_PATH:
        set_path(ws->loadexe_path, value);
        // Runs even when an empty value left the field unchanged, which is harmless: a path that
        // ends in '/' does not get a second one.
        append_slash(ws->loadexe_path);
        break;
    case K_SAVE_PATH:
        set_path(ws->save_path, value);
        break;
    case K_LOADM_PATH:
        set_path(ws->loadm_path, value);
        break;
    case K_LOADP_PATH:
        set_path(ws->loadp_path, value);
        break;
    case K_LOADS_PATH:
        set_path(ws->loads_path, value);
        break;
    case K_TMP_PATH:
        set_path(ws->tmp_path, value);
        break;
    case K_DLIB_PATH:
        set_path(ws->dlib_path, value);
        append_slash(ws->dlib_path);
        break;
    case K_AUTOLOAD:
        ws->autoload_on = config_value_on(value);
        break;
    case K_AUTODELETE:
        ws->autodelete_on = config_value_on(value);
        break;
    case K_DECLARE_WARN:
        ws->declare_warn = config_value_on(value);
        break;
    case K_COMPILER_TRACE:
        // The words are searched anywhere in the value and the first hit in this order wins, so a
        // value with both "file" and "line" selects 1. With no hit the earlier setting stays.
        if (strstr(value, "off"))
            ws->compiler_trace = 0;
        else if (strstr(value, "file"))
            ws->compiler_trace = 1;
        else if (strstr(value, "line"))
            ws->compiler_trace = 2;
        else if (strstr(value, "symbol"))
            ws->compiler_trace = 3;
        else
            engine_log(0, "Invalid value for 'compiler_trace' in configuration file, ignored.\n");
        break;
    case K_USER_LIB:
        ws->user_lib = config_value_on(value);
        break;
    case K_ORVIK_LIB:
        ws->orvik_lib = config_value_on(value);
        break;
    case K_COMPLEX_NUMBERS:
        ws->complex_numbers = config_value_on(value);
        break;
    case K_COMPLEX_CHAR:
        // Only the first byte of the value counts, and an empty value keeps the present character.
        if (*value) ws->imaginary_unit[0] = value[0], ws->imaginary_unit[1] = '\0';
        break;
    case K_LPWIDTH:
        n = number_of(value);
        // Zero and 256 are both accepted. The check is made on the 64-bit number, before the cast
        // could shorten it.
        if (n >= 0 && n <= 256)
            ws->printer_width = static_cast<int32_t>(n);
        else
            invalid_value("lpwidth");
        break;
    case K_OUTWIDTH:
        n = number_of(value);
        if (n >= 0 && n <= 256)
            ps.outwidth = static_cast<int32_t>(n);
        else
            invalid_value("outwidth");
        break;
    case K_CROUT_TOL:
        ws->crout_tol = strtod(value, nullptr);
        break;
    case K_CHOL_TOL:
        ws->chol_tol = strtod(value, nullptr);
        break;
    case K_SCREEN:
        ws->screen_on = config_value_on(value);
        break;
    case K_ALT_EDITOR:
        set_text(ws->alt_editor, value, PATH_MAX_CHARS);
        break;
    case K_TRANSLATOR:
        ws->translator = config_value_on(value);
        break;
    case K_TRANSTRACK:
        ws->transtrack = config_value_on(value);
        break;
    case K_MAXGLOBALS:
        // One more than the written number is stored, 999 becoming 1000. The limit of INT32_MAX -
        // 1 keeps that sum within 32 bits.
        if (count_value("maxglobals", value, INT32_MAX - 1, &n))
            ws->maxglobals = static_cast<int32_t>(n + 1);
        break;
    case K_MAXLOCALS:
        // The stored limit is the written number plus 4, so 10 becomes 14. The maximum passed here
        // leaves more than enough room for the addition.
        if (count_value("maxlocals", value, INT32_MAX - 16, &n))
            ws->local_slot_limit = static_cast<int32_t>(n + 4);
        break;
    case K_UNIX_SHELL:
        set_text(ws->unix_shell, value, PATH_MAX_CHARS);
        break;
    case K_LINE_NUMBERS:
        ws->line_numbers = config_value_on(value);
        break;
    case K_FILE_PERMISSIONS:
        // Read as octal, the way chmod takes it: "644" becomes 0644, which is 420 in decimal. The
        // mask keeps the nine permission bits and the set-user, set-group and sticky bits.
        ws->file_permissions = static_cast<uint32_t>(number_of(value, 8)) & 07777;
        // Recorded separately because 0 is a possible mode and could not stand for "not set".
        ws->file_permissions_set = 1;
        break;
    case K_TRACE_FILES:
        ws->trace_files = config_value_on(value);
        break;
    case K_SIGNED_ZEROS:
        ws->signed_zeros = config_value_on(value);
        break;
    // A value of 64 gives 64 * 1024 / 8 = 8192 elements. The product is formed in unsigned
    // arithmetic, where wrapping is defined, and after the division by 8 the result always fits a
    // signed 32-bit integer.
    case K_CACHE_SIZE:
        // Kilobytes as 8-byte elements, counted in 32 bits as the cache code reads it.
        ps.cache_elements =
            static_cast<int32_t>(static_cast<uint32_t>(number_of(value)) * 1024u / 8u);
        break;
    case K_MAKE:
        ws->make = config_value_on(value);
        break;
    case K_DAT_FMT_VERSION:
        // The first character is skipped as a prefix: "v92" gives 92. Whatever does not read as 92
        // after that, an empty value included, selects 96.
        n = *value ? number_of(value + 1) : 0;
        ws->dat_fmt_version = n == 92 ? 92 : 96;
        break;
    case K_CORELEFT_VAL: {
        // Megabytes whose byte count a 64-bit integer cannot hold (2^43
        // megabytes are 2^63 bytes), nan and inf have no conversion: refused.
        const double megabytes = strtod(value, nullptr);
        // The check must come before the cast below, because converting a double that does not fit
        // the integer type is undefined behaviour. The absolute value is tested, so negative
        // numbers inside the range pass.
        if (!std::isfinite(megabytes) || std::fabs(megabytes) >= 8796093022208.0) {
            invalid_value("coreleft_val");
            break;
        }
        // Fractions are allowed: "0.5" becomes 524288 bytes. What is left below one byte is cut
        // off towards zero.
        ws->coreleft_bytes = static_cast<int64_t>(megabytes * 1048576.0);
        break;
    }
    case K_UNIX_SPOOLER_CMD:
        set_text(ws->spool_command, value, PATH_MAX_CHARS);
        break;
    case K_WIN_PRINTER_DEVICE:
        set_text(ws->printer_device, value, PATH_MAX_CHARS);
        break;
    case K_MAXDECLET:
        // Twice the written number is stored, 400 becoming 800. The maximum of INT64_MAX / 2 keeps
        // the doubling from overflowing.
        if (count_value("maxdeclet", value, INT64_MAX / 2, &n)) ws->maxdeclet = 2 * n;
        break;
    case K_EXITLOG:
        ps.exitlog = config_value_on(value);
        break;
    case K_MAXPROCLOCALS:
        if (count_value("maxproclocals", value, INT32_MAX, &n))
            ws->maxproclocals = static_cast<int32_t>(n);
        break;
    case K_PROMPT_HIST_NUM:
        // The history keeps room for two lines past its limit.
        if (count_value("prompt_hist_num", value, INT32_MAX - 2, &n))
            ps.prompt_hist_num = static_cast<int32_t>(n);
        break;
    case K_NO_DLCLOSE:
        ps.no_dlclose = config_value_on(value);
        break;
    case K_HEX_TID:
        ps.hex_tid = config_value_on(value);
        break;
    case K_GUI_WORKING_DIR:
        // "cwd" is looked for before "last". Any other value is reported and leaves the setting
        // unchanged.
        if (strstr(value, "cwd"))
            ps.gui_working_dir = 1;
        else if (strstr(value, "last"))
            ps.gui_working_dir = 2;
        else
            engine_log(0, "Invalid value for 'gui_working_dir' in configuration file, set to "
                          "'cwd' or 'last'.\n");
        break;
    case K_DATALOOP_CASE:
        ps.dataloop_case = config_value_on(value);
        break;
    case K_PACKAGEDIR: {
        // The copy is made before the old string is freed, so running out of memory leaves the
        // previous directory in place.
        char* dir = strdup(as_path(value).c_str());
        if (!dir) return 1;
        free(ws->package_dir);
        ws->package_dir = dir;
        // From the next line on, $(PACKAGEDIR) refers to the directory just stored, so this key
        // has to stand above the lines that use it.
        st.package_seen = true;
        break;
    }
    case K_PALETTE_PATH:
        seam_set_palette_path(as_path(value).c_str());
        break;
    case K_CHAINED_PLUS_MINUS:
        ws->chained_plus_minus = config_value_on(value);
        break;
    case K_ATOMIC_ELEM:
        ws->atomic_elem_single_numeric_index = config_value_on(value);
        break;
    case K_DF_LRU_CACHE_SIZE:
        if (count_value("df_lru_cache_size", value, INT32_MAX, &n))
            ws->df_lru_cache_size = static_cast<int32_t>(n);
        break;
    case K_FRED_API_KEY:
        // At most 32 characters are kept, so the field needs 33 bytes. There is no test for an
        // empty value: it clears the key instead of keeping it.
        copy_text(ws->fred_api_key, value, 32);
        break;
    case K_POLICY_FN_ITER:
    case K_POLICY_SCALAR_DF:
    case K_POLICY_HEADER_DUPES:
    case K_POLICY_FORMULA:
    case K_POLICY_STRING_LITERAL: {
        // The five policies share one word with a bit each. Switching policy_check_df_header_dupes
        // on sets bit 2, the value 4, and switching it off clears that bit without touching the
        // other four.
        int bit = key == K_POLICY_FN_ITER        ? 0
                  : key == K_POLICY_SCALAR_DF    ? 1
                  : key == K_POLICY_HEADER_DUPES ? 2
                  : key == K_POLICY_FORMULA      ? 3
                                                 : 4;
        if (config_value_on(value))
            ws->policy_word |= 1u << bit;
        else
            ws->policy_word &= ~(1u << bit);
        break;
    }
    // Also taken by table keys that have an enumerator but no case of their own, so a line with
    // them does not end the reading.
    default:
        break; // accepted keys without effect
    }
    return 0;
}

// The name must start in the first column and in capitals. A longer word with the same beginning
// matches too, and get_orvikdir drops it when no '=' follows.
bool is_orvikdir_line(const std::string& line) {
    return line.compare(0, 8, "ORVIKDIR") == 0;
}
} // namespace

int config_value_on(const char* value) {
    // Looks for lower-case "on" anywhere in the value, so every value without it, the empty one
    // included, switches the setting off.
    return strstr(value, "on") ? 1 : 0;
}

// Returns one logical line: physical lines ending in a backslash are joined, and a '#' comment is
// cut off. False means that nothing was left to read, while an empty or pure comment line gives
// true with an empty string.
bool config_read_line(std::string& line, FILE* file) {
    line.clear();
    bool read_any = false;
    char buffer[4096];
    for (;;) {
        // One physical line, however long.
        std::string physical;
        // Tells the end of the file from an empty line, which still delivers its newline.
        bool got = false;
        // A call fetches at most 4095 characters, so a longer line arrives in pieces that are
        // collected until the newline or the end of the file.
        while (fgets(buffer, sizeof buffer, file)) {
            got = true;
            physical += buffer;
            if (!physical.empty() && physical.back() == '\n') break;
        }
        if (!got) break;
        read_any = true;
        // Removing '\r' as well makes files with Windows line ends work; otherwise it would hide a
        // continuation backslash and end up in the values.
        while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r'))
            physical.pop_back();
        // The backslash must be the very last character; a blank after it ends the line normally.
        // The parts are joined without a separator, so "ab\" followed by "cd" gives "abcd".
        if (!physical.empty() && physical.back() == '\\') {
            physical.pop_back();
            line += physical;
            continue;
        }
        line += physical;
        break;
    }
    // A file that ends right after a continued line still delivers the text gathered so far.
    if (!read_any) return false;
    // Done after the joining, so a '#' also removes the continuation lines behind it. There is no
    // quoting: a value cannot contain '#'. Trailing blanks go only when a comment was cut.
    size_t hash = line.find('#');
    if (hash != std::string::npos) {
        line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    }
    return true;
}

// Splits the line in place: "tmp_path = /var/tmp" gives index 9 and a value pointing at
// "/var/tmp". That pointer is valid only as long as the line is not changed.
int config_key_index(char** value, char* line) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    char* key = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '=') ++p;
    // The key is terminated only after the separators have been skipped. The terminator overwrites
    // the first of them, and written earlier it would stop the skipping loop at once.
    char* key_end = p;
    while (*p == ' ' || *p == '\t' || *p == '=') ++p;
    *value = p;
    *key_end = '\0';
    // Upper and lower case are equal here. A line of blanks gives an empty key, which matches no
    // entry and so returns -1 like an unknown one.
    for (int i = 0; i < KEY_COUNT; ++i)
        if (strcasecmp(key, KEYS[i]) == 0) return i;
    return -1;
}

// Replaces each $(NAME) in the line until none is left. On an error the line may already be partly
// expanded, so callers must not use it then.
int expand_config_references(std::string& line, const char* engine_dir, const char* package_dir) {
    size_t from = 0;
    for (int expansions = 0;; ++expansions) {
        size_t dollar = from;
        for (;;) {
            dollar = line.find('$', dollar);
            if (dollar == std::string::npos) {
                // The backslashes go only now: removed earlier, an escaped '$' would be taken for
                // a reference when the line is searched again.
                drop_dollar_escapes(line);
                return 0;
            }
            if (dollar > 0 && line[dollar - 1] == '\\') {
                ++dollar; // an escaped '$' is no reference
                continue;
            }
            break;
        }
        // Checked only when another reference was found, so exactly 1000 replacements are possible
        // and the next one ends in the error.
        if (expansions >= MAX_EXPANSIONS) return ERR_ARGUMENT_TOO_LONG;
        if (dollar + 1 >= line.size() || line[dollar + 1] != '(') return ERR_MISSING_LEFT_PAREN;
        size_t close = line.find(')', dollar + 2);
        if (close == std::string::npos) return ERR_MISSING_RIGHT_PAREN;
        // For "$(HOME)/x" dollar is 0 and close is 6: the name is the 4 characters from position
        // 2, and the replacement below covers all 7 from '$' to ')'.
        std::string name = line.substr(dollar + 2, close - dollar - 2);
        if (name.size() > REFERENCE_NAME_MAX) return ERR_ARGUMENT_TOO_LONG;
        std::string value;
        if (name == "ORVIKDIR") {
            // A null engine_dir marks the pass that is still looking for ORVIKDIR, whose own value
            // cannot refer to itself.
            if (!engine_dir) return ERR_RECURSIVE_ORVIKDIR;
            value = engine_dir;
        } else if (name == "PACKAGEDIR" && package_dir) {
            value = package_dir;
        } else {
            // PACKAGEDIR also arrives here while package_dir is null, so an environment variable
            // of that name can supply it.
            const char* env = getenv(name.c_str());
            if (!env) return ERR_UNDEFINED_ENV_VAR;
            value = env;
        }
        line.replace(dollar, close - dollar + 1, value);
        from = 0; // values may hold references of their own
    }
}

// A pass of its own over the file, because the engine directory must be known before any other
// line is expanded, wherever ORVIKDIR stands. The first usable line wins; without one the value
// stays empty and the result is 0.
int get_orvikdir(std::string& value, FILE* file) {
    value.clear();
    std::string line;
    int result = 0;
    // A UTF-8 byte-order mark that an editor put at the start is no text of
    // the first line, in this pass and in the one after it.
    skip_byte_order_mark(file);
    while (config_read_line(line, file)) {
        if (!is_orvikdir_line(line)) continue;
        if ((result = expand_config_references(line, nullptr, nullptr)) != 0) break;
        // Position 8 is just behind the word ORVIKDIR. Without a '=' after optional blanks the
        // line is passed over and the search goes on.
        size_t p = 8;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        if (p >= line.size() || line[p] != '=') continue;
        ++p;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        value = line.substr(p);
        slashes(value);
        break;
    }
    // The caller reads the same stream again from the top, so it is rewound on success and on
    // error alike.
    rewind(file);
    skip_byte_order_mark(file);
    return result;
}

// Replaces path with an existing directory that ends in '/'. It is both input and output and needs
// room for 1024 bytes.
void set_temp_dir(char* path) {
    char p[KPATH_BUFFER];
    copy_text(p, path[0] ? path : ".", PATH_MAX_CHARS);
    bool valid = normalize_path(p) == 0;
    size_t n = strlen(p);
    while (n > 1 && p[n - 1] == '/') p[--n] = '\0';
    struct stat sb;
    // A path that cannot be normalized, does not exist or is no directory is replaced by the
    // current directory without an error.
    std::string dir = valid && stat(p, &sb) == 0 && S_ISDIR(sb.st_mode) ? p : current_dir();
    if (dir.empty() || dir.back() != '/') dir += '/';
    copy_text(path, dir.c_str(), PATH_MAX_CHARS);
}

std::string config_file_path() {
    std::string dir;
    // The variable names the directory of the file, not the file itself, and takes precedence over
    // the home directory.
    if (const char* env = getenv("ORVIK26_CFG")) {
        dir = env;
        if (dir.empty() || dir.back() != '/') dir += '/';
    } else {
        char home[1024];
        dir = get_home_dir(home);
    }
    return dir + "orvik.cfg";
}

int read_config_file(const char* path, WorkspaceInfo_struct* ws) {
    FILE* file = fopen(path, "r");
    if (!file) {
        engine_log(28, path);
        set_thread_error(ERR_CONFIG_FILE_OPEN);
        return ERR_CONFIG_FILE_OPEN;
    }
    int result = 0;
    // The strings used below throw when memory runs out. Catching that here turns it into an error
    // code and still reaches the fclose after the block.
    try {
        std::string dir;
        if ((result = get_orvikdir(dir, file)) != 0) {
            engine_log(result, "get_orvikdir() failed");
            fclose(file);
            set_thread_error(result);
            return result;
        }
        if (dir.empty()) {
            char home[1024];
            dir = get_home_dir(home);
        }
        if (!dir.empty() && dir.back() != '/') dir += '/';
        // Must be stored before the keys are applied, since the path lists put this directory in
        // front of their relative entries.
        copy_text(ws->engine_dir, dir.c_str(), PATH_MAX_CHARS);

        // "/opt/orvik/" is kept here as "/opt/orvik", so that "$(ORVIKDIR)/lib" expands with a
        // single slash.
        ReadState st{ws, dir.empty() ? dir : dir.substr(0, dir.size() - 1)};
        std::string line;
        while (config_read_line(line, file)) {
            if (line.empty()) continue;
            // Expansion comes before the key is looked up, so a bad reference ends the reading
            // even on a line whose key is unknown.
            result = expand_config_references(line, st.engine_dir_bare.c_str(),
                                              st.package_seen ? ws->package_dir : nullptr);
            if (result != 0) break;
            char* value = nullptr;
            int key = config_key_index(&value, line.data());
            // Unknown keys are ignored without a message. The ORVIKDIR line, already used by the
            // first pass, takes this way too, as it is not in the table.
            if (key < 0) continue;
            if ((result = apply_key(st, key, value)) != 0) break;
        }
    } catch (const std::bad_alloc&) {
        result = 30;
    }
    fclose(file);
    // Settings applied before the failing line stay in the record; the derived fields below are
    // not computed.
    if (result != 0) {
        set_thread_error(result);
        return result;
    }

    // Computed after the last line, so the two keys may come in either order: 0 is autoload off, 1
    // is on with autodelete, 2 is on without it.
    ws->autoload = !ws->autoload_on ? 0 : ws->autodelete_on ? 1 : 2;
    std::string base = ws->err_path[0] ? std::string(ws->err_path) : current_dir();
    if (base.back() != '/') base += '/';
    // The result ends in a dot, as in "/var/log/orvik." for an err_path of "/var/log".
    base += "orvik.";
    copy_text(ws->error_file, base.c_str(), PATH_MAX_CHARS);
    // Called even when the file has no tmp_path, so the record ends up with a usable directory in
    // any case.
    set_temp_dir(ws->tmp_path);
    return 0;
}

// Reading XML books: the package is a zip archive of XML parts, read with
// libzip and parsed with expat. Elements are matched by their namespace and
// local name, whatever prefix the file gives them: an element of the same
// local name in an extension's namespace (x14:workbookPr inside extLst) is
// another element.
#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "book.h"
#include "xlsx_parts.h"

namespace xlbook {

namespace {

// parse_xml gives this separator to expat and split_name cuts at it, so the two must agree. A
// space cannot stand in an XML local name or prefix, which keeps the cuts unambiguous.
constexpr char NAME_SEPARATOR = ' ';

// The namespaces of SpreadsheetML, of package relationships and of the
// relationship attributes, each in its transitional and its strict form.
constexpr std::string_view SHEET_NS[] = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/spreadsheetml/main"};
constexpr std::string_view PACKAGE_NS[] = {
    "http://schemas.openxmlformats.org/package/2006/relationships"};
constexpr std::string_view RELATION_NS[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

// The array comes by reference so that N follows from its length; a further form of a namespace
// only needs another entry in its table. The prefix plays no part in the match.
template <size_t N>
bool in_namespace(const char* name, const std::string_view (&uris)[N], const char* local) {
    const XmlName n = split_name(name);
    if (n.local != local) return false;
    for (const std::string_view uri : uris)
        if (n.uri == uri) return true;
    return false;
}

} // namespace

// Cuts "URI local prefix" at its separators. No separator means a name without a namespace, a
// single one a name without a prefix: "URI row" gives local "row", and "URI row x" gives prefix
// "x" too. The views point into name, so a handler must copy what it wants to keep after it
// returns.
XmlName split_name(const char* name) {
    const std::string_view all(name);
    const size_t first = all.find(NAME_SEPARATOR);
    if (first == std::string_view::npos) return {{}, all, {}};
    const size_t second = all.find(NAME_SEPARATOR, first + 1);
    if (second == std::string_view::npos) return {all.substr(0, first), all.substr(first + 1), {}};
    return {all.substr(0, first), all.substr(first + 1, second - first - 1),
            all.substr(second + 1)};
}

std::string_view sheet_local(const char* name) {
    // Nearly every element of a sheet is in the transitional namespace: its
    // local name is read straight after the URI, without a pass over the
    // whole name first.
    constexpr std::string_view usual = SHEET_NS[0];
    // The separator test after the URI is needed: a longer namespace that merely begins with this
    // one would otherwise pass. strncmp stops at the end of a shorter name, so the character after
    // the URI is looked at only when the whole URI matched.
    if (std::strncmp(name, usual.data(), usual.size()) == 0 &&
        name[usual.size()] == NAME_SEPARATOR) {
        const char* local = name + usual.size() + 1;
        size_t n = 0;
        while (local[n] && local[n] != NAME_SEPARATOR) ++n;
        return {local, n};
    }
    const XmlName n = split_name(name);
    for (const std::string_view uri : SHEET_NS)
        if (n.uri == uri) return n.local;
    return {};
}

// Names outside the namespace come back from sheet_local as an empty view, which equals no real
// local name, so one comparison settles both namespace and name.
bool sheet_element(const char* name, const char* local) {
    return sheet_local(name) == local;
}

bool package_element(const char* name, const char* local) {
    return in_namespace(name, PACKAGE_NS, local);
}

// Expat hands attributes over as one flat array of name, value, name, value, closed by a null. An
// attribute in a namespace has its URI in front of its name, so a plain "id" never matches r:id
// here. The value returned belongs to the parser and lasts only for the handler's call.
const char* attribute(const char** atts, const char* name) {
    for (int i = 0; atts[i]; i += 2)
        if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
    return nullptr;
}

const char* relationship_attribute(const char** atts, const char* local) {
    for (int i = 0; atts[i]; i += 2)
        if (in_namespace(atts[i], RELATION_NS, local)) return atts[i + 1];
    return nullptr;
}

// A null or empty text, a leading blank or plus sign, a number too large for an int and a tail as
// in "12a" are all refused. out is written on success only, so a caller can put its default there
// beforehand.
bool parse_count(const char* text, int limit, int& out) {
    if (!text) return false;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto r = std::from_chars(text, end, value);
    if (r.ec != std::errc() || r.ptr != end || value < 0 || value > limit) return false;
    out = value;
    return true;
}

bool parse_row(const char* text, int& row) {
    int number;
    // The limit is inclusive because the text counts from 1: "1" becomes row 0 and the text for
    // XML_ROWS becomes XML_ROWS - 1.
    if (!parse_count(text, XML_ROWS, number) || number < 1) return false;
    row = number - 1;
    return true;
}

// Letters are digits of a base-26 number without a zero: in "AB12", A gives 1, B gives 1 * 26 + 2
// = 28, so the column is 27 and the row 11. The loop stops after four letters, which keeps c far
// from overflow; a fifth letter is left for parse_row, which refuses it. Lower case and "$" are
// refused as well. row and col change only on success.
bool parse_ref(const char* ref, int& row, int& col) {
    int c = 0, n = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z' && n < 4) c = c * 26 + (*p++ - 'A' + 1), ++n;
    if (!n || c > XML_COLS) return false;
    int r;
    if (!parse_row(p, r)) return false;
    row = r;
    col = c - 1;
    return true;
}

// Succeeds only when the data ends exactly at the stated size. After a failure out may hold a part
// of the entry, so its content counts only when true comes back.
bool read_entry(zip_t* z, const std::string& name, std::string& out) {
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > MAX_PART_BYTES)
        return false;
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) return false;
    // The stated size only bounds the read: the buffer grows with what the
    // entry really holds, so a directory that claims gigabytes for a few
    // bytes of data costs nothing.
    out.clear();
    char chunk[65536];
    zip_int64_t got;
    bool ok = true;
    while ((got = zip_fread(f, chunk, sizeof chunk)) > 0) {
        // Checked before the append, so out never grows past st.size, which was itself held to
        // MAX_PART_BYTES above. parse_xml relies on that bound when it turns the length into an
        // int.
        if (out.size() + size_t(got) > st.size) {
            ok = false;
            break;
        }
        out.append(chunk, size_t(got));
    }
    zip_fclose(f);
    // zip_fread gives 0 at the end of the data and a negative number on an error, and both end the
    // loop; got tells them apart.
    return ok && got == 0 && out.size() == st.size;
}

// Entry names in the archive have no leading slash, so an absolute target just loses its own; a
// relative one is joined to the directory of the part that refers to it.
std::string resolve_target(const std::string& base_dir, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string path = base_dir + target;
    // Fold "dir/../" steps.
    size_t at;
    // For "xl/../media/a.png" the match is at 2 with no slash before it, so the first 2 + 4 = 6
    // characters go and "media/a.png" is left. In "a/b/../c" the slash at 1 is found, and "b/../"
    // goes. The path gets shorter in each round, so the loop ends.
    while ((at = path.find("/../")) != std::string::npos) {
        const size_t prev = path.rfind('/', at ? at - 1 : 0);
        path.erase(prev == std::string::npos ? 0 : prev + 1,
                   at + 4 - (prev == std::string::npos ? 0 : prev + 1));
    }
    return path;
}

// The text goes in as one final piece, so a document that breaks off is an error. Handlers have no
// way to stop the parse here: one that meets bad content sets a flag in its own context, which the
// caller must test besides the result.
bool parse_xml(const std::string& text, void* user, XML_StartElementHandler start,
               XML_EndElementHandler end, XML_CharacterDataHandler chars, XML_Parser* keep) {
    XML_Parser p = XML_ParserCreateNS(nullptr, NAME_SEPARATOR);
    if (!p) return false;
    // Names come as "URI local prefix": the writer keeps a part's prefixes.
    XML_SetReturnNSTriplet(p, 1);
    XML_SetUserData(p, user);
    XML_SetElementHandler(p, start, end);
    if (chars) XML_SetCharacterDataHandler(p, chars);
    // Set before XML_Parse because the handlers read it during that call, and cleared after
    // XML_ParserFree so that no pointer to a freed parser is left with the caller.
    if (keep) *keep = p;
    const bool ok = XML_Parse(p, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    if (keep) *keep = nullptr;
    return ok;
}

// The relationships of "xl/workbook.xml" lie in "xl/_rels/workbook.xml.rels". An empty part stands
// for the package itself and gives "_rels/.rels": with no slash found, slash + 1 wraps to 0 and
// the substr takes the whole name. Entries are appended to out.
bool read_relationships(zip_t* z, const std::string& part, std::vector<Relationship>& out) {
    const size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string rels = dir + "_rels/" + part.substr(slash + 1) + ".rels";
    std::string text;
    if (!read_entry(z, rels, text)) return false;
    struct Ctx {
        std::vector<Relationship>* out;
        std::string dir;
    } ctx{&out, dir};
    return parse_xml(
        text, &ctx,
        [](void* u, const char* name, const char** atts) {
            auto* c = static_cast<Ctx*>(u);
            if (!package_element(name, "Relationship")) return;
            const char* id = attribute(atts, "Id");
            const char* type = attribute(atts, "Type");
            const char* target = attribute(atts, "Target");
            const char* mode = attribute(atts, "TargetMode");
            // An external target names something outside the package and must not be resolved to a
            // part's path; an entry lacking one of its three attributes is passed over too.
            if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
            c->out->push_back({id, type, resolve_target(c->dir, target)});
        },
        [](void*, const char*) {}, nullptr, nullptr);
}

// Used on relationship types, whose transitional and strict URIs differ in front but share their
// last step, such as "/styles".
bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Follows the package from its root relationships to the workbook part. The workbook's
// relationships must be read before its XML is parsed, since the handler looks up the part of a
// sheet in them as it meets the sheet.
bool read_package(zip_t* z, Package& pkg) {
    std::vector<Relationship> root;
    if (!read_relationships(z, "", root)) return false;
    for (const auto& r : root)
        if (ends_with(r.type, "/officeDocument")) pkg.workbook = r.target;
    if (pkg.workbook.empty() || !read_entry(z, pkg.workbook, pkg.workbook_xml)) return false;
    if (!read_relationships(z, pkg.workbook, pkg.workbook_rels)) return false;
    struct Ctx {
        Package* pkg;
        int depth = 0;
    } ctx{&pkg};
    return parse_xml(
        pkg.workbook_xml, &ctx,
        [](void* u, const char* name, const char** atts) {
            auto* c = static_cast<Ctx*>(u);
            if (sheet_element(name, "workbookPr")) {
                const char* d = attribute(atts, "date1904");
                c->pkg->date1904 = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
            } else if (sheet_element(name, "sheet")) {
                const char* sheet_name = attribute(atts, "name");
                const char* id = relationship_attribute(atts, "id");
                const char* sheet_id = attribute(atts, "sheetId");
                if (!sheet_name || !id) return;
                int number = 0;
                // An id that is no number counts as 0. The writer numbers new sheets from the
                // highest id found, so a 0 does not disturb it.
                if (sheet_id && !parse_count(sheet_id, INT32_MAX, number)) number = 0;
                SheetEntry e{sheet_name, id, number, ""};
                // A sheet whose id has no relationship keeps an empty part, for which load_xlsx
                // refuses the book.
                for (const auto& r : c->pkg->workbook_rels)
                    if (r.id == id) e.part = r.target;
                c->pkg->sheets.push_back(e);
            }
        },
        [](void*, const char*) {}, nullptr, nullptr);
}

namespace {

// Shared strings: the texts of each <si>, phonetic runs left out.
struct StringsCtx {
    std::vector<std::string>* out = nullptr;
    bool in_t = false;
    int phonetic = 0;
    std::string current;
};

// Only an <si> clears the text, so the pieces of a rich text run together: two runs with "Ab" and
// "cd" give "Abcd".
void strings_start(void* u, const char* name, const char**) {
    auto* c = static_cast<StringsCtx*>(u);
    if (sheet_element(name, "si"))
        c->current.clear();
    else if (sheet_element(name, "rPh"))
        ++c->phonetic;
    else if (sheet_element(name, "t") && !c->phonetic)
        c->in_t = true;
}

// An <si> without text is still added, as an empty string: cells refer to strings by position, and
// a gap would shift those after it.
void strings_end(void* u, const char* name) {
    auto* c = static_cast<StringsCtx*>(u);
    if (sheet_element(name, "si"))
        c->out->push_back(c->current);
    else if (sheet_element(name, "rPh"))
        --c->phonetic;
    else if (sheet_element(name, "t"))
        c->in_t = false;
}

// Expat may deliver one text in several calls, and s has no terminating null, hence the append
// with a length.
void strings_chars(void* u, const char* s, int len) {
    auto* c = static_cast<StringsCtx*>(u);
    if (c->in_t) c->current.append(s, size_t(len));
}

// Styles: which cell formats show dates.
struct StylesCtx {
    std::unordered_map<int, bool> custom;
    // The number format of each <xf> in <cellXfs>, in file order; a cell's s attribute is an index
    // into this order.
    std::vector<int> xf_formats;
    // <xf> elements also stand in <cellStyleXfs>. Counting those would shift the indexes that
    // cells use.
    bool in_cell_xfs = false;
};

void styles_start(void* u, const char* name, const char** atts) {
    auto* c = static_cast<StylesCtx*>(u);
    if (sheet_element(name, "numFmt")) {
        const char* id = attribute(atts, "numFmtId");
        const char* code = attribute(atts, "formatCode");
        int number;
        if (code && parse_count(id, INT32_MAX, number))
            c->custom[number] = is_date_format_code(code);
    } else if (sheet_element(name, "cellXfs")) {
        c->in_cell_xfs = true;
    } else if (c->in_cell_xfs && sheet_element(name, "xf")) {
        const char* id = attribute(atts, "numFmtId");
        int number;
        // An unreadable or absent id still takes its place, as format 0, so that the positions of
        // later formats hold.
        c->xf_formats.push_back(parse_count(id, INT32_MAX, number) ? number : 0);
    }
}

void styles_end(void* u, const char* name) {
    if (sheet_element(name, "cellXfs")) static_cast<StylesCtx*>(u)->in_cell_xfs = false;
}

// A sheet part's cells. The open cell's place is kept apart from the
// running row and column, so that nothing inside the cell can move it.
struct SheetCtx {
    XlSheet* sheet = nullptr;
    const std::vector<std::string>* strings = nullptr;
    const std::vector<bool>* date_styles = nullptr;
    // The place last taken; -1 lets the first row or cell without a reference come out as 0.
    int row = -1, col = -1;
    int cell_row = 0, cell_col = 0;
    // n number, s shared, i inline, t formula text, b boolean, e error, d ISO
    // 8601 date
    char kind = 'n';
    bool date1904 = false;
    int style = 0;
    // has_value records that a value element was opened, even an empty one, which an empty text
    // alone could not tell.
    bool in_cell = false, in_value = false, in_inline = false, has_value = false;
    // Depth of phonetic runs inside an inline string, whose texts are left
    // out as they are from the shared strings.
    int phonetic = 0;
    std::string text;
    bool failed = false;
};

// A value's number as strtod reads it: the plain decimal forms through
// from_chars (the same correctly rounded double, without strtod's locale
// and its copy), the others (signs, blanks, hexadecimal forms, texts after
// the number) through strtod.
double to_number(const std::string& text) {
    double x;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, x);
    if (r.ec == std::errc() && r.ptr == end) return x;
    return std::strtod(text.c_str(), nullptr);
}

// Digits of a fixed count at text[at], as a number; false when they are
// not all there.
bool fixed_digits(const std::string& text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The value of a date cell (t="d"), an ISO 8601 text: YYYY-MM-DD, with
// "T" and hh:mm, hh:mm:ss or hh:mm:ss.fff after it, or such a time alone
// (a time of day, as a serial below 1); a "Z" at the end is allowed.
bool iso_date_serial(const std::string& text, bool date1904, double& serial) {
    size_t at = 0;
    double days = 0;
    bool has_date = false;
    int year, month, day;
    // The length test comes before text[4] and text[7] are read. A time alone such as "12:30"
    // fails at its colon, within the first four characters, and goes on with at still 0.
    if (fixed_digits(text, 0, 4, year) && text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
        fixed_digits(text, 5, 2, month) && fixed_digits(text, 8, 2, day)) {
        if (!pack_date(year, month, day, date1904, days)) return false;
        has_date = true;
        at = 10;
    }
    double seconds = 0;
    if (at < text.size() && text[at] == 'T') ++at;
    if (at < text.size() && text[at] != 'Z') {
        int hour, minute, second = 0;
        if (!fixed_digits(text, at, 2, hour) || at + 2 >= text.size() || text[at + 2] != ':' ||
            !fixed_digits(text, at + 3, 2, minute) || hour > 23 || minute > 59)
            return false;
        at += 5;
        if (at < text.size() && text[at] == ':') {
            if (!fixed_digits(text, at + 1, 2, second) || second > 59) return false;
            at += 3;
        }
        seconds = hour * 3600.0 + minute * 60.0 + second;
        if (at < text.size() && text[at] == '.') {
            double scale = 0.1;
            size_t digits = 0;
            // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 + 5 * 0.01 seconds.
            for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
                seconds += (text[at] - '0') * scale;
                scale /= 10;
            }
            if (digits == 0) return false;
        }
    } else if (!has_date) {
        return false;
    }
    if (at < text.size() && text[at] == 'Z') ++at;
    // Anything left over, such as an offset "+01:00", refuses the whole text, and sheet_end then
    // keeps it as a string.
    if (at != text.size()) return false;
    serial = days + seconds / 86400.0;
    return true;
}

void sheet_start(void* u, const char* name, const char** atts) {
    auto* c = static_cast<SheetCtx*>(u);
    // Expat goes on calling after a failure; without this, later cells would still be taken into a
    // sheet already given up.
    if (c->failed) return;
    const std::string_view n = sheet_local(name);
    if (n == "row") {
        // A row inside a cell is no sheet part this reader understands.
        const char* r = attribute(atts, "r");
        // A row without a number follows the last one. The test against XML_ROWS below is for this
        // case, as parse_row already bounds a number that is given.
        int row = c->row + 1;
        if (c->in_cell || (r && !parse_row(r, row)) || row >= XML_ROWS) {
            c->failed = true;
            return;
        }
        c->row = row;
        c->col = -1;
    } else if (n == "c") {
        const char* ref = attribute(atts, "r");
        // A cell without a reference stands right of the previous one: after "C5" comes column 3
        // of row 4, counted from 0. One before any row still has row -1 and is refused below.
        int row = c->row, col = c->col + 1;
        if (c->in_cell || (ref && !parse_ref(ref, row, col)) || row < 0 || row >= XML_ROWS ||
            col < 0 || col >= XML_COLS) {
            c->failed = true;
            return;
        }
        c->row = c->cell_row = row;
        c->col = c->cell_col = col;
        const char* t = attribute(atts, "t");
        c->kind = !t                                 ? 'n'
                  : std::strcmp(t, "s") == 0         ? 's'
                  : std::strcmp(t, "inlineStr") == 0 ? 'i'
                  : std::strcmp(t, "str") == 0       ? 't'
                  : std::strcmp(t, "b") == 0         ? 'b'
                  : std::strcmp(t, "e") == 0         ? 'e'
                  : std::strcmp(t, "d") == 0         ? 'd'
                                                     : 'n';
        const char* s = attribute(atts, "s");
        // parse_count leaves its output alone on failure, so without the reset the cell would take
        // over the style of the one before.
        if (!s || !parse_count(s, INT32_MAX, c->style)) c->style = 0;
        c->in_cell = true;
        c->has_value = false;
        c->text.clear();
    } else if (c->in_cell && (n == "v" || (c->in_inline && n == "t" && !c->phonetic))) {
        // Text is collected only from here to the end tag. That leaves out a formula's text in
        // <f>, and also a <t> outside an inline string or within a phonetic run.
        c->in_value = true;
        c->has_value = true;
    } else if (c->in_cell && n == "is") {
        c->in_inline = true;
        c->phonetic = 0;
    } else if (c->in_inline && n == "rPh") {
        ++c->phonetic;
    }
}

// The cell is stored only at its end tag, when the whole of its text has come in. Its type and
// style were noted by sheet_start.
void sheet_end(void* u, const char* name) {
    auto* c = static_cast<SheetCtx*>(u);
    const std::string_view n = sheet_local(name);
    if (n == "v" || n == "t") {
        c->in_value = false;
    } else if (n == "is") {
        c->in_inline = false;
    } else if (n == "rPh" && c->phonetic > 0) {
        --c->phonetic;
    } else if (n == "c" && c->in_cell && !c->failed) {
        // Cleared before the cell is stored, so the early returns below leave the state ready for
        // the next cell.
        c->in_cell = false;
        Cell* at = c->sheet->put(c->cell_row, c->cell_col);
        if (!at) {
            c->failed = true;
            return;
        }
        Cell& cell = *at;
        // A formula whose result was never calculated holds an empty value.
        if (!c->has_value || (c->text.empty() && c->kind != 'i' && c->kind != 't')) {
            // The cell still takes its place in the sheet, as a blank. Inline strings and formula
            // texts are exempt: for them an empty text is a value, the empty string.
            cell.type = XL_CELLTYPE_BLANK;
            return;
        }
        switch (c->kind) {
        case 's': {
            // The value is a 0-based position in the shared strings: "2" means the third <si>. A
            // position past the end takes no text from the list.
            const size_t i = size_t(std::strtoul(c->text.c_str(), nullptr, 10));
            cell.type = XL_CELLTYPE_STRING;
            if (i < c->strings->size()) cell.text = (*c->strings)[i];
            break;
        }
        case 'i':
        case 't':
            cell.type = XL_CELLTYPE_STRING;
            cell.text = c->text;
            break;
        case 'b':
            cell.type = XL_CELLTYPE_BOOLEAN;
            cell.num = std::strtod(c->text.c_str(), nullptr) != 0;
            break;
        case 'e':
            cell.type = XL_CELLTYPE_ERROR;
            cell.text = c->text;
            break;
        case 'd':
            // A date written as its text: read as the date serial that a
            // number cell of a date style holds; a text that is no date
            // stays a text.
            if (iso_date_serial(c->text, c->date1904, cell.num)) {
                cell.type = XL_CELLTYPE_NUMBER;
                cell.date = true;
            } else {
                cell.type = XL_CELLTYPE_STRING;
                cell.text = c->text;
            }
            break;
        default:
            cell.type = XL_CELLTYPE_NUMBER;
            cell.num = to_number(c->text);
            // A style past the list counts as no date; in a book without a styles part the list is
            // empty, and its numbers are plain.
            cell.date =
                size_t(c->style) < c->date_styles->size() && (*c->date_styles)[size_t(c->style)];
        }
    }
}

void sheet_chars(void* u, const char* s, int len) {
    auto* c = static_cast<SheetCtx*>(u);
    if (c->in_value) c->text.append(s, size_t(len));
}

} // namespace

namespace {

zip_t* open_package(const char* path) {
    int err = 0;
    return zip_open(path, ZIP_RDONLY, &err);
}

// zip_discard closes the archive without writing anything, which suits one opened only for
// reading.
struct Closer {
    zip_t* z;
    ~Closer() { zip_discard(z); }
};

} // namespace

// Reads what the sheets have in common and only registers the sheets themselves, marked as
// pending. Their cells come in through load_xlsx_sheet, which needs the strings and date styles
// gathered here.
bool load_xlsx(XlBook& book, const char* path) {
    zip_t* z = open_package(path);
    if (!z) return false;
    Closer closer{z};
    Package pkg;
    if (!read_package(z, pkg) || pkg.sheets.empty()) return false;

    auto shared = std::make_shared<XmlShared>();
    for (const auto& r : pkg.workbook_rels) {
        std::string text;
        if (ends_with(r.type, "/sharedStrings") && read_entry(z, r.target, text)) {
            StringsCtx ctx;
            ctx.out = &shared->strings;
            if (!parse_xml(text, &ctx, strings_start, strings_end, strings_chars, nullptr))
                return false;
        } else if (ends_with(r.type, "/styles") && read_entry(z, r.target, text)) {
            StylesCtx ctx;
            if (!parse_xml(text, &ctx, styles_start, styles_end, nullptr, nullptr)) return false;
            // Done after the parse, so the order of <numFmts> and <cellXfs> in the part does not
            // matter. A format code given by the file goes before the built-in meaning of its id.
            for (int id : ctx.xf_formats) {
                const auto found = ctx.custom.find(id);
                shared->date_styles.push_back(found != ctx.custom.end() ? found->second
                                                                        : is_date_format_id(id));
            }
        }
    }
    book.date1904 = pkg.date1904;
    for (const auto& e : pkg.sheets) {
        if (e.part.empty() || zip_name_locate(z, e.part.c_str(), 0) < 0) return false;
        auto sheet = std::make_unique<XlSheet>();
        sheet->name = e.name;
        sheet->part = e.part;
        sheet->pending = true;
        book.sheets.push_back(std::move(sheet));
    }
    // load_xlsx_sheet opens the file again by this path, and save_xlsx takes a book with a source
    // as one to be copied and edited, so it is set only once the load has succeeded.
    book.source = path;
    book.shared = std::move(shared);
    return true;
}

bool load_xlsx_sheet(const XlBook& book, XlSheet& sheet) {
    if (!sheet.pending) return true;
    // Two sheet entries may name the same part; the cells of one already loaded are then copied
    // instead of parsed again. A sheet with written cells is no source for this, as it no longer
    // matches its part.
    for (const auto& other : book.sheets)
        if (other.get() != &sheet && !other->pending && other->part == sheet.part &&
            other->written.empty()) {
            sheet.rows = other->rows;
            sheet.rows_replaced();
            sheet.last_row = other->last_row;
            sheet.last_col = other->last_col;
            sheet.pending = false;
            return true;
        }
    zip_t* z = open_package(book.source.c_str());
    if (!z || !book.shared) return false;
    Closer closer{z};
    std::string text;
    if (!read_entry(z, sheet.part, text)) return false;
    SheetCtx ctx;
    ctx.sheet = &sheet;
    ctx.strings = &book.shared->strings;
    ctx.date_styles = &book.shared->date_styles;
    ctx.date1904 = book.date1904;
    if (!parse_xml(text, &ctx, sheet_start, sheet_end, sheet_chars, nullptr) || ctx.failed) {
        // Cells stored before the failure are taken out again. The sheet stays pending, so a later
        // call starts afresh and none can mistake half a sheet for a loaded one.
        sheet.rows.clear();
        sheet.rows_replaced();
        sheet.last_row = sheet.last_col = 0;
        return false;
    }
    sheet.pending = false;
    return true;
}

} // namespace xlbook

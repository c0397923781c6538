// Saving XML books. A new book is written whole. A book loaded from a file
// is saved as a copy of that package in which every part is copied byte for
// byte (still compressed) except:
// - a sheet part with written cells, where only the written cells change
//   (rows and cells around them are copied as they stand; the written cells
//   keep their style);
// - for sheets added since the load: their new parts and their entries in
//   the workbook, its relationships and the content types;
// - the calculation chain, dropped when a written cell held a formula (the
//   application rebuilds it).
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book.h"
#include "xlsx_parts.h"

namespace xlbook {

namespace {

constexpr const char* MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* REL_NS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* WORKSHEET_TYPE =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A text as XML character data. Bytes that are no UTF-8 read as Latin-1,
// as the older format's writer reads them, so that the part stays well
// formed. A carriage return, and in an attribute also a tab and a newline,
// go as character references, which the parser's normalisation of line ends
// and attribute blanks leaves as they are.
void escape_into(std::string& out, const std::string& text, bool attribute) {
    for (uint32_t cp : code_points(text)) {
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
        case '\n':
            if (attribute)
                out += cp == '\t' ? "&#9;" : "&#10;";
            else
                out += char(cp);
            break;
        default:
            // Other control characters, and the two noncharacters at the
            // end of the 16-bit range, cannot stand in XML 1.0.
            if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) break;
            append_utf8(out, cp);
        }
    }
}

std::string column_letters(int col) {
    char letters[8];
    int n = 0;
    for (int c = col + 1; c > 0 && n < 7; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
    std::string s;
    while (n) s += letters[--n];
    return s;
}

std::string cell_ref(int row, int col) {
    return column_letters(col) + std::to_string(row + 1);
}

// Appends a cell reference such as "B2".
void append_ref(std::string& out, int row, int col) {
    char letters[8];
    int n = 0;
    for (int c = col + 1; c > 0 && n < 7; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
    while (n) out += letters[--n];
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, row + 1);
    out.append(digits, r.ptr);
}

// Appends "<p" name, "</p" name or similar pieces without temporaries.
void tag(std::string& out, const char* open, const std::string& p, const char* rest) {
    out += open;
    out += p;
    out += rest;
}

// One cell element; style is the s attribute's value, or empty.
void cell_xml(std::string& out, const std::string& p, int row, int col, const Cell& c,
              const std::string& style) {
    if (c.type == XL_CELLTYPE_EMPTY) return;
    tag(out, "<", p, "c r=\"");
    append_ref(out, row, col);
    out += '"';
    if (!style.empty()) {
        out += " s=\"";
        out += style;
        out += '"';
    }
    switch (c.type) {
    case XL_CELLTYPE_NUMBER:
    case XL_CELLTYPE_BOOLEAN: {
        // A cell holds finite numbers only: a missing value (or another NaN)
        // is written as an empty cell, read back as missing; an infinity as
        // the error of a number out of range.
        if (c.type == XL_CELLTYPE_NUMBER && std::isnan(c.num)) {
            out += "/>";
            break;
        }
        if (c.type == XL_CELLTYPE_NUMBER && std::isinf(c.num)) {
            tag(out, " t=\"e\"><", p, "v>#NUM!");
            tag(out, "</", p, "v>");
            tag(out, "</", p, "c>");
            break;
        }
        if (c.type == XL_CELLTYPE_BOOLEAN) out += " t=\"b\"";
        char number[32];
        const auto r = std::to_chars(number, number + sizeof number, c.num);
        tag(out, "><", p, "v>");
        out.append(number, r.ptr);
        tag(out, "</", p, "v>");
        tag(out, "</", p, "c>");
        break;
    }
    case XL_CELLTYPE_STRING:
        tag(out, " t=\"inlineStr\"><", p, "is>");
        tag(out, "<", p, "t xml:space=\"preserve\">");
        escape_into(out, c.text, false);
        tag(out, "</", p, "t>");
        tag(out, "</", p, "is>");
        tag(out, "</", p, "c>");
        break;
    case XL_CELLTYPE_ERROR:
        tag(out, " t=\"e\"><", p, "v>");
        escape_into(out, c.text.empty() ? std::string("#N/A") : c.text, false);
        tag(out, "</", p, "v>");
        tag(out, "</", p, "c>");
        break;
    default:
        out += "/>";
    }
}

// Cells of a sheet added since the load or of a new book.
std::string sheet_xml(const XlSheet& s) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                      "xmlns=\"";
    out += MAIN_NS;
    out += "\">";
    if (s.last_row && s.last_col)
        out += "<dimension ref=\"A1:" + cell_ref(s.last_row - 1, s.last_col - 1) + "\"/>";
    out += "<sheetData>";
    for (const auto& [index, cells] : s.rows) {
        bool any = false;
        for (const XlSheet::Placed& c : cells) any = any || c.cell.type != XL_CELLTYPE_EMPTY;
        if (!any) continue;
        out += "<row r=\"" + std::to_string(index + 1) + "\">";
        for (const XlSheet::Placed& c : cells)
            cell_xml(out, "", index, c.col, c.cell, c.cell.date ? "1" : "");
        out += "</row>";
    }
    out += "</sheetData></worksheet>";
    return out;
}

// What a sheet part holds where the writer must change it.
struct OldCell {
    int col;
    size_t start, end;
    std::string style;
    bool formula;
};
struct OldRow {
    int row;
    size_t start, tag_end, end;
    bool empty;
    std::vector<OldCell> cells;
};
struct SheetScan {
    XML_Parser parser = nullptr;
    std::string prefix;
    size_t data_start = 0, data_tag_end = 0, data_end_start = 0, data_end = 0;
    bool data_seen = false, data_empty = false;
    size_t dim_start = 0, dim_end = 0;
    std::string dim_ref;
    bool dim_seen = false;
    std::vector<OldRow> rows;
    int row = -1, col = -1;
    // The depth of the open elements (the root's children are at 1): the
    // writer changes only a sheet of the plain shape root > sheetData > row
    // > c, and refuses one where these names stand anywhere else.
    int depth = 0;
    bool data_closed = false, in_row = false, in_cell = false, failed = false;
    size_t tag_start = 0, tag_end = 0;
};

void scan_start(void* u, const char* name, const char** atts) {
    auto* s = static_cast<SheetScan*>(u);
    const int depth = s->depth++;
    if (s->failed) return;
    const size_t at = size_t(XML_GetCurrentByteIndex(s->parser));
    const size_t end = at + size_t(XML_GetCurrentByteCount(s->parser));
    s->tag_start = at;
    s->tag_end = end;
    if (sheet_element(name, "sheetData")) {
        if (depth != 1 || s->data_seen) {
            s->failed = true;
            return;
        }
        s->data_seen = true;
        const std::string_view prefix = split_name(name).prefix;
        s->prefix = prefix.empty() ? std::string() : std::string(prefix) + ":";
        s->data_start = at;
        s->data_tag_end = end;
    } else if (sheet_element(name, "dimension")) {
        if (depth != 1 || s->dim_seen || s->data_seen) {
            s->failed = true;
            return;
        }
        const char* ref = attribute(atts, "ref");
        s->dim_seen = true;
        s->dim_start = at;
        if (ref) s->dim_ref = ref;
    } else if (sheet_element(name, "row")) {
        const char* r = attribute(atts, "r");
        int row = s->row + 1;
        if (depth != 2 || !s->data_seen || s->data_closed || (r && !parse_row(r, row))) {
            s->failed = true;
            return;
        }
        s->row = row;
        s->col = -1;
        s->in_row = true;
        s->rows.push_back({s->row, at, end, 0, false, {}});
    } else if (sheet_element(name, "c")) {
        const char* ref = attribute(atts, "r");
        int row = s->row, col = s->col + 1;
        if (depth != 3 || !s->in_row || (ref && !parse_ref(ref, row, col)) || row != s->row) {
            s->failed = true;
            return;
        }
        s->col = col;
        const char* style = attribute(atts, "s");
        s->rows.back().cells.push_back({col, at, 0, style ? style : "", false});
        s->in_cell = true;
    } else if (s->in_cell && depth == 4 && sheet_element(name, "f")) {
        s->rows.back().cells.back().formula = true;
    }
}

void scan_end(void* u, const char* name) {
    auto* s = static_cast<SheetScan*>(u);
    const int depth = --s->depth;
    if (s->failed) return;
    const size_t at = size_t(XML_GetCurrentByteIndex(s->parser));
    const int count = XML_GetCurrentByteCount(s->parser);
    // An empty-element tag ends where its start tag ended.
    const bool empty = count == 0;
    const size_t end = empty ? s->tag_end : at + size_t(count);
    if (depth == 1 && sheet_element(name, "sheetData")) {
        s->data_closed = true;
        s->data_empty = empty;
        s->data_end_start = empty ? s->data_start : at;
        s->data_end = end;
    } else if (depth == 1 && sheet_element(name, "dimension")) {
        s->dim_end = end;
    } else if (depth == 2 && sheet_element(name, "row")) {
        s->rows.back().end = end;
        s->rows.back().empty = empty;
        s->in_row = false;
    } else if (depth == 3 && sheet_element(name, "c")) {
        s->rows.back().cells.back().end = end;
        s->in_cell = false;
    }
}

// The corners of a range such as "A1:C3" (or of one cell); a corner that is
// no cell reference gives -1 for its column.
void parse_range(const std::string& ref, int& r0, int& c0, int& r1, int& c1) {
    const size_t colon = ref.find(':');
    if (!parse_ref(ref.substr(0, colon).c_str(), r0, c0)) c0 = -1;
    if (colon == std::string::npos) {
        r1 = r0, c1 = c0;
    } else if (!parse_ref(ref.substr(colon + 1).c_str(), r1, c1)) {
        c1 = -1;
    }
}

// The sheet part with the written cells in place; formula tells whether a
// written cell held a formula. False when the part is not a sheet it can
// change safely.
bool patch_sheet(const std::string& xml, const std::map<std::pair<int, int>, Cell>& written,
                 std::string& out, bool& formula) {
    SheetScan scan;
    if (!parse_xml(xml, &scan, scan_start, scan_end, nullptr, &scan.parser) || scan.failed ||
        !scan.data_seen)
        return false;
    // Rows and cells are merged with the written cells in order: a part
    // whose rows or cells go back, or repeat, is not changed.
    for (size_t i = 0; i < scan.rows.size(); ++i) {
        if (i && scan.rows[i].row <= scan.rows[i - 1].row) return false;
        const auto& cells = scan.rows[i].cells;
        for (size_t k = 1; k < cells.size(); ++k)
            if (cells[k].col <= cells[k - 1].col) return false;
    }
    const std::string& p = scan.prefix;

    // The part up to the sheet's cells, with the used range widened.
    size_t from = 0;
    if (scan.dim_seen && scan.dim_end > scan.dim_start && scan.dim_end <= scan.data_start) {
        int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        parse_range(scan.dim_ref, r0, c0, r1, c1);
        if (c0 < 0 || c1 < 0) r0 = c0 = r1 = c1 = -1;
        for (const auto& [at, cell] : written) {
            if (r0 < 0) r0 = r1 = at.first, c0 = c1 = at.second;
            r0 = std::min(r0, at.first), r1 = std::max(r1, at.first);
            c0 = std::min(c0, at.second), c1 = std::max(c1, at.second);
        }
        out.append(xml, 0, scan.dim_start);
        out += '<' + p + "dimension ref=\"" + cell_ref(r0, c0);
        if (r0 != r1 || c0 != c1) out += ':' + cell_ref(r1, c1);
        out += "\"/>";
        from = scan.dim_end;
    }
    if (scan.data_empty) {
        out.append(xml, from, scan.data_start - from);
        out += '<' + p + "sheetData>";
    } else {
        out.append(xml, from, scan.data_tag_end - from);
    }

    auto w = written.begin();
    size_t i = 0;
    while (i < scan.rows.size() || w != written.end()) {
        const int old_row = i < scan.rows.size() ? scan.rows[i].row : INT32_MAX;
        const int new_row = w != written.end() ? w->first.first : INT32_MAX;
        if (old_row < new_row) {
            out.append(xml, scan.rows[i].start, scan.rows[i].end - scan.rows[i].start);
            ++i;
            continue;
        }
        const int row = new_row;
        const OldRow* old = old_row == new_row ? &scan.rows[i] : nullptr;
        if (old) {
            std::string tag = xml.substr(old->start, old->tag_end - old->start);
            if (old->empty) {
                tag.erase(tag.size() - 2);
                while (!tag.empty() && (tag.back() == ' ' || tag.back() == '/')) tag.pop_back();
                tag += '>';
            }
            // The row's column span no longer holds once cells are added.
            const size_t spans = tag.find(" spans=\"");
            if (spans != std::string::npos) {
                const size_t close = tag.find('"', spans + 8);
                if (close != std::string::npos) tag.erase(spans, close + 1 - spans);
            }
            out += tag;
        } else {
            out += '<' + p + "row r=\"" + std::to_string(row + 1) + "\">";
        }
        size_t k = 0;
        const size_t ncells = old ? old->cells.size() : 0;
        while (k < ncells || (w != written.end() && w->first.first == row)) {
            const int old_col = k < ncells ? old->cells[k].col : INT32_MAX;
            const bool more = w != written.end() && w->first.first == row;
            const int new_col = more ? w->first.second : INT32_MAX;
            if (old_col < new_col) {
                out.append(xml, old->cells[k].start, old->cells[k].end - old->cells[k].start);
                ++k;
            } else {
                std::string style;
                if (old_col == new_col) {
                    style = old->cells[k].style;
                    formula = formula || old->cells[k].formula;
                    ++k;
                }
                cell_xml(out, p, row, new_col, w->second, style);
                ++w;
            }
        }
        out += "</" + p + "row>";
        if (old) ++i;
    }
    if (scan.data_empty) {
        out += "</" + p + "sheetData>";
        out.append(xml, scan.data_end, std::string::npos);
    } else {
        out.append(xml, scan.data_end_start, std::string::npos);
    }
    return true;
}

bool is_macro_book(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot, ".xlsm") == 0;
}

// The parts of a new package, in order.
struct NewPart {
    std::string name, data;
};

std::vector<NewPart> new_package(const XlBook& book, const char* path) {
    std::vector<NewPart> parts;
    std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"";
    types += is_macro_book(path)
                 ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                 : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    types +=
        "\"/><Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<workbook xmlns=\"";
    workbook += MAIN_NS;
    workbook += "\" xmlns:r=\"";
    workbook += REL_NS;
    workbook += "\">";
    if (book.date1904) workbook += "<workbookPr date1904=\"1\"/>";
    workbook += "<sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const size_t n = book.sheets.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string k = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + k + ".xml\" ContentType=\"" +
                 WORKSHEET_TYPE + "\"/>";
        workbook += "<sheet name=\"";
        escape_into(workbook, book.sheets[i]->name, true);
        workbook += "\" sheetId=\"" + k + "\" r:id=\"rId" + k + "\"/>";
        rels += "<Relationship Id=\"rId" + k + "\" Type=\"" + REL_NS +
                "/worksheet\" Target=\"worksheets/sheet" + k + ".xml\"/>";
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + REL_NS +
            "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back(
        {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" +
                            std::string(REL_NS) +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    parts.push_back({"xl/workbook.xml", workbook});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back(
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" +
             std::string(MAIN_NS) +
             "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
             "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border>"
             "<left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" "
             "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"22\" "
             "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
             "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
             "builtinId=\"0\"/></cellStyles></styleSheet>"});
    for (size_t i = 0; i < n; ++i)
        parts.push_back(
            {"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet_xml(*book.sheets[i])});
    return parts;
}

// Writes the archive out; one that fails to close is still open and is
// discarded, so that nothing of it stays behind in memory.
bool close_archive(zip_t* out) {
    if (zip_close(out) == 0) return true;
    zip_discard(out);
    return false;
}

bool add_buffer(zip_t* out, const std::string& name, const std::string& data) {
    zip_source_t* src = zip_source_buffer(out, data.data(), data.size(), 0);
    if (!src) return false;
    const zip_int64_t at = zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (at < 0) {
        zip_source_free(src);
        return false;
    }
    // The fastest deflate level: sheets of numbers shrink nearly as far at
    // a fraction of the time.
    return zip_set_file_compression(out, zip_uint64_t(at), ZIP_CM_DEFLATE, 1) == 0;
}

// Removes the element around the first occurrence of needle.
void erase_element_with(std::string& xml, const std::string& needle) {
    const size_t at = xml.find(needle);
    if (at == std::string::npos) return;
    const size_t open = xml.rfind('<', at);
    const size_t close = xml.find('>', at);
    if (open == std::string::npos || close == std::string::npos) return;
    xml.erase(open, close + 1 - open);
}

void insert_before_root_end(std::string& xml, const std::string& text) {
    const size_t at = xml.rfind("</");
    if (at != std::string::npos) xml.insert(at, text);
}

struct SaveJob {
    const XlBook* book;
    const char* path;
};

bool write_new(const void* context, const char* temp) {
    const auto* job = static_cast<const SaveJob*>(context);
    const std::vector<NewPart> parts = new_package(*job->book, job->path);
    int err = 0;
    zip_t* out = zip_open(temp, ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!out) return false;
    for (const NewPart& part : parts)
        if (!add_buffer(out, part.name, part.data)) {
            zip_discard(out);
            return false;
        }
    return close_archive(out);
}

bool write_edited(const void* context, const char* temp) {
    const auto* job = static_cast<const SaveJob*>(context);
    const XlBook& book = *job->book;
    int err = 0;
    zip_t* in = zip_open(book.source.c_str(), ZIP_RDONLY, &err);
    if (!in) return false;
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{in};
    Package pkg;
    if (!read_package(in, pkg)) return false;

    // Replaced parts by name, dropped parts, and parts to add.
    std::map<std::string, std::string> replaced;
    std::vector<std::string> dropped;
    std::vector<NewPart> added;
    bool formula = false;
    for (const auto& s : book.sheets) {
        if (s->part.empty() || s->written.empty()) continue;
        std::string xml, patched;
        if (!read_entry(in, s->part, xml) || !patch_sheet(xml, s->written, patched, formula))
            return false;
        replaced[s->part] = std::move(patched);
    }
    std::string workbook = pkg.workbook_xml, rels, types;
    const size_t slash = pkg.workbook.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : pkg.workbook.substr(0, slash + 1);
    const std::string rels_part = dir + "_rels/" + pkg.workbook.substr(slash + 1) + ".rels";
    if (!read_entry(in, rels_part, rels) || !read_entry(in, "[Content_Types].xml", types))
        return false;
    bool book_parts_changed = false;
    if (formula) {
        for (const auto& r : pkg.workbook_rels)
            if (ends_with(r.type, "/calcChain")) {
                dropped.push_back(r.target);
                erase_element_with(rels, "Id=\"" + r.id + "\"");
                erase_element_with(types, "PartName=\"/" + r.target + "\"");
                book_parts_changed = true;
            }
    }
    // Sheet numbers are read up to the largest int; the new ones count on
    // past it.
    int64_t next_sheet_id = 0;
    int next_file = 1;
    for (const auto& e : pkg.sheets) next_sheet_id = std::max<int64_t>(next_sheet_id, e.sheet_id);
    std::string sheet_entries;
    for (const auto& s : book.sheets) {
        if (!s->part.empty()) continue;
        std::string part;
        do {
            part = dir + "worksheets/sheet" + std::to_string(next_file++) + ".xml";
        } while (zip_name_locate(in, part.c_str(), 0) >= 0);
        const std::string id = "rIdXl" + std::to_string(next_file);
        const std::string k = std::to_string(++next_sheet_id);
        // Each entry declares the relationship namespace itself: workbooks
        // bind it at the root or on every sheet element.
        sheet_entries += "<sheet xmlns:r=\"" + std::string(REL_NS) + "\" name=\"";
        escape_into(sheet_entries, s->name, true);
        sheet_entries += "\" sheetId=\"" + k + "\" r:id=\"" + id + "\"/>";
        insert_before_root_end(rels, "<Relationship Id=\"" + id + "\" Type=\"" + REL_NS +
                                         "/worksheet\" Target=\"/" + part + "\"/>");
        insert_before_root_end(types, "<Override PartName=\"/" + part + "\" ContentType=\"" +
                                          WORKSHEET_TYPE + "\"/>");
        added.push_back({part, sheet_xml(*s)});
        book_parts_changed = true;
    }
    if (!sheet_entries.empty()) {
        if (workbook.find("</sheets>") == std::string::npos) return false;
        workbook.insert(workbook.find("</sheets>"), sheet_entries);
        replaced[pkg.workbook] = workbook;
    }
    if (book_parts_changed) {
        replaced[rels_part] = rels;
        replaced["[Content_Types].xml"] = types;
    }

    zip_t* out = zip_open(temp, ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!out) return false;
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(in, 0);
    for (zip_int64_t i = 0; ok && i < n; ++i) {
        const char* name = zip_get_name(in, zip_uint64_t(i), 0);
        if (!name) {
            ok = false;
            break;
        }
        if (std::find(dropped.begin(), dropped.end(), name) != dropped.end()) continue;
        const auto r = replaced.find(name);
        if (r != replaced.end()) {
            ok = add_buffer(out, r->first, r->second);
            continue;
        }
        zip_source_t* src = zip_source_zip(out, in, zip_uint64_t(i), ZIP_FL_COMPRESSED, 0, -1);
        if (!src || zip_file_add(out, name, src, 0) < 0) {
            if (src) zip_source_free(src);
            ok = false;
        }
    }
    for (const NewPart& part : added) ok = ok && add_buffer(out, part.name, part.data);
    if (!ok) {
        zip_discard(out);
        return false;
    }
    return close_archive(out);
}

} // namespace

bool save_xlsx(const XlBook& book, const char* path) {
    const SaveJob job{&book, path};
    return replace_file(path, book.source.empty() ? write_new : write_edited, &job);
}

} // namespace xlbook

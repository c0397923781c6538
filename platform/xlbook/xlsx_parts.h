// The parts of an XML book's package that both the reader and the writer
// look at.
#pragma once

#include <expat.h>
#include <zip.h>

#include <string>
#include <string_view>
#include <vector>

namespace xlbook {

struct Relationship {
    std::string id, type, target; // target resolved to a package path
};

struct SheetEntry {
    std::string name, rel_id;
    int sheet_id;
    std::string part;
};

struct Package {
    std::string workbook; // "xl/workbook.xml"
    std::string workbook_xml;
    std::vector<Relationship> workbook_rels;
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

// The most bytes one part of a package may hold once uncompressed: the XML
// parser takes a part in one call, whose length is an int.
constexpr size_t MAX_PART_BYTES = size_t(1) << 30;

// An element's or attribute's name as the parser hands it over: its
// namespace, local name and prefix, each empty when it has none.
struct XmlName {
    std::string_view uri, local, prefix;
};
XmlName split_name(const char* name);
// True when the element is local in SpreadsheetML's namespace, or in that
// of package relationships.
bool sheet_element(const char* name, const char* local);
// The local name of a SpreadsheetML element, empty for any other.
std::string_view sheet_local(const char* name);
bool package_element(const char* name, const char* local);
// The value of an attribute without a namespace, or of one in the namespace
// of relationship ids (r:id); null when the element has none.
const char* attribute(const char** atts, const char* name);
const char* relationship_attribute(const char** atts, const char* local);
bool ends_with(const std::string& s, const char* tail);
// A whole decimal number from 0 to limit, with nothing else in the text.
bool parse_count(const char* text, int limit, int& out);
// A row number of a sheet part (from 1) as a 0-based row; false when it is
// not a number or lies outside the sheet.
bool parse_row(const char* text, int& row);
// A relative cell reference such as "B2" as a 0-based row and column;
// false when it is not one or lies outside the sheet.
bool parse_ref(const char* ref, int& row, int& col);
// The entry's bytes, read as far as its data goes and refused when they
// pass MAX_PART_BYTES, whatever size the archive's directory states.
bool read_entry(zip_t* z, const std::string& name, std::string& out);
bool read_package(zip_t* z, Package& pkg);
// Parses text with the handlers; *keep holds the parser during the parse so
// that handlers can ask it for byte offsets.
bool parse_xml(const std::string& text, void* user, XML_StartElementHandler start,
               XML_EndElementHandler end, XML_CharacterDataHandler chars, XML_Parser* keep);

} // namespace xlbook

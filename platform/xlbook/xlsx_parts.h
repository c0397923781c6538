// The parts of an XML book's package that both the reader and the writer
// look at.
#pragma once

#include <expat.h>
#include <zip.h>

#include <string>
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

const char* local_name(const char* name);
const char* attribute(const char** atts, const char* name);
bool ends_with(const std::string& s, const char* tail);
bool read_entry(zip_t* z, const std::string& name, std::string& out);
bool read_package(zip_t* z, Package& pkg);
// Parses text with the handlers; *keep holds the parser during the parse so
// that handlers can ask it for byte offsets.
bool parse_xml(const std::string& text, void* user, XML_StartElementHandler start,
               XML_EndElementHandler end, XML_CharacterDataHandler chars, XML_Parser* keep);

} // namespace xlbook

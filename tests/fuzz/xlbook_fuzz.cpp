// The workbook layer over any bytes. The first byte chooses the input's kind:
//   0  the rest is an .xls file;
//   1  the rest is an .xlsx package as it stands;
//   2  the rest is the text of an .xlsx package's parts, separated by lines
//      "@@": the sheet, the shared strings, the styles and the workbook
//      (a missing part takes a plain default), zipped here, so that damage
//      to the XML reaches the parsers rather than the zip checks.
// A book that loads is read cell by cell as the import previews read it,
// then written (a number, a text and a new sheet), saved and loaded again: a
// save that succeeds must give a book that loads, with the written cells in
// it.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book_cells.h"
#include "xlbook.h"

namespace {

const char* const default_parts[] = {
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetData/></worksheet>",
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>",
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>",
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
};

const char* const part_names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                  "xl/styles.xml", "xl/workbook.xml"};

constexpr const char* content_types =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>";
constexpr const char* root_rels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
constexpr const char* book_rels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/></Relationships>";

bool add(zip_t* z, const char* name, const std::string& data) {
    // The archive copies nothing: each buffer lives until zip_close.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!src) return false;
    if (zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(src);
        return false;
    }
    return true;
}

// Writes the parts in the text as a package at path.
bool write_package(const std::string& path, const uint8_t* data, size_t size) {
    std::vector<std::string> parts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (parts.size() < 4) {
        const size_t at = text.find("\n@@\n", from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 4;
    }
    while (parts.size() < 4) parts.push_back(default_parts[parts.size()]);
    const std::string fixed[] = {content_types, root_rels, book_rels};
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    bool ok = add(z, "[Content_Types].xml", fixed[0]) && add(z, "_rels/.rels", fixed[1]) &&
              add(z, "xl/_rels/workbook.xml.rels", fixed[2]);
    for (size_t i = 0; ok && i < 4; ++i) ok = add(z, part_names[i], parts[i]);
    if (!ok) {
        zip_discard(z);
        return false;
    }
    if (zip_close(z) == 0) return true;
    zip_discard(z);
    return false;
}

// Places around and past each sheet's edges read as empty.
void read_edges(BookHandle* book) {
    for (int s = 0; s < xlBookSheetCountA(book) && s < 8; ++s) {
        SheetHandle* sheet = xlBookGetSheetA(book, s);
        if (!sheet) continue;
        const int rows = xlSheetLastRowA(sheet), cols = xlSheetLastColA(sheet);
        if (rows < 0 || cols < 0 || xlSheetCellTypeA(sheet, rows, cols) != XL_CELLTYPE_EMPTY ||
            xlSheetCellTypeA(sheet, -1, 0) != XL_CELLTYPE_EMPTY ||
            xlSheetReadStrA(sheet, 0, -1, nullptr))
            std::abort();
    }
}

// Writes into a loaded book, saves it beside the input and loads the saved
// file again.
void write_back(BookHandle* book, bool older, const std::string& path) {
    SheetHandle* sheet = xlBookGetSheetA(book, 0);
    if (!sheet) return;
    const int row = xlSheetLastRowA(sheet), col = xlSheetLastColA(sheet);
    const int rows = older ? 65536 : 1048576, cols = older ? 256 : 16384;
    const int wr = row < rows ? row : 0, wc = col < cols ? col : 0;
    if (!xlSheetWriteNumA(sheet, wr, wc, 2.5, nullptr) ||
        !xlSheetWriteStrA(sheet, 0, 0, "a<&>\"b", nullptr))
        std::abort();
    xlBookAddSheetA(book, "Added by the fuzzer", nullptr);
    const std::string saved = path + (older ? ".saved.xls" : ".saved.xlsx");
    if (xlBookSaveA(book, saved.c_str())) {
        BookHandle* again = older ? xlCreateBookA() : xlCreateXMLBookA();
        if (!again || !xlBookLoadA(again, saved.c_str())) std::abort();
        SheetHandle* s = xlBookGetSheetA(again, 0);
        const char* text = s ? xlSheetReadStrA(s, 0, 0, nullptr) : nullptr;
        if (!text || std::strcmp(text, "a<&>\"b") != 0) std::abort();
        if ((wr || wc) && xlSheetReadNumA(s, wr, wc, nullptr) != 2.5) std::abort();
        xlBookReleaseA(again);
    }
    std::remove(saved.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] % 3;
    const bool older = kind == 0;
    const std::string path =
        "/tmp/orvik_xlbook_fuzz_" + std::to_string(getpid()) + (older ? ".xls" : ".xlsx");
    bool written;
    if (kind == 2) {
        written = write_package(path, data + 1, size - 1);
    } else {
        FILE* f = std::fopen(path.c_str(), "wb");
        written = f && std::fwrite(data + 1, 1, size - 1, f) == size - 1;
        if (f) std::fclose(f);
    }
    if (written) {
        BookHandle* book = older ? xlCreateBookA() : xlCreateXMLBookA();
        if (book && xlBookLoadA(book, path.c_str())) {
            read_book_cells(book);
            read_edges(book);
            if (!older || xlBookRewritableA(book)) write_back(book, older, path);
        }
        xlBookReleaseA(book);
    }
    std::remove(path.c_str());
    return 0;
}

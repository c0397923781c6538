// Autoloading. The pre-scan records the procedure headers of a source file;
// a later header of the same name wins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codeword.h"

void prescan_procedures(const char* path, ProcDeclarationList* list);
const ProcDeclaration* find_proc_declaration(const ProcDeclarationList* list, const char* name);
void proc_declarations_free(ProcDeclarationList* list);
// The undefined-reference text of a compilation: entries "name|file(line)?"
// (load the source file named after the symbol), "#libfile|name|file(line)?"
// (the file that defines it is known), "*name|file(line)?" (a request that
// failed, kept for the report) and "@file?" (compile that file next, see
// add_library_file_request). 0, or 1 when the text could not grow (status 2).
int add_undefined_symbol(cpd* cp, const char* name, uint32_t file_id, uint32_t line);
int register_undefined_procedure(cpd* cp, const char* name, uint32_t file_id, uint32_t line);
// A call of a procedure that the file being compiled declares further down,
// without autodelete: kept for the report only ("*name|file(line)?"), so that
// no file is looked for it; the file's own definition drops it.
int register_declared_procedure(cpd* cp, const char* name, uint32_t file_id, uint32_t line);
int add_undefined_reference(cpd* cp, const char* name, const char* library_file, uint32_t file_id,
                            uint32_t line);
int add_unresolved_symbol(cpd* cp, const char* name, const char* referencing);
// The kind under which the library index lists name (0: not listed), with
// its file and structure type name.
int library_symbol_file(cpd* cp, const char* name, char* file_out, char* type_out);
// 1 with the next source request in request, or 0 when nothing is left to
// compile; the names no file defined are then reported as undefined.
int resolve_next_undefined(void* context, cpd* cp, char* request, size_t request_size,
                           uint32_t file_id, uint32_t line);
// The scan of the global table: mode 0 asks whether an undefined symbol is
// waiting, 1 queues those, 4 clears the reference marks, 8 queues every
// undefined procedure, 16 asks whether a library symbol was referenced.
int scan_undefined_globals(cpd* cp, int mode);

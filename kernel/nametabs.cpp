// Least form of the name tables until the tables themselves land.
#include "name_tables.h"

#include <cstring>

const char* intrinsic_name_by_code(int) { return nullptr; }

char* intrinsic_name_copy(int opcode, char* buffer) {
    const char* name = intrinsic_name_by_code(opcode);
    strcpy(buffer, name ? name : "");
    return buffer;
}

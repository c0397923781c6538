// Name tables: intrinsic and operator names with their precedences and
// opcodes, statement keywords, and the names of type codes and opcodes.
#pragma once

// The name of the intrinsic whose code has these low 16 bits, or null.
const char* intrinsic_name_by_code(int opcode);
// Copies the name into buffer (the empty text when there is none); returns buffer.
char* intrinsic_name_copy(int opcode, char* buffer);

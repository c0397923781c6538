// Text lists handed to the engine as one malloc'ed block: n entries of an
// unsigned 64-bit offset into the text area and an unsigned 64-bit size
// (with the NUL), then the NUL-terminated texts in the local 8-bit encoding,
// the whole rounded up to a multiple of 8 bytes. The caller frees it.
#pragma once

#include <QtCore/QStringList>

namespace ovgraphics {

// Builds the block of texts; 0, or -30 when it cannot be allocated (then
// *block is null). *count is written on success only.
int makeStringBlock(const QStringList& texts, void** block, int* count);

// Copies a message for the engine into its buffer of 1024 bytes (at most
// 1023 characters and a NUL); a null buffer takes nothing.
void writeMessage(char* buffer, const QString& message);

} // namespace ovgraphics

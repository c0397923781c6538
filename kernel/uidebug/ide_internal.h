// What the session's source files share: the served workspace's record and
// the bounded copy of a text into a caller's buffer.
#pragma once

#include <cstddef>

#include "uidebug/ide_session.h"
#include "workspace.h"

// The workspace record that the session serves, or null without a session.
WorkspaceInfo_struct* ide_workspace(const IdeSession_struct* session);

// Copies at most n - 1 bytes of text and the terminator into buffer (n > 0).
void ide_copy_text(char* buffer, const char* text, size_t n);

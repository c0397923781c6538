// The parse-scheduling record of one document, shared by all its views: one
// timer, the flags of the current timer period, the last user modification
// and the size limit. Reference-counted by hand, since the record also holds
// the timer whose signal goes to the view that made it.
#pragma once

#include <QtCore/QAtomicInt>
#include <QtCore/QTimer>

class AbstractQsciScintillaPrivate {
  public:
    AbstractQsciScintillaPrivate() { parseTimer.setSingleShot(true); }

    QAtomicInt ref{1};
    QTimer parseTimer;
    bool pendingTextChanged = false;
    bool autocompleteCancelled = false;
    int lastModificationType = 0;
    int parseSizeLimit = 2097152;
};

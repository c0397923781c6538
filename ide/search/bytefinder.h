// Finds one byte string in many texts. Sixteen positions are tried at a
// time by the needle's first and last bytes (SSE2), and only where both fit
// are the bytes between compared; finding is const, so the threads of a
// search share one finder.
#pragma once

#include <QtCore/QByteArray>

class ByteFinder {
  public:
    explicit ByteFinder(const QByteArray& needle) : m_needle(needle) {}

    // The offset of the needle in text at or after from, -1 when none.
    int indexIn(const QByteArray& text, int from = 0) const;

  private:
    QByteArray m_needle;
};

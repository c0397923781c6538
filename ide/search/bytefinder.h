// Finds one byte string in many texts. Sixteen positions are tried at a
// time by the needle's first and last bytes (SSE2), and only where both fit
// are the bytes between compared; finding is const, so the threads of a
// search share one finder. A caseless finder takes the ASCII letters of
// either case as the same, and no other bytes.
#pragma once

#include <QtCore/QByteArray>

class ByteFinder {
  public:
    explicit ByteFinder(const QByteArray& needle, bool caseless = false);

    // The offset of the needle in text at or after from, -1 when none.
    int indexIn(const QByteArray& text, int from = 0) const;

  private:
    // The needle, lower-cased when caseless.
    QByteArray m_needle;
    bool m_caseless;
};

// Whether every byte is below 0x80.
bool asciiOnly(const QByteArray& text);
// The line feeds in [from, to).
int countLineFeeds(const char* from, const char* to);
// The offset of the start of the line that holds the byte at `at`: just
// after the last line feed before it, or 0.
int lineStartAt(const char* bytes, int at);

class QString;

// A byte string that every match of the expression holds within one line,
// taken from its pattern, for a ByteFinder to look for before the
// expression runs; empty when the pattern gives none or uses anything this
// reading does not follow (alternation at the top, lookaround, inline
// options, back references, \Q...\E, escapes of code points). Only
// printable ASCII characters are taken, so that the string's bytes are
// those characters in any ASCII-based encoding. Of the strings found
// (maximal runs of required characters) the one likeliest to be rare in
// source text is given; `caseless` (the expression ignores case) judges a
// letter by both its cases.
QByteArray requiredLiteral(const QString& pattern, bool caseless);

// Finds one byte string in many texts: the needle's skip table is built
// once (Boyer-Moore-Horspool), and finding is const, so the threads of a
// search share one finder.
#pragma once

#include <QtCore/QByteArray>

#include <functional>
#include <memory>

class ByteFinder {
  public:
    explicit ByteFinder(const QByteArray& needle);
    ByteFinder(const ByteFinder&) = delete;
    ByteFinder& operator=(const ByteFinder&) = delete;

    // The offset of the needle in text at or after from, -1 when none.
    int indexIn(const QByteArray& text, int from = 0) const;

  private:
    QByteArray m_needle;
    std::unique_ptr<std::boyer_moore_horspool_searcher<const char*>> m_searcher;
};

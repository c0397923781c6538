#include "search/bytefinder.h"

ByteFinder::ByteFinder(const QByteArray& needle)
    : m_needle(needle),
      m_searcher(std::make_unique<std::boyer_moore_horspool_searcher<const char*>>(
          m_needle.constData(), m_needle.constData() + m_needle.size())) {}

int ByteFinder::indexIn(const QByteArray& text, int from) const {
    if (from < 0 || from > text.size()) return -1;
    const char* end = text.constData() + text.size();
    const char* at = (*m_searcher)(text.constData() + from, end).first;
    return at == end && !m_needle.isEmpty() ? -1 : int(at - text.constData());
}

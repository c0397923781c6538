/*
 * Builds contour polylines from segments that arrive in no particular order. initStrips sets the
 * number of levels and must come first, since segments of a level outside that range are dropped.
 * conrec_sort then looks up both ends of a segment among the sequences of its level and grows,
 * joins or closes them. The object owns all linked sequences and their points until freeStrips or
 * the destructor.
 */
#include "charts/conrecsort.h"

ConrecSort::~ConrecSort() {
    freeStrips();
}

void ConrecSort::initStrips(int levels) {
    freeStrips();
    m_strips.assign(std::size_t(std::max(levels, 0)), nullptr);
}

void ConrecSort::freeStrips() {
    for (Seq_s* head : m_strips)
        while (head) {
            // The successor is read first because the record holding it is about to be deleted.
            Seq_s* next = head->next;
            freeStripSequence(head);
            head = next;
        }
    m_strips.clear();
    m_count = 0;
}

ConrecSort::Seq_s* ConrecSort::strips(int level) const {
    return level >= 0 && std::size_t(level) < m_strips.size() ? m_strips[std::size_t(level)]
                                                              : nullptr;
}

// The sequence is not freed: once unlinked it is out of reach of freeStrips, and whoever removed
// it has to free it.
ConrecSort::Seq_s* ConrecSort::removeStripSequence(int level, Seq_s* s) {
    Seq_s* next = s->next;
    if (s->prev)
        s->prev->next = s->next;
    else
        m_strips[std::size_t(level)] = s->next;
    if (s->next) s->next->prev = s->prev;
    s->next = s->prev = nullptr;
    --m_count;
    return next;
}

void ConrecSort::reverseStripSequence(Seq_s* s) {
    for (Point_s* node = s->first; node;) {
        Point_s* next = node->next;
        // Swapping the links turns each node around, so the way onward has to be saved beforehand.
        // The place of the sequence in its level's list stays the same.
        std::swap(node->next, node->prev);
        node = next;
    }
    std::swap(s->first, s->last);
}

void ConrecSort::freeStripSequence(Seq_s* s) {
    for (Point_s* node = s->first; node;) {
        Point_s* next = node->next;
        delete node;
        node = next;
    }
    delete s;
}

void ConrecSort::append(int level, Seq_s* head, Seq_s* tail) {
    head->last->next = tail->first;
    tail->first->prev = head->last;
    head->last = tail->last;
    // The points now belong to head. The emptied tail gives up its record alone, and the count
    // drops by one when it is unlinked.
    tail->first = tail->last = nullptr;
    removeStripSequence(level, tail);
    delete tail;
}

void ConrecSort::conrec_sort(QPointF p1, QPointF p2, int level) {
    if (level < 0 || std::size_t(level) >= m_strips.size()) return;
    // A segment of no length (a grid point exactly on the level, met by a
    // triangle) draws nothing; joined, it would close a sequence of one
    // point and split the line passing there.
    if (p1 == p2) return;
    Seq_s* s1 = nullptr;
    Seq_s* s2 = nullptr;
    bool firstOf1 = false, firstOf2 = false;
    // Each end keeps the first sequence it matches, and the search stops once both are found. They
    // may be the same sequence.
    for (Seq_s* s = m_strips[std::size_t(level)]; s && !(s1 && s2); s = s->next) {
        if (!s1) {
            if (p1 == s->first->p) {
                s1 = s;
                firstOf1 = true;
            } else if (p1 == s->last->p) {
                s1 = s;
            }
        }
        if (!s2) {
            if (p2 == s->first->p) {
                s2 = s;
                firstOf2 = true;
            } else if (p2 == s->last->p) {
                s2 = s;
            }
        }
    }

    auto addPoint = [](Seq_s* s, QPointF p, bool atFront) {
        auto* node = new Point_s;
        node->p = p;
        if (atFront) {
            node->next = s->first;
            s->first->prev = node;
            s->first = node;
        } else {
            node->prev = s->last;
            s->last->next = node;
            s->last = node;
        }
    };

    if (!s1 && !s2) {
        auto* a = new Point_s;
        auto* b = new Point_s;
        a->p = p1;
        b->p = p2;
        a->next = b;
        b->prev = a;
        auto* s = new Seq_s;
        s->first = a;
        s->last = b;
        Seq_s*& head = m_strips[std::size_t(level)];
        s->next = head;
        if (head) head->prev = s;
        head = s;
        ++m_count;
        return;
    }
    if (s1 && !s2) {
        addPoint(s1, p2, firstOf1);
        return;
    }
    if (s2 && !s1) {
        addPoint(s2, p1, firstOf2);
        return;
    }
    // Both ends lie on one sequence, so the segment completes a ring. No point is added; the flag
    // stands for the closing edge.
    if (s1 == s2) {
        s1->closed = true;
        return;
    }
    // Joining needs p1 and p2 to become neighbours, as the link between them is the segment
    // itself. If s1 is A..p1 and s2 is p2..B, appending gives A..p1 p2..B. If both match at the
    // front, s1 = p1..A is first reversed to A..p1. If both match at the back, reversing s1 lets
    // it follow s2.
    if (!firstOf1 && firstOf2) {
        append(level, s1, s2);
    } else if (firstOf1 && firstOf2) {
        reverseStripSequence(s1);
        append(level, s1, s2);
    } else if (firstOf1 && !firstOf2) {
        append(level, s2, s1);
    } else {
        reverseStripSequence(s1);
        append(level, s2, s1);
    }
}

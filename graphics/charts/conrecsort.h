// Joins the short segments that contour tracing produces into polylines:
// per level, a doubly linked list of point sequences (the newest first); a
// segment extends a sequence at a matching end, joins two sequences, closes
// one, or starts a new one. Points match in Qt's fuzzy sense.
#pragma once

#include <QtCore/QPointF>

#include <vector>

class ConrecSort {
  public:
    struct Point_s {
        Point_s* next = nullptr;
        Point_s* prev = nullptr;
        QPointF p;
    };
    struct Seq_s {
        Seq_s* next = nullptr;
        Seq_s* prev = nullptr;
        Point_s* first = nullptr;
        Point_s* last = nullptr;
        bool closed = false;
    };

    ConrecSort() = default;
    ConrecSort(const ConrecSort&) = delete;
    ConrecSort& operator=(const ConrecSort&) = delete;
    virtual ~ConrecSort();

    void conrec_sort(QPointF p1, QPointF p2, int level);
    void initStrips(int levels);
    void freeStrips();
    // Unlinks the sequence from its level's list; returns the one after it.
    Seq_s* removeStripSequence(int level, Seq_s* sequence);
    static void reverseStripSequence(Seq_s* sequence);
    static void freeStripSequence(Seq_s* sequence);

    // The first sequence of a level, or null.
    Seq_s* strips(int level) const;
    int stripCount() const { return m_count; }
    int levelCount() const { return int(m_strips.size()); }

  private:
    // Links the points of `tail` after those of `head`; `tail` is unlinked
    // and its record freed.
    void append(int level, Seq_s* head, Seq_s* tail);

    std::vector<Seq_s*> m_strips;
    int m_count = 0;
};

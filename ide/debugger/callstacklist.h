// The frames of the paused program, innermost first, built from the
// engine's call-stack snapshot (which the list owns and frees), and the
// Call Stack tree that lists them.
#pragma once

#include <QtCore/QList>

#include "debugger/stackframe.h"

class QTreeWidget;
struct CallStackSnapshot;

class CallStackList {
  public:
    CallStackList() = default;
    ~CallStackList();
    CallStackList(const CallStackList&) = delete;
    CallStackList& operator=(const CallStackList&) = delete;

    void setTree(QTreeWidget* tree) { m_tree = tree; }

    bool isEmpty() const { return m_frames.isEmpty(); }
    int count() const { return m_frames.size(); }
    // A default frame when there is none at the current index.
    StackFrame currentFrame() const;
    StackFrame setCurrentFrame(int index);
    StackFrame frameAt(int index) const { return m_frames.at(index); }
    int currentIndex() const { return m_current; }
    bool isCurrentOutermost() const { return m_current == m_frames.size() - 1; }
    CallStackSnapshot* snapshot() const { return m_snapshot; }

    // Takes over the snapshot and lists its frames from the innermost out.
    void load(CallStackSnapshot* snapshot);
    // A new snapshot of the session's run, listed in the tree.
    void reload();
    void clear();

  private:
    QList<StackFrame> m_frames;
    CallStackSnapshot* m_snapshot = nullptr;
    int m_current = 0;
    QTreeWidget* m_tree = nullptr;
};

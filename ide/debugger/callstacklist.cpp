// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "call_stack.h"
#include "uidebug/ide_session.h"

#include "debugger/callstacklist.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include "engine/commandaction.h"

CallStackList::~CallStackList() {
    ide_session_callstack_free(m_snapshot);
}

StackFrame CallStackList::currentFrame() const {
    if (m_current < 0 || m_current >= m_frames.size()) return StackFrame();
    return m_frames.at(m_current);
}

// The index is stored unchecked; one out of range makes currentFrame return a default frame.
StackFrame CallStackList::setCurrentFrame(int index) {
    m_current = index;
    return currentFrame();
}

// Expects an emptied list, as reload leaves it, because frames are appended and the old pointer is
// overwritten. The snapshot is read backwards: with 3 frames, entry 2 becomes list index 0, and
// each StackFrame is also given its snapshot index.
void CallStackList::load(CallStackSnapshot* snapshot) {
    m_snapshot = snapshot;
    if (!snapshot) return;
    for (int i = snapshot->frame_count - 1; i >= 0; --i)
        m_frames.append(StackFrame(&snapshot->frames[i], i));
    m_current = 0;
}

void CallStackList::clear() {
    ide_session_callstack_free(m_snapshot);
    m_snapshot = nullptr;
    m_frames.clear();
    m_current = 0;
    if (m_tree) m_tree->clear();
}

void CallStackList::reload() {
    clear();
    load(ide_session_callstack_snapshot(CommandAction::instance()->ideSession()));
    if (!m_tree) return;
    for (int i = 0; i < m_frames.size(); ++i) {
        const StackFrame& frame = m_frames.at(i);
        // Constructing the item with the tree as parent appends it, so tree rows match the indexes
        // in m_frames.
        auto* item = new QTreeWidgetItem(m_tree);
        const QStringList texts{QString::number(i), frame.functionText(),
                                QFileInfo(frame.file).fileName(), QString::number(frame.line)};
        for (int c = 0; c < texts.size(); ++c) {
            item->setText(c, texts.at(c));
            // The file column shows the bare file name, so its tooltip gives the full path.
            item->setToolTip(c, c == 2 ? frame.file : texts.at(c));
        }
    }
    if (m_frames.isEmpty()) return;
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    // Columns must be fitted first, as their widths enter the sum below: a 600 wide tree with 30,
    // 120 and 50 taken leaves 400 for the function column.
    for (int c = 0; c < 4; ++c) m_tree->resizeColumnToContents(c);
    const int rest =
        m_tree->width() - m_tree->columnWidth(0) - m_tree->columnWidth(2) - m_tree->columnWidth(3);
    // The left-over width, never less than the texts need.
    m_tree->setColumnWidth(1, qMax(rest, m_tree->columnWidth(1)));
}

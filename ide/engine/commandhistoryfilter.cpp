/*
 * Each new text goes through onTextChanged, which filters the tree given by setTree and then emits
 * filterChanged. Escape, and Enter with a match, end in clearFilter, so neither leaves the tree
 * filtered; Enter first makes the first shown entry current and moves the focus to it. The text is
 * compared with the whole command in the entry's data role, not with the label the tree shows.
 */
#include "engine/commandhistoryfilter.h"
#include "common/treefilter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QTreeWidget>

namespace {
// The role that holds an entry's whole command.
constexpr int kCommandRole = Qt::UserRole + 1;
} // namespace

CommandHistoryFilter::CommandHistoryFilter(QWidget* parent) : QLineEdit(parent) {
    // The native text of Control alone ("Ctrl+"), so that the hint reads
    // as the shortcut that focuses the field.
    const QString control = QKeySequence(int(Qt::CTRL)).toString(QKeySequence::NativeText);
    setPlaceholderText(tr("Type to filter history (%1K)").arg(control));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &CommandHistoryFilter::onTextChanged);
}

void CommandHistoryFilter::onTextChanged(const QString& text) {
    if (text == m_lastFilter) return;
    m_lastFilter = text;
    applyFilter(text);
    emit filterChanged(text);
}

void CommandHistoryFilter::clearFilter() {
    // clear() reports a change only when the field held text; the call after it shows all entries
    // again even when the field was already empty.
    clear();
    applyFilter(QString());
}

void CommandHistoryFilter::setFocusFromShortcut() {
    selectAll();
    setFocus(Qt::ShortcutFocusReason);
}

bool CommandHistoryFilter::matches(const QTreeWidgetItem* item, const QString& text) {
    return item->data(0, kCommandRole).toString().contains(text, Qt::CaseInsensitive);
}

void CommandHistoryFilter::applyFilter(const QString& text) {
    filterTreeGroups(m_tree, text, &CommandHistoryFilter::matches);
}

void CommandHistoryFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clearFilter();
        clearFocus();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !text().isEmpty()) {
        // The entry must be found before clearFilter brings the hidden ones back.
        if (QTreeWidgetItem* entry = firstShownTreeEntry(m_tree)) {
            m_tree->setCurrentItem(entry);
            m_tree->setFocus(Qt::OtherFocusReason);
            clearFilter();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

#include "data/symboltreefilter.h"
#include "common/treefilter.h"
#include "common/idehelpers.h"
#include "data/symboltreewidget.h"

#include <QtGui/QKeyEvent>

SymbolTreeFilter::SymbolTreeFilter(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(
        tr("Type to filter symbols (%1K)").arg(keyCodeText(Qt::CTRL, QKeySequence::NativeText)));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &SymbolTreeFilter::onTextChanged);
}

void SymbolTreeFilter::setFocusFromShortcut() {
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void SymbolTreeFilter::onTextChanged(const QString& text) {
    if (text == m_lastText) return;
    m_lastText = text;
    applyFilter(text);
    emit filterChanged(text);
}

void SymbolTreeFilter::clearFilter() {
    clear();
    applyFilter(QString());
}

void SymbolTreeFilter::applyFilter(const QString& text) {
    filterTreeGroups(m_tree, text, [](const QTreeWidgetItem* item, const QString& t) {
        return item->text(0).contains(t, Qt::CaseInsensitive);
    });
}

void SymbolTreeFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clearFilter();
        clearFocus();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !text().isEmpty()) {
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

#include "data/symboltreefilter.h"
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
    if (!m_tree) return;
    const QString t = text.trimmed();
    m_tree->setUpdatesEnabled(false);
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_tree->topLevelItem(g);
        if (group->childCount() == 0) {
            group->setHidden(true);
            continue;
        }
        bool anyShown = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* child = group->child(i);
            const bool shown = t.isEmpty() || child->text(0).contains(t, Qt::CaseInsensitive);
            child->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        group->setHidden(!anyShown);
        if (anyShown && !t.isEmpty()) group->setExpanded(true);
    }
    m_tree->setUpdatesEnabled(true);
}

void SymbolTreeFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clearFilter();
        clearFocus();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !text().isEmpty() &&
        m_tree) {
        for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = m_tree->topLevelItem(g);
            if (group->isHidden()) continue;
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem* child = group->child(i);
                if (child->isHidden()) continue;
                m_tree->setCurrentItem(child);
                m_tree->setFocus(Qt::OtherFocusReason);
                clearFilter();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

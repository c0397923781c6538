/*
 * Answers for column 0 from plain members while m_lazy is set, and from the base class afterwards.
 * data() builds what is asked for, setData() makes the one-way change to stored values, and text()
 * keeps the HTML it has built for later calls.
 */
#include "search/searchmatchitem.h"

#include "search/sourcesearchthread.h"

QStringList SearchMatchData::strings() const {
    return QStringList{QString::number(line),           QString::number(lineCharOffset),
                       QString::number(lineByteOffset), QString::number(upByteOffset),
                       QString::number(column),         QString::number(length)};
}

SearchMatchItem::SearchMatchItem(const QString& shown, int shownColumn, const QString& matched,
                                 const SearchMatchData& data)
    : QTreeWidgetItem(UserType + 1), m_shown(shown), m_shownColumn(shownColumn), m_matched(matched),
      m_data(data) {}

QVariant SearchMatchItem::data(int column, int role) const {
    if (m_lazy && column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text();
        case Qt::UserRole:
            return m_data.strings();
        case MatchedTextRole:
            return m_matched;
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void SearchMatchItem::setData(int column, int role, const QVariant& value) {
    // The check state is not among these roles, so ticking a match leaves it lazy.
    if (m_lazy && column == 0 &&
        (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole ||
         role == MatchedTextRole)) {
        // From now on the item holds its values itself.
        QTreeWidgetItem::setData(0, Qt::DisplayRole, text());
        // The three values are stored before the members are cleared, since text() and m_matched
        // are their source.
        QTreeWidgetItem::setData(0, Qt::UserRole, m_data.strings());
        QTreeWidgetItem::setData(0, MatchedTextRole, m_matched);
        m_lazy = false;
        m_shown.clear();
        m_matched.clear();
        m_html.clear();
    }
    QTreeWidgetItem::setData(column, role, value);
}

QTreeWidgetItem* SearchMatchItem::clone() const {
    return new SearchMatchItem(*this);
}

const QString& SearchMatchItem::text() const {
    if (m_html.isNull())
        m_html = (QString::number(m_data.line + 1) + QLatin1String(": ") +
                  highlightedLineHtml(m_shown, m_shownColumn, m_data.length))
                     .trimmed();
    return m_html;
}

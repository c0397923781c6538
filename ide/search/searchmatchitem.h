// A match of a search in files: where it lies (SearchMatchData) and its item
// in the result tree (SearchMatchItem).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidgetItem>

// Where a match lies: its line (0-based), the line's offset in characters
// and in bytes, the byte offset of the line five lines up, and the match's
// column and length in characters. A match item's user data gives them as
// six strings in this order.
struct SearchMatchData {
    int line = 0;
    int lineCharOffset = 0;
    int lineByteOffset = 0;
    int upByteOffset = 0;
    int column = 0;
    int length = 0;
    QStringList strings() const;
};

// A match item of the result tree. Its text (the line number and the line's
// HTML), its user data (the match data as six strings) and its matched text
// are made when first asked for, on the thread that shows them: a search of
// many matches makes them for the items that are shown only, and the worker
// keeps the match data as numbers. Once one of these roles is set, the item
// holds all three as a plain item does.
class SearchMatchItem : public QTreeWidgetItem {
  public:
    // shown: the line as shown (cut around the match when long), with the
    // match at shownColumn; matched: the text matched.
    SearchMatchItem(const QString& shown, int shownColumn, const QString& matched,
                    const SearchMatchData& data);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    QTreeWidgetItem* clone() const override;

  private:
    SearchMatchItem(const SearchMatchItem& other) = default;
    const QString& text() const;

    bool m_lazy = true;
    QString m_shown;
    int m_shownColumn;
    QString m_matched;
    SearchMatchData m_data;
    mutable QString m_html;
};

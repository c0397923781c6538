// The entries of a page's error view: one HTML fragment for each engine
// record, as the page renders it. The model only keeps the fragments; the
// view's delegate lays an entry out when the entry is drawn, so that a flush
// of many records costs one insertion and no HTML parsing.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

class ErrorListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit ErrorListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::DisplayRole: the entry's HTML.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The entries in one insertion; empty fragments are left out.
    void appendEntries(const QStringList& entries);
    void clear();

    QString entryHtml(int row) const;
    // The entry as the text a reader of its laid-out document sees
    // (non-breaking spaces as spaces, one line per paragraph).
    QString entryText(int row) const;
    // Every entry's text, one after the other, each ending with a line break.
    QString plainText() const;

  private:
    QStringList m_entries;
};

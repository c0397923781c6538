// The marks of every file, one row per mark, for a tree view: file name and
// line (shown from 1). Every structural change is announced as a model
// reset; the list is sorted after every addition and replacement.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QList>

#include <algorithm>
#include <memory>

// T supplies the behaviour: data() for the cells, sameMark() for identity, operator< for the order
// and isEditable() as a guard on changes. Callers get copies of marks, never pointers into the
// list.
template <class T> class MarginModel : public QAbstractItemModel {
  public:
    explicit MarginModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}
    ~MarginModel() override { qDeleteAll(m_marks); }

    QModelIndex index(int row, int column, const QModelIndex& = QModelIndex()) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_marks.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.row() < 0 || index.row() >= m_marks.size()) return QVariant();
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
        return m_marks.at(index.row())->data(index.column(), role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.row() < 0 || index.row() >= m_marks.size()) return false;
        T* mark = m_marks.at(index.row());
        if (!mark->isEditable()) return false;
        if (index.column() == 0)
            mark->file = value.toString();
        else
            mark->line = value.toInt();
        emit dataChanged(index, index, {});
        return true;
    }

    QVariant headerData(int section, Qt::Orientation, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        return section == 0 ? QStringLiteral("File") : QStringLiteral("Line");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractItemModel::flags(index) | Qt::ItemNeverHasChildren;
    }

    // A row out of range gives a default T, which for a Bookmark has line -1 and is not valid.
    T item(int row) const { return row >= 0 && row < m_marks.size() ? *m_marks.at(row) : T(); }

    // A linear search by sameMark(); the column only selects which cell of the found row is
    // returned, and an invalid index means that the mark is absent.
    QModelIndex indexOf(const T& mark, int column) const {
        for (int row = 0; row < m_marks.size(); ++row)
            if (m_marks.at(row)->sameMark(mark)) return index(row, column);
        return QModelIndex();
    }

    // An empty file name stands for all files here and in replaceMarks().
    QList<T> marks(const QString& file) const {
        QList<T> result;
        for (const T* mark : m_marks)
            if (file.isEmpty() || mark->file == file) result.append(*mark);
        return result;
    }

    // Swaps the marks of one file for the given ones, which are added without a check for
    // duplicates.
    void replaceMarks(const QList<T>& marks, const QString& file) {
        beginResetModel();
        // Runs from the end because takeAt() moves the later rows down by one; a forward loop
        // would skip the row after each removal.
        for (int row = m_marks.size() - 1; row >= 0; --row) {
            if (file.isEmpty() || m_marks.at(row)->file == file) delete m_marks.takeAt(row);
        }
        for (const T& mark : marks) m_marks.append(new T(mark));
        sort();
        endResetModel();
    }

    bool addMark(const T& mark) {
        // Tested before the reset begins, so a refused duplicate leaves the views' selection and
        // scroll position alone.
        if (indexOf(mark, 0).isValid()) return false;
        beginResetModel();
        m_marks.append(new T(mark));
        sort();
        endResetModel();
        return true;
    }

    bool removeRow(int row) {
        if (row < 0 || row >= m_marks.size()) return false;
        beginResetModel();
        delete m_marks.takeAt(row);
        endResetModel();
        return true;
    }

    // Finds the mark by value, so it still works after earlier removals have shifted the rows; a
    // second call for the same mark returns false.
    bool removeMark(const T& mark) {
        const QModelIndex found = indexOf(mark, 1);
        return found.isValid() && removeRow(found.row());
    }

    // Rows keep their places here; the next addMark() or replaceMarks() sorts them.
    void renameFile(const QString& oldFile, const QString& newFile) {
        beginResetModel();
        for (T* mark : m_marks)
            if (mark->isEditable() && mark->file == oldFile) mark->file = newFile;
        endResetModel();
    }

  private:
    // Reorders the pointers, not the marks, and must run inside a model reset. Marks a:9, B:5, a:2
    // become B:5, a:2, a:9, since Bookmark compares file names case-sensitively.
    void sort() {
        std::stable_sort(m_marks.begin(), m_marks.end(),
                         [](const T* a, const T* b) { return *a < *b; });
    }

    // Owned by the model: a mark taken out of the list must be deleted, and the destructor deletes
    // the rest.
    QList<T*> m_marks;
};

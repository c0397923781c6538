// Keeps one kind of marks (bookmarks or breakpoints) in step between the
// model listed in its tree and the margin markers of the open documents,
// which the editor component moves along with the text.
#pragma once

#include <QtCore/QFileInfo>
#include <QtWidgets/QHeaderView>

#include "common/idehelpers.h"
#include "editor/bookmark.h"
#include "editor/marginmodel.h"
#include "editor/margintree.h"
#include "editor/sourcedocument.h"
#include "engine/commandaction.h"

// The name of a document never saved (untitled1.oss): relative, naming no
// file. Its marks are kept under that name while the document is open and
// follow it to the file it is saved as.
inline bool isUnsavedDocumentName(const QString& file) {
    return !file.isEmpty() && QFileInfo(file).isRelative();
}

template <class T> class MarginManager {
  public:
    explicit MarginManager(int markerNumber)
        : m_tree(new MarginTree), m_model(new MarginModel<T>(m_tree)), markerNumber(markerNumber) {
        m_tree->setIndentation(0);
        m_tree->setAllColumnsShowFocus(true);
        m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_tree->setModel(m_model);
        m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    MarginTree* tree() const { return m_tree; }
    MarginModel<T>* model() const { return m_model; }
    T item(int row) const { return m_model->item(row); }
    QList<T> marks(const QString& file) const { return m_model->marks(file); }
    void loadMarks(const QList<T>& marks) {
        if (!marks.isEmpty()) m_model->replaceMarks(marks, QString());
    }
    bool contains(const T& mark) const { return m_model->indexOf(mark, 1).isValid(); }

    bool toggleMark(SourceDocument* document, int line) {
        if (!document) return false;
        return toggleMark(document, T(document->filePath().toString(), line));
    }

    bool toggleMark(SourceDocument* document, const T& mark) {
        if (!document) return false;
        const QModelIndex found = m_model->indexOf(mark, 1);
        if (found.isValid()) {
            const bool removed = m_model->removeRow(found.row());
            document->markerDelete(mark.line, markerNumber);
            return removed;
        }
        if (document->text(mark.line).trimmed().isEmpty() ||
            nativeFilePath(document->filePath().toString()).isEmpty())
            return false;
        const bool added = m_model->addMark(mark);
        document->markerAdd(mark.line, markerNumber);
        return added;
    }

    bool addMark(SourceDocument* document, int line) {
        if (!document) return false;
        const bool added = m_model->addMark(T(document->filePath().toString(), line));
        if (added) applyMarkers(document, QList<T>());
        return added;
    }

    void renameFile(const QString& oldFile, const QString& newFile) {
        m_model->renameFile(oldFile, newFile);
    }

    int nextMarkLine(SourceDocument* document) const {
        const unsigned mask = 1u << markerNumber;
        const int c = document->currentLine();
        int n = document->markerFindNext(c, mask);
        if (n == c) n = document->markerFindNext(std::min(c + 1, document->lines() - 1), mask);
        if (n < 0) n = document->markerFindNext(0, mask);
        return n;
    }

    int applyMarkers(SourceDocument* document, const QList<T>& marks) {
        document->markerDeleteAll(markerNumber);
        QList<T> placed = marks;
        if (placed.isEmpty()) {
            const QString path = document->filePath().toString();
            const QString file = isUnsavedDocumentName(path)
                                     ? path
                                     : CommandAction::instance()->findSourceFile(path);
            if (file.isEmpty()) return 0;
            placed = m_model->marks(file);
        }
        int count = 0;
        for (const T& mark : placed) {
            if (mark.line < 0) continue;
            document->markerAdd(mark.line, markerNumber);
            ++count;
        }
        return count;
    }

    // Reads the marks back from the markers after edits. A document without
    // a path is refused: replacing the marks of the empty path would drop
    // the marks of every file. Breakpoints keep the pass counts of the marks
    // they came from, matched in line order.
    void syncFromDocument(SourceDocument* document) {
        if (!document) return;
        const QString path = document->filePath().toString();
        if (path.isEmpty()) return;
        const unsigned mask = 1u << markerNumber;
        const QList<T> before = m_model->marks(path);
        QList<T> found;
        for (int line = document->markerFindNext(0, mask); line >= 0;
             line = document->markerFindNext(line + 1, mask)) {
            T mark = found.size() < before.size() ? before.at(found.size()) : T();
            mark.file = path;
            mark.line = line;
            found.append(mark);
        }
        m_model->replaceMarks(found, path);
        applyMarkers(document, found);
    }

    void deleteSelected() {
        QList<T> selected;
        for (const QModelIndex& index : m_tree->selectedIndexes())
            selected.append(m_model->item(index.row()));
        for (const T& mark : selected) m_model->removeMark(mark);
    }

  private:
    MarginTree* m_tree;
    MarginModel<T>* m_model;

  public:
    int markerNumber;
};

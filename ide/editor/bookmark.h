// A line of a source file marked in the editor's margin: a bookmark, or a
// breakpoint with its pass count. Marks are the same when file
// (case-sensitive) and line agree; they sort by file, then line.
#pragma once

#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QVariant>

class Bookmark {
  public:
    Bookmark() = default;
    Bookmark(const QString& file, int line) : file(file), line(line) {}
    virtual ~Bookmark() = default;
    Bookmark(const Bookmark&) = default;
    Bookmark& operator=(const Bookmark&) = default;

    virtual bool isValid() const { return !file.isEmpty() && line >= 0; }
    virtual QVariant data(int column, int role) const {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
        if (column != 0) return line + 1;
        return role == Qt::ToolTipRole ? QVariant(file) : QVariant(QFileInfo(file).fileName());
    }
    virtual bool isEditable() const { return true; }

    bool sameMark(const Bookmark& other) const { return file == other.file && line == other.line; }
    bool operator<(const Bookmark& other) const {
        const int c = file.compare(other.file, Qt::CaseSensitive);
        return c != 0 ? c < 0 : line < other.line;
    }

    QString file;
    int line = -1;
};

class Breakpoint final : public Bookmark {
  public:
    Breakpoint() = default;
    Breakpoint(const QString& file, int line, int cycles = 1)
        : Bookmark(file, line), cycles(cycles) {}
    int cycles = 1;
};

// One place of the editor page's navigation history: a file, the first line
// its view showed and the caret's zero-based line and column.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class SourceNav : public QObject {
    Q_OBJECT

  public:
    SourceNav(const QString& file, int firstVisibleLine, int line, int column,
              QObject* parent = nullptr);

    // The same place: file (exact), line and column; the scroll position
    // does not count.
    virtual bool equals(const SourceNav* other) const;

    QString file;
    int firstVisibleLine = 0;
    int line = 0;
    int column = 0;
};

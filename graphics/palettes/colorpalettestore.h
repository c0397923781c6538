// The colour palettes of a process: the palette directory, set once, and
// the tables of palettes read from it at the first request. The flat
// interface's palette functions use one store for the whole process; tests
// make stores of their own.
//
// Results are 0 or a negated engine error: -27 no (existing) directory,
// -30 no memory for the result, -94 an argument out of range, -472 an
// unknown name.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVector>

#include "palettes/colormap.h"

namespace ovgraphics {

class ColorPaletteStore {
  public:
    static ColorPaletteStore& instance();

    // Only the first call that names an existing directory counts.
    int setPath(const char* path);
    int listCategories(void** list, int* count);
    int listPalettes(const char* category, void** list, int* count, char* message);
    int getPalette(const char* name, int wanted, void** list, int* count, char* message);
    int blend(const void* colours, int count, int wanted, void** list, int* outCount,
              char* message);

  private:
    bool hasPath();
    // Reads the directory once; a call while no directory is set reads
    // nothing and leaves the next call to try again.
    void ensureLoaded();
    void loadColorPalettes(const QString& directory);

    QMutex pathLock_;
    QMutex loadLock_;
    QMutex nameLock_;
    QMutex categoryLock_;
    QString path_;
    bool loaded_ = false;
    // Keyed by lower-case name and category.
    QHash<QString, Colormap> names_;
    QHash<QString, QVector<Colormap>> categories_;
};

} // namespace ovgraphics

// The tables of choices that graph settings offer (colours, line styles,
// symbols, text interpreters, fill patterns, colour maps ...) and the
// conversion of texts to and from the character fields of graph records.
// The property editors and the profile store share them; they stand below
// both.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>

struct GraphTables {
    static const QStringList DEFAULT_COLORS;
    static const QStringList XY_STYLES;
    static const QStringList SCATTER_STYLES;
    static const QStringList BAR_STACKED_OPTIONS;
    static const QStringList XY_SYMBOLS;
    static const QStringList TEXT_INTERPRETERS;
    static const QStringList TEXT_ORIGIN_HORIZONTAL_POSITIONS;
    static const QStringList TEXT_ORIGIN_VERTICAL_POSITIONS;
    static const QStringList AXIS_ENABLE_OPTIONS;
    static const QStringList AXIS_TICS_DISPLAY_OPTIONS;
    static const QStringList SCI_FORMAT_FLAGS;
    static const QStringList FILL_PATTERNS;
    static const QStringList RESERVED_THEMES;
    static const QStringList VIRIDIS_COLOR_MAP;

    // The text as UTF-8, as it goes into a character field of a graph record.
    static QByteArray toEncoding(const QString& text);
    // The UTF-8 text of a character field up to its NUL; null gives "".
    static QString fromEncoding(const char* text);
    // Copies text into a character field of `size` bytes: at most size - 1
    // bytes, cut on a UTF-8 character boundary so that no character reads
    // back half, and always NUL-terminated. Every writer of record texts
    // uses it.
    static void copyToField(char* field, std::size_t size, const QString& text);
    static void copyToField(char* field, std::size_t size, const QByteArray& utf8);
};

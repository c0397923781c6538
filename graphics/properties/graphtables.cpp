/*
 * Holds the texts that graph settings offer as choices and carries record texts between Qt strings
 * and fixed-size character fields. Where a combo box has no item data its row number is the value,
 * so an entry's position in its table is part of its meaning. Both copyToField overloads end in
 * the byte-array one, and fromEncoding reads such fields back. The tables are built during static
 * initialisation, so static initialisers in other source files must not rely on them.
 */
#include "properties/graphtables.h"

#include <cstring>

const QStringList GraphTables::DEFAULT_COLORS = {"#fc8d62", "#8da0cb", "#66c2a5", "#e78ac3",
                                                 "#a6d854"};
// Defaults name rows of this table: 0 is "None" for grid lines, 1 is "Solid Line" for axis lines.
// Inserting a style in the middle shifts the later ones.
const QStringList GraphTables::XY_STYLES = {"None",     "Solid Line",    "Dash Line",
                                            "Dot Line", "Dash Dot Line", "Dash Dot Dot Line"};
const QStringList GraphTables::SCATTER_STYLES = {"Open", "Filled"};
const QStringList GraphTables::BAR_STACKED_OPTIONS = {"Side by Side", "Stacked"};
const QStringList GraphTables::XY_SYMBOLS = {
    "None",           "Ellipse",       "Rectangle",      "Diamond",
    "Triangle",       "Down Triangle", "Up Triangle",    "Left Triangle",
    "Right Triangle", "Cross",         "Diagonal Cross", "Horizontal Line",
    "Vertical Line",  "Star 1",        "Star 2",         "Hexagon"};
const QStringList GraphTables::TEXT_INTERPRETERS = {"HTML", "Plain", "LaTeX"};
const QStringList GraphTables::TEXT_ORIGIN_HORIZONTAL_POSITIONS = {"Left", "Center", "Right"};
const QStringList GraphTables::TEXT_ORIGIN_VERTICAL_POSITIONS = {"Top", "Center", "Bottom"};
const QStringList GraphTables::AXIS_ENABLE_OPTIONS = {"Never", "Default", "Always"};
const QStringList GraphTables::AXIS_TICS_DISPLAY_OPTIONS = {"Outside", "Inside", "Hidden"};
// The third text has no closing parenthesis: it is shown as users know it.
const QStringList GraphTables::SCI_FORMAT_FLAGS = {"e ([-]9.9e[+|-]999)", "E ([-]9.9E[+|-]999)",
                                                   "f ([-]9.9", "g (most concise of 'e' or 'f')",
                                                   "G (most concise of 'E' or 'f')"};
const QStringList GraphTables::FILL_PATTERNS = {
    "No Fill",  "Solid",   "Dense 1",        "Dense 2",        "Dense 3",
    "Dense 4",  "Dense 5", "Dense 6",        "Dense 7",        "Horizontal",
    "Vertical", "Cross",   "B Diag Pattern", "F Diag Pattern", "Diag Cross"};
const QStringList GraphTables::RESERVED_THEMES = {"XY",      "Scatter", "Polar", "Bar",
                                                  "Surface", "Box",     "Area",  "Contour"};
const QStringList GraphTables::VIRIDIS_COLOR_MAP = {"#440154", "#404387", "#29788e",
                                                    "#22a784", "#79d151", "#fde724"};

QByteArray GraphTables::toEncoding(const QString& text) {
    return text.toUtf8();
}

QString GraphTables::fromEncoding(const char* text) {
    if (text == nullptr) return QString();
    return QString::fromUtf8(text);
}

void GraphTables::copyToField(char* field, std::size_t size, const QString& text) {
    copyToField(field, size, toEncoding(text));
}

void GraphTables::copyToField(char* field, std::size_t size, const QByteArray& utf8) {
    // size is unsigned: at 0, the size - 1 below would wrap to a huge limit and the copy would run
    // past the field.
    if (field == nullptr || size == 0) return;
    // A text with an embedded NUL ends there, as its reader would see it.
    std::size_t n = std::strlen(utf8.constData());
    // One byte is kept for the NUL. For "aé" (61 C3 A9) and size 3, n drops from 3 to 2, byte 2 is
    // the continuation A9, the walk stops at C3 and n becomes 1, leaving "a".
    if (n > size - 1) {
        n = size - 1;
        // Step back over continuation bytes (10xxxxxx) to the lead byte of
        // the character that the cut would split, unless it fits whole.
        std::size_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(utf8[int(lead)]) & 0xC0) == 0x80) --lead;
        n = lead;
    }
    std::memcpy(field, utf8.constData(), n);
    // n is at most size - 1, so at least one zero is written. Zeroing the whole rest also wipes
    // the tail of a longer former text.
    std::memset(field + n, 0, size - n);
}

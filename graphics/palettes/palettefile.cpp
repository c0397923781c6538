/*
 * Turns one JSON palette file into a list of Colormap objects, or into an error text and a status.
 * readColorPaletteFile walks the top-level object, readPalette handles one named palette in it,
 * and readColour checks and normalises a single colour. The first error at any depth ends the
 * reading, and the palettes read so far are dropped. The status tells the caller whether the file
 * could not be opened or its content was unusable, which the palette store treats differently.
 */
#include "palettes/palettefile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>

namespace ovgraphics {

namespace {

// Reads one colour text into its stored form: "rgb(r, g, b)" becomes the
// ARGB name "#ffrrggbb"; any other valid colour name stays as written.
bool readColour(const QString& text, QString* stored, QString* error) {
    if (!text.startsWith(QLatin1String("rgb("))) {
        if (!QColor::isValidColor(text)) {
            *error = QStringLiteral("Invalid pattern: '%1'").arg(text);
            return false;
        }
        *stored = text;
        return true;
    }
    // Static, so the pattern is compiled once and not for every colour.
    static const QRegularExpression rgb(
        QStringLiteral("rgb\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch m = rgb.match(text);
    if (!m.hasMatch()) {
        *error = QStringLiteral("RGB: '%1'").arg(text);
        return false;
    }
    int components[3];
    const char* letters[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        components[i] = m.captured(i + 1).toInt(&ok);
        // toInt fails on a number too large for an int, and the range test stops values such as
        // 256. A minus sign already fails the pattern.
        if (!ok || components[i] < 0 || components[i] > 255) {
            *error = QStringLiteral("RGB '%1': '%2' in '%3'")
                         .arg(QLatin1String(letters[i]), m.captured(i + 1), text);
            return false;
        }
    }
    *stored = QColor(components[0], components[1], components[2]).name(QColor::HexArgb);
    // "rgb(255, 0, 16)" is stored as "#ffff0010", with full alpha in front.
    return true;
}

// The key "type" gives the category, and any other key must be a whole number, the colour count
// its array is stored under. On failure the palette may be partly filled, so the caller must
// discard it.
bool readPalette(const QString& key, const QJsonObject& object, Colormap* palette, QString* error) {
    // Trimmed because the store trims the names it is asked for, so a name with outer spaces could
    // not be found.
    palette->setName(key.trimmed());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("type")) {
            if (!it.value().isString()) {
                *error = QStringLiteral("'type' field must be string for '%1'").arg(key);
                return false;
            }
            palette->setCategory(it.value().toString());
            continue;
        }
        bool ok = false;
        const int count = it.key().toInt(&ok, 10);
        if (!ok) {
            *error =
                QStringLiteral("key '%1' must be an integer for colormap '%2'").arg(it.key(), key);
            return false;
        }
        if (!it.value().isArray()) {
            *error = QStringLiteral("value for key '%1' in colormap '%2' must be an array")
                         .arg(it.key(), key);
            return false;
        }
        // QJsonObject already holds a key text only once. This catches different texts for the
        // same number, such as "3" and "03", where the second would replace the first list.
        if (palette->hasList(count)) {
            *error = QStringLiteral("Duplicate key '%1' found in '%2'").arg(it.key(), key);
            return false;
        }
        QStringList colours;
        for (const QJsonValue& element : it.value().toArray()) {
            if (!element.isString()) {
                *error = it.key();
                return false;
            }
            QString stored;
            // readColour has set the error text by the time it returns false.
            if (!readColour(element.toString(), &stored, error)) return false;
            colours.append(stored);
        }
        palette->setList(count, colours);
    }
    return true;
}

} // namespace

// The result list is cleared first and filled only after the whole file has been read, so it is
// empty after any status but Read.
PaletteFileStatus readColorPaletteFile(const QString& path, QList<Colormap>* palettes,
                                       QString* error) {
    palettes->clear();
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("File not found '%1'").arg(path);
        return PaletteFileStatus::Unreadable;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Could not open file: '%1'").arg(path);
        return PaletteFileStatus::Unreadable;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // Valid JSON with an array at the top fails too, and so does an empty file. The error text is
    // then just the file name.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QFileInfo(path).fileName();
        return PaletteFileStatus::Failed;
    }
    const QJsonObject top = document.object();
    // Collected apart from the caller's list, so that a bad palette late in the file leaves no
    // earlier ones behind.
    QList<Colormap> read;
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (!it.value().isObject()) {
            *error = it.key();
            return PaletteFileStatus::Failed;
        }
        Colormap palette;
        if (!readPalette(it.key(), it.value().toObject(), &palette, error))
            return PaletteFileStatus::Failed;
        // A palette without any colour list is accepted. The store lists its name but returns no
        // colours for it.
        read.append(palette);
    }
    *palettes = read;
    return PaletteFileStatus::Read;
}

} // namespace ovgraphics

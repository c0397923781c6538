/*
 * Answers palette requests from tables that are filled from a directory of JSON files when first
 * needed, and blends new colour ranges from given ones. The listing and lookup methods first check
 * that a directory is set, then call ensureLoaded, then read a table under its own lock and pack
 * the texts into one block for the caller. Locks nest in a fixed order: loadLock_ before
 * pathLock_, and loadLock_ before nameLock_ before categoryLock_. New code must keep that order to
 * avoid a deadlock. The directory cannot change once it is set, so a successful check stays true
 * after its lock is released.
 */
#include "palettes/colorpalettestore.h"

#include <QtCore/QDir>
#include <QtCore/QMutexLocker>
#include <QtGui/QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "palettes/palettefile.h"
#include "palettes/stringblock.h"

namespace ovgraphics {

ColorPaletteStore& ColorPaletteStore::instance() {
    static ColorPaletteStore store;
    return store;
}

int ColorPaletteStore::setPath(const char* path) {
    QMutexLocker lock(&pathLock_);
    // Once a directory is set, later calls return 0 without looking at their argument, even if it
    // names no directory.
    if (!path_.isEmpty()) return 0;
    const QString directory = path ? QString::fromLocal8Bit(path) : QString();
    if (!QDir(directory).exists()) return -27;
    // An empty text names the current directory: it exists, but sets nothing.
    path_ = directory;
    return 0;
}

bool ColorPaletteStore::hasPath() {
    QMutexLocker lock(&pathLock_);
    return !path_.isEmpty();
}

void ColorPaletteStore::ensureLoaded() {
    // Held during the whole load, so a second thread waits here until the tables are complete and
    // does not see them half filled.
    QMutexLocker lock(&loadLock_);
    if (loaded_) return;
    QString directory;
    {
        // The path is copied in a scope of its own, so pathLock_ is not held while files are read.
        QMutexLocker pathLock(&pathLock_);
        directory = path_;
    }
    if (directory.isEmpty()) return;
    loadColorPalettes(directory);
    // Set whatever the files contained: a directory with damaged or no palette files is not read
    // again.
    loaded_ = true;
}

void ColorPaletteStore::loadColorPalettes(const QString& directory) {
    QMutexLocker names(&nameLock_);
    QMutexLocker categories(&categoryLock_);
    // Name order, so that which palette wins a name defined twice, and
    // which files precede a damaged one, does not hang on the file system.
    const QFileInfoList files = QDir(directory).entryInfoList(
        {QStringLiteral("*.json")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
        QDir::Name);
    for (const QFileInfo& file : files) {
        QList<Colormap> palettes;
        QString error;
        const PaletteFileStatus status = readColorPaletteFile(file.filePath(), &palettes, &error);
        // An unreadable file is passed over, but a damaged one ends the loading. Palettes from
        // earlier files stay, and the damaged file adds none, since the reader hands over a list
        // only on success.
        if (status == PaletteFileStatus::Unreadable) continue;
        if (status == PaletteFileStatus::Failed) break;
        for (const Colormap& palette : palettes) {
            // insert replaces, so the last definition of a name wins here, while the category list
            // below keeps each one. Names differing only in case count as the same.
            names_.insert(palette.name().toLower(), palette);
            if (!palette.category().isEmpty())
                categories_[palette.category().toLower()].append(palette);
        }
    }
}

int ColorPaletteStore::listCategories(void** list, int* count) {
    if (!hasPath()) return -27;
    ensureLoaded();
    QStringList keys;
    {
        QMutexLocker lock(&categoryLock_);
        keys = categories_.keys();
    }
    // With no categories the call succeeds but leaves list and count untouched, so the caller must
    // have set them beforehand.
    if (keys.isEmpty()) return 0;
    // A QHash has no order of its own, so sorting makes the answer repeatable.
    std::sort(keys.begin(), keys.end());
    return makeStringBlock(keys, list, count);
}

int ColorPaletteStore::listPalettes(const char* category, void** list, int* count, char* message) {
    if (!hasPath()) return -27;
    ensureLoaded();
    const QString key = category ? QString::fromLocal8Bit(category).toLower().trimmed() : QString();
    QStringList result;
    // A null or blank category asks for all palettes. They are sorted by lower-case key but
    // returned with their names as written in the files.
    if (key.isEmpty()) {
        QMutexLocker lock(&nameLock_);
        QStringList keys = names_.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString& k : keys) result.append(names_.value(k).name());
    } else {
        QMutexLocker lock(&categoryLock_);
        const auto it = categories_.constFind(key);
        if (it == categories_.constEnd()) {
            QStringList keys = categories_.keys();
            // The keys are copied, so the lock can go before sorting and composing the message.
            // The iterator must not be used after this.
            lock.unlock();
            std::sort(keys.begin(), keys.end());
            writeMessage(message, keys.isEmpty()
                                      ? QStringLiteral("No palette categories exist.")
                                      : QStringLiteral("Valid palette categories are ['%1']")
                                            .arg(keys.join(QLatin1String("', '"))));
            return -472;
        }
        // Palettes of one category keep the order in which they were loaded.
        for (const Colormap& palette : *it) result.append(palette.name());
    }
    return makeStringBlock(result, list, count);
}

int ColorPaletteStore::getPalette(const char* name, int wanted, void** list, int* count,
                                  char* message) {
    if (!hasPath()) return -27;
    ensureLoaded();
    QString key = name ? QString::fromLocal8Bit(name).toLower().trimmed() : QString();
    key.replace(QLatin1String("_d"), QLatin1String("_r"));
    const bool reversed = key.endsWith(QLatin1String("_r"));
    // For example, "Blues_r" looks up "blues" and gives its colours in reverse.
    if (reversed) key.chop(2);
    Colormap palette;
    {
        QMutexLocker lock(&nameLock_);
        const auto it = names_.constFind(key);
        if (it == names_.constEnd()) return -472;
        // The copy shares the table's record and keeps it alive, so the colours can be read below
        // without the lock.
        palette = *it;
    }
    const QHash<int, QStringList>& lists = palette.lists();
    // A palette with only a category has no colours to give.
    if (lists.isEmpty()) return -472;
    QStringList colours;
    if (lists.contains(wanted)) {
        colours = lists.value(wanted);
    } else {
        const QList<int> counts = lists.keys();
        const int largest = *std::max_element(counts.begin(), counts.end());
        const int smallest = *std::min_element(counts.begin(), counts.end());
        if (wanted > largest) {
            colours = lists.value(largest);
            writeMessage(message,
                         QString::asprintf("Warning: Number of colors requested (%d) exceeds "
                                           "maximum available in palette (%d). The maximum "
                                           "will be returned.",
                                           wanted, largest));
        } else {
            colours = lists.value(smallest);
            writeMessage(message,
                         QString::asprintf("Warning: Number of colors requested (%d) is fewer "
                                           "than minimum available in palette (%d). A "
                                           "truncated minimum will be returned.",
                                           wanted, smallest));
        }
    }
    // With lists for 3 and 5 colours, a request for 2 takes the list of 3 and keeps its first two.
    // A wanted of 0 or less keeps the whole list. Cutting comes before reversing, so a reversed
    // palette yields those same two colours in opposite order.
    if (wanted > 0 && wanted < colours.size()) colours = colours.mid(0, wanted);
    if (reversed) std::reverse(colours.begin(), colours.end());
    return makeStringBlock(colours, list, count);
}

// Spreads the inputs evenly over positions 0 to 255 and interpolates linearly between neighbours.
// Black and white with 3 wanted: the inputs sit at 0 and 255, the middle target is int(0.5 * 255)
// = 127, the fraction is 127/255, and the result is "#7f7f7f".
int ColorPaletteStore::blend(const void* colours, int count, int wanted, void** list, int* outCount,
                             char* message) {
    // Fewer than two inputs leave no span to spread them over.
    if (wanted < 2 || wanted < count || count < 2) return -94;
    ensureLoaded();
    struct Input {
        int position;
        double rgb[3];
    };
    std::vector<Input> inputs(static_cast<size_t>(count));
    const auto* base = static_cast<const char*>(colours);
    // The input starts with 16 bytes per entry, an offset and a size. Offsets count from the end
    // of that table. The size is not read, so each text must end in a NUL.
    const char* texts = base + size_t(count) * 16;
    for (int i = 0; i < count; ++i) {
        // Three inputs land on 0, 127 and 255.
        inputs[size_t(i)].position = int(i * (1.0 / (count - 1)) * 255);
        uint64_t offset = 0;
        // memcpy because the caller's block need not be aligned for 64-bit reads.
        memcpy(&offset, base + size_t(i) * 16, 8);
        const QString text = QString::fromLocal8Bit(texts + offset);
        if (!QColor::isValidColor(text)) {
            writeMessage(message, QStringLiteral("Invalid color name '%1'").arg(text));
            return -472;
        }
        const QColor colour(text);
        // Alpha is not taken over: "#80ff0000" counts as plain red.
        inputs[size_t(i)].rgb[0] = colour.redF();
        inputs[size_t(i)].rgb[1] = colour.greenF();
        inputs[size_t(i)].rgb[2] = colour.blueF();
    }
    // A caller may pass its input block in *list to have it replaced. It can be freed only here,
    // after the loop has copied all colours. *list is read, so it must be initialised. After an
    // invalid colour the block still belongs to the caller.
    if (*list == colours) free(const_cast<void*>(colours));
    const size_t entries = size_t(wanted) * 16;
    // Per colour 16 bytes of table and 8 of text, "#rrggbb" with its NUL. For 3 colours the texts
    // start at byte 48 of 72.
    auto* out = static_cast<char*>(malloc(size_t(wanted) * 24));
    if (!out) {
        *list = nullptr;
        return -30;
    }
    *outCount = wanted;
    auto write = [&](int j, const double* rgb) {
        const uint64_t offset = uint64_t(j) * 8;
        const uint64_t size = 8;
        memcpy(out + size_t(j) * 16, &offset, 8);
        memcpy(out + size_t(j) * 16 + 8, &size, 8);
        char* text = out + entries + offset;
        snprintf(text, 8, "#%02x%02x%02x", int(std::round(rgb[0] * 255)),
                 int(std::round(rgb[1] * 255)), int(std::round(rgb[2] * 255)));
        text[7] = '\0';
    };
    // Both ends are copied from the inputs directly, so rounding of positions cannot shift them.
    write(0, inputs.front().rgb);
    for (int j = 1; j < wanted - 1; ++j) {
        const int target = int(j * (1.0 / (wanted - 1)) * 255);
        const auto found = std::lower_bound(inputs.begin(), inputs.end(), target,
                                            [](const Input& in, int t) { return in.position < t; });
        // At least 1, and never past the last input (a target rounded up to
        // 255 beside a last position of 254).
        const size_t k =
            std::min(std::max<size_t>(size_t(found - inputs.begin()), 1), inputs.size() - 1);
        const Input& lo = inputs[k - 1];
        const Input& hi = inputs[k];
        // More than 256 inputs put some on one position: take the first.
        const int span = hi.position - lo.position;
        const double f = span > 0 ? double(target - lo.position) / span : 0.0;
        double rgb[3];
        for (int c = 0; c < 3; ++c) rgb[c] = lo.rgb[c] + (hi.rgb[c] - lo.rgb[c]) * f;
        write(j, rgb);
    }
    write(wanted - 1, inputs.back().rgb);
    *list = out;
    return 0;
}

} // namespace ovgraphics

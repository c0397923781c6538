/*
 * Packs texts into one contiguous block in two passes, the first encoding every text to learn the
 * size of the text area, the second writing entries and texts at a running offset, and copies
 * single messages into a fixed buffer.
 */
#include "palettes/stringblock.h"

#include <QtCore/QByteArray>
#include <QtCore/QVector>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ovgraphics {

int makeStringBlock(const QStringList& texts, void** block, int* count) {
    QVector<QByteArray> bytes;
    bytes.reserve(texts.size());
    size_t textArea = 0;
    for (const QString& t : texts) {
        bytes.append(t.toLocal8Bit());
        textArea += size_t(bytes.last().size()) + 1;
    }
    const size_t entries = size_t(texts.size()) * 16;
    // Texts of 1 and 2 bytes take 32 bytes of entries and 2 + 3 of text: 37, rounded up to 40.
    const size_t total = (entries + textArea + 7) / 8 * 8;
    // An empty list still gets a block, so that null means only "no memory".
    auto* data = static_cast<char*>(malloc(total ? total : 8));
    if (!data) {
        *block = nullptr;
        return -30;
    }
    // Zeroing gives the padding after the last text a defined value.
    memset(data, 0, total ? total : 8);
    uint64_t offset = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const uint64_t size = uint64_t(bytes[i].size()) + 1;
        memcpy(data + size_t(i) * 16, &offset, 8);
        memcpy(data + size_t(i) * 16 + 8, &size, 8);
        // The size counts the NUL that QByteArray keeps behind its data, so the terminator is
        // copied along.
        memcpy(data + entries + offset, bytes[i].constData(), size);
        offset += size;
    }
    *block = data;
    *count = texts.size();
    return 0;
}

void writeMessage(char* buffer, const QString& message) {
    if (!buffer) return;
    const QByteArray bytes = message.toLocal8Bit();
    const size_t n = std::min<size_t>(size_t(bytes.size()), 1023);
    memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

} // namespace ovgraphics

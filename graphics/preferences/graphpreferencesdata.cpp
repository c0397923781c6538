#include "preferences/graphpreferencesdata.h"

#include <cstring>

QByteArray GraphPreferencesData::toEncoding(const QString& text) {
    return text.toUtf8();
}

QString GraphPreferencesData::fromEncoding(const char* text) {
    if (text == nullptr) return QString();
    return QString::fromUtf8(text);
}

void GraphPreferencesData::copyToField(char* field, std::size_t size, const QString& text) {
    copyToField(field, size, toEncoding(text));
}

void GraphPreferencesData::copyToField(char* field, std::size_t size, const QByteArray& utf8) {
    if (field == nullptr || size == 0) return;
    // A text with an embedded NUL ends there, as its reader would see it.
    std::size_t n = std::strlen(utf8.constData());
    if (n > size - 1) {
        n = size - 1;
        // Step back over continuation bytes (10xxxxxx) to the lead byte of
        // the character that the cut would split, unless it fits whole.
        std::size_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(utf8[int(lead)]) & 0xC0) == 0x80) --lead;
        n = lead;
    }
    std::memcpy(field, utf8.constData(), n);
    std::memset(field + n, 0, size - n);
}

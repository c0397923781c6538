// The process-wide store of graph profiles (themes), and the text
// conversions between QString and the character fields of graph records.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstddef>

class GraphPreferencesData : public QObject {
    Q_OBJECT

  public:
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

/*
 * Cleans up and compares strings, derives shared paths and settings keys, reads ports from socket
 * listings and expands macros in text. Apart from a home folder looked up once, the free functions
 * keep nothing between calls. Macro expansion is layered: expandAllMacros asks findNextMacro for a
 * position, length and value, findNextMacro tries expandNestedMacros at successive "%{" marks, and
 * that parser recurses for inner macros and hands the finished name to the subclass's resolve.
 * Failure travels back as false, and reaches the replacing loop as length 0.
 */
#include "framework/utils/stringutils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>
#include <QtCore/QRegularExpression>

#include <algorithm>

#include "framework/utils/qtcassert.h"

namespace Utils {

QString removeAccelerators(QString text) {
    // Each removal restarts just after the removed mark, so "&&" keeps one "&".
    for (int i = text.indexOf('&'); i >= 0; i = text.indexOf('&', i + 1)) text.remove(i, 1);
    return text;
}

QString doubleAmpersands(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString commonPrefix(const QStringList& strings) {
    if (strings.isEmpty()) return QString();
    if (strings.size() == 1) return strings.front();
    int common = strings.front().size();
    // common can only shrink, and the previous string already agrees with the first over that
    // length, so comparing neighbours is enough. "abcd", "abxy" and "abz" give 4, then 2, then 2.
    for (int i = 1; i < strings.size() && common > 0; ++i) {
        const QString& a = strings[i - 1];
        const QString& b = strings[i];
        const int n = std::min({common, int(a.size()), int(b.size())});
        int k = 0;
        while (k < n && a[k] == b[k]) ++k;
        common = k;
    }
    return strings.front().left(common);
}

QString commonDirectory(const QStringList& fileNames) {
    QStringList withSlashes;
    withSlashes.reserve(fileNames.size());
    // The added slash lets a whole name count as a folder: "/a/b" alone stays "/a/b", while "/a/b"
    // and "/a/bc" share the prefix "/a/b", which is cut at its last slash to "/a".
    for (const QString& name : fileNames)
        withSlashes << (name.endsWith('/') ? name : name + QLatin1Char('/'));
    const QString prefix = commonPrefix(withSlashes);
    int cut = prefix.lastIndexOf('/');
    if (cut < 0) cut = prefix.lastIndexOf('\\');
    if (cut < 0) return QString();
    // The root keeps its one separator.
    return prefix.left(cut == 0 ? 1 : cut);
}

QString homeAbbreviated(const QString& path) {
    static const QString home = QDir::cleanPath(QDir::homePath());
    const QString absolute = QFileInfo(QDir::cleanPath(path)).absoluteFilePath();
    if (absolute.startsWith(home, Qt::CaseSensitive))
        return QLatin1Char('~') + absolute.mid(home.size());
    // Outside the home folder the caller gets its own spelling back, not the cleaned absolute form
    // used for the test.
    return path;
}

// "X.C++" loses its prefix and becomes "C__"; the two-character "X." is too short for that and
// becomes "X_".
QString keyFromCategory(const QString& category) {
    QString key = category;
    // A sort prefix such as "X." leads some category texts.
    if (key.size() > 2 && key[0].isLetter() && key[1] == '.') key.remove(0, 2);
    for (QChar& c : key)
        if (!c.isLetterOrNumber() && c != '_') c = '_';
    return key;
}

// Case only breaks ties, so 0 means identical strings and a sort with this function has one
// definite order.
int compareIgnoringCaseFirst(const QString& a, const QString& b) {
    const int result = a.compare(b, Qt::CaseInsensitive);
    return result != 0 ? result : a.compare(b, Qt::CaseSensitive);
}

bool jsonValueToText(const QJsonValue& value, QString* out) {
    if (!out) {
        softAssert("\"out\" in file ZUvir/src/qtc/utils/stringutils, line 254");
        return false;
    }
    if (value.isString()) {
        *out = value.toString();
        return true;
    }
    if (value.isArray()) {
        // Collected first, so that *out stays untouched when a later element is not a string. An
        // empty array succeeds with an empty text.
        QStringList lines;
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isString()) return false;
            lines << element.toString();
        }
        *out = lines.join('\n');
        return true;
    }
    return false;
}

namespace {

// The end is exclusive. A search that found nothing arrives as -1 and gives -1, as does text that
// is no number in the given base.
int numberBetween(const QByteArray& line, int from, int to, int base) {
    if (from < 0 || to < 0 || to < from) return -1;
    bool ok = false;
    const int port = line.mid(from, to - from).toInt(&ok, base);
    return ok ? port : -1;
}

} // namespace

int portFromNetstatLine(const QByteArray& rawLine) {
    const QByteArray line = rawLine.trimmed();
    if (line.startsWith("TCP") || line.startsWith("UDP")) {
        int colon;
        const int bracket = line.indexOf('[');
        if (bracket >= 0) {
            const int close = line.indexOf(']', bracket);
            if (close < 0) return -1;
            colon = line.indexOf(':', close);
        } else {
            colon = line.indexOf(':');
        }
        if (colon < 0) return -1;
        return numberBetween(line, colon + 1, line.indexOf(' ', colon), 10);
    }
    // Lower-case lines put a dot before the port. After "tcp6" the first dot is taken as that one;
    // otherwise it is the last dot before the space, so "127.0.0.1.631 " gives 631. A port of "*"
    // means none.
    if (line.startsWith("tcp") || line.startsWith("udp")) {
        const int firstDot = line.indexOf('.');
        if (firstDot < 0) return -1;
        if (line.size() > 3 && line[3] == '6')
            return numberBetween(line, firstDot + 1, line.indexOf(' ', firstDot), 10);
        const int space = line.indexOf(' ', firstDot);
        if (space < 0) return -1;
        const int lastDot = line.lastIndexOf('.', space);
        if (line.mid(lastDot + 1, space - lastDot - 1) == "*") return -1;
        return numberBetween(line, lastDot + 1, space, 10);
    }
    // Here the first colon ends the row number and the second precedes a hexadecimal port: "0:
    // 0100007F:0277 ..." gives 631.
    const int first = line.indexOf(':');
    if (first < 0) return -1;
    const int second = line.indexOf(':', first + 1);
    if (second < 0) return -1;
    return numberBetween(line, second + 1, line.indexOf(' ', second), 16);
}

// Parses the body of a macro that starts at *pos (just after "%{") and
// expands it; *pos ends just after the closing "}".
bool AbstractMacroExpander::expandNestedMacros(const QString& str, int* pos, QString* ret,
                                               QSet<AbstractMacroExpander*>& seen) {
    enum Part { Name, Pattern, Replacement, Default };
    QString parts[4];
    Part current = Name;
    bool global = false;
    bool reachedReplacement = false;
    int i = *pos;
    const int n = str.size();
    const auto isJs = [&] { return parts[Name].startsWith(QLatin1String("JS:")); };
    while (i < n) {
        const QChar c = str[i];
        const QChar next = i + 1 < n ? str[i + 1] : QChar();
        // The backslash is dropped and the next character loses its special meaning, except before
        // a digit in the replacement, where "\1" must survive as a back reference. JS: bodies keep
        // their backslashes.
        if (c == '\\' && i + 1 < n && !isJs()) {
            if (current == Replacement && next.isDigit()) parts[current] += c;
            parts[current] += next;
            i += 2;
            continue;
        }
        // The inner macro's value joins the part being read, even the name; if it cannot expand,
        // the outer one fails too.
        if (c == '%' && next == '{') {
            int inner = i + 2;
            QString nested;
            if (!expandNestedMacros(str, &inner, &nested, seen)) return false;
            parts[current] += nested;
            i = inner;
            continue;
        }
        // Only the name can be split, so later ":-" or "/" are plain text, as they are throughout
        // a JS: body.
        if (current == Name && !isJs()) {
            if (c == ':' && next == '-') {
                current = Default;
                i += 2;
                continue;
            }
            if (c == '/') {
                global = next == '/';
                i += global ? 2 : 1;
                current = Pattern;
                continue;
            }
        }
        if (current == Pattern && c == '/') {
            current = Replacement;
            reachedReplacement = true;
            ++i;
            continue;
        }
        if (c == '}') {
            *pos = i + 1;
            // "%{}" is the way to write a literal percent sign.
            if (parts[Name].isEmpty()) {
                *ret = QStringLiteral("%");
                return true;
            }
            QString value;
            if (resolve(parts[Name], &value, seen)) {
                if (reachedReplacement && !parts[Pattern].isEmpty()) {
                    const QRegularExpression re(parts[Pattern]);
                    // An invalid pattern leaves the resolved value as it is.
                    if (re.isValid()) {
                        if (global) {
                            value.replace(re, parts[Replacement]);
                        } else {
                            const QRegularExpressionMatch m = re.match(value);
                            // Replacing within the matched text alone still fills in back
                            // references: "foo" with /o/0 becomes "f0o", and with //o/0 "f00".
                            if (m.hasMatch()) {
                                QString matched = m.captured(0);
                                matched.replace(re, parts[Replacement]);
                                value = value.left(m.capturedStart()) + matched +
                                        value.mid(m.capturedEnd());
                            }
                        }
                    }
                }
                *ret = value;
                return true;
            }
            // The default is used unchanged by any pattern, and an empty one counts as no default.
            if (!parts[Default].isEmpty()) {
                *ret = parts[Default];
                return true;
            }
            return false;
        }
        parts[current] += c;
        ++i;
    }
    return false;
}

int AbstractMacroExpander::findNextMacro(const QString& str, int* pos, QString* ret,
                                         QSet<AbstractMacroExpander*>* seen) {
    QSet<AbstractMacroExpander*> localSeen;
    QSet<AbstractMacroExpander*>& asked = seen ? *seen : localSeen;
    // After a failure the search resumes just behind that "%{", so a macro nested in one that
    // failed still gets its turn.
    for (int start = str.indexOf(QLatin1String("%{"), *pos); start >= 0;
         start = str.indexOf(QLatin1String("%{"), start + 2)) {
        int end = start + 2;
        QString value;
        if (expandNestedMacros(str, &end, &value, asked)) {
            *pos = start;
            *ret = value;
            return end - start;
        }
    }
    return 0;
}

void expandAllMacros(QString* str, AbstractMacroExpander* expander) {
    int pos = 0;
    QString value;
    while (const int length = expander->findNextMacro(*str, &pos, &value)) {
        str->replace(pos, length, value);
        // Skipping the inserted value keeps its own "%{" from being expanded again, which could
        // loop forever. In "x%{n}y" with the value "ab", pos goes from 1 to 3.
        pos += value.size();
    }
}

QString expandAllMacros(const QString& str, AbstractMacroExpander* expander) {
    QString copy = str;
    expandAllMacros(&copy, expander);
    return copy;
}

} // namespace Utils

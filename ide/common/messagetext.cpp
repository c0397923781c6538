#include "common/messagetext.h"

#include <QtCore/QRegularExpression>

namespace {

// An address: a scheme with its slashes, "www." or a host name with a
// top-level domain and a slash; then runs without blanks, parentheses and
// angle brackets, or parenthesised groups two levels deep; then a group or
// one character that does not end a sentence.
const QRegularExpression& urlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(\b(?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/))"
            R"((?:[^\s()<>]+|\((?:[^\s()<>]+|(?:\([^\s()<>]+\)))*\))+)"
            R"((?:\((?:[^\s()<>]+|(?:\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?)"
            "\u00ab\u00bb\u201c\u201d\u2018\u2019])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString escaped(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// Plain text between addresses: escaped, every kind of line break one
// "<br/>", blanks optionally non-breaking.
QString plainPart(const QString& text, bool nonBreakingSpaces) {
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    QString out = escaped(text);
    out.replace(lineBreak, QStringLiteral("<br/>"));
    if (nonBreakingSpaces) out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return out;
}

} // namespace

// Addresses are found in the text itself and the rest is escaped around
// them: escaping first would let an address run on into the "&gt" of a
// closing bracket. "&" is escaped too, so that a message holding "&lt;"
// shows it, and a double quote inside an address cannot end the link's
// attribute.
QString plainTextToHtml(const QString& text, bool nonBreakingSpaces) {
    const QString trimmed = text.trimmed();
    QString out;
    int at = 0;
    auto matches = urlPattern().globalMatch(trimmed);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        out += plainPart(trimmed.mid(at, m.capturedStart() - at), nonBreakingSpaces);
        const QString url = m.captured();
        QString href = escaped(url);
        href.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        out += QStringLiteral("<a href=\"%1\">%2</a>").arg(href, escaped(url));
        at = m.capturedEnd();
    }
    out += plainPart(trimmed.mid(at), nonBreakingSpaces);
    return out;
}

QString plainTextToHtml(const char* text, bool nonBreakingSpaces) {
    return plainTextToHtml(QString::fromLocal8Bit(text ? text : ""), nonBreakingSpaces);
}

void appendUtf8(QString& target, const char* text) {
    if (text) target += QString::fromUtf8(text);
}

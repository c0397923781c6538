// The two renderings of a view for places without room for a table: the
// one-line value text and the HTML preview of its top-left corner.
#include "data/symbolutil.h"
#include "data/symbolview.h"

#include <algorithm>

namespace {

// Counted in QString's 16-bit units, before quotes and escapes are added.
constexpr int LongestShownText = 1024;
constexpr qint64 ShownCells = 20;

} // namespace

// The tests go from the least to the most that is known about the value: empty, structure or type
// 0, no data, and only then the first cell. A matrix or array is thus represented by its top-left
// element alone.
QString SymbolView::valueText() const {
    if (isEmpty) return QStringLiteral("<empty>");
    if (SymbolUtil::isStructType(int(type)) || type == 0) return QString();
    if (!data) return QStringLiteral("<uninitialized>");
    QString text = cellValue(0, 0, General, 6).toString();
    // Only type 13 is quoted and kept to one line; type 15, the other code that isString()
    // accepts, shows its first cell as read.
    if (type == 13) {
        const bool cut = text.size() > LongestShownText;
        // Cutting comes before the escapes, so a cut cannot split a "\n" pair and the limit counts
        // the value's own characters. A text of 1030 characters keeps 1024 and gets the continued
        // mark after its closing quote.
        if (cut) text.truncate(LongestShownText);
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text = QLatin1Char('"') + text + QLatin1Char('"');
        if (cut) text += QLatin1String(" (continued...)");
    }
    return text;
}

// Lays the cells out as an HTML table with one extra row for the headers and one extra column for
// the row numbers. That shift by one runs through the loops: table position (r, c) shows cell (r -
// 1, c - 1).
QString SymbolView::toolTipHtml() const {
    if (SymbolUtil::isStructType(int(type))) return QStringLiteral("<pre>&lt;struct&gt;</pre>");
    if (!data) return QStringLiteral("<pre>&lt;uninitialized&gt;</pre>");
    const qint64 nr = rows;
    const qint64 nc = isComplex ? 2 * cols : cols;
    // Both limits count the header line: 3 rows give sr = 4, and 50 rows give 21, which is the
    // header and 20 rows. A complex value with 12 columns has 24 grid columns, so its first 10
    // elements are shown.
    const qint64 sr = std::min<qint64>(nr + 1, ShownCells + 1);
    const qint64 sc = std::min<qint64>(nc + 1, ShownCells + 1);
    const SymbolInfo info = SymbolUtil::symbolInfo(this);

    // Every text taken from the value is escaped: a cell or a name never
    // becomes markup of the tooltip.
    QString html = QStringLiteral("<pre>");
    if (info.size.isEmpty())
        html += name.toHtmlEscaped();
    else
        html += QStringLiteral("%1 - %2").arg(name.toHtmlEscaped(), info.size.toHtmlEscaped());
    html += QStringLiteral(" - [%1]").arg(info.type.toHtmlEscaped());
    if (isLocal) html += QLatin1String(" (local)");
    html += QLatin1String("\n\n");
    if (!isString()) html += QLatin1String("<style>td { text-align: right; }</style>");
    html += QLatin1String("<style>td { padding: 0px 10px; } .top-idx { text-align: left; } "
                          ".left-idx { text-align: right; }</style><table>");
    for (qint64 r = 0; r < sr; ++r) {
        html += QLatin1String("<tr>");
        for (qint64 c = 0; c < sc; ++c) {
            if (r == 0) {
                const QString header =
                    c == 0 ? QString() : headerText(c - 1, Qt::Horizontal).toHtmlEscaped();
                html += QStringLiteral("<td class=\"top-idx\"><b>%1</b></td>").arg(header);
            } else if (c == 0) {
                html += QStringLiteral("<td class=\"left-idx\"><b>%1</b></td>").arg(r);
            } else {
                // The length is limited before the HTML escaping below, so that an entity such as
                // &amp;lt; is never cut in the middle.
                QString text = cellValue(r - 1, c - 1, General, 6).toString();
                if (isString())
                    text = QLatin1Char('"') + text.left(LongestShownText) + QLatin1Char('"');
                html += QLatin1String("<td>") + text.toHtmlEscaped();
                // The dots go into the last shown cell of each row, and only if more columns exist
                // than sc - 1, the number of data columns shown.
                if (c == sc - 1 && nc > sc - 1) html += QLatin1String("&nbsp;&nbsp;...");
                html += QLatin1String("</td>");
            }
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    // Missing rows are announced by a line below the table, since the dots inside it stand for
    // missing columns only.
    if (nr > sr - 1)
        html += QLatin1String(
            "\n\n<small style='float:right'>Open symbol to see remaining data</small>");
    html += QLatin1String("</pre>");
    return html;
}

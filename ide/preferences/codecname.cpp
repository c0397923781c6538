#include "preferences/codecname.h"

QString codecNameFromDisplayText(const QString& text) {
    QString name = text.left(text.indexOf(QStringLiteral(" / ")));
    if (name.startsWith(QLatin1Char('['))) {
        const int close = name.indexOf(QLatin1Char(']'));
        // The tag's closing bracket and the blank after it go too.
        if (close >= 0) name = name.mid(close + 2);
    }
    return name;
}

/*
 * Turns times and percentages into short display texts with fixed decimals, choosing the time's
 * unit by its size.
 */
#include "profiler/profilerroles.h"

QString profilerTimeText(double milliseconds) {
    if (milliseconds >= 1000)
        return QString::number(milliseconds / 1000, 'f', 2) + QLatin1Char('s');
    return QString::number(milliseconds, 'f', 1) + QLatin1String("ms");
}

QString profilerPercentText(double percent) {
    return QString::number(percent, 'f', 1) + QLatin1Char('%');
}

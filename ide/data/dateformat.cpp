// The engine's headers come first: they use a word that Qt defines as a macro.
#include "datetime.h"

#include "data/dateformat.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QByteArray>

QString formatDateTime(const QDateTime& dateTime, const QString& pattern) {
    const double seconds = double(dateTime.toMSecsSinceEpoch()) / 1000.0;
    DateTimeFields fields{};
    if (posix_to_tm(&fields, seconds, 0.0) != 0) return QString();
    const QByteArray encoded = PreferencesData::instance().encode(pattern);
    char buffer[1024] = {};
    if (format_date_time(buffer, sizeof buffer - 1, encoded.constData(), &fields) == 0)
        return QString();
    return PreferencesData::instance().decode(buffer);
}

QString shortestDateFormat(const QDateTime& dateTime) {
    const QTime time = dateTime.time();
    const QDate date = dateTime.date();
    int level = 6;
    if (time.msec() != 0)
        level = 0;
    else if (time.second() != 0)
        level = 1;
    else if (time.minute() != 0 || time.hour() != 0)
        level = 2;
    else if (date.day() > 1)
        level = 4;
    else if (date.month() > 1)
        level = 5;
    return dateFormatForPrecision(level);
}

QString formatDateTimeShortest(const QDateTime& dateTime) {
    return formatDateTime(dateTime, shortestDateFormat(dateTime));
}

QString dateFormatForPrecision(int level) {
    // Each level takes the pieces down to its unit; the hour level shows
    // the minutes too, so it shares the minute pattern.
    static const char* const pieces[] = {"%Y", "-%m", "-%d", " %H:%M", ":%S", ".%L"};
    static const int pieceCount[] = {6, 5, 4, 4, 3, 2, 1};
    if (level < 1 || level > 6) level = 0;
    QString pattern;
    for (int i = 0; i < pieceCount[level]; ++i) pattern += QLatin1String(pieces[i]);
    return pattern;
}

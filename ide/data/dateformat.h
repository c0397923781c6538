// Date texts of engine values. A date is a double counting seconds since
// 1970-01-01 00:00 UTC; the IDE writes it with the engine's own date
// formatter and its strftime-style patterns (with %L milliseconds and %q the
// quarter), always as the UTC instant.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// The date-time written with the pattern, in UTC whatever its time spec;
// empty when the engine cannot break it down or writes nothing.
QString formatDateTime(const QDateTime& dateTime, const QString& pattern);
// The pattern of the coarsest precision that loses nothing of the
// date-time's own fields (the hour level is never chosen: it shows minutes).
QString shortestDateFormat(const QDateTime& dateTime);
QString formatDateTimeShortest(const QDateTime& dateTime);
// Levels 0 millisecond, 1 second, 2 minute, 3 hour, 4 day, 5 month, 6 year;
// any other level gives the millisecond pattern.
QString dateFormatForPrecision(int level);

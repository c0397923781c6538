/*
 * Builds a fixed table of date and time specifiers and answers it to views as a flat, read-only
 * list of three columns. The constructor fills the rows and reads the clock, and nothing changes
 * them afterwards. data() writes each sample on demand from that one stored moment, so the rows
 * agree with each other however late they are painted. Each row also carries category bits under a
 * role of its own, which lets a proxy narrow the table without looking at its text.
 */
#include "filters/dateformathelpmodel.h"

#include "data/dateformat.h"

// The clock is read once, in the initializer list, and the samples stand still from then on. The
// order of the add calls is the order of the rows, because data() uses the model row directly as
// the index into entries. No insert signals are needed, since no view can be attached yet.
DateFormatHelpModel::DateFormatHelpModel(QObject* parent)
    : QAbstractItemModel(parent), sample(QDateTime::currentDateTime()) {
    // The descriptions hold typographic quotes, so the bytes are decoded as UTF-8. categories is a
    // sum of DateFormatCategory bits, and a specifier that belongs to several groups carries
    // several of them.
    const auto add = [this](const char* format, const char* description, int categories) {
        entries.append({QString::fromUtf8(format), QString::fromUtf8(description), categories});
    };
    add("%A", "The full weekday name.", 8);
    add("%a", "The abbreviated weekday name.", 8);
    add("%B", "The full month name.", 2);
    add("%b", "The abbreviated month name.", 2);
    add("%h", "The abbreviated month name.", 2);
    add("%C",
        "The century (a year divided by 100 and truncated to an integer) as a decimal number "
        "(00-99).",
        32);
    // 528 is 512 + 16, TimeFull and DateFull, since the text holds both a date and a time.
    add("%c", "The locale\u2019s appropriate date and time representation.", 528);
    add("%D", "The date format \u201c%m/%d/%y\u201d.", 16);
    add("%d", "The day of month as a decimal number (01-31).", 4);
    add("%e", "The day of month as a decimal number (1-31); single digits are preceded by a blank.",
        4);
    add("%F", "The date format \u201c%Y-%m-%d\u201d.", 16);
    add("%H", "The hour (24-hour clock) as a decimal number (00-23).", 64);
    add("%I", "The hour (12-hour clock) as a decimal number (01-12).", 64);
    // 5 is 4 + 1, DateDay and DateYear: a day counted within its year.
    add("%j", "The day of the year as a decimal number (001-366).", 5);
    add("%k",
        "The hour (24-hour clock) as a decimal number (0-23); single digits are preeded by a "
        "blank.",
        64);
    add("%l",
        "The hour (12-hour clock) as a decimal number (1-12); single digits are preeded by a "
        "blank.",
        64);
    add("%M", "The minute as a decimal number (00-59).", 128);
    add("%m", "The month as a decimal number (01-12).", 2);
    add("%n", "A newline.", 2048);
    add("%p", "The locale\u2019s equivalent of either \u201cAM\u201d or \u201cPM\u201d.", 1024);
    add("%R", "The time in the format \u201c%H:%M\u201d.", 512);
    add("%r", "The locale\u2019s representation of 12-hour clock time using AM/PM notation.", 1024);
    add("%S",
        "The second as a decimal number (00-60). The range of seconds is (00-60) instead of "
        "(00-59) to allow for the periodic occurrence of leap seconds.",
        256);
    // 1280 is 1024 + 256, TimeMisc and TimeSecond.
    add("%L", "The millisecond as a decimal number (000-999).", 1280);
    // 1840 is 1024 + 512 + 256 + 32 + 16: TimeMisc, TimeFull, TimeSecond, DateMisc and DateFull.
    add("%s", "The number of seconds since the Epoch, UTC.", 1840);
    add("%T", "The time in the format \u201c%H:%M:%S\u201d.", 512);
    add("%t", "A tab.", 2048);
    add("%U",
        "The week number of the year (Sunday as the first day of the week) as a decimal number "
        "(00-53).",
        8);
    add("%u", "The weekday (Monday as the first day of the week) as a decimal number (1-7).", 8);
    add("%V",
        "The week number of the year (Monday as the first day of the week) as a decimal number "
        "(01-53). If the week containing January 1 has four or more days in the new year, then "
        "it is week 1; otherwise it is week 53 of the previous year, and the next week is week 1.",
        8);
    add("%v", "The date in the format \u201c%e-%b-%Y\u201d.", 16);
    add("%W",
        "The week number of the year (Monday as the first day of the week) as a decimal number "
        "(00-53).",
        8);
    add("%w", "The weekday (Sunday as the first day of the week) as a decimal number (0-6).", 8);
    add("%X", "The locale\u2019s appropriate time representation.", 512);
    add("%x", "The locale\u2019s appropriate date representation.", 16);
    add("%Y", "The year with century as a decimal number.", 1);
    add("%y", "The year without century as a decimal number (00-99).", 1);
    add("%Z", "The time zone name, or by the empty string if this is not determinable.", 1024);
    add("%%", "The \u2018%\u2019 sign.", 2048);
}

QModelIndex DateFormatHelpModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex() compares the position with rowCount() and columnCount(), so a negative or too
    // large row or column, or a valid parent, gives an invalid index.
    if (!hasIndex(row, column, parent)) return QModelIndex();
    return createIndex(row, column);
}

// Every row lies at the top level, which is why index() can create its indexes without an internal
// pointer.
QModelIndex DateFormatHelpModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

// Only the invisible root has rows. Answering the size for a valid parent too would make a tree
// view find the whole table again beneath each row.
int DateFormatHelpModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : entries.size();
}

int DateFormatHelpModel::columnCount(const QModelIndex&) const {
    return 3;
}

QVariant DateFormatHelpModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= entries.size()) return QVariant();
    const DateFormatHelpEntry& entry = entries.at(index.row());
    // This is answered before the column is looked at, so an index in any column of the row gives
    // the same bits.
    if (role == DateFormatCategoryRole) return uint(entry.categories);
    // The tooltip repeats the cell's own text, which keeps a long description readable when its
    // column is too narrow.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
    switch (index.column()) {
    case 0:
        return entry.format;
    case 1: {
        // The rows of %n and %t show their characters as visible escapes.
        QString text = formatDateTime(sample, entry.format);
        // The replacement works on the finished text, not on the format: the sample of %n becomes
        // two characters, a backslash and an n, and the row keeps the height of a single line.
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return text;
    }
    case 2:
        return entry.description;
    default:
        return QVariant();
    }
}

QVariant DateFormatHelpModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Format");
    case 1:
        return QStringLiteral("Sample");
    case 2:
        return QStringLiteral("Description");
    default:
        return QVariant();
    }
}

Qt::ItemFlags DateFormatHelpModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The extra flag tells the view that it need not ask a row for children.
    return QAbstractItemModel::flags(index) | Qt::ItemNeverHasChildren;
}

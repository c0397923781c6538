/*
 * Copies the engine's date patterns into a flat, read-only list of two columns, a format and a
 * sample. The formats and the date-time are taken once at construction. data() then combines them
 * on demand, and dateTime() hands out the same moment so that others can write matching samples.
 */
#include "filters/dateformatmodel.h"

#undef slots
#include "import_sniff.h"
// Qt defines slots as a macro, which would replace that word wherever the header included above
// uses it as a plain name. It is removed for that include only and put back here for any Qt
// declarations that follow.
#define slots Q_SLOTS

#include "data/dateformat.h"

DateFormatModel::DateFormatModel(QObject* parent)
    : QAbstractItemModel(parent), sample(QDateTime::currentDateTime()) {
    // Each pattern is a pair, and only its second part, the format, is kept.
    for (const auto& pattern : date_format_patterns())
        formats.append(QString::fromStdString(pattern.second));
}

QModelIndex DateFormatModel::index(int row, int column, const QModelIndex& parent) const {
    // A flat list: its items have no children, and no index lies outside it.
    if (!hasIndex(row, column, parent)) return QModelIndex();
    // No internal pointer is stored: the row alone finds the format, and parent() is always
    // invalid.
    return createIndex(row, column);
}

QModelIndex DateFormatModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int DateFormatModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : formats.size();
}

int DateFormatModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant DateFormatModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= formats.size()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    const QString& format = formats.at(index.row());
    // Only column 1 is computed. The edit role gets the same text as the display role, so in
    // column 0 it gives the format itself.
    return index.column() == 1 ? formatDateTime(sample, format) : format;
}

QVariant DateFormatModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section == 0) return QStringLiteral("Format");
    if (section == 1) return QStringLiteral("Sample");
    return QVariant();
}

Qt::ItemFlags DateFormatModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index) | Qt::ItemNeverHasChildren;
}

/*
 * Presents the line records of a ProfileData as a flat six-column table without copying them.
 * Setting or clearing the data resets the model, and each cell is then worked out on request from
 * the record at the row's position. Sorting and bar drawing use roles of their own that carry raw
 * numbers beside the formatted text. The data stays owned by the caller and must remain alive and
 * unchanged for as long as it is set here.
 */
#include "profiler/profilerlinemodel.h"

#include "profiler/profiledata.h"
#include "profiler/profilerroles.h"

#include <QtGui/QFont>

#include <algorithm>

ProfilerLineModel::ProfilerLineModel(QObject* parent) : QAbstractTableModel(parent) {}

ProfilerLineModel::~ProfilerLineModel() = default;

void ProfilerLineModel::setProfileData(const ProfileData* data) {
    beginResetModel();
    profileData = data;
    // The bars' full length covers the extra row as well, so no fraction passes 1: with a longest
    // line of 30 ms and 120 ms unattributed, the bars are 0.25 and 1.
    maxSelfMs = data ? std::max(data->maxLineSelfMs, data->unattributed_ms) : 0;
    endResetModel();
}

void ProfilerLineModel::clear() {
    beginResetModel();
    profileData = nullptr;
    maxSelfMs = 0;
    endResetModel();
}

int ProfilerLineModel::rowCount(const QModelIndex& parent) const {
    // Rows of a table have no children, so a valid parent has none.
    if (parent.isValid() || !profileData) return 0;
    return profileData->lineList.size() + (profileData->unattributed_ms > 0 ? 1 : 0);
}

QString ProfilerLineModel::unattributedText() {
    return tr("(no line)");
}

// The extra row comes right after the lines: with three lines they are rows 0 to 2 and it is row
// 3. It must agree with the count in rowCount().
bool ProfilerLineModel::isUnattributedRow(int row) const {
    return profileData && row == profileData->lineList.size() && profileData->unattributed_ms > 0;
}

int ProfilerLineModel::columnCount(const QModelIndex&) const {
    return 6;
}

QVariant ProfilerLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !profileData) return {};
    if (isUnattributedRow(index.row())) {
        // No source to go to: no path, no line, no calls.
        const double ms = profileData->unattributed_ms;
        // A run of no duration would divide by zero; 50 ms of 200 ms gives 25.
        const double percent =
            profileData->duration_ms > 0 ? ms / profileData->duration_ms * 100 : 0;
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0) return unattributedText();
            if (index.column() == 2) return profilerPercentText(percent);
            if (index.column() == 3) return profilerTimeText(ms);
            return {};
        case NoSourceRole:
            return true;
        case Qt::FontRole: {
            // Told apart from the lines at a glance.
            QFont font;
            font.setItalic(true);
            return font;
        }
        case Qt::ToolTipRole:
            return tr("Time of the run that the profiler charged to no source line: "
                      "its start before the first line, its end after the last");
        case SortKeyRole:
            if (index.column() == 0) return unattributedText();
            // Line and calls are blank in this row; -1 sorts it below a line with 0 calls.
            if (index.column() == 1 || index.column() == 4) return -1;
            return ms;
        case TimeBarRole:
            if (index.column() != 5 || maxSelfMs <= 0) return {};
            return ms / maxSelfMs;
        case Qt::TextAlignmentRole:
            if (index.column() >= 1 && index.column() <= 4)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }
    // Keeps an index past the list from reading outside it.
    if (index.row() >= profileData->lineList.size()) return {};
    const ProfileLine& line = profileData->lineList[index.row()];
    const int column = index.column();
    // The path stands in when the record has no file name.
    const QString file = line.fileName.isEmpty() ? line.filePath : line.fileName;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return file;
        case 1:
            return line.line;
        case 2:
            return profilerPercentText(line.timePercent);
        case 3:
            return profilerTimeText(line.self_ms);
        case 4:
            return line.calls;
        default:
            return {};
        }
    case SortKeyRole:
        switch (column) {
        case 0:
            return file;
        case 1:
            return line.line;
        case 4:
            return line.calls;
        default:
            // Percentage, time and bar sort by the raw self time, as their texts would not order
            // as numbers: "9.0ms" would come after "10.0ms".
            return line.self_ms;
        }
    case TimeBarRole:
        if (column != 5 || maxSelfMs <= 0) return {};
        return line.self_ms / maxSelfMs;
    case FilePathRole:
        return line.filePath;
    case LineNumberRole:
        return line.line;
    case Qt::TextAlignmentRole:
        if (column >= 1 && column <= 4) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ProfilerLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0:
        return tr("File");
    case 1:
        return tr("Line");
    case 2:
        return tr("Time %");
    case 3:
        return tr("Self Time");
    case 4:
        return tr("Calls");
    case 5:
        return QString();
    default:
        return {};
    }
}

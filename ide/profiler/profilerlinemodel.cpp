#include "profiler/profilerlinemodel.h"

#include "profiler/profiledata.h"
#include "profiler/profilerroles.h"

ProfilerLineModel::ProfilerLineModel(QObject* parent) : QAbstractTableModel(parent) {}

ProfilerLineModel::~ProfilerLineModel() = default;

void ProfilerLineModel::setProfileData(const ProfileData* data) {
    beginResetModel();
    profileData = data;
    maxSelfMs = data ? data->maxLineSelfMs : 0;
    endResetModel();
}

void ProfilerLineModel::clear() {
    beginResetModel();
    profileData = nullptr;
    maxSelfMs = 0;
    endResetModel();
}

int ProfilerLineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !profileData) return 0;
    return profileData->lineList.size();
}

int ProfilerLineModel::columnCount(const QModelIndex&) const {
    return 6;
}

QVariant ProfilerLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !profileData || index.row() >= profileData->lineList.size()) return {};
    const ProfileLine& line = profileData->lineList[index.row()];
    const int column = index.column();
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

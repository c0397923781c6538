#include "projectview/locatetreemodel.h"

#include <QtCore/QDir>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/idehelpers.h"
#include "projectview/parallelfor.h"
#include "projectview/projectfileicons.h"

namespace {

// Code-unit order of two texts from a position on, four units compared at
// a time until they differ: the sorted paths share long runs.
bool lessFrom(std::u16string_view a, std::u16string_view b, size_t from) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = from;
    for (; i + 4 <= n; i += 4) {
        quint64 x = 0, y = 0;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) break;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return a.size() < b.size();
}

} // namespace

LocateTreeModel::LocateTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

LocateTreeModel::~LocateTreeModel() = default;

void LocateTreeModel::setProjectFiles(std::vector<QString>& files) {
    m_projectFiles.swap(files);
    rebuild();
}

void LocateTreeModel::setSourceFiles(std::vector<QString>& files) {
    m_sourceFiles.swap(files);
    rebuild();
}

void LocateTreeModel::setWorkingDirFiles(std::vector<QString>& files) {
    m_workingDirFiles.swap(files);
    rebuild();
}

void LocateTreeModel::rebuild() {
    beginResetModel();
    m_entries.clear();
    std::vector<QString> all;
    all.reserve(m_projectFiles.size() + m_sourceFiles.size() + m_workingDirFiles.size());
    for (const auto* feed : {&m_projectFiles, &m_sourceFiles, &m_workingDirFiles})
        all.insert(all.end(), feed->begin(), feed->end());
    // Sorted ignoring case through case-folded keys, folded once per entry
    // rather than in every comparison; the order is that of a
    // case-insensitive comparison. The keys share long leading parts (the
    // scanned folders): comparisons start after the part common to all.
    // The folding, the keys and the sort run on a few threads, in slices
    // of the list; the slices are merged stably, so that the order is that
    // of one sort.
    const int threads = locateThreads();
    const std::size_t slices = std::size_t(threads);
    const auto sliceBegin = [&](std::size_t slice) { return all.size() * slice / slices; };
    std::vector<QString> folded(all.size());
    parallelFor(slices, threads, [&](std::size_t slice) {
        for (std::size_t i = sliceBegin(slice); i < sliceBegin(slice + 1); ++i)
            folded[i] = all[i].toCaseFolded();
    });
    qsizetype common = folded.empty() ? 0 : folded.front().size();
    for (const QString& key : folded) {
        const auto mismatch = std::mismatch(
            key.constBegin(), key.constBegin() + std::min(common, qsizetype(key.size())),
            folded.front().constBegin());
        common = mismatch.first - key.constBegin();
    }
    // Each key carries its first 16 characters packed into integers (four
    // to one, most significant first, zero after the end, and paths hold no
    // zero character), so that most comparisons read only the key itself.
    constexpr size_t kInline = 16;
    struct Key {
        quint64 head[kInline / 4];
        std::u16string_view rest;
        int index;
    };
    std::vector<Key> keys(folded.size());
    const auto makeKey = [&](size_t i) {
        Key& key = keys[i];
        key.rest =
            std::u16string_view(reinterpret_cast<const char16_t*>(folded[i].constData()) + common,
                                size_t(folded[i].size() - common));
        key.index = int(i);
        for (size_t w = 0; w < kInline / 4; ++w) {
            quint64 word = 0;
            for (size_t c = 0; c < 4; ++c) {
                const size_t at = w * 4 + c;
                word = (word << 16) | (at < key.rest.size() ? quint64(key.rest[at]) : 0);
            }
            key.head[w] = word;
        }
    };
    parallelFor(slices, threads, [&](std::size_t slice) {
        for (std::size_t i = sliceBegin(slice); i < sliceBegin(slice + 1); ++i) makeKey(i);
    });
    const auto less = [](const Key& a, const Key& b) {
        for (size_t w = 0; w < kInline / 4; ++w)
            if (a.head[w] != b.head[w]) return a.head[w] < b.head[w];
        if (a.rest.size() <= kInline || b.rest.size() <= kInline)
            return a.rest.size() < b.rest.size();
        return lessFrom(a.rest, b.rest, kInline);
    };
    // A merge sort: equal keys keep the order of the feeds, so that "the
    // first" is the first fed, and the walk's runs of entries already in
    // order give it no worst case.
    parallelFor(slices, threads, [&](std::size_t slice) {
        std::stable_sort(keys.begin() + long(sliceBegin(slice)),
                         keys.begin() + long(sliceBegin(slice + 1)), less);
    });
    // Neighbouring slices merged, the left one's keys first among equals.
    for (std::size_t width = 1; width < slices; width *= 2) {
        std::vector<std::size_t> lefts;
        for (std::size_t left = 0; left + width < slices; left += 2 * width) lefts.push_back(left);
        parallelFor(lefts.size(), threads, [&](std::size_t k) {
            const std::size_t left = lefts[k];
            std::inplace_merge(keys.begin() + long(sliceBegin(left)),
                               keys.begin() + long(sliceBegin(left + width)),
                               keys.begin() + long(sliceBegin(std::min(left + 2 * width, slices))),
                               less);
        });
    }
    // Exact duplicates share a folded key: each run of equal keys keeps
    // the first of each text.
    m_entries.reserve(all.size());
    size_t run = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && keys[i].rest != keys[i - 1].rest) run = m_entries.size();
        QString& text = all[size_t(keys[i].index)];
        if (std::find(m_entries.begin() + long(run), m_entries.end(), text) != m_entries.end())
            continue;
        m_entries.push_back(std::move(text));
    }
    endResetModel();
}

QModelIndex LocateTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // A flat list: nothing lies under a row.
    if (parent.isValid() || !hasIndex(row, column, parent)) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex LocateTreeModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int LocateTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LocateTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant LocateTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_entries.size())) return QVariant();
    const QString& path = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) return path.mid(path.lastIndexOf(QDir::separator()) + 1);
        return tildeHomePath(path);
    case Qt::DecorationRole:
        if (index.column() != 0) return QVariant();
        return ProjectFileIcons::icon(
            ProjectFileIcons::idForFileName(path.mid(path.lastIndexOf(QDir::separator()) + 1)));
    case LocateDisplayPathRole:
        return tildeHomePath(path);
    case Qt::ToolTipRole:
    case LocateFullPathRole:
        return path;
    default:
        return QVariant();
    }
}

QVariant LocateTreeModel::headerData(int, Qt::Orientation, int) const {
    return QVariant();
}

Qt::ItemFlags LocateTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

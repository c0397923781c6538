/*
 * Presents the call edges of a ProfileData as a tree in which each row is one call edge seen along
 * one path from the top level. A rebuild makes just the top rows; index() and rowCount() add a
 * node's children when they are first asked for. Without top-level edges the tree becomes a flat
 * list of procedures. Nodes keep pointers into the edge and procedure lists, so those lists must
 * stay alive and unchanged until the model is cleared or given other data.
 */
#include "profiler/profilertreemodel.h"

#include "profiler/profiledata.h"
#include "profiler/profilerroles.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <algorithm>

// The root exists from the start, so nodeOf() has a node to return for an invalid index even
// before data is set.
ProfilerTreeModel::ProfilerTreeModel(QObject* parent)
    : QAbstractItemModel(parent), rootNode(std::make_unique<ProfilerTreeNode>()) {}

ProfilerTreeModel::~ProfilerTreeModel() = default;

// The rebuild frees the old nodes, whose addresses are held by existing indexes, so it has to
// happen inside the reset.
void ProfilerTreeModel::setProfileData(const ProfileData* data) {
    beginResetModel();
    profileData = data;
    rebuild();
    endResetModel();
}

void ProfilerTreeModel::clear() {
    beginResetModel();
    rootNode = std::make_unique<ProfilerTreeNode>();
    rootNode->childrenBuilt = true;
    profileData = nullptr;
    maxCumulativeMs = 0;
    endResetModel();
}

void ProfilerTreeModel::setMinimumPercent(double percent) {
    // An unchanged limit spares the view a reset, which would invalidate its indexes.
    if (qFuzzyCompare(percent, minimumPercent)) return;
    minimumPercent = percent;
    // Without data the limit is still stored and takes effect at the next setProfileData().
    if (!profileData) return;
    beginResetModel();
    rebuild();
    endResetModel();
}

// The order matters: callsBackInto() reads the node's name, edge number and path, so the node must
// be linked and filled in before its calls are computed.
ProfilerTreeNode* ProfilerTreeModel::addNode(ProfilerTreeNode* parent, int edge) const {
    ProfilerTreeNode* node = parent->appendChild();
    const ProfileEdge& record = profileData->edgeList[edge];
    node->nodeKind = 1;
    node->nodeName = record.callee;
    node->edgeNumber = edge;
    node->edgeRecord = &record;
    // A callee without a procedure record gives -1; the row then shows "-" for its self time.
    node->procedureNumber = profileData->indexOfProcedure(record.callee);
    if (node->procedureNumber != -1)
        node->procedureRecord = &profileData->procedureList[node->procedureNumber];
    node->calls = record.calls + callsBackInto(node);
    return node;
}

// The calls into the node's procedure made by the procedures below the node
// (the node's own procedure among them): those the graph reaches from it
// without passing another name of the node's path. The tree ends such a call
// where it comes back, so the rows of the procedure count them: they are
// shared out among the calls that enter the procedure from elsewhere, in
// proportion to their calls (the remainders to the largest parts, the
// earlier edge first), so that a recursive procedure's rows add up to its
// calls, as its record counts them.
qint64 ProfilerTreeModel::callsBackInto(const ProfilerTreeNode* node) const {
    const QString& name = node->nodeName;
    QSet<QString> seen = pathNames(node);
    QSet<QString> below{name};
    QVector<QString> queue{name};
    // The queue grows during the walk, so it is read by position; an iterator could be invalidated
    // by an append.
    for (int i = 0; i < queue.size(); ++i) {
        for (const int edge : profileData->edgesFrom(queue[i])) {
            const ProfileEdge& record = profileData->edgeList[edge];
            if (record.cumulative_ms < minTime || seen.contains(record.callee)) continue;
            seen.insert(record.callee);
            below.insert(record.callee);
            queue.append(record.callee);
        }
    }
    qint64 back = 0;
    QVector<int> entries;
    __int128 entered = 0;
    for (const int edge : profileData->edgesInto(name)) {
        const ProfileEdge& record = profileData->edgeList[edge];
        if (below.contains(record.caller)) {
            // Uses the same time limit as the walk above. The entering edges below have no such
            // limit, so an edge too short to be shown still takes its share.
            if (record.cumulative_ms >= minTime) back += record.calls;
        } else {
            entries.append(edge);
            entered += record.calls;
        }
    }
    // Also keeps a zero total from reaching the division below.
    if (back == 0 || entered <= 0 || !entries.contains(node->edgeNumber)) return back;
    struct Part {
        int edge;
        qint64 calls;
        __int128 remainder;
    };
    QVector<Part> parts;
    qint64 given = 0;
    for (const int edge : entries) {
        // The product of two 64-bit counts can exceed 64 bits, hence the wider type.
        const __int128 product = __int128(back) * profileData->edgeList[edge].calls;
        parts.append({edge, qint64(product / entered), product % entered});
        given += parts.last().calls;
    }
    // Stability is what keeps the earlier edge first among equal remainders.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.remainder > b.remainder; });
    // Rounding down loses less than one call per part, so one more for some of the parts is enough
    // to reach back.
    for (int i = 0; given < back && i < parts.size(); ++i, ++given) ++parts[i].calls;
    for (const Part& part : parts)
        if (part.edge == node->edgeNumber) return part.calls;
    return 0;
}

// Climbs from the node itself up to the first node that is no procedure row, so the node's own
// name is included.
QSet<QString> ProfilerTreeModel::pathNames(const ProfilerTreeNode* node) const {
    QSet<QString> names;
    for (; node && node->nodeKind == 1; node = node->parentNode) names.insert(node->nodeName);
    return names;
}

// The children of a node are the callees of its procedure that are not on
// the node's path from the root: the tree folds recursion and cycles there.
// The model's structure is made on demand behind the const interface, before
// any view has seen the rows, so no insertion is announced.
void ProfilerTreeModel::ensureChildren(ProfilerTreeNode* node) const {
    if (node->childrenBuilt) return;
    // Set before the early return too, so a node is filled at most once; a new time limit takes
    // effect through a rebuild with new nodes.
    node->childrenBuilt = true;
    if (!profileData || node->nodeKind != 1) return;
    const QSet<QString> path = pathNames(node);
    for (const int edge : profileData->edgesFrom(node->nodeName)) {
        const ProfileEdge& record = profileData->edgeList[edge];
        // Leaving out names already on the path keeps the depth finite: with A calling B and B
        // calling A, B below A gets no row for A.
        if (record.cumulative_ms < minTime || path.contains(record.callee)) continue;
        addNode(node, edge);
    }
}

// Searches the call graph and not the nodes, so rows that have not been expanded are found without
// being built. The node's own name is not tested. Marking each name as seen visits it once, even
// when many paths lead to it.
bool ProfilerTreeModel::subtreeContains(const QModelIndex& index, const QString& text,
                                        Qt::CaseSensitivity sensitivity) const {
    const ProfilerTreeNode* node = nodeOf(index);
    if (!profileData || node->nodeKind != 1) return false;
    // Rows of the flat list have no children.
    if (node->edgeNumber == -1) return false;
    // A procedure is below the node exactly when the call graph reaches it
    // from the node's procedure without passing the node's path: any such
    // walk contains a simple path, which the tree unrolls.
    QSet<QString> seen = pathNames(node);
    QVector<QString> queue{node->nodeName};
    for (int i = 0; i < queue.size(); ++i) {
        for (const int edge : profileData->edgesFrom(queue[i])) {
            const ProfileEdge& record = profileData->edgeList[edge];
            if (record.cumulative_ms < minTime || seen.contains(record.callee)) continue;
            if (record.callee.contains(text, sensitivity)) return true;
            seen.insert(record.callee);
            queue.append(record.callee);
        }
    }
    return false;
}

// Replaces the whole tree, so callers wrap it in a model reset.
void ProfilerTreeModel::rebuild() {
    rootNode = std::make_unique<ProfilerTreeNode>();
    rootNode->childrenBuilt = true;
    maxCumulativeMs = 0;
    minTime = 0;
    if (!profileData) return;
    // A row shows the cumulative time of its edge, or of its procedure in the flat list, so the
    // longest bar is taken over both.
    for (const ProfileEdge& e : profileData->edgeList)
        maxCumulativeMs = std::max(maxCumulativeMs, e.cumulative_ms);
    for (const ProfileProcedure& p : profileData->procedureList)
        maxCumulativeMs = std::max(maxCumulativeMs, p.cumulative_ms);
    // Must be set before the first addNode(), whose call count depends on it. A limit of 0.5
    // percent in a run of 4000 ms hides what took less than 20 ms.
    minTime = minimumPercent / 100 * profileData->duration_ms;
    const QVector<int> topLevel = profileData->edgesFrom(QString());
    if (topLevel.isEmpty()) {
        // Without call edges from the top level: a flat list of procedures.
        for (int i = 0; i < profileData->procedureList.size(); ++i) {
            const ProfileProcedure& p = profileData->procedureList[i];
            if (p.cumulative_ms < minTime) continue;
            ProfilerTreeNode* node = rootNode->appendChild();
            node->nodeKind = 1;
            node->nodeName = p.name;
            node->procedureNumber = i;
            node->procedureRecord = &p;
            node->calls = p.calls;
            // Marks the row as complete, so ensureChildren() adds no callees to the flat list.
            node->childrenBuilt = true;
        }
        return;
    }
    for (const int edge : topLevel) {
        const ProfileEdge& record = profileData->edgeList[edge];
        if (record.cumulative_ms < minTime) continue;
        addNode(rootNode.get(), edge);
    }
}

ProfilerTreeNode* ProfilerTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ProfilerTreeNode*>(index.internalPointer())
                           : rootNode.get();
}

QModelIndex ProfilerTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex() asks rowCount(), which already builds the children, so the call below normally
    // finds them in place.
    if (!hasIndex(row, column, parent)) return {};
    ProfilerTreeNode* node = nodeOf(parent);
    ensureChildren(node);
    if (row >= int(node->childNodes.size())) return {};
    // The index carries the node's address, which is how nodeOf() finds it again; it holds until
    // the next rebuild or clear.
    return createIndex(row, column, node->childNodes[size_t(row)].get());
}

QModelIndex ProfilerTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    ProfilerTreeNode* parentNode = nodeOf(child)->parentNode;
    // Top-level rows report an invalid parent, since the root itself is not a row.
    if (!parentNode || parentNode == rootNode.get()) return {};
    return createIndex(parentNode->row(), 0, parentNode);
}

int ProfilerTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention children hang from column 0, matching the column that parent() gives.
    if (parent.isValid() && parent.column() != 0) return 0;
    ProfilerTreeNode* node = nodeOf(parent);
    ensureChildren(node);
    return int(node->childNodes.size());
}

int ProfilerTreeModel::columnCount(const QModelIndex&) const {
    return 6;
}

QVariant ProfilerTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const ProfilerTreeNode* node = nodeOf(index);
    if (node->nodeKind != 1) return {};
    const ProfileProcedure* proc = node->procedureRecord;
    const ProfileEdge* edge = node->edgeRecord;
    const bool noSource = !proc || proc->filePath.isEmpty();
    const bool topLevel = node->parentNode == rootNode.get();
    const int column = index.column();
    const bool hasCalls = edge || proc;
    const qint64 calls = node->calls;
    // The edge comes first, so the time is that of the calls from this caller, whereas the self
    // columns show the procedure's total over the run and repeat in each of its rows.
    const double cumulative = edge ? edge->cumulative_ms : proc ? proc->cumulative_ms : 0;

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return node->nodeName;
        case 1:
            return proc ? profilerPercentText(proc->selfPercent) : QStringLiteral("-");
        case 2:
            return proc ? profilerTimeText(proc->self_ms) : QStringLiteral("-");
        // Both branches are wrapped because a number and a string have no common type for the
        // conditional operator.
        case 3:
            return hasCalls ? QVariant(calls) : QVariant(QStringLiteral("-"));
        case 4:
            return hasCalls ? profilerTimeText(cumulative) : QStringLiteral("-");
        default:
            return {};
        }
    case SortKeyRole:
        switch (column) {
        case 0:
            // Lower case makes the name order ignore case.
            return node->nodeName.toLower();
        case 1:
        case 2:
            // Both self columns sort by the same raw time; a row without a record counts as 0.
            return proc ? proc->self_ms : 0.0;
        case 3:
            return calls;
        default:
            return cumulative;
        }
    case TimeBarRole:
        if (column != 5 || maxCumulativeMs <= 0) return {};
        return cumulative / maxCumulativeMs;
    case FilePathRole:
        return proc ? proc->filePath : QString();
    case LineNumberRole:
        return proc ? proc->line : qint64(0);
    case NoSourceRole:
        return noSource;
    case Qt::ToolTipRole:
        if (column == 0 && noSource) return tr("No source available for %1()").arg(node->nodeName);
        return {};
    case Qt::ForegroundRole:
        // Tested first, so a row without source is grey at the top level too.
        if (column == 0 && noSource) return QColor(128, 128, 128);
        if (!topLevel) return QColor(80, 80, 80);
        return {};
    case Qt::FontRole:
        if (topLevel) {
            QFont font;
            font.setWeight(QFont::Bold);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column >= 1 && column <= 4) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ProfilerTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0:
        return tr("Procedure");
    case 1:
        return tr("Self %");
    case 2:
        return tr("Self Time");
    case 3:
        return tr("Calls");
    case 4:
        return tr("Cumulative");
    case 5:
        return QString();
    default:
        return {};
    }
}

// Rows can be selected but not edited or dragged.
Qt::ItemFlags ProfilerTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// The call tree: the caller-to-callee graph of a profile unrolled by
// procedure name from the top-level calls. A procedure appears only once on
// any path: recursion and cycles end there, and their calls count in the
// calls of the row they return to. Edges below the minimum share of the
// run's duration are not followed. The callees of a node are
// made when a view first asks for them: the full unrolling has a row per
// simple path of the graph, which for a few procedures that call one
// another is more than any memory holds.
#pragma once

#include "profiler/profilertreenode.h"

#include <QtCore/QAbstractItemModel>

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class ProfileData;

class ProfilerTreeModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    explicit ProfilerTreeModel(QObject* parent = nullptr);
    ~ProfilerTreeModel() override;

    void setProfileData(const ProfileData* data);
    void clear();
    void setMinimumPercent(double percent);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a row below this node, made or not yet made, has a name that
    // contains the text: a search of the call graph, without unrolling it.
    bool subtreeContains(const QModelIndex& index, const QString& text,
                         Qt::CaseSensitivity sensitivity) const;

  private:
    void rebuild();
    ProfilerTreeNode* addNode(ProfilerTreeNode* parent, int edge) const;
    void ensureChildren(ProfilerTreeNode* node) const;
    QSet<QString> pathNames(const ProfilerTreeNode* node) const;
    qint64 callsBackInto(const ProfilerTreeNode* node) const;
    ProfilerTreeNode* nodeOf(const QModelIndex& index) const;

    std::unique_ptr<ProfilerTreeNode> rootNode;
    const ProfileData* profileData = nullptr;
    double maxCumulativeMs = 0;
    double minimumPercent = 0.1;
    double minTime = 0;
};

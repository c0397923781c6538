// One row of the call tree: a procedure reached through a call edge. Nodes
// own their children; the records point into the view's ProfileData.
#pragma once

#include "profiler/profilerecords.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class ProfilerTreeNode {
  public:
    explicit ProfilerTreeNode(ProfilerTreeNode* parent = nullptr) : parentNode(parent) {}

    ProfilerTreeNode* appendChild();
    int row() const;

    QString nodeName;
    int procedureNumber = -1;
    int edgeNumber = -1;
    const ProfileProcedure* procedureRecord = nullptr;
    const ProfileEdge* edgeRecord = nullptr;
    int nodeKind = 0; // 0 the root, 1 a row with data
    std::vector<std::unique_ptr<ProfilerTreeNode>> childNodes;
    ProfilerTreeNode* parentNode;
};

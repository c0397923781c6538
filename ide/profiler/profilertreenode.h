// One row of the call tree: a procedure reached through a call edge. Nodes
// own their children, which are made the first time someone asks for them;
// the records point into the view's ProfileData.
#pragma once

#include "profiler/profilerecords.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class ProfilerTreeNode {
  public:
    explicit ProfilerTreeNode(ProfilerTreeNode* parent = nullptr, int row = 0)
        : parentNode(parent), rowNumber(row) {}

    ProfilerTreeNode* appendChild();
    int row() const { return rowNumber; }

    QString nodeName;
    int procedureNumber = -1;
    int edgeNumber = -1;
    const ProfileProcedure* procedureRecord = nullptr;
    const ProfileEdge* edgeRecord = nullptr;
    // The calls the row counts: its edge's, with the calls back into its
    // procedure from below it (recursion, direct or through others), which
    // end the row's paths rather than making rows of their own.
    qint64 calls = 0;
    int nodeKind = 0; // 0 the root, 1 a row with data
    bool childrenBuilt = false;
    std::vector<std::unique_ptr<ProfilerTreeNode>> childNodes;
    ProfilerTreeNode* parentNode;

  private:
    // The position among the parent's children, fixed at creation: the
    // views ask for it on every parent lookup.
    int rowNumber;
};

/*
 * Adds child rows, each numbered by the count before it.
 */
#include "profiler/profilertreenode.h"

ProfilerTreeNode* ProfilerTreeNode::appendChild() {
    childNodes.push_back(std::make_unique<ProfilerTreeNode>(this, int(childNodes.size())));
    return childNodes.back().get();
}

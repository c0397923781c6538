#include "profiler/profilertreenode.h"

ProfilerTreeNode* ProfilerTreeNode::appendChild() {
    childNodes.push_back(std::make_unique<ProfilerTreeNode>(this));
    return childNodes.back().get();
}

int ProfilerTreeNode::row() const {
    if (!parentNode) return 0;
    const auto& siblings = parentNode->childNodes;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return int(i);
    return 0;
}

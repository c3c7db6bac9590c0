// Depth-first walk over the descendants of a node with an explicit stack, so that trees of any
// depth are visited without recursion.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLNode.h"

namespace Velmora {
namespace EngineCore {

enum XMLWalkStep { kWalkStop, kWalkDescend, kWalkSkipChildren };

// Calls visit(const XMLNode*) for every descendant of root in document order (a child, then its
// subtree, then the next child); visit tells whether to go below the node or to stop. False when
// the walk stopped early for lack of memory.
template <typename Visit>
bool WalkDescendants(const XMLNode* root, Visit visit) {
    struct Frame {
        const XMLNode* pNode;
        u32 iNext;
    };
    Array<Frame, Memory::kCategoryXML> stack;
    if (stack.Add(Frame{root, 0}) == kInvalidIndex) return false;
    while (!stack.IsEmpty()) {
        Frame& top = stack[stack.GetCount() - 1];
        if (top.iNext >= top.pNode->GetChildCount()) {
            stack.RemoveAt(stack.GetCount() - 1);
            continue;
        }
        const XMLNode* child = top.pNode->GetChild(top.iNext++);
        const XMLWalkStep step = visit(child);
        if (step == kWalkStop) return true;
        if (step == kWalkDescend && child->GetChildCount() && stack.Add(Frame{child, 0}) == kInvalidIndex)
            return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

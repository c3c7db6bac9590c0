// HUD component: the children of containers and lists, moved between them and the tree's
// top-level list.
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The place of the component in a list, searched from both ends at once: a component that just
// entered a list (created, or moved) was appended there, and lists are often emptied or moved in
// the order they were filled.
u32 FindFromBothEnds(const HUDTree::ElementList& list, const HUDElement* element) {
    for (u32 front = 0, back = list.GetCount(); front < back; ++front) {
        if (list[--back] == element) return back;
        if (list[front] == element) return front;
    }
    return kInvalidIndex;
}
}  // namespace

void HUDElement::ContainerAddChild(HUDElement* child) {
    if (!IsContainer()) {
        Log::Warning(0, "Trying to add a child to an element that is not a container");
        return;
    }
    if (!child) return;
    // A child from elsewhere (or destroyed) is never followed; a cycle would never end in drawing,
    // hit tests or destruction.
    if (!pTree || !pTree->IsElementRegistered(child)) {
        Log::Warning(0, "Trying to add a child that is not a component of the same HUD");
        return;
    }
    if (child->pParent == this) return;
    for (const HUDElement* ancestor = this; ancestor; ancestor = ancestor->pParent) {
        if (ancestor == child) {
            Log::Warning(0, "Trying to add an element to itself or to one of its children");
            return;
        }
    }
    // A component is in the child list of its parent only: leaving it, it goes to the top level.
    if (child->pParent) child->pParent->ContainerRemoveChild(child);
    if (aChildren.Add(child) == kInvalidIndex) return;
    child->pParent = this;
    HUDTree::ElementList& topLevel = pTree->TopLevelElements();
    const u32 at = FindFromBothEnds(topLevel, child);
    if (at != kInvalidIndex) topLevel.RemoveAt(at);
    pTree->OnElementZOrderChanged(child);
}

void HUDElement::ContainerRemoveChild(HUDElement* child) {
    if (!IsContainer()) {
        Log::Warning(0, "Trying to remove a child from an element that is not a container");
        return;
    }
    if (!child || child->pParent != this) return;
    const u32 at = FindFromBothEnds(aChildren, child);
    if (at == kInvalidIndex) return;
    aChildren.RemoveAt(at);
    child->pParent = nullptr;
    // A list's cells hold only its children.
    if (iType == kTypeList) RemoveElementFromListItems(child);
    if (!pTree) return;
    // A child is never in the top-level list: it goes at its end.
    pTree->TopLevelElements().Add(child);
    pTree->OnElementZOrderChanged(child);
}

}  // namespace EngineCore
}  // namespace Velmora

// HUD component: the children of containers and lists, moved between them and the tree's
// top-level list.
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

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
    if (child->pParent) child->pParent->ContainerRemoveChild(child);
    if (aChildren.Find(child) != kInvalidIndex) return;
    if (aChildren.Add(child) == kInvalidIndex) return;
    child->pParent = this;
    HUDTree::ElementList& topLevel = pTree->TopLevelElements();
    const u32 at = topLevel.Find(child);
    if (at != kInvalidIndex) topLevel.RemoveAt(at);
    pTree->OnElementZOrderChanged(child);
}

void HUDElement::ContainerRemoveChild(HUDElement* child) {
    if (!IsContainer()) {
        Log::Warning(0, "Trying to remove a child from an element that is not a container");
        return;
    }
    const u32 at = aChildren.Find(child);
    if (at == kInvalidIndex) return;
    aChildren.RemoveAt(at);
    child->pParent = nullptr;
    // A list's cells hold only its children.
    if (iType == kTypeList) RemoveElementFromListItems(child);
    if (!pTree) return;
    pTree->TopLevelElements().AddIfNotPresent(child);
    pTree->OnElementZOrderChanged(child);
}

}  // namespace EngineCore
}  // namespace Velmora

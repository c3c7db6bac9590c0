// HUD tree: the check of its own references. A reference to a destroyed component is compared
// with the registered ones and never followed. The action and timer lines are in
// HUDTree_Actions.cpp.
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool HUDTree::CheckValidity() const {
    bool valid = true;
    Array<u32, Memory::kCategoryHUD> tags;
    GetElementTagSlots(tags, String());
    for (u32 slot : tags) {
        if (IsElementRegistered(hElementTags.GetValueAt(slot))) continue;
        Log::WarningF(1, "Component with tagged as '%s' has been destroyed but is already referenced",
                      hElementTags.GetKeyAt(slot).GetText());
        valid = false;
    }
    if (!CheckActionAndTimerTags()) valid = false;
    for (u32 i = 0; i < aElements.GetCount(); ++i) {
        const HUDElement* parent = aElements[i]->pParent;
        if (!parent || IsElementRegistered(parent)) continue;
        Log::WarningF(1, "Component %d has a parent that have been destroyed but that is already referenced",
                      static_cast<int>(i));
        valid = false;
    }
    for (u32 i = 0; i < aElements.GetCount(); ++i) {
        const HUDElement* element = aElements[i];
        if (!element->IsContainer()) continue;
        for (const HUDElement* child : element->aChildren) {
            if (IsElementRegistered(child)) continue;
            Log::WarningF(1, "Component %d has a child that have been destroyed but that is already referenced",
                          static_cast<int>(i));
            valid = false;
        }
    }
    if (!CheckActionReferences()) valid = false;
    return valid;
}

}  // namespace EngineCore
}  // namespace Velmora

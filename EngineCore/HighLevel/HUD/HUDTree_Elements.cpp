// HUD tree: components created, destroyed and found by their tags.
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kHUDTreeElementsSourcePath = "EngineCore/HighLevel/HUD/HUDTree_Elements";
}  // namespace

HUDElement* HUDTree::CreateElement(HUDElement::Type type, const char* tag) {
    u32 index = 0;
    if (tag && hElementTags.SearchText(tag, index)) {
        Log::WarningF(0, "Could not create component : tag '%s' already in use", tag);
        return nullptr;
    }
    HUDElement* element = nullptr;
    if (!Alloc(element, true, kHUDTreeElementsSourcePath, __LINE__, Memory::kCategoryHUD)) {
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    element->SetType(type);
    element->pTree = this;
    if (!hElements.Add(element, element) || aTopLevelElements.Add(element) == kInvalidIndex) {
        // A component the tree cannot keep track of is no component of it.
        hElements.Remove(element);
        element->pTree = nullptr;
        Free(element);
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    OnElementZOrderChanged(element);
    if (tag && !hElementTags.Add(String(tag), element))
        Log::WarningF(0, "Could not tag component : tag '%s' already in use", tag);
    return element;
}

void HUDTree::DestroyElement(HUDElement* element) {
    u32 index = 0;
    if (!element || !hElements.SearchIndex(element, index)) return;
    // Back from an offscreen output first, so that no output keeps it.
    SetElementOffscreenOutput(element, String());
    hElements.RemoveAt(index);
    const u32 topLevel = aTopLevelElements.Find(element);
    if (topLevel != kInvalidIndex) aTopLevelElements.RemoveAt(topLevel);
    for (u32 i = 0; i < hElementTags.GetCount(); ++i) {
        if (hElementTags.GetValueAt(i) == element) {
            hElementTags.RemoveAt(i);
            break;
        }
    }
    ForgetInputReferences(element);
    ForgetReferenceToken(element);
    // Its destruction takes it out of its parent and destroys its children through this tree.
    Free(element);
}

bool HUDTree::IsElementRegistered(const HUDElement* element) const {
    u32 index = 0;
    return element && hElements.SearchIndex(element, index);
}

HUDElement* HUDTree::GetElement(const char* tag) const {
    u32 index = 0;
    return tag && hElementTags.SearchText(tag, index) ? hElementTags.GetValueAt(index) : nullptr;
}

const char* HUDTree::GetElementTag(const HUDElement* element) const {
    for (u32 i = 0; i < hElementTags.GetCount(); ++i) {
        if (hElementTags.GetValueAt(i) == element) return hElementTags.GetKeyAt(i).GetText();
    }
    return nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora

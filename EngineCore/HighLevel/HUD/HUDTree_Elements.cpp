// HUD tree: components created, destroyed and found by their tags.
#include <algorithm>
#include <cstring>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kHUDTreeElementsSourcePath = "EngineCore/HighLevel/HUD/HUDTree_Elements";
}  // namespace

HUDElement* HUDTree::CreateElement(HUDElement::Type type, const char* tag) {
    if (tag && hElementTags.FindText(tag)) {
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
    ElementEntry entry;
    entry.iIndex = aElements.GetCount();
    if (!hElements.Add(element, entry) || aElements.Add(element) == kInvalidIndex ||
        TopLevelElements().Add(element) == kInvalidIndex) {
        // A component the tree cannot keep track of is no component of it.
        if (aElements.GetCount() > entry.iIndex) aElements.RemoveAt(entry.iIndex);
        hElements.Remove(element);
        element->pTree = nullptr;
        Free(element);
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    OnElementZOrderChanged(element);
    if (!tag) return element;
    ElementEntry* filed = hElements.Find(element);
    filed->sTag = tag;
    if (hElementTags.Add(filed->sTag, element))
        filed->bTagged = true;
    else
        Log::WarningF(0, "Could not tag component : tag '%s' already in use", tag);
    return element;
}

void HUDTree::DestroyElement(HUDElement* element) {
    if (!IsElementRegistered(element)) return;
    // Back from an offscreen output first, so that no output keeps it.
    SetElementOffscreenOutput(element, String());
    UnregisterElement(element);
    if (!element->pParent) hDestroyedTopLevel.Add(element, true);
    ForgetInputReferences(element);
    ForgetDestroyedObject(element);
    // Its destruction takes it out of its parent and destroys its children through this tree.
    Free(element);
}

void HUDTree::UnregisterElement(HUDElement* element) {
    ElementEntry* entry = hElements.Find(element);
    if (entry->bTagged) hElementTags.Remove(entry->sTag, element);
    const u32 index = entry->iIndex;
    const u32 last = aElements.GetCount() - 1;
    if (index != last) {
        aElements[index] = aElements[last];
        hElements.Find(aElements[index])->iIndex = index;
    }
    aElements.RemoveAt(last);
    hElements.Remove(element);
}

void HUDTree::RemoveDestroyedTopLevel() {
    u32 kept = 0;
    for (HUDElement* element : aTopLevelElements) {
        if (!hDestroyedTopLevel.Find(element)) aTopLevelElements[kept++] = element;
    }
    aTopLevelElements.RemoveAt(kept, aTopLevelElements.GetCount() - kept);
    hDestroyedTopLevel.RemoveAll();
}

bool HUDTree::IsElementRegistered(const HUDElement* element) const { return element && hElements.Find(element); }

HUDElement* HUDTree::GetElement(const char* tag) const {
    HUDElement* const* element = tag ? hElementTags.FindText(tag) : nullptr;
    return element ? *element : nullptr;
}

const char* HUDTree::GetElementTag(const HUDElement* element) const {
    const ElementEntry* entry = element ? hElements.Find(element) : nullptr;
    return entry && entry->bTagged ? entry->sTag.GetText() : nullptr;
}

void HUDTree::GetElementTagSlots(Array<u32, Memory::kCategoryHUD>& slots, const String& prefix) const {
    const u32 length = prefix.GetCharCount();
    for (u32 slot = 0; slot < hElementTags.GetSlotCount(); ++slot) {
        if (!hElementTags.IsSlotUsed(slot)) continue;
        const String& tag = hElementTags.GetKeyAt(slot);
        if (tag.GetCharCount() >= length && std::memcmp(tag.GetText(), prefix.GetText(), length) == 0) slots.Add(slot);
    }
    std::sort(slots.begin(), slots.end(), [this](u32 a, u32 b) {
        return StringKeyOrder::Compare(hElementTags.GetKeyAt(a), hElementTags.GetKeyAt(b)) < 0;
    });
}

}  // namespace EngineCore
}  // namespace Velmora

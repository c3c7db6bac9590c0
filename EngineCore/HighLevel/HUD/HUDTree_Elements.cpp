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
    // The tag's slot, then the component's, load while the component is made.
    const u32 tagHash = tag ? ElementTagTable::HashOfText(tag) : 0;
    if (tag) hElementTags.Prefetch(tagHash);
    HUDElement* element = nullptr;
    if (!Alloc(element, true, kHUDTreeElementsSourcePath, __LINE__, Memory::kCategoryHUD)) {
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    hElements.Prefetch(element);
    if (tag && hElementTags.FindText(tag)) {
        Free(element);
        Log::WarningF(0, "Could not create component : tag '%s' already in use", tag);
        return nullptr;
    }
    element->SetType(type);
    element->pTree = this;
    ElementEntry entry;
    entry.iIndex = aElements.GetCount();
    ElementList& topLevel = TopLevelElements();
    // Filed in the set last, its slot having had the most time to load.
    const bool listed = aElements.Add(element) != kInvalidIndex;
    const bool placed = listed && topLevel.Add(element) != kInvalidIndex;
    if (!placed || !hElements.Add(element, entry)) {
        // A component the tree cannot keep track of is no component of it.
        if (placed) topLevel.RemoveAt(topLevel.GetCount() - 1);
        if (listed) aElements.RemoveAt(entry.iIndex);
        element->pTree = nullptr;
        Free(element);
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    OnElementZOrderChanged(element);
    if (!tag) return element;
    if (hElementTags.Add(String(tag), element))
        hElements.Find(element)->iTagHash = tagHash;
    else
        Log::WarningF(0, "Could not tag component : tag '%s' already in use", tag);
    return element;
}

void HUDTree::DestroyElement(HUDElement* element) {
    // The slot of the component that takes its place in the set loads while its own is found.
    if (!aElements.IsEmpty()) hElements.Prefetch(aElements[aElements.GetCount() - 1]);
    if (!IsElementRegistered(element)) return;
    // Back from an offscreen output first, so that no output keeps it.
    SetElementOffscreenOutput(element, String());
    UnregisterElement(element);
    if (!element->pParent) NoteDestroyedTopLevel(element);
    ForgetInputReferences(element);
    ForgetDestroyedObject(element);
    // Its destruction takes it out of its parent and destroys its children through this tree.
    Free(element);
}

void HUDTree::UnregisterElement(HUDElement* element) {
    const ElementEntry entry = *hElements.Find(element);
    // The tag's slot loads while the component leaves the set.
    if (entry.iTagHash) hElementTags.Prefetch(entry.iTagHash);
    const u32 last = aElements.GetCount() - 1;
    if (entry.iIndex != last) {
        aElements[entry.iIndex] = aElements[last];
        hElements.Find(aElements[entry.iIndex])->iIndex = entry.iIndex;
    }
    aElements.RemoveAt(last);
    hElements.Remove(element);
    if (entry.iTagHash) hElementTags.RemoveHashed(entry.iTagHash, element);
}

void HUDTree::RemoveDestroyedTopLevel() {
    const bool few = iDestroyedTopLevelCount <= kFewDestroyedTopLevel;
    HUDElement* const* const noted = aDestroyedTopLevel;
    HUDElement* const* const notedEnd = noted + (few ? iDestroyedTopLevelCount : 0);
    u32 kept = 0;
    for (HUDElement* element : aTopLevelElements) {
        const bool destroyed = few ? std::find(noted, notedEnd, element) != notedEnd : !IsElementRegistered(element);
        if (!destroyed) aTopLevelElements[kept++] = element;
    }
    aTopLevelElements.RemoveAt(kept, aTopLevelElements.GetCount() - kept);
    iDestroyedTopLevelCount = 0;
}

bool HUDTree::IsElementRegistered(const HUDElement* element) const { return element && hElements.Find(element); }

HUDElement* HUDTree::GetElement(const char* tag) const {
    HUDElement* const* element = tag ? hElementTags.FindText(tag) : nullptr;
    return element ? *element : nullptr;
}

const char* HUDTree::GetElementTag(const HUDElement* element) const {
    const ElementEntry* entry = element ? hElements.Find(element) : nullptr;
    const String* tag =
        entry && entry->iTagHash ? hElementTags.FindKeyOf(entry->iTagHash, const_cast<HUDElement*>(element)) : nullptr;
    return tag ? tag->GetText() : nullptr;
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

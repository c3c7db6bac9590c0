// HUD template: its descriptors, their creation and removal, the references they hold and the
// search for the resources they refer to.
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps three name-keyed tables of heap-allocated descriptors that the template owns. Creation
// checks the name, allocates through NewDesc and hands the descriptor to CreateEntry, which stores
// or frees it; removal by name, by index or of everything ends in RemoveEntryAt, which frees it.
// Both paths mark the template modified unless the destructor has blocked that. An element
// descriptor also owns one reference per non-null resource slot, and its destructor, Copy and the
// resource search all reach those slots through ForEachResource, so a slot left out there would be
// neither released nor found.
const char* const kHUDTemplateSourcePath = "EngineCore/HighLevel/HUD/HUDTemplate";

// Makes a descriptor with the engine allocator (memory category "HUD").
template <typename Desc, typename... Args>
Desc* NewDesc(Args... args) {
    // The memory is raw, so the constructor runs in place, and only when the allocation succeeded.
    // A null result passes on to CreateEntry, which turns it into a failed creation.
    void* block = Memory::OptimizedMalloc(sizeof(Desc), Memory::kCategoryHUD, kHUDTemplateSourcePath, __LINE__);
    return block ? new (block) Desc(args...) : nullptr;
}

// The setters' swap: the slot gives back what it held and holds a reference on value.
template <typename T>
void SwapReference(T*& slot, T* value) {
    // Without this return, setting the pointer already held could release its last reference and
    // destroy the object before AddRef reached it.
    if (slot == value) return;
    if (slot) slot->Release();
    slot = value;
    if (slot) slot->AddRef();
}

// Fonts, movies, render maps and pixel maps are asked for their own references.
bool IsNestedSearchType(Resource::Type type) {
    // Textures are left out: the search can list them but does not look inside them.
    return type == Resource::kTypeFont || type == Resource::kTypeMovie || type == Resource::kTypeRenderMap ||
           type == Resource::kTypePixelMap;
}
}  // namespace

HUDTemplate::ElementDesc::~ElementDesc() {
    // The slots have different pointer types, so the visitor is generic; Release needs each
    // resource class complete, hence the includes above.
    ForEachResource(*this, [](auto*& slot, Resource::Type) {
        if (slot) slot->Release();
        slot = nullptr;
    });
}

// A null source or the descriptor itself changes nothing. The type and parent name are copied too,
// but not the name, which is only the key in the template's table.
void HUDTemplate::ElementDesc::Copy(const ElementDesc* source) {
    if (!source || source == this) return;
    // The assignment at the end copies bare pointers, so the references this descriptor will own
    // are taken here. A texture held by both descriptors with a count of 2 goes to 3 here and back
    // to 2 in the next pass.
    ForEachResource(*source, [](auto* const& slot, Resource::Type) {
        if (slot) slot->AddRef();
    });
    // The old references must go before the assignment overwrites the pointers, or nothing could
    // release them any more.
    ForEachResource(*this, [](auto*& slot, Resource::Type) {
        if (slot) slot->Release();
    });
    *this = *source;
}

void HUDTemplate::ElementDesc::SetBackgroundImage(GFXTexture* texture) { SwapReference(pBackgroundImage, texture); }
void HUDTemplate::ElementDesc::SetLabelFont(GFXFont* font) { SwapReference(oLabel.pFont, font); }
void HUDTemplate::ElementDesc::SetEditFont(GFXFont* font) { SwapReference(oEdit.oText.pFont, font); }
void HUDTemplate::ElementDesc::SetCheckFont(GFXFont* font) { SwapReference(oCheck.oText.pFont, font); }
void HUDTemplate::ElementDesc::SetButtonFont(GFXFont* font) { SwapReference(oButton.oText.pFont, font); }
void HUDTemplate::ElementDesc::SetListFont(GFXFont* font) { SwapReference(oList.oText.pFont, font); }
void HUDTemplate::ElementDesc::SetListItemsBackgroundImage(GFXTexture* texture) {
    SwapReference(oList.pItemsBackgroundImage, texture);
}
void HUDTemplate::ElementDesc::SetListItemsBackgroundImageSelected(GFXTexture* texture) {
    SwapReference(oList.pItemsBackgroundImageSelected, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarArrowTopImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarArrowTop, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarArrowBottomImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarArrowBottom, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarBackgroundTopImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarBackgroundTop, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarBackgroundMiddleImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarBackgroundMiddle, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarBackgroundBottomImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarBackgroundBottom, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarForegroundTopImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarForegroundTop, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarForegroundMiddleImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarForegroundMiddle, texture);
}
void HUDTemplate::ElementDesc::SetListScrollBarForegroundBottomImage(GFXTexture* texture) {
    SwapReference(oList.pScrollBarForegroundBottom, texture);
}
void HUDTemplate::ElementDesc::SetMovieClip(MOVMovie* movie) { SwapReference(pMovie, movie); }
void HUDTemplate::ElementDesc::SetSliderThumbImage(GFXTexture* texture) { SwapReference(oSlider.pThumbImage, texture); }
void HUDTemplate::ElementDesc::SetRenderMap(GFXRenderMap* renderMap) { SwapReference(pRenderMap, renderMap); }
void HUDTemplate::ElementDesc::SetPixelMap(GFXPixelMap* pixelMap) { SwapReference(pPixelMap, pixelMap); }
void HUDTemplate::ElementDesc::SetCheckCheckedIcon(GFXTexture* texture) { SwapReference(oCheck.pCheckedIcon, texture); }
void HUDTemplate::ElementDesc::SetCheckUncheckedIcon(GFXTexture* texture) {
    SwapReference(oCheck.pUncheckedIcon, texture);
}

bool HUDTemplate::Create(HUDTemplate** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kHUDTemplateSourcePath, __LINE__, Memory::kCategoryHUD)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate hud template");
        return false;
    }
    return true;
}

HUDTemplate::~HUDTemplate() {
    // Each removal below calls SetModified(true); the block keeps the flag as it was while the
    // template is torn down.
    BlockModified(true);
    RemoveAllElements();
    RemoveAllActions();
    RemoveAllTimers();
    BlockModified(false);
}

void HUDTemplate::SetModified(bool modified) {
    // While blocked, a call to clear the flag is ignored as well as one to set it.
    if (bModifiedBlocked) return;
    if (modified)
        iFlags |= kFlagModified;
    else
        iFlags &= ~kFlagModified;
}

// The table stores pointers, so a descriptor found here keeps its address while other entries come
// and go, until its own entry is removed.
template <typename Desc>
Desc* HUDTemplate::Find(const StringHashTable<Desc*>& table, const String& name) {
    u32 index = 0;
    return table.SearchIndex(name, index) ? table.GetValueAt(index) : nullptr;
}

HUDTemplate::ElementDesc* HUDTemplate::GetElement(const String& name) const { return Find(oElements, name); }
HUDTemplate::ActionDesc* HUDTemplate::GetAction(const String& name) const { return Find(oActions, name); }
HUDTemplate::TimerDesc* HUDTemplate::GetTimer(const String& name) const { return Find(oTimers, name); }

// Takes ownership of desc: it ends up in the table or is freed here, so callers have nothing to
// clean up. The modified flag is set only after the entry is in.
template <typename Desc>
Desc* HUDTemplate::CreateEntry(StringHashTable<Desc*>& table, const String& name, Desc* desc) {
    if (!desc) return nullptr;
    if (!table.Add(name, desc)) {
        Free(desc);
        return nullptr;
    }
    SetModified(true);
    return desc;
}

HUDTemplate::ElementDesc* HUDTemplate::CreateElement(const String& name, HUDElement::Type type) {
    u32 index = 0;
    // The name is checked before anything is allocated, so a duplicate leaves the existing
    // descriptor alone; index is needed only for the call.
    if (name.IsEmpty() || oElements.SearchIndex(name, index)) return nullptr;
    return CreateEntry(oElements, name, NewDesc<ElementDesc>(static_cast<u8>(type)));
}

HUDTemplate::ActionDesc* HUDTemplate::CreateAction(const String& name) {
    u32 index = 0;
    if (name.IsEmpty() || oActions.SearchIndex(name, index)) return nullptr;
    return CreateEntry(oActions, name, NewDesc<ActionDesc>());
}

HUDTemplate::TimerDesc* HUDTemplate::CreateTimer(const String& name) {
    u32 index = 0;
    if (name.IsEmpty() || oTimers.SearchIndex(name, index)) return nullptr;
    return CreateEntry(oTimers, name, NewDesc<TimerDesc>());
}

// The index is not checked: callers pass one that SearchIndex found or that is below the count.
// Freeing an element descriptor runs its destructor, which gives back its resources, and pointers
// obtained earlier from the getters then dangle.
template <typename Desc>
void HUDTemplate::RemoveEntryAt(StringHashTable<Desc*>& table, u32 index) {
    Desc* desc = table.GetValueAt(index);
    Free(desc);
    table.RemoveAt(index);
    SetModified(true);
}

template <typename Desc>
void HUDTemplate::RemoveEntry(StringHashTable<Desc*>& table, const String& name) {
    u32 index = 0;
    if (table.SearchIndex(name, index)) RemoveEntryAt(table, index);
}

void HUDTemplate::RemoveElement(const String& name) {
    // No element has the empty name; the top-level elements, whose parent name is empty, stay.
    if (name.IsEmpty()) return;
    // Walks down from name, one element below the last one of the path at a time, and removes an
    // element once nothing is left below it. An element met again lies on a loop of parent names:
    // it is on the path already and goes once, with the path.
    StringHashMap<bool> visited;
    // The chain from name down to the current element. With B under A and C under B, it grows to
    // A, B, C, and the removals run C, B, A.
    Array<String> path;
    visited.Add(name, true);
    path.Add(name);
    while (path.GetCount() > 0) {
        // A copy, since the path grows or shrinks while the name is still in use.
        const String parent = path[path.GetCount() - 1];
        u32 child = kInvalidIndex;
        // The scan restarts at the first entry each time, because removals shift the table's
        // indices. If A and B name each other as parent, starting at A finds B; below B, A is
        // already visited, so B goes first and then A.
        for (u32 i = 0; i < oElements.GetCount() && child == kInvalidIndex; ++i) {
            if (oElements.GetValueAt(i)->sParentName == parent && !visited.Find(oElements.GetKeyAt(i))) child = i;
        }
        if (child != kInvalidIndex) {
            const String key = oElements.GetKeyAt(child);
            visited.Add(key, true);
            path.Add(key);
            continue;
        }
        // Does nothing when the starting name has no element, yet elements that name it as their
        // parent have been removed by then.
        RemoveEntry(oElements, parent);
        path.RemoveAt(path.GetCount() - 1);
    }
}

void HUDTemplate::RemoveElementAt(u32 index) { RemoveEntryAt(oElements, index); }
void HUDTemplate::RemoveAction(const String& name) { RemoveEntry(oActions, name); }
void HUDTemplate::RemoveActionAt(u32 index) { RemoveEntryAt(oActions, index); }
void HUDTemplate::RemoveTimer(const String& name) { RemoveEntry(oTimers, name); }
void HUDTemplate::RemoveTimerAt(u32 index) { RemoveEntryAt(oTimers, index); }

// Skips RemoveElement's search for children, which would rescan the table for each entry.
void HUDTemplate::RemoveAllElements() {
    // Everything goes, so the order below the containers does not matter: each once, last first.
    while (oElements.GetCount() > 0) RemoveEntryAt(oElements, oElements.GetCount() - 1);
}

void HUDTemplate::RemoveAllActions() {
    while (oActions.GetCount() > 0) RemoveEntryAt(oActions, oActions.GetCount() - 1);
}

void HUDTemplate::RemoveAllTimers() {
    while (oTimers.GetCount() > 0) RemoveEntryAt(oTimers, oTimers.GetCount() - 1);
}

// True when at least one resource was added, here or by a nested search.
bool HUDTemplate::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const {
    bool added = false;
    for (const ElementDesc* desc : oElements.GetValues()) {
        ElementDesc::ForEachResource(*desc, [&](auto* const& slot, Resource::Type slotType) {
            if (!slot) return;
            const Resource* resource = slot;
            // The type filter covers only the slot's own resource. With kTypeTexture, a font is
            // not added itself, but the nested search below still asks it for its textures. That
            // search runs whatever the value of recursive, which is just passed on.
            if ((type == slotType || type == kTypeAll) && resource->AddReferenceTo(list, modifiedOnly)) added = true;
            if (IsNestedSearchType(slotType) &&
                resource->SearchReferencedResources(type, list, modifiedOnly, recursive))
                added = true;
        });
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora

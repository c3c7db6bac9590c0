// The tree's offscreen outputs: top-level components routed by output name into render maps
// instead of the screen, and back.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/HUD/HUDOutput.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Given to the allocator with the line number to mark where an output was allocated.
const char* const kHUDTreeOutputsSourcePath = "EngineCore/HighLevel/HUD/HUDTree";
}  // namespace

HUDOutput* HUDTree::GetOffscreenOutput(const String& name) const {
    u32 index = 0;
    return hOutputs.SearchIndex(name, index) ? hOutputs.GetValueAt(index) : nullptr;
}

// Gives a position in the output table, or kInvalidIndex when the element is in no output. Adding
// or removing outputs can shift positions, so the result must be used before the table changes.
u32 HUDTree::FindOffscreenOutputOf(const HUDElement* element) const {
    for (u32 i = 0; i < hOutputs.GetCount(); ++i) {
        if (hOutputs.GetValueAt(i)->GetTopLevelElements().Find(const_cast<HUDElement*>(element)) != kInvalidIndex)
            return i;
    }
    return kInvalidIndex;
}

// Returns the output already held under the name or makes an enabled one on the pack's render map.
// Null means that the map, the memory or the table entry could not be had.
HUDOutput* HUDTree::CreateOffscreenOutput(const String& name) {
    HUDOutput* output = GetOffscreenOutput(name);
    if (output) return output;
    // The factory refuses names that leave the pack's folders.
    Resource* map = ResourceFactory::GetPackResource(Resource::kTypeRenderMap, name);
    if (!map) return nullptr;
    if (Alloc(output, true, kHUDTreeOutputsSourcePath, __LINE__, Memory::kCategoryHUD)) {
        output->SetRenderMap(static_cast<GFXRenderMap*>(map));
        output->SetEnabled(true);
        // An output that could not be entered in the table would have no owner, so it is freed and
        // null is returned.
        if (!hOutputs.Add(name, output)) Free(output), output = nullptr;
    }
    // Gives back the reference taken by the lookup, on success and on failure alike.
    map->Release();
    return output;
}

// Moves a registered element without a parent into the named output; an empty name brings it back
// to the screen.
bool HUDTree::SetElementOffscreenOutput(HUDElement* element, const String& name) {
    if (!IsElementRegistered(element) || element->GetParent()) return false;
    if (!name.IsEmpty()) {
        HUDOutput* output = CreateOffscreenOutput(name);
        if (!output) return false;
        // Looked for after the creation, which may move the table's entries.
        const u32 previous = FindOffscreenOutputOf(element);
        // Added to the new output before it leaves its old place, so a refusal leaves the element
        // where it was.
        if (!output->AddTopLevelElement(element)) return false;
        RemoveFirstTopLevel(element);
        // From one output to another: it leaves the first, which goes when it is left empty.
        if (previous != kInvalidIndex) TakeOutOfOutput(previous, element);
        return true;
    }
    const u32 current = FindOffscreenOutputOf(element);
    if (current == kInvalidIndex) return false;
    // Put back among the screen's elements first, because the next step may destroy the output.
    TopLevelElements().AddIfNotPresent(element);
    TakeOutOfOutput(current, element);
    return true;
}

// Destroys the output once its last element is gone, after which the index no longer refers to it.
void HUDTree::TakeOutOfOutput(u32 index, HUDElement* element) {
    HUDOutput* output = hOutputs.GetValueAt(index);
    output->RemoveTopLevelElement(element);
    if (output->GetTopLevelElements().GetCount() == 0) DestroyOffscreenOutputAt(index);
}

void HUDTree::RemoveFirstTopLevel(HUDElement* element) {
    ElementList& topLevel = TopLevelElements();
    const u32 index = topLevel.Find(element);
    if (index != kInvalidIndex) topLevel.RemoveAt(index);
}

bool HUDTree::EnableOffscreenOutput(const String& name, bool enable) {
    HUDOutput* output = GetOffscreenOutput(name);
    if (output) output->SetEnabled(enable);
    // Tells whether the output exists, not whether it is now enabled.
    return output != nullptr;
}

bool HUDTree::IsOffscreenOutputEnabled(const String& name) const {
    const HUDOutput* output = GetOffscreenOutput(name);
    return output && output->IsEnabled();
}

void HUDTree::DestroyOffscreenOutput(const String& name) {
    u32 index = 0;
    if (hOutputs.SearchIndex(name, index)) DestroyOffscreenOutputAt(index);
}

void HUDTree::DestroyOffscreenOutputAt(u32 index) {
    if (index >= hOutputs.GetCount()) return;
    HUDOutput* output = hOutputs.GetValueAt(index);
    // Elements still inside return to the screen's list before the output is freed, so none is
    // lost with it.
    while (output->GetTopLevelElements().GetCount() != 0) {
        TopLevelElements().AddIfNotPresent(output->GetTopLevelElements()[0]);
        output->RemoveTopLevelElementAt(0);
    }
    Free(output);
    hOutputs.RemoveAt(index);
}

void HUDTree::DestroyAllOffscreenOutputs() {
    while (hOutputs.GetCount() != 0) DestroyOffscreenOutputAt(0);
}

}  // namespace EngineCore
}  // namespace Velmora

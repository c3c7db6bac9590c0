// An offscreen HUD output: a render map that some top-level HUD components are drawn into instead
// of the screen, an enabled flag, and those components in the order they were added (each once,
// not owned: the HUD tree owns them).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXRenderMap;
class HUDElement;

class HUDOutput {
public:
    enum Flags : u32 { kFlagEnabled = 0x1 };
    typedef Array<HUDElement*, Memory::kCategoryHUD> ElementList;

    HUDOutput() = default;
    // Releases the render map; the components are not touched.
    ~HUDOutput();
    HUDOutput(const HUDOutput&) = delete;
    HUDOutput& operator=(const HUDOutput&) = delete;

    bool IsEnabled() const { return (iFlags & kFlagEnabled) != 0; }
    void SetEnabled(bool enabled) { iFlags = enabled ? (iFlags | kFlagEnabled) : (iFlags & ~kFlagEnabled); }

    // Takes a reference on the new map and gives back the old one; the map already held changes
    // nothing.
    void SetRenderMap(GFXRenderMap* map);
    GFXRenderMap* GetRenderMap() const { return pRenderMap; }

    // False when the component is there already.
    bool AddTopLevelElement(HUDElement* element);
    // Removes the first occurrence, keeping the others' order; nothing for a missing component or
    // an index past the end.
    void RemoveTopLevelElement(HUDElement* element);
    void RemoveTopLevelElementAt(u32 index);
    void RemoveAllTopLevelElements() { aTopLevelElements.RemoveAll(); }
    const ElementList& GetTopLevelElements() const { return aTopLevelElements; }

private:
    u32 iFlags = 0;
    GFXRenderMap* pRenderMap = nullptr;
    ElementList aTopLevelElements;
};

}  // namespace EngineCore
}  // namespace Velmora

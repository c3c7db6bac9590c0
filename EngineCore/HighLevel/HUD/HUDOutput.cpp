// An offscreen HUD output's render map and component list.
#include "EngineCore/HighLevel/HUD/HUDOutput.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"

namespace Velmora {
namespace EngineCore {

// Holds one counted reference on the render map and plain pointers to the components, so
// destroying the output gives back the map and merely forgets the components.
HUDOutput::~HUDOutput() {
    SetRenderMap(nullptr);
    RemoveAllTopLevelElements();
}

void HUDOutput::SetRenderMap(GFXRenderMap* map) {
    if (map == pRenderMap) return;
    if (pRenderMap) pRenderMap->Release();
    pRenderMap = map;
    if (pRenderMap) pRenderMap->AddRef();
}

bool HUDOutput::AddTopLevelElement(HUDElement* element) {
    if (aTopLevelElements.Find(element) != kInvalidIndex) return false;
    return aTopLevelElements.Add(element) != kInvalidIndex;
}

void HUDOutput::RemoveTopLevelElement(HUDElement* element) {
    // A missing component makes Find return kInvalidIndex, which the range check in
    // RemoveTopLevelElementAt then turns into no removal.
    RemoveTopLevelElementAt(aTopLevelElements.Find(element));
}

void HUDOutput::RemoveTopLevelElementAt(u32 index) {
    if (index < aTopLevelElements.GetCount()) aTopLevelElements.RemoveAt(index);
}

}  // namespace EngineCore
}  // namespace Velmora

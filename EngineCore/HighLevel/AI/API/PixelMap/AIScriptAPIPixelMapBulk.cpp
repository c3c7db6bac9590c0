// AIScriptAPIPixelMap: the whole canvas copied in from a plug-in's memory or handed out to it.
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPIPixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"

namespace Velmora {
namespace EngineCore {

void AIScriptAPIPixelMap::SetPixels(GFXPixelMap* map, const void* pixels) {
    if (map) map->SetPixels(static_cast<const GFXColor*>(pixels));
}

bool AIScriptAPIPixelMap::GetPixels(GFXPixelMap* map, void*& pixels) {
    if (!map) return false;
    pixels = map->GetPixelArray();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

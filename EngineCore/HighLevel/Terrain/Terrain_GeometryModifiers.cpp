// Terrain geometry modifiers: their defaults and resources.
#include "EngineCore/HighLevel/Terrain/Terrain.h"

#include <cfloat>

#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

Terrain::GeometryModifier::GeometryModifier()
    : iFlags(0),
      iType(0),
      iOperatorType(0),
      fAmount(1.0f),
      fSoftness(0.5f),
      fHeightMin(FLT_MIN),
      fHeightMax(FLT_MAX),
      fDotMin(FLT_MIN),
      fDotMax(FLT_MAX),
      aParameters{},
      aResources{} {}

Terrain::GeometryModifier::~GeometryModifier() {
    for (Resource*& resource : aResources) {
        if (resource) resource->Release();
        resource = nullptr;
    }
}

}  // namespace EngineCore
}  // namespace Velmora

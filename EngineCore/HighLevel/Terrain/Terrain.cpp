// Terrain: construction with its defaults, destruction (the chunk tree's nodes before the roads),
// the data address, and the wait for the particle updater that every writer of chunk geometry
// goes through.
#include "EngineCore/HighLevel/Terrain/Terrain.h"

#include <strings.h>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

Terrain::Terrain()
    : oMaterialEmissive(0x000000FFu),
      oMaterialAmbient(0x404040FFu),
      oMaterialDiffuse(0x808080FFu),
      oMaterialSpecular(0x000000FFu),
      oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      iGridWidth(0),
      iGridDepth(0),
      iChunkSize(kDefaultChunkSize),
      iTextureFilteringMode(kDefaultTextureFilteringMode),
      bPerPixelLighting(1),
      iChunkAlbedoMapSize(kDefaultChunkMapSize),
      iChunkNormalMapSize(kDefaultChunkMapSize),
      iChunkLightMapSize(kDefaultChunkMapSize),
      iFlags(0),
      fNodeScreenSizeThreshold(kDefaultNodeScreenSizeThreshold),
      pScene(nullptr) {}

Terrain::~Terrain() {
    WaitForConcurrentReaders();
    pScene = nullptr;
    RemoveAllChunks();
    RemoveAllMaterialLayers();
    RemoveAllVegetationLayers();
    RemoveAllGeometryModifiers();
    sDatasURL.Empty();
    oChunkTree.DestroyNodes();
    RemoveAllRoadLayers();
}

void Terrain::WaitForConcurrentReaders() {
    if (GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater()) updater->Flush();
}

namespace {
// Whether the address names a scheme the chunk textures may be fetched with, and something after it.
bool IsWebAddress(const char* url) {
    for (const char* scheme : {"http://", "https://"}) {
        const size_t length = std::strlen(scheme);
        if (strncasecmp(url, scheme, length) == 0) return url[length] != '\0';
    }
    return false;
}
}  // namespace

void Terrain::SetDatasURL(const String& url) {
    sDatasURL.Empty();
    if (!IsWebAddress(url.GetText())) return;
    sDatasURL = url;
    if (sDatasURL.GetText()[sDatasURL.GetCharCount() - 1] != '/') sDatasURL += '/';
}

}  // namespace EngineCore
}  // namespace Velmora

// Scene file: the ocean section (its settings, the foam map's name and whether an ocean exists),
// read with the fields its file version holds and written in the current layout.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFileSection.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool Scene::LoadOceanSettings(File& file, u8 version) {
    bool create = false;
    {
        SceneFileSection section(file);
        if (!section.IsOpen()) return false;
        // The grid size read below is the size of the ocean the section describes: an ocean built
        // with another one does not outlive the loading.
        DestroyOcean(true);
        u8 exists = 0;
        section.Read(exists);
        section.Read(vOceanOrigin.x);
        section.Read(vOceanOrigin.y);
        section.Read(vOceanOrigin.z);
        section.Read(iOceanGridSize);
        section.Read(fOceanUnitSize);
        section.Read(fOceanWavesAmplitude);
        section.Read(fOceanWavesTiling);
        section.Read(fOceanWavesFrequency);
        section.Read(vOceanWind);
        section.Read(oOceanSurfaceColor);
        section.Read(oOceanUnderwaterFogColor);
        section.Read(fOceanUnderwaterFogDensity);
        section.Read(fOceanReflectionNoiseScale);
        section.Read(fOceanRefractionNoiseScale);
        section.Read(fOceanSurfaceColorMaxDistance);
        section.Read(fOceanNormalMapTiling);
        section.Read(fOceanFoamMapTiling);
        section.Read(fOceanFresnelPower);
        section.Read(fOceanFresnelBias);
        String foamMap;
        section.Read(foamMap);
        if (version > 32) section.Read(fOceanReflectorBias);
        if (version > 35) section.Read(fOceanDepthAttenuationFactor);
        if (version >= 40) section.Read(iOceanFlags);
        if (!foamMap.IsEmpty()) {
            Resource* texture = ResourceFactory::GetPackResource(Resource::kTypeTexture, foamMap);
            if (texture && texture->GetType() == Resource::kTypeTexture) {
                SetOceanFoamMap(static_cast<GFXTexture*>(texture));
            } else {
                Log::Warning(Log::kCategoryLoadSave, "Could not load ocean foam texture");
            }
            if (texture) texture->Release();
        }
        create = exists != 0;
    }
    // The section is closed first: the ocean is no part of it.
    if (create) CreateOcean(iOceanGridSize, fOceanUnitSize, fOceanWavesTiling);
    return true;
}

bool Scene::SaveOceanSettings(File& file) {
    if (!file.BeginWriteSection()) return false;
    const u8 exists = HasOcean() ? 1 : 0;
    file << exists << vOceanOrigin.x << vOceanOrigin.y << vOceanOrigin.z << iOceanGridSize << fOceanUnitSize
         << fOceanWavesAmplitude << fOceanWavesTiling << fOceanWavesFrequency << vOceanWind.x << vOceanWind.y
         << oOceanSurfaceColor << oOceanUnderwaterFogColor << fOceanUnderwaterFogDensity << fOceanReflectionNoiseScale
         << fOceanRefractionNoiseScale << fOceanSurfaceColorMaxDistance << fOceanNormalMapTiling << fOceanFoamMapTiling
         << fOceanFresnelPower << fOceanFresnelBias << (pOceanFoamMap ? pOceanFoamMap->GetName() : String())
         << fOceanReflectorBias << fOceanDepthAttenuationFactor << iOceanFlags;
    return file.EndWriteSection();
}

}  // namespace EngineCore
}  // namespace Velmora

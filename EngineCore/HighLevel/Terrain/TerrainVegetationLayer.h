// One kind of vegetation scattered over a terrain: grass drawn with a texture or copies of an
// object model, with the settings their drawing uses, the chunks it covers with their mask maps,
// and the instances to draw this frame; with the record the terrain section stores it in.
#pragma once

#include "EngineCore/HighLevel/Terrain/TerrainChunkCoverage.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXEntityAnchor.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXTexture;
class ObjectModel;

class TerrainVegetationLayer {
public:
    enum Type : u8 { kTypeGrass = 0, kTypeObjectModel = 1 };
    // Flag bits; the others pass through the record unchanged.
    enum Flags : u8 { kFlagHidden = 0x02 };
    static constexpr u8 kDefaultGrassTextureFilteringMode = 1;
    static constexpr u32 kDefaultMaxVisibleInstances = 1000000;

    TerrainVegetationLayer();
    ~TerrainVegetationLayer();
    TerrainVegetationLayer(const TerrainVegetationLayer&) = delete;
    TerrainVegetationLayer& operator=(const TerrainVegetationLayer&) = delete;

    // Any type other than grass and object model has neither resource.
    u8 iType;
    u8 iFlags;
    // Neither stored nor copied.
    u8 iGrassTextureFilteringMode;
    GFXColor oGrassColor;
    // Width (x) and height (y) of an instance.
    Vector2 vGrassSize;
    float fScaleRandomFactor;
    float fGrassViewDistance;
    float fGrassAlphaRef;
    float fGrassDensity;
    float aGrassSlopeRange[4];
    float fGrassSlopeInfluence;
    float fGrassWindAmplitude;
    float fGrassWindSpeed;
    TerrainChunkCoverage oCoverage;
    float fGrassAlbedoMapMix;
    float fGrassLightMapMix;
    float aGrassHeightRange[4];
    // Neither stored nor copied.
    u32 iMaxVisibleInstances;
    // Rebuilt by the terrain every frame; neither stored nor copied.
    Array<GFXEntityAnchor> aInstances;
    // Carried with the layer; nothing here reads it.
    String sText;

    // The layer holds one reference on each that is set.
    GFXTexture* GetGrassTexture() const { return pGrassTexture; }
    ObjectModel* GetMeshModel() const { return pMeshModel; }
    // Each releases the one it held and takes a reference on the new one; the same one again
    // changes nothing.
    void SetGrassTexture(GFXTexture* texture);
    void SetMeshModel(ObjectModel* model);

    // The record, as the terrain section of the given version holds it, into a fresh layer. The
    // resource name is looked up below the kernel's current pack, as a texture for grass and as an
    // object model for models; one not found leaves the field null. A short record leaves the
    // rest at the defaults. True.
    bool Load(File& file, u8 sectionVersion);
    // The newest form of the record. True.
    bool Save(File& file);
    // The stored settings, the resource of the layer's type (one more reference) and the covered
    // chunks, into a fresh layer. True.
    bool Copy(const TerrainVegetationLayer& other);

private:
    GFXTexture* pGrassTexture;
    ObjectModel* pMeshModel;
};

}  // namespace EngineCore
}  // namespace Velmora

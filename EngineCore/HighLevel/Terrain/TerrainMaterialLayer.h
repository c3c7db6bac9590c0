// One ground material of a terrain as the editor keeps it: map names, colour, texture-coordinate
// placement, height and slope ranges, softness, and the chunks it covers with their mask maps;
// with the record the terrain section stores it in.
#pragma once

#include "EngineCore/HighLevel/Terrain/TerrainChunkCoverage.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class Resource;

class TerrainMaterialLayer {
public:
    // Flag bits; the others pass through the record unchanged.
    enum Flags : u8 { kFlagUseTerrainUVSpace = 0x04, kFlagDisappearUnderRoads = 0x08 };

    TerrainMaterialLayer();
    ~TerrainMaterialLayer();
    TerrainMaterialLayer(const TerrainMaterialLayer&) = delete;
    TerrainMaterialLayer& operator=(const TerrainMaterialLayer&) = delete;

    u8 iType;
    u8 iFlags;
    // How the layer combines with the layers below it.
    u8 iOperator;
    String sAlbedoMapName;
    String sNormalMapName;
    GFXColor oColor;
    Vector2 vUVOffset;
    Vector2 vUVScale;
    float fSoftness;
    float aHeightRange[4];
    float aSlopeRange[4];
    u16 iRelaxingIterations;
    TerrainChunkCoverage oCoverage;
    String sName;

    // The maps' resources; the layer holds one reference on each that is set.
    Resource* GetAlbedoMap() const { return pAlbedoMap; }
    Resource* GetNormalMap() const { return pNormalMap; }

    // The record, as the terrain section of the given version holds it, into a fresh layer. A
    // short record leaves the rest at the defaults. True.
    bool Load(File& file, u8 sectionVersion);
    // The newest form of the record. True.
    bool Save(File& file);
    // Every field but the resources, into a fresh layer. True.
    bool Copy(const TerrainMaterialLayer& other);

private:
    Resource* pAlbedoMap;
    Resource* pNormalMap;
};

}  // namespace EngineCore
}  // namespace Velmora

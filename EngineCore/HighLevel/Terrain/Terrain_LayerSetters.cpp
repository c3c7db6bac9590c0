// Terrain layers: the setters of the material and vegetation layers' fields, each ignoring an
// index out of range.
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The range is taken as a reference to an array of exactly four floats, so an array of another
// size does not compile. The values go in as given, with no sorting or clamping: the caller
// decides their order.
void SetRange(float (&range)[4], float a, float b, float c, float d) {
    range[0] = a;
    range[1] = b;
    range[2] = c;
    range[3] = d;
}
// Changes one bit and keeps the others. The operands are promoted to int, so ~bit has high bits
// set and the result is cast back to u8. With flags 0x05 and bit 0x04, setting leaves 0x05 and
// clearing gives 0x01.
void SetFlag(u8& flags, u8 bit, bool set) { flags = set ? u8(flags | bit) : u8(flags & ~bit); }
}  // namespace

// The plain fields follow this pattern: the looked-up layer goes to SetField untested, along with
// a pointer to the member to write. The flag and range setters reach into the layer themselves, so
// they test the pointer first.
void Terrain::SetMaterialLayerNameAt(u32 index, const String& name) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::sName, name);
}
void Terrain::SetMaterialLayerOperatorAt(u32 index, Operator op) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::iOperator, op);
}
void Terrain::SetMaterialLayerColorAt(u32 index, GFXColor color) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::oColor, color);
}
// The stored name is also what SearchReferencedResources lists as a texture when editing data is
// wanted. An empty name is skipped there.
void Terrain::SetMaterialLayerAlbedoMapNameAt(u32 index, const String& name) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::sAlbedoMapName, name);
}
void Terrain::SetMaterialLayerNormalMapNameAt(u32 index, const String& name) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::sNormalMapName, name);
}
void Terrain::SetMaterialLayerUVScaleAt(u32 index, const Vector2& scale) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::vUVScale, scale);
}
void Terrain::SetMaterialLayerUVOffsetAt(u32 index, const Vector2& offset) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::vUVOffset, offset);
}
// The count is 16 bits wide, so a larger argument wraps at the call: 70000 arrives as 4464.
void Terrain::SetMaterialLayerRelaxingIterationsAt(u32 index, u16 iterations) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::iRelaxingIterations, iterations);
}
// This switch shares iFlags with the one for disappearing under roads, so it goes through SetFlag;
// writing the whole field would lose the other bit.
void Terrain::SetMaterialLayerUseTerrainUVSpaceAt(u32 index, bool use) {
    if (TerrainMaterialLayer* layer = FindMaterialLayer(index))
        SetFlag(layer->iFlags, TerrainMaterialLayer::kFlagUseTerrainUVSpace, use);
}
void Terrain::SetMaterialLayerDisappearUnderRoadsAt(u32 index, bool disappear) {
    if (TerrainMaterialLayer* layer = FindMaterialLayer(index))
        SetFlag(layer->iFlags, TerrainMaterialLayer::kFlagDisappearUnderRoads, disappear);
}
// The four values land in aHeightRange in argument order. Nothing checks here that they ascend.
void Terrain::SetMaterialLayerHeightRangeAt(u32 index, float a, float b, float c, float d) {
    if (TerrainMaterialLayer* layer = FindMaterialLayer(index)) SetRange(layer->aHeightRange, a, b, c, d);
}
void Terrain::SetMaterialLayerSlopeRangeAt(u32 index, float a, float b, float c, float d) {
    if (TerrainMaterialLayer* layer = FindMaterialLayer(index)) SetRange(layer->aSlopeRange, a, b, c, d);
}
void Terrain::SetMaterialLayerSoftnessAt(u32 index, float softness) {
    SetField(FindMaterialLayer(index), &TerrainMaterialLayer::fSoftness, softness);
}

// The type decides which reference the searches follow: the mesh model for an object model layer,
// the grass texture for a grass layer. This setter touches neither reference, so one left from an
// earlier type stays on the layer but is not listed.
void Terrain::SetVegetationLayerTypeAt(u32 index, u8 type) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::iType, type);
}
// The model goes through the layer's own SetMeshModel instead of a direct field write, so whatever
// the layer does when its model changes stays in one place. The reference searches test for a null
// model before using it.
void Terrain::SetVegetationLayerMeshModelAt(u32 index, ObjectModel* model) {
    if (TerrainVegetationLayer* layer = FindVegetationLayer(index)) layer->SetMeshModel(model);
}
// As with the mesh model, the layer's own setter does the work. The texture is listed by the
// reference search only while the layer's type is grass.
void Terrain::SetVegetationLayerGrassTextureAt(u32 index, GFXTexture* texture) {
    if (TerrainVegetationLayer* layer = FindVegetationLayer(index)) layer->SetGrassTexture(texture);
}
void Terrain::SetVegetationLayerGrassTextureFilteringModeAt(u32 index, u8 mode) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::iGrassTextureFilteringMode, mode);
}
void Terrain::SetVegetationLayerGrassColorAt(u32 index, GFXColor color) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::oGrassColor, color);
}
void Terrain::SetVegetationLayerGrassSizeAt(u32 index, const Vector2& size) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::vGrassSize, size);
}
// This and the other float setters of the vegetation layers pass the value on unchecked, so a
// caller that needs a limit must apply it beforehand.
void Terrain::SetVegetationLayerScaleRandomFactorAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fScaleRandomFactor, value);
}
void Terrain::SetVegetationLayerGrassViewDistanceAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassViewDistance, value);
}
void Terrain::SetVegetationLayerGrassAlphaRefAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassAlphaRef, value);
}
void Terrain::SetVegetationLayerGrassDensityAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassDensity, value);
}
void Terrain::SetVegetationLayerGrassSlopeInfluenceAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassSlopeInfluence, value);
}
void Terrain::SetVegetationLayerGrassWindAmplitudeAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassWindAmplitude, value);
}
void Terrain::SetVegetationLayerGrassWindSpeedAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassWindSpeed, value);
}
void Terrain::SetVegetationLayerGrassAlbedoMapMixAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassAlbedoMapMix, value);
}
void Terrain::SetVegetationLayerGrassLightMapMixAt(u32 index, float value) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::fGrassLightMapMix, value);
}
// Fills the vegetation layer's own array; the material layer's slope range is a separate one and
// does not follow.
void Terrain::SetVegetationLayerGrassSlopeRangeAt(u32 index, float a, float b, float c, float d) {
    if (TerrainVegetationLayer* layer = FindVegetationLayer(index)) SetRange(layer->aGrassSlopeRange, a, b, c, d);
}
void Terrain::SetVegetationLayerGrassHeightRangeAt(u32 index, float a, float b, float c, float d) {
    if (TerrainVegetationLayer* layer = FindVegetationLayer(index)) SetRange(layer->aGrassHeightRange, a, b, c, d);
}
// The layer stores the opposite of the argument: visible true clears kFlagHidden and false sets
// it. A layer with no flags set therefore counts as visible, and code reading iFlags must keep the
// inversion in mind.
void Terrain::SetVegetationLayerVisibleAt(u32 index, bool visible) {
    if (TerrainVegetationLayer* layer = FindVegetationLayer(index))
        SetFlag(layer->iFlags, TerrainVegetationLayer::kFlagHidden, !visible);
}
// Only the limit is handed over; this setter does not trim the layer's aInstances to a lower
// count.
void Terrain::SetVegetationLayerMaxVisibleInstancesAt(u32 index, u32 count) {
    SetField(FindVegetationLayer(index), &TerrainVegetationLayer::iMaxVisibleInstances, count);
}

}  // namespace EngineCore
}  // namespace Velmora

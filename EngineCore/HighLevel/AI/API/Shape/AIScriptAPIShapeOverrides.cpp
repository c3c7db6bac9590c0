// The "shape" package's material override rows: the colours and values one object's mesh instance
// lays over the shared materials of its subsets, their read-back, and the additional colours that
// brighten a subset's own material colour.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShapeRecords.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Colours and values from scripts are laid over a subset's shared material by storing them in the
// object's own mesh instance. Colour channels are first brought into [0, 1] and packed into bytes,
// with a factor or intensity in the fourth one. Member pointers choose the channel, so
// single-subset and whole-mesh calls share a few helpers. The additional colours use the same
// setters, storing the material's colour plus an amount, so they and the plain overrides replace
// each other. Reads go to the subset's record and fall back to fixed neutral numbers without one.
typedef GFXMeshInstance::OverriddenParams ShapeRecord;
// Fits the emissive, ambient, diffuse and specular setters. The Fresnel setter takes a separate
// factor as well, so its rows call it directly.
typedef void (GFXMeshInstance::*ShapeColorSetter)(u32, GFXColor);
// Names the material's getter that matches a setter; the two must be for the same channel, or one
// colour would be added to another.
typedef GFXColor (GFXMaterial::*ShapeMaterialColor)() const;

// A script's number within [0, 1]; NaN gives 0.
float ShapeUnit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// Clamps before packing, so a red of 1.7 is packed as 1 and one of -0.2 as 0. The fourth number is
// the factor for the four plain colours, the intensity for Fresnel, and an unused 0 for additional
// colours.
GFXColor ShapeUnitColor(float red, float green, float blue, float fourth) {
    return GFXColor(UnitColorByte(ShapeUnit(red)), UnitColorByte(ShapeUnit(green)), UnitColorByte(ShapeUnit(blue)),
                    UnitColorByte(ShapeUnit(fourth)));
}

// The colour arrives already packed, so an index out of range costs nothing but the test and
// changes nothing.
void OverrideShapeSubsetColor(Object* object, u32 subset, ShapeColorSetter setter, GFXColor color) {
    if (GFXMeshInstance* instance = AIScriptAPIShape::GetSubsetMeshInstance(object, subset))
        (instance->*setter)(subset, color);
}

void OverrideShapeMeshColor(Object* object, ShapeColorSetter setter, GFXColor color) {
    const u32 count = AIScriptAPIShape::GetMeshSubsetCount(object);
    GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    // The instance is not tested, because a count of 0 keeps the loop from running when the object
    // has no mesh.
    for (u32 subset = 0; subset < count; ++subset) (instance->*setter)(subset, color);
}

// The subset's material colour (black without a material) plus the given bytes, each channel
// capped at 255, with the factor byte 255.
void AddShapeSubsetColor(GFXMeshInstance& instance, u32 subset, ShapeColorSetter setter, ShapeMaterialColor colorOf,
                         GFXColor added) {
    // The sum starts from the material's colour and not from the current override, so repeated
    // calls don't pile up: adding 50 to a material's 100 gives 150 the first time and 150 again
    // the second.
    const GFXMaterial* material = instance.GetMaterialAt(subset);
    const GFXColor base = material ? (material->*colorOf)() : GFXColor();
    // The bytes are added as int, so the sum can pass 255 before it is capped: 200 + 100 is 300
    // and gives 255. In byte arithmetic it would wrap to 44.
    const auto sum = [](u8 own, u8 more) { return static_cast<u8>(own + more > 255 ? 255 : own + more); };
    (instance.*setter)(subset, GFXColor(sum(base.GetRed(), added.GetRed()), sum(base.GetGreen(), added.GetGreen()),
                                        sum(base.GetBlue(), added.GetBlue()), 255));
}

// The fourth number is a filler, since AddShapeSubsetColor doesn't read the added colour's fourth
// byte.
void AddShapeColor(Object* object, u32 subset, ShapeColorSetter setter, ShapeMaterialColor colorOf, float red,
                   float green, float blue) {
    if (GFXMeshInstance* instance = AIScriptAPIShape::GetSubsetMeshInstance(object, subset))
        AddShapeSubsetColor(*instance, subset, setter, colorOf, ShapeUnitColor(red, green, blue, 0.0f));
}

void AddShapeMeshColor(Object* object, ShapeColorSetter setter, ShapeMaterialColor colorOf, float red, float green,
                       float blue) {
    const u32 count = AIScriptAPIShape::GetMeshSubsetCount(object);
    GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    // The amount is the same for the whole mesh and is packed once. The sum is still made per
    // subset, so subsets with different materials keep their differences until a channel reaches
    // the cap.
    const GFXColor added = ShapeUnitColor(red, green, blue, 0.0f);
    for (u32 subset = 0; subset < count; ++subset) AddShapeSubsetColor(*instance, subset, setter, colorOf, added);
}

// A colour's four channels read back; all 0 without a record.
AIScriptAPIShapeNumbers ShapeColorOverride(Object* object, u32 subset, GFXColor ShapeRecord::*field) {
    // The member pointer picks the colour, so one reader serves the four plain colours and
    // Fresnel.
    const ShapeRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    const GFXColor color = record ? record->*field : GFXColor();
    AIScriptAPIShapeNumbers numbers;
    const u8 channels[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    // Values are appended through iCount in the order red, green, blue, fourth byte. Keeping the
    // count current lets the Fresnel getter add a fifth value behind them.
    for (const u8 channel : channels) numbers.aValues[numbers.iCount++] = UnitColorComponent(channel);
    return numbers;
}

// A value and its factor as stored; the pair given without a record.
AIScriptAPIShapeNumbers ShapeValueOverride(Object* object, u32 subset, float ShapeRecord::*value,
                                           float ShapeRecord::*factor, float noValue) {
    // Nothing is converted here, as these fields are floats. The neutral factor is 0, and the
    // neutral value depends on the caller.
    const ShapeRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    return record ? AIScriptAPIShapeNumbersOf({record->*value, record->*factor})
                  : AIScriptAPIShapeNumbersOf({noValue, 0.0f});
}
}  // namespace

// Returns the number of values pushed, which is how Lua learns the number of results: two for a
// value with its factor, four for a colour, five for Fresnel.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeNumbers& value) {
    for (u32 i = 0; i < value.iCount; ++i) PushNumberResult(state, value.aValues[i]);
    return static_cast<int>(value.iCount);
}

// The factor shares the colour's clamping and is stored in its fourth byte, so it is held in byte
// steps like the channels.
void AIScriptAPIShape::OverrideMeshSubsetMaterialEmissive(Object* object, u32 subset, float red, float green,
                                                          float blue, float factor) {
    OverrideShapeSubsetColor(object, subset, &GFXMeshInstance::SetOverriddenEmissive,
                             ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshSubsetMaterialAmbient(Object* object, u32 subset, float red, float green, float blue,
                                                         float factor) {
    OverrideShapeSubsetColor(object, subset, &GFXMeshInstance::SetOverriddenAmbient,
                             ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshSubsetMaterialDiffuse(Object* object, u32 subset, float red, float green, float blue,
                                                         float factor) {
    OverrideShapeSubsetColor(object, subset, &GFXMeshInstance::SetOverriddenDiffuse,
                             ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshSubsetMaterialSpecular(Object* object, u32 subset, float red, float green,
                                                          float blue, float factor) {
    OverrideShapeSubsetColor(object, subset, &GFXMeshInstance::SetOverriddenSpecular,
                             ShapeUnitColor(red, green, blue, factor));
}

// The intensity takes the fourth byte, where the other colours keep their factor, so the factor
// goes along as a clamped float of its own.
void AIScriptAPIShape::OverrideMeshSubsetMaterialFresnel(Object* object, u32 subset, float red, float green, float blue,
                                                         float intensity, float factor) {
    if (GFXMeshInstance* instance = GetSubsetMeshInstance(object, subset))
        instance->SetOverriddenFresnel(subset, ShapeUnitColor(red, green, blue, intensity), ShapeUnit(factor));
}

// Both numbers are handed on as given, without the clamping that colours get in this code.
void AIScriptAPIShape::OverrideMeshSubsetMaterialShininess(Object* object, u32 subset, float shininess, float factor) {
    if (GFXMeshInstance* instance = GetSubsetMeshInstance(object, subset))
        instance->SetOverriddenShininess(subset, shininess, factor);
}

// Value and factor go on unclamped, and they are read back as the floats in the record.
void AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity(Object* object, u32 subset, float opacity, float factor) {
    if (GFXMeshInstance* instance = GetSubsetMeshInstance(object, subset))
        instance->SetOverriddenOpacity(subset, opacity, factor);
}

// The instance calls this threshold its alpha reference; the getter further down reads the
// matching fields.
void AIScriptAPIShape::OverrideMeshSubsetMaterialOpacityThreshold(Object* object, u32 subset, float threshold,
                                                                  float factor) {
    if (GFXMeshInstance* instance = GetSubsetMeshInstance(object, subset))
        instance->SetOverriddenAlphaRef(subset, threshold, factor);
}

// The factor is clamped but the intensity is not, so a script can pass an intensity above 1.
void AIScriptAPIShape::OverrideMeshSubsetMaterialEffectIntensity(Object* object, u32 subset, float intensity,
                                                                 float factor) {
    if (GFXMeshInstance* instance = GetSubsetMeshInstance(object, subset))
        instance->SetOverriddenEffectIntensity(subset, intensity, ShapeUnit(factor));
}

// The colour is packed once as the call's argument, then stored in each subset's override.
void AIScriptAPIShape::OverrideMeshMaterialEmissive(Object* object, float red, float green, float blue, float factor) {
    OverrideShapeMeshColor(object, &GFXMeshInstance::SetOverriddenEmissive, ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshMaterialAmbient(Object* object, float red, float green, float blue, float factor) {
    OverrideShapeMeshColor(object, &GFXMeshInstance::SetOverriddenAmbient, ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshMaterialDiffuse(Object* object, float red, float green, float blue, float factor) {
    OverrideShapeMeshColor(object, &GFXMeshInstance::SetOverriddenDiffuse, ShapeUnitColor(red, green, blue, factor));
}

void AIScriptAPIShape::OverrideMeshMaterialSpecular(Object* object, float red, float green, float blue, float factor) {
    OverrideShapeMeshColor(object, &GFXMeshInstance::SetOverriddenSpecular, ShapeUnitColor(red, green, blue, factor));
}

// Has its own loop because the Fresnel setter doesn't fit ShapeColorSetter. Colour and factor are
// worked out once before it, and a count of 0 keeps the untested instance from being used.
void AIScriptAPIShape::OverrideMeshMaterialFresnel(Object* object, float red, float green, float blue, float intensity,
                                                   float factor) {
    const u32 count = GetMeshSubsetCount(object);
    GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXColor color = ShapeUnitColor(red, green, blue, intensity);
    const float unitFactor = ShapeUnit(factor);
    for (u32 subset = 0; subset < count; ++subset) instance->SetOverriddenFresnel(subset, color, unitFactor);
}

// Gives the override and its factor, not the colour that results from mixing it with the material.
// Four zeros come back when the subset has no record.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEmissiveOverride(Object* object, u32 subset) {
    return ShapeColorOverride(object, subset, &ShapeRecord::cEmissive);
}

AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialAmbientOverride(Object* object, u32 subset) {
    return ShapeColorOverride(object, subset, &ShapeRecord::cAmbient);
}

AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialDiffuseOverride(Object* object, u32 subset) {
    return ShapeColorOverride(object, subset, &ShapeRecord::cDiffuse);
}

AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialSpecularOverride(Object* object, u32 subset) {
    return ShapeColorOverride(object, subset, &ShapeRecord::cSpecular);
}

// The first four numbers end with the intensity, and the factor follows as the fifth. A script
// thus finds the factor one place later than for the other colours.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialFresnelOverride(Object* object, u32 subset) {
    AIScriptAPIShapeNumbers numbers = ShapeColorOverride(object, subset, &ShapeRecord::cFresnel);
    const ShapeRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    // Written at iCount, which stands at 4 after the colour, so the array needs room for at least
    // five values.
    numbers.aValues[numbers.iCount++] = record ? record->fFresnelFactor : 0.0f;
    return numbers;
}

// Has two neutral answers: (1, 0) for an object without a mesh instance, and (0, 0) for an
// instance that has no record for the subset.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialShininessOverride(Object* object, u32 subset) {
    if (!GetMeshInstance(object)) return AIScriptAPIShapeNumbersOf({1.0f, 0.0f});
    const ShapeRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    // The record keeps shininess and its factor as bytes, so they are turned back into unit
    // numbers here and may differ slightly from what the script set.
    return record ? AIScriptAPIShapeNumbersOf(
                        {UnitColorComponent(record->iShininess), UnitColorComponent(record->iShininessFactor)})
                  : AIScriptAPIShapeNumbersOf({0.0f, 0.0f});
}

// The neutral pair is (1, 0): full opacity, with a factor of 0.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialOpacityOverride(Object* object, u32 subset) {
    return ShapeValueOverride(object, subset, &ShapeRecord::fOpacity, &ShapeRecord::fOpacityFactor, 1.0f);
}

// Here the neutral value is 0 and not 1, so without a record both numbers are 0.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialOpacityThresholdOverride(Object* object, u32 subset) {
    return ShapeValueOverride(object, subset, &ShapeRecord::fAlphaRef, &ShapeRecord::fAlphaRefFactor, 0.0f);
}

// An intensity of 1 is the neutral value, the same as for opacity.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectIntensityOverride(Object* object, u32 subset) {
    return ShapeValueOverride(object, subset, &ShapeRecord::fEffectIntensity, &ShapeRecord::fEffectIntensityFactor,
                              1.0f);
}

// Writes through the setter of the plain emissive override, so it replaces one set earlier, and
// the emissive getter then reads back the sum. Adding (0, 0, 0) does not remove the override; it
// stores the material's own colour.
void AIScriptAPIShape::SetMeshSubsetAdditionalEmissive(Object* object, u32 subset, float red, float green, float blue) {
    AddShapeColor(object, subset, &GFXMeshInstance::SetOverriddenEmissive, &GFXMaterial::GetEmissiveColor, red, green,
                  blue);
}

void AIScriptAPIShape::SetMeshSubsetAdditionalAmbient(Object* object, u32 subset, float red, float green, float blue) {
    AddShapeColor(object, subset, &GFXMeshInstance::SetOverriddenAmbient, &GFXMaterial::GetAmbientColor, red, green,
                  blue);
}

// The sum is taken at the time of the call, so a later change of the subset's material doesn't
// alter the stored colour until the script calls again.
void AIScriptAPIShape::SetMeshSubsetAdditionalDiffuse(Object* object, u32 subset, float red, float green, float blue) {
    AddShapeColor(object, subset, &GFXMeshInstance::SetOverriddenDiffuse, &GFXMaterial::GetDiffuseColor, red, green,
                  blue);
}

// Each subset starts from its own material's emissive colour, so the mesh is brightened and not
// painted in one colour.
void AIScriptAPIShape::SetMeshAdditionalEmissive(Object* object, float red, float green, float blue) {
    AddShapeMeshColor(object, &GFXMeshInstance::SetOverriddenEmissive, &GFXMaterial::GetEmissiveColor, red, green,
                      blue);
}

void AIScriptAPIShape::SetMeshAdditionalAmbient(Object* object, float red, float green, float blue) {
    AddShapeMeshColor(object, &GFXMeshInstance::SetOverriddenAmbient, &GFXMaterial::GetAmbientColor, red, green, blue);
}

// Negative amounts are clamped to 0, so these calls can brighten a colour but not darken it.
void AIScriptAPIShape::SetMeshAdditionalDiffuse(Object* object, float red, float green, float blue) {
    AddShapeMeshColor(object, &GFXMeshInstance::SetOverriddenDiffuse, &GFXMaterial::GetDiffuseColor, red, green, blue);
}

}  // namespace EngineCore
}  // namespace Velmora

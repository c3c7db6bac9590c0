// The "shape" package's native bindings, each one call of AIScriptAPIShape as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMeshHandle.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"

namespace Velmora {
namespace EngineCore {

// Numbers of an override record, in order.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeNumbers& value) {
    // The record carries its own length, so one writer serves records of different sizes: with
    // iCount 3 it fills results[0] to results[2]. With iCount 0 the loop does not run and no slot
    // is written. The results array must have room for iCount entries, since that count alone ends
    // the loop.
    for (u32 i = 0; i < value.iCount; ++i) WriteNativeNumber(results[i], value.aValues[i]);
    // The int handed back is the number of slots filled, so an empty record (0) can be told from a
    // record whose values are all zero. The slots past that count keep whatever they held before.
    return static_cast<int>(value.iCount);
}

// A vertex colour: four numbers 0-255, or four nils when there was nothing to read.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeVertexColor& value) {
    // The colour is copied and split before bFound is looked at, so oColor has to be a constructed
    // colour even in a record that found nothing; its channels are then dropped.
    const GFXColor color = value.oColor;
    // The order of this array is the order of the results: red in slot 0, green in 1, blue in 2,
    // alpha in 3. The channels stay bytes, so a full channel comes out as 255 and not as 1.0.
    const u8 bytes[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    // bFound does not change during the loop, so the four slots hold either all numbers or all
    // nils, never a mix. A black, fully transparent colour that was found gives four zeros, which
    // stays distinct from the four nils of a failed read.
    for (int i = 0; i < 4; ++i) value.bFound ? WriteNativeNumber(results[i], bytes[i]) : WriteNativeNil(results[i]);
    // The count is 4 in both cases, since nils are results too. A caller that wants to know
    // whether a colour was read must test a slot for nil; the count will not tell.
    return 4;
}

// A curve sample: the position, then the four colour channels.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeCurveSample& value) {
    // Overload resolution on the type of vPosition picks the position's writer, not this function
    // again. Its returned count is dropped, because the code below takes it as given that the
    // position fills slots 0 to 2. A position writer of any other width would overlap the colour
    // or leave a gap before it.
    AIScriptAPIWriteNativeResult(results, value.vPosition);
    // The 3 skips the position: fColor[0] lands in slot 3 and fColor[3] in slot 6. The channels
    // are written as stored, with no scaling, whereas the vertex colour writer above gives bytes.
    for (int i = 0; i < 4; ++i) WriteNativeNumber(results[3 + i], value.fColor[i]);
    // Three position numbers and four channels make 7. This total and the offset 3 in the loop go
    // together, so a field added to the sample means changing both.
    return 7;
}

// A map's source: its name, then its kind.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeMapSource& value) {
    // Slot 0 is written whatever the name holds, so the kind stays in slot 1 even when the name is
    // empty.
    WriteNativeString(results[0], value.sName);
    // The 1 stands for the name already written, and the count writer's own return value is added
    // for the kind: one slot for the kind makes a total of 2. The kind is written inside the
    // return expression, so dropping that call would lose the value as well as the count.
    return 1 + WriteNativeCount(results[1], value.iType);
}

namespace {
// The map override natives read their kind only when argc counts exactly every argument; a
// shorter or longer call names a texture.
template <void (*Override)(Object*, u32, StringView, u32)>
int NativeSubsetMapOverride(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // The four arguments are object, subset index, map name and kind, with the object counted in
    // argc. With argc 3 the kind is kMapTypeTexture and args[3] is not touched; with argc 4 it is
    // read from args[3]; with argc 5 args[3] is passed over and the kind is kMapTypeTexture again.
    // An argument added to these calls therefore means changing this test too.
    const u32 kind = argc == 4 ? ReadNativeInteger(argc, args, 3) : GFXMeshInstance::kMapTypeTexture;
    // C++ leaves open the order in which these three reads run, so none of them may come to depend
    // on another. The kind is settled beforehand and goes to the operation as it is, with no range
    // check here.
    Override(ReadNativeObject(argc, args, 0), ReadNativeInteger(argc, args, 1), ReadNativeText(argc, args, 2), kind);
    // The operation returns void, so there is nothing to report and the results parameter is left
    // unnamed. A caller gets the same 0 whatever the operation did with its arguments.
    return 0;
}
// The whole-mesh form of the template above. With no subset index each later argument moves down
// one place: the name is at index 1 and the kind at index 2. The parameter type spells out the
// operation's signature, so handing it an operation that takes a subset index does not compile.
template <void (*Override)(Object*, StringView, u32)>
int NativeMeshMapOverride(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    // The exact count here is 3, not 4. A call with object, name and kind reads the kind; object
    // and name alone give kMapTypeTexture, and so does a four-argument call, which counts as a
    // longer one in this form.
    const u32 kind = argc == 3 ? ReadNativeInteger(argc, args, 2) : GFXMeshInstance::kMapTypeTexture;
    // A call laid out for the subset form does not fit here: its subset index would be taken for
    // the map name, because this form reads the text from index 1.
    Override(ReadNativeObject(argc, args, 0), ReadNativeText(argc, args, 1), kind);
    return 0;
}
}  // namespace

// The binding template takes the operation as a compile-time argument, so the wrapper only passes
// on argc, args and results and returns the template's count. These functions stand outside the
// unnamed namespace because the header declares them for use from other translation units. The
// name must match its declaration exactly: a misspelt one still compiles as a new function, and
// the mismatch shows up only when the program is linked.
int KVEX_AIScriptAPI_shape_setMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshOpacity>(argc, args, results);
}
// The operation is named by address alone, without a signature. A second AIScriptAPIShape function
// with the same name would make that address ambiguous and stop the build, so a variant of an
// operation needs a name of its own.
int KVEX_AIScriptAPI_shape_getMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshOpacity>(argc, args, results);
}
// From here on subset bindings and whole-mesh bindings alternate. The operation's name tells which
// it is, and the two forms call separate operations; neither is built here as a loop over the
// other.
int KVEX_AIScriptAPI_shape_getMeshSubsetCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterial(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterial>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialName>(argc, args, results);
}
// Whole-mesh counterpart of setMeshSubsetMaterial. Both go straight to their own operation, so a
// change to how materials are assigned belongs in AIScriptAPIShape, where the script twins pick it
// up too, and not in this wrapper.
int KVEX_AIScriptAPI_shape_setMeshMaterial(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshMaterial>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_compareMeshSubsetMaterial(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::CompareMeshSubsetMaterial>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_enableMeshFrustumCulling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::EnableMeshFrustumCulling>(argc, args, results);
}
// First of nine subset override setters, from emissive to effect intensity. The nine getters that
// follow them keep the same order, so a value added to one group has an obvious place in the
// other.
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialEmissive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialEmissive>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialAmbient(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialAmbient>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialDiffuse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialDiffuse>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialSpecular(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialSpecular>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialFresnel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialFresnel>(argc, args, results);
}
// From this one to effect intensity the overrides exist for a single subset alone; the whole-mesh
// group further down stops after fresnel. A native caller that wants one of these four on a whole
// mesh has to go through the subsets one by one.
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialShininess(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialShininess>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialOpacityThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialOpacityThreshold>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialEffectIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialEffectIntensity>(argc, args, results);
}
// An override record is written with as many numbers as its iCount says, so native code should go
// by the returned count and not assume a fixed number of slots for an override getter.
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEmissiveOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEmissiveOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialAmbientOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialAmbientOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialDiffuseOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialDiffuseOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialSpecularOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialSpecularOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialFresnelOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialFresnelOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialShininessOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialShininessOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialOpacityOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialOpacityOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialOpacityThresholdOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialOpacityThresholdOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectIntensityOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectIntensityOverride>(argc, args, results);
}
// Whole-mesh forms of the first five subset overrides: emissive, ambient, diffuse, specular and
// fresnel. They take no subset index, so the arguments after the object sit one place earlier than
// in the subset calls.
int KVEX_AIScriptAPI_shape_overrideMeshMaterialEmissive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshMaterialEmissive>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialAmbient(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshMaterialAmbient>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialDiffuse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshMaterialDiffuse>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialSpecular(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshMaterialSpecular>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialFresnel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideMeshMaterialFresnel>(argc, args, results);
}
// The eight map overrides use the templates above in place of the general binding because their
// last argument, the kind, may be left out. For this one, object, subset and name make argc 3 and
// name a texture; adding a kind makes argc 4 and that kind is used.
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialEffectMap0(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeSubsetMapOverride<&AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0>(argc, args, results);
}
// Subset and whole-mesh overrides alternate through this group, and each must keep its own
// template. A mix-up is caught by the compiler, because the two templates expect operations with
// different parameter lists.
int KVEX_AIScriptAPI_shape_overrideMeshMaterialEffectMap0(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeMeshMapOverride<&AIScriptAPIShape::OverrideMeshMaterialEffectMap0>(argc, args, results);
}
// The four subset map operations share one signature, so naming effect map 0 here would still
// compile and would quietly change the wrong map. The map in the function's name and the one in
// the operation have to be checked by eye.
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialEffectMap1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeSubsetMapOverride<&AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap1>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialEffectMap1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeMeshMapOverride<&AIScriptAPIShape::OverrideMeshMaterialEffectMap1>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialNormalMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeSubsetMapOverride<&AIScriptAPIShape::OverrideMeshSubsetMaterialNormalMap>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshMaterialNormalMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeMeshMapOverride<&AIScriptAPIShape::OverrideMeshMaterialNormalMap>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideMeshSubsetMaterialSpecularMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeSubsetMapOverride<&AIScriptAPIShape::OverrideMeshSubsetMaterialSpecularMap>(argc, args, results);
}
// Last of the map overrides that can leave out the kind. The map getters below have no such
// argument and go back to the general binding.
int KVEX_AIScriptAPI_shape_overrideMeshMaterialSpecularMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeMeshMapOverride<&AIScriptAPIShape::OverrideMeshMaterialSpecularMap>(argc, args, results);
}
// Four getters for the overrides come first, then four without the Override suffix for the maps
// themselves. They call different operations, so one cannot stand in for the other.
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0Override(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0Override>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1Override(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1Override>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialNormalMapOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialNormalMapOverride>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialSpecularMapOverride(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialSpecularMapOverride>(argc, args, results);
}
// The writer for a map's source gives a name and a kind, in that order, while the map overrides
// above take the kind as an optional last argument. Code that copies a map from one subset to
// another should pass the kind on, or the override falls back to kMapTypeTexture.
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialNormalMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialNormalMap>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialSpecularMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialSpecularMap>(argc, args, results);
}
// Offset, scale and rotation each have their own setter, for effect map 0 and then for effect map
// 1, and the getters below follow the same order. There is no whole-mesh form among them, so every
// call concerns one subset.
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap0AdditionalUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap0AdditionalUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap0AdditionalUVRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap1AdditionalUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap1AdditionalUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap1AdditionalUVRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVRotation>(argc, args, results);
}
// Each getter reads back the value of the setter with the same map number and the same component.
// When one of the twelve is edited, the map number has to agree in both the function's name and
// the operation's.
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0AdditionalUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0AdditionalUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0AdditionalUVRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1AdditionalUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1AdditionalUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1AdditionalUVRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVRotation>(argc, args, results);
}
// The movie bindings, from here to the transparent colour, address effect map 0 alone; effect map
// 1 has none in this group.
int KVEX_AIScriptAPI_shape_playMeshSubsetMaterialEffectMap0Movie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::PlayMeshSubsetMaterialEffectMap0Movie>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_pauseMeshSubsetMaterialEffectMap0Movie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::PauseMeshSubsetMaterialEffectMap0Movie>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_stopMeshSubsetMaterialEffectMap0Movie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::StopMeshSubsetMaterialEffectMap0Movie>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0MovieBufferingProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MovieBufferingProgress>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0MoviePlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0MoviePlaybackCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetMaterialEffectMap0MovieTransparentColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0MovieTransparentColor>(argc, args, results);
}
// Light and projector masks are reached through separate pairs of operations, so setting a bit in
// one pair is not a way to set it in the other.
int KVEX_AIScriptAPI_shape_setMeshLightMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshLightMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshLightMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshLightMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshProjectorMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshProjectorMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshProjectorMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshProjectorMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshOption(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshOption>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshOption(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshOption>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetVertexColorCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetVertexColorCount>(argc, args, results);
}
// Creating, destroying, locking and unlocking are separate calls, and these wrappers keep no state
// between them. Nothing here pairs a lock with its unlock or creates a buffer on demand; native
// code has to make each call itself.
int KVEX_AIScriptAPI_shape_createMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_destroyMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::DestroyMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_lockMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::LockMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_unlockMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::UnlockMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetVertexColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetVertexColor>(argc, args, results);
}
// The vertex colour writer near the top fills four slots whether or not a colour was found. Native
// code reading a colour back should look for nil before it uses the channels as numbers.
int KVEX_AIScriptAPI_shape_getMeshSubsetVertexColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetVertexColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetVertexColorBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetVertexColorBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_isMeshSubsetVertexColorBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::IsMeshSubsetVertexColorBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_computeMeshSubsetVertexColors(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::ComputeMeshSubsetVertexColors>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshTriangleCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshTriangleCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshVertexCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshVertexCount>(argc, args, results);
}
// Creating a runtime mesh, getting an object's mesh and setting it are three separate calls here.
// The wrappers hold no mesh between calls, so any handle a caller needs later has to be kept by
// the caller.
int KVEX_AIScriptAPI_shape_createRuntimeMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::CreateRuntimeMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointNameAt>(argc, args, results);
}
// Translation, rotation and custom scale of a joint are set by separate calls, so changing one
// does not require passing the others.
int KVEX_AIScriptAPI_shape_overrideSkeletonJointTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideSkeletonJointRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointRotation>(argc, args, results);
}
// The quaternion form has a name of its own and is not chosen by counting arguments, unlike the
// optional kind of the map overrides. A caller picks the rotation form by picking the function.
int KVEX_AIScriptAPI_shape_overrideSkeletonJointRotationQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointRotationQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointCustomScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointCustomScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointRotation>(argc, args, results);
}
// The three joint axes come from three operations, so a full set of axes takes three calls.
int KVEX_AIScriptAPI_shape_getSkeletonJointXAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointXAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointYAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointYAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointZAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointZAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointParentJointName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointParentJointName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointInheritsParentUniformScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointInheritsParentUniformScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_addSkeletonCloneModifier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddSkeletonCloneModifier>(argc, args, results);
}
// The curve bindings run from here to getCurveLength and, like the rest, keep nothing between
// calls: the curve meant has to be named afresh by the arguments each time.
int KVEX_AIScriptAPI_shape_addCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_removeCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::RemoveCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_addCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_removeCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::RemoveCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurvePointCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurvePointCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveStartColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveStartColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveEndColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveEndColor>(argc, args, results);
}
// The opacities at the two ends have setters of their own, apart from the colour setters. The
// getters below cover the start and end colours, with no separate getter for either opacity.
int KVEX_AIScriptAPI_shape_setCurveStartOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveStartOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveEndOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveEndOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveStartColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveStartColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveEndColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveEndColor>(argc, args, results);
}
// A curve sample fills seven slots, the position in 0 to 2 and the colour channels in 3 to 6, so
// native code needs room for seven results when it asks for one.
int KVEX_AIScriptAPI_shape_evaluateCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::EvaluateCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveLength>(argc, args, results);
}
// The OLD suffix belongs to the binding's name alone; the operation called has none. The header
// declares this name and the two after it by hand below its .def includes, so a rename has to be
// made there as well as here.
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeTranslationOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeRotationOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeUniformScale>(argc, args, results);
}
// Being called by name, these six have their function names as their interface: renaming one
// breaks the native code that calls it, and no table entry would need changing to match.
int KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalEmissive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalEmissive>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalAmbient(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalAmbient>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalDiffuse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalDiffuse>(argc, args, results);
}
// The three whole-mesh forms mirror the three subset forms above, in the same order: emissive,
// ambient, diffuse.
int KVEX_AIScriptAPI_shape_setMeshAdditionalEmissive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshAdditionalEmissive>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshAdditionalAmbient(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshAdditionalAmbient>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshAdditionalDiffuse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshAdditionalDiffuse>(argc, args, results);
}

// Native alone: a colour block from the plug-in's memory (a raw address, tag 0x80).
int KVEX_AIStack_Callback_shape_setMeshSubsetVertexColors(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The prefix differs from the other bindings, but the call goes through the same template. The
    // colours are handed over as an address, so the plug-in's block must stay valid at least until
    // this call returns, and must really hold as many colours as the call says or implies.
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetVertexColors>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora

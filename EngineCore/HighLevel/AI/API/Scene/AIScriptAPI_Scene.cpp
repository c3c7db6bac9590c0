// The "scene" package: its tables and bindings, each one call of one of the package's Lua-free
// helpers (AIScriptAPIScene and the AIScriptAPIScene* classes of this folder).
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneDynamics.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneEffects.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneHandle.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneOcean.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneRays.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneReverb.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneTerrain.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneThresholds.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Gives Lua scripts their access to a scene. A script's call arrives in one of the
// AIScriptAPI_scene_ functions with its arguments on the Lua stack; the function turns them into
// C++ values, calls a static helper and returns how many results it left on the stack. Where the
// helper's signature says enough, AIScriptAPIBinding does the conversions both ways. The other
// functions read their arguments by stack index and lay out results with the Push functions below.
// No state is kept here between calls: it lives in the scene and on the Lua stack.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def is included a second time, now with the constant macro set to build rows. One list
// thus feeds both tables, which works as long as an inclusion leaves nothing behind for the rows
// that belong to the other table.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using S = AIScriptAPIScene;
using O = AIScriptAPISceneOcean;
using E = AIScriptAPISceneEffects;
using T = AIScriptAPISceneTerrain;
using D = AIScriptAPISceneDynamics;
using H = AIScriptAPISceneThresholds;
using V = AIScriptAPISceneReverb;
using R = AIScriptAPISceneRays;

// Used by the bindings that are written out by hand. The result can be null when the handle does
// not resolve; those bindings pass it on untested, which leaves the null case to the helper they
// call.
Scene* ReadSceneArgument(lua_State* state, int index) { return AIScriptAPIArgument<Scene*>(state, index).Get(); }

// Red, green and blue, each byte / 255.
int PushColorResult(lua_State* state, GFXColor color) {
    // The divisor is a float, so the division keeps its fraction: a byte of 51 becomes 0.2 and 255
    // becomes 1. With an integer divisor every value below 255 would end as 0.
    PushNumberResult(state, color.GetRed() / 255.0f);
    PushNumberResult(state, color.GetGreen() / 255.0f);
    // Lua takes the results in the order they were pushed, so blue has to come last. The push
    // reports its own single value, which makes the count 3. Alpha is not pushed.
    return 2 + PushNumberResult(state, color.GetBlue() / 255.0f);
}

// The two components of a vector in the plane.
int PushPairResult(lua_State* state, const Vector2& value) {
    // x goes first because the first value pushed is the first one the script receives.
    PushNumberResult(state, value.x);
    // One value already pushed plus the one counted by this call gives 2. A count that is too low
    // would make Lua drop the earliest values, here x.
    return 1 + PushNumberResult(state, value.y);
}

// Red, green and blue, then the factor.
int PushChannelsResult(lua_State* state, const Vector4& value) {
    // Takes the vector's components as they are, with no scaling by 255 as in PushColorResult, so
    // values above 1 or below 0 reach the script unchanged.
    PushNumberResult(state, value.x);
    PushNumberResult(state, value.y);
    PushNumberResult(state, value.z);
    // w carries the factor and comes fourth, so a script reads the results as red, green, blue,
    // factor; the count is 3 + 1 = 4.
    return 3 + PushNumberResult(state, value.w);
}

// The seven ray arguments after the scene handle.
AIScriptAPISceneRay ReadRayArguments(lua_State* state) {
    // Index 1 is the scene, read apart by the caller. The ray fills indices 2 to 8, which is why
    // the bindings with further arguments find them from 9 on.
    AIScriptAPISceneRay ray;
    // C++ does not fix the order in which these three reads run. That does no harm, because each
    // one names its own stack index and does not depend on what was read before.
    ray.vStart = Vector3(ReadNumberArgument(state, 2), ReadNumberArgument(state, 3), ReadNumberArgument(state, 4));
    // The direction is taken as the script gave it; it is not brought to unit length here.
    ray.vDirection = Vector3(ReadNumberArgument(state, 5), ReadNumberArgument(state, 6), ReadNumberArgument(state, 7));
    // The length is an argument of its own and is not derived from the direction: a direction of
    // (0, 0, 2) with length 10 is handed on as exactly those two values.
    ray.fLength = ReadNumberArgument(state, 8);
    return ray;
}

// A ray row's results as laid out, the hit object as a new object handle.
int PushRayResults(lua_State* state, const AIScriptAPISceneRayResults& results) {
    // One slot stands for one Lua result, and the kinds handled below push one value apiece, so
    // iCount also serves as the number of results. A new kind needs a case of its own here;
    // without one its slot would push nothing and the returned count would be too high.
    for (u32 i = 0; i < results.iCount; ++i) {
        switch (results.aKinds[i]) {
            case AIScriptAPISceneRayResults::kNumber:
                // Numbers are found by slot and are not packed together: with the kinds true,
                // number, number they are read from aNumbers[1] and aNumbers[2], and aNumbers[0]
                // is not looked at.
                PushNumberResult(state, results.aNumbers[i]);
                break;
            case AIScriptAPISceneRayResults::kNil:
                // A missing value still takes its place on the stack. Leaving it out would move
                // the later results one position forward in the script's assignment.
                PushNilResults(state, 1);
                break;
            case AIScriptAPISceneRayResults::kFalse:
            case AIScriptAPISceneRayResults::kTrue:
                // The boolean is held in the kind itself, so both cases share this push and the
                // comparison tells them apart; aNumbers plays no part.
                PushBooleanResult(state, results.aKinds[i] == AIScriptAPISceneRayResults::kTrue);
                break;
            case AIScriptAPISceneRayResults::kObject:
                // There is one pObject for the whole result set and not one per slot, so a layout
                // with two object slots would return the same object twice.
                AIScriptAPIPushResult(state, AIScriptAPIHandleResult{AIStack::kHandleObject, results.pObject});
                break;
        }
    }
    // Lua expects a signed int as the result count, while iCount is unsigned.
    return static_cast<int>(results.iCount);
}

// An event's values: the Lua arguments from the fourth on.
class LuaEventArguments final : public AIScriptAPISceneEventArguments {
public:
    // Keeps the state and copies no argument, so building this object costs almost nothing; the
    // values are fetched from the stack when Push runs.
    explicit LuaEventArguments(lua_State* state) : pState(state) {}
    void Push(MessageManager& manager) const override {
        // The first three arguments are the scene and two texts. For a call with scene, two texts,
        // 10 and "a", the event's values are therefore 10 and "a"; with three arguments there are
        // none to pass.
        PushEventArguments(pState, 4, manager, EventArgumentRules());
    }

private:
    // Borrowed, not owned. The arguments behind it belong to the running Lua call, so the object
    // must not be kept beyond the binding that created it.
    lua_State* pState;
};
}  // namespace

// Being constexpr, it allows oInstance to be set up as a constant instead of by code at start-up.
// The tables come first in this file because their names are used here, and they have static
// lifetime, so the package may go on referring to them.
constexpr AIScriptAPI_Scene::AIScriptAPI_Scene() : AIScriptAPIPackage("scene", kFunctions, kConstants) {}

// Has to follow the constructor's definition: a constexpr constructor can take part in constant
// initialization only after it has been defined.
const AIScriptAPI_Scene AIScriptAPI_Scene::oInstance;

// The template is given nothing but the helper and the Lua state, so argument types, their order
// and the result all come from the helper's signature. Changing that signature changes what
// scripts have to pass, with no edit in this file. The one-line bindings below work in the same
// way.
int AIScriptAPI_scene_getName(lua_State* state) { return AIScriptAPIBinding<&S::GetName>(state); }
int AIScriptAPI_scene_getUserCount(lua_State* state) { return AIScriptAPIBinding<&S::GetUserCount>(state); }
int AIScriptAPI_scene_getUserAt(lua_State* state) {
    // Written out because the handle kind, a user, is named here explicitly. The index goes to the
    // helper as read, with no range check on this side.
    return PushHandleResult(state, AIStack::kHandleUser,
                            S::GetUserAt(ReadSceneArgument(state, 1), ReadIntegerArgument(state, 2)));
}
int AIScriptAPI_scene_sendEventToAllUsers(lua_State* state) {
    // The text arguments and the LuaEventArguments object are temporaries that live until the end
    // of this full statement, so they stay valid while the helper runs. A helper that defers its
    // work must not hold on to them.
    S::SendEventToAllUsers(ReadSceneArgument(state, 1), TextArgument(state, 2).Get(), TextArgument(state, 3).Get(),
                           LuaEventArguments(state));
    // Sending reports nothing back, so a script cannot learn from the call whether anyone received
    // the event.
    return 0;
}
int AIScriptAPI_scene_sendEventToAllObjects(lua_State* state) {
    // Takes the same argument layout as the call for users, with the event's values again from the
    // fourth argument on; the helper alone decides who receives it.
    S::SendEventToAllObjects(ReadSceneArgument(state, 1), TextArgument(state, 2).Get(),
                             TextArgument(state, 3).Get(), LuaEventArguments(state));
    return 0;
}
int AIScriptAPI_scene_getTaggedObjectCount(lua_State* state) { return AIScriptAPIBinding<&S::GetTaggedObjectCount>(state); }
// The object comes back through the template, unlike the user in getUserAt, so no handle kind has
// to be named here.
int AIScriptAPI_scene_getTaggedObjectAt(lua_State* state) { return AIScriptAPIBinding<&S::GetTaggedObjectAt>(state); }
int AIScriptAPI_scene_getTaggedObjectTagAt(lua_State* state) { return AIScriptAPIBinding<&S::GetTaggedObjectTagAt>(state); }
int AIScriptAPI_scene_getTaggedObject(lua_State* state) { return AIScriptAPIBinding<&S::GetTaggedObject>(state); }
int AIScriptAPI_scene_getObjectTag(lua_State* state) { return AIScriptAPIBinding<&S::GetObjectTag>(state); }
int AIScriptAPI_scene_setObjectTag(lua_State* state) { return AIScriptAPIBinding<&S::SetObjectTag>(state); }
int AIScriptAPI_scene_createRuntimeObject(lua_State* state) { return AIScriptAPIBinding<&S::CreateRuntimeObject>(state); }
int AIScriptAPI_scene_destroyRuntimeObject(lua_State* state) { return AIScriptAPIBinding<&S::DestroyRuntimeObject>(state); }
int AIScriptAPI_scene_combineRuntimeObjectsGroup(lua_State* state) { return AIScriptAPIBinding<&S::CombineRuntimeObjectsGroup>(state); }
int AIScriptAPI_scene_setBackgroundColor(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundColor>(state); }
int AIScriptAPI_scene_getBackgroundColor(lua_State* state) {
    // One GFXColor becomes three Lua results, which is why the colour getters of this kind go
    // through PushColorResult and not through the template. Opacity is not among the three; it has
    // a getter of its own.
    return PushColorResult(state, S::GetBackgroundColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setBackgroundOpacity(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundOpacity>(state); }
int AIScriptAPI_scene_getBackgroundOpacity(lua_State* state) { return AIScriptAPIBinding<&S::GetBackgroundOpacity>(state); }
int AIScriptAPI_scene_setBackgroundTexture(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundTexture>(state); }
int AIScriptAPI_scene_setBackgroundTextureUVOffset(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundTextureUVOffset>(state); }
int AIScriptAPI_scene_setBackgroundTextureUVScale(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundTextureUVScale>(state); }
int AIScriptAPI_scene_setBackgroundTextureAddressingMode(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundTextureAddressingMode>(state); }
int AIScriptAPI_scene_setBackgroundTextureFilteringMode(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundTextureFilteringMode>(state); }
int AIScriptAPI_scene_setBackgroundPixelMap(lua_State* state) { return AIScriptAPIBinding<&S::SetBackgroundPixelMap>(state); }
int AIScriptAPI_scene_setSkyBoxColor(lua_State* state) { return AIScriptAPIBinding<&S::SetSkyBoxColor>(state); }
int AIScriptAPI_scene_getSkyBoxColor(lua_State* state) {
    // Scripts get fractions here and not bytes, so a stored 128 reads as about 0.502.
    return PushColorResult(state, S::GetSkyBoxColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setSkyBoxFaceMap(lua_State* state) { return AIScriptAPIBinding<&S::SetSkyBoxFaceMap>(state); }
int AIScriptAPI_scene_setAmbientColor(lua_State* state) { return AIScriptAPIBinding<&S::SetAmbientColor>(state); }
int AIScriptAPI_scene_getAmbientColor(lua_State* state) {
    return PushColorResult(state, S::GetAmbientColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setShadowAmbientColor(lua_State* state) { return AIScriptAPIBinding<&S::SetShadowAmbientColor>(state); }
int AIScriptAPI_scene_getShadowAmbientColor(lua_State* state) {
    // The shadow ambient colour is read through a helper of its own, so this call says nothing
    // about the plain ambient colour.
    return PushColorResult(state, S::GetShadowAmbientColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setFogDensity(lua_State* state) { return AIScriptAPIBinding<&S::SetFogDensity>(state); }
int AIScriptAPI_scene_getFogDensity(lua_State* state) { return AIScriptAPIBinding<&S::GetFogDensity>(state); }
int AIScriptAPI_scene_setFogColor(lua_State* state) { return AIScriptAPIBinding<&S::SetFogColor>(state); }
int AIScriptAPI_scene_getFogColor(lua_State* state) {
    // Gives the colour alone; density, start distance and height settings of the fog have their
    // own calls.
    return PushColorResult(state, S::GetFogColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setDistanceFogStart(lua_State* state) { return AIScriptAPIBinding<&S::SetDistanceFogStart>(state); }
int AIScriptAPI_scene_getDistanceFogStart(lua_State* state) { return AIScriptAPIBinding<&S::GetDistanceFogStart>(state); }
int AIScriptAPI_scene_setHeightFogLevel(lua_State* state) { return AIScriptAPIBinding<&S::SetHeightFogLevel>(state); }
int AIScriptAPI_scene_getHeightFogLevel(lua_State* state) { return AIScriptAPIBinding<&S::GetHeightFogLevel>(state); }
int AIScriptAPI_scene_setHeightFogDensityFactor(lua_State* state) { return AIScriptAPIBinding<&S::SetHeightFogDensityFactor>(state); }
int AIScriptAPI_scene_getHeightFogDensityFactor(lua_State* state) { return AIScriptAPIBinding<&S::GetHeightFogDensityFactor>(state); }
// From here on the helpers come from the ocean class. They take the scene like the others, so a
// script never holds a handle to the ocean itself.
int AIScriptAPI_scene_createOcean(lua_State* state) { return AIScriptAPIBinding<&O::CreateOcean>(state); }
int AIScriptAPI_scene_destroyOcean(lua_State* state) { return AIScriptAPIBinding<&O::DestroyOcean>(state); }
int AIScriptAPI_scene_setOceanWavesAmplitude(lua_State* state) { return AIScriptAPIBinding<&O::SetWavesAmplitude>(state); }
int AIScriptAPI_scene_getOceanWavesAmplitude(lua_State* state) { return AIScriptAPIBinding<&O::GetWavesAmplitude>(state); }
int AIScriptAPI_scene_setOceanWavesMeanHeight(lua_State* state) { return AIScriptAPIBinding<&O::SetWavesMeanHeight>(state); }
int AIScriptAPI_scene_getOceanWavesMeanHeight(lua_State* state) { return AIScriptAPIBinding<&O::GetWavesMeanHeight>(state); }
int AIScriptAPI_scene_setOceanWavesFrequency(lua_State* state) { return AIScriptAPIBinding<&O::SetWavesFrequency>(state); }
int AIScriptAPI_scene_getOceanWavesFrequency(lua_State* state) { return AIScriptAPIBinding<&O::GetWavesFrequency>(state); }
int AIScriptAPI_scene_setOceanUnderwaterFogDensity(lua_State* state) { return AIScriptAPIBinding<&O::SetUnderwaterFogDensity>(state); }
int AIScriptAPI_scene_getOceanUnderwaterFogDensity(lua_State* state) { return AIScriptAPIBinding<&O::GetUnderwaterFogDensity>(state); }
int AIScriptAPI_scene_setOceanUnderwaterFogColor(lua_State* state) { return AIScriptAPIBinding<&O::SetUnderwaterFogColor>(state); }
int AIScriptAPI_scene_getOceanUnderwaterFogColor(lua_State* state) {
    // The underwater fog colour is apart from the scene's own fog colour; setting one through its
    // binding does not call the helper of the other.
    return PushColorResult(state, O::GetUnderwaterFogColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setOceanSurfaceColor(lua_State* state) { return AIScriptAPIBinding<&O::SetSurfaceColor>(state); }
int AIScriptAPI_scene_getOceanSurfaceColor(lua_State* state) {
    // The surface colour's factor is not part of these three results, in contrast to the colour
    // filters further down, whose getters return a factor as fourth value.
    return PushColorResult(state, O::GetSurfaceColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setOceanSurfaceColorFactor(lua_State* state) { return AIScriptAPIBinding<&O::SetSurfaceColorFactor>(state); }
int AIScriptAPI_scene_getOceanSurfaceColorFactor(lua_State* state) { return AIScriptAPIBinding<&O::GetSurfaceColorFactor>(state); }
int AIScriptAPI_scene_setOceanSurfaceColorMaxDistance(lua_State* state) { return AIScriptAPIBinding<&O::SetSurfaceColorMaxDistance>(state); }
int AIScriptAPI_scene_getOceanSurfaceColorMaxDistance(lua_State* state) { return AIScriptAPIBinding<&O::GetSurfaceColorMaxDistance>(state); }
int AIScriptAPI_scene_getOceanHeight(lua_State* state) { return AIScriptAPIBinding<&O::GetHeight>(state); }
int AIScriptAPI_scene_getOceanNormal(lua_State* state) { return AIScriptAPIBinding<&O::GetNormal>(state); }
int AIScriptAPI_scene_setOceanFoamMap(lua_State* state) { return AIScriptAPIBinding<&O::SetFoamMap>(state); }
int AIScriptAPI_scene_setOceanFoamMapTiling(lua_State* state) { return AIScriptAPIBinding<&O::SetFoamMapTiling>(state); }
int AIScriptAPI_scene_getOceanFoamMapTiling(lua_State* state) { return AIScriptAPIBinding<&O::GetFoamMapTiling>(state); }
int AIScriptAPI_scene_setOceanNormalMapTiling(lua_State* state) { return AIScriptAPIBinding<&O::SetNormalMapTiling>(state); }
int AIScriptAPI_scene_getOceanNormalMapTiling(lua_State* state) { return AIScriptAPIBinding<&O::GetNormalMapTiling>(state); }
int AIScriptAPI_scene_setOceanReflectionNoiseScale(lua_State* state) { return AIScriptAPIBinding<&O::SetReflectionNoiseScale>(state); }
int AIScriptAPI_scene_getOceanReflectionNoiseScale(lua_State* state) { return AIScriptAPIBinding<&O::GetReflectionNoiseScale>(state); }
int AIScriptAPI_scene_setOceanRefractionNoiseScale(lua_State* state) { return AIScriptAPIBinding<&O::SetRefractionNoiseScale>(state); }
int AIScriptAPI_scene_getOceanRefractionNoiseScale(lua_State* state) { return AIScriptAPIBinding<&O::GetRefractionNoiseScale>(state); }
int AIScriptAPI_scene_setOceanFresnelPower(lua_State* state) { return AIScriptAPIBinding<&O::SetFresnelPower>(state); }
int AIScriptAPI_scene_getOceanFresnelPower(lua_State* state) { return AIScriptAPIBinding<&O::GetFresnelPower>(state); }
int AIScriptAPI_scene_setOceanFresnelBias(lua_State* state) { return AIScriptAPIBinding<&O::SetFresnelBias>(state); }
int AIScriptAPI_scene_getOceanFresnelBias(lua_State* state) { return AIScriptAPIBinding<&O::GetFresnelBias>(state); }
int AIScriptAPI_scene_setOceanReflectorBias(lua_State* state) { return AIScriptAPIBinding<&O::SetReflectorBias>(state); }
int AIScriptAPI_scene_getOceanReflectorBias(lua_State* state) { return AIScriptAPIBinding<&O::GetReflectorBias>(state); }
int AIScriptAPI_scene_setOceanDepthAttenuationFactor(lua_State* state) { return AIScriptAPIBinding<&O::SetDepthAttenuationFactor>(state); }
int AIScriptAPI_scene_getOceanDepthAttenuationFactor(lua_State* state) { return AIScriptAPIBinding<&O::GetDepthAttenuationFactor>(state); }
int AIScriptAPI_scene_setOceanReflectedObjectsMaxSurfaceDistance(lua_State* state) { return AIScriptAPIBinding<&O::SetReflectedObjectsMaxSurfaceDistance>(state); }
int AIScriptAPI_scene_getOceanReflectedObjectsMaxSurfaceDistance(lua_State* state) { return AIScriptAPIBinding<&O::GetReflectedObjectsMaxSurfaceDistance>(state); }
int AIScriptAPI_scene_setOceanFoamMapScrollingSpeed(lua_State* state) { return AIScriptAPIBinding<&O::SetFoamMapScrollingSpeed>(state); }
int AIScriptAPI_scene_getOceanFoamMapScrollingSpeed(lua_State* state) {
    // A Vector2 is returned as two plain numbers, so the script receives it with two variables, x
    // first. A script that takes a single variable gets x and loses y.
    return PushPairResult(state, O::GetFoamMapScrollingSpeed(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setOceanNormalMapScrollingSpeed(lua_State* state) { return AIScriptAPIBinding<&O::SetNormalMapScrollingSpeed>(state); }
int AIScriptAPI_scene_getOceanNormalMapScrollingSpeed(lua_State* state) {
    // Uses the same two-number layout as the foam map's speed, so the two results are
    // interchangeable in script code.
    return PushPairResult(state, O::GetNormalMapScrollingSpeed(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setOceanUseFramebufferAsRefractionMap(lua_State* state) { return AIScriptAPIBinding<&O::SetUseFramebufferAsRefractionMap>(state); }
int AIScriptAPI_scene_getOceanUseFramebufferAsRefractionMap(lua_State* state) { return AIScriptAPIBinding<&O::GetUseFramebufferAsRefractionMap>(state); }
int AIScriptAPI_scene_setColorLevels(lua_State* state) { return AIScriptAPIBinding<&E::SetColorLevels>(state); }
int AIScriptAPI_scene_getColorLevels(lua_State* state) {
    // Four results: the three channels and then the factor, as PushChannelsResult lays them out. A
    // script that names three variables silently misses the factor.
    return PushChannelsResult(state, E::GetColorLevels(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setColorSaturation(lua_State* state) { return AIScriptAPIBinding<&E::SetColorSaturation>(state); }
int AIScriptAPI_scene_getColorSaturation(lua_State* state) {
    // Shares the layout of the colour levels, so a script can treat both in the same way.
    return PushChannelsResult(state, E::GetColorSaturation(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setColorContrast(lua_State* state) { return AIScriptAPIBinding<&E::SetColorContrast>(state); }
int AIScriptAPI_scene_getColorContrast(lua_State* state) { return AIScriptAPIBinding<&E::GetColorContrast>(state); }
int AIScriptAPI_scene_setMonochromeFilter(lua_State* state) { return AIScriptAPIBinding<&E::SetMonochromeFilter>(state); }
int AIScriptAPI_scene_getMonochromeFilter(lua_State* state) {
    // Also four numbers; the factor is the last one, after the filter's three channels.
    return PushChannelsResult(state, E::GetMonochromeFilter(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setGammaCorrection(lua_State* state) { return AIScriptAPIBinding<&E::SetGammaCorrection>(state); }
int AIScriptAPI_scene_getGammaCorrection(lua_State* state) { return AIScriptAPIBinding<&E::GetGammaCorrection>(state); }
int AIScriptAPI_scene_setBloomIntensity(lua_State* state) { return AIScriptAPIBinding<&E::SetBloomIntensity>(state); }
int AIScriptAPI_scene_getBloomIntensity(lua_State* state) { return AIScriptAPIBinding<&E::GetBloomIntensity>(state); }
int AIScriptAPI_scene_setBloomThreshold(lua_State* state) { return AIScriptAPIBinding<&E::SetBloomThreshold>(state); }
int AIScriptAPI_scene_getBloomThreshold(lua_State* state) { return AIScriptAPIBinding<&E::GetBloomThreshold>(state); }
int AIScriptAPI_scene_setBloomColoring(lua_State* state) { return AIScriptAPIBinding<&E::SetBloomColoring>(state); }
int AIScriptAPI_scene_getBloomColoring(lua_State* state) { return AIScriptAPIBinding<&E::GetBloomColoring>(state); }
int AIScriptAPI_scene_setBloomMotionBlurFactor(lua_State* state) { return AIScriptAPIBinding<&E::SetBloomMotionBlurFactor>(state); }
int AIScriptAPI_scene_getBloomMotionBlurFactor(lua_State* state) { return AIScriptAPIBinding<&E::GetBloomMotionBlurFactor>(state); }
int AIScriptAPI_scene_setAmbientOcclusionIntensity(lua_State* state) { return AIScriptAPIBinding<&E::SetAmbientOcclusionIntensity>(state); }
int AIScriptAPI_scene_getAmbientOcclusionIntensity(lua_State* state) { return AIScriptAPIBinding<&E::GetAmbientOcclusionIntensity>(state); }
int AIScriptAPI_scene_setAmbientOcclusionDistance(lua_State* state) { return AIScriptAPIBinding<&E::SetAmbientOcclusionDistance>(state); }
int AIScriptAPI_scene_getAmbientOcclusionDistance(lua_State* state) { return AIScriptAPIBinding<&E::GetAmbientOcclusionDistance>(state); }
int AIScriptAPI_scene_setAmbientOcclusionSampleCount(lua_State* state) { return AIScriptAPIBinding<&E::SetAmbientOcclusionSampleCount>(state); }
int AIScriptAPI_scene_getAmbientOcclusionSampleCount(lua_State* state) { return AIScriptAPIBinding<&E::GetAmbientOcclusionSampleCount>(state); }
int AIScriptAPI_scene_setAmbientOcclusionDepthBias(lua_State* state) { return AIScriptAPIBinding<&E::SetAmbientOcclusionDepthBias>(state); }
int AIScriptAPI_scene_getAmbientOcclusionDepthBias(lua_State* state) { return AIScriptAPIBinding<&E::GetAmbientOcclusionDepthBias>(state); }
int AIScriptAPI_scene_setAmbientOcclusionColor(lua_State* state) { return AIScriptAPIBinding<&E::SetAmbientOcclusionColor>(state); }
// Goes through the template, unlike the GFXColor getters above, so the form of its result follows
// from the helper's return type and not from PushColorResult.
int AIScriptAPI_scene_getAmbientOcclusionColor(lua_State* state) { return AIScriptAPIBinding<&E::GetAmbientOcclusionColor>(state); }
int AIScriptAPI_scene_setColorGradingIntensity(lua_State* state) { return AIScriptAPIBinding<&E::SetColorGradingIntensity>(state); }
int AIScriptAPI_scene_getColorGradingIntensity(lua_State* state) { return AIScriptAPIBinding<&E::GetColorGradingIntensity>(state); }
int AIScriptAPI_scene_setColorGradingFilteringMode(lua_State* state) { return AIScriptAPIBinding<&E::SetColorGradingFilteringMode>(state); }
int AIScriptAPI_scene_getColorGradingFilteringMode(lua_State* state) { return AIScriptAPIBinding<&E::GetColorGradingFilteringMode>(state); }
int AIScriptAPI_scene_setColorGradingTexture(lua_State* state) { return AIScriptAPIBinding<&E::SetColorGradingTexture>(state); }
int AIScriptAPI_scene_setColorGradingFadeTime(lua_State* state) { return AIScriptAPIBinding<&E::SetColorGradingFadeTime>(state); }
int AIScriptAPI_scene_getColorGradingFadeTime(lua_State* state) { return AIScriptAPIBinding<&E::GetColorGradingFadeTime>(state); }
int AIScriptAPI_scene_getObjectCount(lua_State* state) { return AIScriptAPIBinding<&S::GetObjectCount>(state); }
// Takes its index as the script gives it; what happens past the end is settled in the helper,
// which is also where the base of the index is defined.
int AIScriptAPI_scene_getObjectAt(lua_State* state) { return AIScriptAPIBinding<&S::GetObjectAt>(state); }
int AIScriptAPI_scene_getFirstHitCollider(lua_State* state) {
    // How many results come back and in what order is decided by the helper, which fills the
    // slots; this function merely replays them. To change what a script receives, change the
    // helper's layout and not this line.
    return PushRayResults(state, R::GetFirstHitCollider(ReadSceneArgument(state, 1), ReadRayArguments(state)));
}
int AIScriptAPI_scene_getFirstHitColliderEx(lua_State* state) {
    // Reads exactly the same eight arguments as getFirstHitCollider. What differs between the two
    // is the helper called and so the results it lays out.
    return PushRayResults(state, R::GetFirstHitColliderEx(ReadSceneArgument(state, 1), ReadRayArguments(state)));
}
int AIScriptAPI_scene_getFirstHitColliderWithID(lua_State* state) {
    // The ID follows the ray at index 9. It is read as an integer, separately from
    // ReadRayArguments, so the ray reader can serve the calls with and without an ID.
    return PushRayResults(state, R::GetFirstHitColliderWithID(ReadSceneArgument(state, 1), ReadRayArguments(state),
                                                              ReadIntegerArgument(state, 9)));
}
int AIScriptAPI_scene_getFirstHitColliderWithIDEx(lua_State* state) {
    // Combines the two variants above: the ninth argument as in the ID call, and an Ex helper that
    // sets out its own results.
    return PushRayResults(state, R::GetFirstHitColliderWithIDEx(ReadSceneArgument(state, 1), ReadRayArguments(state),
                                                                ReadIntegerArgument(state, 9)));
}
int AIScriptAPI_scene_getFirstHitSensor(lua_State* state) {
    // Sensors are asked for through a helper of their own, while the arguments stay those of the
    // collider query, so a script can switch between the two by changing the name alone.
    return PushRayResults(state, R::GetFirstHitSensor(ReadSceneArgument(state, 1), ReadRayArguments(state)));
}
int AIScriptAPI_scene_getFirstHitSensorWithID(lua_State* state) {
    return PushRayResults(state, R::GetFirstHitSensorWithID(ReadSceneArgument(state, 1), ReadRayArguments(state),
                                                            ReadIntegerArgument(state, 9)));
}
int AIScriptAPI_scene_getFirstHitSensorWithIDInRange(lua_State* state) {
    // The two integers at 9 and 10 are passed in the order the script gave them. They are neither
    // sorted nor compared here, so a reversed pair reaches the helper reversed.
    return PushRayResults(
        state, R::GetFirstHitSensorWithIDInRange(ReadSceneArgument(state, 1), ReadRayArguments(state),
                                                 ReadIntegerArgument(state, 9), ReadIntegerArgument(state, 10)));
}
int AIScriptAPI_scene_getFirstHitTerrainChunk(lua_State* state) {
    // Takes no ID, so arguments after the ray's length are not read.
    return PushRayResults(state, R::GetFirstHitTerrainChunk(ReadSceneArgument(state, 1), ReadRayArguments(state)));
}
int AIScriptAPI_scene_setPaused(lua_State* state) { return AIScriptAPIBinding<&S::SetPaused>(state); }
int AIScriptAPI_scene_isPaused(lua_State* state) { return AIScriptAPIBinding<&S::IsPaused>(state); }
// Gives a number, or nil where there is no height to report. A height of 0 is thus a real height,
// and since 0 counts as true in Lua a plain truth test in the script is enough.
int AIScriptAPI_scene_getTerrainHeight(lua_State* state) { return AIScriptAPIBinding<&T::GetHeight>(state); }
// Does not signal a miss: outside the bounds and without terrain the normal is straight up, the
// same as on flat ground. A script that needs the difference can ask getTerrainHeight for the same
// point and test for nil.
int AIScriptAPI_scene_getTerrainNormal(lua_State* state) { return AIScriptAPIBinding<&T::GetNormal>(state); }
// A negative result means that there is no terrain. A script that waits for the value to reach 1
// should test for that first, or it may wait without end.
int AIScriptAPI_scene_getTerrainStatus(lua_State* state) { return AIScriptAPIBinding<&T::GetStatus>(state); }
int AIScriptAPI_scene_setTerrainTextureFilteringMode(lua_State* state) { return AIScriptAPIBinding<&T::SetTextureFilteringMode>(state); }
int AIScriptAPI_scene_setTerrainLODSwitchThreshold(lua_State* state) { return AIScriptAPIBinding<&T::SetLODSwitchThreshold>(state); }
// The layer comes before the count in the helper, and so in the script's call. As both are
// unsigned integers, swapping them would raise no error.
int AIScriptAPI_scene_setTerrainVegetationLayerMaxVisibleInstances(lua_State* state) { return AIScriptAPIBinding<&T::SetVegetationLayerMaxVisibleInstances>(state); }
int AIScriptAPI_scene_setTerrainVegetationLayerVisible(lua_State* state) { return AIScriptAPIBinding<&T::SetVegetationLayerVisible>(state); }
int AIScriptAPI_scene_setTerrainVegetationLayerTextureFilteringMode(lua_State* state) { return AIScriptAPIBinding<&T::SetVegetationLayerTextureFilteringMode>(state); }
// Worth reading before the layer setters above are used: they ignore an index at or past this
// count without telling the script. With a count of 3 the valid layers are 0, 1 and 2.
int AIScriptAPI_scene_getTerrainVegetationLayerCount(lua_State* state) { return AIScriptAPIBinding<&T::GetVegetationLayerCount>(state); }
int AIScriptAPI_scene_setDynamicsTimeStep(lua_State* state) { return AIScriptAPIBinding<&D::SetTimeStep>(state); }
int AIScriptAPI_scene_getDynamicsTimeStep(lua_State* state) { return AIScriptAPIBinding<&D::GetTimeStep>(state); }
int AIScriptAPI_scene_setDynamicsIterationsPerStep(lua_State* state) { return AIScriptAPIBinding<&D::SetIterationsPerStep>(state); }
int AIScriptAPI_scene_getDynamicsIterationsPerStep(lua_State* state) { return AIScriptAPIBinding<&D::GetIterationsPerStep>(state); }
int AIScriptAPI_scene_setDynamicsGravity(lua_State* state) { return AIScriptAPIBinding<&D::SetGravity>(state); }
int AIScriptAPI_scene_getDynamicsGravity(lua_State* state) { return AIScriptAPIBinding<&D::GetGravity>(state); }
// Names a static Set inside a nested type, so a setting is one type with a matching Set and Get.
// The getter's binding has to name the same type, or scripts would write one setting and read
// another.
int AIScriptAPI_scene_setDynamicsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::DynamicsFrameTimeFactor::Set>(state); }
int AIScriptAPI_scene_getDynamicsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::DynamicsFrameTimeFactor::Get>(state); }
int AIScriptAPI_scene_setAnimationsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::AnimationsFrameTimeFactor::Set>(state); }
int AIScriptAPI_scene_getAnimationsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::AnimationsFrameTimeFactor::Get>(state); }
int AIScriptAPI_scene_setParticlesFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::ParticlesFrameTimeFactor::Set>(state); }
int AIScriptAPI_scene_getParticlesFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::ParticlesFrameTimeFactor::Get>(state); }
int AIScriptAPI_scene_setTrailsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::TrailsFrameTimeFactor::Set>(state); }
int AIScriptAPI_scene_getTrailsFrameTimeFactor(lua_State* state) { return AIScriptAPIBinding<&D::TrailsFrameTimeFactor::Get>(state); }
// H's settings store directly into a Scene field: Set with 0.25 leaves
// fPerPixelLightingMinScreenSize at 0.25, with no clamping on the way. The next call of Get
// returns that value.
int AIScriptAPI_scene_setPerPixelLightingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::PerPixelLightingMinScreenSize::Set>(state); }
// Yields 0 when the scene is null, which a script cannot tell from a size that was set to 0.
int AIScriptAPI_scene_getPerPixelLightingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::PerPixelLightingMinScreenSize::Get>(state); }
int AIScriptAPI_scene_setNormalMappingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::NormalMappingMinScreenSize::Set>(state); }
int AIScriptAPI_scene_getNormalMappingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::NormalMappingMinScreenSize::Get>(state); }
int AIScriptAPI_scene_setNormalMappingFadeScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::NormalMappingFadeScreenSize::Set>(state); }
int AIScriptAPI_scene_getNormalMappingFadeScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::NormalMappingFadeScreenSize::Get>(state); }
int AIScriptAPI_scene_setSpecularLightingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::SpecularLightingMinScreenSize::Set>(state); }
int AIScriptAPI_scene_getSpecularLightingMinScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::SpecularLightingMinScreenSize::Get>(state); }
int AIScriptAPI_scene_setSpecularLightingFadeScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::SpecularLightingFadeScreenSize::Set>(state); }
int AIScriptAPI_scene_getSpecularLightingFadeScreenSize(lua_State* state) { return AIScriptAPIBinding<&H::SpecularLightingFadeScreenSize::Get>(state); }
int AIScriptAPI_scene_setDynamicShadowsFadeDistance(lua_State* state) { return AIScriptAPIBinding<&H::DynamicShadowsFadeDistance::Set>(state); }
// Falls back to 9999 for a null scene and not to 0, so a script comparing distances sees a far
// limit instead of an immediate one.
int AIScriptAPI_scene_getDynamicShadowsFadeDistance(lua_State* state) { return AIScriptAPIBinding<&H::DynamicShadowsFadeDistance::Get>(state); }
int AIScriptAPI_scene_setDynamicShadowsMaxDistance(lua_State* state) { return AIScriptAPIBinding<&H::DynamicShadowsMaxDistance::Set>(state); }
int AIScriptAPI_scene_getDynamicShadowsMaxDistance(lua_State* state) { return AIScriptAPIBinding<&H::DynamicShadowsMaxDistance::Get>(state); }
// Writes the field behind H::PotentiallyOccludedObjectMaxSize and no other; a null scene makes the
// call do nothing and gives the script no sign of it.
int AIScriptAPI_scene_setPotentiallyOccludedObjectMaxSize(lua_State* state) { return AIScriptAPIBinding<&H::PotentiallyOccludedObjectMaxSize::Set>(state); }
int AIScriptAPI_scene_getPotentiallyOccludedObjectMaxSize(lua_State* state) { return AIScriptAPIBinding<&H::PotentiallyOccludedObjectMaxSize::Get>(state); }
int AIScriptAPI_scene_setSoundReverbPreset(lua_State* state) { return AIScriptAPIBinding<&V::SetPreset>(state); }
int AIScriptAPI_scene_setSoundReverbLevel(lua_State* state) { return AIScriptAPIBinding<&V::SetLevel>(state); }
int AIScriptAPI_scene_createActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::CreateActivationZone>(state); }
int AIScriptAPI_scene_setActivationZoneExtents(lua_State* state) { return AIScriptAPIBinding<&S::SetActivationZoneExtents>(state); }
int AIScriptAPI_scene_enableActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::EnableActivationZone>(state); }
int AIScriptAPI_scene_isActivationZoneEnabled(lua_State* state) { return AIScriptAPIBinding<&S::IsActivationZoneEnabled>(state); }
int AIScriptAPI_scene_destroyActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::DestroyActivationZone>(state); }
int AIScriptAPI_scene_destroyAllActivationZones(lua_State* state) { return AIScriptAPIBinding<&S::DestroyAllActivationZones>(state); }
int AIScriptAPI_scene_getActivationZoneCount(lua_State* state) { return AIScriptAPIBinding<&S::GetActivationZoneCount>(state); }
int AIScriptAPI_scene_getActivationZoneNameAt(lua_State* state) {
    // The helper reports success through its return value and delivers the name through this
    // local, a shape that does not map to a single Lua result; hence the binding is written out.
    String name;
    if (!S::GetActivationZoneNameAt(ReadSceneArgument(state, 1), ReadIntegerArgument(state, 2), name)) {
        // Nil keeps a zone that was not found apart from one whose name is empty. It is pushed as
        // a real result, because returning no value at all would make a call such as tostring(f())
        // fail in Lua.
        lua_pushnil(state);
        return 1;
    }
    // Reached only after the helper has succeeded, so name has been filled in by then. It is still
    // alive during the push and is destroyed when the function returns.
    return PushStringResult(state, name);
}
int AIScriptAPI_scene_sectorize(lua_State* state) { return AIScriptAPIBinding<&S::Sectorize>(state); }
int AIScriptAPI_scene_launchRay(lua_State* state) {
    // Follows the same route as the hit queries above: ray from indices 2 to 8, results as the
    // helper lays them out.
    return PushRayResults(state, R::LaunchRay(ReadSceneArgument(state, 1), ReadRayArguments(state)));
}

}  // namespace EngineCore
}  // namespace Velmora

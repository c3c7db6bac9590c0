// The "scene" package: its tables and bindings, each one call of AIScriptAPIScene.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"

namespace Velmora {
namespace EngineCore {

// Scene* arguments of the template bindings are scene handles (kind 4).
template <>
struct AIScriptAPIArgument<Scene*> {
    Scene* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<Scene*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleScene)))) {}
    Scene* Get() const { return pValue; }
};

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using S = AIScriptAPIScene;

Scene* ReadSceneArgument(lua_State* state, int index) { return AIScriptAPIArgument<Scene*>(state, index).Get(); }

// Red, green and blue, each byte / 255.
int PushColorResult(lua_State* state, GFXColor color) {
    PushNumberResult(state, color.GetRed() / 255.0f);
    PushNumberResult(state, color.GetGreen() / 255.0f);
    return 2 + PushNumberResult(state, color.GetBlue() / 255.0f);
}

// An event's values: the Lua arguments from the fourth on.
class LuaEventArguments final : public AIScriptAPISceneEventArguments {
public:
    explicit LuaEventArguments(lua_State* state) : pState(state) {}
    void Push(MessageManager& manager) const override {
        PushEventArguments(pState, 4, manager, EventArgumentRules());
    }

private:
    lua_State* pState;
};
}  // namespace

constexpr AIScriptAPI_Scene::AIScriptAPI_Scene() : AIScriptAPIPackage("scene", kFunctions, kConstants) {}

const AIScriptAPI_Scene AIScriptAPI_Scene::oInstance;

int AIScriptAPI_scene_getName(lua_State* state) { return AIScriptAPIBinding<&S::GetName>(state); }
int AIScriptAPI_scene_getUserCount(lua_State* state) { return AIScriptAPIBinding<&S::GetUserCount>(state); }
int AIScriptAPI_scene_getUserAt(lua_State* state) {
    return PushHandleResult(state, AIStack::kHandleUser,
                            S::GetUserAt(ReadSceneArgument(state, 1), ReadIntegerArgument(state, 2)));
}
int AIScriptAPI_scene_sendEventToAllUsers(lua_State* state) {
    S::SendEventToAllUsers(ReadSceneArgument(state, 1), TextArgument(state, 2).Get(), TextArgument(state, 3).Get(),
                           LuaEventArguments(state));
    return 0;
}
int AIScriptAPI_scene_sendEventToAllObjects(lua_State* state) {
    S::SendEventToAllObjects(ReadSceneArgument(state, 1), TextArgument(state, 2).Get(),
                             TextArgument(state, 3).Get(), LuaEventArguments(state));
    return 0;
}
int AIScriptAPI_scene_getTaggedObjectCount(lua_State* state) { return AIScriptAPIBinding<&S::GetTaggedObjectCount>(state); }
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
    return PushColorResult(state, S::GetSkyBoxColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setSkyBoxFaceMap(lua_State* state) { return AIScriptAPIBinding<&S::SetSkyBoxFaceMap>(state); }
int AIScriptAPI_scene_setAmbientColor(lua_State* state) { return AIScriptAPIBinding<&S::SetAmbientColor>(state); }
int AIScriptAPI_scene_getAmbientColor(lua_State* state) {
    return PushColorResult(state, S::GetAmbientColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setShadowAmbientColor(lua_State* state) { return AIScriptAPIBinding<&S::SetShadowAmbientColor>(state); }
int AIScriptAPI_scene_getShadowAmbientColor(lua_State* state) {
    return PushColorResult(state, S::GetShadowAmbientColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setFogDensity(lua_State* state) { return AIScriptAPIBinding<&S::SetFogDensity>(state); }
int AIScriptAPI_scene_getFogDensity(lua_State* state) { return AIScriptAPIBinding<&S::GetFogDensity>(state); }
int AIScriptAPI_scene_setFogColor(lua_State* state) { return AIScriptAPIBinding<&S::SetFogColor>(state); }
int AIScriptAPI_scene_getFogColor(lua_State* state) {
    return PushColorResult(state, S::GetFogColor(ReadSceneArgument(state, 1)));
}
int AIScriptAPI_scene_setDistanceFogStart(lua_State* state) { return AIScriptAPIBinding<&S::SetDistanceFogStart>(state); }
int AIScriptAPI_scene_getDistanceFogStart(lua_State* state) { return AIScriptAPIBinding<&S::GetDistanceFogStart>(state); }
int AIScriptAPI_scene_setHeightFogLevel(lua_State* state) { return AIScriptAPIBinding<&S::SetHeightFogLevel>(state); }
int AIScriptAPI_scene_getHeightFogLevel(lua_State* state) { return AIScriptAPIBinding<&S::GetHeightFogLevel>(state); }
int AIScriptAPI_scene_setHeightFogDensityFactor(lua_State* state) { return AIScriptAPIBinding<&S::SetHeightFogDensityFactor>(state); }
int AIScriptAPI_scene_getHeightFogDensityFactor(lua_State* state) { return AIScriptAPIBinding<&S::GetHeightFogDensityFactor>(state); }
int AIScriptAPI_scene_getObjectCount(lua_State* state) { return AIScriptAPIBinding<&S::GetObjectCount>(state); }
int AIScriptAPI_scene_getObjectAt(lua_State* state) { return AIScriptAPIBinding<&S::GetObjectAt>(state); }
int AIScriptAPI_scene_setPaused(lua_State* state) { return AIScriptAPIBinding<&S::SetPaused>(state); }
int AIScriptAPI_scene_isPaused(lua_State* state) { return AIScriptAPIBinding<&S::IsPaused>(state); }
int AIScriptAPI_scene_createActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::CreateActivationZone>(state); }
int AIScriptAPI_scene_setActivationZoneExtents(lua_State* state) { return AIScriptAPIBinding<&S::SetActivationZoneExtents>(state); }
int AIScriptAPI_scene_enableActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::EnableActivationZone>(state); }
int AIScriptAPI_scene_isActivationZoneEnabled(lua_State* state) { return AIScriptAPIBinding<&S::IsActivationZoneEnabled>(state); }
int AIScriptAPI_scene_destroyActivationZone(lua_State* state) { return AIScriptAPIBinding<&S::DestroyActivationZone>(state); }
int AIScriptAPI_scene_destroyAllActivationZones(lua_State* state) { return AIScriptAPIBinding<&S::DestroyAllActivationZones>(state); }
int AIScriptAPI_scene_getActivationZoneCount(lua_State* state) { return AIScriptAPIBinding<&S::GetActivationZoneCount>(state); }
int AIScriptAPI_scene_getActivationZoneNameAt(lua_State* state) {
    String name;
    if (!S::GetActivationZoneNameAt(ReadSceneArgument(state, 1), ReadIntegerArgument(state, 2), name)) {
        lua_pushnil(state);
        return 1;
    }
    return PushStringResult(state, name);
}
int AIScriptAPI_scene_sectorize(lua_State* state) { return AIScriptAPIBinding<&S::Sectorize>(state); }

}  // namespace EngineCore
}  // namespace Velmora

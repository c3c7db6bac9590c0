// The "scene" package's native bindings, each the same AIScriptAPIScene call as its script twin:
// name and users, tags, runtime objects, the object list and the backdrop.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneHandle.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
using SceneOperations = AIScriptAPIScene;

Scene* ReadNativeScene(int argc, const KVEX::AIVariable* args) {
    return AIScriptAPINativeArgument<Scene*>::Read(argc, args, 0);
}

// Red, green and blue, each byte / 255, as the script twin gives them.
int WriteNativeColor(KVEX::AIVariable* results, GFXColor color) {
    WriteNativeNumber(results[0], color.GetRed() / 255.0f);
    WriteNativeNumber(results[1], color.GetGreen() / 255.0f);
    return 2 + WriteNativeNumber(results[2], color.GetBlue() / 255.0f);
}
}  // namespace

int KVEX_AIScriptAPI_scene_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetName>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getUserCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetUserCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getUserAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeHandle(results[0], AIStack::kHandleUser,
                             SceneOperations::GetUserAt(ReadNativeScene(argc, args), ReadNativeInteger(argc, args, 1)),
                             false);
}
int KVEX_AIScriptAPI_scene_getTaggedObjectCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTaggedObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectAt>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTaggedObjectTagAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectTagAt>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTaggedObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObject>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getObjectTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetObjectTag>(argc, args, results);
}
// Also entered under setRuntimeObjectTag's identifier.
int KVEX_AIScriptAPI_scene_setObjectTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetObjectTag>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_createRuntimeObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::CreateRuntimeObject>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_destroyRuntimeObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::DestroyRuntimeObject>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_combineRuntimeObjectsGroup(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::CombineRuntimeObjectsGroup>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getObjectCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetObjectCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetObjectAt>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetBackgroundColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setBackgroundOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBackgroundOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetBackgroundOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTexture>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureAddressingMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureAddressingMode>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureFilteringMode>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundPixelMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundPixelMap>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setSkyBoxColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetSkyBoxColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getSkyBoxColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetSkyBoxColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setSkyBoxFaceMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetSkyBoxFaceMap>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetAmbientColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAmbientColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetAmbientColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setShadowAmbientColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetShadowAmbientColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getShadowAmbientColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetShadowAmbientColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setFogDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetFogDensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getFogDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetFogDensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setFogColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetFogColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getFogColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetFogColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setDistanceFogStart(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetDistanceFogStart>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDistanceFogStart(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetDistanceFogStart>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setHeightFogLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetHeightFogLevel>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getHeightFogLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetHeightFogLevel>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setHeightFogDensityFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetHeightFogDensityFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getHeightFogDensityFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetHeightFogDensityFactor>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora

// The "scene" package's native bindings, each the same call of one of the package's Lua-free helpers
// as its script twin: name and users, tags, runtime objects, the object list, the backdrop, the
// ocean and the post effects, the pause, events, activation zones and sectors, the terrain, the
// dynamics settings and frame time factors, the rendering thresholds, the sound reverb and the rays.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneDynamics.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneEffects.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneHandle.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneOcean.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneRays.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneReverb.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneTerrain.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneThresholds.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
using SceneOperations = AIScriptAPIScene;
using OceanOperations = AIScriptAPISceneOcean;
using EffectOperations = AIScriptAPISceneEffects;
using TerrainOperations = AIScriptAPISceneTerrain;
using DynamicsOperations = AIScriptAPISceneDynamics;
using ThresholdsOperations = AIScriptAPISceneThresholds;
using ReverbOperations = AIScriptAPISceneReverb;

// Serves the bindings written out by hand, which call a helper directly and so must fetch the
// scene themselves. The bindings made through AIScriptAPINativeBinding don't come through here.
Scene* ReadNativeScene(int argc, const KVEX::AIVariable* args) {
    // The scene handle is argument 0, so a binding's own arguments start at index 1. The pointer
    // is not tested here or in the callers. Whatever Read yields for a bad or absent handle goes
    // straight on to the helper.
    return AIScriptAPINativeArgument<Scene*>::Read(argc, args, 0);
}

// Red, green and blue, each byte / 255, as the script twin gives them.
int WriteNativeColor(KVEX::AIVariable* results, GFXColor color) {
    // The divisor is a float so that the division keeps its fraction; dividing a byte by an
    // integer 255 would give 0 for every value below 255. Worked through, 255 gives 1.0, 51 gives
    // 0.2 and 0 gives 0.0.
    WriteNativeNumber(results[0], color.GetRed() / 255.0f);
    WriteNativeNumber(results[1], color.GetGreen() / 255.0f);
    // The 2 stands for the slots already filled above, and the last write adds its own count,
    // making 3 when it reports one value. A channel added here must raise that constant too, or
    // the caller would be told of fewer results than were written.
    return 2 + WriteNativeNumber(results[2], color.GetBlue() / 255.0f);
}

// The two components of a vector in the plane.
int WriteNativePair(KVEX::AIVariable* results, const Vector2& value) {
    // The caller must supply at least two result slots. The components go out unscaled, unlike the
    // colour bytes above, so a speed of (0.5, -2) comes back as 0.5 and -2.
    WriteNativeNumber(results[0], value.x);
    // One slot is already filled, so the total is 2 when this write reports one value. The other
    // multi-value writers here count in the same way.
    return 1 + WriteNativeNumber(results[1], value.y);
}

// Red, green and blue, then the factor.
int WriteNativeChannels(KVEX::AIVariable* results, const Vector4& value) {
    // The slots follow the vector's x, y, z, w order, and a script tells the values apart by
    // position alone. Reordering these lines' indices would swap channels in scripts without any
    // error.
    WriteNativeNumber(results[0], value.x);
    WriteNativeNumber(results[1], value.y);
    WriteNativeNumber(results[2], value.z);
    // The factor goes last, in slot 3, after the three channels, for a total of 4. A vector of (1,
    // 0.5, 0.25, 2) therefore reaches the script as red 1, green 0.5, blue 0.25 and factor 2, with
    // no clamping on the way.
    return 3 + WriteNativeNumber(results[3], value.w);
}
}  // namespace

// The header declares this name by expanding the rows of AIScriptAPI_Scene.def, so the spelling
// after the prefix has to match its row. Renaming one side alone leaves a declared function
// without a body. The same holds for the other bindings below.
int KVEX_AIScriptAPI_scene_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The helper is given as a template argument, so the binding works out from the helper's own
    // type which arguments to read and what to write. Changing that helper's parameters or return
    // type thus changes what scripts pass and receive, with no edit here. The helper must also
    // stay a single function: an overload would leave its address ambiguous.
    return AIScriptAPINativeBinding<&SceneOperations::GetName>(argc, args, results);
}
// Gives the bound for walking the users with getUserAt. Both read the scene afresh on each call,
// so a count kept by a script does not follow later changes to the users.
int KVEX_AIScriptAPI_scene_getUserCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetUserCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getUserAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Written out by hand because the helper's result needs the user handle kind named beside it.
    // The index is argument 1 and is passed on exactly as read. No base is added and no range is
    // checked here, so the treatment of an index past the end is decided by GetUserAt and by how
    // the handle writer takes its result.
    return WriteNativeHandle(results[0], AIStack::kHandleUser,
                             SceneOperations::GetUserAt(ReadNativeScene(argc, args), ReadNativeInteger(argc, args, 1)),
                             false);
}
// The size for the two indexed calls that follow, getTaggedObjectAt and getTaggedObjectTagAt. It
// comes from a different helper than getObjectCount, so the two counts should not be used for each
// other's loops.
int KVEX_AIScriptAPI_scene_getTaggedObjectCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTaggedObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectAt>(argc, args, results);
}
// Companion of getTaggedObjectAt: one gives the object at an index and this one its tag. A script
// that wants both makes two calls with the same index, and should not change the tags between
// them.
int KVEX_AIScriptAPI_scene_getTaggedObjectTagAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObjectTagAt>(argc, args, results);
}
// Looks up from tag to object, while getObjectTag below goes the other way, from object to tag.
int KVEX_AIScriptAPI_scene_getTaggedObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetTaggedObject>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getObjectTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetObjectTag>(argc, args, results);
}
// Also entered under setRuntimeObjectTag's identifier.
int KVEX_AIScriptAPI_scene_setObjectTag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Since two identifiers lead to this one body, a change meant for only one of them needs a
    // separate function; editing this line alters both.
    return AIScriptAPINativeBinding<&SceneOperations::SetObjectTag>(argc, args, results);
}
// Runtime objects have their own create and destroy pair. The new object's handle, or whatever the
// helper returns in its place, is written by the general binding, so nothing here needs to name
// the handle kind as getUserAt does.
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
// Indexed by the count from getObjectCount, not by the tagged object count. The index goes to the
// helper without any adjustment in this function.
int KVEX_AIScriptAPI_scene_getObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetObjectAt>(argc, args, results);
}

namespace {
// An event's values: the native arguments from the fourth on, read again for every message.
class NativeSceneEventArguments final : public AIScriptAPISceneEventArguments {
public:
    // Keeps the pointer and the count without copying the values. The object must therefore not
    // outlive the native call whose arguments it was given, and the bindings below ensure this by
    // creating it as a temporary inside the call expression.
    NativeSceneEventArguments(int argc, const KVEX::AIVariable* args) : iCount(argc), pArguments(args) {}
    // Called back by the send helpers to add the event's values to a message. It is const and
    // changes none of its fields, so calling it again for the next receiver starts once more from
    // the first value and pushes the same sequence.
    void Push(MessageManager& manager) const override {
        // Indices 0 to 2 are the scene and the two texts, which the bindings read themselves. With
        // argc 5 the loop pushes arguments 3 and 4, in that order; with argc 3 or less it pushes
        // nothing and the event goes out without values. The bound is the full argument count
        // because i is an index into the whole array, not into the event's values.
        for (int i = 3; i < iCount; ++i)
            PushEventValue(ReadNativeEventValue(iCount, pArguments, i), manager, EventArgumentRules());
    }

private:
    // Counts the native arguments as a whole, the scene and the two texts included, so the number
    // of event values is this minus 3.
    int iCount;
    // Borrowed from the caller and owned by it; this class neither frees nor changes the array.
    const KVEX::AIVariable* pArguments;
};
}  // namespace

int KVEX_AIScriptAPI_scene_sendEventToAllUsers(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Handwritten because the number of values after the two texts varies from call to call, which
    // a fixed parameter list can't express. The argument object is a temporary that dies at the
    // end of this statement, so the helper has to finish pushing before it returns and must not
    // keep a reference to it.
    SceneOperations::SendEventToAllUsers(ReadNativeScene(argc, args), ReadNativeText(argc, args, 1),
                                         ReadNativeText(argc, args, 2), NativeSceneEventArguments(argc, args));
    (void)results;
    // Zero tells the caller that no result slot was filled. A script learns nothing here about how
    // many users were reached.
    return 0;
}
int KVEX_AIScriptAPI_scene_sendEventToAllObjects(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The same layout as the call for users: text at 1, text at 2, values from 3 on. If a fixed
    // argument is ever inserted, the start index in NativeSceneEventArguments::Push has to move
    // with it for both bindings, or that argument would also be sent as the first event value.
    SceneOperations::SendEventToAllObjects(ReadNativeScene(argc, args), ReadNativeText(argc, args, 1),
                                           ReadNativeText(argc, args, 2), NativeSceneEventArguments(argc, args));
    (void)results;
    // The slots in results are left untouched, so the returned count has to stay 0; a higher one
    // would expose whatever they held before.
    return 0;
}
int KVEX_AIScriptAPI_scene_setPaused(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetPaused>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_isPaused(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::IsPaused>(argc, args, results);
}
// The zone calls down to getActivationZoneNameAt all take the scene first and keep no state in
// this file. Whether a zone exists is therefore found out anew by the helper at each call.
int KVEX_AIScriptAPI_scene_createActivationZone(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::CreateActivationZone>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setActivationZoneExtents(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetActivationZoneExtents>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_enableActivationZone(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::EnableActivationZone>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_isActivationZoneEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::IsActivationZoneEnabled>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_destroyActivationZone(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::DestroyActivationZone>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_destroyAllActivationZones(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::DestroyAllActivationZones>(argc, args, results);
}
// Bounds the index for getActivationZoneNameAt. Destroying zones changes this count, so a script
// that deletes while it walks the list should not rely on a count taken beforehand.
int KVEX_AIScriptAPI_scene_getActivationZoneCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetActivationZoneCount>(argc, args, results);
}
// Nil past the end, "" for a zone named so.
int KVEX_AIScriptAPI_scene_getActivationZoneNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Filled by the helper through its last parameter, which leaves the return value free to say
    // whether there was a zone at that index.
    String name;
    // The test is on the helper's answer and not on whether the name is empty. Testing the text
    // instead would make a zone with an empty name look like the end of the list and stop a
    // script's loop early.
    if (!SceneOperations::GetActivationZoneNameAt(ReadNativeScene(argc, args), ReadNativeInteger(argc, args, 1), name))
        return WriteNativeNil(results[0]);
    // Reached for a zone that exists, even when its name has no characters, so the script gets a
    // string here and nil in the branch above.
    return WriteNativeString(results[0], name);
}
int KVEX_AIScriptAPI_scene_sectorize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::Sectorize>(argc, args, results);
}

int KVEX_AIScriptAPI_scene_setBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The helper hands back a packed colour, and WriteNativeColor spreads it over three results.
    // Scripts get steps of 1/255: byte 127 reads as about 0.498 and byte 128 as about 0.502, so
    // exactly 0.5 can't come back.
    return WriteNativeColor(results, SceneOperations::GetBackgroundColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setBackgroundOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundOpacity>(argc, args, results);
}
// Opacity is separate from the colour: getBackgroundColor returns red, green and blue without a
// fourth value, so a script that needs both must make two calls.
int KVEX_AIScriptAPI_scene_getBackgroundOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::GetBackgroundOpacity>(argc, args, results);
}
// The background texture, its offset, scale, addressing, filtering and the pixel map are set
// through separate calls and have no getters beside them here. A script that wants to restore an
// earlier setting has to remember it itself.
int KVEX_AIScriptAPI_scene_setBackgroundTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTexture>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBackgroundTextureUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetBackgroundTextureUVScale>(argc, args, results);
}
// The mode arrives as an argument like any other; the scene package holds the addressing and
// filtering constants meant for it. This function does not check that the value is one of them.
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
// Uses the same three-value layout as the background, ambient and fog colours, so scripts can
// handle them alike. A change to WriteNativeColor reaches the ocean's two colour getters as well.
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
// The shadow ambient colour is read through its own helper and does not fall back here to the
// plain ambient colour; the two are set and read independently.
int KVEX_AIScriptAPI_scene_getShadowAmbientColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, SceneOperations::GetShadowAmbientColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setFogDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&SceneOperations::SetFogDensity>(argc, args, results);
}
// Fog is spread over several settings: density and colour here, then the distance start, the
// height level and the height density factor. Each has its own setter and getter, so changing
// several of them takes several calls and nothing here groups them into one step.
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

// From here to getOceanUseFramebufferAsRefractionMap the bindings go to the ocean helper class.
// Its method names drop the word Ocean, so setOceanWavesAmplitude maps to SetWavesAmplitude. These
// bindings make no check that an ocean was created first; a scene without one is left to the
// helper.
int KVEX_AIScriptAPI_scene_createOcean(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::CreateOcean>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_destroyOcean(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::DestroyOcean>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanWavesAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetWavesAmplitude>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanWavesAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetWavesAmplitude>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanWavesMeanHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetWavesMeanHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanWavesMeanHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetWavesMeanHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanWavesFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetWavesFrequency>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanWavesFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetWavesFrequency>(argc, args, results);
}
// Distinct from setFogDensity, which goes to the scene's own fog through another helper class.
// Setting one does not pass through the other.
int KVEX_AIScriptAPI_scene_setOceanUnderwaterFogDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetUnderwaterFogDensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanUnderwaterFogDensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetUnderwaterFogDensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanUnderwaterFogColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetUnderwaterFogColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanUnderwaterFogColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Three values in the range 0 to 1, by way of WriteNativeColor. The ocean's colours share that
    // writer with the backdrop, so the script sees one convention for both.
    return WriteNativeColor(results, OceanOperations::GetUnderwaterFogColor(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setOceanSurfaceColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetSurfaceColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanSurfaceColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeColor(results, OceanOperations::GetSurfaceColor(ReadNativeScene(argc, args)));
}
// The factor is set apart from the surface colour, and getOceanSurfaceColor returns just red,
// green and blue. Read it with getOceanSurfaceColorFactor when both are needed.
int KVEX_AIScriptAPI_scene_setOceanSurfaceColorFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetSurfaceColorFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanSurfaceColorFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetSurfaceColorFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanSurfaceColorMaxDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetSurfaceColorMaxDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanSurfaceColorMaxDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetSurfaceColorMaxDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetHeight>(argc, args, results);
}
// Goes through the general binding, not through one of the writers at the top, so the number and
// order of the values follow from GetNormal's return type. The terrain's normal is handled
// likewise, by its own helper.
int KVEX_AIScriptAPI_scene_getOceanNormal(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetNormal>(argc, args, results);
}
// Sets the map itself; tiling and scrolling speed have calls of their own, each with a getter,
// while the map has none here.
int KVEX_AIScriptAPI_scene_setOceanFoamMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetFoamMap>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanFoamMapTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetFoamMapTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanFoamMapTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetFoamMapTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanNormalMapTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetNormalMapTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanNormalMapTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetNormalMapTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanReflectionNoiseScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetReflectionNoiseScale>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanReflectionNoiseScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetReflectionNoiseScale>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanRefractionNoiseScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetRefractionNoiseScale>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanRefractionNoiseScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetRefractionNoiseScale>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanFresnelPower(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetFresnelPower>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanFresnelPower(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetFresnelPower>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanFresnelBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetFresnelBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanFresnelBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetFresnelBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanReflectorBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetReflectorBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanReflectorBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetReflectorBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanDepthAttenuationFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetDepthAttenuationFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanDepthAttenuationFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetDepthAttenuationFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanReflectedObjectsMaxSurfaceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetReflectedObjectsMaxSurfaceDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanReflectedObjectsMaxSurfaceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetReflectedObjectsMaxSurfaceDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setOceanFoamMapScrollingSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetFoamMapScrollingSpeed>(argc, args, results);
}
// The scrolling speed has two components, so the getter is written by hand around WriteNativePair.
// The tiling getter above uses the general binding instead.
int KVEX_AIScriptAPI_scene_getOceanFoamMapScrollingSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativePair(results, OceanOperations::GetFoamMapScrollingSpeed(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setOceanNormalMapScrollingSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetNormalMapScrollingSpeed>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanNormalMapScrollingSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Slot 0 is x and slot 1 is y, the same order as for the foam map. The two speeds are stored
    // and read through separate helpers, so the foam and the normals can scroll differently.
    return WriteNativePair(results, OceanOperations::GetNormalMapScrollingSpeed(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setOceanUseFramebufferAsRefractionMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::SetUseFramebufferAsRefractionMap>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getOceanUseFramebufferAsRefractionMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&OceanOperations::GetUseFramebufferAsRefractionMap>(argc, args, results);
}
// The post effects start here and use EffectOperations. Their setters go through the general
// binding, while the getters for levels, saturation and the monochrome filter unpack a
// four-component vector by hand.
int KVEX_AIScriptAPI_scene_setColorLevels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorLevels>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getColorLevels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Four results: red, green, blue and then the factor. They are taken from the vector as they
    // are, without the division by 255 applied to packed colours, so they are not held to the
    // range 0 to 1 here.
    return WriteNativeChannels(results, EffectOperations::GetColorLevels(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setColorSaturation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorSaturation>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getColorSaturation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeChannels(results, EffectOperations::GetColorSaturation(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setColorContrast(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorContrast>(argc, args, results);
}
// Uses the general binding, unlike the getters for levels and saturation next to it. Do not assume
// four results here by analogy; what is written follows from GetColorContrast's return type.
int KVEX_AIScriptAPI_scene_getColorContrast(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetColorContrast>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setMonochromeFilter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetMonochromeFilter>(argc, args, results);
}
// Same layout as levels and saturation. A script reading only the first three values loses the
// factor, which comes fourth.
int KVEX_AIScriptAPI_scene_getMonochromeFilter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeChannels(results, EffectOperations::GetMonochromeFilter(ReadNativeScene(argc, args)));
}
int KVEX_AIScriptAPI_scene_setGammaCorrection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetGammaCorrection>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getGammaCorrection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetGammaCorrection>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBloomIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetBloomIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBloomIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetBloomIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBloomThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetBloomThreshold>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBloomThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetBloomThreshold>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBloomColoring(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetBloomColoring>(argc, args, results);
}
// The layout comes from the helper's return type through the general binding and not from
// WriteNativeColor. If GetBloomColoring were changed to return a GFXColor, this binding would have
// to be checked against the ones that unpack such a colour by hand.
int KVEX_AIScriptAPI_scene_getBloomColoring(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetBloomColoring>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setBloomMotionBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetBloomMotionBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getBloomMotionBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetBloomMotionBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientOcclusionIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetAmbientOcclusionIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAmbientOcclusionIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetAmbientOcclusionIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientOcclusionDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetAmbientOcclusionDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAmbientOcclusionDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetAmbientOcclusionDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientOcclusionSampleCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetAmbientOcclusionSampleCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAmbientOcclusionSampleCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetAmbientOcclusionSampleCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientOcclusionDepthBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetAmbientOcclusionDepthBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAmbientOcclusionDepthBias(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetAmbientOcclusionDepthBias>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setAmbientOcclusionColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetAmbientOcclusionColor>(argc, args, results);
}
// Also bound through the template, unlike the ambient and fog colours. Its results therefore don't
// depend on WriteNativeColor, and a change to that function's scale or order would not carry over
// to this getter.
int KVEX_AIScriptAPI_scene_getAmbientOcclusionColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetAmbientOcclusionColor>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setColorGradingIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorGradingIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getColorGradingIntensity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetColorGradingIntensity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setColorGradingFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorGradingFilteringMode>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getColorGradingFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetColorGradingFilteringMode>(argc, args, results);
}
// The texture has no getter here, whereas intensity, filtering mode and fade time do. The fade
// time is a separate setting with its own call, so a script that wants it to govern a change of
// texture should consider which of the two it sets first.
int KVEX_AIScriptAPI_scene_setColorGradingTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorGradingTexture>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setColorGradingFadeTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::SetColorGradingFadeTime>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getColorGradingFadeTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&EffectOperations::GetColorGradingFadeTime>(argc, args, results);
}

// Terrain, dynamics, frame time factors, rendering thresholds and sound reverb.
int KVEX_AIScriptAPI_scene_getTerrainHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTerrainNormal(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::GetNormal>(argc, args, results);
}
// Lets a script ask about the terrain apart from its height and normal. The height and normal
// bindings do not consult this status themselves, so a script that depends on it must ask.
int KVEX_AIScriptAPI_scene_getTerrainStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::GetStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setTerrainTextureFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::SetTextureFilteringMode>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setTerrainLODSwitchThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::SetLODSwitchThreshold>(argc, args, results);
}
// Vegetation layer settings are made one layer at a time through the calls in this group.
// getTerrainVegetationLayerCount gives the number of layers; the layer argument is not compared
// with it here.
int KVEX_AIScriptAPI_scene_setTerrainVegetationLayerMaxVisibleInstances(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::SetVegetationLayerMaxVisibleInstances>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setTerrainVegetationLayerVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::SetVegetationLayerVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setTerrainVegetationLayerTextureFilteringMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::SetVegetationLayerTextureFilteringMode>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTerrainVegetationLayerCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&TerrainOperations::GetVegetationLayerCount>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setDynamicsTimeStep(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::SetTimeStep>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicsTimeStep(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::GetTimeStep>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setDynamicsIterationsPerStep(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::SetIterationsPerStep>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicsIterationsPerStep(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::GetIterationsPerStep>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setDynamicsGravity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::SetGravity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicsGravity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::GetGravity>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setDynamicsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The four frame time factors (dynamics, animations, particles, trails) are nested types of
    // the dynamics helper, each with its own Set and Get. The setter and getter must name the same
    // nested type: since the pairs look alike, a wrong one could still compile and quietly read or
    // change another factor.
    return AIScriptAPINativeBinding<&DynamicsOperations::DynamicsFrameTimeFactor::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::DynamicsFrameTimeFactor::Get>(argc, args, results);
}
// Independent of the dynamics factor. Slowing a whole scene takes a call for each of the four
// factors, as nothing here links them.
int KVEX_AIScriptAPI_scene_setAnimationsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::AnimationsFrameTimeFactor::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getAnimationsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::AnimationsFrameTimeFactor::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setParticlesFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::ParticlesFrameTimeFactor::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getParticlesFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::ParticlesFrameTimeFactor::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setTrailsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::TrailsFrameTimeFactor::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getTrailsFrameTimeFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&DynamicsOperations::TrailsFrameTimeFactor::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setPerPixelLightingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The rendering thresholds follow the pattern of the frame time factors: one nested type for
    // each setting, with Set and Get inside it. To add a threshold, add the nested type and then a
    // pair of bindings naming it, along with their rows in the .def file.
    return AIScriptAPINativeBinding<&ThresholdsOperations::PerPixelLightingMinScreenSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getPerPixelLightingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::PerPixelLightingMinScreenSize::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setNormalMappingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::NormalMappingMinScreenSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getNormalMappingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::NormalMappingMinScreenSize::Get>(argc, args, results);
}
// Normal mapping has two thresholds, a minimum size and this fade size, kept in separate nested
// types. They are set by separate calls and this binding does not compare them, so keeping them
// consistent with each other is left to the helper or the script. Specular lighting has the same
// pair.
int KVEX_AIScriptAPI_scene_setNormalMappingFadeScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::NormalMappingFadeScreenSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getNormalMappingFadeScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::NormalMappingFadeScreenSize::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setSpecularLightingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::SpecularLightingMinScreenSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getSpecularLightingMinScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::SpecularLightingMinScreenSize::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setSpecularLightingFadeScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::SpecularLightingFadeScreenSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getSpecularLightingFadeScreenSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::SpecularLightingFadeScreenSize::Get>(argc, args, results);
}
// The shadow settings are distances, unlike the screen sizes above, and again come as a fade value
// and a limit. Nothing here ties the fade distance to the maximum distance.
int KVEX_AIScriptAPI_scene_setDynamicShadowsFadeDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::DynamicShadowsFadeDistance::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicShadowsFadeDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::DynamicShadowsFadeDistance::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setDynamicShadowsMaxDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::DynamicShadowsMaxDistance::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getDynamicShadowsMaxDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::DynamicShadowsMaxDistance::Get>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setPotentiallyOccludedObjectMaxSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::PotentiallyOccludedObjectMaxSize::Set>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_getPotentiallyOccludedObjectMaxSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ThresholdsOperations::PotentiallyOccludedObjectMaxSize::Get>(argc, args, results);
}
// The reverb has a preset and a level, set through two calls and with no getters here. A script
// that needs the current values later has to keep them.
int KVEX_AIScriptAPI_scene_setSoundReverbPreset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ReverbOperations::SetPreset>(argc, args, results);
}
int KVEX_AIScriptAPI_scene_setSoundReverbLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&ReverbOperations::SetLevel>(argc, args, results);
}

// The ray casts: the seven ray arguments after the scene handle, the identifiers after them, and
// the results as the helper lays them out, as many on a miss as on a hit.
namespace {
using RayOperations = AIScriptAPISceneRays;

// Packs seven plain numbers into the struct that the ray helpers share, so that the argument
// positions are written down once for the whole group. Arguments 0, 0, 10 as start, 0, 0, -1 as
// direction and 50 as length give a ray from (0, 0, 10) along negative z with length 50. The
// argument count is not checked here.
AIScriptAPISceneRay ReadNativeRay(int argc, const KVEX::AIVariable* args) {
    AIScriptAPISceneRay ray;
    // Arguments 1 to 3. C++ does not fix the order in which the three reads run, which does no
    // harm because each names its own index instead of taking the next argument in turn.
    ray.vStart =
        Vector3(ReadNativeNumber(argc, args, 1), ReadNativeNumber(argc, args, 2), ReadNativeNumber(argc, args, 3));
    // Arguments 4 to 6, stored as given. The vector is not normalised here, so a direction such as
    // (0, 0, -2) reaches the helper with its length of 2.
    ray.vDirection =
        Vector3(ReadNativeNumber(argc, args, 4), ReadNativeNumber(argc, args, 5), ReadNativeNumber(argc, args, 6));
    // Argument 7 is the last one common to the ray calls; identifiers therefore begin at index 8.
    // A new common argument placed before them would shift the indices used in the bindings below.
    ray.fLength = ReadNativeNumber(argc, args, 7);
    return ray;
}

// Turns the helper's list of typed values into native results. The helper decides how many values
// there are, of what kind and in what order; this function only carries them over, slot i to slot
// i. The caller's array must have room for iCount results.
int WriteNativeRayResults(KVEX::AIVariable* results, const AIScriptAPISceneRayResults& values) {
    // Kinds and numbers are parallel arrays under one index, so a number for slot 2 sits in
    // aNumbers[2] even when slots 0 and 1 hold other kinds. With the kinds object, number, nil the
    // loop writes the handle to slot 0, aNumbers[1] to slot 1 and nil to slot 2, and the function
    // returns 3.
    for (u32 i = 0; i < values.iCount; ++i) {
        // There is no default case: a kind added to the enumeration needs its own branch here.
        // Without one, its slot would be left unwritten and still be counted in the return value.
        switch (values.aKinds[i]) {
            case AIScriptAPISceneRayResults::kNumber:
                WriteNativeNumber(results[i], values.aNumbers[i]);
                break;
            // Nil is written explicitly and not skipped, so the values after it keep their
            // positions and the slot does not hold something left from before.
            case AIScriptAPISceneRayResults::kNil:
                WriteNativeNil(results[i]);
                break;
            // True and false are kinds of their own, so no separate array of booleans is needed.
            // Both labels share a branch.
            case AIScriptAPISceneRayResults::kFalse:
            case AIScriptAPISceneRayResults::kTrue:
                // The kind itself is the value: the comparison gives true for kTrue and, as the
                // labels allow just the two, false for kFalse.
                WriteNativeBoolean(results[i], values.aKinds[i] == AIScriptAPISceneRayResults::kTrue);
                break;
            case AIScriptAPISceneRayResults::kObject:
                // The handle comes from pObject, a single field and not an array, so a result list
                // can name one object. If the helper marked two slots as objects, both would
                // receive this same one.
                AIScriptAPIWriteNativeResult(results + i,
                                             AIScriptAPIHandleResult{AIStack::kHandleObject, values.pObject});
                break;
        }
    }
    // Counts nil slots as well, since they were written like the others. The cast turns the
    // unsigned count into the int that the bindings return.
    return static_cast<int>(values.iCount);
}
}  // namespace

int KVEX_AIScriptAPI_scene_getFirstHitCollider(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Scene and ray are both read by fixed index from the unchanged argument array, so it does not
    // matter which of the two the compiler evaluates first. The list the helper returns is written
    // out within the same expression and need not outlive it.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitCollider(ReadNativeScene(argc, args), ReadNativeRay(argc, args)));
}
int KVEX_AIScriptAPI_scene_getFirstHitColliderEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Takes the same arguments as the plain form and differs just in the helper called. Any
    // additional results come from that helper's list, so the writer needs no knowledge of them.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitColliderEx(ReadNativeScene(argc, args), ReadNativeRay(argc, args)));
}
int KVEX_AIScriptAPI_scene_getFirstHitColliderWithID(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The identifier follows the ray's seven numbers, at index 8, making nine arguments with the
    // scene. It is passed on unchecked, and the helper decides what it matches.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitColliderWithID(ReadNativeScene(argc, args), ReadNativeRay(argc, args),
                                                          ReadNativeInteger(argc, args, 8)));
}
int KVEX_AIScriptAPI_scene_getFirstHitColliderWithIDEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Combines the identifier at index 8 with the helper for the extended results. Keep this
    // argument layout the same as in the call without Ex, so that a script can switch between them
    // by name alone.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitColliderWithIDEx(ReadNativeScene(argc, args), ReadNativeRay(argc, args),
                                                            ReadNativeInteger(argc, args, 8)));
}
// Built, but left out of the native table.
int KVEX_AIScriptAPI_scene_launchRay(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Takes the scene and the ray, with no identifier, and returns its results through the same
    // writer as the others.
    return WriteNativeRayResults(results,
                                 RayOperations::LaunchRay(ReadNativeScene(argc, args), ReadNativeRay(argc, args)));
}
int KVEX_AIScriptAPI_scene_getFirstHitSensor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Sensors have their own helpers, apart from the colliders', but use the same ray arguments
    // and result writer. A script that wants to know about both makes two calls.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitSensor(ReadNativeScene(argc, args), ReadNativeRay(argc, args)));
}
int KVEX_AIScriptAPI_scene_getFirstHitSensorWithID(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The same argument positions as the collider call with an identifier: the ray at 1 to 7 and
    // the identifier at 8.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitSensorWithID(ReadNativeScene(argc, args), ReadNativeRay(argc, args),
                                                        ReadNativeInteger(argc, args, 8)));
}
int KVEX_AIScriptAPI_scene_getFirstHitSensorWithIDInRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Two integers, at 8 and 9, bound the range and are handed over in the order given. They are
    // neither compared nor swapped here, so what a reversed range matches depends on the helper.
    return WriteNativeRayResults(results, RayOperations::GetFirstHitSensorWithIDInRange(
                                              ReadNativeScene(argc, args), ReadNativeRay(argc, args),
                                              ReadNativeInteger(argc, args, 8), ReadNativeInteger(argc, args, 9)));
}
int KVEX_AIScriptAPI_scene_getFirstHitTerrainChunk(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Casts against the terrain with the same seven ray numbers. What identifies the chunk comes
    // back in the helper's list like any other result, so a change to that layout is made in the
    // helper and not here.
    return WriteNativeRayResults(
        results, RayOperations::GetFirstHitTerrainChunk(ReadNativeScene(argc, args), ReadNativeRay(argc, args)));
}

}  // namespace EngineCore
}  // namespace Velmora

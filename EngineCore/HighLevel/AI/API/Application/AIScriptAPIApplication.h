// The operations of the "application" package, free of Lua so that its native bindings call them
// too. Each works on the kernel's current game and, for the CurrentUser ones, on that game's
// current user (the user of the game's default ID); without them getters give their defaults and
// setters do nothing.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class Game;
class GamePlayer;
class Object;
class Scene;

class AIScriptAPIApplication {
public:
    static Game* GetGame();
    static GamePlayer* GetCurrentUser();

    // The game: "" without one. The pack folder has '/' for every '\' and no trailing '/'.
    static String GetName();
    static String GetUniqueIdentifier();
    static String GetPackDirectory();
    static void FlushAIEvents();
    static String GetDataProfileName();

    // Users, in ascending order of ID. Creating lets the game choose the ID; destroying leaves
    // the current user, a distant user and a user whose script is running alone, and makes the
    // script handles on the user and its objects invalid.
    static u32 GetUserCount();
    static GamePlayer* GetUserAt(u32 index);
    static GamePlayer* GetUser(u32 id);
    static GamePlayer* CreateUser();
    static void DestroyUser(GamePlayer* user);

    // The current user's scene.
    static Scene* GetCurrentUserScene();
    static String GetCurrentUserSceneName();
    // terrainURL (null: none) goes to the scene's terrain when the user enters the scene.
    static bool SetCurrentUserScene(StringView name, const StringView* terrainURL);
    static Object* GetCurrentUserSceneTaggedObject(StringView tag);
    static bool StartCurrentUserScenePreloading(StringView name, const AIVariable::Table* models, u8 maxFilesPerFrame);
    // -1 when nothing is preloaded, else the preload's progress from 0 to 1.
    static float GetCurrentUserScenePreloadingStatus();

    // The current user's AI models.
    static AIVariable* FindCurrentUserAIVariable(StringView model, StringView variable);
    static const char* GetCurrentUserAIState(StringView model);

    // The overlay movie and the audio listener (null: the default listener).
    static bool PlayOverlayExternalMovie(StringView path);
    static bool PlayOverlayMovie(StringView name);
    static void StopOverlayMovie();
    static bool IsOverlayMoviePlaying();
    static bool SetAudioListenerObject(Object* object);
    static Object* GetAudioListenerObject();

    // Models and resources by the names given, unresolved.
    static void ForceModelToStayLoaded(StringView name, bool force);
    static void ForceResourceToStayLoaded(StringView name, u32 type, bool force);
    static bool IsModelLoaded(StringView name);
    static bool IsResourceLoaded(StringView name, u32 type);
    // Whether the game refers to the model (resource) or an open pack holds its file.
    static bool IsModelReferenced(StringView name);
    static bool IsResourceReferenced(StringView name, u32 type);
    // A texture is loaded and let go; no property is given back.
    static void GetResourceProperty(StringView name, u32 type, u32 property);
    // 0 for a number that is no resource type.
    static u32 GetLoadedResourceCount(u32 type);
    static u32 GetLoadedModelCount();

    // The current user's cameras and main object; the active camera falls back to the main one.
    static Object* GetCurrentUserMainCamera();
    static Object* GetCurrentUserActiveCamera();
    static Object* GetCurrentUserMainObject();
    // Only a camera becomes the active camera.
    static void SetCurrentUserActiveCamera(Object* camera);
    static void ResetCurrentUserActiveCamera();

    // The graphics device's main view in pixels, width and height exchanged under a quarter turn.
    static float GetCurrentUserViewportAspectRatio();
    static float GetCurrentUserViewportWidth();
    static float GetCurrentUserViewportHeight();
    // The last frame saved as the texture of that name (into the cache) or as the user file of
    // that name, at width x height (both non-zero) taken in the screen's orientation.
    static bool SaveCurrentUserViewportToTexture(StringView name, u32 width, u32 height);
    static void SaveCurrentUserScreen(StringView name, u32 width, u32 height);

    // The current user's environment (AIScriptAPIEnvironmentCurrentUser.cpp), through
    // AIScriptAPIEnvironment and the user's own requests. Names the user refuses (not plain file
    // names) leave the environment's name as it was and make a load fail. The URL is the
    // kernel's, shared by every game; set and read only with a game. The local storage of this
    // platform always answers true.
    static u32 GetCurrentUserEnvironmentVariableCount();
    static String GetCurrentUserEnvironmentVariableNameAt(u32 index);
    static void SetCurrentUserEnvironmentVariable(StringView name, const AIScriptValue& value);
    static const AIVariable* GetCurrentUserEnvironmentVariable(StringView name);
    static void UnsetCurrentUserEnvironmentVariable(StringView name);
    static void ClearCurrentUserEnvironment();
    static bool SaveCurrentUserEnvironment();
    static void SetCurrentUserEnvironmentName(StringView name);
    static String GetCurrentUserEnvironmentName();
    static void SetCurrentUserEnvironmentTitle(StringView title);
    static void SetCurrentUserEnvironmentDescription(StringView description);
    static bool LoadCurrentUserEnvironment(StringView name);
    static u32 GetCurrentUserEnvironmentVariableStatus(StringView name);
    static void SaveCurrentUserEnvironmentVariable(StringView name);
    static void LoadCurrentUserEnvironmentVariable(StringView name);
    static void SetCurrentUserEnvironmentURL(StringView url);
    static String GetCurrentUserEnvironmentURL();
    static bool CheckCurrentUserEnvironmentLocalStorageDevice();
    static void CloseCurrentUserEnvironmentLocalStorageDevice();
    static bool CheckCurrentUserEnvironmentLocalStorageSpace();
    static bool CheckCurrentUserEnvironmentLocalStorageWriteAccess();
    static bool CheckCurrentUserEnvironmentLocalStorageExistence();
    static bool CheckCurrentUserEnvironmentLocalStorageValidity();

    // Frame time in seconds; without a game 0 (the factor 1, the flag false).
    static float GetLastFrameTime();
    static float GetAverageFrameTime();
    static float GetTotalFrameTime();
    static void SetMinFrameTime(float seconds);
    static void SetMaxFrameTime(float seconds);
    static void ResetTotalFrameTime(float seconds);
    static void ResetAverageFrameTime(u32 sampleCount);
    static float GetFrameTimeFactor();
    static void SetFrameTimeFactor(float factor);
    static void SetUseAverageFrameTime(bool use);
    static bool GetUseAverageFrameTime();

    // Options: float options keep the float's bits, the others the low 32 bits of the value's
    // 64-bit truncation, read back as unsigned but for option 10, which is signed; codes past the
    // game's table are ignored and read 0.
    static u32 OptionWord(u32 code, float value);
    static float OptionValue(u32 code, u32 word);
    static void SetOption(u32 code, float value);
    static float GetOption(u32 code);

    // With a profile, the game restarts under it; otherwise under its current startup profile.
    static void Restart(bool withProfile, StringView profile);
    static void Quit();
    static bool IsPluginRegistered(StringView name);
    // Only a plug-in folder of the game's plug-ins folder, through the signature checks.
    static bool RegisterNativePlugin(StringView name);
};

}  // namespace EngineCore
}  // namespace Velmora

// The operations of the "user" package on one user of the running game, free of Lua so that its
// native bindings call them too. A refused user (null, or a distant one where the operation is for
// local users) gives the getters' defaults and leaves setters without effect; identity, queued
// events and the sound source answer distant users too.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class MessageManager;
class Object;

class AIScriptAPIUser {
public:
    // The user when it plays on this machine; null for a null or distant user.
    static GamePlayer* Local(GamePlayer* user);

    // Identity (any user): the name of the scene under the user's scene key, "" for none.
    static String GetSceneName(GamePlayer* user);
    static bool IsLocal(GamePlayer* user);
    static u32 GetID(GamePlayer* user);
    // The environment system user ID, local users only: a distant user keeps its own and reads 0.
    static void SetEnvironmentSystemUserID(GamePlayer* user, float id);
    static float GetEnvironmentSystemUserID(GamePlayer* user);

    // The sound source (any user); factors and distances below 0 are stored as 0.
    static void SetSoundSourceObject(GamePlayer* user, Object* object);
    static Object* GetSoundSourceObject(GamePlayer* user);
    static void SetSoundSourceRolloffFactor(GamePlayer* user, float factor);
    static float GetSoundSourceRolloffFactor(GamePlayer* user);
    static void SetSoundSourceReferenceDistance(GamePlayer* user, float distance);
    static float GetSoundSourceReferenceDistance(GamePlayer* user);

    // AI models: by short name (the part after the last '/') but for the position, removal and
    // enabling, which take the model's full resource name.
    static u32 GetAIModelCount(GamePlayer* user);
    static String GetAIModelNameAt(GamePlayer* user, u32 index);
    static bool HasAIModel(GamePlayer* user, StringView model);
    static bool HasAIEventHandler(GamePlayer* user, StringView model, StringView handler);
    static AIVariable* FindAIVariable(GamePlayer* user, StringView model, StringView variable);
    static const char* GetAIState(GamePlayer* user, StringView model);
    // The model resolved against the running instance's model folder; false when not found.
    static bool AddAIModel(GamePlayer* user, StringView model);
    // Not while that instance runs (the caller itself or one on the running stack).
    static void RemoveAIModel(GamePlayer* user, StringView model);
    static void EnableAIModel(GamePlayer* user, StringView model, bool enable);

    // Display: numbers keep the low 8 bits of their truncation; a change of display or render
    // priority reorders the game's local users.
    static void SetDisplay(GamePlayer* user, u32 display);
    // False, nothing changed, unless width and height are both at least 0.
    static bool SetViewport(GamePlayer* user, float left, float bottom, float width, float height);
    // Left, bottom, width, height; four zeros when refused.
    static void GetViewport(GamePlayer* user, float viewport[4]);
    static void SetClearMode(GamePlayer* user, u32 mode);
    static u32 GetClearMode(GamePlayer* user);
    static void EnableRendering(GamePlayer* user, bool enable);
    static bool IsRenderingEnabled(GamePlayer* user);
    static void SetRenderPriority(GamePlayer* user, u32 priority);
    static u32 GetRenderPriority(GamePlayer* user);
    // The active camera, else the main one (object handles).
    static AIScriptAPIHandleResult GetActiveCamera(GamePlayer* user);
    // Only an object of camera type becomes the active camera.
    static bool SetActiveCamera(GamePlayer* user, Object* camera);
    static AIScriptAPIHandleResult GetMainCamera(GamePlayer* user);
    static AIScriptAPIHandleResult GetMainObject(GamePlayer* user);

    // Scene (scene handles): the scene under the user's key; setScene moves a local user (logged
    // with its ID), giving terrainURL (null: none) to the terrain of the scene it enters, and
    // answers with its scene afterwards, a distant user's unchanged.
    static AIScriptAPIHandleResult GetScene(GamePlayer* user);
    static AIScriptAPIHandleResult SetScene(GamePlayer* user, StringView name, const StringView* terrainURL = nullptr);
    static bool StartScenePreloading(GamePlayer* user, StringView name, const AIVariable::Table* models,
                                     u8 maxFilesPerFrame);
    // -1 when refused or nothing is preloaded.
    static float GetScenePreloadingStatus(GamePlayer* user);

    // Environment (local users): the setters answer whether they acted.
    static bool ClearEnvironment(GamePlayer* user);
    static bool SaveEnvironment(GamePlayer* user, bool failIfExists);
    static bool LoadEnvironment(GamePlayer* user, StringView name);
    static bool DeleteEnvironment(GamePlayer* user, StringView name);
    // kStatusNone when refused.
    static u32 GetEnvironmentStatus(GamePlayer* user);
    static float GetEnvironmentSaveResult(GamePlayer* user);
    static float GetEnvironmentLoadResult(GamePlayer* user);
    static float GetEnvironmentDeleteResult(GamePlayer* user);
    // False too for a name the user refuses (not a plain file name).
    static bool SetEnvironmentName(GamePlayer* user, StringView name);
    static String GetEnvironmentName(GamePlayer* user);
    static bool SetEnvironmentTitle(GamePlayer* user, StringView title);
    static String GetEnvironmentTitle(GamePlayer* user);
    static bool SetEnvironmentDescription(GamePlayer* user, StringView description);
    static String GetEnvironmentDescription(GamePlayer* user);
    static u32 GetEnvironmentVariableCount(GamePlayer* user);
    static String GetEnvironmentVariableNameAt(GamePlayer* user, u32 index);
    // True when a boolean, number or string was stored; any other value warns and gives false.
    static bool SetEnvironmentVariable(GamePlayer* user, StringView name, const AIScriptValue& value);
    static const AIVariable* GetEnvironmentVariable(GamePlayer* user, StringView name);
    static bool UnsetEnvironmentVariable(GamePlayer* user, StringView name);
    static bool SaveEnvironmentVariable(GamePlayer* user, StringView name);
    static bool LoadEnvironmentVariable(GamePlayer* user, StringView name);
    static u32 GetEnvironmentVariableStatus(GamePlayer* user, StringView name);
};

// One event for a user's AI model, built from the extra values in order and then sent: queued or
// posted through the current game's message manager as a user event (distant users too), or run
// at once by the handler of a local user's instance of the model (its folder cut), nested in the
// caller. Refused values (a handle that is no object handle, a value of another kind) are logged
// and skipped, the later ones moving up: warnings for queued and posted events, errors carrying
// "user.sendEventImmediate ( ) : " for immediate ones, which keep their first 64 values.
class AIScriptAPIUserEvent {
public:
    enum Mode { kQueued, kPosted, kImmediate };
    static constexpr u32 kMaxImmediateValues = 64;

    AIScriptAPIUserEvent(GamePlayer* user, StringView eventName, Mode mode);
    ~AIScriptAPIUserEvent();
    AIScriptAPIUserEvent(const AIScriptAPIUserEvent&) = delete;
    AIScriptAPIUserEvent& operator=(const AIScriptAPIUserEvent&) = delete;

    void Add(const AIScriptValue& value);
    // The delay (seconds of game time) counts for a posted event only.
    void Send(StringView modelName, float delay);

private:
    GamePlayer* pUser;
    MessageManager* pManager;
    Mode eMode;
    StringView oEventName;
    u32 iCount;
    AIVariable aValues[kMaxImmediateValues];
};

}  // namespace EngineCore
}  // namespace Velmora

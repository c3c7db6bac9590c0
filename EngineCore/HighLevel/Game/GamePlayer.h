// One user of a running game: a local user who plays on this machine and sees a viewport, or a
// distant one known by its ID and scene ID. A user carries its AI controller, the main object and
// cameras it takes from scene to scene, its scene and the scene preloaded for it, its viewport and
// render settings, its voice source and diffusion list, and its environment: named script values
// the host saves, loads and deletes through the game's callbacks.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/HostCallback.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class AIController;
class HUDTree;
class Object;
class Scene;

class GamePlayer : public RefCounter {
public:
    enum Flags : u32 { kFlagDistant = 0x2, kFlagSoundDiffusionListChanged = 0x4, kFlagRenderingEnabled = 0x8 };

    static constexpr u32 kInvalidID = 0xFFFFFFFF;

    enum EnvironmentStatus : u32 {
        kEnvironmentStatusIdle = 0,
        kEnvironmentStatusLoading = 2,
        kEnvironmentStatusSaving = 3,
        kEnvironmentStatusDeleting = 4
    };

    // A result is 0 while pending, 1 for a success the storage gave no code for, -1 for a failure
    // it gave no code for, otherwise the storage's own code.
    struct Environment {
        typedef StringHashTable<AIVariable, Memory::kCategoryMisc> VariableTable;

        u32 iStatus = kEnvironmentStatusIdle;
        s32 iSaveResult = 0;
        s32 iLoadResult = 0;
        s32 iDeleteResult = 0;
        String sName = "Default";
        String sTitle;
        String sDescription;
        // By name, in the table's key order.
        VariableTable hVariables;
    };

    // Fractions of the render target.
    struct Viewport {
        float fLeft;
        float fTop;
        float fWidth;
        float fHeight;
    };

    // Local, rendering enabled, no ID, no game; with its AI controller and its HUD tree (owner:
    // this user). Made by the game with Alloc and given back by Release.
    GamePlayer();
    // Waits for a pending environment operation, drops every object it holds, its controller and
    // its HUD tree.
    ~GamePlayer() override;
    void Release() override { ReleaseObject(this); }

    // Identity and settings.
    u32 GetFlags() const { return iFlags; }
    u32 GetID() const { return iID; }
    void SetID(u32 id) { iID = id; }
    Game* GetGame() const { return pGame; }
    void SetGame(Game* game) { pGame = game; }
    u32 GetSceneID() const { return iSceneID; }
    void SetSceneID(u32 id) { iSceneID = id; }
    bool IsLocal() const { return (iFlags & kFlagDistant) == 0; }
    // A change of side makes the game rebuild its local user lists.
    void SetLocal(bool local);
    bool IsRenderingEnabled() const { return (iFlags & kFlagRenderingEnabled) != 0; }
    void SetRenderingEnabled(bool enabled);
    const Viewport& GetViewport() const { return oViewport; }
    // Null restores the whole target: 0, 0, 1, 1.
    void SetViewport(const Viewport* viewport);
    u8 GetRenderPriority() const { return iRenderPriority; }
    u8 GetDisplay() const { return iDisplay; }
    // A change of either makes the game rebuild its local user lists (they set the render order).
    void SetRenderPriority(u8 priority);
    void SetDisplay(u8 display);
    u8 GetClearMode() const { return iClearMode; }
    void SetClearMode(u8 mode) { iClearMode = mode; }
    AIController* GetAIController() const { return pAIController; }
    // The user's HUD (counted, owned by the user), made with the user; CreateHUDTree makes one for
    // a user that has none and tells whether the user has one.
    HUDTree* GetHUDTree() const { return pHUDTree; }
    bool CreateHUDTree();

    // Objects the user carries, each counted. The main object becomes temporary (it is not saved
    // with the scenes it visits); the cameras keep only camera objects, anything else leaving the
    // user without one. The active camera is marked active.
    Object* GetMainObject() const { return pMainObject; }
    Object* GetMainCamera() const { return pMainCamera; }
    Object* GetActiveCamera() const { return pActiveCamera; }
    void SetMainObject(Object* object);
    void SetMainCamera(Object* object);
    void SetActiveCamera(Object* object);

    // Scenes (GamePlayerScene.cpp). The scene and its user list follow the user's moves; a local
    // user sees through its active camera, else its main camera.
    Scene* GetScene() const { return pScene; }
    Scene* GetPreloadingScene() const { return pPreloadingScene; }
    void SetScene(Scene* scene);
    // Rebuilds the list of user IDs of the user's scene from the game's users.
    void RebuildScenePlayerList();
    // The frame's two passes over the user's scene list: the notify pass finds the users that
    // came into or left the scene (their scripts learn it from the message manager), the second
    // pass brings the list up to date.
    void UpdateScenePlayerList(bool notify);
    void SetupCamera();
    // Starts preloading scene for the user, or lets a running preload of it go on; false for the
    // user's own scene, for null and when the scene refuses.
    bool StartScenePreloading(Scene* scene, const Array<String, 0>& models, u8 stepSize);
    // The preloading scene's progress, or -1 when there is none.
    float GetScenePreloadingStatus() const;

    // Voice: the object whose position is the user's voice source and its distances (never below
    // 0), and the users who hear the user's captured voice.
    Object* GetSoundSourceObject() const { return pSoundSourceObject; }
    void SetSoundSourceObject(Object* object);
    float GetSoundSourceReferenceDistance() const { return fSoundSourceReferenceDistance; }
    float GetSoundSourceRolloffFactor() const { return fSoundSourceRolloffFactor; }
    void SetSoundSourceReferenceDistance(float distance);
    void SetSoundSourceRolloffFactor(float factor);
    const Array<u32, Memory::kCategoryMisc>& GetSoundDiffusionList() const { return aSoundDiffusionList; }
    // An ID already listed leaves the list as it is (true); false when the list cannot grow.
    bool AddUserToSoundDiffusionList(u32 userID);
    void RemoveUserFromSoundDiffusionList(u32 userID);
    void EmptySoundDiffusionList();
    // Once per frame, the sender's read of a diffusion recording: its encoded bytes are appended to
    // out with the capture's channel count and frequency; false when none is running.
    bool FlushSoundDiffusionCaptureStream(Buffer& out, u8& channels, u16& frequency);
    // The host clears the changed flag once it has told its peers about the list.
    void ClearSoundDiffusionListChanged() { iFlags &= ~kFlagSoundDiffusionListChanged; }

    // Environment (GamePlayerEnvironment.cpp). Names given to the host (the environment's and
    // its variables') are plain file names: not empty, not "..", no '/', '\\', NUL or control
    // character, and an environment's name does not begin with '.' (a hidden file); others are
    // refused with a warning before any callback runs, and the environment's when it is set.
    const Environment& GetEnvironment() const { return oEnvironment; }
    // The number a host's environment system knows the user by, 0 for a new user.
    float GetEnvironmentSystemUserID() const { return fEnvironmentSystemUserID; }
    void SetEnvironmentSystemUserID(float id) { fEnvironmentSystemUserID = id; }
    static bool IsValidEnvironmentName(const String& name);
    // False, with a warning, for a name that is not a plain file name.
    bool SetEnvironmentName(const String& name);
    void SetEnvironmentTitle(const String& title) { oEnvironment.sTitle = title; }
    void SetEnvironmentDescription(const String& description) { oEnvironment.sDescription = description; }
    u32 GetEnvironmentVariableCount() const { return oEnvironment.hVariables.GetCount(); }
    const String& GetEnvironmentVariableNameAt(u32 index) const { return oEnvironment.hVariables.GetKeyAt(index); }
    AIVariable* GetEnvironmentVariable(const String& name);
    // The variable of that name, a new nil one when absent; null when it cannot be added.
    AIVariable* AddEnvironmentVariable(const String& name);
    AIVariable* SetEnvironmentVariable(const String& name, const AIVariable& value);
    void RemoveEnvironmentVariable(const String& name);
    void RemoveEnvironmentVariableAt(u32 index);
    void RemoveAllEnvironmentVariables();
    // Replaces the variables with copies of the given ones; false, the old ones kept, when there
    // is no room.
    bool CopyEnvironmentVariables(const Environment::VariableTable& variables);
    // The host's storage operations; failIfExists has no effect here.
    bool SaveEnvironment(bool failIfExists);
    // Load and delete take the name first, even when the operation is then refused.
    bool LoadEnvironment(const String& name);
    bool DeleteEnvironment(const String& name);
    bool SaveEnvironmentVariable(const String& name);
    bool LoadEnvironmentVariable(const String& name);
    // Completes a pending operation once the storage is idle.
    void UpdateEnvironmentStatus();

    // Forgets the object in the user's scripts, in those of its main camera and in its HUD's
    // actions.
    void InvalidateObjectReferences(const Object* object);

private:
    // Keeps object in slot, counted, releasing what the slot held.
    static void SetCountedObject(Object*& slot, Object* object);
    // The steps save, load and delete share: refused without the callback or while the storage
    // is busy; pendingStatus is what the environment shows while the storage works on. An
    // immediate success reads 1, or for load and delete (successFromPool) the storage's code.
    bool RunEnvironmentRequest(const HostCallback<Game::PlayerEnvironmentCallback>& callback, u32 pendingStatus,
                               s32& result, bool successFromPool);

    u32 iFlags;
    u32 iID;
    u32 iSceneID;
    Game* pGame;
    AIController* pAIController;
    HUDTree* pHUDTree;
    Object* pMainObject;
    Object* pMainCamera;
    Object* pActiveCamera;
    Scene* pScene;
    Scene* pPreloadingScene;
    Environment oEnvironment;
    float fEnvironmentSystemUserID;
    Viewport oViewport;
    u8 iRenderPriority;
    u8 iClearMode;
    u8 iDisplay;
    Object* pSoundSourceObject;
    float fSoundSourceReferenceDistance;
    float fSoundSourceRolloffFactor;
    Array<u32, Memory::kCategoryMisc> aSoundDiffusionList;
};

// qsort comparison of the game's rendering order over GamePlayer* entries: display ascending,
// then render priority descending, then ID ascending.
int Game_SortFunc_LocalPlayersByRenderPriority(const void* a, const void* b);

}  // namespace EngineCore
}  // namespace Velmora

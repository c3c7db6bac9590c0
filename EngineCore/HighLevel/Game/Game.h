// One game: its script runtime, its numbered options, the scenes, models and resources its game
// file names, and the initial environment its users receive. The kernel holds the running one as
// its current game; the game factory creates one per game file.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/Kernel/HostCallback.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable128.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace KVEX {
class Plugin;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

class AIModel;
class AIStack;
class Buffer;
class File;
class GameFactory;
class GameEditionData;
class GamePlayer;
class MOVMovie;
class SharedLibrary;
class MessageManager;
class Object;
class ObjectModel;
class Scene;

class Game : public RefCounter {
public:
    // The options that have an effect or a reader, by the names scripts know them by.
    enum Option : u32 {
        kOptionFullscreen = 0,
        kOptionTexturesQuality = 1,
        kOptionDynamicShadowsQuality = 2,
        kOptionSwapInterval = 4,
        kOptionBloomFilterQuality = 5,
        kOptionTerrainsQuality = 9,
        kOptionNetworkStreams = 10,
        kOptionShadersQuality = 11,
        kOptionViewportRotation = 12,
        kOptionAutomaticVirtualKeyboard = 13,
        kOptionFullscreenWidth = 14,
        kOptionFullscreenHeight = 15,
        kOptionDynamicShadowsBufferCount = 16,
        kOptionDynamicShadowsBufferSize = 17,
        kOptionDynamicShadowsScreenSpaceBlur = 18,
        kOptionDynamicShadowsPCFSampleCount = 19,
        kOptionDynamicShadowsConstantSampling = 20,
        kOptionHardwareOcclusion = 21,
        kOptionAudioMasterVolume = 22,
        kOptionTexturesAnisotropyLevel = 23,
        kOptionTexturesMipmapBias = 24,
        kOptionRenderingEnabled = 25,
        kOptionNetworkStreamsUseBrowser = 26,
        kOptionMaxEventBouncesPerFrame = 27,
        kOptionPrioritizeEventBounces = 28,
        kOptionDumpShaders = 29,
        kOptionStereoscopic3DMode = 30,
        kOptionStereoscopic3DSeparation = 31,
        kOptionStereoscopic3DConvergence = 32,
        kOptionMaxLightmapSize = 33,
        kOptionUseSoftParticles = 34,
        kOptionUseAntialiasingFilter = 35,
        kOptionDynamicShadowsDepthBias = 36,
        kOptionDynamicShadowsScreenSpaceBlurPassCount = 37,
        kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU = 38,
        kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV = 39,
        kOptionUseAutomaticRuntimeBatching = 40,
        kOptionUseSlopeScaleDepthBias = 41,
        kOptionCheckCachedPackFilesIntegrity = 42,
        kOptionDynamicLightingMaxVertexLightsPerPass = 43,
        kOptionDynamicLightingMaxPixelLightsPerPass = 44,
        kOptionUseLowResolutionParticles = 45,
        kOptionUseOffscreenRendering = 46,
        kOptionOffscreenRenderingBufferWidth = 47,
        kOptionOffscreenRenderingBufferHeight = 48,
        kOptionOffscreenRenderingBlitToScreen = 49,
        kOptionMaxDynamicFontSize = 50,
        kOptionParticlesRotationEnabled = 51,
        kOptionHomeButtonMenuAllowed = 52,
        kOptionMaxJoypadsAllowed = 53,
        kOptionNativeStringPoolSize = 54,
        kOptionAudioSpatializationEnabled = 55,
        kOptionNetworkSocketTimeout = 56,
        kOptionDistantEnvironmentSendMethod = 57,
        kOptionMeshSkinningMaxJointsPerVertex = 59,
        kOptionParticlesEnabled = 60,
        kOptionBakeAnimations = 61,
        kOptionMaxParticlesPerEmitter = 62,
        kOptionStereoscopic3DDistortionCoefficient0 = 63,
        kOptionStereoscopic3DDistortionCoefficient1 = 64,
        kOptionStereoscopic3DDistortionCoefficient2 = 65,
        kOptionStereoscopic3DDistortionCoefficient3 = 66,
        kOptionStereoscopic3DDistortionScaleX = 67,
        kOptionStereoscopic3DDistortionScaleY = 68,
        kOptionStereoscopic3DDistortionCenterOffsetX = 69,
        kOptionStereoscopic3DDistortionCenterOffsetY = 70,
        kOptionMaxLightsPerMaterial = 71
    };

    // Slots of the option table; options are 0 to 71, the slots above are stored and do nothing.
    static constexpr u32 kOptionSlotCount = 96;
    static constexpr u32 kOptionCount = 72;
    // First identifier handed out automatically to runtime objects.
    static constexpr u32 kFirstAutomaticRuntimeObjectID = 0x80000008;
    // The version of the game file this system writes.
    static constexpr u8 kFileVersion = 18;

    // Called with (game, option, value, owner) before an applied option takes effect.
    typedef void (*OptionCallback)(Game* game, u32 index, u32 value, void* owner);

    // A scene the game refers to, held with one reference; the key is the CRC-32 of its name.
    struct SceneRef {
        enum Flags : u32 {
            // A failed load of the scene does not count as a failure of the game.
            kFlagExternal = 0x01,
            // Added at run time: neither loaded with the others nor saved in the game file.
            kFlagAddedAtRuntime = 0x02
        };
        Scene* pScene;
        u32 iFlags;
    };
    // A graphics program the game file lists.
    struct ShaderInfo {
        u8 iFirstTag;
        u8 iSecondTag;
        u16 iReserved;
        u64 iIdentifier;
    };
    // A linked pair of graphics programs the game file lists.
    struct ShaderLink {
        u8 iTag;
        uint128 iKey;
    };

    // A new game with one reference, made with the engine allocator; null when out of memory.
    static Game* Create();

    // The defaults: the script runtime with the kernel's script packages, and every option at its
    // default value, applied in a fixed order.
    Game();
    ~Game() override;
    void Release() override { ReleaseObject(this); }

    // The kernel's game factory; null outside a started kernel.
    static GameFactory* GetFactory();

    const String& GetName() const { return sName; }
    void SetName(const String& name) { sName = name; }
    AIStack* GetAIStack() const { return pAIStack; }
    // The game's message manager, made by the constructor; null only when it could not be had.
    MessageManager* GetMessageManager() const { return pMessageManager; }
    // Makes the message manager when there is none; whether one exists.
    bool CreateMessageManager();
    void DestroyMessageManager();
    GameEditionData* GetEditionData() const { return pEditionData; }
    // Creates nothing: a game carries edition data only when a tool gives it one.
    bool CreateEditionData() { return true; }
    void DestroyEditionData();
    void SetModified(bool) {}

    // The pack the game came from ('\' read as '/') and its folder (up to the last '/', else "./").
    void SetPackPath(const String& path);
    const String& GetPackPath() const { return sPackPath; }
    const String& GetPackFolder() const { return sPackFolder; }
    const String& GetPluginsFolder() const { return sPluginsFolder; }
    // The folder the plug-ins of the game's pack were laid out in; a '/' is added when missing.
    void SetPluginsFolder(const String& folder);

    bool IsRunning() const { return bRunning != 0; }
    bool IsPaused() const { return bPaused != 0; }
    // The frame clock: the current and averaged time steps and their bounds, in seconds.
    float GetFrameTime() const { return fFrameTime; }
    float GetAverageFrameTime() const { return fAverageFrameTime; }
    float GetTotalFrameTime() const { return fTotalFrameTime; }
    float GetMinFrameTime() const { return fMinFrameTime; }
    float GetMaxFrameTime() const { return fMaxFrameTime; }
    float GetFrameTimeFactor() const { return fFrameTimeFactor; }
    u32 GetFrameCount() const { return iFrameCount; }

    u32 GetID() const { return iID; }
    const String& GetGameFileString() const { return sGameFileString; }
    u8 GetGameFileFlags() const { return iGameFileFlags; }
    u8 GetFileHeaderVariant() const { return iFileHeaderVariant; }
    u32 GetDefaultPlayerID() const { return iDefaultPlayerID; }
    u32 GetNextRuntimeObjectID() const { return iNextRuntimeObjectID; }

    // The stored word of an option slot; 0 for a slot of 96 or more.
    u32 GetOption(u32 index) const { return index < kOptionSlotCount ? aOptions[index] : 0; }
    // Stores the word; with apply, tells the host's option callback and applies the option's
    // effect. A slot of 96 or more is refused with a warning.
    void SetOption(u32 index, u32 value, bool apply);
    // Applies the stored options that act on the graphics device: they take effect only once the
    // device is initialised, which the host does after the game exists.
    void ApplyGraphicsDeviceOptions();
    void SetOptionCallback(OptionCallback callback, void* owner) {
        pOptionCallback = callback;
        pOptionCallbackOwner = owner;
    }

    // The default user's AI models, each held with a reference; adding refuses null and a model
    // listed already.
    bool AddDefaultPlayerAIModel(AIModel* model);
    // Releases and removes the model at an index below the count.
    void RemoveDefaultPlayerAIModelAt(u32 index);
    void RemoveAllDefaultPlayerAIModels();
    u32 GetDefaultPlayerAIModelCount() const { return aDefaultPlayerAIModels.GetCount(); }
    AIModel* GetDefaultPlayerAIModelAt(u32 index) const { return aDefaultPlayerAIModels[index]; }
    // The default user's main object and camera models, held with a reference (null for none).
    void SetDefaultPlayerMainObjectModel(ObjectModel* model);
    void SetDefaultPlayerMainCameraModel(ObjectModel* model);
    ObjectModel* GetDefaultPlayerMainObjectModel() const { return pDefaultPlayerMainObjectModel; }
    ObjectModel* GetDefaultPlayerMainCameraModel() const { return pDefaultPlayerMainCameraModel; }

    // Refers to the scene of that name (the kernel's data profile), keyed by the CRC-32 of the
    // name. True when it is referred to already (its flags then stay); false when the scene
    // factory gives no scene.
    bool AddReferencedScene(const String& name, u32 flags);
    void RemoveAllReferencedScenes();
    u32 GetReferencedSceneCount() const { return hReferencedScenes.GetCount(); }
    u32 GetReferencedSceneIDAt(u32 index) const { return hReferencedScenes.GetKeyAt(index); }
    const SceneRef& GetReferencedSceneAt(u32 index) const { return hReferencedScenes.GetValueAt(index); }
    const SceneRef* GetReferencedScene(u32 sceneID) const;

    // Each list keeps one entry per equal value.
    void AddAdditionalResourceReference(Resource::Type type, const String& name);
    const Array<ResourceRef, Memory::kCategoryMisc>& GetAdditionalResourceReferences() const {
        return aAdditionalResourceReferences;
    }
    void AddAdditionalObjectModelReference(const String& name);
    const Array<String, Memory::kCategoryMisc>& GetAdditionalObjectModelReferences() const {
        return aAdditionalObjectModelReferences;
    }
    void AddNativePluginReference(const String& name);
    void RemoveNativePluginReference(const String& name);
    // An index past the list does nothing.
    void RemoveNativePluginReferenceAt(u32 index);
    bool HasNativePluginReference(const String& name) const;
    const Array<String, Memory::kCategoryMisc>& GetNativePluginReferences() const { return aNativePluginReferences; }

    void AddReferencedShader(u8 firstTag, u8 secondTag, u64 identifier);
    void AddReferencedShaderLink(u8 tag, const uint128& key);
    void RemoveAllReferencedShaders();
    const Array<ShaderInfo, Memory::kCategoryMisc>& GetReferencedShaders() const { return aReferencedShaders; }
    const Array<ShaderLink, Memory::kCategoryMisc>& GetReferencedShaderLinks() const { return aReferencedShaderLinks; }

    // The game file: the work path's "Games/" folder, the game's name and ".gam". Load reads it
    // whole; false, with a warning, for a bad name, a file that does not open or a bad tag.
    bool Load();
    // The body after the header, in the layout of that version; missing items keep their values.
    bool Load(File& file, u8 version);
    // Writes the game file (at path, or the game's own file when empty); only files below the
    // work path's "Games/" folder are written.
    bool Save(const String& path);
    // The body in the newest layout.
    bool Save(File& file);
    // Throws away the users, runtime objects, kept models and resources, default user models and
    // referenced scenes, then loads the game file again (GameReload.cpp). Options, shader lists,
    // extra references and the initial environment stay until the file replaces them.
    bool Reload();
    // The game's own file path; empty when the game's name cannot name a game file.
    String GetFilePath() const;

    bool LoadGeneralOptions(File& file, u8 version);
    bool LoadDefaultPlayerAIModels(File& file, u8 version);
    bool LoadDefaultPlayerMainModels(File& file, u8 version);
    bool LoadReferencedScenes(File& file, u8 version);
    bool LoadAdditionalResourcesReferences(File& file, u8 version);
    bool LoadAdditionalModelsReferences(File& file, u8 version);
    bool LoadPlayerInitialEnvironment(File& file, u8 version);
    bool LoadOptionsData(File& file, u8 version);
    bool LoadEditionData(File& file, u8 version);
    bool LoadReferencedNativePlugins(File& file, u8 version);
    bool LoadReferencedShaders(File& file, u8 version);
    bool SaveGeneralOptions(File& file);
    bool SaveDefaultPlayerAIModels(File& file);
    bool SaveDefaultPlayerMainModels(File& file);
    bool SaveReferencedScenes(File& file);
    bool SaveAdditionalResourcesReferences(File& file);
    bool SaveAdditionalModelsReferences(File& file);
    bool SavePlayerInitialEnvironment(File& file);
    bool SaveOptionsData(File& file);
    bool SaveEditionData(File& file);
    bool SaveReferencedNativePlugins(File& file);
    bool SaveReferencedShaders(File& file);

    // The environment every new user starts with, by variable name in key order.
    u32 GetPlayerInitialEnvironmentVariableCount() const { return hPlayerInitialEnvironment.GetCount(); }
    const String& GetPlayerInitialEnvironmentVariableNameAt(u32 index) const {
        return hPlayerInitialEnvironment.GetKeyAt(index);
    }
    AIVariable* GetPlayerInitialEnvironmentVariableAt(u32 index) {
        return &hPlayerInitialEnvironment.GetValueAt(index);
    }
    AIVariable* GetPlayerInitialEnvironmentVariable(const String& name);
    // The variable of that name, added as nil when absent; null when it cannot be added.
    AIVariable* AddPlayerInitialEnvironmentVariable(const String& name);
    AIVariable* SetPlayerInitialEnvironmentVariable(const String& name, const AIVariable& value);
    void RemovePlayerInitialEnvironmentVariable(const String& name);
    void RemovePlayerInitialEnvironmentVariableAt(u32 index);
    void RemoveAllPlayerInitialEnvironmentVariables();

    // Runtime objects (GameRuntimeObjects.cpp): objects made at run time, keyed by an ID with the
    // runtime bit; each table entry holds one reference. Deferred destruction marks the object and
    // queues its ID for the end of the frame.
    // Makes an object from the model under id (Object::kRuntimeIDFlag alone: the next free ID);
    // group members take the IDs that follow. Null, with a warning, for an ID without the runtime
    // bit, an ID in use or a failed creation.
    Object* CreateRuntimeObject(ObjectModel* model, u32 id);
    bool AddRuntimeObjectRecursive(u32 id, Object* object);
    // Deferred: true also when no object has the ID. Immediate: false when no object has it.
    bool DestroyRuntimeObject(u32 id, bool deferred, bool withMembers);
    void DestroyAllRuntimeObjects();
    // Destroys the queued objects, last queued first; an object destroyed along the way may queue
    // more, which are destroyed too.
    void DestroyQueuedRuntimeObjects();
    u32 GetRuntimeObjectsToDestroyCount() const { return aRuntimeObjectsToDestroy.GetCount(); }
    // The next automatic ID: above every runtime ID in the table or the queue, 0x80000008 at least.
    void AdjustNextValidRuntimeObjectID();
    // Forgets the object in the users' and messages' references.
    void InvalidateObjectReferences(Object* object);
    u32 GetRuntimeObjectCount() const { return hRuntimeObjects.GetCount(); }
    // With sceneID 0 a runtime object; otherwise the object of a loaded referenced scene.
    Object* GetObject(u32 objectID, u32 sceneID) const;
    // Holds the object with a reference (null: none). True.
    bool SetGlobalAudioListenerObject(Object* object);
    Object* GetGlobalAudioListenerObject() const { return pGlobalAudioListener; }
    // Where the game hears from: the audio listener object, else the default user's active
    // camera, else its main camera; null without any of them.
    Object* GetAudioListener() const;

    // Referenced scenes (GameReferencedScenes.cpp), by table index in key order.
    void RemoveReferencedScene(const String& name);
    void RemoveReferencedSceneAt(u32 index);
    // Null when the slot holds no scene.
    const String* GetReferencedSceneNameAt(u32 index) const;
    void SetReferencedSceneExternalAt(u32 index, bool external);
    // Loads every scene not added at run time; true when only external ones failed.
    bool LoadAllReferencedScenes();
    // Queues the scene for unloading at the end of the frame (once per ID).
    void UnloadReferencedScene(u32 sceneID);
    u32 GetScenesToUnloadCount() const { return aScenesToUnload.GetCount(); }
    u32 GetSceneToUnloadAt(u32 index) const { return aScenesToUnload[index]; }

    // Extra references and what the game keeps loaded (GameReferences.cpp).
    void RemoveAdditionalObjectModelReference(const String& name);
    void RemoveAdditionalObjectModelReferenceAt(u32 index);
    bool HasAdditionalObjectModelReference(const String& name) const;
    void RemoveAdditionalResourceReference(Resource::Type type, const String& name);
    void RemoveAdditionalResourceReferenceAt(u32 index);
    bool HasAdditionalResourceReference(Resource::Type type, const String& name, bool) const;
    // With force, keeps the named model (resource) loaded; without, lets it go.
    void ForceObjectModelToBeLoaded(const String& name, bool force);
    void ForceResourceToBeLoaded(Resource::Type type, const String& name, bool force);
    void RemoveAllObjectModelsForcedToBeLoaded();
    void RemoveAllResourcesForcedToBeLoaded();
    u32 GetObjectModelsForcedToBeLoadedCount() const { return aObjectModelsForcedToBeLoaded.GetCount(); }
    u32 GetResourcesForcedToBeLoadedCount() const { return aResourcesForcedToBeLoaded.GetCount(); }

    // Searches (GameSearches.cpp): everything the game refers to, appended without duplicates;
    // true when something was appended.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                   bool deep) const;
    bool SearchReferencedObjectModels(u32 type, Array<ObjectModel*>& models, bool terrainOnly) const;

    // Profiles and identity (GameSearches.cpp).
    const String& GetStartupProfileName() const { return sStartupProfileName; }
    void SetStartupProfileName(const String& name) { sStartupProfileName = name; }
    const String& GetDataProfileName() const;
    const String& GetLoadedDataProfileName() const { return GetDataProfileName(); }
    void SetDataProfileName(const String&) {}
    // The MD5 digest, in lower-case hexadecimal, of the game's ID written in decimal.
    String GetGUID() const;

private:
    IntegerHashTable<Object*, Memory::kCategoryObjects> hRuntimeObjects;
    Array<u32, Memory::kCategoryMisc> aRuntimeObjectsToDestroy;
    Array<u32, Memory::kCategoryMisc> aScenesToUnload;
    Array<ObjectModel*, Memory::kCategoryObjects> aObjectModelsForcedToBeLoaded;
    Array<Resource*, Memory::kCategoryMisc> aResourcesForcedToBeLoaded;
    Object* pGlobalAudioListener;
    String sStartupProfileName;

    // Destroys the users and runtime objects and lets go of the kept models and resources, the
    // default user's models, the audio listener and the referenced scenes (reload and destruction).
    void ReleaseLoadedContent();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static void ReplaceModel(ObjectModel*& slot, ObjectModel* model);
    // The effect of an option (GameOptions.cpp).
    void ApplyOption(u32 index, u32 value);
    void ApplyFullscreen(u32 value);
    void ApplyShadersQuality(u32 value);
    void ApplyDynamicShadowsQuality(u32 value);

    String sName;
    u8 bRunning;
    u8 bPaused;
    MessageManager* pMessageManager;
    AIStack* pAIStack;
    u32 iDefaultPlayerID;
    IntegerHashTable<SceneRef, Memory::kCategoryMisc> hReferencedScenes;
    u32 iNextRuntimeObjectID;
    Array<AIModel*, Memory::kCategoryAI> aDefaultPlayerAIModels;
    ObjectModel* pDefaultPlayerMainObjectModel;
    ObjectModel* pDefaultPlayerMainCameraModel;
    GameEditionData* pEditionData;
    float fFrameTime;
    Timer oFrameTimer;
    float fAverageFrameTime;
    Queue<float, Memory::kCategoryMisc> qFrameTimeSamples;
    float fTotalFrameTime;
    float fMinFrameTime;
    float fMaxFrameTime;
    float fFrameTimeFactor;
    u32 iFrameCount;
    Array<ResourceRef, Memory::kCategoryMisc> aAdditionalResourceReferences;
    Array<String, Memory::kCategoryMisc> aAdditionalObjectModelReferences;
    Array<String, Memory::kCategoryMisc> aNativePluginReferences;
    Array<ShaderInfo, Memory::kCategoryMisc> aReferencedShaders;
    Array<ShaderLink, Memory::kCategoryMisc> aReferencedShaderLinks;
    StringHashTable<AIVariable, Memory::kCategoryMisc> hPlayerInitialEnvironment;
    String sPackPath;
    String sPackFolder;
    String sPluginsFolder;
    u32 aOptions[kOptionSlotCount];
    u32 iID;
    String sGameFileString;
    u8 iFileHeaderVariant;
    u8 iGameFileFlags;
    OptionCallback pOptionCallback;
    void* pOptionCallbackOwner;

    // Users (GameUsers.cpp; the user itself: GamePlayer.h). All users by ID; the local ones in ID
    // order and in rendering order, both rebuilt whenever a user is added or removed or changes
    // side, display or render priority. The host's user callbacks take (user, ..., owner).
public:
    typedef void (*PlayerSceneChangedCallback)(GamePlayer* user, void* owner);
    typedef bool (*PlayerEnvironmentCallback)(GamePlayer* user, const String& name, void* owner);
    typedef bool (*PlayerEnvironmentVariableCallback)(GamePlayer* user, const String& name, const String& variable,
                                                      void* owner);
    typedef bool (*PlayerEnvironmentFindCallback)(GamePlayer* user, Array<String, 0>& names, void* owner);
    typedef IntegerHashTable<u32, Memory::kCategoryNetwork> PlayerIDTable;
    // The ID the game chooses for a new user.
    static constexpr u32 kChoosePlayerID = 0xFFFFFFFF;

    // The user with that ID, made when there is none yet (kChoosePlayerID picks the highest free ID
    // not above the user count); the default user also gets the default AI models and the initial
    // environment. Null when out of memory. A distant user (one that plays on another machine) is
    // made distant from the start, which leaves the local users' lists as they are.
    GamePlayer* CreatePlayer(u32 id, u32 mainObjectID, u32 mainCameraID, bool local = true);
    // False when no user has that ID.
    bool DestroyPlayer(u32 id);
    void DestroyAllPlayers();
    // Renumbers a user; false when the new ID is taken or is kChoosePlayerID. The default ID
    // follows a renumbered default user, and moves alone when no user has it.
    bool SetPlayerID(u32 oldID, u32 newID);
    // Changes the default ID, renumbering the default user; false when the new ID is taken or is
    // kChoosePlayerID.
    bool SetDefaultPlayerID(u32 id);
    GamePlayer* GetPlayer(u32 id) const;
    u32 GetPlayerCount() const { return hPlayers.GetCount(); }
    GamePlayer* GetPlayerAt(u32 index) const { return hPlayers.GetValueAt(index); }
    void RebuildLocalPlayerList();
    u32 GetLocalPlayerCount() const { return aLocalPlayers.GetCount(); }
    GamePlayer* GetLocalPlayerAt(u32 index) const { return aLocalPlayers[index]; }
    GamePlayer* GetLocalPlayerByRenderPriorityAt(u32 index) const { return aLocalPlayersByRenderPriority[index]; }
    // Whether a local user is in the scene of that ID.
    bool IsSceneUsedByAnyLocalPlayer(u32 sceneID) const;
    // Both passes of the scene user lists over the local users: all notify, then all update.
    void UpdateScenesPlayerList();
    // The users that joined or left since the frame last announced them (key and value the ID).
    const PlayerIDTable& GetNewConnectedPlayers() const { return hNewConnectedPlayers; }
    const PlayerIDTable& GetNewDisconnectedPlayers() const { return hNewDisconnectedPlayers; }
    // Announce the joined (left) users to the local users' scripts and empty the table.
    void HandleNewConnectedPlayers();
    void HandleNewDisconnectedPlayers();
    // Gives the user copies of the initial environment's variables in place of its own.
    void AffectPlayerInitialEnvironment(GamePlayer* user);

    void SetPlayerSceneChangedCallback(PlayerSceneChangedCallback callback, void* owner) {
        oPlayerSceneChangedCallback.Set(callback, owner);
    }
    const HostCallback<PlayerSceneChangedCallback>& GetPlayerSceneChangedCallback() const {
        return oPlayerSceneChangedCallback;
    }
    void SetPlayerEnvironmentSaveCallback(PlayerEnvironmentCallback callback, void* owner) {
        oPlayerEnvironmentSaveCallback.Set(callback, owner);
    }
    void SetPlayerEnvironmentLoadCallback(PlayerEnvironmentCallback callback, void* owner) {
        oPlayerEnvironmentLoadCallback.Set(callback, owner);
    }
    void SetPlayerEnvironmentDeleteCallback(PlayerEnvironmentCallback callback, void* owner) {
        oPlayerEnvironmentDeleteCallback.Set(callback, owner);
    }
    void SetPlayerEnvironmentVariableSaveCallback(PlayerEnvironmentVariableCallback callback, void* owner) {
        oPlayerEnvironmentVariableSaveCallback.Set(callback, owner);
    }
    void SetPlayerEnvironmentVariableLoadCallback(PlayerEnvironmentVariableCallback callback, void* owner) {
        oPlayerEnvironmentVariableLoadCallback.Set(callback, owner);
    }
    // Kept for the host; the engine never calls them.
    void SetPlayerEnvironmentExistsCallback(PlayerEnvironmentCallback callback, void* owner) {
        oPlayerEnvironmentExistsCallback.Set(callback, owner);
    }
    void SetPlayerEnvironmentFindCallback(PlayerEnvironmentFindCallback callback, void* owner) {
        oPlayerEnvironmentFindCallback.Set(callback, owner);
    }
    const HostCallback<PlayerEnvironmentCallback>& GetPlayerEnvironmentSaveCallback() const {
        return oPlayerEnvironmentSaveCallback;
    }
    const HostCallback<PlayerEnvironmentCallback>& GetPlayerEnvironmentLoadCallback() const {
        return oPlayerEnvironmentLoadCallback;
    }
    const HostCallback<PlayerEnvironmentCallback>& GetPlayerEnvironmentDeleteCallback() const {
        return oPlayerEnvironmentDeleteCallback;
    }
    const HostCallback<PlayerEnvironmentVariableCallback>& GetPlayerEnvironmentVariableSaveCallback() const {
        return oPlayerEnvironmentVariableSaveCallback;
    }
    const HostCallback<PlayerEnvironmentVariableCallback>& GetPlayerEnvironmentVariableLoadCallback() const {
        return oPlayerEnvironmentVariableLoadCallback;
    }
    const HostCallback<PlayerEnvironmentCallback>& GetPlayerEnvironmentExistsCallback() const {
        return oPlayerEnvironmentExistsCallback;
    }
    const HostCallback<PlayerEnvironmentFindCallback>& GetPlayerEnvironmentFindCallback() const {
        return oPlayerEnvironmentFindCallback;
    }
    // The environment server's address, kept in the kernel's network record for every game.
    bool SetCurrentPlayerEnvironmentURL(const String& url);
    const String& GetCurrentPlayerEnvironmentURL() const;

private:
    // Moves the user under oldID to newID; false when newID is taken.
    bool RenumberPlayer(u32 oldID, u32 newID);

    IntegerHashTable<GamePlayer*, Memory::kCategoryMisc> hPlayers;
    Array<GamePlayer*, Memory::kCategoryMisc> aLocalPlayers;
    Array<GamePlayer*, Memory::kCategoryMisc> aLocalPlayersByRenderPriority;
    // The local users of the running frame, held while their work runs (kept between frames).
    Array<GamePlayer*, Memory::kCategoryMisc> aFramePlayers;
    PlayerIDTable hNewConnectedPlayers;
    PlayerIDTable hNewDisconnectedPlayers;
    HostCallback<PlayerSceneChangedCallback> oPlayerSceneChangedCallback;
    HostCallback<PlayerEnvironmentCallback> oPlayerEnvironmentSaveCallback;
    HostCallback<PlayerEnvironmentCallback> oPlayerEnvironmentLoadCallback;
    HostCallback<PlayerEnvironmentCallback> oPlayerEnvironmentDeleteCallback;
    HostCallback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableSaveCallback;
    HostCallback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableLoadCallback;
    HostCallback<PlayerEnvironmentCallback> oPlayerEnvironmentExistsCallback;
    HostCallback<PlayerEnvironmentFindCallback> oPlayerEnvironmentFindCallback;

    // Lifecycle and frame loop (GameLifecycle.cpp, GameFrame.cpp, GameFrameTimer.cpp). A game is
    // stopped, running or paused; while it starts, pauses, stops, resets or runs a frame it is the
    // kernel's current game. The host's stop and scene-unloaded callbacks take (..., owner).
public:
    typedef void (*StopCallback)(Game* game, void* owner);
    typedef void (*PlayerSceneUnloadedCallback)(Scene* scene, void* owner);
    // The frame timer's clock (monotonic seconds) and its sleep in whole milliseconds.
    typedef double (*FrameClock)(void* owner);
    typedef void (*FrameSleep)(u32 milliseconds, void* owner);

    // Starts a stopped game: reset, the default user, the scenes reinitialised. On a running or
    // paused game only sets it running.
    bool Run();
    // Back to the freshly loaded state: no users, runtime objects or forced references, scenes
    // cleared but still referenced, a new script state, stopped. Always true.
    bool Reset();
    // Running to paused; the scripts hear of it after the first frame.
    void Pause();
    // Paused to running; a stopped game is started with Run, whose result it returns.
    bool Resume();
    // Running or paused to stopped: the scripts hear of it, then the game is reset (unless the
    // kernel shuts down). From a script during a frame the reset waits for the frame's end.
    void Stop();
    // Stop then Run (stop) at the start of the next frame.
    void RestartNextFrame() { bRestartNextFrame = 1; }
    void StopNextFrame() { bStopNextFrame = 1; }
    // One frame; false when a user's AI reported a failure.
    bool RunOneFrame();
    // Sends the event to the AI of every local user whose models have the handler (not a custom
    // one), logging each user.
    void SendOnApplicationMessage(const char* handlerName);
    void SendOnApplicationWillPause() { SendOnApplicationMessage("onApplicationWillPause"); }
    void SendOnApplicationHasResumed() { SendOnApplicationMessage("onApplicationHasResumed"); }
    void SendOnApplicationWillQuit() { SendOnApplicationMessage("onApplicationWillQuit"); }
    // Stops preloading and clears every referenced scene; the scenes stay referenced.
    void UnloadAllReferencedScenes();
    bool PreloadReferencedShaders() { return true; }

    void SetStopCallback(StopCallback callback, void* owner) { oStopCallback.Set(callback, owner); }
    void SetPlayerSceneUnloadedCallback(PlayerSceneUnloadedCallback callback, void* owner) {
        oPlayerSceneUnloadedCallback.Set(callback, owner);
    }
    const HostCallback<PlayerSceneUnloadedCallback>& GetPlayerSceneUnloadedCallback() const {
        return oPlayerSceneUnloadedCallback;
    }

    // The frame clock's bounds: the minimum never below 0.0001 s, the maximum never above 1 s;
    // when they cross the minimum wins. The total and the factor are never negative.
    void SetMinFrameTime(float seconds);
    void SetMaxFrameTime(float seconds);
    void SetTotalFrameTime(float seconds);
    void SetFrameTimeFactor(float factor);
    // With it, the time step is the trimmed mean of the recent steps.
    void SetUseAverageFrameTime(bool use);
    bool GetUseAverageFrameTime() const { return (iFrameTimeFlags & kFrameTimeFlagUseAverage) != 0; }
    // Empties the recent steps and keeps from 3 to 64 of them.
    void ResetAverageFrameTimeSampleQueue(u32 capacity);
    u32 GetFrameTimeSampleCapacity() const { return qFrameTimeSamples.GetCapacity(); }
    // Measures the time since the last call (sleeping up to the minimum), clamps it and
    // updates the average, the total and the time step.
    void UpdateFrameTimer();
    // Replaces the frame timer's clock and sleep (null clock: the monotonic clock and usleep).
    void SetFrameClock(FrameClock clock, FrameSleep sleep, void* owner);

    // Scripts' object values resolve through this while the game is current: the object, or null
    // when it is missing or being destroyed.
    static Object* FindObjectForScripts(u32 sceneID, u32 objectID, void* game);

private:
    // Makes the game the kernel's current game for its lifetime, unless it is current already.
    class CurrentGameScope;
    enum FrameTimeFlags : u8 { kFrameTimeFlagUseAverage = 0x02 };
    // What a script asked for during a frame, done once the frame is over.
    enum AfterFrameWork : u8 { kAfterFrameReset = 0x01, kAfterFrameRun = 0x02 };

    // Frame steps: each local user's HUD laid out in the user's viewport and given the frame's
    // input (which queues the input messages); the local users' preloading, environment, AI,
    // scene and HUD work; the end of the frame's scene unloading.
    void UpdateLocalPlayersHUDInput();
    bool RunLocalPlayersFrame();
    // Hands the sound device the listener (GetAudioListener), else the origin looking down -Z.
    void UpdateAudioListener();
    void UnloadQueuedScenes();
    void DestroySceneRuntimeObjects(const Scene* scene);
    // The objects of one pass of destruction whose leaving their scene and last release wait for
    // the end of the pass, so that each scene's tables are edited once for all of them.
    struct RuntimeObjectRemovals {
        Array<Object*, Memory::kCategoryObjects> aObjects;
        // Each object's scene when it was destroyed.
        Array<Scene*, Memory::kCategoryObjects> aScenes;
    };
    // The immediate destruction of the table entry at index; with a tombstone the entry stays,
    // holding null, until the table is compacted. With removals the object leaves its scene and
    // is released when FinishRuntimeObjectRemovals runs.
    void DestroyRuntimeObjectAt(u32 index, bool withMembers, bool tombstone, RuntimeObjectRemovals* removals = nullptr);
    // Takes the pass's objects out of their scenes, one batch per scene, then releases them in the
    // order they were destroyed.
    void FinishRuntimeObjectRemovals(RuntimeObjectRemovals& removals);
    void RemoveRuntimeObjectTombstones();
    float MeasureFrameTime();
    void RestartFrameTimer();
    void ComputeAverageFrameTime();

    u8 bRestartNextFrame = 0;
    u8 bStopNextFrame = 0;
    u8 iFrameTimeFlags = 0;
    u8 bInFrame = 0;
    u8 iAfterFrameWork = 0;
    HostCallback<StopCallback> oStopCallback;
    HostCallback<PlayerSceneUnloadedCallback> oPlayerSceneUnloadedCallback;
    HostCallback<FrameClock> oFrameClock;
    HostCallback<FrameSleep> oFrameSleep;
    double fFrameClockStart = 0.0;

    // Screenshots (Game_Screenshot.cpp). The host stores the files users save through its user file
    // callback, which takes (user, file name, bytes, owner) and reports whether it kept them.
public:
    typedef bool (*PlayerFileSaveCallback)(GamePlayer* user, const String& name, const Buffer& content, void* owner);
    void SetPlayerFileSaveCallback(PlayerFileSaveCallback callback, void* owner) {
        oPlayerFileSaveCallback.Set(callback, owner);
    }
    const HostCallback<PlayerFileSaveCallback>& GetPlayerFileSaveCallback() const { return oPlayerFileSaveCallback; }
    // Captures the kernel's main render target, resamples it to width x height when both differ
    // from the target's size (0 keeps it), turns it by the device's viewport rotation and encodes
    // it by the name's extension: "bmp", "jpg" (quality 90) or "tga" (run-length encoded; also a
    // name without an extension going to the cache, which then gets ".tga" appended). The bytes
    // go to the host's cache, reloading a loaded texture named like the file without its
    // extension, or to the user file callback for the default user. The name must be relative,
    // without "..". False, without a log line, when any step fails; the default user and the user
    // file callback are needed in both cases.
    bool TakeScreenshot(const String& name, bool toCache, u16 width, u16 height);

private:
    HostCallback<PlayerFileSaveCallback> oPlayerFileSaveCallback;

    // The overlay movie (GameOverlayMovie.cpp), drawn over the whole view while its name is set.
    // The host may play outside movies itself: its play callback takes (game, name, owner) and
    // reports whether it plays; its stop callback takes (game, owner).
public:
    typedef bool (*PlayOverlayExternalMovieCallback)(Game* game, const String& name, void* owner);
    typedef void (*StopOverlayExternalMovieCallback)(Game* game, void* owner);
    // A movie of the current pack; the name playing already changes nothing. True while a movie
    // plays.
    bool PlayOverlayMovie(const String& name);
    // A movie file outside the pack, through the host's callback when it has one.
    bool PlayOverlayExternalMovie(const String& name);
    void StopOverlayMovie();
    // Only a native overlay player pauses; the engine's own movie is not paused by it.
    void PauseOverlayMovie(bool pause);
    const String& GetOverlayMoviePath() const { return sOverlayMoviePath; }
    MOVMovie* GetOverlayMovie() const { return pOverlayMovie; }
    void SetPlayOverlayExternalMovieCallback(PlayOverlayExternalMovieCallback callback, void* owner) {
        oPlayOverlayExternalMovieCallback.Set(callback, owner);
    }
    void SetStopOverlayExternalMovieCallback(StopOverlayExternalMovieCallback callback, void* owner) {
        oStopOverlayExternalMovieCallback.Set(callback, owner);
    }

    // Native plug-ins (Game_Plugins.cpp). Each plug-in lies in its own folder of the plug-ins
    // folder: "Manifest.xml" and "Contents", the library in "Contents/Linux/". Only a library whose
    // SHA-1 a signed record of its manifest covers, with a certificate that the trust store vouches
    // for, is opened. Registered plug-ins are keyed by the name they were asked for.
public:
    struct PluginInfo {
        SharedLibrary* pLibrary;  // null for a plug-in compiled into the program
        KVEX::Plugin* pPlugin;
        String sName;  // the manifest's name, or the compiled-in plug-in's
    };
    // Loads and registers the plug-in folder of that name; true at once when it is registered.
    bool RegisterNativePlugin(const String& name);
    // Reads the manifest's plug-in name and library file name; false with its warning when the
    // manifest is malformed, names no library for this platform or carries no valid certificate.
    static bool ParseAndValidateNativePluginManifest(const String& manifestPath, String& pluginName,
                                                     String& libraryFileName);
    bool RegisterStaticallyLinkedNativePluginAt(u32 index);
    // The compiled-in plug-ins, then the referenced ones; true when every one registered.
    bool RegisterAllNativePlugins();
    // Nothing while loading is forced; otherwise every plug-in is forgotten and its library closed.
    void UnregisterAllNativePlugins();
    bool ForceAllNativePluginsToBeLoaded(bool force);
    // Sends one of the plug-in events to every registered plug-in that hears events; other values
    // reach nobody. A plug-in that throws is logged and the others still hear the event; false
    // when one did.
    bool SendPluginEvent(u32 event);
    u32 GetNativePluginCount() const { return hNativePlugins.GetCount(); }
    // Whether a plug-in is registered under the name it was asked for.
    bool IsNativePluginRegistered(const String& name) const {
        u32 index;
        return hNativePlugins.SearchIndex(name, index);
    }
    const PluginInfo& GetNativePluginAt(u32 index) const { return hNativePlugins.GetValueAt(index); }

private:
    // Calls the version-gated setters of a plug-in about to be registered.
    void HandNativePluginPlatformHandles(KVEX::Plugin* plugin, const String& contents);
    // Registers the object with the script stack, then (audio back ends) the sound device.
    bool RegisterNativePluginObject(KVEX::Plugin* plugin, bool withSound);
    void RemoveNativePluginEntry(const String& name);

    StringHashTable<PluginInfo, Memory::kCategoryMisc> hNativePlugins;
    // Libraries of plug-ins whose registration failed after the script stack listed them.
    Array<SharedLibrary*, Memory::kCategoryMisc> aNativePluginLibrariesHeld;
    bool bForceNativePluginsLoaded = false;

private:
    // Frame step: stops an overlay movie that has played to its end.
    void StopEndedOverlayMovie();
    // Plays the opened movie, keeping it and its name when it starts.
    bool StartOverlayMovie(MOVMovie* movie, const String& name);

    String sOverlayMoviePath;
    MOVMovie* pOverlayMovie = nullptr;
    HostCallback<PlayOverlayExternalMovieCallback> oPlayOverlayExternalMovieCallback;
    HostCallback<StopOverlayExternalMovieCallback> oStopOverlayExternalMovieCallback;
};

}  // namespace EngineCore
}  // namespace Velmora

// The scene: the container in which a game's objects live. It owns its objects through a registry
// keyed by object ID, keeps per-type sets of them for fast walks, carries the tags, the users in
// the scene, the named activation zones and the render settings, and runs its objects once per
// game frame.
#pragma once

#include <atomic>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class FileManager;
class MessageManager;
class Frustum;
class ObjectShapeAttributes;
class SceneFactory;
class SceneLightmapManager;
class SceneNavigationManager;
class SceneSectorManager;
class SceneDynamicsManager;
class SceneSoundManager;
class Terrain;
// The ocean's grid, textures and transforms.
class GFXMeshInstance;
class GFXTexture;
class IFFTransform;

class Scene : public RefCounter {
public:
    enum Flags : u32 { kFlagLoaded = 0x02, kFlagPersistent = 0x04, kFlagPaused = 0x10, kFlagBackupPending = 0x20 };

    struct ActivationZone {
        static constexpr u32 kFlagEnabled = 0x1;
        u32 iFlags;
        Vector3 vMin;
        Vector3 vMax;
    };

    // One set of objects per attribute type and per controller kind, each keyed and ordered by
    // the object's address.
    class ObjectFastAccessCache {
    public:
        enum Set : u32 {
            kCameras,
            kGroups,
            kLights,
            kSfx,
            kShapes,
            kSensors,
            kOccluders,
            kColliders,
            kReflectors,
            kProjectors,
            kAIControllers,
            kAnimControllers,
            kDYNControllers,
            kNAVControllers,
            kSoundControllers,
            kSetCount
        };
        typedef PointerHashTable<Object*, Memory::kCategoryObjects> ObjectSet;

        // Whether the object carries the bit that selects the set.
        static bool Selects(Set set, const Object* object);
        // The set, with the objects queued by AddLater filed in first.
        const ObjectSet& Get(Set set) const {
            if (aPending[set].GetCount()) FilePending(set);
            return aSets[set];
        }
        ObjectSet& Get(Set set) {
            if (aPending[set].GetCount()) FilePending(set);
            return aSets[set];
        }
        // Queues the object for the set: objects registered one by one are filed in with one merge
        // when the set is next used, rather than each moving the set's tail.
        void AddLater(Set set, Object* object) { aPending[set].Add(object); }
        // Empties every set and queue.
        void RemoveAll();

    private:
        void FilePending(Set set) const;

        mutable ObjectSet aSets[kSetCount];
        mutable Array<Object*, Memory::kCategoryObjects> aPending[kSetCount];
    };

    Scene();
    ~Scene() override;
    // The last reference destroys the scene and gives its memory back.
    void Release() override;
    static SceneFactory* GetFactory();

    const String& GetName() const { return sName; }
    void SetName(const String& name) { sName = name; }
    u32 GetSceneID() const { return iSceneID; }
    void SetSceneID(u32 id) { iSceneID = id; }
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    // Every scene reports the kernel's startup data profile.
    String GetDataProfileName() const;
    String GetLoadedDataProfileName() const { return GetDataProfileName(); }
    // Names the scene and makes it persistent under the startup data profile.
    bool SetPersistant(const String& name);

    // Empties the scene and resets its render settings to their cleared values; the scene is no
    // longer loaded, persistent or paused.
    void Clear();
    // Makes this scene a copy of the source: its root objects with their IDs, tags and active
    // camera, then the render settings (the frame-time factors and the occlusion size excepted).
    bool Copy(const Scene& source);
    bool IsPaused() const { return (iFlags & kFlagPaused) != 0; }
    void SetPaused(bool paused);
    void Reinit();
    void DeactivateAllObjects();
    // Brings every root object (and through it its members) up to date before drawing.
    void UpdateAllObjects();
    // Compares each registry key with the object's own ID; correct gives the object the key.
    // False only when mismatches were found and left.
    bool CheckIntegrity(bool correct);
    // "New Object" for an empty base; otherwise the base cut at its last " (".
    String GenerateValidObjectName(const String& base);
    Object* GetActiveCamera() const { return pActiveCamera; }
    // The sector tree; null only when it could not be allocated.
    SceneSectorManager* GetSectorManager() const { return pSectorManager; }
    // The scene's music and reverb; null only when it could not be allocated.
    SceneSoundManager* GetSoundManager() const { return pSoundManager; }
    // The scene's rigid-body world; null when it could not be allocated.
    SceneDynamicsManager* GetDynamicsManager() const { return pDynamicsManager; }
    // The scene's lightmaps and baked vertex colours; null only when it could not be allocated.
    SceneLightmapManager* GetLightmapManager() const { return pLightmapManager; }
    // The scene's navigation grid; null only when it could not be allocated.
    SceneNavigationManager* GetNavigationManager() const { return pNavigationManager; }
    // The scene's terrain (SceneTerrain.cpp); null when it has none.
    Terrain* GetTerrain() const { return pTerrain; }
    // Replaces the terrain by a new empty one of this scene; false only when it cannot be made.
    bool CreateTerrain();
    void DestroyTerrain();
    // Holds one reference to the camera; a new camera completes every distance fade at once.
    void SetActiveCamera(Object* camera);
    // The cameras users see the scene through this frame, the drawing user's first; the kernel's
    // render step fills it before each view, and the terrain picks its detail from it.
    Array<Object*, 0>& GetViewingCameras() { return aViewingCameras; }
    const Array<Object*, 0>& GetViewingCameras() const { return aViewingCameras; }
    void ForceDistanceClippingHardUpdate();

    // Frame: decides which objects are active (distance with hysteresis, camera frustum,
    // activation zones), runs them and the active camera, and advances the colour-grading
    // crossfade. A frame index met a second time is skipped (0xFFFFFFFF always runs).
    void RunOneFrame(float timeStep, u32 frame);
    u32 GetLastFrame() const { return iLastFrame; }
    // Whether an enabled zone overlaps the object's bounding box (bounds included).
    bool IsObjectInsideActivationZone(const Object* object) const;

    // Searches by object type. The type selection: 0x7FFFFFFF every object and 0 the objects
    // without attributes, in registry order; exactly one attribute bit its fast-access set (address
    // order); any other value the objects sharing a bit with it, in registry order.
    bool ContainsObjectsOfType(u32 type) const;
    u32 SearchObjectCount(u32 type) const;
    u32 SearchInGroupObjectCount(u32 type) const;
    // Permanent root objects: what the scene file saves.
    u32 SearchSaveableObjectCount(u32 type) const;
    u32 SearchTemporaryObjectCount(u32 type) const;
    // Objects carry no names: these find nothing (false or null).
    Object* SearchObjectWithName(u32 type, const String& name, bool caseSensitive) const;
    bool SearchObjectsWitchNameContains(u32 type, const String& text, Array<Object*, 0>& found,
                                        bool caseSensitive) const;
    bool SearchObjectsWitchNameBeginsWith(u32 type, const String& prefix, Array<Object*, 0>* found,
                                          bool caseSensitive) const;
    // Updates the root objects, then encloses the world bounding spheres of the selected objects
    // in a sphere grown from their mean centre.
    Sphere ComputeBoundingSphere(u32 type, bool excludeActiveCamera);
    void Optimize() {}

    // Registry (IDs, objects, tags, users).
    u32 GenerateValidObjectID() { return iNextObjectID++; }
    u32 GetNextObjectID() const { return iNextObjectID; }
    // Next ID = 1 + the largest registered ID, compared unsigned (1 for an empty scene).
    void ComputeNextValidObjectID();
    // Registers the object and its group members; generateID gives each a new scene ID.
    bool AddObject(Object* object, bool generateID);
    // New scene IDs for all but runtime IDs (bit 31 set), which are kept.
    bool AddObject(Object* object) { return AddObject(object, (object->GetID() & kRuntimeIDBit) == 0); }
    bool RestoreObject(Object* object) { return AddObject(object, false); }
    // A new object of the type, added; the scene then holds its only reference. Null when the
    // factory fails; an object that could not be added keeps its creation reference for the caller.
    Object* CreateObject(u32 type);
    bool AddGroupObjectSubObjects(Object* group, bool generateID);
    bool RemoveObject(Object* object, bool recursive);
    // What RemoveObject(object, false) does to each object in turn, with one pass over each table
    // for all of them. False when one of them was not registered here.
    bool RemoveObjects(u32 count, Object* const* objects);
    bool RemoveAllObjects();
    // Removes the root objects that are temporary or carry a runtime ID, with their members.
    bool RemoveAllTemporaryObjects();
    u32 GetObjectCount() const { return oObjects.GetCount(); }
    Object* GetObjectAt(u32 index) const { return oObjects.GetValueAt(index); }
    Object* GetObject(u32 id) const;
    bool AddObjectTag(const String& tag, u32 objectID);
    void RemoveObjectTag(const String& tag);
    void RemoveAllObjectTags();
    u32 GetObjectTagCount() const { return oTags.GetCount(); }
    Object* GetTaggedObject(const String& tag) const;
    // The tag table in its order (shorter tags first, tags of one length by their bytes).
    const String& GetObjectTagAt(u32 index) const { return oTags.GetKeyAt(index); }
    Object* GetTaggedObjectAt(u32 index) const { return oTags.GetValueAt(index); }
    // The object's tag, or null when it has none.
    const String* GetObjectTag(const Object* object) const;
    void AddPlayer(u32 userID);
    void RemovePlayer(u32 userID) { oPlayers.Remove(userID); }
    void RemoveAllPlayers() { oPlayers.RemoveAll(true); }
    u32 GetPlayerCount() const { return oPlayers.GetCount(); }
    // User IDs in ascending order.
    u32 GetPlayerAt(u32 index) const { return oPlayers.GetKeyAt(index); }
    bool HasPlayer(u32 userID) const;
    static void CopyRecursivelyObjectHierarchyIDs(const Object* source, Object* target);
    static void CopyRecursivelyObjectHierarchyTags(const Object* source, Object* target);
    // The source hierarchy's lightmaps and lightmap coordinates, given to the target hierarchy in
    // its own scene.
    static void CopyRecursivelyObjectHierarchyLightmaps(const Object* source, Object* target);

    // Activation zones, by name.
    bool CreateActivationZone(const String& name, const Vector3& min, const Vector3& max);
    void SetActivationZoneMin(const String& name, const Vector3& min);
    void SetActivationZoneMax(const String& name, const Vector3& max);
    void SetActivationZoneEnabled(const String& name, bool enabled);
    bool GetActivationZoneEnabled(const String& name) const;
    void DestroyActivationZone(const String& name) { oActivationZones.Remove(name); }
    void DestroyAllActivationZones() { oActivationZones.RemoveAll(true); }
    u32 GetActivationZoneCount() const { return oActivationZones.GetCount(); }
    const String& GetActivationZoneNameAt(u32 index) const { return oActivationZones.GetKeyAt(index); }
    const ActivationZone* GetActivationZone(const String& name) const;

    // Fast-access caches.
    void UpdateFastAccessCacheForObject(Object* object);
    // For an object just registered, which is in no set yet.
    void AddFastAccessCacheForObject(Object* object);
    // Uses only the address, so the object may already be gone.
    void RemoveFastAccessCacheForObject(const Object* object);
    // The same for count objects at once, with one pass over each set.
    void RemoveFastAccessCacheForObjects(u32 count, Object* const* objects);
    void ClearFastAccessCacheForObject();
    const ObjectFastAccessCache& GetFastAccessCache() const { return oFastAccessCache; }

    static constexpr u32 kRuntimeIDBit = 0x80000000u;

    // Render settings with a clamp: each setter stores the value within its bounds, a NaN becoming
    // the lower bound.
    float GetBloomExposure() const { return fBloomExposure; }
    void SetBloomExposure(float value) { fBloomExposure = ClampSetting(value, 0.0f, 3.0f); }
    float GetBloomThreshold() const { return fBloomThreshold; }
    void SetBloomThreshold(float value) { fBloomThreshold = ClampSetting(value, 0.0f, 1.0f); }
    float GetBloomBlurPasses() const { return fBloomBlurPasses; }
    void SetBloomBlurPasses(float value) { fBloomBlurPasses = ClampSetting(value, 0.0f, 3.0f); }
    float GetBloomColoring() const { return fBloomColoring; }
    void SetBloomColoring(float value) { fBloomColoring = ClampSetting(value, 0.0f, 1.0f); }
    float GetBloomMotionBlur() const { return fBloomMotionBlur; }
    void SetBloomMotionBlur(float value) { fBloomMotionBlur = ClampSetting(value, 0.0f, 1.0f); }
    float GetLevelsMaster() const { return fLevelsMaster; }
    void SetLevelsMaster(float value) { fLevelsMaster = ClampSetting(value, 0.0f, 1.0f); }
    float GetLevelsRed() const { return fLevelsRed; }
    void SetLevelsRed(float value) { fLevelsRed = ClampSetting(value, 0.0f, 2.0f); }
    float GetLevelsGreen() const { return fLevelsGreen; }
    void SetLevelsGreen(float value) { fLevelsGreen = ClampSetting(value, 0.0f, 2.0f); }
    float GetLevelsBlue() const { return fLevelsBlue; }
    void SetLevelsBlue(float value) { fLevelsBlue = ClampSetting(value, 0.0f, 2.0f); }
    float GetSaturationMaster() const { return fSaturationMaster; }
    void SetSaturationMaster(float value) { fSaturationMaster = ClampSetting(value, 0.0f, 1.0f); }
    float GetSaturationRed() const { return fSaturationRed; }
    void SetSaturationRed(float value) { fSaturationRed = ClampSetting(value, 0.0f, 1.0f); }
    float GetSaturationGreen() const { return fSaturationGreen; }
    void SetSaturationGreen(float value) { fSaturationGreen = ClampSetting(value, 0.0f, 1.0f); }
    float GetSaturationBlue() const { return fSaturationBlue; }
    void SetSaturationBlue(float value) { fSaturationBlue = ClampSetting(value, 0.0f, 1.0f); }
    float GetColorGradingMaster() const { return fColorGradingMaster; }
    void SetColorGradingMaster(float value) { fColorGradingMaster = ClampSetting(value, 0.0f, 1.0f); }
    // Seconds.
    float GetColorGradingLUTCrossfadeTime() const { return fColorGradingLUTCrossfadeTime; }
    void SetColorGradingLUTCrossfadeTime(float value) {
        fColorGradingLUTCrossfadeTime = ClampSetting(value, 0.0f, 8.0f);
    }
    // Seconds since the look-up table changed; advanced by the frame up to the crossfade time.
    float GetColorGradingLUTCrossfadeElapsed() const { return fColorGradingLUTCrossfadeElapsed; }
    u8 GetColorGradingLUTFilteringMode() const { return iColorGradingLUTFilteringMode; }
    void SetColorGradingLUTFilteringMode(u8 mode) { iColorGradingLUTFilteringMode = mode; }
    float GetContrastMaster() const { return fContrastMaster; }
    void SetContrastMaster(float value) { fContrastMaster = ClampSetting(value, -1.0f, 100.0f); }
    float GetGammaMaster() const { return fGammaMaster; }
    void SetGammaMaster(float value) { fGammaMaster = ClampSetting(value, 0.0f, 100.0f); }
    float GetMonochromeMaster() const { return fMonochromeMaster; }
    void SetMonochromeMaster(float value) { fMonochromeMaster = ClampSetting(value, 0.0f, 1.0f); }
    float GetMonochromeRed() const { return fMonochromeRed; }
    void SetMonochromeRed(float value) { fMonochromeRed = ClampSetting(value, 0.0f, 1.0f); }
    float GetMonochromeGreen() const { return fMonochromeGreen; }
    void SetMonochromeGreen(float value) { fMonochromeGreen = ClampSetting(value, 0.0f, 1.0f); }
    float GetMonochromeBlue() const { return fMonochromeBlue; }
    void SetMonochromeBlue(float value) { fMonochromeBlue = ClampSetting(value, 0.0f, 1.0f); }
    float GetSSAOMaster() const { return fSSAOMaster; }
    void SetSSAOMaster(float value) { fSSAOMaster = ClampSetting(value, 0.0f, 8.0f); }
    float GetSSAODistance() const { return fSSAODistance; }
    void SetSSAODistance(float value) { fSSAODistance = ClampSetting(value, 0.0f, 100.0f); }
    float GetSSAOSamples() const { return fSSAOSamples; }
    // Rounds to the sample counts the effect supports: 8, 16, 24 or 32 (a NaN gives 32).
    void SetSSAOSamples(float count);
    // The factor of the frame time that the objects' animation controllers play by (1 by default).
    float GetAnimationsTimeFactor() const { return fAnimationsTimeFactor; }
    // The factor of the frame time that the dynamics world steps by (1 by default).
    float GetDynamicsTimeFactor() const { return fDynamicsTimeFactor; }
    // The four frame time factors are kept as given, negative ones too; a NaN or an infinity, which
    // would leave every clip, body, particle or trail of the scene at a time that never comes
    // back, is refused with a warning (SceneSettings.cpp).
    void SetDynamicsTimeFactor(float factor) { SetTimeFactor(fDynamicsTimeFactor, factor); }
    void SetAnimationsTimeFactor(float factor) { SetTimeFactor(fAnimationsTimeFactor, factor); }
    void SetParticlesTimeFactor(float factor) { SetTimeFactor(fParticlesTimeFactor, factor); }
    void SetTrailsTimeFactor(float factor) { SetTimeFactor(fTrailsTimeFactor, factor); }
    float GetSSAODepthBias() const { return fSSAODepthBias; }
    void SetSSAODepthBias(float value) { fSSAODepthBias = ClampSetting(value, 0.0f, 1.0f); }
    float GetSSAORed() const { return fSSAORed; }
    void SetSSAORed(float value) { fSSAORed = ClampSetting(value, 0.0f, 1.0f); }
    float GetSSAOGreen() const { return fSSAOGreen; }
    void SetSSAOGreen(float value) { fSSAOGreen = ClampSetting(value, 0.0f, 1.0f); }
    float GetSSAOBlue() const { return fSSAOBlue; }
    void SetSSAOBlue(float value) { fSSAOBlue = ClampSetting(value, 0.0f, 1.0f); }
    float GetSSAOFadeDistance() const { return fSSAOFadeDistance; }
    void SetSSAOFadeDistance(float value) { fSSAOFadeDistance = ClampSetting(value, 0.0f, 9999.0f); }
    float GetSSAOClipDistance() const { return fSSAOClipDistance; }
    void SetSSAOClipDistance(float value) { fSSAOClipDistance = ClampSetting(value, 0.0f, 9999.0f); }
    float GetDepthOutlineMaster() const { return fDepthOutlineMaster; }
    void SetDepthOutlineMaster(float value) { fDepthOutlineMaster = ClampSetting(value, 0.0f, 1.0f); }
    float GetDepthOutlineRed() const { return fDepthOutlineRed; }
    void SetDepthOutlineRed(float value) { fDepthOutlineRed = ClampSetting(value, 0.0f, 1.0f); }
    float GetDepthOutlineGreen() const { return fDepthOutlineGreen; }
    void SetDepthOutlineGreen(float value) { fDepthOutlineGreen = ClampSetting(value, 0.0f, 1.0f); }
    float GetDepthOutlineBlue() const { return fDepthOutlineBlue; }
    void SetDepthOutlineBlue(float value) { fDepthOutlineBlue = ClampSetting(value, 0.0f, 1.0f); }
    float GetDepthOutlineThreshold() const { return fDepthOutlineThreshold; }
    void SetDepthOutlineThreshold(float value) { fDepthOutlineThreshold = ClampSetting(value, 0.0f, 1.0f); }
    float GetDepthOutlineThickness() const { return fDepthOutlineThickness; }
    void SetDepthOutlineThickness(float value) { fDepthOutlineThickness = ClampSetting(value, 0.0f, 4.0f); }
    float GetDepthOutlineFadeDistance() const { return fDepthOutlineFadeDistance; }
    void SetDepthOutlineFadeDistance(float value) { fDepthOutlineFadeDistance = ClampSetting(value, 0.0f, 9999.0f); }
    float GetDepthOutlineClipDistance() const { return fDepthOutlineClipDistance; }
    void SetDepthOutlineClipDistance(float value) { fDepthOutlineClipDistance = ClampSetting(value, 0.0f, 9999.0f); }

    // Render settings stored as given.
    GFXColor GetSkyBoxColor() const { return oSkyBoxColor; }
    void SetSkyBoxColor(GFXColor color) { oSkyBoxColor = color; }
    const Vector2& GetBackgroundTextureUVOffset() const { return vBackgroundTextureUVOffset; }
    void SetBackgroundTextureUVOffset(const Vector2& offset) { vBackgroundTextureUVOffset = offset; }
    const Vector2& GetBackgroundTextureUVScale() const { return vBackgroundTextureUVScale; }
    void SetBackgroundTextureUVScale(const Vector2& scale) { vBackgroundTextureUVScale = scale; }
    u8 GetBackgroundTextureWrapU() const { return iBackgroundTextureWrapU; }
    void SetBackgroundTextureWrapU(u8 mode) { iBackgroundTextureWrapU = mode; }
    u8 GetBackgroundTextureWrapV() const { return iBackgroundTextureWrapV; }
    void SetBackgroundTextureWrapV(u8 mode) { iBackgroundTextureWrapV = mode; }
    u8 GetBackgroundTextureFilteringMode() const { return iBackgroundTextureFilteringMode; }
    void SetBackgroundTextureFilteringMode(u8 mode) { iBackgroundTextureFilteringMode = mode; }

    // Render settings without a setter: the scripts and the renderer use them as they are.
    float fFogDensity;
    GFXColor oFogColor;
    // Bits 0 to 2: three switches of the renderer's fog.
    u8 iFogFlags;
    float fHeightFogLevel;
    float fHeightFogDensityFactor;
    float fDistanceFogStart;
    GFXColor oAmbientColor;
    GFXColor oShadowAmbientColor;
    // The alpha is the background opacity.
    GFXColor oBackgroundColor;
    // 1 turns the renderer's shadow normal attenuation on.
    u8 iShadowNormalAttenuation;
    // Screen sizes (fractions of the view height) and distances of the visibility rules; the
    // reserved thresholds are kept and copied only.
    float fReservedVisibilityThreshold4;
    float fDynamicShadowCastersMinScreenSize;
    float fReservedVisibilityThreshold2;
    float fReservedVisibilityThreshold1;
    float fPerPixelLightingMinScreenSize;
    float fSpecularLightingFadeScreenSize;
    float fSpecularLightingMinScreenSize;
    float fNormalMappingFadeScreenSize;
    float fNormalMappingMinScreenSize;
    float fDynamicShadowsFadeDistance;
    float fDynamicShadowsMaxDistance;
    float fPotentiallyOccludedObjectMaxSize;
    // Factors of the frame time handed to the dynamics step, animations, particles and trails.
    float fDynamicsTimeFactor;
    float fAnimationsTimeFactor;
    float fParticlesTimeFactor;
    float fTrailsTimeFactor;

private:
    static void SetTimeFactor(float& factor, float value);
    // A time step long enough to complete any distance fade at once.
    static constexpr float kHardUpdateTimeStep = 1000.0f;

    // From the active camera's world position to the centre of the object's bounding sphere.
    float ComputeActiveCameraDistance(const Object* object) const;
    ActivationZone* FindActivationZone(const String& name);
    static bool IsTemporary(const Object* object);
    // min(max(value, low), high), a NaN giving low.
    static float ClampSetting(float value, float low, float high) {
        if (!(value >= low)) return low;
        return value > high ? high : value;
    }
    // Every render setting to its value at construction, or (cleared) to its value after Clear;
    // the background texture mapping is left alone.
    void ResetRenderSettings(bool cleared);
    void CopyRenderSettings(const Scene& source);
    // Calls visit(object) on each object of the type selection, in the selection's order.
    template <typename Visit>
    void ForEachObjectOfType(u32 type, Visit visit) const;
    template <typename Accept>
    u32 CountObjectsOfType(u32 type, Accept accept) const;
    // The frame's decision for one object while there is an active camera.
    bool ComputeActivity(const Object* object, bool wasActive, float distance) const;
    bool IsInActiveCameraFrustum(const Object* object) const;
    void SetObjectActivity(Object* object, bool active);
    void CollectActiveSensor(Object* object);
    void RunObjectsWithCamera(float timeStep);
    void RunObjectsWithoutCamera(float timeStep);

    // The objects one removal takes out, each after its members, with their IDs; set out of
    // memory when the list could not grow.
    struct RemovalList {
        Array<Object*, Memory::kCategoryObjects> aObjects;
        Array<u32, Memory::kCategoryObjects> aIDs;
        bool bOutOfMemory = false;
    };
    bool IsRegistered(const Object* object) const;
    // Lists the object (with recursive, after its members); false after a warning when it is not
    // registered here (a member that is not is left out with its own members) or the list is full.
    bool ListObjectsForRemoval(Object* object, bool recursive, RemovalList& list);
    // Takes the listed objects out of the tags, the registry and the fast-access sets, then unlinks
    // them from the scene in list order; keepMembers first lets a group's members go, which stay
    // registered. False, nothing changed, when the list ran out of memory.
    bool RemoveListedObjects(RemovalList& list, bool keepMembers);
    // Drops the tags of the objects, and the references they held, with one pass over each table.
    void RemoveObjectTags(const Array<Object*, Memory::kCategoryObjects>& objects);
    // Tag and object ID pairs, in the order AddObjectTag would take them, to be filed together.
    struct ObjectTagPair {
        String sTag;
        u32 iObjectID;
    };
    typedef Array<ObjectTagPair, Memory::kCategoryObjects> ObjectTagList;
    // Lists the pair; when the list cannot grow, files what it holds and tags this one at once.
    void ListObjectTag(ObjectTagList& list, const String& tag, u32 objectID);
    // Gives the tables, the warnings and the references that AddObjectTag called on each pair in
    // turn gives, with the list sorted by tag and by ID once and one removal and one merge per
    // table rather than a tail move per pair: the cost follows the list, not the scene. Empties
    // the list.
    void AddObjectTags(ObjectTagList& list);
    // Lists, for each object of the target hierarchy registered here, the tag of the source
    // hierarchy's object at the same place, if it has one in its scene.
    void ListHierarchyTags(const Object* source, Object* target, ObjectTagList& list);

    String sName;
    u32 iSceneID;
    u32 iNextObjectID;
    Object* pActiveCamera;
    SceneSectorManager* pSectorManager;
    SceneSoundManager* pSoundManager;
    SceneDynamicsManager* pDynamicsManager = nullptr;
    SceneLightmapManager* pLightmapManager;
    SceneNavigationManager* pNavigationManager = nullptr;
    Terrain* pTerrain = nullptr;
    IntegerHashTable<Object*, Memory::kCategoryObjects> oObjects;
    StringHashTable<Object*, Memory::kCategoryObjects> oTags;
    PointerHashTable<String, Memory::kCategoryObjects> oObjectTags;
    Array<Object*, 0> aScratch;
    // The active sensor objects of the current frame, refilled by every frame.
    Array<Object*, 0> aActiveSensorObjects;
    // The messages to objects that were queued when the scene paused, handed back when it resumes.
    CommandBuffer oAIMessageBackup;
    IntegerHashTable<u32, Memory::kCategoryMisc> oPlayers;
    StringHashTable<ActivationZone, 0> oActivationZones;
    ObjectFastAccessCache oFastAccessCache;

    float fBloomExposure;
    float fBloomThreshold;
    float fBloomBlurPasses;
    float fBloomColoring;
    float fBloomMotionBlur;
    float fLevelsMaster;
    float fLevelsRed;
    float fLevelsGreen;
    float fLevelsBlue;
    float fSaturationMaster;
    float fSaturationRed;
    float fSaturationGreen;
    float fSaturationBlue;
    float fColorGradingMaster;
    float fColorGradingLUTCrossfadeTime;
    float fColorGradingLUTCrossfadeElapsed;
    u8 iColorGradingLUTFilteringMode;
    float fContrastMaster;
    float fGammaMaster;
    float fMonochromeMaster;
    float fMonochromeRed;
    float fMonochromeGreen;
    float fMonochromeBlue;
    float fSSAOMaster;
    float fSSAODistance;
    float fSSAOSamples;
    float fSSAODepthBias;
    float fSSAORed;
    float fSSAOGreen;
    float fSSAOBlue;
    float fSSAOFadeDistance;
    float fSSAOClipDistance;
    float fDepthOutlineMaster;
    float fDepthOutlineRed;
    float fDepthOutlineGreen;
    float fDepthOutlineBlue;
    float fDepthOutlineThreshold;
    float fDepthOutlineThickness;
    float fDepthOutlineFadeDistance;
    float fDepthOutlineClipDistance;
    GFXColor oSkyBoxColor;
    Vector2 vBackgroundTextureUVOffset;
    Vector2 vBackgroundTextureUVScale;
    u8 iBackgroundTextureWrapU;
    u8 iBackgroundTextureWrapV;
    u8 iBackgroundTextureFilteringMode;

    u32 iLastFrame;
    u32 iFlags;

    // Sensor contacts (SceneSensorContacts.cpp).
public:
    // The state of a contact between two sensors, from one frame to the next.
    enum SensorContactState : s8 {
        // Touching at the end of the previous frame, not seen yet in this one.
        kSensorContactSeenBefore = 1,
        // Touching before and again in this frame.
        kSensorContactContinued = 2,
        // Touching since this frame.
        kSensorContactBegan = 3
    };
    // Finds which sensors of the active sensor objects touch each other, keeps every touching
    // pair from frame to frame and ages the states: once per frame, after the activity pass.
    void UpdateSensors();
    // The contact states by contact key.
    const IntegerHashTable64<s8, Memory::kCategoryMisc>& GetSensorContacts() const { return oSensorContacts; }
    // Each half is the object ID with bits 23 to 30 replaced by the sensor ID; the half of the
    // smaller masked object ID is the high word.
    static u64 MakeSensorContactKey(u32 objectIDA, u8 sensorIDA, u32 objectIDB, u8 sensorIDB);

private:
    friend struct SceneSensorContactsTestAccess;
    // Sorts the active sensor objects and records every touching sensor pair.
    void DetectSensorContacts();
    void DetectSensorContacts(Object* a, Object* b);
    void RecordSensorContact(u64 key);
    // Sends each contact's events (with a message manager), then ends the contacts not seen in
    // this frame and leaves the others waiting for the next.
    void AgeSensorContacts(MessageManager* messages);
    // Begin (first frame), collision (every frame seen) or end (first frame unseen) to each of the
    // two objects' AI models.
    void SendSensorContactEvents(MessageManager& messages, u64 key, s8 state) const;

    IntegerHashTable64<s8, Memory::kCategoryMisc> oSensorContacts;

    // The ocean (SceneOcean.cpp, SceneOceanFile.cpp, SceneOceanWaves.cpp): an endless animated
    // water surface from a Phillips wave spectrum and inverse FFTs, as a grid mesh of N x N vertices
    // that follows the active camera, a reflector object and, on devices that run vertex and
    // fragment programs, a normal map rebuilt from the waves. The wave steps run on the kernel's
    // ocean updater thread: while the busy flag is set, that thread owns the spectra, the transforms
    // and the normal-map pixels, and the main thread neither reads nor frees them.
public:
    // Flag bits.
    enum OceanFlags : u16 { kOceanFlagRendered = 0x1, kOceanFlagFramebufferRefraction = 0x2 };
    // Larger grids are refused: a size read from a file could otherwise ask for gigabytes.
    static constexpr u16 kOceanMaxGridSize = 1024;

    // Replaces any ocean by a new one of gridSize x gridSize vertices (a power of two up to 1024),
    // unitSize apart in the inner half of the grid, with a wave patch wavesTiling long. True when
    // the grid exists afterwards; the old ocean is gone either way.
    bool CreateOcean(u16 gridSize, float unitSize, float wavesTiling);
    // Waits for the updater, then frees every part of the ocean; the foam map too unless kept.
    // The settings stay.
    void DestroyOcean(bool keepFoamMap);
    bool HasOcean() const { return pOceanMeshInstance != nullptr; }
    // Once per frame on the main thread: keeps the grid and the reflector under the camera,
    // advances the wave time, writes the last computed heights into the grid, uploads the normal
    // map and queues the next wave step.
    void UpdateOcean(float timeStep);
    // The wave step: the spectrum at the step's wave time, the heights and the normal map. Clears
    // the busy flag at its end.
    void UpdateOceanPrimaryData(const Vector3& cameraPosition);
    // Every vertex of the grid back at the mean height, facing up (or white).
    void FlattenOcean();
    // The mean height plus the wave height interpolated from the grid at (x, z); the mean height
    // outside the grid's uniform square.
    float GetOceanHeightAtPoint(float x, float z) const;
    // The interpolated grid normal at (x, z), not normalised; (0, 1, 0) outside or without normals.
    Vector3 GetOceanNormalAtPoint(float x, float z) const;
    bool IsOceanBusy() const { return bOceanBusy.load(std::memory_order_acquire); }
    // The updater sets it when it queues a step; the step clears it when done.
    void SetOceanBusy(bool busy) { bOceanBusy.store(busy, std::memory_order_release); }

    float GetOceanWavesAmplitude() const { return fOceanWavesAmplitude; }
    // A new value below 0.000001 in magnitude flattens the surface.
    void SetOceanWavesAmplitude(float amplitude);
    GFXTexture* GetOceanFoamMap() const { return pOceanFoamMap; }
    // Holds one reference to the map and releases the old one.
    void SetOceanFoamMap(GFXTexture* map);
    float GetOceanFoamMapTiling() const { return fOceanFoamMapTiling; }
    void SetOceanFoamMapTiling(float tiling) { fOceanFoamMapTiling = tiling; }
    float GetOceanNormalMapTiling() const { return fOceanNormalMapTiling; }
    void SetOceanNormalMapTiling(float tiling) { fOceanNormalMapTiling = tiling; }
    const Vector2& GetOceanNormalMapScrollingSpeed() const { return vOceanNormalMapScrollingSpeed; }
    void SetOceanNormalMapScrollingSpeed(const Vector2& speed) { vOceanNormalMapScrollingSpeed = speed; }
    const Vector2& GetOceanFoamMapScrollingSpeed() const { return vOceanFoamMapScrollingSpeed; }
    void SetOceanFoamMapScrollingSpeed(const Vector2& speed) { vOceanFoamMapScrollingSpeed = speed; }
    float GetOceanReflectorOffset() const { return fOceanReflectorBias; }
    void SetOceanReflectorOffset(float offset) { fOceanReflectorBias = offset; }
    GFXColor GetOceanReflectionColor() const { return oOceanSurfaceColor; }
    // Also the reflector's reflection clear colour.
    void SetOceanReflectionColor(GFXColor color);
    GFXColor GetOceanUnderwaterFogColor() const { return oOceanUnderwaterFogColor; }
    // Also the reflector's refraction clear and fog colours.
    void SetOceanUnderwaterFogColor(GFXColor color);
    float GetOceanUnderwaterFogDensity() const { return fOceanUnderwaterFogDensity; }
    // Also the reflector's refraction fog density.
    void SetOceanUnderwaterFogDensity(float density);
    bool GetOceanUseFramebufferForRefraction() const { return (iOceanFlags & kOceanFlagFramebufferRefraction) != 0; }
    // True drops the reflector's refraction map; false gives it a new one on devices with programs.
    void SetOceanUseFramebufferForRefraction(bool use);
    u16 GetOceanFlags() const { return iOceanFlags; }
    void SetOceanFlags(u16 flags) { iOceanFlags = flags; }
    u16 GetOceanGridSize() const { return iOceanGridSize; }
    float GetOceanUnitSize() const { return fOceanUnitSize; }
    float GetOceanWavesTiling() const { return fOceanWavesTiling; }
    float GetOceanWaveTime() const { return fOceanWaveTime; }
    GFXMeshInstance* GetOceanMeshInstance() const { return pOceanMeshInstance; }
    Object* GetOceanReflector() const { return pOceanReflector; }
    GFXTexture* GetOceanNormalMap() const { return pOceanNormalMap; }
    // 8 x N x N bytes: the normal map's levels one after the other, 4 bytes per texel.
    const u8* GetOceanNormalMapPixels() const { return pOceanNormalMapPixels; }
    // The heights of the last wave step, N x N values in [0, 1] (0.5 the still water); null
    // without an ocean.
    const IFFTransform* GetOceanHeightTransform() const { return pOceanHeightTransform; }

    // Ocean settings without a setter: the scripts and the renderer use them as they are.
    // x and z: the grid's centre, moved with the camera; y: the waves' mean height.
    Vector3 vOceanOrigin = Vector3(0.0f, 0.0f, 0.0f);
    Vector2 vOceanWind = Vector2(0.70710677f, 0.70710677f);
    // From frame time to wave time.
    float fOceanWavesFrequency = 0.2f;
    float fOceanFresnelPower = 8.0f;
    float fOceanFresnelBias = 0.1f;
    float fOceanReflectionNoiseScale = 0.1f;
    float fOceanRefractionNoiseScale = 0.1f;
    float fOceanSurfaceColorMaxDistance = 1000.0f;
    float fOceanDepthAttenuationFactor = 0.0f;
    float fOceanReflectedObjectsMaxSurfaceDistance = 9999.0f;

    // The spectrum helpers: a standard normal number by the polar method over rand(), and the
    // Phillips spectrum at wave vector k (0 below 0.1 in length).
    static float SceneOcean_GetGaussianRandomFloat();
    static float SceneOcean_GetPhillipsSpectrum(const Vector2& k, const Vector2& wind, float power, float amplitude);

private:
    // Takes the source's ocean settings through the setters, then an ocean like the source's when
    // it has one (Copy).
    void CopyOceanSettings(const Scene& source);
    // The grid's mesh, its buffers and bounds; false when a part could not be had.
    bool CreateOceanMesh(bool programs);
    void CreateOceanReflector(bool refractionMap);
    void CreateOceanNormalMap();
    // Frees the normal map's transforms, spectra and pixels and releases its texture.
    void DestroyOceanNormalMap();
    // Writes the heights and the per-vertex normals or colours of the last wave step.
    void WriteOceanVertices(const Vector3& eye, bool programs);
    void UpdateOceanReflector(const Vector3& eye);

    float fOceanWavesAmplitude = 2.0f;
    float fOceanWavesTiling = 4.0f;
    GFXMeshInstance* pOceanMeshInstance = nullptr;
    float fOceanUnitSize = 1.0f;
    u16 iOceanGridSize = 128;
    u16 iOceanFlags = 0;
    IFFTransform* pOceanHeightTransform = nullptr;
    Vector2* pOceanInitialSpectrum = nullptr;
    Vector2* pOceanCurrentSpectrum = nullptr;
    float* pOceanDispersion = nullptr;
    float fOceanWaveTime = 0.7853982f;
    // The wave time of the step handed to the updater: the frame goes on advancing the other
    // while the step runs.
    float fOceanStepWaveTime = 0.7853982f;
    Object* pOceanReflector = nullptr;
    float fOceanReflectorBias = 0.0f;
    GFXColor oOceanSurfaceColor = GFXColor(0xFFFFFF7Fu);
    GFXColor oOceanUnderwaterFogColor = GFXColor(0x405060FFu);
    float fOceanUnderwaterFogDensity = 0.05f;
    GFXTexture* pOceanNormalMap = nullptr;
    u8* pOceanNormalMapPixels = nullptr;
    IFFTransform* pOceanSlopeXTransform = nullptr;
    IFFTransform* pOceanSlopeZTransform = nullptr;
    Vector2* pOceanSlopeXSpectrum = nullptr;
    Vector2* pOceanSlopeZSpectrum = nullptr;
    float fOceanNormalMapTiling = 0.05f;
    Vector2 vOceanNormalMapScrollingSpeed = Vector2(0.0f, 0.0f);
    GFXTexture* pOceanFoamMap = nullptr;
    float fOceanFoamMapTiling = 0.25f;
    Vector2 vOceanFoamMapScrollingSpeed = Vector2(0.0f, 0.0f);
    std::atomic<bool> bOceanBusy{false};

    // Spatial queries (SceneSpatialQueries.cpp). They choose objects by the type selection of the
    // searches above, read the objects' bounding volumes as they are (the sensor queries refresh
    // stale ones first) and append to found in selection order without emptying it. A segment
    // counts hits between its two points only; distances are squared, from its start.
public:
    // True when something was appended.
    bool SearchAllObjects(u32 type, Array<Object*, 0>& found) const;
    // Objects whose bounding sphere lies on the inner side of every plane (a sphere touching a
    // plane from outside is out) and whose bounding box is not wholly outside one. True when the
    // selection is not empty, whether or not anything was appended.
    bool SearchAllObjectsInFrustum(u32 type, const Frustum& frustum, Array<Object*, 0>& found) const;
    // Objects whose bounding sphere overlaps the object's (touching spheres do not); the object
    // itself is listed when the type selects it. True when something was appended.
    bool SearchCollidingObjects(u32 type, const Object& object, Array<Object*, 0>& found) const;
    bool SearchCollidingObjects(u32 type, const Sphere& sphere, Array<Object*, 0>& found) const;
    // Objects whose bounding sphere the segment hits.
    bool SearchCollidingObjects(u32 type, const Ray3& segment, Array<Object*, 0>& found) const;
    // The shape whose mesh the segment hits first, strictly before its end point (the earlier
    // candidate on equal distances); the scratch list keeps the candidates. The point is where the
    // hit lies along the segment; the normal is always (0, 1, 0). False, outputs untouched, on no
    // hit.
    bool LaunchRay(u32 type, const Ray3& segment, Object*& hit, Vector3* point, Vector3* normal);
    // The active sensor object whose active collision sensor the segment hits first. On no hit:
    // false, the object null, the distance the largest float and the ID 0.
    bool GetFirstHitSensorObject(const Ray3& segment, Object*& hit, float& sqrDist, u8& sensorID);
    // The same among the sensors with that ID.
    bool GetFirstHitSensorObjectWithID(const Ray3& segment, Object*& hit, float& sqrDist, u8 sensorID);
    // The same among the sensors whose ID lies in lowest..highest (both included).
    bool GetFirstHitSensorObjectWithIDInRange(const Ray3& segment, Object*& hit, float& sqrDist, u8& sensorID,
                                              u8 lowest, u8 highest);

private:
    friend struct SceneSpatialQueriesTestAccess;
    // Gives the mesh a shape is picked against; false when the shape has none.
    typedef bool (*ShapePickingMeshGetter)(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh);
    bool LaunchRay(u32 type, const Ray3& segment, ShapePickingMeshGetter getMesh, Object*& hit, Vector3* point,
                   Vector3* normal);
    // The sensor queries' walk, over the sensors whose ID lies in lowest..highest.
    bool FindFirstHitSensor(const Ray3& segment, u8 lowest, u8 highest, Object*& hit, float& sqrDist, u8& sensorID);

    // Scene-level textures (SceneTextureSlots.cpp): the background texture and pixel map, the six
    // sky-box faces and the clouds shadow map. Each slot holds one reference to its resource;
    // setting another releases the old one, setting the same one again does nothing.
public:
    enum SkyBoxFace : u32 {
        kSkyBoxPositiveX,
        kSkyBoxNegativeX,
        kSkyBoxPositiveY,
        kSkyBoxNegativeY,
        kSkyBoxPositiveZ,
        kSkyBoxNegativeZ,
        kSkyBoxFaceCount
    };
    Resource* GetBackgroundTexture() const { return pBackgroundTexture; }
    void SetBackgroundTexture(Resource* texture) { SetCountedResource(pBackgroundTexture, texture); }
    Resource* GetBackgroundPixelMap() const { return pBackgroundPixelMap; }
    void SetBackgroundPixelMap(Resource* pixelMap) { SetCountedResource(pBackgroundPixelMap, pixelMap); }
    Resource* GetSkyBoxTexture(SkyBoxFace face) const { return aSkyBoxTextures[face]; }
    void SetSkyBoxTexture(SkyBoxFace face, Resource* texture) { SetCountedResource(aSkyBoxTextures[face], texture); }
    void SetSkyBoxTexturePositiveX(Resource* texture) { SetSkyBoxTexture(kSkyBoxPositiveX, texture); }
    void SetSkyBoxTextureNegativeX(Resource* texture) { SetSkyBoxTexture(kSkyBoxNegativeX, texture); }
    void SetSkyBoxTexturePositiveY(Resource* texture) { SetSkyBoxTexture(kSkyBoxPositiveY, texture); }
    void SetSkyBoxTextureNegativeY(Resource* texture) { SetSkyBoxTexture(kSkyBoxNegativeY, texture); }
    void SetSkyBoxTexturePositiveZ(Resource* texture) { SetSkyBoxTexture(kSkyBoxPositiveZ, texture); }
    void SetSkyBoxTextureNegativeZ(Resource* texture) { SetSkyBoxTexture(kSkyBoxNegativeZ, texture); }
    Resource* GetCloudsShadowMap() const { return pCloudsShadowMap; }
    void SetCloudsShadowMap(Resource* map) { SetCountedResource(pCloudsShadowMap, map); }
    // The colour-grading look-up tables: the current one (null for none) and the one it replaced,
    // which the renderer fades from over the crossfade time. A new table restarts the fade; a
    // texture that is not a volume is refused with a warning.
    GFXTexture* GetColorGradingLUT() const { return pColorGradingLUT; }
    GFXTexture* GetColorGradingPreviousLUT() const { return pColorGradingPreviousLUT; }
    void SetColorGradingLUT(GFXTexture* lut);

private:
    static void SetCountedResource(Resource*& slot, Resource* resource);
    // Releases every slot (Clear); takes the source's resources, counted (Copy).
    void ReleaseTextureSlots();
    void CopyTextureSlots(const Scene& source);

    Resource* pBackgroundTexture = nullptr;
    Resource* pBackgroundPixelMap = nullptr;
    Resource* aSkyBoxTextures[kSkyBoxFaceCount] = {};
    Resource* pCloudsShadowMap = nullptr;
    GFXTexture* pColorGradingLUT = nullptr;
    GFXTexture* pColorGradingPreviousLUT = nullptr;

    // Reference searches (SceneReferenceSearches.cpp): the object models and resources that the
    // objects, the scene's own slots and the terrain use, without duplicates, optionally filtered
    // by name.
public:
    bool SearchReferencedObjectModels(u32 type, Array<ObjectModel*, 0>& models, bool terrainOnly) const;
    bool SearchReferencedObjectModelsWitchNameBeginsWith(u32 type, const String& prefix, Array<ObjectModel*, 0>& models,
                                                         bool caseSensitive) const;
    bool SearchReferencedObjectModelsWitchNameContains(u32 type, const String& text, Array<ObjectModel*, 0>& models,
                                                       bool caseSensitive) const;
    // A resource type of Resource::kTypeAll accepts every type.
    bool SearchReferencedResources(u32 type, Resource::Type resourceType, ResourceRefList& resources,
                                   bool modifiedOnly, bool excludeModels, bool excludeTerrain) const;
    bool SearchReferencedResourcesWitchNameBeginsWith(u32 type, Resource::Type resourceType, const String& prefix,
                                                      ResourceRefList& resources, bool caseSensitive) const;
    bool SearchReferencedResourcesWitchNameContains(u32 type, Resource::Type resourceType, const String& text,
                                                    ResourceRefList& resources, bool caseSensitive) const;
    // A new object model from the permanent root objects: one object gets a model of its own,
    // several become members of a new group model and leave the scene. Null after a warning.
    ObjectModel* CreateObjectModel();

    // The scene file (SceneFile.cpp, SceneFileSettings.cpp, SceneFileObjects.cpp): "Scenes/<name>.scn"
    // below the work path, a header, the referenced resources, the render settings, the objects,
    // the active camera, the tags and one section per manager.
public:
    static constexpr u8 kFileVersion = 42;
    // Opens the scene's file and reads its header; false when it cannot be read or has a bad tag.
    bool OpenForLoadAndCheckHeader(File& file, u8& version, u8 currentVersion);
    // Reads the body of an open scene file of that version. True.
    bool Load(File& file, u8 version);
    // Loads the scene named by its name (reload tells the factory it was loaded again).
    bool Load(bool reload);
    bool Reload();
    // Writes the scene to path, or to its own file when path is empty.
    bool Save(const String& path);
    // Writes the body (everything after the header). True.
    bool Save(File& file);
    // The path the scene file is read from, and the one Save writes by default.
    String GetFilePathForLoad() const;
    String GetFilePathForSave() const;

    bool LoadVisibilitySettings(File& file, u8 version);
    bool SaveVisibilitySettings(File& file);
    bool LoadFogSettings(File& file, u8 version);
    bool SaveFogSettings(File& file);
    bool LoadLevelsSettings(File& file, u8 version);
    bool SaveLevelsSettings(File& file);
    bool LoadSaturationSettings(File& file, u8 version);
    bool SaveSaturationSettings(File& file);
    bool LoadContrastSettings(File& file, u8 version);
    bool SaveContrastSettings(File& file);
    bool LoadGammaSettings(File& file, u8 version);
    bool SaveGammaSettings(File& file);
    bool LoadBloomSettings(File& file, u8 version);
    bool SaveBloomSettings(File& file);
    bool LoadMonochromeSettings(File& file, u8 version);
    bool SaveMonochromeSettings(File& file);
    bool LoadSSAOSettings(File& file, u8 version);
    bool SaveSSAOSettings(File& file);
    bool LoadDepthOutlineSettings(File& file, u8 version);
    bool SaveDepthOutlineSettings(File& file);
    bool LoadAmbientSettings(File& file, u8 version);
    bool SaveAmbientSettings(File& file);
    bool LoadBackgroundSettings(File& file, u8 version);
    bool SaveBackgroundSettings(File& file);
    bool LoadSkyBoxSettings(File& file, u8 version);
    bool SaveSkyBoxSettings(File& file);
    bool LoadOceanSettings(File& file, u8 version);
    bool SaveOceanSettings(File& file);
    bool LoadShadowSettings(File& file, u8 version);
    bool SaveShadowSettings(File& file);
    // Objects of files of version 7 and later: a count, then one section per object.
    bool LoadObjects(File& file, u8 version);
    // One block of an older file: a count, then one section per object (the type is not used).
    bool LoadObjects(u32 type, File& file, u8 version);
    bool SaveObjects(File& file);
    bool LoadObjectTags(File& file, u8 version);
    bool SaveObjectTags(File& file);
    bool LoadNavigationData(File& file, u8 version);
    bool SaveNavigationData(File& file);
    bool LoadSoundData(File& file, u8 version);
    bool SaveSoundData(File& file);
    bool LoadLightmapData(File& file, u8 version);
    bool SaveLightmapData(File& file);
    bool LoadTerrainData(File& file, u8 version);
    bool SaveTerrainData(File& file);
    bool LoadSectoringData(File& file, u8 version);
    bool SaveSectoringData(File& file);
    bool LoadEditionData(File& file, u8 version);
    bool SaveEditionData(File& file);
    bool SkipReferencedResources(File& file, u8 version);
    bool SaveReferencedResources(File& file);
    u8 GetHeaderVariant() const { return iHeaderVariant; }

private:
    // Reads the active camera ID and makes that camera active.
    void LoadActiveCamera(File& file);
    // Adds a loaded object; on an ID clash it is kept in clashing for a new ID.
    void AddLoadedObject(Object* object, Array<Object*, 0>* clashing);
    // Re-adds an object whose ID was taken, with a new scene ID (runtime IDs are kept).
    void ReAddClashingObject(Object* object, bool reportID);
    // Reads one object section into a new object; null for an empty or unreadable section.
    Object* LoadObjectSection(File& file);
    // The "Preloading statistics:" lines, when preloading created resources.
    void LogPreloadingStatistics() const;
    // Takes the models preloading was given, one reference each.
    void HoldPreloadedModels();

    Array<Object*, 0> aViewingCameras;

    // The variant of the header tag the scene was read with ("WbX" 3, "WbI" 2, "WbP" 1).
    static u8 GetDefaultHeaderVariant();
    u8 iHeaderVariant = GetDefaultHeaderVariant();

    // Preloading (ScenePreloading.cpp): the scene file, the model files and the files of the
    // resources the scene file lists are fetched through the file manager over several frames,
    // and the resources created and held until the scene is loaded.
public:
    // Starts preloading the scene file and the models; stepSize resources are created per step
    // (0 counts as 1). False after a warning when the scene is loaded, preloading or unnamed.
    bool StartPreloading(const Array<String, 0>& models, u8 stepSize);
    // One step: the progress (0 to 1), or -1 when preloading failed and stopped.
    float StepPreloading();
    // The progress; -1 from a failed step until preloading starts again or the scene loads.
    float GetPreloadingStatus() const;
    // Releases what preloading holds; releaseModels also releases the models Load took.
    void StopPreloading(bool releaseModels);
    // Reads the list of resources an open scene file references into the list to preload; the
    // file's position is kept.
    bool LoadReferencedResources(File& file, u8 version);
    // Makes sure the file of the resource is being fetched; true when there is nothing to wait for.
    bool Preloading_ResourceRef_Preload(const ResourceRef& ref);
    // qsort comparator of ResourceRef entries by loading priority, smaller first.
    static int Preloading_ResourceRef_SortFunc(const void* a, const void* b);
    u32 GetPreloadedResourceCount() const { return aPreloadHeldResources.GetCount(); }
    // The resources created per step of the running preload.
    u32 GetPreloadStepSize() const { return iPreloadStepSize; }
    u32 GetHeldModelCount() const { return aPreloadHeldModels.GetCount(); }

private:
    static constexpr u32 kPreloadStatisticsCount = 25;
    // The scene file phase: false when preloading failed and stopped.
    bool StepPreloadingSceneFile(FileManager& files);
    void StepPreloadingModel(FileManager& files);
    void StepPreloadingResources(FileManager& files);
    // Creates up to the step size of in-flight resources whose files are ready.
    void CreatePreloadedResources(FileManager& files, const String& packName);
    void RefillPreloadingResources(FileManager& files);

    String sPreloadPath;
    File oFile;
    u8 iLoadedFileVersion = 0;
    Array<ResourceRef, Memory::kCategoryCache> aPreloadResources;
    // What the list to preload holds until it is sorted, so that a model's references are added
    // only when new without a search of the list.
    ResourceRefList oPreloadListed;
    Array<ResourceRef, Memory::kCategoryCache> aPreloadInFlight;
    Array<Resource*, Memory::kCategoryCache> aPreloadHeldResources;
    Array<String, 0> aPreloadModels;
    Array<String, 0> aPreloadModelNames;
    Array<ObjectModel*, Memory::kCategoryCache> aPreloadHeldModels;
    u32 iPreloadStepSize = 1;
    u8 iPreloadSorted = 0;
    // A step failed and stopped preloading: the status stays -1 for the script that polls it.
    bool bPreloadFailed = false;
    u32 aPreloadFileCounts[kPreloadStatisticsCount] = {};
    float aPreloadSeconds[kPreloadStatisticsCount] = {};
};

// qsort comparator over Object* entries: ascending by the bounding sphere's nearest extent from
// the world origin (centre distance minus radius); 0 for equal keys.
int SensorObject_SortFunc(const void* a, const void* b);

}  // namespace EngineCore
}  // namespace Velmora

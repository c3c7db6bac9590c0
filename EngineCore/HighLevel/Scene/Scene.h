// The scene: the container in which a game's objects live. It owns its objects through a registry
// keyed by object ID, keeps per-type sets of them for fast walks, and carries the tags, the users
// in the scene and the named activation zones.
#pragma once

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Vector.h"

namespace Velmora {
namespace EngineCore {

class SceneFactory;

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
        const ObjectSet& Get(Set set) const { return aSets[set]; }
        ObjectSet& Get(Set set) { return aSets[set]; }

    private:
        ObjectSet aSets[kSetCount];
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

    // Empties the registry, the caches, the zones and the users; the scene is no longer loaded.
    void Clear();
    Object* GetActiveCamera() const { return pActiveCamera; }
    // Holds one reference to the camera; a new camera completes every distance fade at once.
    void SetActiveCamera(Object* camera);
    void ForceDistanceClippingHardUpdate();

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
    // The object's tag, or null when it has none.
    const String* GetObjectTag(const Object* object) const;
    void AddPlayer(u32 userID);
    void RemovePlayer(u32 userID) { oPlayers.Remove(userID); }
    void RemoveAllPlayers() { oPlayers.RemoveAll(true); }
    u32 GetPlayerCount() const { return oPlayers.GetCount(); }
    bool HasPlayer(u32 userID) const;
    static void CopyRecursivelyObjectHierarchyIDs(const Object* source, Object* target);
    static void CopyRecursivelyObjectHierarchyTags(const Object* source, Object* target);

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
    // Uses only the address, so the object may already be gone.
    void RemoveFastAccessCacheForObject(const Object* object);
    void ClearFastAccessCacheForObject();
    const ObjectFastAccessCache& GetFastAccessCache() const { return oFastAccessCache; }

    static constexpr u32 kRuntimeIDBit = 0x80000000u;

    // Frame-time factors of the particle emitters and polygon trails of the sfx attributes (1 by default).
    float GetParticlesFrameTimeFactor() const { return fParticlesFrameTimeFactor; }
    void SetParticlesFrameTimeFactor(float factor) { fParticlesFrameTimeFactor = factor; }
    float GetTrailsFrameTimeFactor() const { return fTrailsFrameTimeFactor; }
    void SetTrailsFrameTimeFactor(float factor) { fTrailsFrameTimeFactor = factor; }

private:
    float fParticlesFrameTimeFactor = 1.0f;
    float fTrailsFrameTimeFactor = 1.0f;

private:
    // A time step long enough to complete any distance fade at once.
    static constexpr float kHardUpdateTimeStep = 1000.0f;

    // From the active camera's world position to the centre of the object's bounding sphere.
    float ComputeActiveCameraDistance(const Object* object) const;
    ActivationZone* FindActivationZone(const String& name);
    static bool IsTemporary(const Object* object);

    String sName;
    u32 iSceneID;
    u32 iNextObjectID;
    Object* pActiveCamera;
    IntegerHashTable<Object*, Memory::kCategoryObjects> oObjects;
    StringHashTable<Object*, Memory::kCategoryObjects> oTags;
    PointerHashTable<String, Memory::kCategoryObjects> oObjectTags;
    Array<Object*, 0> aScratch;
    IntegerHashTable<u32, Memory::kCategoryMisc> oPlayers;
    StringHashTable<ActivationZone, 0> oActivationZones;
    ObjectFastAccessCache oFastAccessCache;
    u32 iFlags;
};

// qsort comparator over Object* entries: ascending by the bounding sphere's nearest extent from
// the world origin (centre distance minus radius); 0 for equal keys.
int SensorObject_SortFunc(const void* a, const void* b);

}  // namespace EngineCore
}  // namespace Velmora

// A scene's dynamics manager: the scene's rigid-body world in ODE (world, collision space, the
// contact group of one step and a ray for queries), stepped at a fixed rate over the objects'
// dynamics controllers with contacts whose surface the controllers give; and the process-wide
// start and stop of the library, whose own allocations go through the engine allocator under the
// Dynamics memory category.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct dxBody;
struct dxGeom;
struct dxHeightfieldData;
struct dxTriMeshData;
struct dxJointGroup;
struct dxSpace;
struct dxWorld;

namespace Velmora {
namespace EngineCore {

class DYNController;
class File;
class Object;
class Ray3;
class Scene;

class SceneDynamicsManager {
public:
    typedef Array<DYNController*, Memory::kCategoryDynamics> ControllerList;

    // The surface of the contacts between two bodies.
    struct ContactSurface {
        float fFriction;
        float fSoftness;
        float fBounce;
        float fBounceThreshold;
    };

    static constexpr float kDefaultFixedTimeStep = 1.0f / 120.0f;
    static constexpr u32 kDefaultIterationsPerStep = 10;
    static constexpr u32 kMaxIterationsPerStep = 100;
    // Frame times and steps of this or less do not step the world.
    static constexpr float kMinTime = 1e-5f;
    // A frame hands the world at most this much time.
    static constexpr float kMaxFrameTime = 1.0f;
    // Contact points kept per colliding pair of geometries.
    static constexpr int kMaxContactsPerPair = 16;
    static const Vector3 kDefaultGravity;

    // One static collision geometry: a triangle mesh that belongs to no body, made from a subset of
    // a shape's mesh (object set, with the object's scale and shear baked into the vertices) or from
    // a terrain chunk's height map (object null). ODE reads the arrays in place, so the record keeps
    // them as long as the geometry. Its identifier is its address.
    struct ODEStaticGeom {
        Object* pObject;
        dxGeom* pGeometry;
        dxTriMeshData* pTriMeshData;
        dxHeightfieldData* pHeightfieldData;
        Array<Vector3, Memory::kCategoryDynamics> aVertices;
        Array<int, Memory::kCategoryDynamics> aIndices;
        u32 iIndex;
    };
    typedef PointerHashTable<ODEStaticGeom*, Memory::kCategoryDynamics> ObjectStaticGeomTable;
    typedef IntegerHashTable<ODEStaticGeom*, Memory::kCategoryDynamics> TerrainStaticGeomTable;

    // Starts ODE once per process (the kernel's start): the allocation hooks, the library, and
    // its data for the calling (main) thread. True, also when already started.
    static bool Init();
    // Closes ODE after every scene is gone (the kernel's stop); nothing when not started.
    static void Shutdown();
    static bool IsInitialized();
    // Logs ODE's build configuration and the bytes it holds.
    static void PrintODEConfiguration();
    // Bytes of ODE's own blocks still allocated.
    static u64 GetODEAllocSize();

    // Default settings and an empty world (see Clear).
    SceneDynamicsManager();
    // Clears, then destroys the world.
    ~SceneDynamicsManager();
    SceneDynamicsManager(const SceneDynamicsManager&) = delete;
    SceneDynamicsManager& operator=(const SceneDynamicsManager&) = delete;

    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }

    // Replaces the world, space, contact group and ray with new empty ones under the default world
    // settings (the default gravity included). The controllers' bodies must be gone: the scene
    // removes its objects first. The stored step, iterations and gravity stay. When ODE cannot
    // make a world the manager is left without one, and frames do nothing.
    void Clear();
    // For a new run of the scene, after its objects were reinitialised: the lists emptied, the
    // accumulator to 0, step, iterations and gravity to their defaults, the world's gravity too.
    void Reinit();
    // Advances the world by a frame of dt seconds (at most one second counts) in steps of the
    // fixed step; the time left over waits for the next frame, and the controllers place their
    // objects between the last two steps. A body that leaves the world's bounds (1e8 from the
    // origin on an axis) is held on them. Nothing when dt or the step is 1e-5 or less (or not a
    // number), or without a world.
    void RunOneFrame(float dt);

    // The parts of RunOneFrame. The lists rebuilt from the scene's objects with a dynamics
    // controller; true when a controller takes part in this frame.
    bool UpdateObjectCaches();
    // Bodies and joints built, then each active controller's frame start.
    void UpdateObjectsBeforeODE(float dt);
    void UpdateObjectsJustBeforeODE(float step);
    void UpdateObjectsJustAfterODE(float step);
    void UpdateObjectsAfterODE(float factor);
    void UpdateObjectsOnSkipODE();

    // Before objects leave the scene: every controller of the scene drops its joints that join
    // one of them (all its joints with another object when it is among them itself), and its
    // contacts with one of them no longer name it.
    void ForgetObjects(u32 count, const Object* const* objects);
    // Before every object leaves the scene: the same without looking each object up.
    void ForgetOtherObjects();

    // The near callback of the running step: contact joints between two geometries, with the
    // surface their controllers combine (least friction and bounce threshold, most bounce and
    // softness), reported to both controllers. No contact between the geometries of one body,
    // bodies linked by another joint, two idle bodies, or geometries without a controller.
    static void ODENearCollisionCallback(void* data, dxGeom* g1, dxGeom* g2);
    // What the callback does with the pair, with its joints made in world and group.
    static void CollidePair(dxWorld* world, dxJointGroup* group, dxGeom* g1, dxGeom* g2);
    // The surface two controllers make (either may be null, for geometry without one); false when
    // they make no contact: neither has a controller, or every controller there is idle.
    static bool CombineContactSurfaces(const DYNController* c1, const DYNController* c2, ContactSurface& surface);

    // Any value; one of 1e-5 or less stops the stepping.
    void SetFixedTimeStep(float step) { fFixedTimeStep = step; }
    float GetFixedTimeStep() const { return fFixedTimeStep; }
    // Held in 1..100.
    void SetIterationsPerStep(u32 iterations);
    u32 GetIterationsPerStep() const { return iIterationsPerStep; }
    // Stores the gravity and gives it to the world; nothing when equal to the stored one, and a
    // gravity with a component that is not a finite number is refused (logged): it would spread
    // to every body and every bound of the collision space.
    void SetGlobalGravity(const Vector3& gravity);
    const Vector3& GetGlobalGravity() const { return oGravity; }
    float GetTimeAccumulator() const { return fTimeAccumulator; }

    // The settings' record: a version byte, nothing else (the scene file does not carry them).
    bool Load(File& file);
    bool Save(File& file);
    // The world references no resource.
    bool SearchReferencedResources(Resource::Type, ResourceRefList&, bool) const { return false; }

    // Static collision geometry (SceneDynamicsManagerStaticGeom.cpp). Building, removing, moving
    // and enabling take the manager's mutex. An object gets one geometry per triangle-list subset
    // of its shape's mesh when it is both a shape and a collider; its collider attributes keep the
    // identifiers. Creating again replaces the object's set.
    void CreateObjectStaticGeom(Object* object);
    void RemoveObjectStaticGeom(Object* object);
    void UpdateObjectStaticGeomData(Object* object);
    // Places the geometry at its object's global translation and rotation; nothing for an unknown
    // identifier.
    void UpdateStaticGeomTransform(unsigned long id);
    void EnableStaticGeom(unsigned long id, bool enable);
    // A chunk's geometry, built from its height map when the terrain's flags carry
    // kTerrainFlagStaticGeom and the map has at least 2 samples a side.
    void CreateTerrainStaticGeom(u32 chunk);
    void RemoveTerrainStaticGeom(u32 chunk);
    // Every chunk's geometry built again (with a world, a space and a terrain).
    void ODERebuildSceneStaticGeom();
    // Forgets the object table (its records are the objects' to remove) and destroys every terrain
    // geometry.
    void ODEClearSceneStaticGeom();
    const ObjectStaticGeomTable& GetObjectStaticGeoms() const { return oObjectStaticGeoms; }
    const TerrainStaticGeomTable& GetTerrainStaticGeoms() const { return oTerrainStaticGeoms; }
    static constexpr u32 kTerrainFlagStaticGeom = 0x20;

    // Ray queries against the static geometry (SceneDynamicsManagerRays.cpp), under the mutex; bodies
    // take no part. The closest hit along the segment among object geometries (enabled colliders
    // only), among those whose subset's material has the requested collision surface ID, or among
    // terrain chunks. At equal distances the smaller identifier or chunk index wins. A segment of
    // length 1e-6 or less, or with a coordinate that is not a finite number, writes nothing; a
    // miss sets only hitDistance, to the segment's length.
    bool LaunchRayOnObjectStaticGeom(const Ray3& ray, Object*& hitObject, Vector3& hitPosition, Vector3& hitNormal,
                                     float& hitDistance, u8& hitSurfaceID);
    bool LaunchRayOnObjectStaticGeomWithSurfaceID(const Ray3& ray, Object*& hitObject, Vector3& hitPosition,
                                                  Vector3& hitNormal, float& hitDistance, u8 requestedID);
    bool LaunchRayOnTerrainStaticGeom(const Ray3& ray, u32& hitChunk, Vector3& hitPosition, Vector3& hitNormal,
                                      float& hitDistance, u8& hitSurfaceID);
    // Whether any enabled object geometry meets the segment, with that contact's normal: the first
    // found, not the closest. Has a ray of its own and takes the mutex, so any thread may ask. The
    // Locked form is for a caller that already holds the mutex around many queries.
    bool LaunchRayOnObjectStaticGeomFast(const Vector3& origin, const Vector3& direction, float length,
                                         Vector3& hitNormal);
    bool LaunchRayOnObjectStaticGeomFastLocked(const Vector3& origin, const Vector3& direction, float length,
                                               Vector3& hitNormal);

    dxWorld* GetODEWorld() const { return pWorld; }
    dxSpace* GetODESpace() const { return pSpace; }
    dxGeom* GetODERay() const { return pRay; }
    // Held around each step's collision detection and world step; whoever reads or changes the
    // world's geometry from another thread holds it too.
    Thread::Mutex& GetMutex() { return oMutex; }
    const ControllerList& GetActiveControllers() const { return aActiveControllers; }
    const ControllerList& GetBodyBuildControllers() const { return aBodyBuildControllers; }
    const ControllerList& GetJointBuildControllers() const { return aJointBuildControllers; }

private:
    void DestroyWorld();
    void RunSteps();
    // Under the mutex.
    ODEStaticGeom* FindObjectStaticGeom(unsigned long id) const;
    void DestroyStaticGeom(ODEStaticGeom* record);
    void RemoveTerrainStaticGeomLocked(u32 chunk);
    void RemoveAllTerrainStaticGeomLocked();
    void CreateObjectStaticGeomLocked(Object* object);
    void RemoveObjectStaticGeomLocked(Object* object);
    void CreateTerrainStaticGeomLocked(u32 chunk);
    // Makes the record's trimesh from its arrays; false (nothing made) when ODE cannot.
    bool BuildStaticGeom(ODEStaticGeom* record);
    template <typename Table, typename Key>
    bool LaunchClosestRay(const Ray3& ray, const Table& table, int filter, u8 requestedID, Key& hitKey,
                          Vector3& hitPosition, Vector3& hitNormal, float& hitDistance, u32& hitSubset);

    // The world of the manager running a frame, for the near callback; null outside it.
    static dxWorld* pODECurrentWorld;
    static dxSpace* pODECurrentSpace;
    static dxJointGroup* pODECurrentJointGroup;

    Scene* pScene;
    float fTimeAccumulator;
    float fFixedTimeStep;
    u32 iIterationsPerStep;
    Vector3 oGravity;
    ControllerList aActiveControllers;
    ControllerList aBodyBuildControllers;
    ControllerList aJointBuildControllers;
    dxWorld* pWorld;
    dxSpace* pSpace;
    dxJointGroup* pContactGroup;
    dxGeom* pRay;
    dxGeom* pFastRay;
    ObjectStaticGeomTable oObjectStaticGeoms;
    TerrainStaticGeomTable oTerrainStaticGeoms;
    Thread::Mutex oMutex;
};

}  // namespace EngineCore
}  // namespace Velmora

// A running particle emitter: it plays a particle system at a place of a scene object and owns its
// particles in two lists, the front one that is drawn and the back one that the simulation works
// on, handed over between frames. Its frame step, play state, bounding box and object-file record.
#pragma once

#include <atomic>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleFieldForce.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXParticleField;
class GFXParticleSystem;
class Scene;
class SceneDynamicsManager;
class Terrain;
class Transform;

class GFXParticleSystemInstance : public GFXRenderable {
public:
    enum StateFlags : u16 {
        kStateFrozen = 0x1,
        kStateEmissionStopped = 0x2,
        kStateRestartPending = 0x4,
        kStateUpdating = 0x8,
        kStateUpdateFinished = 0x10,
        kStateBurstDone = 0x20,
        kStateIdle = 0x40,
        kStateFrontRefreshed = 0x80,
        kStateStarted = 0x100
    };
    enum OptionFlags : u16 { kOptionKillBox = 0x2, kOptionCustomForce = 0x4 };

    // Capacity cap of every emitter and its default per-emitter cap.
    static constexpr u16 kMaxCountLimit = 8192;
    // The most steps a negative start delay pre-runs on the first frame.
    static constexpr u32 kMaxPreRunSteps = 10000;

    // Game options: 0 stops every emitter; the capacity cap of every emitter (at most 8192); 0
    // keeps every particle's angle.
    static u8 bParticlesEnabled;
    static u16 iParticlesMaxCountLimit;
    static u8 bRotationsEnabled;
    // The game's frame counter, which spreads the updates of unseen emitters over four frames.
    static u32 iFrameIndex;
    // The low-rate slot the next emitter gets (0 to 3, in turn).
    static u8 iNextLowUpdateRateModulo;

    GFXParticleSystemInstance();
    // Waits for an update in progress, frees the lists, releases the system and every field.
    ~GFXParticleSystemInstance() override;

    // Keeps one reference on the system; a system that does not start on its own stops the emitter.
    // A change waits for an update in progress, which reads the system.
    void SetParticleSystem(GFXParticleSystem* system);
    GFXParticleSystem* GetParticleSystem() const { return pParticleSystem; }
    // The owning object's transform (not owned); null places the emitter in world space.
    void SetTransform(Transform* transform) { pTransform = transform; }

    // One frame of time step: (re)makes the lists and restarts when needed, hands the previous
    // update's particles to the front list, and simulates the pending time. Forced steps run at
    // once whatever the idling, emission stop and reduced rate. Whether the front list holds
    // particles; true for an idle emitter skipping the frame, false while particles are disabled,
    // the emitter is frozen or has no system.
    bool RunOneFrame(float timeStep, bool force, const Scene* scene);
    // Restarts the emitter: no particles, elapsed time 0, burst and pre-run to come.
    void Reinit(const Scene* scene);
    // Starts again after Pause, or from the beginning after Stop.
    void Play();
    // Stops emitting; living particles go on moving and dying.
    void Pause();
    // Clears every particle and freezes the emitter until Play.
    void Stop();
    void SetOpacity(float opacity);
    float GetOpacity() const { return fOpacity; }

    // The force fields acting on the particles, one reference held on each. While an update runs
    // the active list is the updater's: additions and removals wait in two pending lists until the
    // frame step flushes them before the next update. Adding a present field changes nothing.
    void AddField(GFXParticleField* field);
    void RemoveField(GFXParticleField* field);
    void FlushPendingFields();
    // Flushes, then releases every field.
    void RemoveAllFields();
    u32 GetFieldCount() const { return aFields.GetCount(); }
    GFXParticleField* GetFieldAt(u32 index) const { return aFields[index]; }
    u32 GetFieldToAddCount() const { return aFieldsToAdd.GetCount(); }
    u32 GetFieldToRemoveCount() const { return aFieldsToRemove.GetCount(); }

    // The simulation of the back list: emits and moves by one step of time, with the settings, the
    // owner's placement and the fields' forces as they were when the frame step handed the update
    // over. The updater thread or the emitter's own frame step calls it; it ends by marking the
    // update finished.
    void UpdateParticles(float timeStep, bool force);
    // Ends a handed-over update that will not run: the next frame step finds it finished, with the
    // particles as they were.
    void AbandonUpdate() { SetState(kStateUpdateFinished); }
    // Emits the burst of a restart and what the steady rate owes for the time so far.
    void CreateSomeParticles(float timeStep);
    // Appends one new particle to the back list; the caller makes sure there is room.
    void CreateOneParticle();
    // Keeps the world-space box around the front list; smoothing sets how fast it shrinks.
    void UpdateBoundingBox(float smoothing);

    // The record inside the object file: version, system name, position and orientation. Load is
    // true only when the named system is found.
    bool Load(File& file);
    bool Save(File& file) const;
    // The system (type 14 or every type), then what the system refers to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const;

    // The script package's settings.
    void SetGenerationRateFactor(float factor);
    void SetUniformScale(float scale);
    void SetLifeTimeFactor(float factor);
    // Kept as factor x 8, the fastest start speed at system speed 1.
    void SetInitialSpeedFactor(float factor);
    void SetInitialCountFactor(float factor);
    void SetMaxCountLimit(u16 limit) { iMaxCountLimit = limit; }
    void SetKillBox(const Box& box) { oKillBox = box; }
    void SetCustomForce(const Vector3& force) { vCustomForce = force; }
    void SetUseKillBox(bool on) { SetOption(kOptionKillBox, on); }
    void SetUseCustomForce(bool on) { SetOption(kOptionCustomForce, on); }
    void SetPosition(const Vector3& position) { vPosition = position; }
    void SetOrientation(const Quaternion& orientation) { qOrientation = orientation; }

    u16 GetStateFlags() const { return iStateFlags.load(std::memory_order_acquire); }
    bool HasState(u16 bits) const { return (GetStateFlags() & bits) != 0; }
    u16 GetOptionFlags() const { return iOptionFlags; }
    const GFXParticle* GetParticles() const { return pFrontList; }
    u16 GetParticleCount() const { return iFrontCount; }
    const GFXParticle* GetBackParticles() const { return pBackList; }
    u16 GetBackParticleCount() const { return iBackCount; }
    u16 GetCapacity() const { return iCapacity; }
    // The capacity the lists are made for: the smallest of the game's cap, this emitter's and the
    // system's.
    u16 GetEffectiveCapacity() const;
    float GetElapsedTime() const { return fElapsed; }
    float GetEmissionStart() const { return fEmissionStart; }
    float GetEmissionAccumulator() const { return fEmissionAccumulator; }
    float GetPendingTime() const { return fPendingTime; }
    const Vector3& GetPosition() const { return vPosition; }
    const Quaternion& GetOrientation() const { return qOrientation; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    const Box& GetKillBox() const { return oKillBox; }
    const Vector3& GetCustomForce() const { return vCustomForce; }
    u16 GetMaxCountLimit() const { return iMaxCountLimit; }
    u8 GetLowRateSlot() const { return iLowRateSlot; }
    float GetGenerationRateFactor() const { return fGenerationRateFactor; }
    float GetUniformScale() const { return fUniformScale; }
    float GetLifeTimeFactor() const { return fLifeTimeFactor; }
    float GetInitialSpeedFactor() const { return fInitialSpeedFactor; }
    float GetInitialCountFactor() const { return fInitialCountFactor; }

private:
    void SetState(u16 bits) { iStateFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void ClearState(u16 bits) { iStateFlags.fetch_and(static_cast<u16>(~bits), std::memory_order_acq_rel); }
    void SetOption(u16 bits, bool on) { iOptionFlags = on ? (iOptionFlags | bits) : (iOptionFlags & ~bits); }
    // Both lists in one block of 2 x capacity records; capacity 0 makes none. False when out of
    // memory (capacity 0).
    bool CreateParticleList(u16 capacity);
    // Waits for an update in progress, then frees the lists.
    void DestroyParticleList();
    // An update was handed over and has not finished yet.
    bool IsUpdateRunning() const;
    // Polls every millisecond while an update runs on another thread.
    void WaitForUpdate() const;
    void Restart();
    // The back list's particles become the front list.
    void PublishBackList(float smoothing);
    // Runs the pre-run steps of a negative start delay.
    void PreRun(const Scene* scene);
    // Copies what the update reads that the main thread goes on writing: the elapsed time, the
    // script settings, the owner's placement, the scene's ambient colour and the active fields'
    // forces.
    void CaptureUpdateInputs(const Scene* scene);
    // Whether the particles live in the object's space.
    bool IsInObjectSpace() const;
    // The collider test of one step: a ray along the particle's displacement against the scene's
    // static collision geometry, in world space also for particles kept in the object's space. On a
    // hit the velocity keeps only its part along the surface; true when the particle dies of it.
    // The caller holds the dynamics mutex.
    bool CollideWithColliders(GFXParticle& particle, float timeStep) const;
    // The terrain test of one particle: below the ground it dies (destroy on collision) or is put
    // back on the ground, sliding along it. True when it dies.
    bool CollideWithTerrain(GFXParticle& particle) const;

    std::atomic<u16> iStateFlags;
    u16 iOptionFlags;
    // One reference held.
    GFXParticleSystem* pParticleSystem;
    GFXParticle* pFrontList;
    u16 iCapacity;
    u16 iFrontCount;
    // Seconds owed to the steady emission.
    float fEmissionAccumulator;
    // Elapsed time at which steady emission begins.
    float fEmissionStart;
    // Seconds since the last restart.
    float fElapsed;
    // In the object's space.
    Vector3 vPosition;
    Quaternion qOrientation;
    float fGenerationRateFactor;
    float fUniformScale;
    float fLifeTimeFactor;
    // Factor x 8.
    float fInitialSpeedFactor;
    float fInitialCountFactor;
    float fOpacity;
    // Unseen emitters update when the frame index mod 4 is this slot.
    u8 iLowRateSlot;
    u16 iMaxCountLimit;
    Transform* pTransform;
    // World space.
    Box oBoundingBox;
    Box oKillBox;
    Vector3 vCustomForce;
    GFXParticle* pBackList;
    u16 iBackCount;
    // Frame time not simulated yet.
    float fPendingTime;
    // Active fields, and the changes made while an update ran; the first two hold one reference
    // on each of their fields.
    Array<GFXParticleField*, Memory::kCategoryParticles> aFields;
    Array<GFXParticleField*, Memory::kCategoryParticles> aFieldsToAdd;
    Array<GFXParticleField*, Memory::kCategoryParticles> aFieldsToRemove;
    // What the update in progress reads, copied at its hand-over: scripts, the game's options and
    // the owner's movement change the originals while the update runs.
    struct UpdateInputs {
        float fElapsed;
        float fGenerationRateFactor;
        float fLifeTimeFactor;
        float fInitialSpeedFactor;
        float fInitialCountFactor;
        float fSizeScale;
        u16 iOptionFlags;
        bool bRotationsEnabled;
        // New particles are born at the emitter's place and turned by its orientation, then taken
        // to world space by the owner's transform when they do not live in the object's space:
        // positions by an affine map (origin and the images of the three axes), velocities by the
        // rotation and shear alone.
        bool bToWorld;
        Vector3 vPosition;
        Quaternion qOrientation;
        Vector3 vWorldOrigin;
        Vector3 aWorldAxes[3];
        Vector3 aVelocityAxes[3];
        Box oKillBox;
        Vector3 vCustomForce;
        // The scene's ambient colour, when the system modulates its colours by it.
        bool bModulateByAmbient;
        GFXColor oAmbientColor;
        // The scene's dynamics world when particles collide with colliders, else null. Object-space
        // particles reach world space through the owner's placement: points by the origin and the
        // axes above, normals come back through the rotation's axes.
        SceneDynamicsManager* pColliderDynamics;
        // The scene's terrain when particles collide with it, else null. Queried without a lock:
        // whatever changes the terrain's box or geometry first waits for this update to finish.
        const Terrain* pTerrain;
        bool bObjectSpace;
        bool bDestroyOnCollision;
        Vector3 aRotationAxes[3];
    };
    UpdateInputs oUpdate;
    Array<GFXParticleFieldForce, Memory::kCategoryParticles> aUpdateForces;
};

}  // namespace EngineCore
}  // namespace Velmora

// Particle emitter: its lists, play state, frame step with the hand-over of the back list, its
// bounding box and its record.
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleField.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGFXParticleSystemInstanceSourcePath =
    "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance";
constexpr u8 kRecordVersion = 1;
// Used both to hand out slots in the constructor and to test the frame index in RunOneFrame, so
// each slot matches one frame in every four.
constexpr u32 kLowRateSlotCount = 4;
// Emitters unseen this long update on one frame in four.
constexpr float kLowRateDelay = 0.5f;
constexpr u32 kMaxBoxSamples = 16;
constexpr float kBoxMargin = 1.44f;

// The test is written as !(x > low) rather than x <= low so that a NaN, which fails every
// comparison, comes out as low instead of passing through. ClampValue(1.5, 0, 1) gives 1.
float ClampValue(float x, float low, float high) { return !(x > low) ? low : (x > high ? high : x); }
float AtLeast(float x, float low) { return !(x > low) ? low : x; }
}  // namespace

u8 GFXParticleSystemInstance::bParticlesEnabled = 1;
u16 GFXParticleSystemInstance::iParticlesMaxCountLimit = GFXParticleSystemInstance::kMaxCountLimit;
u8 GFXParticleSystemInstance::bRotationsEnabled = 1;
u32 GFXParticleSystemInstance::iFrameIndex = 0;
u8 GFXParticleSystemInstance::iNextLowUpdateRateModulo = 0;

GFXParticleSystemInstance::GFXParticleSystemInstance()
    : iStateFlags(0),
      iOptionFlags(0),
      pParticleSystem(nullptr),
      pFrontList(nullptr),
      iCapacity(0),
      iFrontCount(0),
      fEmissionAccumulator(0.0f),
      fEmissionStart(0.0f),
      fElapsed(0.0f),
      vPosition(0.0f, 0.0f, 0.0f),
      fGenerationRateFactor(1.0f),
      fUniformScale(1.0f),
      fLifeTimeFactor(1.0f),
      fInitialSpeedFactor(8.0f),
      fInitialCountFactor(1.0f),
      fOpacity(1.0f),
      iLowRateSlot(iNextLowUpdateRateModulo),
      iMaxCountLimit(kMaxCountLimit),
      pTransform(nullptr),
      oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      oKillBox(Vector3(-9999.0f, -9999.0f, -9999.0f), Vector3(9999.0f, 9999.0f, 9999.0f)),
      vCustomForce(0.0f, 0.0f, 0.0f),
      pBackList(nullptr),
      iBackCount(0),
      fPendingTime(0.0f),
      oUpdate() {
    // The initialiser list has already taken the current slot, so this only moves the counter on
    // for the next emitter. Five emitters made in a row from 0 get slots 0, 1, 2, 3 and 0, which
    // spreads their reduced-rate updates over different frames.
    iNextLowUpdateRateModulo = static_cast<u8>((iNextLowUpdateRateModulo + 1) % kLowRateSlotCount);
}

GFXParticleSystemInstance::~GFXParticleSystemInstance() {
    // Goes first because it waits for a running update, which still reads the particle system and
    // the lists. After it the update flags are clear, so the wait inside RemoveAllFields returns
    // at once.
    DestroyParticleList();
    if (pParticleSystem) pParticleSystem->Release();
    RemoveAllFields();
}

void GFXParticleSystemInstance::SetParticleSystem(GFXParticleSystem* system) {
    // Setting the same system again changes neither its reference count nor the play state.
    if (system == pParticleSystem) return;
    WaitForUpdate();
    if (pParticleSystem) pParticleSystem->Release();
    pParticleSystem = system;
    // Null is accepted and detaches the system; the next RunOneFrame with particles enabled then
    // frees the lists.
    if (!pParticleSystem) return;
    pParticleSystem->AddRef();
    if (!pParticleSystem->HasFlag(GFXParticleSystem::kFlagAutoStart)) Stop();
}

// Two flags describe an update. Updating alone means it is still working on the back list;
// Updating with UpdateFinished means its result waits to be published; neither means no update is
// outstanding. The acquire load in GetStateFlags pairs with the release in SetState, so whoever
// sees the finished bit also sees the particles written before it.
bool GFXParticleSystemInstance::IsUpdateRunning() const {
    const u16 state = GetStateFlags();
    return (state & kStateUpdating) != 0 && (state & kStateUpdateFinished) == 0;
}

void GFXParticleSystemInstance::WaitForUpdate() const {
    while (IsUpdateRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The pending lists outlive the update that filled them: they wait for the next frame step even
// when the update finishes first, so both operations look there whether an update runs or not.
void GFXParticleSystemInstance::AddField(GFXParticleField* field) {
    if (!field) return;
    // Still active: a removal asked while an update ran is simply forgotten.
    const u32 pending = aFieldsToRemove.Find(field);
    if (pending != kInvalidIndex) {
        aFieldsToRemove.RemoveAt(pending);
        return;
    }
    if (IsUpdateRunning()) {
        // The reference is taken only once the pending list has really stored the pointer, so a
        // failed Add leaves the count unchanged. A field that is already active may be queued here
        // too; FlushPendingFields gives the extra reference back.
        if (aFieldsToAdd.Find(field) == kInvalidIndex && aFieldsToAdd.Add(field) != kInvalidIndex) field->AddRef();
        return;
    }
    // The pending list is checked as well because it can still hold this field after the update
    // has finished and before the next flush. Without that test the field would be queued and
    // active at once, with two references.
    if (aFields.Find(field) != kInvalidIndex || aFieldsToAdd.Find(field) != kInvalidIndex) return;
    if (aFields.Add(field) != kInvalidIndex) field->AddRef();
}

void GFXParticleSystemInstance::RemoveField(GFXParticleField* field) {
    if (!field) return;
    // Never attached: an addition asked while an update ran is dropped with its reference.
    const u32 pending = aFieldsToAdd.Find(field);
    if (pending != kInvalidIndex) {
        aFieldsToAdd.RemoveAt(pending);
        field->Release();
        return;
    }
    if (IsUpdateRunning()) {
        // No reference is taken for a queued removal: the one held by the active list keeps the
        // field alive until the flush releases it.
        if (aFieldsToRemove.Find(field) == kInvalidIndex) aFieldsToRemove.Add(field);
        return;
    }
    const u32 index = aFields.Find(field);
    if (index == kInvalidIndex) return;
    aFields.RemoveAt(index);
    field->Release();
}

// Moves the queued changes into the active list. A field is not in both queues at once, since
// AddField cancels a queued removal and RemoveField cancels a queued addition, so the order of the
// two loops does not alter the result.
void GFXParticleSystemInstance::FlushPendingFields() {
    for (GFXParticleField* field : aFieldsToAdd) {
        // On success the queue's reference simply passes to the active list. It is released when
        // the field was already active or when the list could not grow.
        if (aFields.Find(field) != kInvalidIndex || aFields.Add(field) == kInvalidIndex) field->Release();
    }
    aFieldsToAdd.RemoveAll(false);
    for (GFXParticleField* field : aFieldsToRemove) {
        const u32 index = aFields.Find(field);
        // A removal may have been queued for a field that was not active; there is no reference to
        // give back then.
        if (index == kInvalidIndex) continue;
        aFields.RemoveAt(index);
        field->Release();
    }
    aFieldsToRemove.RemoveAll(false);
}

void GFXParticleSystemInstance::RemoveAllFields() {
    WaitForUpdate();
    // Empties both queues first, so that the active list alone holds the references released by
    // the loop below.
    FlushPendingFields();
    for (GFXParticleField* field : aFields) field->Release();
    aFields.RemoveAll(true);
    aFieldsToAdd.FreeExtra();
    aFieldsToRemove.FreeExtra();
}

bool GFXParticleSystemInstance::IsInObjectSpace() const {
    return pTransform && pParticleSystem && pParticleSystem->HasFlag(GFXParticleSystem::kFlagUseObjectTransform);
}

// Takes the snapshot that UpdateParticles works from. It has to run after FlushPendingFields, so
// that new fields count, and before the update is handed over, because from then on the updater
// may be reading oUpdate and aUpdateForces.
void GFXParticleSystemInstance::CaptureUpdateInputs(const Scene* scene) {
    const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
    UpdateInputs& u = oUpdate;
    u.fElapsed = fElapsed;
    u.fGenerationRateFactor = fGenerationRateFactor;
    u.fLifeTimeFactor = fLifeTimeFactor;
    u.fInitialSpeedFactor = fInitialSpeedFactor;
    u.fInitialCountFactor = fInitialCountFactor;
    u.fSizeScale = s.fScale * fUniformScale;
    u.iOptionFlags = iOptionFlags;
    u.bRotationsEnabled = bRotationsEnabled != 0;
    u.vPosition = vPosition;
    u.qOrientation = qOrientation;
    u.oKillBox = oKillBox;
    u.vCustomForce = vCustomForce;
    u.bModulateByAmbient = scene && (s.iFlags & GFXParticleSystem::kFlagModulateColorBySceneAmbient);
    if (u.bModulateByAmbient) u.oAmbientColor = scene->oAmbientColor;
    // At most one of bToWorld and bObjectSpace is true: both need a transform, and the system's
    // flag picks between them. Without a transform both are false and the axes below keep their
    // old values, so they must not be read.
    u.bToWorld = pTransform && !(s.iFlags & GFXParticleSystem::kFlagUseObjectTransform);
    u.bObjectSpace = IsInObjectSpace();
    u.bDestroyOnCollision = (s.iFlags & GFXParticleSystem::kFlagDestroyParticleOnCollision) != 0;
    // The dynamics manager is handed on only when the scene holds at least one collider object;
    // otherwise the pointer is null and the update has no collider test to make.
    u.pColliderDynamics = scene && (s.iFlags & GFXParticleSystem::kFlagCollisionsWithColliders) &&
                                  scene->ContainsObjectsOfType(Object::kTypeCollider)
                              ? scene->GetDynamicsManager()
                              : nullptr;
    u.pTerrain = scene && (s.iFlags & GFXParticleSystem::kFlagCollisionsWithTerrain) ? scene->GetTerrain() : nullptr;
    if (u.bToWorld || u.bObjectSpace) {
        u.vWorldOrigin = Vector3(0.0f, 0.0f, 0.0f);
        pTransform->LocalToGlobal(u.vWorldOrigin, true, true, true, true);
        // Sends each unit axis through the transform three times, always without translation: with
        // rotation, scale and shear for positions, without scale for velocities, and with rotation
        // alone for normals. A point p then maps to vWorldOrigin + p.x * axis 0 + p.y * axis 1 +
        // p.z * axis 2, with no need to touch the transform during the update.
        for (u32 axis = 0; axis < 3; ++axis) {
            Vector3 unit(0.0f, 0.0f, 0.0f);
            unit[axis] = 1.0f;
            u.aWorldAxes[axis] = unit;
            pTransform->LocalToGlobal(u.aWorldAxes[axis], false, true, true, true);
            u.aVelocityAxes[axis] = unit;
            pTransform->LocalToGlobal(u.aVelocityAxes[axis], false, true, false, true);
            u.aRotationAxes[axis] = unit;
            pTransform->LocalToGlobal(u.aRotationAxes[axis], false, true, false, false);
        }
    }
    aUpdateForces.RemoveAll(false);
    const bool objectSpace = IsInObjectSpace();
    for (const GFXParticleField* field : aFields) {
        const u32 index = aUpdateForces.AddEmpty(1, false);
        // When memory runs out the update goes ahead with the forces captured so far.
        if (index == kInvalidIndex) return;
        aUpdateForces[index].Capture(*field, objectSpace);
    }
}

bool GFXParticleSystemInstance::CreateParticleList(u16 capacity) {
    // Capacity 0 counts as success but leaves pFrontList null, so RunOneFrame comes back through
    // its list-making branch on each frame and reports no particles.
    if (capacity == 0) return true;
    const u32 size = 2u * capacity * static_cast<u32>(sizeof(GFXParticle));
    void* block =
        Memory::OptimizedMalloc(size, Memory::kCategoryParticles, kGFXParticleSystemInstanceSourcePath, __LINE__);
    if (!block) return false;
    pFrontList = static_cast<GFXParticle*>(block);
    // The back list is the second half of the same block. With a capacity of 100, records 0 to 99
    // are the front list and 100 to 199 the back list, and only pFrontList may be passed to the
    // free call.
    pBackList = pFrontList + capacity;
    iCapacity = capacity;
    return true;
}

void GFXParticleSystemInstance::DestroyParticleList() {
    WaitForUpdate();
    // The size is worked out again from iCapacity and must equal the one allocated, so iCapacity
    // may be reset only after this call.
    if (pFrontList) Memory::OptimizedFree(pFrontList, 2u * iCapacity * static_cast<u32>(sizeof(GFXParticle)));
    pFrontList = pBackList = nullptr;
    iCapacity = iFrontCount = iBackCount = 0;
    // Drops a finished but unpublished update too; otherwise the next frame step would try to
    // publish from a list that is gone.
    ClearState(kStateUpdating | kStateUpdateFinished);
}

u16 GFXParticleSystemInstance::GetEffectiveCapacity() const {
    u16 capacity = iParticlesMaxCountLimit < iMaxCountLimit ? iParticlesMaxCountLimit : iMaxCountLimit;
    if (pParticleSystem && pParticleSystem->GetSettings().iMaxCount < capacity)
        capacity = pParticleSystem->GetSettings().iMaxCount;
    return capacity;
}

void GFXParticleSystemInstance::Restart() {
    // The running update writes the back list and its count, which are reset below, so it has to
    // end first.
    WaitForUpdate();
    fEmissionAccumulator = 0.0f;
    fElapsed = 0.0f;
    if (pParticleSystem) {
        const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
        fEmissionStart = s.fGenerationInitialDelay;
        // Without a burst or a delay, emitters of one system started together spread their first
        // particles over a second.
        if (s.iInitiallyAlive / 255.0f + std::fabs(s.fGenerationInitialDelay) <= 0.0f) fEmissionStart += Math::Rand();
    } else {
        fEmissionStart = Math::Rand();
    }
    iFrontCount = iBackCount = 0;
    fPendingTime = 0.0f;
    // Clearing Started makes the next frame step pre-run a negative delay again, and clearing
    // BurstDone allows a new burst. Frozen and EmissionStopped are left alone, so a restart does
    // not undo Pause.
    ClearState(kStateRestartPending | kStateBurstDone | kStateStarted);
}

void GFXParticleSystemInstance::Reinit(const Scene*) { Restart(); }

// Leaves RestartPending as it is. After Stop that flag is still set, so the next frame step begins
// from scratch; after Pause it is not, and the living particles carry on.
void GFXParticleSystemInstance::Play() { ClearState(kStateFrozen | kStateEmissionStopped); }

void GFXParticleSystemInstance::Pause() {
    // The update in progress emits with the accumulator.
    WaitForUpdate();
    SetState(kStateEmissionStopped);
    fEmissionAccumulator = 0.0f;
}

// Does not wait for a running update: it changes flags and the front count but leaves the back
// list alone. The result of that update is not shown, because RunOneFrame returns early while
// frozen and, after Play, Restart empties the back list before anything is published.
void GFXParticleSystemInstance::Stop() {
    ClearState(kStateBurstDone | kStateStarted);
    SetState(kStateFrozen | kStateEmissionStopped | kStateRestartPending);
    iFrontCount = 0;
}

void GFXParticleSystemInstance::SetOpacity(float opacity) { fOpacity = ClampValue(opacity, 0.0f, 1.0f); }

void GFXParticleSystemInstance::SetGenerationRateFactor(float factor) {
    fGenerationRateFactor = ClampValue(factor, 0.0f, 1.0f);
}

void GFXParticleSystemInstance::SetUniformScale(float scale) { fUniformScale = AtLeast(scale, 0.0f); }

void GFXParticleSystemInstance::SetLifeTimeFactor(float factor) { fLifeTimeFactor = AtLeast(factor, 0.0001f); }

void GFXParticleSystemInstance::SetInitialSpeedFactor(float factor) {
    // The stored value includes the factor of 8, as does the constructor's default, so a script
    // factor of 0.5 is kept as 4 and GetInitialSpeedFactor returns 4.
    fInitialSpeedFactor = AtLeast(factor, 0.0f) * 8.0f;
}

void GFXParticleSystemInstance::SetInitialCountFactor(float factor) { fInitialCountFactor = AtLeast(factor, 0.0f); }

void GFXParticleSystemInstance::PublishBackList(float smoothing) {
    // Copies rather than swaps the pointers, so pFrontList stays the start of the block that
    // DestroyParticleList frees.
    if (iBackCount != 0) std::memcpy(pFrontList, pBackList, iBackCount * sizeof(GFXParticle));
    iFrontCount = iBackCount;
    // Must follow the new front count, which the box is measured from.
    UpdateBoundingBox(smoothing);
    ClearState(kStateUpdating | kStateUpdateFinished);
    SetState(kStateFrontRefreshed);
}

void GFXParticleSystemInstance::PreRun(const Scene* scene) {
    const float delay = pParticleSystem->GetSettings().fGenerationInitialDelay;
    // Written so that a NaN delay also returns here, before it can reach the conversion to a step
    // count.
    if (!(delay < 0.0f)) return;
    const float step = -delay < 0.1f ? -delay : 0.1f;
    // A delay of minus a million seconds would be ten million steps in one frame.
    const float wanted = -delay / step;
    // The comparison is made in floating point, before the cast, because a huge value would not
    // fit in u32. The fraction is cut off: a delay of -0.25 gives steps of 0.1 and a quotient of
    // 2.5, so 2 steps run. A delay of -0.05 runs as one step of 0.05.
    const u32 steps = wanted < static_cast<float>(kMaxPreRunSteps) ? static_cast<u32>(wanted) : kMaxPreRunSteps;
    for (u32 i = 0; i < steps; ++i) RunOneFrame(step, true, scene);
}

bool GFXParticleSystemInstance::RunOneFrame(float timeStep, bool force, const Scene* scene) {
    if (!bParticlesEnabled) return false;
    // Checked before anything that reads the system's settings or flags, PreRun and
    // CaptureUpdateInputs included.
    if (!pParticleSystem) {
        DestroyParticleList();
        return false;
    }
    if (HasState(kStateFrozen)) return false;

    const u16 capacity = GetEffectiveCapacity();
    // Any change of the effective capacity, for example a lowered game-wide cap, throws away the
    // living particles and restarts the emitter. This frame simulates nothing. If the allocation
    // failed, pFrontList is still null and the next frame tries again.
    if (iCapacity != capacity || !pFrontList) {
        DestroyParticleList();
        CreateParticleList(capacity);
        Restart();
        return iFrontCount != 0;
    }
    if (HasState(kStateRestartPending)) {
        Restart();
        return iFrontCount != 0;
    }
    ClearState(kStateFrontRefreshed);

    if (!HasState(kStateStarted)) {
        // Set before PreRun because PreRun calls RunOneFrame again; with the flag still clear,
        // each of those calls would start another pre-run.
        SetState(kStateStarted);
        PreRun(scene);
    }
    // Both bits are needed: Updating alone means the back list is still being written. Smoothing 1
    // makes the box jump straight to the new particles when nothing was drawn before, instead of
    // creeping over from its old place.
    if ((GetStateFlags() & (kStateUpdating | kStateUpdateFinished)) == (kStateUpdating | kStateUpdateFinished))
        PublishBackList(iFrontCount == 0 ? 1.0f : timeStep);

    if (pParticleSystem->HasFlag(GFXParticleSystem::kFlagAutoIdle)) {
        if (GetLastRenderingTimeDelta() > pParticleSystem->GetSystemAutoIdleVisibilityDelay())
            SetState(kStateIdle);
        else
            ClearState(kStateIdle);
        // Returns before the time is added below, so an idle emitter stands still and does not
        // catch up on the skipped frames when it is seen again.
        if (HasState(kStateIdle) && !force) return true;
    }

    fPendingTime += timeStep;
    fElapsed += timeStep;
    // The update is still running, or finished after the test above, in which case it is published
    // next frame. The step has already been added to the pending time and goes into the next
    // update.
    if (HasState(kStateUpdating)) return iFrontCount != 0;

    // Skipped frames lose no time. An emitter with slot 2 runs on frames 2, 6 and 10, each time
    // with the steps gathered since its last update.
    if (!force && GetLastRenderingTimeDelta() >= kLowRateDelay && iFrameIndex % kLowRateSlotCount != iLowRateSlot)
        return iFrontCount != 0;
    FlushPendingFields();
    if (!force) {
        // Nothing is alive and nothing will be emitted, so the gathered time is dropped. Kept, it
        // would be simulated in one large step once Play allows emission again.
        if (HasState(kStateEmissionStopped) && iFrontCount == 0) {
            fPendingTime = 0.0f;
            fElapsed = 0.0f;
            return false;
        }
    }

    // The update starts from the particles on display and works on this copy, so the front list
    // can still be read while the back list changes.
    if (iFrontCount != 0) std::memcpy(pBackList, pFrontList, iFrontCount * sizeof(GFXParticle));
    iBackCount = iFrontCount;
    CaptureUpdateInputs(scene);
    // Set after the copy and the snapshot and before the hand-over, so that the updater's finished
    // bit cannot arrive ahead of it.
    SetState(kStateUpdating);
    // A forced step must be complete on return: PreRun calls them in a row, and a step that met an
    // update still running would only add to the pending time.
    const bool synchronous = force || pParticleSystem->HasFlag(GFXParticleSystem::kFlagSynchronousUpdate |
                                                               GFXParticleSystem::kFlagCollisionsWithColliders);
    if (!synchronous) {
        // From here until the update is finished the back list is the updater's. A failed
        // hand-over keeps the time pending for a later frame.
        GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater();
        if (updater && updater->PushParticleSystem(this, fPendingTime))
            fPendingTime = 0.0f;
        else
            ClearState(kStateUpdating);
        return iFrontCount != 0;
    }
    // Passes the whole pending time, which may cover several frames, while the box smoothing below
    // uses this frame's step alone.
    UpdateParticles(fPendingTime, force);
    fPendingTime = 0.0f;
    PublishBackList(timeStep);
    return iFrontCount != 0;
}

void GFXParticleSystemInstance::UpdateBoundingBox(float smoothing) {
    const bool objectSpace = IsInObjectSpace();
    // With no particles the box shrinks at once to a point at the emitter's own position, taken to
    // world space when there is a transform.
    if (iFrontCount == 0 || !pParticleSystem) {
        Vector3 origin = vPosition;
        if (pTransform) pTransform->LocalToGlobal(origin, true, true, true, true);
        oBoundingBox = Box(origin, origin);
        return;
    }
    const auto place = [&](Vector3 p) {
        if (objectSpace) pTransform->LocalToGlobal(p, true, true, true, true);
        return p;
    };
    const Vector3 first = place(pFrontList[0].vPosition);
    Box box(first, first);
    const u32 samples = iFrontCount < kMaxBoxSamples ? iFrontCount : kMaxBoxSamples;
    const float span = static_cast<float>(iFrontCount) - 2.0f;
    const s32 last = static_cast<s32>(iFrontCount) - 1;
    // Measures the first particle plus at most 16 random draws, so the cost does not grow with the
    // particle count. Draws may repeat. With 10 particles span is 8, and a draw of 0.5 picks index
    // 5.
    for (u32 i = 0; i < samples; ++i) {
        s32 index = 1;
        if (std::fabs(span) >= 1e-6f) index = 1 + static_cast<s32>(span * Math::Rand());
        // A single particle, or a draw of exactly 1, stays among the live ones.
        index = index < 0 ? 0 : (index > last ? last : index);
        box.Extend(place(pFrontList[index].vPosition));
    }

    const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
    float largest = s.aSizes[0];
    for (const float size : s.aSizes) largest = size > largest ? size : largest;
    // The particle positions are centres, so the box is widened by the largest entry of the size
    // table, scaled by the system and by the emitter.
    const float margin = s.fScale * kBoxMargin * fUniformScale * largest;
    for (u32 axis = 0; axis < 3; ++axis) {
        const float newMin = box.min[axis] - margin, newMax = box.max[axis] + margin;
        float& oldMin = oBoundingBox.min[axis];
        float& oldMax = oBoundingBox.max[axis];
        // The box grows at once but shrinks by a fraction, so a bound missed by this frame's
        // random draws fades instead of vanishing. From an old minimum of -10 to a new one of -6
        // with smoothing 0.1 it moves to -9.6; a new minimum of -12 is taken directly.
        oldMin = newMin > oldMin ? oldMin + (newMin - oldMin) * smoothing : newMin;
        oldMax = newMax < oldMax ? oldMax + (newMax - oldMax) * smoothing : newMax;
    }
}

bool GFXParticleSystemInstance::Load(File& file) {
    if (!file.BeginReadSection()) return false;
    u8 version = 0;
    String name;
    file >> version >> name;
    bool found = false;
    if (!name.IsEmpty()) {
        Resource* system = ResourceFactory::GetPackResource(Resource::kTypeParticleSystem, name);
        if (system) {
            SetParticleSystem(static_cast<GFXParticleSystem*>(system));
            // SetParticleSystem took its own reference, so the one that came with the lookup is
            // given back.
            system->Release();
            found = true;
        }
    }
    // Read whether or not the system was found, so the emitter gets its placement even when Load
    // returns false. The order must match the one Save writes.
    file >> vPosition >> qOrientation;
    file.EndReadSection();
    return found;
}

bool GFXParticleSystemInstance::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    // Without a system an empty name is written, which Load skips looking up and reports as not
    // found.
    file << kRecordVersion << (pParticleSystem ? pParticleSystem->GetName() : String()) << vPosition << qOrientation;
    file.EndWriteSection();
    return true;
}

bool GFXParticleSystemInstance::SearchReferencedResources(Resource::Type type, ResourceRefList& list,
                                                          bool modifiedOnly) const {
    if (!pParticleSystem) return false;
    bool added = false;
    if (type == Resource::kTypeParticleSystem || type == Resource::kTypeAll)
        added = pParticleSystem->AddReferenceTo(list, modifiedOnly);
    // Sets added only on success, so a reference to the system itself, counted above, is not lost
    // when the system adds nothing further.
    if (pParticleSystem->SearchReferencedResources(type, list, modifiedOnly, false)) added = true;
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora

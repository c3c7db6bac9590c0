// ObjectSfxAttributes: particle emitters, polygon trails, force fields with their setters, their
// world placement, the frame steps and the record section.
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"

#include <new>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kObjectSfxAttributesSourcePath = "EngineCore/HighLevel/Object/ObjectSfxAttributes";
// Lower bound for a turbulence field's frequency, which keeps zero and negative values out of the
// field.
const float kMinTurbulenceFrequency = 0.000001f;

// Takes raw storage from the particle memory category and constructs the field in place, so a
// field is given up through Release and not with delete. Returns null when the allocation fails,
// which AppendField accepts.
template <typename T, typename... Args>
T* NewField(Args... args) {
    void* block =
        Memory::OptimizedMalloc(sizeof(T), Memory::kCategoryParticles, kObjectSfxAttributesSourcePath, __LINE__);
    return block ? new (block) T(args...) : nullptr;
}

typedef Array<GFXParticleSystemInstance*, 0> EmitterList;

// The index of the appended field, which then acts on every present emitter; -1 (the field
// released) when there is none or no room.
template <typename T>
s32 AppendField(Array<T*, 0>& list, T* field, const EmitterList& emitters) {
    // The field argument comes straight from NewField, so a failed allocation arrives here as null
    // and is reported like a full list.
    if (!field) return -1;
    const u32 index = list.Add(field);
    if (index == kInvalidIndex) {
        field->Release();
        return -1;
    }
    // The emitters are told only after the list has accepted the field, so the failure path above
    // has nothing to detach.
    for (GFXParticleSystemInstance* emitter : emitters) emitter->AddField(field);
    return static_cast<s32>(index);
}

// Detaches the field from the emitters before releasing it, so that none of them is left pointing
// at a released field. Later fields move down a place: after removing index 1, the former index 2
// is 1, and indices kept by callers must be adjusted.
template <typename T>
void RemoveFieldAt(Array<T*, 0>& list, u32 index, const EmitterList& emitters) {
    if (index >= list.GetCount()) return;
    T* field = list[index];
    for (GFXParticleSystemInstance* emitter : emitters) emitter->RemoveField(field);
    field->Release();
    list.RemoveAt(index);
}

template <typename T>
void RemoveAllFields(Array<T*, 0>& list, const EmitterList& emitters) {
    // Going from the end keeps the remaining indices valid and shifts nothing. The test happens
    // before the decrement, so an empty list never enters the loop and the unsigned index does not
    // wrap inside it.
    for (u32 i = list.GetCount(); i-- > 0;) RemoveFieldAt(list, i, emitters);
    list.FreeExtra();
}

// The null result for an index out of range is what turns the field setters below into silent
// no-ops.
template <typename T>
T* FieldAt(const Array<T*, 0>& list, u32 index) {
    return index < list.GetCount() ? list[index] : nullptr;
}

float ClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// The fields go first, while the emitters still exist, because removing a field calls RemoveField
// on each emitter in the list. Destroying the emitters earlier would leave the fields with no list
// to detach from.
ObjectSfxAttributes::~ObjectSfxAttributes() {
    RemoveAllParticleAttractorFields();
    RemoveAllParticleVortexFields();
    RemoveAllParticleTurbulenceFields();
    DestroyAllParticleEmitters();
    DestroyAllPolygonTrails();
}

// Hands over the address of the object's own transform, not a copy, so the instance must not
// outlive the object while bound. A block without an object leaves the instance unbound.
template <typename Instance>
void ObjectSfxAttributes::BindToObject(Instance* instance) {
    if (GetObject()) instance->SetTransform(&GetObject()->GetTransform());
}

// The block owns the emitter and the returned pointer is only borrowed; it becomes invalid once
// the emitter is destroyed here. If the list cannot grow, the finished emitter is freed again and
// null is returned, so nothing is left half registered.
GFXParticleSystemInstance* ObjectSfxAttributes::CreateParticleEmitter(GFXParticleSystem* system) {
    GFXParticleSystemInstance* emitter = nullptr;
    if (!Alloc(emitter, true, kObjectSfxAttributesSourcePath, __LINE__, Memory::kCategoryParticles)) return nullptr;
    emitter->SetParticleSystem(system);
    BindToObject(emitter);
    if (aParticleEmitters.Add(emitter) == kInvalidIndex) {
        Free(emitter);
        return nullptr;
    }
    return emitter;
}

void ObjectSfxAttributes::DestroyParticleEmitterAt(u32 index) {
    if (index >= aParticleEmitters.GetCount()) return;
    GFXParticleSystemInstance* emitter = aParticleEmitters[index];
    // Leaves the list before it is freed, so the list never holds a pointer to a destroyed
    // emitter.
    aParticleEmitters.RemoveAt(index);
    Free(emitter);
}

void ObjectSfxAttributes::DestroyAllParticleEmitters() {
    for (u32 i = aParticleEmitters.GetCount(); i-- > 0;) DestroyParticleEmitterAt(i);
    aParticleEmitters.FreeExtra();
}

// Follows the same steps as CreateParticleEmitter, with the memory charged to the trail category:
// allocate, assign the trail, bind to the object, then register or free. The block keeps ownership
// of the returned instance.
GFXPolygonTrailInstance* ObjectSfxAttributes::CreatePolygonTrail(GFXPolygonTrail* trail) {
    GFXPolygonTrailInstance* instance = nullptr;
    if (!Alloc(instance, true, kObjectSfxAttributesSourcePath, __LINE__, Memory::kCategoryTrails)) return nullptr;
    instance->SetPolygonTrail(trail);
    BindToObject(instance);
    if (aPolygonTrails.Add(instance) == kInvalidIndex) {
        Free(instance);
        return nullptr;
    }
    return instance;
}

void ObjectSfxAttributes::DestroyPolygonTrailAt(u32 index) {
    if (index >= aPolygonTrails.GetCount()) return;
    GFXPolygonTrailInstance* instance = aPolygonTrails[index];
    aPolygonTrails.RemoveAt(index);
    Free(instance);
}

void ObjectSfxAttributes::DestroyAllPolygonTrails() {
    while (aPolygonTrails.GetCount() != 0) DestroyPolygonTrailAt(0);
    // Removing the entries does not by itself give back the list's spare storage, so it is
    // released separately.
    aPolygonTrails.FreeExtra();
}

// The result is the index the attractor setters expect, or -1 on failure. Each field kind has its
// own list and numbering, so index 0 can name an attractor, a vortex and a turbulence field at
// once.
s32 ObjectSfxAttributes::AddParticleAttractorField(u8 shapeType) {
    return AppendField(aAttractorFields, NewField<GFXParticleAttractorField>(shapeType), aParticleEmitters);
}

s32 ObjectSfxAttributes::AddParticleVortexField() {
    return AppendField(aVortexFields, NewField<GFXParticleVortexField>(), aParticleEmitters);
}

s32 ObjectSfxAttributes::AddParticleTurbulenceField() {
    return AppendField(aTurbulenceFields, NewField<GFXParticleTurbulenceField>(), aParticleEmitters);
}

void ObjectSfxAttributes::RemoveParticleAttractorField(u32 index) {
    RemoveFieldAt(aAttractorFields, index, aParticleEmitters);
}
void ObjectSfxAttributes::RemoveParticleVortexField(u32 index) {
    RemoveFieldAt(aVortexFields, index, aParticleEmitters);
}
void ObjectSfxAttributes::RemoveParticleTurbulenceField(u32 index) {
    RemoveFieldAt(aTurbulenceFields, index, aParticleEmitters);
}
void ObjectSfxAttributes::RemoveAllParticleAttractorFields() { RemoveAllFields(aAttractorFields, aParticleEmitters); }
void ObjectSfxAttributes::RemoveAllParticleVortexFields() { RemoveAllFields(aVortexFields, aParticleEmitters); }
void ObjectSfxAttributes::RemoveAllParticleTurbulenceFields() { RemoveAllFields(aTurbulenceFields, aParticleEmitters); }

void ObjectSfxAttributes::SetParticleAttractorFieldShapeType(u32 index, u8 shapeType) {
    if (GFXParticleAttractorField* field = FieldAt(aAttractorFields, index)) field->iShapeType = shapeType;
}

void ObjectSfxAttributes::SetParticleAttractorFieldStrength(u32 index, float strength) {
    if (GFXParticleAttractorField* field = FieldAt(aAttractorFields, index)) field->fStrength = strength;
}

// Only the field index is checked; vector must be a valid slot of aLocalVectors. The world copy
// follows at the next PlaceFieldsInWorld, and only for slots below the field's iVectorCount.
void ObjectSfxAttributes::SetAttractorVector(u32 index, u32 vector, const Vector3& v) {
    if (GFXParticleAttractorField* field = FieldAt(aAttractorFields, index)) field->aLocalVectors[vector] = v;
}

void ObjectSfxAttributes::SetParticleVortexFieldLocalPosition(u32 index, const Vector3& position) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->vLocalPosition = position;
}

// The axis is stored as given, in the object's local space and without normalising;
// PlaceFieldsInWorld derives the world axis from it each frame.
void ObjectSfxAttributes::SetParticleVortexFieldLocalDirection(u32 index, const Vector3& direction) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->vLocalAxis = direction;
}

void ObjectSfxAttributes::SetParticleVortexFieldStrength(u32 index, float strength) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fStrength = strength;
}

void ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeed(u32 index, float speed) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fOrbitalSpeed = speed;
}

// Damping is limited to 0..1, so 1.5 is stored as 1 and -0.2 as 0; the speed itself has no limit.
void ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeedDamping(u32 index, float damping) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fOrbitalSpeedDamping = ClampUnit(damping);
}

void ObjectSfxAttributes::SetParticleVortexFieldRadialPull(u32 index, float pull) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fRadialPull = pull;
}

void ObjectSfxAttributes::SetParticleVortexFieldRadialPullDamping(u32 index, float damping) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fRadialPullDamping = ClampUnit(damping);
}

void ObjectSfxAttributes::SetParticleVortexFieldAxialDrop(u32 index, float drop) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fAxialDrop = drop;
}

void ObjectSfxAttributes::SetParticleVortexFieldAxialDropDamping(u32 index, float damping) {
    if (GFXParticleVortexField* field = FieldAt(aVortexFields, index)) field->fAxialDropDamping = ClampUnit(damping);
}

void ObjectSfxAttributes::SetParticleTurbulenceFieldLocalPosition(u32 index, const Vector3& position) {
    if (GFXParticleTurbulenceField* field = FieldAt(aTurbulenceFields, index)) field->vLocalPosition = position;
}

void ObjectSfxAttributes::SetParticleTurbulenceFieldStrength(u32 index, float strength) {
    if (GFXParticleTurbulenceField* field = FieldAt(aTurbulenceFields, index)) field->fStrength = strength;
}

void ObjectSfxAttributes::SetParticleTurbulenceFieldFrequency(u32 index, float frequency) {
    GFXParticleTurbulenceField* field = FieldAt(aTurbulenceFields, index);
    // A frequency of 0 or below is stored as 0.000001, while larger values pass unchanged.
    if (field) field->fFrequency = frequency < kMinTurbulenceFrequency ? kMinTurbulenceFrequency : frequency;
}

// Scales the step by the scene's particle time factor, so particles can run slower or faster than
// the rest: 0.02 with a factor of 0.5 gives 0.01. Without an object or a scene the step is used as
// it is.
float ObjectSfxAttributes::GetParticlesTimeStep(float timeStep) const {
    const Scene* scene = GetObject() ? GetObject()->GetScene() : nullptr;
    return scene ? timeStep * scene->fParticlesTimeFactor : timeStep;
}

// Trails have a factor of their own, so slowing particles does not slow trails.
float ObjectSfxAttributes::GetTrailsTimeStep(float timeStep) const {
    const Scene* scene = GetObject() ? GetObject()->GetScene() : nullptr;
    return scene ? timeStep * scene->fTrailsTimeFactor : timeStep;
}

// Save uses the result both as the stored count and as its loop limit, so the two agree. With 300
// instances it returns 255, where a plain cast to one byte would give 300 - 256 = 44.
u8 ObjectSfxAttributes::GetRecordCount(u32 count, const char* what) {
    if (count <= kMaxRecordedInstances) return static_cast<u8>(count);
    // The record's count is one byte: the first 255 are kept rather than letting the count wrap.
    Log::WarningF(Log::kCategoryLoadSave, "Object has %u %s: only the first %u are saved", count, what,
                  kMaxRecordedInstances);
    return static_cast<u8>(kMaxRecordedInstances);
}

void ObjectSfxAttributes::LoadParticleEmitters(File& file) {
    u8 count = 0;
    file >> count;
    for (u32 i = 0; i < count; ++i) {
        GFXParticleSystemInstance* emitter = nullptr;
        if (!Alloc(emitter, true, kObjectSfxAttributesSourcePath, __LINE__, Memory::kCategoryParticles)) {
            // Its record is passed over as one whose system cannot be found.
            file.BeginReadSection();
            // Opening and closing the section without reading its contents leaves the file at the
            // next record, so the emitters after it still load.
            file.EndReadSection();
            continue;
        }
        // An emitter is listed only after its load succeeded; a failure of either step frees it
        // and goes on with the next record. The list can therefore end up shorter than the stored
        // count.
        if (!emitter->Load(file) || aParticleEmitters.Add(emitter) == kInvalidIndex) {
            Free(emitter);
            continue;
        }
        // Binding comes last, so only emitters that stay in the list receive the object's
        // transform.
        BindToObject(emitter);
    }
}

// Reads trails by the same rules as LoadParticleEmitters: a one-byte count, then one record per
// trail, with a failed one dropped and the rest kept.
void ObjectSfxAttributes::LoadPolygonTrails(File& file) {
    u8 count = 0;
    file >> count;
    for (u32 i = 0; i < count; ++i) {
        GFXPolygonTrailInstance* trail = nullptr;
        if (!Alloc(trail, true, kObjectSfxAttributesSourcePath, __LINE__, Memory::kCategoryTrails)) {
            // Its record is passed over as one whose trail cannot be found.
            file.BeginReadSection();
            file.EndReadSection();
            continue;
        }
        if (!trail->Load(file) || aPolygonTrails.Add(trail) == kInvalidIndex) {
            Free(trail);
            continue;
        }
        BindToObject(trail);
    }
}

// Appends to the emitters and trails already present and does not clear them. Individual records
// that fail are dropped without changing the result; only a section that cannot be opened gives
// false.
bool ObjectSfxAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    LoadParticleEmitters(file);
    // Records before version 25 end after the emitters, so reading a trail count from them would
    // run past their data.
    if (version >= 25) LoadPolygonTrails(file);
    file.EndReadSection();
    return true;
}

// Emitters must come before trails, as Load reads them in that order. The force fields are not
// written, so they have to be added again after a load.
bool ObjectSfxAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    const u8 emitters = GetRecordCount(aParticleEmitters.GetCount(), "particle emitters");
    file << emitters;
    for (u32 i = 0; i < emitters; ++i) aParticleEmitters[i]->Save(file);
    const u8 trails = GetRecordCount(aPolygonTrails.GetCount(), "polygon trails");
    file << trails;
    for (u32 i = 0; i < trails; ++i) aPolygonTrails[i]->Save(file);
    file.EndWriteSection();
    return true;
}

bool ObjectSfxAttributes::Copy(const Object* source) {
    DestroyAllParticleEmitters();
    DestroyAllPolygonTrails();
    const ObjectSfxAttributes* other =
        source ? static_cast<const ObjectSfxAttributes*>(source->GetAttributes(Object::kTypeSfx)) : nullptr;
    if (!other || other == this) return true;
    for (const GFXParticleSystemInstance* from : other->aParticleEmitters) {
        // Going through CreateParticleEmitter binds the new emitter to this object's transform
        // instead of the source's. Only the system, position and orientation are carried over, not
        // the particles currently alive.
        GFXParticleSystemInstance* emitter = CreateParticleEmitter(from->GetParticleSystem());
        // An emitter that cannot be created is left out and the copy continues; the method still
        // returns true.
        if (!emitter) continue;
        emitter->SetPosition(from->GetPosition());
        emitter->SetOrientation(from->GetOrientation());
    }
    for (const GFXPolygonTrailInstance* from : other->aPolygonTrails) {
        GFXPolygonTrailInstance* trail = CreatePolygonTrail(from->GetPolygonTrail());
        if (!trail) continue;
        trail->SetAnchor0(from->GetAnchor0());
        trail->SetAnchor1(from->GetAnchor1());
    }
    return true;
}

bool ObjectSfxAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                                    bool) {
    bool added = false;
    for (const GFXParticleSystemInstance* emitter : aParticleEmitters) {
        // The call stands first in the condition because it also fills the list; each emitter has
        // to be asked even after one has already added something.
        if (emitter->SearchReferencedResources(type, list, modifiedOnly)) added = true;
    }
    for (const GFXPolygonTrailInstance* trail : aPolygonTrails) {
        if (trail->SearchReferencedResources(type, list, modifiedOnly)) added = true;
    }
    return added;
}

// Refreshes the fields' world vectors from their local ones, which stay the source. The block must
// be attached to an object.
void ObjectSfxAttributes::PlaceFieldsInWorld() {
    const Transform& transform = GetObject()->GetTransform();
    for (GFXParticleAttractorField* field : aAttractorFields) {
        // Limits iVectorCount to kMaxVectorCount, so a larger count in the field cannot carry the
        // loop beyond that many vectors.
        const u32 count = field->iVectorCount < GFXParticleAttractorField::kMaxVectorCount
                              ? field->iVectorCount
                              : GFXParticleAttractorField::kMaxVectorCount;
        for (u32 i = 0; i < count; ++i) {
            // LocalToGlobal changes its argument in place, so each frame starts again from the
            // local value; transforming the previous world value would add up the object's motion
            // frame after frame.
            field->aWorldVectors[i] = field->aLocalVectors[i];
            transform.LocalToGlobal(field->aWorldVectors[i], true, true, true, false);
        }
    }
    for (GFXParticleVortexField* field : aVortexFields) {
        field->vWorldPosition = field->vLocalPosition;
        transform.LocalToGlobal(field->vWorldPosition, true, true, true, false);
        field->vWorldAxis = field->vLocalAxis;
        // The axis is a direction, not a point, so the first argument is false here where the
        // positions pass true.
        transform.LocalToGlobal(field->vWorldAxis, false, true, true, false);
    }
    for (GFXParticleTurbulenceField* field : aTurbulenceFields) {
        field->vWorldPosition = field->vLocalPosition;
        transform.LocalToGlobal(field->vWorldPosition, true, true, true, false);
    }
}

// Runs one frame for an attached block: fields are placed first, so emitters meet them at the
// object's current position, then emitters and trails advance on their own time steps. iFrameFlag
// ends as 1 if at least one instance reported true from its step, otherwise 0.
void ObjectSfxAttributes::OnObjectRunOneFrame(float timeStep) {
    iFrameFlag = 0;
    PlaceFieldsInWorld();
    Object* object = GetObject();
    if (aParticleEmitters.GetCount() != 0) {
        const float step = GetParticlesTimeStep(timeStep);
        for (GFXParticleSystemInstance* emitter : aParticleEmitters) {
            if (!emitter->RunOneFrame(step, false, object->GetScene())) continue;
            iFrameFlag = 1;
            // For an emitter, a true result alone does not invalidate the object's box; the
            // kStateFrontRefreshed state is needed as well. Trails below invalidate it whenever
            // their step returns true.
            if (emitter->HasState(GFXParticleSystemInstance::kStateFrontRefreshed))
                object->InvalidateBoundingVolumesInternal(true, false);
        }
    }
    if (aPolygonTrails.GetCount() != 0) {
        const float step = GetTrailsTimeStep(timeStep);
        for (GFXPolygonTrailInstance* trail : aPolygonTrails) {
            if (!trail->RunOneFrame(step)) continue;
            object->InvalidateBoundingVolumesInternal(true, false);
            iFrameFlag = 1;
        }
    }
}

// The scene may be null here, when the block has no object or the object has no scene, and is
// passed on to the emitters as such. Clearing iFrameFlag drops the result of the last frame.
void ObjectSfxAttributes::OnObjectReinit() {
    const Scene* scene = GetObject() ? GetObject()->GetScene() : nullptr;
    for (GFXParticleSystemInstance* emitter : aParticleEmitters) emitter->Reinit(scene);
    for (GFXPolygonTrailInstance* trail : aPolygonTrails) trail->Reinit();
    iFrameFlag = 0;
}

// Encloses the emitter positions and trail anchors in world space, plus the boxes of live
// particles and segments. False, with box untouched, means there are neither emitters nor trails.
bool ObjectSfxAttributes::ComputeBoundingBox(Box& box) {
    bool first = true;
    for (const GFXParticleSystemInstance* emitter : aParticleEmitters) {
        Vector3 place = emitter->GetPosition();
        if (GetObject()) GetObject()->GetTransform().LocalToGlobal(place, true, true, true, true);
        // The position counts even without particles, so a single idle emitter at (1, 2, 3) gives
        // a box whose two corners are both that point.
        if (first)
            box = Box(place, place);
        else
            box.Extend(place);
        first = false;
        if (emitter->GetParticleCount() != 0) {
            // The particle box is merged as it stands, with no transform applied, unlike the
            // emitter's local position above.
            box.Extend(emitter->GetBoundingBox().min);
            box.Extend(emitter->GetBoundingBox().max);
        }
    }
    for (const GFXPolygonTrailInstance* trail : aPolygonTrails) {
        // The anchors are taken by value because LocalToGlobal overwrites its argument; the
        // trail's own local anchors stay as they are.
        for (Vector3 anchor : {trail->GetAnchor0(), trail->GetAnchor1()}) {
            if (GetObject()) GetObject()->GetTransform().LocalToGlobal(anchor, true, true, true, true);
            if (first)
                box = Box(anchor, anchor);
            else
                box.Extend(anchor);
            first = false;
        }
        // A trail without segments contributes only its two anchors, and its own box is not
        // consulted.
        if (trail->GetSegmentCount() != 0) {
            box.Extend(trail->GetBoundingBox().min);
            box.Extend(trail->GetBoundingBox().max);
        }
    }
    return !first;
}

}  // namespace EngineCore
}  // namespace Velmora

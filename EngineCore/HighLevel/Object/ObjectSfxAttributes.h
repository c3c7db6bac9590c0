// The sfx attribute block: an object's particle emitters and polygon trails, and the attractor,
// vortex and turbulence force fields that act on its emitters, placed in world space every frame.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVortexField.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleSystem;
class GFXParticleSystemInstance;
class GFXPolygonTrail;
class GFXPolygonTrailInstance;

class ObjectSfxAttributes : public ObjectAttributes {
public:
    // The record keeps at most this many emitters and this many trails.
    static constexpr u32 kMaxRecordedInstances = 255;

    ObjectSfxAttributes() : iFrameFlag(0) {}
    // Removes and releases every field, then destroys the emitters and the trails.
    ~ObjectSfxAttributes() override;

    // Set by a frame step in which an emitter or a trail was alive; effects are drawn only then.
    u8 GetFrameFlag() const { return iFrameFlag; }
    u32 GetParticleEmitterCount() const { return aParticleEmitters.GetCount(); }
    u32 GetPolygonTrailCount() const { return aPolygonTrails.GetCount(); }
    GFXParticleSystemInstance* GetParticleEmitterAt(u32 index) const {
        return index < aParticleEmitters.GetCount() ? aParticleEmitters[index] : nullptr;
    }
    GFXPolygonTrailInstance* GetPolygonTrailAt(u32 index) const {
        return index < aPolygonTrails.GetCount() ? aPolygonTrails[index] : nullptr;
    }

    // A new emitter of the system (memory category "Particles"), bound to the object's transform
    // and appended; null when it cannot be allocated. Present fields do not act on it.
    GFXParticleSystemInstance* CreateParticleEmitter(GFXParticleSystem* system);
    // The others keep their order; an index at or beyond the count does nothing.
    void DestroyParticleEmitterAt(u32 index);
    // Last to first.
    void DestroyAllParticleEmitters();

    // A new trail instance of the trail (memory category "Trails"), bound to the object's
    // transform and appended; null when it cannot be allocated.
    GFXPolygonTrailInstance* CreatePolygonTrail(GFXPolygonTrail* trail);
    // The others keep their order; an index at or beyond the count does nothing.
    void DestroyPolygonTrailAt(u32 index);
    // First to last.
    void DestroyAllPolygonTrails();

    // A new field with its defaults, appended, acting on every present emitter; its index, or -1
    // when it cannot be allocated.
    s32 AddParticleAttractorField(u8 shapeType);
    s32 AddParticleVortexField();
    s32 AddParticleTurbulenceField();
    // The field stops acting on the emitters; removal keeps the order of the others; an index at or
    // beyond the count does nothing.
    void RemoveParticleAttractorField(u32 index);
    void RemoveParticleVortexField(u32 index);
    void RemoveParticleTurbulenceField(u32 index);
    // Last to first.
    void RemoveAllParticleAttractorFields();
    void RemoveAllParticleVortexFields();
    void RemoveAllParticleTurbulenceFields();

    u32 GetParticleAttractorFieldCount() const { return aAttractorFields.GetCount(); }
    u32 GetParticleVortexFieldCount() const { return aVortexFields.GetCount(); }
    u32 GetParticleTurbulenceFieldCount() const { return aTurbulenceFields.GetCount(); }
    const GFXParticleAttractorField* GetParticleAttractorFieldAt(u32 index) const { return aAttractorFields[index]; }
    const GFXParticleVortexField* GetParticleVortexFieldAt(u32 index) const { return aVortexFields[index]; }
    const GFXParticleTurbulenceField* GetParticleTurbulenceFieldAt(u32 index) const { return aTurbulenceFields[index]; }

    // Every setter does nothing for an index at or beyond its kind's count.
    void SetParticleAttractorFieldShapeType(u32 index, u8 shapeType);
    void SetParticleAttractorFieldStrength(u32 index, float strength);
    // The three write the first vector.
    void SetParticleAttractorFieldLocalPointPosition(u32 index, const Vector3& v) { SetAttractorVector(index, 0, v); }
    void SetParticleAttractorFieldLocalLineBound0(u32 index, const Vector3& v) { SetAttractorVector(index, 0, v); }
    void SetParticleAttractorFieldLocalPlanePoint(u32 index, const Vector3& v) { SetAttractorVector(index, 0, v); }
    // The two write the second vector.
    void SetParticleAttractorFieldLocalLineBound1(u32 index, const Vector3& v) { SetAttractorVector(index, 1, v); }
    void SetParticleAttractorFieldLocalPlaneNormal(u32 index, const Vector3& v) { SetAttractorVector(index, 1, v); }

    void SetParticleVortexFieldLocalPosition(u32 index, const Vector3& position);
    // Not normalised.
    void SetParticleVortexFieldLocalDirection(u32 index, const Vector3& direction);
    void SetParticleVortexFieldStrength(u32 index, float strength);
    void SetParticleVortexFieldOrbitalSpeed(u32 index, float speed);
    // The three dampings are clamped to 0..1.
    void SetParticleVortexFieldOrbitalSpeedDamping(u32 index, float damping);
    void SetParticleVortexFieldRadialPull(u32 index, float pull);
    void SetParticleVortexFieldRadialPullDamping(u32 index, float damping);
    void SetParticleVortexFieldAxialDrop(u32 index, float drop);
    void SetParticleVortexFieldAxialDropDamping(u32 index, float damping);

    void SetParticleTurbulenceFieldLocalPosition(u32 index, const Vector3& position);
    void SetParticleTurbulenceFieldStrength(u32 index, float strength);
    // At least 0.000001.
    void SetParticleTurbulenceFieldFrequency(u32 index, float frequency);

    // The frame steps of the emitters and the trails: the time step scaled by the scene's particles
    // or trails frame-time factor, the time step alone outside a scene.
    float GetParticlesTimeStep(float timeStep) const;
    float GetTrailsTimeStep(float timeStep) const;

    // The count the record stores for a list of count instances: at most 255, with a warning when
    // instances are left out.
    static u8 GetRecordCount(u32 count, const char* what);

    // The sfx section of the object record; false when the section cannot be opened or begun.
    // Loading appends an emitter for each record whose particle system is found, and a trail for
    // each record whose trail is found.
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;
    // Replaces the emitters and trails with ones of the source's systems and trails at the same
    // places.
    bool Copy(const Object* source) override;
    // The emitters' particle systems, the trails' descriptions and what those refer to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;

    // Clears the frame flag, places the fields in world space and runs the emitters and trails;
    // the flag is set again while an emitter has live particles or a trail live segments.
    void OnObjectRunOneFrame(float timeStep) override;
    // Restarts every emitter and trail.
    void OnObjectReinit() override;
    // Only emitters and trails give a box: each emitter's place, and its particles' box while it
    // has some; each trail's anchors, and its segments' box while it has some.
    bool ComputeBoundingBox(Box& box) override;

private:
    void SetAttractorVector(u32 index, u32 vector, const Vector3& v);
    void PlaceFieldsInWorld();
    // Read a count and that many records, keeping the instances whose resource is found.
    void LoadParticleEmitters(File& file);
    void LoadPolygonTrails(File& file);
    template <typename Instance>
    void BindToObject(Instance* instance);

    u8 iFrameFlag;
    // Owned; the renderer reads them.
    Array<GFXParticleSystemInstance*, 0> aParticleEmitters;
    // One reference held on each.
    Array<GFXParticleAttractorField*, 0> aAttractorFields;
    Array<GFXParticleVortexField*, 0> aVortexFields;
    Array<GFXParticleTurbulenceField*, 0> aTurbulenceFields;
    // Owned; the renderer reads them.
    Array<GFXPolygonTrailInstance*, 0> aPolygonTrails;
};

}  // namespace EngineCore
}  // namespace Velmora

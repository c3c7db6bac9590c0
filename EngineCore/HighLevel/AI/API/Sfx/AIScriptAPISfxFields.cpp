// The "sfx" package's force field operations: adding, tuning and removing an sfx object's
// attractor, vortex and turbulence fields through its attribute, which attaches them to its
// emitters.
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The field getters of the attribute by kind, so that one lookup serves all three.
const GFXParticleAttractorField* FieldAt(const ObjectSfxAttributes& sfx, u32 index, const GFXParticleAttractorField*) {
    // The unnamed last parameter is never read; its type alone picks the overload. The index is
    // compared with the count before the getter is called, so with 2 fields an index of 2 gives
    // null, as does a script's -1 once it has become 4294967295.
    return index < sfx.GetParticleAttractorFieldCount() ? sfx.GetParticleAttractorFieldAt(index) : nullptr;
}
// Vortex fields are counted and indexed apart from the other kinds, so index 0 can name an
// attractor, a vortex and a turbulence field at the same time.
const GFXParticleVortexField* FieldAt(const ObjectSfxAttributes& sfx, u32 index, const GFXParticleVortexField*) {
    return index < sfx.GetParticleVortexFieldCount() ? sfx.GetParticleVortexFieldAt(index) : nullptr;
}
const GFXParticleTurbulenceField* FieldAt(const ObjectSfxAttributes& sfx, u32 index,
                                          const GFXParticleTurbulenceField*) {
    return index < sfx.GetParticleTurbulenceFieldCount() ? sfx.GetParticleTurbulenceFieldAt(index) : nullptr;
}

// The field of that kind at the index of an sfx object; null otherwise.
template <typename Field>
const Field* FindField(Object* object, u32 index) {
    const ObjectSfxAttributes* sfx = AIScriptAPISfx::GetSfxAttributes(object);
    // The typed null is what chooses among the FieldAt overloads. A bare nullptr would match all
    // three equally and fail to compile. The dereference of sfx happens only after its null test.
    return sfx ? FieldAt(*sfx, index, static_cast<const Field*>(nullptr)) : nullptr;
}

// A parameter of the field of that kind at the index, or nil.
template <typename Field, typename Read>
AIScriptAPISfxNumber ReadField(Object* object, u32 index, Read read) {
    // Field appears in no argument, so it cannot be deduced and each caller has to name it. The
    // flag set to true marks a real value, which lets a script tell a parameter of 0 from a
    // missing field, unlike the emitter getters that return a plain fallback. The braces refuse a
    // narrowing conversion, so a reader of an integer member has to cast it to float itself.
    const Field* field = FindField<Field>(object, index);
    return field ? AIScriptAPISfxNumber{read(*field), true} : AIScriptAPISfxNumber();
}

// Calls the attribute's setter when the index names a field of that kind; the setter applies the
// parameter's rule.
template <typename Field, typename Value>
void WriteField(Object* object, u32 index, void (ObjectSfxAttributes::*setter)(u32, Value), Value value) {
    // The field is found as const and used only as proof that the index is valid; the change
    // itself goes through the attribute, so its rule is not bypassed. The second attribute lookup
    // needs no null test, because FindField has just succeeded on the same object. Value is
    // deduced from both the setter and the argument, so the two types must match exactly.
    if (FindField<Field>(object, index)) (AIScriptAPISfx::GetSfxAttributes(object)->*setter)(index, value);
}

// Calls an attribute operation on an sfx object; nothing otherwise.
template <typename... Arguments>
void OnSfx(Object* object, void (ObjectSfxAttributes::*operation)(Arguments...), Arguments... arguments) {
    // The argument pack is deduced from the operation's signature and from the values, and both
    // must agree, so an index has to be a u32. For the remove-all operations the pack is empty.
    // Unlike WriteField, no field lookup comes first: the attribute receives the index just as the
    // script gave it.
    if (ObjectSfxAttributes* sfx = AIScriptAPISfx::GetSfxAttributes(object)) (sfx->*operation)(arguments...);
}

// Whether an add operation of the attribute made a field.
template <typename Add>
bool Added(Object* object, Add add) {
    ObjectSfxAttributes* sfx = AIScriptAPISfx::GetSfxAttributes(object);
    // The attribute's add operations return a signed number, and a negative one means no field was
    // made. 0 counts as success, so the result must not be tested as a plain truth value. For an
    // object that is not sfx, add is never called and the answer is false.
    return sfx && add(*sfx) >= 0;
}
}  // namespace

bool AIScriptAPISfx::AddParticleAttractorField(Object* object, u32 shapeType) {
    // The shape type is cut to 8 bits before the attribute sees it, so 256 arrives as 0 and 257 as
    // 1. Whether the shape is accepted shows only in the sign of the number the attribute returns.
    return Added(object, [&](ObjectSfxAttributes& sfx) { return sfx.AddParticleAttractorField(u8(shapeType)); });
}
void AIScriptAPISfx::RemoveParticleAttractorField(Object* object, u32 index) {
    OnSfx(object, &ObjectSfxAttributes::RemoveParticleAttractorField, index);
}
// Removes attractors only; vortex and turbulence fields have remove-all operations of their own.
void AIScriptAPISfx::RemoveAllParticleAttractorFields(Object* object) {
    OnSfx(object, &ObjectSfxAttributes::RemoveAllParticleAttractorFields);
}
// Indices from 0 up to this count minus 1 are the ones the attractor getters and setters accept.
// An object that is not sfx gives 0.
u32 AIScriptAPISfx::GetParticleAttractorFieldCount(Object* object) {
    const ObjectSfxAttributes* sfx = GetSfxAttributes(object);
    return sfx ? sfx->GetParticleAttractorFieldCount() : 0;
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleAttractorFieldShapeType(Object* object, u32 index) {
    // The shape type is an integer in the field and is cast to float because script numbers are
    // returned in AIScriptAPISfxNumber. An 8-bit value such as 255 survives that cast exactly.
    return ReadField<GFXParticleAttractorField>(object, index,
                                                [](const GFXParticleAttractorField& f) { return float(f.iShapeType); });
}
void AIScriptAPISfx::SetParticleAttractorFieldStrength(Object* object, u32 index, float strength) {
    // The strength is passed on as given, and the attribute's setter has the last word on what is
    // stored. A caller that needs the effective value should read it back instead of assuming its
    // own number was kept.
    WriteField<GFXParticleAttractorField>(object, index, &ObjectSfxAttributes::SetParticleAttractorFieldStrength,
                                          strength);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleAttractorFieldStrength(Object* object, u32 index) {
    return ReadField<GFXParticleAttractorField>(object, index,
                                                [](const GFXParticleAttractorField& f) { return f.fStrength; });
}
void AIScriptAPISfx::SetParticleAttractorFieldPointPosition(Object* object, u32 index, float x, float y, float z,
                                                            u32 space) {
    // WriteField is not used here because the value first has to be converted with the object's
    // transform. This test must come before the conversion: it rules out a null object, which the
    // next statement dereferences, and a missing attribute, which it calls without another check.
    if (!FindField<GFXParticleAttractorField>(object, index)) return;
    GetSfxAttributes(object)->SetParticleAttractorFieldLocalPointPosition(
        index, ToLocalSpace(*object, Vector3(x, y, z), space, true));
}
AIScriptAPISfxVector AIScriptAPISfx::GetParticleAttractorFieldPointPosition(Object* object, u32 index, u32 space) {
    const GFXParticleAttractorField* field = FindField<GFXParticleAttractorField>(object, index);
    if (!field) return AIScriptAPISfxVector();
    // The field keeps its point in local space as the first of its local vectors, and it is
    // converted on the way out. The script may therefore ask in a different space from the one it
    // used for setting. A global answer follows the object's present transform, so it changes when
    // the object moves even though the field was not touched.
    return {FromLocalSpace(*object, field->aLocalVectors[0], space), true};
}

bool AIScriptAPISfx::AddParticleVortexField(Object* object) {
    // Takes no parameters: a new vortex starts with whatever the attribute gives it, and the
    // script tunes it afterwards through the setters below. Only success is reported, not the new
    // field's index.
    return Added(object, [](ObjectSfxAttributes& sfx) { return sfx.AddParticleVortexField(); });
}
void AIScriptAPISfx::RemoveParticleVortexField(Object* object, u32 index) {
    OnSfx(object, &ObjectSfxAttributes::RemoveParticleVortexField, index);
}
void AIScriptAPISfx::RemoveAllParticleVortexFields(Object* object) {
    OnSfx(object, &ObjectSfxAttributes::RemoveAllParticleVortexFields);
}
void AIScriptAPISfx::SetParticleVortexFieldStrength(Object* object, u32 index, float strength) {
    // Strength, orbital speed, radial pull, axial drop and the three dampings share this path:
    // WriteField checks the index against the vortex count, then calls the one attribute setter
    // named here. Each call changes a single parameter, so their order does not matter on this
    // side.
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldStrength, strength);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldStrength(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fStrength; });
}
void AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeed(Object* object, u32 index, float speed) {
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeed, speed);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeed(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fOrbitalSpeed; });
}
void AIScriptAPISfx::SetParticleVortexFieldOrbitalSpeedDamping(Object* object, u32 index, float damping) {
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldOrbitalSpeedDamping,
                                       damping);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldOrbitalSpeedDamping(Object* object, u32 index) {
    // Reads the damping from the field itself, so it reflects any rule the attribute's setter
    // applied.
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fOrbitalSpeedDamping; });
}
void AIScriptAPISfx::SetParticleVortexFieldRadialPull(Object* object, u32 index, float pull) {
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldRadialPull, pull);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldRadialPull(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fRadialPull; });
}
void AIScriptAPISfx::SetParticleVortexFieldRadialPullDamping(Object* object, u32 index, float damping) {
    // The pull and its damping are separate members with similar setter names and the same
    // signature. The compiler cannot catch a mix-up between them, so keep each setter paired with
    // the getter that reads its member.
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldRadialPullDamping,
                                       damping);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldRadialPullDamping(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fRadialPullDamping; });
}
void AIScriptAPISfx::SetParticleVortexFieldAxialDrop(Object* object, u32 index, float drop) {
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldAxialDrop, drop);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldAxialDrop(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fAxialDrop; });
}
void AIScriptAPISfx::SetParticleVortexFieldAxialDropDamping(Object* object, u32 index, float damping) {
    WriteField<GFXParticleVortexField>(object, index, &ObjectSfxAttributes::SetParticleVortexFieldAxialDropDamping,
                                       damping);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleVortexFieldAxialDropDamping(Object* object, u32 index) {
    return ReadField<GFXParticleVortexField>(object, index,
                                             [](const GFXParticleVortexField& f) { return f.fAxialDropDamping; });
}
void AIScriptAPISfx::SetParticleVortexFieldPosition(Object* object, u32 index, float x, float y, float z, u32 space) {
    // Follows the same order as the attractor's point: find the vortex, leave if there is none,
    // then convert to local space and store. The conversion happens once, at this call, so the
    // stored position stays fixed relative to the object.
    if (!FindField<GFXParticleVortexField>(object, index)) return;
    GetSfxAttributes(object)->SetParticleVortexFieldLocalPosition(index,
                                                                  ToLocalSpace(*object, Vector3(x, y, z), space, true));
}

bool AIScriptAPISfx::AddParticleTurbulenceField(Object* object) {
    // Works like the vortex add: true means the attribute returned 0 or more.
    return Added(object, [](ObjectSfxAttributes& sfx) { return sfx.AddParticleTurbulenceField(); });
}
void AIScriptAPISfx::RemoveParticleTurbulenceField(Object* object, u32 index) {
    OnSfx(object, &ObjectSfxAttributes::RemoveParticleTurbulenceField, index);
}
void AIScriptAPISfx::RemoveAllParticleTurbulenceFields(Object* object) {
    OnSfx(object, &ObjectSfxAttributes::RemoveAllParticleTurbulenceFields);
}
void AIScriptAPISfx::SetParticleTurbulenceFieldStrength(Object* object, u32 index, float strength) {
    // The index is checked against the turbulence count only, so an index taken from another kind
    // of field may name nothing here, and the call then does nothing.
    WriteField<GFXParticleTurbulenceField>(object, index, &ObjectSfxAttributes::SetParticleTurbulenceFieldStrength,
                                           strength);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleTurbulenceFieldStrength(Object* object, u32 index) {
    // A turbulence field with strength 0 still returns a marked value; only a missing field or an
    // object that is not sfx gives nil.
    return ReadField<GFXParticleTurbulenceField>(object, index,
                                                 [](const GFXParticleTurbulenceField& f) { return f.fStrength; });
}
void AIScriptAPISfx::SetParticleTurbulenceFieldFrequency(Object* object, u32 index, float frequency) {
    WriteField<GFXParticleTurbulenceField>(object, index, &ObjectSfxAttributes::SetParticleTurbulenceFieldFrequency,
                                           frequency);
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleTurbulenceFieldFrequency(Object* object, u32 index) {
    return ReadField<GFXParticleTurbulenceField>(object, index,
                                                 [](const GFXParticleTurbulenceField& f) { return f.fFrequency; });
}

}  // namespace EngineCore
}  // namespace Velmora

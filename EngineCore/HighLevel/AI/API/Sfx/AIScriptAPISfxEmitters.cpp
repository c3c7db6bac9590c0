// The "sfx" package's particle emitter operations (lookup, playback, placement, factors, live
// particles, kill box and custom force), and the attribute lookup and space conversions that its
// field and trail operations share.
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Multiplying by this turns script degrees into the radians handed to SetAngles: 180 becomes about
// 3.1415926 and 90 about 1.5707963.
constexpr float kSfxDegreesToRadians = 0.017453292f;
// Half-extent of the box reported when there is no emitter to ask, so it spans -10000 to 10000 on
// each axis. A script cannot tell it from a real kill box with the same corners.
constexpr float kFailedKillBoxBound = 10000.0f;

// Calls act on every emitter of the object, first to last, while the position is below the count.
template <typename Act>
void ForEachEmitter(Object* object, Act act) {
    const ObjectSfxAttributes* sfx = AIScriptAPISfx::GetSfxAttributes(object);
    // The null test sits in the loop condition, so an object without the sfx attribute gives zero
    // passes. The count is read again before each pass instead of being kept from the start.
    for (u32 i = 0; sfx && i < sfx->GetParticleEmitterCount(); ++i) act(*sfx->GetParticleEmitterAt(i));
}

// Runs store on the emitter at the index, when there is one.
template <typename Store>
void Write(Object* object, u32 index, Store store) {
    // When the lookup gives null, store does not run and the caller gets no signal. Otherwise
    // store runs inside this call, which is why the setters below may capture their parameters by
    // reference. An emitter is found only for a non-null object, so a store may also dereference
    // object without testing it again.
    if (GFXParticleSystemInstance* emitter = AIScriptAPISfx::GetParticleEmitter(object, index)) store(*emitter);
}

// Reads the emitter at the index, or gives the fallback.
template <typename T, typename Read>
T ReadOr(Object* object, u32 index, T fallback, Read read) {
    const GFXParticleSystemInstance* emitter = AIScriptAPISfx::GetParticleEmitter(object, index);
    // T is deduced from the fallback alone and the value read is converted to it, so a fallback of
    // 1u gives a u32 and 1.0f a float. The caller gets the fallback silently: a returned 1.0 can
    // mean a real factor of 1 or no emitter at all.
    return emitter ? read(*emitter) : fallback;
}

// The emitter rotation of script angles in degrees: the angle quaternion with w negated.
Quaternion EmitterRotation(float x, float y, float z) {
    Quaternion q;
    q.SetAngles(x * kSfxDegreesToRadians, y * kSfxDegreesToRadians, z * kSfxDegreesToRadians);
    // Flipping w alone gives the negated conjugate: (x, y, z, -w) is -1 times (-x, -y, -z, w). A
    // unit quaternion and its negative describe the same rotation, so the emitter receives the
    // inverse of the rotation the angles describe. Both rotation setters rely on this form, so
    // changing it here changes them together.
    q.w = -q.w;
    return q;
}

// A global rotation through the object's global one; a parent one through the conjugate of the
// object's own rotation, when its transform has one.
Quaternion RotationToLocal(const Object& object, Quaternion q, u32 space) {
    const Transform& transform = object.GetTransform();
    // The parameter q is a copy that GlobalToLocal changes in place. Quaternion products do not
    // commute, so the conjugate has to stay on the right of q. Any other space value, and parent
    // space on a transform without the rotation flag, returns q unchanged, which treats it as
    // already local.
    if (space == kGlobalSpace)
        transform.GlobalToLocal(q);
    else if (space == kParentSpace && (transform.GetFlags() & Transform::kFlagHasRotation))
        q = q * transform.GetRotation().GetConjugate();
    return q;
}
}  // namespace

// The emitter, field and trail operations reach the attribute through this lookup, so its null
// result is what turns them into no-ops or fallbacks. The type is tested as a bit mask, which lets
// an object carry other kinds beside sfx. The test has to precede the cast, because static_cast
// checks nothing at run time.
ObjectSfxAttributes* AIScriptAPISfx::GetSfxAttributes(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeSfx)) return nullptr;
    return static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx));
}

// Changes its own copy of v and returns it. Pass point as true for positions and false for
// directions: the custom force uses false, while emitter, field and trail anchor positions use
// true. A space that is neither global nor parent leaves v as it came, so it counts as local.
Vector3 AIScriptAPISfx::ToLocalSpace(const Object& object, Vector3 v, u32 space, bool point) {
    const Transform& transform = object.GetTransform();
    if (space == kGlobalSpace)
        transform.GlobalToLocal(v, point, true, true, true);
    else if (space == kParentSpace)
        transform.ParentToLocal(v, point, true, true, true);
    return v;
}

// The reverse of ToLocalSpace, with the same treatment of other space values. The flag that
// ToLocalSpace takes from its caller is fixed to true here, so this suits positions and not
// directions such as a force.
Vector3 AIScriptAPISfx::FromLocalSpace(const Object& object, Vector3 v, u32 space) {
    const Transform& transform = object.GetTransform();
    if (space == kGlobalSpace)
        transform.LocalToGlobal(v, true, true, true, true);
    else if (space == kParentSpace)
        transform.LocalToParent(v, true, true, true, true);
    return v;
}

// The index is handed to the attribute without a check against the count. Callers must test the
// result for null, as Write and ReadOr do.
GFXParticleSystemInstance* AIScriptAPISfx::GetParticleEmitter(Object* object, u32 index) {
    const ObjectSfxAttributes* sfx = GetSfxAttributes(object);
    return sfx ? sfx->GetParticleEmitterAt(index) : nullptr;
}

// Gives 0 both for an sfx object with no emitters and for an object that is not sfx, so a script
// loop over the count simply does not run.
u32 AIScriptAPISfx::GetParticleEmitterCount(Object* object) {
    const ObjectSfxAttributes* sfx = GetSfxAttributes(object);
    return sfx ? sfx->GetParticleEmitterCount() : 0;
}

void AIScriptAPISfx::StartParticleEmitterAt(Object* object, u32 index) {
    Write(object, index, [](GFXParticleSystemInstance& emitter) { emitter.Play(); });
}
void AIScriptAPISfx::StartAllParticleEmitters(Object* object) {
    ForEachEmitter(object, [](GFXParticleSystemInstance& emitter) { emitter.Play(); });
}
void AIScriptAPISfx::StopParticleEmitterAt(Object* object, u32 index) {
    Write(object, index, [](GFXParticleSystemInstance& emitter) { emitter.Stop(); });
}
void AIScriptAPISfx::StopAllParticleEmitters(Object* object) {
    ForEachEmitter(object, [](GFXParticleSystemInstance& emitter) { emitter.Stop(); });
}
void AIScriptAPISfx::PauseParticleEmitterAt(Object* object, u32 index) {
    Write(object, index, [](GFXParticleSystemInstance& emitter) { emitter.Pause(); });
}
void AIScriptAPISfx::PauseAllParticleEmitters(Object* object) {
    ForEachEmitter(object, [](GFXParticleSystemInstance& emitter) { emitter.Pause(); });
}

void AIScriptAPISfx::SetParticleEmitterTranslationAt(Object* object, u32 index, float x, float y, float z, u32 space) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) {
        // The conversion uses the object's transform as it is at this call, and the emitter keeps
        // the local result. The same global coordinates give another local position once the
        // object has moved.
        emitter.SetPosition(ToLocalSpace(*object, Vector3(x, y, z), space, true));
    });
}
void AIScriptAPISfx::SetParticleEmitterRotationAt(Object* object, u32 index, float x, float y, float z, u32 space) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) {
        // The angles become a quaternion first, and only then is that quaternion brought into the
        // object's space. Converting the angles themselves would not work, since rotations do not
        // combine by adding angles.
        emitter.SetOrientation(RotationToLocal(*object, EmitterRotation(x, y, z), space));
    });
}
// Takes coordinates that are already local and skips the conversion that
// SetParticleEmitterTranslationAt makes.
void AIScriptAPISfx::SetParticleEmitterPositionAt(Object* object, u32 index, float x, float y, float z) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetPosition(Vector3(x, y, z)); });
}
// The angles are in degrees and go through EmitterRotation like those of
// SetParticleEmitterRotationAt, but are taken as local, with no space conversion.
void AIScriptAPISfx::SetParticleEmitterOrientationAt(Object* object, u32 index, float x, float y, float z) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetOrientation(EmitterRotation(x, y, z)); });
}

void AIScriptAPISfx::SetParticleEmitterUniformScaleAt(Object* object, u32 index, float scale) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetUniformScale(scale); });
}
float AIScriptAPISfx::GetParticleEmitterUniformScaleAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f, [](const GFXParticleSystemInstance& e) { return e.GetUniformScale(); });
}
void AIScriptAPISfx::SetParticleEmitterGenerationRateAt(Object* object, u32 index, float rate) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetGenerationRateFactor(rate); });
}
float AIScriptAPISfx::GetParticleEmitterGenerationRateAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f, [](const GFXParticleSystemInstance& e) { return e.GetGenerationRateFactor(); });
}
void AIScriptAPISfx::SetParticleEmitterLifeTimeFactorAt(Object* object, u32 index, float factor) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetLifeTimeFactor(factor); });
}
float AIScriptAPISfx::GetParticleEmitterLifeTimeFactorAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f, [](const GFXParticleSystemInstance& e) { return e.GetLifeTimeFactor(); });
}
void AIScriptAPISfx::SetParticleEmitterInitialSpeedFactorAt(Object* object, u32 index, float factor) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetInitialSpeedFactor(factor); });
}
float AIScriptAPISfx::GetParticleEmitterInitialSpeedFactorAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f,
                  [](const GFXParticleSystemInstance& e) { return e.GetInitialSpeedFactor() * 0.125f; });
}
void AIScriptAPISfx::SetParticleEmitterInitialCountFactorAt(Object* object, u32 index, float factor) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetInitialCountFactor(factor); });
}
float AIScriptAPISfx::GetParticleEmitterInitialCountFactorAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f, [](const GFXParticleSystemInstance& e) { return e.GetInitialCountFactor(); });
}
void AIScriptAPISfx::SetParticleEmitterMaxCountLimitAt(Object* object, u32 index, u32 limit) {
    // The limit is narrowed to 16 bits, so 65535 is the largest value that arrives intact; 65536
    // becomes 0 and 65537 becomes 1.
    Write(object, index,
          [&](GFXParticleSystemInstance& emitter) { emitter.SetMaxCountLimit(static_cast<u16>(limit)); });
}
u32 AIScriptAPISfx::GetParticleEmitterMaxCountLimitAt(Object* object, u32 index) {
    return ReadOr(object, index, 1u, [](const GFXParticleSystemInstance& e) { return u32(e.GetMaxCountLimit()); });
}
void AIScriptAPISfx::SetParticleEmitterOpacityAt(Object* object, u32 index, float opacity) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetOpacity(opacity); });
}
float AIScriptAPISfx::GetParticleEmitterOpacityAt(Object* object, u32 index) {
    return ReadOr(object, index, 1.0f, [](const GFXParticleSystemInstance& e) { return e.GetOpacity(); });
}

u32 AIScriptAPISfx::GetParticleEmitterAliveParticleCountAt(Object* object, u32 index) {
    return ReadOr(object, index, 0u, [](const GFXParticleSystemInstance& e) { return u32(e.GetParticleCount()); });
}
AIScriptAPISfxVector AIScriptAPISfx::GetParticleEmitterAliveParticlePositionAt(Object* object, u32 index,
                                                                               u32 particle) {
    return ReadOr(object, index, AIScriptAPISfxVector(), [&](const GFXParticleSystemInstance& e) {
        AIScriptAPISfxVector result;
        // Valid particle positions run from 0 to the alive count minus 1: with 5 alive, 4 is the
        // last. Past that the default result is returned, without the true flag that marks a
        // value. The position is given as the particle holds it, with no space conversion.
        if (particle < e.GetParticleCount()) result = {e.GetParticles()[particle].vPosition, true};
        return result;
    });
}
AIScriptAPISfxNumber AIScriptAPISfx::GetParticleEmitterAliveParticleSizeAt(Object* object, u32 index, u32 particle) {
    return ReadOr(object, index, AIScriptAPISfxNumber(), [&](const GFXParticleSystemInstance& e) {
        AIScriptAPISfxNumber result;
        // Uses the same bound as the position lookup. The number is an index into the current
        // particle array, so ask for the count again before a later read.
        if (particle < e.GetParticleCount()) result = {e.GetParticles()[particle].fSize, true};
        return result;
    });
}
String AIScriptAPISfx::GetParticleEmitterNameAt(Object* object, u32 index) {
    return ReadOr(object, index, String(), [](const GFXParticleSystemInstance& e) {
        // The name belongs to the particle system the emitter plays, not to the emitter. An
        // emitter without a system gives a default String, the same result as no emitter.
        return e.GetParticleSystem() ? e.GetParticleSystem()->GetName() : String();
    });
}

void AIScriptAPISfx::SetParticleEmitterKillBoxAt(Object* object, u32 index, float minX, float minY, float minZ,
                                                 float maxX, float maxY, float maxZ) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) {
        // The corners go into the box as given, minimum first, with no reordering if a minimum
        // exceeds its maximum. Turning the box on or off is a separate operation,
        // SetParticleEmitterUseKillBoxAt.
        emitter.SetKillBox(Box(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ)));
    });
}
Box AIScriptAPISfx::GetParticleEmitterKillBoxAt(Object* object, u32 index) {
    const Box failed(Vector3(-kFailedKillBoxBound, -kFailedKillBoxBound, -kFailedKillBoxBound),
                     Vector3(kFailedKillBoxBound, kFailedKillBoxBound, kFailedKillBoxBound));
    return ReadOr(object, index, failed, [](const GFXParticleSystemInstance& e) { return e.GetKillBox(); });
}
void AIScriptAPISfx::SetParticleEmitterUseKillBoxAt(Object* object, u32 index, bool use) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetUseKillBox(use); });
}
bool AIScriptAPISfx::GetParticleEmitterUseKillBoxAt(Object* object, u32 index) {
    return ReadOr(object, index, false, [](const GFXParticleSystemInstance& e) {
        // The option flags share one word, so the bit is masked out and compared with 0 to give a
        // plain bool.
        return (e.GetOptionFlags() & GFXParticleSystemInstance::kOptionKillBox) != 0;
    });
}
void AIScriptAPISfx::SetParticleEmitterUseCustomForce(Object* object, u32 index, bool use) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) { emitter.SetUseCustomForce(use); });
}
bool AIScriptAPISfx::GetParticleEmitterUseCustomForce(Object* object, u32 index) {
    return ReadOr(object, index, false, [](const GFXParticleSystemInstance& e) {
        return (e.GetOptionFlags() & GFXParticleSystemInstance::kOptionCustomForce) != 0;
    });
}
void AIScriptAPISfx::SetParticleEmitterCustomForce(Object* object, u32 index, float x, float y, float z, u32 space) {
    Write(object, index, [&](GFXParticleSystemInstance& emitter) {
        // The force is a direction, hence the false: it must not be treated as a point.
        emitter.SetCustomForce(ToLocalSpace(*object, Vector3(x, y, z), space, false));
    });
}
// Returns the force as the emitter holds it, which is the local form produced by the setter. A
// force set in global space can therefore read back with different numbers when the object is
// rotated.
Vector3 AIScriptAPISfx::GetParticleEmitterCustomForce(Object* object, u32 index) {
    return ReadOr(object, index, Vector3(0.0f, 0.0f, 0.0f),
                  [](const GFXParticleSystemInstance& e) { return e.GetCustomForce(); });
}

}  // namespace EngineCore
}  // namespace Velmora

// Baked vertex colours: one mesh subset of a shape lit by the scene's static lights, written into
// the subset's colour buffer of the shape's mesh instance.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef GFXVertexBuffer VB;
typedef ObjectLightAttributes Light;

// Light flags read by the bake besides the active, dynamic and attenuation bits.
enum BakeLightFlags : u32 {
    kFlagExcludedFromBake = 0x40,
    kFlagScopeParent = 0x08,
    kFlagScopeDescendants = 0x10,
    kFlagIgnoreNormal = 0x100,
    kFlagSquaredFalloff = 0x200,
    kFlagDarken = 0x800
};

// One light that passed the per-object tests, with the values that stay the same for each vertex.
// The pointers are borrowed from the scene and used only during one bake.
struct SelectedLight {
    const Object* pObject;
    const Light* pLight;
    // The direction the light shines along (directional) or its position.
    Vector3 vVector;
    // Kept squared so that Intensity can reject a vertex before taking a square root. It stays 0
    // for directional lights, which do not read it.
    float fSqrReach;
};

// int(value) clamped to 0 to 255; NaN gives 0.
s32 ToByte(float value) {
    if (!(value > 0.0f)) return 0;
    // The upper bound is tested before the cast because converting a float that does not fit the
    // integer type is undefined.
    return value >= 255.0f ? 255 : static_cast<s32>(value);
}

// int(a/255 x b/255 x 255), clamped.
s32 Modulate(u8 a, u8 b) { return ToByte(a / 255.0f * (b / 255.0f) * 255.0f); }

// Climbs from the object to its root and stops at the first hidden one, so a light under a hidden
// parent is not baked.
bool IsShownWithAncestors(const Object* object) {
    for (; object; object = (object->GetFlags() & Object::kFlagHasParent) ? object->GetParent() : nullptr)
        if (!(object->GetFlags() & Object::kFlagVisible)) return false;
    return true;
}

// Scope is measured from the light's parent, not from the light itself. With neither scope bit
// set, any object is in scope. With one or both set, a light without a parent lights nothing,
// since both tests are then false.
bool IsInScope(const Object* lightObject, u32 flags, const Object* lit) {
    const Object* parent = lightObject->GetParent();
    const bool parentItself = parent == lit;
    const bool descendant = parent && parent->IsAncestorOf(lit);
    switch (flags & (kFlagScopeParent | kFlagScopeDescendants)) {
        case kFlagScopeParent:
            return parentItself;
        case kFlagScopeDescendants:
            return descendant;
        case kFlagScopeParent | kFlagScopeDescendants:
            return parentItself || descendant;
        default:
            return true;
    }
}

// Whether a light reaches the bounding sphere, with its squared reach.
bool Reaches(const Light& light, const Vector3& position, const Sphere& sphere, float& sqrReach) {
    const float range = light.GetRange();
    const float distance = (position - sphere.center).GetLength();
    // Without attenuation this is an overlap test of two spheres, squared to match: with range 10
    // and radius 2, the centres must be less than 12 apart.
    if (!(light.GetFlags() & Light::kFlagAttenuation)) {
        sqrReach = range * range;
        return (sphere.radius + range) * (sphere.radius + range) > distance * distance;
    }
    // The lower bounds on the linear factor and the cut-off keep the divisions below from dividing
    // by zero, and a tiny quadratic factor takes the purely linear formula for the same reason.
    const float quadratic = std::fmax(light.GetAttenuationQuadraticFactor(), 0.0f);
    const float linear = std::fmax(light.GetAttenuationLinearFactor(), 0.001f);
    const float cutOff = std::fmax(light.GetAttenuationCutOff(), 0.001f);
    // The distance at which range / (quadratic d^2 + linear d) falls to the cut-off.
    const float reach =
        quadratic < 0.000001f
            ? range / (cutOff * linear)
            : (std::sqrt(linear * linear + 4.0f * quadratic * range / cutOff) - linear) / (2.0f * quadratic);
    // For example, range 10, quadratic 1, linear 3 and cut-off 1 give (sqrt(9 + 40) - 3) / 2 = 2,
    // and indeed 10 / (4 + 6) = 1 at that distance. The squared reach is then 4.
    sqrReach = reach * reach;
    // Compares the reach with the distance to the nearest point of the sphere. If the light is
    // inside the sphere, the right side is negative.
    return reach > distance - sphere.radius;
}

// Runs once per bake, so that the vertex loop sees only lights that can matter to this object. The
// order of the scene's light set is kept, which counts when darkening lights are mixed with
// others.
void SelectLights(const Scene& scene, const Object* lit, u16 lightMask, Array<SelectedLight, 0>& selected) {
    const Scene::ObjectFastAccessCache::ObjectSet& lights =
        scene.GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kLights);
    for (u32 i = 0; i < lights.GetCount(); ++i) {
        const Object* object = lights.GetValueAt(i);
        const Light* light = static_cast<const Light*>(object->GetAttributes(Object::kTypeLight));
        if (!light || !(object->GetType() & Object::kTypeLight) || !IsShownWithAncestors(object)) continue;
        const u32 flags = light->GetFlags();
        // The light must share a mask bit with the instance, be active, and be neither dynamic nor
        // excluded. A colour value under 0x100 has nothing set above its lowest byte and is
        // skipped as well.
        if (!(lightMask & light->GetClipMask()) || !(flags & Light::kFlagActive) ||
            (flags & (Light::kFlagDynamic | kFlagExcludedFromBake)) || light->GetColor().iRGBA < 0x100 ||
            !IsInScope(object, flags, lit))
            continue;
        // The vector starts as the light's world position. A directional light replaces it with a
        // direction and skips the reach test; any other type must reach the object's bounding
        // sphere.
        SelectedLight entry = {object, light, object->GetTransform().ComputeGlobalTranslation(), 0.0f};
        if (light->GetType() == Light::kTypeDirectional)
            entry.vVector = -object->GetTransform().GetZAxis(kGlobalSpace);
        else if (!Reaches(*light, entry.vVector, lit->GetBoundingSphere(), entry.fSqrReach))
            continue;
        // A light that finds no room is left out.
        selected.Add(entry);
    }
}

// The intensity of one light at a vertex; 0 when it gives none.
float Intensity(const SelectedLight& entry, const Vector3& position, const Vector3& normal) {
    const Light& light = *entry.pLight;
    const u32 flags = light.GetFlags();
    if (light.GetType() == Light::kTypeDirectional) {
        // The direction is negated so that a surface facing the light gives a positive value:
        // light shining along (0, -1, 0) on the normal (0, 1, 0) gives 1.
        const float e = (flags & kFlagIgnoreNormal) ? 1.0f : -entry.vVector.Dot(normal);
        return e > 0.001f ? e : 0.0f;
    }
    // SelectLights also lets other light types through, and they add nothing here.
    if (light.GetType() != Light::kTypePoint) return 0.0f;
    const float sqrDistance = (entry.pObject->GetTransform().ComputeGlobalTranslation() - position).GetSqrLength();
    // Besides skipping distant vertices, this protects the falloff without attenuation further
    // down: a range of 0 never gets to the division, and distance / range stays below 1 for a
    // positive range.
    if (entry.fSqrReach <= sqrDistance) return 0.0f;
    const float range = light.GetRange();
    const float distance = std::sqrt(sqrDistance);
    float e = 1.0f;
    if (!(flags & kFlagIgnoreNormal)) {
        e = (entry.vVector - position).GetNormalized().Dot(normal);
        if (!(e > 0.001f)) return 0.0f;
    }
    if (flags & Light::kFlagAttenuation) {
        const float f =
            range /
            ((light.GetAttenuationQuadraticFactor() * distance + light.GetAttenuationLinearFactor()) * distance);
        // Close to the light f can exceed 1: range 10, quadratic 1, linear 3 and distance 1 give
        // 10 / 4 = 2.5. The caller caps the product.
        if (!(f > light.GetAttenuationCutOff())) return 0.0f;
        return e * f;
    }
    // Halfway through the range, the squared falloff leaves 0.25 of e and the default one 0.75.
    const float r = distance / range;
    return (flags & kFlagSquaredFalloff) ? e * (1.0f - r) * (1.0f - r) : e * (1.0f - r * r);
}

// Locks taken here are undone when the bake ends, whatever its outcome.
class BufferLock {
public:
    // If the buffer is already locked in the wanted mode, pBuffer stays null, so the destructor
    // leaves that lock to whoever took it. It also stays null when locking fails.
    BufferLock(VB* buffer, VB::LockMode mode) : pBuffer(nullptr) {
        if (buffer->GetLockMode() == mode) return;
        if (buffer->Lock(mode, 0, 0, VB::kLockOptionNone)) pBuffer = buffer;
    }
    ~BufferLock() {
        if (pBuffer) pBuffer->Unlock();
    }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

private:
    VB* pBuffer;
};
}  // namespace

// Checks the object, material and buffers, picks the lights once, computes the colours into a
// temporary array and only then writes them. Each false return comes before the first write, so a
// refused bake leaves the colour bytes as they were. With no light selected it still succeeds and
// writes the ambient and emissive base.
bool SceneLightmapManager::ComputeVertexColors(u32 objectID, u32 subsetIndex) {
    Object* object = pScene ? pScene->GetObject(objectID) : nullptr;
    if (!object) return false;
    object->Update(false);
    const ObjectShapeAttributes* shape =
        (object->GetType() & Object::kTypeShape)
            ? static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))
            : nullptr;
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    // The index is used on both the mesh's subsets and the instance's materials, so it must be
    // within both counts.
    if (!mesh || subsetIndex >= mesh->GetSubsetCount() || subsetIndex >= instance->GetMaterialCount()) return false;
    VB* source = mesh->GetSubsetAt(subsetIndex)->GetVB();
    VB* target =
        (instance->GetFlags() & GFXMeshInstance::kFlagHasColorVBs) ? instance->GetColorVB(subsetIndex) : nullptr;
    const GFXMaterial* material = instance->GetMaterialAt(subsetIndex);
    if (!material || !(material->GetMainFlags() & GFXMaterial::kFlagPreLightingReceiver)) return false;
    // Vertex v of the source gives colour v of the target, so the equal counts keep the write loop
    // within the colour buffer.
    if (!source || !target || source->GetVertexCount() != target->GetVertexCount()) return false;
    // Positions are needed, and a colour to write to; a buffer without normals lights as if each
    // normal were zero.
    if (!source->HasComponent(VB::kPosition) || !target->HasComponent(VB::kColor)) return false;

    // The modes are read before any lock is taken here. A source already open for writing, or a
    // target already open for reading, is refused rather than locked again in another mode.
    const u8 sourceMode = source->GetLockMode();
    const u8 targetMode = target->GetLockMode();
    if (sourceMode == VB::kLockWrite || sourceMode == VB::kLockReadWrite || targetMode == VB::kLockRead ||
        targetMode == VB::kLockReadWrite)
        return false;
    BufferLock sourceLock(source, VB::kLockRead);
    BufferLock targetLock(target, VB::kLockWrite);
    const u8* sourceData = source->GetVertexData();
    u8* targetData = target->GetVertexData();
    const u32 count = source->GetVertexCount();
    if (!sourceData || !targetData) return false;

    Array<u32, 0> colors;
    Array<SelectedLight, 0> lights;
    lights.Grow(64);
    // A failed AddEmpty matters only if there are vertices; an empty buffer goes on, skips both
    // loops and returns true.
    if (colors.AddEmpty(count, false) == 0xFFFFFFFFu && count > 0) return false;
    SelectLights(*pScene, object, instance->GetLightMask(), lights);

    const GFXColor ambient = pScene->oAmbientColor;
    const GFXColor materialAmbient = material->GetAmbientColor();
    const GFXColor emissive = material->GetEmissiveColor();
    const GFXColor diffuse = material->GetDiffuseColor();
    // The part of the colour that is the same for each vertex. It may pass 255, as with full
    // ambient and emissive 100 giving 355, and is capped when a vertex starts from it.
    const s32 base[3] = {Modulate(ambient.GetRed(), materialAmbient.GetRed()) + emissive.GetRed(),
                         Modulate(ambient.GetGreen(), materialAmbient.GetGreen()) + emissive.GetGreen(),
                         Modulate(ambient.GetBlue(), materialAmbient.GetBlue()) + emissive.GetBlue()};
    const Transform& transform = object->GetTransform();
    const s8 positionOffset = source->GetOffset(VB::kPosition);
    const s8 normalOffset = source->GetOffset(VB::kNormal);
    const u32 stride = source->GetStride();
    for (u32 v = 0; v < count; ++v) {
        const u8* vertex = sourceData + u64(v) * stride;
        const float* p = reinterpret_cast<const float*>(vertex + positionOffset);
        Vector3 position(p[0], p[1], p[2]);
        Vector3 normal(0.0f, 0.0f, 0.0f);
        // A negative offset means the buffer has no normals. The zero normal then fails the facing
        // test, so only lights with kFlagIgnoreNormal add to the base.
        if (normalOffset >= 0) {
            const float* n = reinterpret_cast<const float*>(vertex + normalOffset);
            normal = Vector3(n[0], n[1], n[2]);
        }
        transform.LocalToGlobal(position, true, true, true, true);
        transform.LocalToGlobal(normal, false, true, true, true);
        // Intensity uses the dot product with this normal as a cosine, so its length must be 1
        // again after the transform.
        normal.Normalize();
        s32 channels[3] = {base[0] < 255 ? base[0] : 255, base[1] < 255 ? base[1] : 255, base[2] < 255 ? base[2] : 255};
        for (const SelectedLight& entry : lights) {
            const float e = Intensity(entry, position, normal);
            if (!(e > 0.0f)) continue;
            const GFXColor color = entry.pLight->GetColor();
            const u8 lightChannels[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
            const u8 diffuseChannels[3] = {diffuse.GetRed(), diffuse.GetGreen(), diffuse.GetBlue()};
            const bool darken = (entry.pLight->GetFlags() & kFlagDarken) != 0;
            for (int c = 0; c < 3; ++c) {
                // The intensity scales the light's colour times the diffuse colour, and the cap
                // keeps one light's step at 255 or less. Full light on full diffuse at intensity
                // 0.5 gives a step of int(127.5) = 127.
                float k = Modulate(lightChannels[c], diffuseChannels[c]) / 255.0f * e;
                if (!(k < 1.0f)) k = 1.0f;
                const s32 step = ToByte(k * 255.0f);
                // Clamping after each light makes the order count: from 200, adding 100 and then
                // darkening by 100 gives 255 and then 155, while the reverse order gives 100 and
                // then 200.
                channels[c] = darken ? (channels[c] > step ? channels[c] - step : 0)
                                     : (channels[c] + step < 255 ? channels[c] + step : 255);
            }
        }
        colors[v] = (u32(channels[0]) << 16) | (u32(channels[1]) << 8) | u32(channels[2]);
    }

    const s8 colorOffset = target->GetOffset(VB::kColor);
    const u32 targetStride = target->GetStride();
    // Writes red, green and blue in that byte order, three bytes per vertex; whatever follows them
    // in the vertex is left unchanged.
    for (u32 v = 0; v < count; ++v) {
        u8* bytes = targetData + u64(v) * targetStride + colorOffset;
        bytes[0] = static_cast<u8>(colors[v] >> 16);
        bytes[1] = static_cast<u8>(colors[v] >> 8);
        bytes[2] = static_cast<u8>(colors[v]);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

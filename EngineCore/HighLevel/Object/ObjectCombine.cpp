// Combining a group: the meshes of a group's children merged into one new mesh, in the group's
// frame, with subsets shared wherever format, indices, material and colours agree, so that a
// cluster of static shapes draws as a few batches.
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXMeshInstance::OverriddenParams Overrides;

const u32 kRefusedChildTypes = Object::kTypeCamera | Object::kTypeGroup | Object::kTypeLight | Object::kTypeSfx |
                               Object::kTypeReflector | Object::kTypeProjector;
// A shared subset stays below this many vertices, so that 16-bit indices reach all of them.
const u32 kMaxSubsetVertices = 65535;
const float kEpsilon = 0.000001f;

ObjectShapeAttributes* ShapeOf(const Object* object) {
    return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
}

// Overrides that change how the subset looks beyond its texture coordinates: such a child would
// lose them once its subsets share a material with others.
bool ChangesTheMaterial(const Overrides& o) {
    const u16 maps = GFXMeshInstance::kOverrideBaseMap | GFXMeshInstance::kOverrideEffectMap |
                     GFXMeshInstance::kOverrideNormalMap | GFXMeshInstance::kOverrideSpecularMap;
    for (const GFXColor& color : {o.cEmissive, o.cAmbient, o.cDiffuse, o.cSpecular})
        if (color.GetAlpha() != 0) return true;
    return (o.iFlags & maps) != 0 || o.fOpacityFactor > kEpsilon || o.fAlphaRefFactor > kEpsilon ||
           o.fEffectIntensityFactor > kEpsilon || o.fNormalMapIntensityFactor > kEpsilon ||
           o.iShininessFactor / 255.0f > kEpsilon;
}

bool CanJoin(const Object* child) {
    if (!child) return false;
    const u32 type = child->GetType();
    if (!(type & Object::kTypeShape) || (type & kRefusedChildTypes)) return false;
    if (child->GetFlags() & Object::kControllerFlags) return false;
    const ObjectShapeAttributes* shape = ShapeOf(child);
    if (!shape) return true;
    if (shape->GetFlags() & ObjectShapeAttributes::kFlagHasCurves) return false;
    const GFXMeshInstance* instance = shape->GetMeshInstance();
    if (!instance) return true;
    const GFXMesh* mesh = instance->GetMesh();
    if (mesh && mesh->GetSkeleton()) return false;
    if (instance->GetLightMapTexture()) return false;
    const u32 subsets = mesh ? mesh->GetSubsetCount() : 0;
    for (u32 j = 0; j < subsets && j < instance->GetOverriddenParamsCount(); ++j)
        if (ChangesTheMaterial(*instance->GetOverriddenParams(j))) return false;
    return true;
}

// Either none or all of the children are colliders; null when a child cannot join.
bool CheckChildren(const ObjectGroupAttributes& group, u32& colliders) {
    colliders = 0;
    for (u32 i = 0; i < group.GetSubObjectCount(); ++i) {
        const Object* child = group.GetSubObjectAt(i);
        if (!CanJoin(child)) return false;
        if (child->GetType() & Object::kTypeCollider) ++colliders;
    }
    return colliders == 0 || colliders == group.GetSubObjectCount();
}

bool IsIdentityUV(const Overrides& o) {
    return o.vBaseMapUVOffset.x == 0.0f && o.vBaseMapUVOffset.y == 0.0f &&
           std::fabs(o.vBaseMapUVScale.x - 1.0f) < kEpsilon && std::fabs(o.vBaseMapUVScale.y - 1.0f) < kEpsilon &&
           o.vBaseMapUVRotation.x == 0.0f && o.vBaseMapUVRotation.y == 0.0f && o.vBaseMapUVRotation.z == 0.0f;
}

float Determinant33(const Matrix44& m) {
    return m.m[0] * (m.m[5] * m.m[10] - m.m[9] * m.m[6]) - m.m[4] * (m.m[1] * m.m[10] - m.m[9] * m.m[2]) +
           m.m[8] * (m.m[1] * m.m[6] - m.m[5] * m.m[2]);
}

// One source subset of a child, as the merge reads it.
struct Source {
    GFXVertexBuffer* pVB;
    GFXIndexBuffer* pIB;
    GFXVertexBuffer* pColors;
    GFXMaterial* pMaterial;
    const Overrides* pOverrides;
};

// The first subset of the new mesh the source can join, or a new one; false when none can be made.
bool FindDestination(GFXMesh& mesh, const GFXMeshInstance& instance, const Source& source, u32& index) {
    for (u32 l = 0; l < mesh.GetSubsetCount(); ++l) {
        const GFXMeshSubset* subset = mesh.GetSubsetAt(l);
        const GFXVertexBuffer* vb = subset->GetVB();
        if (!vb || vb->GetVertexFormat() != source.pVB->GetVertexFormat()) continue;
        if ((subset->GetIB() != nullptr) != (source.pIB != nullptr)) continue;
        if (instance.GetMaterialAt(l) != source.pMaterial) continue;
        if ((instance.GetColorVB(l) != nullptr) != (source.pColors != nullptr)) continue;
        if (vb->GetVertexCount() + source.pVB->GetVertexCount() >= kMaxSubsetVertices) continue;
        index = l;
        return true;
    }
    if (!mesh.CreateSubset()) return false;
    index = mesh.GetSubsetCount() - 1;
    return true;
}

// Grows a vertex buffer by count vertices (made in the source's format when missing); the first
// new vertex comes back in start. Null when it could not be made or grown.
GFXVertexBuffer* GrowVB(GFXVertexBuffer* existing, const GFXVertexBuffer& source, u32& start) {
    const u32 count = source.GetVertexCount();
    if (existing) {
        start = existing->GetVertexCount();
        return existing->Resize(start + count) ? existing : nullptr;
    }
    start = 0;
    GFXVertexBuffer* created = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(source.GetVertexFormat()),
                                 GFXVertexBuffer::kUsageSystemMemory, 0, count, &created)) {
        if (created) created->Release();
        return nullptr;
    }
    return created;
}

GFXIndexBuffer* GrowIB(GFXIndexBuffer* existing, const GFXIndexBuffer& source, u32& start) {
    const u32 count = source.GetIndexCount();
    if (existing) {
        start = existing->GetIndexCount();
        return existing->Resize(start + count) ? existing : nullptr;
    }
    start = 0;
    GFXIndexBuffer* created = nullptr;
    if (!GFXIndexBuffer::Create(source.GetIndexSize(), GFXIndexBuffer::kUsageSystemMemory, 0, count, &created)) {
        if (created) created->Release();
        return nullptr;
    }
    return created;
}

// Base-map coordinates of the copied vertices scaled and offset as the child's override drew them.
void ApplyUVOverride(GFXVertexBuffer& vb, u32 start, u32 count, const Overrides& o) {
    if (!vb.HasComponent(GFXVertexBuffer::kTexCoord0) ||
        !vb.Lock(GFXVertexBuffer::kLockReadWrite, start, count, GFXVertexBuffer::kLockOptionNone))
        return;
    for (u32 v = 0; v < count; ++v) {
        float* uv = vb.GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, v);
        uv[0] = uv[0] * o.vBaseMapUVScale.x + o.vBaseMapUVOffset.x;
        uv[1] = uv[1] * o.vBaseMapUVScale.y + o.vBaseMapUVOffset.y;
    }
    vb.Unlock();
}

template <typename Index>
void SwapTriangleEnds(u8* data, u32 count) {
    Index* indices = reinterpret_cast<Index*>(data);
    for (u32 t = 0; t + 2 < count; t += 3) {
        const Index first = indices[t];
        indices[t] = indices[t + 2];
        indices[t + 2] = first;
    }
}

void FlipIndexedWinding(GFXIndexBuffer& ib, u32 start, u32 count) {
    if (count == 0 || !ib.Lock(GFXIndexBuffer::kLockReadWrite, start, count, GFXIndexBuffer::kLockOptionNone)) return;
    if (ib.GetIndexSize() == 4)
        SwapTriangleEnds<u32>(ib.GetLockPointer(), count);
    else
        SwapTriangleEnds<u16>(ib.GetLockPointer(), count);
    ib.Unlock();
}

// Swaps the first and third vertex of every triangle of the range, whole vertices at a time.
void FlipVertexWinding(GFXVertexBuffer& vb, u32 start, u32 count) {
    if (count == 0 || !vb.Lock(GFXVertexBuffer::kLockReadWrite, start, count, GFXVertexBuffer::kLockOptionNone)) return;
    const u32 stride = vb.GetStride();
    u8 first[256];
    for (u32 t = 0; t + 2 < count; t += 3) {
        u8* a = vb.GetLockPointer() + u64(t) * stride;
        u8* c = a + 2u * stride;
        std::memcpy(first, a, stride);
        std::memcpy(a, c, stride);
        std::memcpy(c, first, stride);
    }
    vb.Unlock();
}

void Renormalize(GFXVertexBuffer& vb, u32 start, u32 count) {
    if (count == 0 || !vb.HasComponent(GFXVertexBuffer::kNormal) ||
        !vb.Lock(GFXVertexBuffer::kLockReadWrite, start, count, GFXVertexBuffer::kLockOptionNone))
        return;
    for (u32 v = 0; v < count; ++v) {
        float* n = vb.GetLockedComponent<float>(GFXVertexBuffer::kNormal, v);
        const float sqrLength = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        const float scale = sqrLength > 1e-10f ? 1.0f / std::sqrt(sqrLength) : 0.0f;
        for (int k = 0; k < 3; ++k) n[k] *= scale;
    }
    vb.Unlock();
}

// Appends one source subset to the new mesh through the child-to-group matrix.
void MergeSubset(GFXMesh& mesh, GFXMeshInstance& instance, const Source& source, const Matrix44& transform) {
    u32 l = 0;
    if (!FindDestination(mesh, instance, source, l)) return;
    GFXMeshSubset* subset = mesh.GetSubsetAt(l);
    instance.SetMaterial(l, source.pMaterial);

    u32 vertexStart = 0, colorStart = 0, indexStart = 0;
    GFXVertexBuffer* existingVB = subset->GetVB();
    GFXVertexBuffer* vb = GrowVB(existingVB, *source.pVB, vertexStart);
    if (vb && !existingVB) {
        subset->SetVB(vb);
        vb->Release();
    }
    GFXVertexBuffer* colors = nullptr;
    if (source.pColors) {
        GFXVertexBuffer* existing = instance.GetColorVB(l);
        colors = GrowVB(existing, *source.pColors, colorStart);
        if (colors && !existing) {
            instance.SetColorVB(l, colors);
            colors->Release();
        }
    }
    GFXIndexBuffer* ib = nullptr;
    if (source.pIB) {
        GFXIndexBuffer* existing = subset->GetIB();
        ib = GrowIB(existing, *source.pIB, indexStart);
        if (ib && !existing) {
            subset->SetIB(ib);
            ib->Release();
        }
    }

    const u32 vertexCount = source.pVB->GetVertexCount();
    bool copied = false;
    if (vb && vertexCount > 0) {
        copied = vb->CopyRange(source.pVB, 0, vertexStart, vertexCount, &transform);
        if (copied && source.pOverrides && !IsIdentityUV(*source.pOverrides))
            ApplyUVOverride(*vb, vertexStart, vertexCount, *source.pOverrides);
    }
    const u32 colorCount = source.pColors ? source.pColors->GetVertexCount() : 0;
    if (colors && colorCount > 0) colors->CopyRange(source.pColors, 0, colorStart, colorCount, nullptr);
    const u32 indexCount = source.pIB ? source.pIB->GetIndexCount() : 0;
    if (ib && indexCount > 0) ib->CopyRange(source.pIB, 0, indexStart, indexCount, &vertexStart);

    const float determinant = Determinant33(transform);
    if (determinant < 0.0f) {
        if (source.pIB) {
            if (ib) FlipIndexedWinding(*ib, indexStart, indexCount);
        } else {
            if (vb) FlipVertexWinding(*vb, vertexStart, vertexCount);
            if (colors) FlipVertexWinding(*colors, colorStart, colorCount);
        }
    }
    if (vb && std::fabs(determinant - 1.0f) >= kEpsilon) Renormalize(*vb, vertexStart, vertexCount);
}

void MergeChild(Object& child, const Matrix44& transform, GFXMesh& mesh, GFXMeshInstance& instance,
                ObjectSensorAttributes* sensors) {
    const ObjectSensorAttributes* childSensors =
        static_cast<ObjectSensorAttributes*>(child.GetAttributes(Object::kTypeSensor));
    if (sensors && childSensors) {
        for (u32 k = 0; k < childSensors->GetSensorCount(); ++k) {
            u32 index = 0;
            sensors->CreateSensor(index, &child, k, &transform);
        }
    }
    const ObjectShapeAttributes* shape = ShapeOf(&child);
    const GFXMeshInstance* childInstance = shape ? shape->GetMeshInstance() : nullptr;
    const GFXMesh* childMesh = childInstance ? childInstance->GetMesh() : nullptr;
    if (!childMesh) return;
    for (u32 j = 0; j < childMesh->GetSubsetCount(); ++j) {
        const GFXMeshSubset* subset = childMesh->GetSubsetAt(j);
        if (!subset || !subset->GetVB()) continue;
        const Source source = {subset->GetVB(), subset->GetIB(), childInstance->GetColorVB(j),
                               childInstance->GetMaterialAt(j), childInstance->GetOverriddenParams(j)};
        MergeSubset(mesh, instance, source, transform);
    }
}

void MakeStatic(GFXMesh& mesh, GFXMeshInstance& instance) {
    for (u32 l = 0; l < mesh.GetSubsetCount(); ++l) {
        GFXMeshSubset* subset = mesh.GetSubsetAt(l);
        if (subset->GetVB()) subset->GetVB()->ChangeUsage(GFXVertexBuffer::kUsageStatic);
        if (subset->GetIB()) subset->GetIB()->ChangeUsage(GFXIndexBuffer::kUsageStatic);
        if (GFXVertexBuffer* colors = instance.GetColorVB(l)) colors->ChangeUsage(GFXVertexBuffer::kUsageStatic);
    }
}

bool HasSensors(const ObjectGroupAttributes& group) {
    for (u32 i = 0; i < group.GetSubObjectCount(); ++i) {
        const ObjectSensorAttributes* sensors =
            static_cast<ObjectSensorAttributes*>(group.GetSubObjectAt(i)->GetAttributes(Object::kTypeSensor));
        if (sensors && sensors->GetSensorCount() > 0) return true;
    }
    return false;
}

}  // namespace

bool Object::CombineObjectsGroup(Object* group, Object* target, const String& meshName, bool temporary) {
    if (!group || !target) return false;
    if (temporary ? (target->GetID() & kRuntimeIDFlag) == 0 : meshName.IsEmpty()) return false;
    const ObjectGroupAttributes* members = group->GetGroupAttributes();
    if (group->GetType() != kTypeGroup || !members || members->GetSubObjectCount() == 0) return false;
    u32 colliders = 0;
    if (!CheckChildren(*members, colliders)) return false;
    group->Update(true);

    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = !factory    ? nullptr
                         : temporary ? factory->CreateTemporaryResource(Resource::kTypeMesh)
                                     : factory->CreatePersistantResource(Resource::kTypeMesh, meshName);
    if (!resource) return false;
    GFXMesh* mesh = static_cast<GFXMesh*>(resource);

    target->CreateAttributes(kTypeShape, true);
    ObjectShapeAttributes* shape = ShapeOf(target);
    if (!shape || !shape->CreateMeshInstance(mesh)) {
        mesh->Release();
        return false;
    }
    GFXMeshInstance* instance = shape->GetMeshInstance();
    if (HasSensors(*members)) target->CreateAttributes(kTypeSensor, true);
    ObjectSensorAttributes* sensors = static_cast<ObjectSensorAttributes*>(target->GetAttributes(kTypeSensor));

    const Matrix44& groupFromGlobal = group->GetTransform().GetGlobalToLocalMatrix();
    for (u32 i = 0; i < members->GetSubObjectCount(); ++i) {
        Object* child = members->GetSubObjectAt(i);
        const Matrix44 transform = groupFromGlobal * child->GetTransform().GetLocalToGlobalMatrix();
        MergeChild(*child, transform, *mesh, *instance, sensors);
    }
    MakeStatic(*mesh, *instance);
    if (colliders > 0) target->CreateAttributes(kTypeCollider, true);
    mesh->ComputeBoundingVolumes();

    const Transform& from = group->GetTransform();
    Transform& to = target->GetTransform();
    to.SetTranslation(from.GetTranslation(), kParentSpace);
    to.SetRotation(from.GetRotation(), kParentSpace);
    to.SetScale(from.GetScale());
    to.Invalidate();
    target->Update(true);
    mesh->Release();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

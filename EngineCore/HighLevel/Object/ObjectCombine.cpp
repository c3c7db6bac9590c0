// Combining a group: the meshes of a group's children merged into one new mesh, in the group's
// frame, with subsets shared wherever format, indices, material and colours agree, so that a
// cluster of static shapes draws as a few batches.
#include <cmath>
#include <cstring>
#include <vector>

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

// Merges the children of a group into one mesh on a target object. After the children are checked,
// their subsets are listed as sources, each with its child-to-group matrix. Place gives each
// source a destination subset and start positions while it adds up the totals, MakeDestinations
// creates the buffers at those totals, and CopySource fills the ranges and corrects texture
// coordinates, winding and normals. The destinations point into the source list, so that list must
// be complete before placement starts and must not change afterwards.
typedef GFXMeshInstance::OverriddenParams Overrides;

// Types are bit masks, so a shape that also carries one of these bits is refused.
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
    // A colour override counts only by its alpha: with alpha 0 the other channels are ignored.
    for (const GFXColor& color : {o.cEmissive, o.cAmbient, o.cDiffuse, o.cSpecular})
        if (color.GetAlpha() != 0) return true;
    // Shininess is an integer, and its smallest step, 1 / 255 or about 0.0039, already exceeds the
    // tolerance.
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
    // A child without a shape block, or below without a mesh instance, may still join: it adds no
    // subsets, but ListChild copies its sensors.
    if (!shape) return true;
    if (shape->GetFlags() & ObjectShapeAttributes::kFlagHasCurves) return false;
    const GFXMeshInstance* instance = shape->GetMeshInstance();
    if (!instance) return true;
    const GFXMesh* mesh = instance->GetMesh();
    // The merge bakes one matrix into a child's vertices, which cannot follow the bones of a
    // skeleton.
    if (mesh && mesh->GetSkeleton()) return false;
    // A light map belongs to a whole mesh instance, and the children end up sharing a single
    // instance.
    if (instance->GetLightMapTexture()) return false;
    const u32 subsets = mesh ? mesh->GetSubsetCount() : 0;
    // Both counts bound the loop, since the list of overrides may be shorter than the list of
    // subsets.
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
    // The target gets one collider block for the whole mesh, so a mixture cannot be kept: of three
    // children, 0 or 3 colliders pass and 2 fail.
    return colliders == 0 || colliders == group.GetSubObjectCount();
}

bool IsIdentityUV(const Overrides& o) {
    return o.vBaseMapUVOffset.x == 0.0f && o.vBaseMapUVOffset.y == 0.0f &&
           std::fabs(o.vBaseMapUVScale.x - 1.0f) < kEpsilon && std::fabs(o.vBaseMapUVScale.y - 1.0f) < kEpsilon &&
           o.vBaseMapUVRotation.x == 0.0f && o.vBaseMapUVRotation.y == 0.0f && o.vBaseMapUVRotation.z == 0.0f;
}

// Determinant of the 3x3 part, without the translation. Its sign tells whether the matrix mirrors
// and its size how volume scales: a scale of (2, 1, 1) gives 2 and (-1, 1, 1) gives -1.
float Determinant33(const Matrix44& m) {
    return m.m[0] * (m.m[5] * m.m[10] - m.m[9] * m.m[6]) - m.m[4] * (m.m[1] * m.m[10] - m.m[9] * m.m[2]) +
           m.m[8] * (m.m[1] * m.m[6] - m.m[5] * m.m[2]);
}

// One source subset of a child, as the merge reads it, with the place its data goes to.
struct Source {
    // The pointers are borrowed without a reference, so the children must keep their buffers and
    // materials until the copying is done.
    GFXVertexBuffer* pVB;
    GFXIndexBuffer* pIB;
    GFXVertexBuffer* pColors;
    GFXMaterial* pMaterial;
    const Overrides* pOverrides;
    Matrix44 mTransform;
    u32 iSubset;
    // The three starts count vertices, colours and indices, not bytes, and are filled in by Place.
    u32 iVertexStart;
    u32 iColorStart;
    u32 iIndexStart;
};

// One subset of the new mesh, as the sources fill it.
struct Destination {
    // Points into the source list and serves as the pattern for the subset: its format, its
    // material and whether it has indices and colours.
    const Source* pFirst;
    u32 iVertexCount;
    u32 iColorCount;
    u32 iIndexCount;
};

// The first destination the source can join (same vertex format, indices, material and colour
// presence, and room below the vertex limit), or a new one; the source's start positions are the
// destination's counts so far. The buffers are then made once at their final sizes.
void Place(std::vector<Destination>& destinations, Source& source) {
    const u32 vertices = source.pVB->GetVertexCount();
    u32 l = 0;
    // First fit: a destination that was too full for a large source is still tried for later,
    // smaller ones.
    for (; l < destinations.size(); ++l) {
        const Destination& d = destinations[l];
        const Source& first = *d.pFirst;
        if (first.pVB->GetVertexFormat() != source.pVB->GetVertexFormat()) continue;
        if ((first.pIB != nullptr) != (source.pIB != nullptr)) continue;
        if (first.pMaterial != source.pMaterial) continue;
        if ((first.pColors != nullptr) != (source.pColors != nullptr)) continue;
        // With 65000 vertices in place, 534 more make 65534 and join, while 535 more reach 65535
        // and go elsewhere. The limit applies only to joining, so a source that exceeds it alone
        // still gets a destination of its own.
        if (d.iVertexCount + vertices >= kMaxSubsetVertices) continue;
        break;
    }
    if (l == destinations.size()) destinations.push_back({&source, 0, 0, 0});
    Destination& d = destinations[l];
    source.iSubset = l;
    // The starts are taken before the totals grow: sources of 100 and 50 vertices start at 0 and
    // 100, and the total ends at 150.
    source.iVertexStart = d.iVertexCount;
    source.iColorStart = d.iColorCount;
    source.iIndexStart = d.iIndexCount;
    d.iVertexCount += vertices;
    d.iColorCount += source.pColors ? source.pColors->GetVertexCount() : 0;
    d.iIndexCount += source.pIB ? source.pIB->GetIndexCount() : 0;
}

// Usage 2 while the merge writes them; null when the buffer could not be made.
GFXVertexBuffer* NewVB(const GFXVertexBuffer& like, u32 count) {
    GFXVertexBuffer* created = nullptr;
    if (GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(like.GetVertexFormat()),
                                GFXVertexBuffer::kUsageSystemMemory, 0, count, &created))
        return created;
    // Create may report failure and still have set the pointer, so it is released here and the
    // caller only has to test for null. On success the caller owns the reference.
    if (created) created->Release();
    return nullptr;
}

GFXIndexBuffer* NewIB(const GFXIndexBuffer& like, u32 count) {
    GFXIndexBuffer* created = nullptr;
    if (GFXIndexBuffer::Create(like.GetIndexSize(), GFXIndexBuffer::kUsageSystemMemory, 0, count, &created))
        return created;
    if (created) created->Release();
    return nullptr;
}

// Makes the planned subsets with their materials and buffers; a subset that cannot be made ends
// the list (its sources and those of later subsets are skipped), a buffer that cannot be made is
// left out.
void MakeDestinations(GFXMesh& mesh, GFXMeshInstance& instance, const std::vector<Destination>& destinations) {
    for (u32 l = 0; l < destinations.size(); ++l) {
        const Destination& d = destinations[l];
        // Subsets are created in the order of the destinations, so that subset l is destination l;
        // Source::iSubset relies on this.
        GFXMeshSubset* subset = mesh.CreateSubset();
        if (!subset) return;
        instance.SetMaterial(l, d.pFirst->pMaterial);
        if (GFXVertexBuffer* vb = NewVB(*d.pFirst->pVB, d.iVertexCount)) {
            subset->SetVB(vb);
            // The creating reference is given back, which leaves the buffer to the subset; the
            // index and colour buffers below are handled the same way.
            vb->Release();
        }
        if (d.pFirst->pIB) {
            if (GFXIndexBuffer* ib = NewIB(*d.pFirst->pIB, d.iIndexCount)) {
                subset->SetIB(ib);
                ib->Release();
            }
        }
        if (d.pFirst->pColors) {
            if (GFXVertexBuffer* colors = NewVB(*d.pFirst->pColors, d.iColorCount)) {
                instance.SetColorVB(l, colors);
                colors->Release();
            }
        }
    }
}

// Base-map coordinates of the copied vertices scaled and offset as the child's override drew them.
void ApplyUVOverride(GFXVertexBuffer& vb, u32 start, u32 count, const Overrides& o) {
    if (!vb.HasComponent(GFXVertexBuffer::kTexCoord0) ||
        !vb.Lock(GFXVertexBuffer::kLockReadWrite, start, count, GFXVertexBuffer::kLockOptionNone))
        return;
    for (u32 v = 0; v < count; ++v) {
        // The index v counts from the start of the locked range, so the start is not added again.
        // With scale 2 and offset 0.5, a coordinate of 0.25 becomes 1.0.
        float* uv = vb.GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, v);
        uv[0] = uv[0] * o.vBaseMapUVScale.x + o.vBaseMapUVOffset.x;
        uv[1] = uv[1] * o.vBaseMapUVScale.y + o.vBaseMapUVOffset.y;
    }
    vb.Unlock();
}

// Reverses the winding by exchanging the outer indices: 0 1 2 becomes 2 1 0. An incomplete
// triangle at the end is left alone, so a count of 7 changes the triangles at 0 and 3 only.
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
    // The size is in bytes: 4 selects 32-bit indices, and any other size is read as 16-bit.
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
    // Holds one whole vertex during the exchange, so the stride must not exceed 256 bytes.
    u8 first[256];
    for (u32 t = 0; t + 2 < count; t += 3) {
        // Multiplied in 64 bits so that the byte offset of a large range cannot wrap.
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
        // A normal of almost no length becomes zero, which avoids a division by zero. A normal of
        // (0, 0, 2) has the squared length 4 and the scale 0.5, and becomes (0, 0, 1).
        const float scale = sqrLength > 1e-10f ? 1.0f / std::sqrt(sqrLength) : 0.0f;
        for (int k = 0; k < 3; ++k) n[k] *= scale;
    }
    vb.Unlock();
}

// Copies one source subset into its place through the child-to-group matrix.
void CopySource(GFXMesh& mesh, GFXMeshInstance& instance, const Source& source) {
    // True for sources whose subset MakeDestinations did not get to create.
    if (source.iSubset >= mesh.GetSubsetCount()) return;
    GFXMeshSubset* subset = mesh.GetSubsetAt(source.iSubset);
    GFXVertexBuffer* vb = subset->GetVB();
    GFXIndexBuffer* ib = source.pIB ? subset->GetIB() : nullptr;
    GFXVertexBuffer* colors = source.pColors ? instance.GetColorVB(source.iSubset) : nullptr;

    const u32 vertexCount = source.pVB->GetVertexCount();
    // The override is applied only to vertices that were really copied; after a failed copy the
    // range holds nothing to adjust.
    if (vb && vertexCount > 0 && vb->CopyRange(source.pVB, 0, source.iVertexStart, vertexCount, &source.mTransform) &&
        source.pOverrides && !IsIdentityUV(*source.pOverrides))
        ApplyUVOverride(*vb, source.iVertexStart, vertexCount, *source.pOverrides);
    const u32 colorCount = source.pColors ? source.pColors->GetVertexCount() : 0;
    // No matrix is passed, because colours do not depend on the child's frame.
    if (colors && colorCount > 0) colors->CopyRange(source.pColors, 0, source.iColorStart, colorCount, nullptr);
    const u32 indexCount = source.pIB ? source.pIB->GetIndexCount() : 0;
    // The vertex start goes along because the indices must refer to this source's place in the
    // shared buffer: with a start of 100, index 3 has to become 103.
    if (ib && indexCount > 0) ib->CopyRange(source.pIB, 0, source.iIndexStart, indexCount, &source.iVertexStart);

    const float determinant = Determinant33(source.mTransform);
    // A mirroring matrix turns the triangles inside out, so their winding is reversed. With
    // indices, exchanging those is enough and the colours still match their vertices. Without
    // indices the vertices themselves move, and the colours have to move in the same way.
    if (determinant < 0.0f) {
        if (source.pIB) {
            if (ib) FlipIndexedWinding(*ib, source.iIndexStart, indexCount);
        } else {
            if (vb) FlipVertexWinding(*vb, source.iVertexStart, vertexCount);
            if (colors) FlipVertexWinding(*colors, source.iColorStart, colorCount);
        }
    }
    // A pure rotation has the determinant 1 and skips this. A uniform scale of 2 gives 8 and a
    // mirror gives -1, and both go through it.
    if (vb && std::fabs(determinant - 1.0f) >= kEpsilon) Renormalize(*vb, source.iVertexStart, vertexCount);
}

// The child's sensors copied through the matrix, and its subsets listed as sources.
void ListChild(Object& child, const Matrix44& transform, ObjectSensorAttributes* sensors,
               std::vector<Source>& sources) {
    const ObjectSensorAttributes* childSensors =
        static_cast<ObjectSensorAttributes*>(child.GetAttributes(Object::kTypeSensor));
    // The target's block may be null, since it is only created here when some child has a sensor.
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
        // Skipping subsets without vertices lets Place and CopySource use the source's vertex
        // buffer without a test.
        if (!subset || !subset->GetVB()) continue;
        // Material, overrides and colours are looked up by the child's own subset index; the zeros
        // are placeholders until Place sets the destination and starts.
        sources.push_back({subset->GetVB(), subset->GetIB(), childInstance->GetColorVB(j),
                           childInstance->GetMaterialAt(j), childInstance->GetOverriddenParams(j), transform, 0, 0, 0,
                           0});
    }
}

// Runs after the last copy, because the buffers are created in system memory for the merge to
// write. A buffer that could not be made is null and is passed over.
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
        // The child is used without a null test, so CheckChildren must have accepted the group
        // first.
        const ObjectSensorAttributes* sensors =
            static_cast<ObjectSensorAttributes*>(group.GetSubObjectAt(i)->GetAttributes(Object::kTypeSensor));
        if (sensors && sensors->GetSensorCount() > 0) return true;
    }
    return false;
}

}  // namespace

bool Object::CombineObjectsGroup(Object* group, Object* target, const String& meshName, bool temporary) {
    if (!group || !target) return false;
    // A temporary mesh needs a target with a runtime ID and ignores the name; a persistent one
    // needs a name.
    if (temporary ? (target->GetID() & kRuntimeIDFlag) == 0 : meshName.IsEmpty()) return false;
    const ObjectGroupAttributes* members = group->GetGroupAttributes();
    // The type is compared as a whole, so a group that carries any further type bit is refused
    // too.
    if (group->GetType() != kTypeGroup || !members || members->GetSubObjectCount() == 0) return false;
    u32 colliders = 0;
    // Checked before anything is created, so that a refused group leaves the target untouched.
    if (!CheckChildren(*members, colliders)) return false;
    // Comes before the transforms are read, since their matrices are baked into the vertices.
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
    std::vector<Source> sources;
    for (u32 i = 0; i < members->GetSubObjectCount(); ++i) {
        Object* child = members->GetSubObjectAt(i);
        // Read from right to left: child space to global space, then to the group's space. With no
        // rotation or scale, a child at x = 12 in a group at x = 10 lands at x = 2.
        ListChild(*child, groupFromGlobal * child->GetTransform().GetLocalToGlobalMatrix(), sensors, sources);
    }
    std::vector<Destination> destinations;
    // Three passes are needed: placement works on the finished list, the buffers need the final
    // totals, and copying needs the buffers.
    for (Source& source : sources) Place(destinations, source);
    MakeDestinations(*mesh, *instance, destinations);
    for (const Source& source : sources) CopySource(*mesh, *instance, source);
    MakeStatic(*mesh, *instance);
    // More than zero means all children here, as CheckChildren refuses a mixture. The block is
    // made after the buffers are filled, because making it can build collision geometry for the
    // object.
    if (colliders > 0) target->CreateAttributes(kTypeCollider, true);
    // The volumes depend on the merged vertices, so this has to follow the copying.
    mesh->ComputeBoundingVolumes();

    // The vertices are now in the group's frame, so the target takes over the group's translation,
    // rotation and scale.
    const Transform& from = group->GetTransform();
    Transform& to = target->GetTransform();
    to.SetTranslation(from.GetTranslation(), kParentSpace);
    to.SetRotation(from.GetRotation(), kParentSpace);
    to.SetScale(from.GetScale());
    to.Invalidate();
    target->Update(true);
    // Gives up the factory's reference; from here the mesh belongs to the target's mesh instance.
    mesh->Release();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

// The mesh resource: an ordered list of subsets with an optional skeleton, its bounding sphere
// and box, the "msh" file of versions 1 to 10, and the mesh-wide operations (geometry forwarded
// to every subset, bounding volumes, segment and box picking against the triangles).
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXMeshSubset;
class GFXSkeleton;
class Ray3;

class GFXMesh : public Resource {
public:
    // The file version written; every older one is read.
    static constexpr u8 kVersion = 10;
    // Subsets with more influencing joints than this are skinned on the CPU.
    static constexpr u32 kMaxHardwareSkinningJoints = 64;

    enum Flags : u32 {
        // Set exactly while a skeleton is linked; the other bits pass through files unchanged.
        kFlagHasSkeleton = 0x01
    };

    // A new, empty mesh (memory category "Meshes"); false with an error logged when out of memory.
    // The resource factory makes its meshes with it.
    static bool Create(GFXMesh** out);

    GFXMesh();
    // Destroys every subset and releases the skeleton.
    ~GFXMesh() override;
    void Release() override { ReleaseObject(this); }

    // An empty subset appended to the list; null when it cannot be allocated.
    GFXMeshSubset* CreateSubset();
    // Destroys the subset at index (later subsets move down one place) and returns the new count;
    // an index past the list changes nothing and returns the count.
    u32 DestroySubsetAt(u32 index);
    void DestroyAllSubsets();
    // Holds one reference to the skeleton (null unlinks) and resolves every subset's joints
    // against it, warning about subsets that will be skinned on the CPU.
    void SetSkeleton(GFXSkeleton* skeleton);

    // Per subset with vertices: skinning weights cut to 4, indexed, welded, unused joints dropped.
    bool Optimize();
    // Each runs the subset operation of the same name on every subset, going on past failures;
    // true when all of them succeeded.
    bool ComputeNormals();
    bool ComputeAverageNormals();
    bool AverageNormals();
    bool ComputeTexCoordsCubic(float scale);
    bool ComputeTexCoordsPlanar(float scale);
    bool ComputeTexCoordsSpherical(float scale);
    bool ComputeTexCoordsCylindrical(float scale);
    bool OptimizeForHardwareSkinning(u8) { return false; }

    // Recomputes the subsets' boxes from their vertices, the mesh box around them and the sphere
    // around the origin enclosing every vertex (radius at least 0.01). Without subsets the box is
    // left inverted (minimum 9999999, maximum -9999999).
    void ComputeBoundingVolumes();
    // The mesh box from the subsets' stored boxes; the sphere becomes a radius of 17320506 about
    // the origin, enclosing any box within the initial extremes.
    void UpdateBoundingVolumes();

    // Segment against the triangle-list subsets, back faces culled. With neither optional list
    // each hit subset is listed once; otherwise one entry per hit triangle in every list (subset
    // index, squared distance from the segment's start, triangle number). True on any hit.
    bool SearchIntersectingSubsets(const Ray3& segment, Array<u32>& subsets, Array<float>* distances,
                                   Array<u32>* triangles) const;
    // The triangle-list subsets as the picking walk reads them, straight from the buffers' system
    // copies (a subset of another kind or without data stays empty); the view holds until the
    // next call or a change of the subsets. False without subsets.
    bool GetPickingView(MeshRayPicking::Mesh& view) const;
    // Appends the three corners of every triangle touching the box, from the triangle-list
    // subsets whose stored box overlaps it. True when any was appended.
    bool SearchIntersectingTriangles(const Box& box, Array<Vector3>& vertices) const;

    u32 ComputeDeviceMemoryUsed() const override;
    u32 ComputeSystemMemoryUsed() const override;

    // Opens the mesh's file and reads it with LoadFromFile.
    bool Load() override;
    // Reads a file of versions 1 to 10 and closes it. Subset counts are bounded by the bytes
    // left; a file cut short keeps the subsets read so far and gives false with a warning. A
    // missing skeleton leaves the mesh unlinked with a warning; a mesh without subsets gets zero
    // bounding volumes with a warning.
    bool LoadFromFile(File& file);
    // Empties the mesh, unlinks its skeleton and loads it again.
    bool Reload() override;
    // Writes the version 10 file with freshly computed bounding volumes.
    bool Save(const String& path) override;
    // Replaces the content with copies of the source's subsets, flags, volumes and skeleton link.
    bool Copy(const GFXMesh* source);

    u32 GetFlags() const { return iMeshFlags; }
    const Sphere& GetBoundingSphere() const { return oBoundingSphere; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    void SetBoundingSphere(const Sphere& sphere) { oBoundingSphere = sphere; }
    void SetBoundingBox(const Box& box) { oBoundingBox = box; }
    u32 GetSubsetCount() const { return aSubsets.GetCount(); }
    GFXMeshSubset* GetSubsetAt(u32 index) const { return aSubsets[index]; }
    GFXSkeleton* GetSkeleton() const { return pSkeleton; }

private:
    void SetModified(bool modified) {
        if (modified)
            iFlags |= kFlagModified;
        else
            iFlags &= ~kFlagModified;
    }
    // Runs the operation on every subset without stopping at a failure, then marks the mesh
    // modified; true when every call succeeded.
    bool ForEachSubset(bool (GFXMeshSubset::*operation)());
    bool ForEachSubset(bool (GFXMeshSubset::*operation)(float), float scale);
    // Reads the subset records and the skeleton link; false when the file ends first.
    bool ReadSubsets(File& file, u8 version);
    void LinkSkeleton(const String& name);

    u32 iMeshFlags;
    Sphere oBoundingSphere;
    Box oBoundingBox;
    Array<GFXMeshSubset*> aSubsets;
    GFXSkeleton* pSkeleton;
    // The storage of the last picking view.
    mutable Array<MeshRayPicking::Subset> aPickingView;
};

}  // namespace EngineCore
}  // namespace Velmora

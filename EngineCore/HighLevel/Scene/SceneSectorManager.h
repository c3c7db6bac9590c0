// A scene's sector tree: axis-aligned boxes split in two, level by level, into which the scene's
// objects (and the terrain's chunk-tree nodes) are filed by their bounding boxes, marked by camera
// frustums, and stored with their visibility sets in the scene file. The sets are computed here
// too, by sampling lines of sight between the leaves against the shapes' triangles.
#pragma once

#include "EngineCore/HighLevel/Scene/SceneSectorPVS.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "EngineCore/LowLevel/Core/System/ProgressData.h"

namespace Velmora {
namespace EngineCore {

class File;
class Frustum;
class Object;
class ObjectShapeAttributes;
class Octree;
class Scene;

class SceneSectorManager : public ProgressData {
public:
    enum Flags : u32 { kFlagConstraintToTerrainHBounds = 0x1, kFlagUseAdaptiveSplits = 0x2, kFlagPVSComputed = 0x4 };
    enum Axis : u8 { kAxisNone = 0, kAxisX = 1, kAxisY = 2, kAxisZ = 3 };

    // One node of the tree. The upper child covers the part at and above the split position, the
    // lower child the part at and below it; a leaf has neither.
    struct Sector {
        u32 iParent;
        u32 iUpperChild;
        u32 iLowerChild;
        u16 iDepth;
        u8 iFrustumMark;
        u8 iSplitAxis;
        float fSplitPosition;
        Box oBox;
        SceneSectorPVS oPVS;

        Sector()
            : iParent(kInvalidIndex),
              iUpperChild(kInvalidIndex),
              iLowerChild(kInvalidIndex),
              iDepth(0),
              iFrustumMark(0),
              iSplitAxis(kAxisNone),
              fSplitPosition(0.0f) {}
        bool IsLeaf() const { return iUpperChild == kInvalidIndex; }
    };

    // Containment tolerance of the filing and statistics rules.
    static constexpr float kContainEpsilon = 0.000001f;
    // Room reserved before building: a full tree of the max depth, but no more than this.
    static constexpr u32 kMaxReservedSectors = 1u << 16;
    // A tree never grows beyond this many sectors; further splits are refused.
    static constexpr u32 kMaxSectorCount = 1u << 20;

    SceneSectorManager();
    ~SceneSectorManager() override;
    SceneSectorManager(const SceneSectorManager&) = delete;
    SceneSectorManager& operator=(const SceneSectorManager&) = delete;

    // Settings; they take effect at the next Sectorize.
    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }
    void SetMinLeafSize(const Vector3& size) { vMinLeafSize = size; }
    const Vector3& GetMinLeafSize() const { return vMinLeafSize; }
    void SetMinLeafObjects(u16 count) { iMinLeafObjects = count; }
    u16 GetMinLeafObjects() const { return iMinLeafObjects; }
    void SetMaxDepth(u16 depth) { iMaxDepth = depth; }
    u16 GetMaxDepth() const { return iMaxDepth; }
    void SetMaxArea(const Box& area) { oMaxArea = area; }
    const Box& GetMaxArea() const { return oMaxArea; }
    void SetConstraintToTerrainHBounds(bool constrain) { SetFlag(kFlagConstraintToTerrainHBounds, constrain); }
    bool GetConstraintToTerrainHBounds() const { return (iFlags & kFlagConstraintToTerrainHBounds) != 0; }
    void SetUseAdaptiveSplits(bool adaptive) { SetFlag(kFlagUseAdaptiveSplits, adaptive); }
    bool UseAdaptiveSplits() const { return (iFlags & kFlagUseAdaptiveSplits) != 0; }
    // Clamped to 4..512 (values below 5 become 4).
    void SetPVSComputationResolution(u16 resolution);
    u16 GetPVSComputationResolution() const { return iPVSComputationResolution; }
    void SetPVSComputationArea(const Box& area) { oPVSComputationArea = area; }
    const Box& GetPVSComputationArea() const { return oPVSComputationArea; }
    u32 GetFlags() const { return iFlags; }

    // The tree.
    u32 GetSectorCount() const { return aSectors.GetCount(); }
    const Sector& GetSector(u32 index) const { return aSectors[index]; }
    u32 GetLeafCount() const { return iLeafCount; }
    u8 GetFrustumMark() const { return iFrustumMark; }

    // Rebuilds the tree from the scene's shapes and refiles every object; false without a scene.
    bool Sectorize();
    // Drops the tree and its visibility sets; the settings remain.
    void Clear();
    // Takes the source's settings and tree, visibility sets included. True.
    bool Copy(const SceneSectorManager* source);
    // The sectoring section of a scene file of the given version. Both return true: content the
    // reader cannot trust drops the tree (with a warning) rather than failing the scene.
    bool Load(File& file, u8 version);
    bool Save(File& file);

    Box ComputeRootSectorBoundingBox() const;
    // The axis (kAxisNone when the sector must stay a leaf) and, for a split, its position.
    u8 FindBestSplitAxis(u32 sector, bool allowHorizontal, bool allowVertical, float& splitPosition) const;
    // Counts the scene's shapes, then the terrain's chunks, lying inside the box (with
    // kContainEpsilon) and those only overlapping it, bounds the inside ones and, when points is
    // given, appends each inside box's min and max corners (the shapes' first).
    void ComputeBoxStatistics(const Box& box, u32& objectsInside, u32& chunksInside, u32& objectsOverlapping,
                              u32& chunksOverlapping, Box& objectsInsideBox, Box& chunksInsideBox,
                              Array<Vector3, Memory::kCategorySectoring>* points) const;
    // The highest top of the terrain chunks lying inside the box; false when none (or no terrain).
    bool FindTerrainHeightMaxInBox(const Box& box, float& height) const;
    // The deepest sector below start that wholly contains the box (start itself at the least).
    u32 RecursivelyFindBestSector(u32 start, const Box& box) const;
    // The deepest sector holding the point (bounds included); on a split plane, the upper side.
    // 0xFFFFFFFF outside the root box or without a tree.
    u32 FindSector(const Vector3& point) const;
    u32 RecursivelyFindSector(u32 start, const Vector3& point) const;
    // Whether one sector contains the other; a missing sector (0xFFFFFFFF or beyond the tree)
    // overlaps everything.
    bool AreSectorsOverlapping(u32 a, u32 b) const;
    bool IsInValidPVSArea(const Vector3& point) const;
    // Whether outer holds inner, each face of inner allowed to overhang by kContainEpsilon.
    static bool IsWithin(const Box& inner, const Box& outer);

    // Files the object by the given box, or by its own bounding box; no change without a tree.
    void UpdateObject(Object* object, const Box* box = nullptr);
    // Files every object of the scene, in registry order.
    void UpdateAllObjects();
    // The sector index a box is filed under: 0xFFFFFFFF outside the root box (or without a tree).
    u32 FindBestSector(const Box& box) const;
    // Starts a new pass and marks the sectors the frustum reaches; false without a tree.
    bool MarkSectorsInFrustum(const Frustum& frustum);
    // Whether the current pass reached the sector; a missing sector always counts as reached.
    bool IsSectorInFrustum(u32 sector) const;

    // Visibility sets (SceneSectorManagerPVS.cpp). RebuildPVS sectorizes again and gives every
    // leaf its set, on the calling thread, reporting through the progress record (reset first).
    // StopProgress from another thread stops it between two samples; the tree then comes back as
    // it was before the call, with its sets, and the step text reads "Cancelled". False without a
    // scene, for a tree of fewer than 8 sectors (left without sets) and when stopped; a scene
    // without triangles to sample against ends "Complete" without sets.
    bool RebuildPVS();
    // Whether a line of sight joins some point of sector to to some point of sector from: the two
    // bounding spheres overlap, or one of the sampled segments meets no triangle. False once a
    // stop is requested.
    bool ComputeIfSectorIsVisible(u32 from, u32 to) const;
    // Makes each inner sector at or below the given one visible from a leaf exactly when one of
    // its children is.
    void RecursivelyUpdatePVS(u32 sector);
    // Destroys every set; the sets-computed flag stays.
    void ClearPVS();
    // The share of hidden pairs among the ordered pairs of distinct leaves whose first has a set.
    float ComputePVSAverageGain() const;
    // The triangle tree of the visible shapes' meshes, kept while the sets are computed; false
    // (and no tree) without a triangle or without memory.
    bool CreateOctree();
    void DestroyOctree();
    const Octree* GetOctree() const { return pOctree; }

private:
    friend struct SceneSectorPVSTestAccess;
    // Gives the mesh a shape puts into the triangle tree: that of its mesh instance, when the
    // instance takes part in visibility. False when the shape offers none.
    typedef bool (*ShapeMeshGetter)(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh);
    // The getter of the running engine.
    static bool GetShapeMesh(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh);
    bool RebuildPVS(ShapeMeshGetter getMesh);
    bool CreateOctree(ShapeMeshGetter getMesh);
    // Appends the triangles of the object's mesh, in world space, leaving out those without area.
    static void AddShapeTriangles(const Object& object, const MeshRayPicking::Mesh& mesh,
                                  Array<Vector3>& vertices);

    // Bounding boxes of shapes, copied so that the levels below the root read them in a row
    // rather than through every shape object again.
    typedef Array<Box, Memory::kCategorySectoring> ShapeList;

    // Splits a fresh leaf and its descendants, at most depthLeft levels down.
    void RecursivelySectorize(u32 sector, u32 depthLeft);
    // ComputeBoxStatistics over the given shape boxes (those of the whole shapes set, in its order,
    // when shapes is null); near, when given, receives the boxes inside or overlapping the box, the
    // only ones that can count for a box within it.
    void ComputeShapeStatistics(const Box& box, const ShapeList* shapes, u32& objectsInside, u32& objectsOverlapping,
                                Box& objectsInsideBox, Array<Vector3, Memory::kCategorySectoring>* points,
                                ShapeList* near) const;
    // The root box's last steps: all zero stays, else widened to the min leaf size and clipped to
    // the max area.
    Box ClampRootBox(Box box) const;
    // The chunk half of ComputeBoxStatistics.
    void ComputeChunkStatistics(const Box& box, u32& chunksInside, u32& chunksOverlapping, Box& chunksInsideBox,
                                Array<Vector3, Memory::kCategorySectoring>* points) const;
    // Whether the segment from start over the length along the direction stays above the terrain
    // wherever the terrain is under it, tested a unit apart (over its first 2^20 units at most):
    // 1 above it, 0 meeting it, -1 never over it.
    int IsSegmentAboveTerrain(const Vector3& start, const Vector3& direction, float length) const;
    // FindBestSplitAxis over the given shapes (all when null); near as above. With groundFirst the
    // sector is cut across the ground where it can be, and along the height only where it cannot.
    u8 FindSplitAxis(u32 sector, bool allowHorizontal, bool allowVertical, const ShapeList* shapes,
                     float& splitPosition, ShapeList* near, bool groundFirst) const;
    // FindSplitAxis's choice once the box's contents are counted: the longest axis allowed, cut at
    // its middle, or (adaptive splits, points given) at the inside boxes' corner nearest to it.
    u8 ChooseSplit(const Box& box, bool allowHorizontal, bool allowVertical,
                   const Array<Vector3, Memory::kCategorySectoring>* points, float& splitPosition) const;
    void SetFlag(u32 flag, bool on) { iFlags = on ? (iFlags | flag) : (iFlags & ~flag); }
    // Appends the root sector over box; false when the array cannot grow.
    bool AddRootSector(const Box& box);
    // Appends the two children of the sector split at the position; false when the tree cannot grow.
    bool SplitSector(u32 sector, u8 axis, float position);
    // Reads the sector entries; false when they do not form a tree.
    bool LoadSectors(File& file, u32 count);

    Scene* pScene;
    Array<Sector, Memory::kCategorySectoring> aSectors;
    u32 iFlags;
    u16 iMaxDepth;
    u16 iMinLeafObjects;
    Vector3 vMinLeafSize;
    Box oMaxArea;
    Box oPVSComputationArea;
    u16 iPVSComputationResolution;
    u8 iFrustumMark;
    u32 iLeafCount;
    // Made by CreateOctree for the computation of the sets, deleted at its end.
    Octree* pOctree;
};

}  // namespace EngineCore
}  // namespace Velmora

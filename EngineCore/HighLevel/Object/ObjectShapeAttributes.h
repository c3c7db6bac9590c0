// The shape attribute block: what an object draws (its mesh instance and curves), its world box
// and sphere kept for the renderer's shadow pass, its record section and the ray picking of its
// mesh subsets.
#pragma once

#include "EngineCore/HighLevel/Graphics/Renderables/GFXCurve.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXMesh;
class GFXMeshInstance;

class ObjectShapeAttributes : public ObjectAttributes {
public:
    enum Flags : u8 { kFlagHasMeshInstance = 0x2, kFlagHasCurves = 0x4 };

    ObjectShapeAttributes();
    // Destroys the mesh instance and the curves.
    ~ObjectShapeAttributes() override;

    u8 GetFlags() const { return iFlags; }
    GFXMeshInstance* GetMeshInstance() const { return pMeshInstance; }
    // Replaces the mesh instance by a new one showing the mesh (null: an instance without a mesh);
    // false, with no instance left, when it cannot be allocated.
    bool CreateMeshInstance(GFXMesh* mesh);
    void DestroyMeshInstance();
    // Clears the instance's colour buffers and materials and takes its mesh away; false without
    // an instance.
    bool ResetMeshInstance();
    // Copies the instance into this block's, made when missing; true without change for null.
    bool CopyMeshInstance(const GFXMeshInstance* instance);
    // A new curve without points, appended; null when the list cannot grow.
    GFXCurve* AddCurve();
    // Destroys the curve; the others keep their order; an index at or beyond the count does nothing.
    // The shape still announces curves until its next save.
    void RemoveCurveAt(u32 index);
    u32 GetCurveCount() const { return aCurves.GetCount(); }
    GFXCurve* GetCurveAt(u32 index) { return index < aCurves.GetCount() ? &aCurves[index] : nullptr; }

    // A skinned instance goes back to its skeleton's initial pose.
    void OnObjectReinit() override;
    // The result of the last ComputeBoundingBox.
    const Box& GetWorldBox() const { return oWorldBox; }
    const Sphere& GetWorldSphere() const { return oWorldSphere; }

    // The triangles of the instance's mesh for ray casts and visibility sets (GFXMesh's picking
    // view); false while the shape announces no instance or the instance has no mesh.
    bool GetPickingMesh(MeshRayPicking::Mesh& mesh) const;
    // Picks the mesh's subsets with a segment between two world points: the segment is brought
    // into the object's space, tested against the mesh, and each hit distance given back as the
    // squared world distance from the segment's start. Lists as MeshRayPicking fills them.
    bool SearchIntersectingMeshSubsets(const MeshRayPicking::Mesh& mesh, const Ray3& ray, Array<u32>& subsets,
                                       Array<float>* distances, Array<u32>* triangles) const;
    // The nearest hit (the earlier one on equal distances); false, outputs untouched, on no hit.
    bool SearchNearestIntersectingMeshSubset(const MeshRayPicking::Mesh& mesh, const Ray3& ray, u32& subset,
                                             float* distance, u32* triangle) const;

    // The shape section of the object record (curves are not part of it). Load is false when the
    // section cannot be opened or the mesh instance cannot be loaded; Save when the section cannot
    // be begun.
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;
    // Copies the source shape's mesh instance (not its curves); true when it has none.
    bool Copy(const Object* source) override;
    // The instance's mesh, its skeleton, and the materials of its subsets with what they use.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;

    // The box of the mesh (widened by a skinned pose's box) and of the curves in world space, kept
    // with its sphere; a cube around it when the instance's mesh options skip the frustum test.
    // Six zeros and false with neither a mesh nor curves.
    bool ComputeBoundingBox(Box& box) override;

private:
    u8 iFlags;
    // Owned; null until a mesh instance is made for the shape.
    GFXMeshInstance* pMeshInstance;
    // Owned, constructed in place.
    Array<GFXCurve, 0> aCurves;
    Box oWorldBox;
    Sphere oWorldSphere;
};

}  // namespace EngineCore
}  // namespace Velmora

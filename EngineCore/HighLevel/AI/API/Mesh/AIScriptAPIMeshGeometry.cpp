// AIScriptAPIMesh: bounding volumes (and the shapes that show the mesh), normals, tangents, and
// the lookup of loaded meshes by name.
#include <cmath>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// From this rounded angle on, normals are averaged around each position rather than smoothed.
const float kAveragingAngle = 179.0f;
const float kRadiansPerDegree = 0.017453292f;

bool ShowsMesh(const Object& object, const GFXMesh* mesh) {
    if (!(object.GetType() & Object::kTypeShape)) return false;
    const auto* shape = static_cast<const ObjectShapeAttributes*>(object.GetAttributes(Object::kTypeShape));
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    return instance && instance->GetMesh() == mesh;
}

// The shapes showing the mesh in the scenes of the current game's local users get stale bounds
// (an object seen through two users twice).
void InvalidateShapesShowing(const GFXMesh* mesh) {
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    for (u32 u = 0; game && u < game->GetLocalPlayerCount(); ++u) {
        const GamePlayer* user = game->GetLocalPlayerAt(u);
        const Scene* scene = user ? user->GetScene() : nullptr;
        for (u32 i = 0; scene && i < scene->GetObjectCount(); ++i) {
            Object* object = scene->GetObjectAt(i);
            if (object && ShowsMesh(*object, mesh)) object->InvalidateBoundingVolumesInternal(true, false);
        }
    }
}

// The angle to whole degrees, a fraction of exactly one half rounding down.
float RoundedDegrees(float angle) {
    const float whole = std::floor(angle);
    return angle - whole > 0.5f ? whole + 1.0f : whole;
}
}  // namespace

void AIScriptAPIMesh::SetSubsetBoundingBox(GFXMesh* mesh, u32 subset, float xmin, float ymin, float zmin, float xmax,
                                           float ymax, float zmax) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s) return;
    s->SetBoundingBox(Box(Vector3(xmin, ymin, zmin), Vector3(xmax, ymax, zmax)));
    mesh->UpdateBoundingVolumes();
    InvalidateShapesShowing(mesh);
}

void AIScriptAPIMesh::UpdateBoundingVolumes(GFXMesh* mesh) {
    if (!mesh) return;
    mesh->ComputeBoundingVolumes();
    InvalidateShapesShowing(mesh);
}

void AIScriptAPIMesh::ComputeSubsetVertexNormals(GFXMesh* mesh, u32 subset, float angle) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s) return;
    const float degrees = RoundedDegrees(angle);
    if (degrees >= kAveragingAngle) {
        s->ComputeAverageNormals();
        return;
    }
    s->ComputeNormals();
    s->SmoothNormals(degrees * kRadiansPerDegree);
}

void AIScriptAPIMesh::ComputeSubsetVertexTangents(GFXMesh* mesh, u32 subset) {
    if (GFXMeshSubset* s = GetSubset(mesh, subset)) s->BuildTangentSpace();
}

AIScriptAPIHandleResult AIScriptAPIMesh::GetResourceHandle(StringView name) {
    const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->SearchResource(Resource::kTypeMesh, String(name.GetText()),
                                                           Kernel::GetInstance()->GetDataProfileName())
                                 : nullptr;
    // The search may give a temporary resource of another type by that name.
    const bool isMesh = resource && resource->GetType() == Resource::kTypeMesh;
    return {AIStack::kHandleMesh, isMesh ? resource : nullptr, false};
}

}  // namespace EngineCore
}  // namespace Velmora

// The "shape" package's mesh rows: the shown mesh's name and counts, and the runtime meshes
// scripts make, fetch and show.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
AIScriptAPIHandleResult MeshHandle(GFXMesh* mesh) { return {AIStack::kHandleMesh, mesh, false}; }

// The object's shape block, made when the object has none; null when it cannot be.
ObjectShapeAttributes* ShapeBlockOf(Object* object) {
    if (!object) return nullptr;
    if (!(object->GetType() & Object::kTypeShape)) object->CreateAttributes(Object::kTypeShape, true);
    if (!(object->GetType() & Object::kTypeShape)) return nullptr;
    return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
}

// Shows the mesh in the block's instance, made when missing; the object's bounds follow it. A
// mesh that only the instance held goes with it: handles on it are forgotten first, so that a
// script keeping one reads an invalid handle rather than a freed mesh.
bool ShowMesh(Object* object, ObjectShapeAttributes* shape, GFXMesh* mesh) {
    bool shown = true;
    if (GFXMeshInstance* instance = shape->GetMeshInstance()) {
        GFXMesh* previous = instance->GetMesh();
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        if (previous && previous != mesh && previous->GetRefCount() == 1 && stack)
            stack->ForgetTemporaryHandleObject(previous);
        instance->SetMesh(mesh);
    } else
        shown = shape->CreateMeshInstance(mesh);
    object->InvalidateBoundingVolumesInternal(true, false);
    return shown;
}
}  // namespace

String AIScriptAPIShape::GetMeshName(Object* object) {
    const GFXMesh* mesh = GetMeshOf(object);
    return mesh ? mesh->GetName() : String();
}

u32 AIScriptAPIShape::GetMeshTriangleCount(Object* object) {
    const GFXMesh* mesh = GetMeshOf(object);
    u32 count = 0;
    for (u32 i = 0; mesh && i < mesh->GetSubsetCount(); ++i) {
        const GFXMeshSubset* subset = mesh->GetSubsetAt(i);
        const GFXIndexBuffer* indices = subset->GetIB();
        const GFXVertexBuffer* vertices = subset->GetVB();
        count += (indices ? indices->GetIndexCount() : vertices ? vertices->GetVertexCount() : 0) / 3;
    }
    return count;
}

u32 AIScriptAPIShape::GetMeshVertexCount(Object* object) {
    const GFXMesh* mesh = GetMeshOf(object);
    u32 count = 0;
    for (u32 i = 0; mesh && i < mesh->GetSubsetCount(); ++i) {
        const GFXVertexBuffer* vertices = mesh->GetSubsetAt(i)->GetVB();
        count += vertices ? vertices->GetVertexCount() : 0;
    }
    return count;
}

AIScriptAPIHandleResult AIScriptAPIShape::CreateRuntimeMesh(Object* object, bool cloneExisting) {
    ObjectShapeAttributes* shape = ShapeBlockOf(object);
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!shape || !factory) return MeshHandle(nullptr);
    auto* mesh = static_cast<GFXMesh*>(factory->CreateTemporaryResource(Resource::kTypeMesh));
    if (!mesh) return MeshHandle(nullptr);
    const GFXMeshInstance* instance = shape->GetMeshInstance();
    if (cloneExisting && instance && instance->GetMesh()) mesh->Copy(instance->GetMesh());
    const bool shown = ShowMesh(object, shape, mesh);
    // The instance holds its own reference; without one the mesh goes with the creation's.
    mesh->Release();
    return MeshHandle(shown ? mesh : nullptr);
}

AIScriptAPIHandleResult AIScriptAPIShape::GetMesh(Object* object) { return MeshHandle(GetMeshOf(object)); }

bool AIScriptAPIShape::SetMesh(Object* object, GFXMesh* mesh) {
    ObjectShapeAttributes* shape = mesh ? ShapeBlockOf(object) : nullptr;
    return shape && ShowMesh(object, shape, mesh);
}

}  // namespace EngineCore
}  // namespace Velmora

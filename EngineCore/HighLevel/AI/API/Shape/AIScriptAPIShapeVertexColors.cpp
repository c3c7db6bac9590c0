// The "shape" package's vertex-colour rows: per-subset colour buffers of a shape's mesh instance,
// made, destroyed, locked, painted and read one vertex at a time, switched between static and
// dynamic use, and baked from the scene's lights.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIVertexBlock.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef GFXVertexBuffer ColorVB;

// The subset's colour buffer on the shape path; null when the instance announces none or the
// subset's entry is empty.
ColorVB* ColorBufferOf(Object* object, u32 subset) {
    const GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    if (!instance || !(instance->GetFlags() & GFXMeshInstance::kFlagHasColorVBs)) return nullptr;
    return instance->GetColorVB(subset);
}

// The four colour bytes of a vertex inside the buffer's current lock; null without a lock, or
// for a vertex the locked range does not hold.
u8* LockedColor(Object* object, u32 subset, u32 vertex) {
    return AIScriptAPILockedVertices(ColorBufferOf(object, subset), ColorVB::kColor, vertex, 1);
}
}  // namespace

int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeVertexColor& value) {
    if (value.bFound) return PushByteColorResult(state, value.oColor);
    for (int i = 0; i < 4; ++i) lua_pushnil(state);
    return 4;
}

u32 AIScriptAPIShape::GetMeshSubsetVertexColorCount(Object* object, u32 subset) {
    const ColorVB* buffer = ColorBufferOf(object, subset);
    return buffer ? buffer->GetVertexCount() : 0;
}

bool AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer(Object* object, u32 subset) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh || subset >= mesh->GetSubsetCount()) return false;
    // A subset drawing from no buffer of its own has no vertex count to copy.
    const ColorVB* vertices = mesh->GetSubsetAt(subset)->GetVB();
    if (!vertices) return false;
    ColorVB* buffer = nullptr;
    if (!ColorVB::Create(ColorVB::kFormatColor, ColorVB::kUsageStatic, 0, vertices->GetVertexCount(), &buffer)) {
        if (buffer) buffer->Release();
        return false;
    }
    instance->SetColorVB(subset, buffer);
    buffer->Release();
    return true;
}

void AIScriptAPIShape::DestroyMeshSubsetVertexColorBuffer(Object* object, u32 subset) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (mesh && subset < mesh->GetSubsetCount()) instance->SetColorVB(subset, nullptr);
}

bool AIScriptAPIShape::LockMeshSubsetVertexColorBuffer(Object* object, u32 subset, u32 mode) {
    ColorVB* buffer = ColorBufferOf(object, subset);
    return buffer && buffer->Lock(ColorVB::LockMode(mode & 0xFF), 0, 0, ColorVB::kLockOptionNone);
}

void AIScriptAPIShape::UnlockMeshSubsetVertexColorBuffer(Object* object, u32 subset) {
    if (ColorVB* buffer = ColorBufferOf(object, subset)) buffer->Unlock();
}

void AIScriptAPIShape::SetMeshSubsetVertexColor(Object* object, u32 subset, u32 vertex, u32 red, u32 green, u32 blue,
                                                u32 alpha) {
    u8* color = LockedColor(object, subset, vertex);
    if (!color) return;
    color[0] = static_cast<u8>(red);
    color[1] = static_cast<u8>(green);
    color[2] = static_cast<u8>(blue);
    color[3] = static_cast<u8>(alpha);
}

AIScriptAPIShapeVertexColor AIScriptAPIShape::GetMeshSubsetVertexColor(Object* object, u32 subset, u32 vertex) {
    const u8* color = LockedColor(object, subset, vertex);
    if (!color) return {};
    return {GFXColor(color[0], color[1], color[2], color[3]), true};
}

void AIScriptAPIShape::SetMeshSubsetVertexColors(Object* object, u32 subset, u32 first, u32 count, u32 stride,
                                                 const void* colors) {
    AIScriptAPIVertexBlock block;
    block.iFirst = first;
    block.iCount = count;
    block.iStride = stride;
    block.pSource = colors;
    block.iElementBytes = 4;
    block.bReverseColor = true;
    AIScriptAPIWriteVertexBlock(ColorBufferOf(object, subset), ColorVB::kColor, block);
}

void AIScriptAPIShape::SetMeshSubsetVertexColorBufferDynamic(Object* object, u32 subset, bool dynamic) {
    if (ColorVB* buffer = ColorBufferOf(object, subset))
        buffer->ChangeUsage(dynamic ? ColorVB::kUsageDynamic : ColorVB::kUsageStatic);
}

bool AIScriptAPIShape::IsMeshSubsetVertexColorBufferDynamic(Object* object, u32 subset) {
    const ColorVB* buffer = ColorBufferOf(object, subset);
    return buffer && buffer->GetUsage() == ColorVB::kUsageDynamic;
}

bool AIScriptAPIShape::ComputeMeshSubsetVertexColors(Object* object, u32 subset) {
    Scene* scene = object ? object->GetScene() : nullptr;
    SceneLightmapManager* lightmaps = scene ? scene->GetLightmapManager() : nullptr;
    return lightmaps && lightmaps->ComputeVertexColors(object->GetID(), subset);
}

}  // namespace EngineCore
}  // namespace Velmora

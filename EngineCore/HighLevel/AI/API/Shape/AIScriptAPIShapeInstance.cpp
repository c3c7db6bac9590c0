// The "shape" package's shape path and the rows that set the mesh instance's own values: opacity,
// light and projector masks, options and the frustum-culled index buffers.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

namespace Velmora {
namespace EngineCore {

// Finds an object's mesh instance and reads or changes the settings that hold for the whole
// instance. Every call looks the instance up again through GetMeshInstance, so no pointer is kept
// between calls. Mask and option setters read the current word, change the chosen bits and write
// the whole word back, which keeps the other bits. Frustum culling also needs the mesh, whose
// subset count bounds its loop.
GFXMeshInstance* AIScriptAPIShape::GetMeshInstance(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    const auto* shape = static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    return shape ? shape->GetMeshInstance() : nullptr;
}

// Null means either that there is no instance or that the instance has no mesh.
GFXMesh* AIScriptAPIShape::GetMeshOf(Object* object) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    return instance ? instance->GetMesh() : nullptr;
}

void AIScriptAPIShape::SetMeshOpacity(Object* object, float opacity) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    if (!instance) return;
    // NaN fails both tests and gives 0.
    const float clamped = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
    // Stored as one byte, so 1.5 is clamped to 1 and kept as 255, and a value read back may differ
    // slightly from the one given.
    instance->SetOpacity(UnitColorByte(clamped));
}

float AIScriptAPIShape::GetMeshOpacity(Object* object) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    // A result of 0 can mean full transparency or no mesh instance.
    return instance ? UnitColorComponent(instance->GetOpacity()) : 0.0f;
}

void AIScriptAPIShape::SetMeshLightMaskBit(Object* object, u32 bit, bool value) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    // Bit 35 selects the same bit as 3, while bit 20 selects none and leaves the mask as it was.
    if (instance) instance->SetLightMask(WithMaskBit(instance->GetLightMask(), ScriptMaskBit(bit), value));
}

bool AIScriptAPIShape::GetMeshLightMaskBit(Object* object, u32 bit) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    // Bits 16 to 31 read as false, since they address nothing in the mask.
    return instance && (instance->GetLightMask() & ScriptMaskBit(bit)) != 0;
}

void AIScriptAPIShape::SetMeshProjectorMaskBit(Object* object, u32 bit, bool value) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    if (instance) instance->SetProjectorMask(WithMaskBit(instance->GetProjectorMask(), ScriptMaskBit(bit), value));
}

bool AIScriptAPIShape::GetMeshProjectorMaskBit(Object* object, u32 bit) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    return instance && (instance->GetProjectorMask() & ScriptMaskBit(bit)) != 0;
}

void AIScriptAPIShape::SetMeshOption(Object* object, u32 options, bool enable) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    if (!instance) return;
    const u32 word = instance->GetMeshOptions();
    // With word 5 (binary 101) and options 6 (110), enabling gives 7 (111) and disabling gives 1
    // (001).
    instance->SetMeshOptions(enable ? word | options : word & ~options);
}

bool AIScriptAPIShape::GetMeshOption(Object* object, u32 options) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    // One shared bit is enough: word 1 with options 3 gives true. To learn whether several options
    // are all set, ask for each one separately; options 0 gives false.
    return instance && (instance->GetMeshOptions() & options) != 0;
}

void AIScriptAPIShape::EnableMeshFrustumCulling(Object* object, bool enable) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh) return;
    if (!enable) {
        // One call drops the buffers of the whole instance, so no loop over subsets is needed
        // here.
        instance->DestroyRuntimeDynamicIBs();
        return;
    }
    // A subset that cannot be culled (skinned, too many vertices) keeps drawing whole.
    for (u32 subset = 0; subset < mesh->GetSubsetCount(); ++subset) instance->CreateRuntimeDynamicIB(subset);
}

}  // namespace EngineCore
}  // namespace Velmora

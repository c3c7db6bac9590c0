// Marks the materials of the demo game's Stage scene for shadows: the block, standing above the
// floor's top face, casts them and the floor receives them.
#pragma once

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace Test {

inline void MarkStageShadowMaterials(EngineCore::Scene& scene) {
    using namespace EngineCore;
    for (u32 i = 0; i < scene.GetObjectCount(); ++i) {
        auto* shape = static_cast<ObjectShapeAttributes*>(scene.GetObjectAt(i)->GetAttributes(Object::kTypeShape));
        GFXMaterial* material =
            shape && shape->GetMeshInstance() ? shape->GetMeshInstance()->GetMaterialAt(0) : nullptr;
        if (!material) continue;
        if (shape->GetWorldBox().max.y > 1.0f)
            material->SetDynLightingShadowCaster(true);
        else
            material->SetDynLightingShadowReceiver(true);
    }
}

}  // namespace Test
}  // namespace Velmora

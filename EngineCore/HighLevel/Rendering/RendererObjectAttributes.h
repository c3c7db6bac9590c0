// The renderer's typed access to a scene object's camera and light attribute blocks (null for a
// null object or an object without that block).
#pragma once

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"

namespace Velmora {
namespace EngineCore {

inline ObjectCameraAttributes* CameraAttributes(const Object* object) {
    return object ? static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera)) : nullptr;
}

inline ObjectLightAttributes* LightAttributes(const Object* object) {
    return object ? static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight)) : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora

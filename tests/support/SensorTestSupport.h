// Shared helpers of the tests that give objects sensors: an object's sensor block, and sphere and
// box sensors added to it with an ID.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"

namespace Velmora {
namespace Test {

inline EngineCore::ObjectSensorAttributes* Sensors(EngineCore::Object* object) {
    return static_cast<EngineCore::ObjectSensorAttributes*>(object->GetAttributes(EngineCore::Object::kTypeSensor));
}

// The index of a new sphere sensor in the object's local space.
inline EngineCore::u32 AddSphereSensor(EngineCore::Object* object, EngineCore::u8 id, const EngineCore::Vector3& center,
                                       float radius) {
    EngineCore::u32 index = EngineCore::kInvalidIndex;
    EXPECT_TRUE(Sensors(object)->CreateSensor(index));
    Sensors(object)->SetSensorIDAt(index, id);
    Sensors(object)->SetSensorLocalSphereAt(index, EngineCore::Sphere(center, radius));
    return index;
}

// The index of a new box sensor in the object's local space.
inline EngineCore::u32 AddBoxSensor(EngineCore::Object* object, EngineCore::u8 id, const EngineCore::Vector3& min,
                                    const EngineCore::Vector3& max) {
    EngineCore::u32 index = EngineCore::kInvalidIndex;
    EXPECT_TRUE(Sensors(object)->CreateSensor(index));
    Sensors(object)->SetSensorIDAt(index, id);
    Sensors(object)->SetSensorShapeTypeAt(index, EngineCore::kObjectSensorShapeTypeBox);
    Sensors(object)->SetSensorLocalBoxAt(index, EngineCore::Box(min, max));
    return index;
}

}  // namespace Test
}  // namespace Velmora

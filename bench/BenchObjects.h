// Objects the benchmarks share: a group record's worth of children made through the factory.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"

namespace Velmora {
namespace Bench {

// A group (ID 1) of childCount children (IDs from 2) placed along x; every child is a camera, or
// with alternate, every other one a dummy.
inline EngineCore::Object* MakeGroup(EngineCore::ObjectFactory* factory, EngineCore::u32 childCount, bool alternate) {
    using namespace EngineCore;
    Object* group = factory->CreateObject(Object::kTypeGroup, 1);
    for (u32 i = 0; i < childCount; ++i) {
        const u32 type = alternate && !(i % 2) ? Object::kTypeDummy : Object::kTypeCamera;
        Object* child = factory->CreateObject(type, 2 + i);
        child->GetTransform().SetTranslation(Vector3(1.0f * i, 2.0f, 3.0f), kParentSpace);
        group->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
        child->Release();
    }
    return group;
}

}  // namespace Bench
}  // namespace Velmora

// Base of the attribute blocks an object carries, one per type bit: the owning object and the
// notifications through which the object forwards its life events to each block.
#pragma once

#include "EngineCore/LowLevel/Core/Box.h"

namespace Velmora {
namespace EngineCore {

class Object;

class ObjectAttributes {
public:
    ObjectAttributes() : pObject(nullptr) {}
    virtual ~ObjectAttributes();
    ObjectAttributes(const ObjectAttributes&) = delete;
    ObjectAttributes& operator=(const ObjectAttributes&) = delete;

    Object* GetObject() const { return pObject; }
    // Recorded by the object when it creates the block.
    void SetObject(Object* object) { pObject = object; }

    virtual void OnObjectParentChanged() {}
    virtual void OnObjectSceneWillChange() {}
    virtual void OnObjectSceneChanged() {}
    // The object's transform changed.
    virtual void OnObjectUpdate() {}
    // Once, right after the object created the block, recorded itself and set the type bit.
    virtual void OnObjectChanged() {}
    // Writes the block's world-space box; false when it has none.
    virtual bool ComputeBoundingBox(Box& box) = 0;

private:
    Object* pObject;
};

}  // namespace EngineCore
}  // namespace Velmora

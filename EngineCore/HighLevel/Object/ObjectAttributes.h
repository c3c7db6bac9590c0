// Base of the attribute blocks an object carries, one per type bit: the owning object and the
// notifications through which the object forwards its life events to each block.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"

namespace Velmora {
namespace EngineCore {

class File;
class Object;
class ObjectModel;

class ObjectAttributes {
public:
    ObjectAttributes() : pObject(nullptr) {}
    virtual ~ObjectAttributes();
    ObjectAttributes(const ObjectAttributes&) = delete;
    ObjectAttributes& operator=(const ObjectAttributes&) = delete;

    Object* GetObject() const { return pObject; }
    // Recorded by the object when it creates the block.
    void SetObject(Object* object) { pObject = object; }

    // Reads the block's section of an object record of the given version; false when the section
    // cannot be opened.
    virtual bool Load(File& file, u8 version) = 0;
    // Writes the block's section; false when it cannot be begun.
    virtual bool Save(File& file) = 0;
    // Copies the settings of the source object's block of the same kind; true.
    virtual bool Copy(const Object* source);
    // Appends the resources the block uses (type 0x7FFFFFFF: every type) that the list lacks;
    // true when something was appended.
    virtual bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                           bool excludeModels);
    // Appends the object models the block uses that the list lacks; true when something was appended.
    virtual bool SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& list);

    virtual void OnObjectModelChanged() {}
    virtual void OnObjectParentChanged() {}
    virtual void OnObjectSceneWillChange() {}
    virtual void OnObjectSceneChanged() {}
    // The object's transform changed.
    virtual void OnObjectUpdate() {}
    // After the object's controllers were re-initialised.
    virtual void OnObjectReinit() {}
    virtual void OnObjectRunOneFrame(float) {}
    // Once, right after the object created the block, recorded itself and set the type bit.
    virtual void OnObjectChanged() {}
    virtual void OnObjectActivate() {}
    virtual void OnObjectDeactivate() {}
    // Writes the block's world-space box; false when it has none.
    virtual bool ComputeBoundingBox(Box& box) = 0;

private:
    Object* pObject;
};

}  // namespace EngineCore
}  // namespace Velmora

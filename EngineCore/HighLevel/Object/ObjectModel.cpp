// ObjectModel: reference counting, the default object, copying and the searches through it.
#include "EngineCore/HighLevel/Object/ObjectModel.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Manages the life of a model and of the default object it owns, and runs searches, checks and
// copies through that object. The creator holds the first reference; when Release drops the last
// one, the model leaves the factory's list and is freed, and its destructor lets the default
// object go. CreateDefaultObject has to succeed before a search or a copy can, since those return
// false without a default object. Both searches share one flag that stops them from entering the
// same model again.
ObjectModel::ObjectModel()
    : iHeaderVariant(static_cast<u8>(Kernel::GetInstance()->GetDefaultHeaderVariant())),
      iRefCount(1),
      iFlags(0),
      pDefaultObject(nullptr),
      bSearching(false) {}

ObjectModel::~ObjectModel() { DestroyDefaultObject(); }

ObjectModelFactory* ObjectModel::GetFactory() { return Kernel::GetInstance()->GetObjectModelFactory(); }

u32 ObjectModel::Release() {
    if (--iRefCount != 0) return iRefCount;
    ObjectModelFactory* factory = GetFactory();
    // Unregistering comes before freeing, so that the factory's list does not keep a pointer to a
    // freed model.
    if (factory) factory->RemoveObjectModel(this);
    ObjectModel* self = this;
    Free(self);
    return 0;
}

bool ObjectModel::CreateDefaultObject(u32 type) {
    // An existing default object is kept even when its type differs from the one asked for.
    if (pDefaultObject) return true;
    ObjectFactory* factory = Object::GetFactory();
    Object* object = factory ? factory->CreateObject(type, 0) : nullptr;
    if (!object) return false;
    pDefaultObject = object;
    object->SetModel(this);
    object->SetID(0);
    return true;
}

void ObjectModel::DestroyDefaultObject() {
    Object* object = pDefaultObject;
    if (!object) return;
    object->DetachModel();  // the default object holds no reference on its model
    pDefaultObject = nullptr;
    object->Release();
}

bool ObjectModel::SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                            bool) const {
    // If A refers to B and B back to A, the search that started in A gets false on its second
    // visit there instead of recursing without end. False also stands for nothing found.
    if (!pDefaultObject || bSearching) return false;
    bSearching = true;
    const bool found = pDefaultObject->SearchReferencedResources(type, resources, modifiedOnly, false);
    bSearching = false;
    return found;
}

bool ObjectModel::SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& models) const {
    if (!pDefaultObject || bSearching) return false;
    bSearching = true;
    const bool found = pDefaultObject->SearchReferencedObjectModels(types, models);
    bSearching = false;
    return found;
}

bool ObjectModel::CheckIntegrity(bool fix) { return CheckObjectIntegrityRecursive(fix, pDefaultObject); }

bool ObjectModel::CheckObjectIntegrityRecursive(bool fix, Object* object) {
    const ObjectGroupAttributes* group = object ? object->GetGroupAttributes() : nullptr;
    // Null and objects without sub-objects of their own end the recursion as sound.
    if (!group) return true;
    bool sound = true;
    for (u32 i = 0; i < group->GetSubObjectCount(); ++i) {
        Object* child = group->GetSubObjectAt(i);
        if (!child) continue;
        if (child->GetModel() == this) {
            // Without fix the first loop ends the check. With fix the walk goes on through the
            // whole hierarchy and the result is true, since a repaired loop does not count against
            // it.
            if (!fix) return false;
            Log::WarningF(Log::kCategoryLoadSave, "Model '%s' had an integrity problem (looping references): fixed.",
                          sName.GetText());
            child->DetachModel();
        }
        if (!CheckObjectIntegrityRecursive(fix, child)) sound = false;
    }
    return sound;
}

bool ObjectModel::Copy(const ObjectModel& source) {
    // Flags and name are taken before the default objects are checked, so they have changed even
    // when the result is false.
    iFlags = source.iFlags;
    sName = source.sName;
    if (!pDefaultObject || !source.pDefaultObject) return false;
    return pDefaultObject->Copy(*source.pDefaultObject, false);
}

bool ObjectModel::UpdateDefaultObject(const Object* object) {
    if (!pDefaultObject || !object || !pDefaultObject->Copy(*object, false)) return false;
    Transform& transform = pDefaultObject->GetTransform();
    // Placement, temporary flag and ID are set after the copy, so that whatever it brought over
    // for them does not stay in the template. The scale is not reset here.
    transform.SetTranslation(Vector3(0.0f, 0.0f, 0.0f), kParentSpace);
    transform.SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), kGlobalSpace);
    pDefaultObject->SetFlags(pDefaultObject->GetFlags() & ~Object::kFlagTemporary);
    pDefaultObject->SetID(0);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora

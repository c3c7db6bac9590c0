// ObjectModelFactory: lookups by name, loading model files, creating and cloning models, and the
// content dump.
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps the list of living models and makes new ones from files, types or other models. A lookup
// tries the list first and turns to the model file only on a miss. Loading, creating and cloning
// all go through NewObjectModel, which registers the model before its content is filled in. The
// list holds bare pointers; an entry goes when ObjectModel::Release drops the last reference and
// calls RemoveObjectModel.
const char* const kObjectModelFactorySourcePath = "EngineCore/HighLevel/Object/ObjectModelFactory";
const char* const kModelRule = "============================================================";
}  // namespace

ObjectModelFactory::ObjectModelFactory() : sModelFolder("Models/") {}

ObjectModel* ObjectModelFactory::GetObjectModel(const String& name, const String& dataProfile) {
    if (name.IsEmpty()) return nullptr;
    ObjectModel* model = SearchObjectModel(name, dataProfile);
    if (model) {
        // A loaded model already carries its creator's reference, so in both cases the caller owes
        // one Release.
        model->AddRef();
        return model;
    }
    model = LoadObjectModel(name, dataProfile);
    if (!model) Log::WarningF(Log::kCategoryNone, "Cannot load object model '%s'", name.GetText());
    return model;
}

ObjectModel* ObjectModelFactory::SearchObjectModel(const String& name, const String&) const {
    for (ObjectModel* model : aModels) {
        // Names need not be unique: a clone carries its source's name, and the one registered
        // earlier is found.
        if (model->GetName() == name) return model;
    }
    return nullptr;
}

ObjectModel* ObjectModelFactory::LoadObjectModel(const String& name, const String&) {
    if (Kernel::GetInstance()->GetWillShutdown()) {
        Log::Warning(Log::kCategoryLoadSave, "Cancelled model loading because engine will shutdown");
        return nullptr;
    }
    if (name.IsEmpty()) {
        Log::Warning(Log::kCategoryNone, "Trying to load a model with an empty name");
        return nullptr;
    }
    String path;
    if (!ObjectModel::GetFilePathForLoad(name, path)) {
        Log::WarningF(Log::kCategoryLoadSave, "Bad object model file name: '%s'", name.GetText());
        return nullptr;
    }
    File file;
    // The file is opened before a model is made, so a missing file leaves no empty model in the
    // list.
    if (!file.OpenBinaryForLoad(path)) return nullptr;
    ObjectModel* model = NewObjectModel(Object::kTypeDummy);
    if (model) {
        // The name must be set before Load, which takes the pack folder from it. As the model is
        // already registered, a lookup of the same name during loading finds it instead of reading
        // the file again.
        model->SetName(name);
        model->Load(file, false);
    }
    file.Close();
    return model;
}

ObjectModel* ObjectModelFactory::NewObjectModel(u32 type) {
    ObjectModel* model = nullptr;
    if (!Alloc(model, true, kObjectModelFactorySourcePath, __LINE__, Memory::kCategoryObjects)) {
        Log::Warning(Log::kCategoryNone, "Cannot allocate memory for a model object");
        return nullptr;
    }
    model->CreateDefaultObject(type);
    AddObjectModel(model);
    return model;
}

ObjectModel* ObjectModelFactory::CreateObjectModel(u32 type) { return NewObjectModel(type); }

ObjectModel* ObjectModelFactory::CloneObjectModel(const ObjectModel* source) {
    if (!source) return nullptr;
    ObjectModel* model = NewObjectModel(Object::kTypeDummy);
    // Copy needs a default object on both sides; the dummy made above is the one it copies into.
    if (model) model->Copy(*source);
    return model;
}

void ObjectModelFactory::RemoveObjectModel(ObjectModel* model) {
    // Removing a model that is not in the list does nothing.
    const u32 index = aModels.Find(model);
    if (index != kInvalidIndex) aModels.RemoveAt(index);
}

void ObjectModelFactory::DumpContent() const {
    Log::Message(Log::kCategoryNone, kModelRule);
    Log::Message(Log::kCategoryNone, "Dumping Object Model Factory :");
    Log::Message(Log::kCategoryNone, kModelRule);
    for (u32 i = 0; i < aModels.GetCount(); ++i) {
        const ObjectModel* model = aModels[i];
        const char* name = model->GetName().IsEmpty() ? "Unknown" : model->GetName().GetText();
        // The index is padded to three digits, so entry 7 prints as [007].
        Log::MessageF(Log::kCategoryNone, "    [%.3d] '%s' (ref:%d)", static_cast<int>(i), name,
                      static_cast<int>(model->GetRefCount()));
    }
    Log::Message(Log::kCategoryNone, kModelRule);
}

}  // namespace EngineCore
}  // namespace Velmora

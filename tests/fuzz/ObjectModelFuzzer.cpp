// Fuzz target of the object model file (.mdo) loader. Input: a whole model file. The loaded
// model's default object is checked for loops, searched for references and saved.
#include <cstdint>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

// Sizes above 2,147,483,647, the largest signed 32-bit value, are turned away before the kernel
// scope is set up. That scope is declared before the file, so it is destroyed after it and
// outlives the model released below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    MemoryFile file(data, size);
    if (!factory || !file.IsOpened()) return 0;

    {
        // The block destroys this list before a model is created, so the scan and the load share
        // nothing but the file.
        ResourceRefList resources;
        ObjectModel::ReadReferencedResources(file.Get(), resources);
    }
    ObjectModel* model = factory->CreateObjectModel(Object::kTypeDummy);
    if (!model) return 0;
    model->SetName(String("Fuzz"));
    // A rejected file skips this whole branch but still reaches the Release below. The result of
    // Save is ignored, as a failed save is no error here.
    if (model->Load(file.Get(), false)) {
        model->CheckIntegrity(false);
        ResourceRefList resources;
        model->SearchReferencedResources(Resource::kTypeAll, resources, false, false);
        Array<ObjectModel*> models;
        model->SearchReferencedObjectModels(Object::kTypeAll, models);
        MemoryFile saved(Velmora::Fuzz::kSaveReserve);
        if (saved.IsOpened()) model->Save(saved.Get());
    }
    model->Release();
    return 0;
}

// Fuzz target of the object record loader. Input: one object record, as a scene file or a model
// file holds it. The loaded object is updated (its transform and bounding volumes computed from
// the loaded values), saved and loaded again into a second object. A sound bank named "Bank" and a
// particle system named "Fire" are registered, so that a sound controller section naming the one
// keeps its controller and emitter records naming the other keep their emitters; so is the trail
// "Wake" for the trail records; the mesh "Rock" and the material "Stone" are registered for the
// shapes' mesh instances. The animation bank "Knight" is registered for the animation controller
// section, whose controller then plays one frame. A loaded dynamics controller builds its body in
// a world and space of the target's own.
#include <ode/ode.h>

#include <cstdint>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    MemoryFile file(data, size);
    if (!factory || !file.IsOpened()) return 0;
    if (ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory()) {
        resources->CreatePersistantResource(Resource::kTypeSoundBank, String("Bank"));
        resources->CreatePersistantResource(Resource::kTypeParticleSystem, String("Fire"));
        resources->CreatePersistantResource(Resource::kTypeTrail, String("Wake"));
        resources->CreatePersistantResource(Resource::kTypeAnimBank, String("Knight"));
    }
    Velmora::Fuzz::RegisterShapeResources();

    Object* object = factory->CreateObject(Object::kTypeDummy, 0);
    if (!object) return 0;
    if (object->Load(file.Get())) {
        object->Update(true);
        if (AnimController* animation = object->GetAnimController())
            animation->RunOneFrame(1.0f / 60.0f, nullptr, true);
        if (DYNController* controller = object->GetDYNController()) {
            dWorldID world = dWorldCreate();
            dSpaceID space = dHashSpaceCreate(nullptr);
            controller->CreateODEBody(world, space);
            controller->UpdateODETransform();
            controller->DestroyBody(false);
            dSpaceDestroy(space);
            dWorldDestroy(world);
        }
        MemoryFile saved(Velmora::Fuzz::kSaveReserve);
        if (saved.IsOpened() && object->Save(saved.Get())) {
            saved.Get().SetPosition(0);
            Object* again = factory->CreateObject(Object::kTypeDummy, 0);
            if (again) {
                again->Load(saved.Get());
                again->Release();
            }
        }
    }
    object->Release();
    return 0;
}

// One frame of an 8192-object hierarchy: every root moves, then every object (parents first)
// brings its transform and bounding volumes up to date.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;

static void BM_ObjectHierarchyUpdate(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    ObjectFactory* factory = kernel->GetObjectFactory();
    // 1024 chains of 8: each object a child of the previous one.
    std::vector<Object*> objects;
    std::vector<Object*> roots;
    for (u32 chain = 0; chain < 1024; ++chain) {
        Object* parent = nullptr;
        for (u32 depth = 0; depth < 8; ++depth) {
            Object* object = factory->CreateObject(Object::kTypeDummy, 0);
            object->GetTransform().SetTranslation(Vector3(1.0f, 0.5f * depth, 0.25f), kParentSpace);
            object->GetTransform().SetRotation(Quaternion(0.0f, 0.0998f, 0.0f, 0.995f), kParentSpace);
            if (parent) object->SetParent(parent, false);
            else roots.push_back(object);
            objects.push_back(object);
            parent = object;
        }
    }
    for (auto _ : state) {
        for (Object* root : roots) root->GetTransform().Translate(Vector3(0.01f, 0.0f, 0.0f), kParentSpace);
        for (Object* object : objects) object->Update(false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        (*it)->SetParent(nullptr, false);
        (*it)->Release();
    }
    kernel->Shutdown();
}
BENCHMARK(BM_ObjectHierarchyUpdate)->Unit(benchmark::kMicrosecond);

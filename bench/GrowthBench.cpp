// Growth benchmarks: each case runs at 1k, 8k and 64k objects (keys, pieces), so that a cost that
// grows faster than the work shows as a ratio above 8 between neighbouring sizes. Scene creation
// with mixed objects; objects created through a scene and released through it, at every doubling
// from 4k to 64k (across the end of the object factory's pool); scene Clear, the temporary half of
// a scene removed, shapes added and filed in the sector tree, a group record loaded and the group
// released, scene save and load, a save past its reserve, a localisation file load, string
// appends, the resources a scene refers to listed, resources put on the factory's load-pending
// list, temporary resources released oldest first, and named resources registered and released;
// a standard hash map under the named resources' access pattern, for scale; last, at 4k and 32k,
// lookups of names no temporary resource bears and a game file body with long reference lists
// loaded.
//
// The measured part of every case runs inside Measured, so that an instruction count can be taken
// of that part alone (bench/growth_table.sh gives callgrind --toggle-collect its name).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Localization.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "bench/BenchObjects.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::QuietKernel;
using Velmora::Bench::SetCounters;

namespace {

// A temporary folder removed (with the files named in Forget) at the end.
class BenchFolder {
public:
    BenchFolder() {
        char name[] = "/tmp/velmora-growthbench-XXXXXX";
        sPath = mkdtemp(name);
    }
    ~BenchFolder() {
        std::remove((sPath + "/Scenes/Growth.scn").c_str());
        std::remove((sPath + "/strings.xml").c_str());
        rmdir((sPath + "/Scenes").c_str());
        rmdir(sPath.c_str());
    }
    const std::string& Path() const { return sPath; }

private:
    std::string sPath;
};

const u32 kMixedTypes[8] = {Object::kTypeDummy,  Object::kTypeShape, Object::kTypeLight, Object::kTypeDummy,
                            Object::kTypeCamera, Object::kTypeShape, Object::kTypeSfx,   Object::kTypeLight};

// Fills the scene with count objects of mixed types spread over a grid.
void FillScene(Scene* scene, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        Object* object = scene->CreateObject(kMixedTypes[i % 8]);
        const Vector3 at(float(i % 256) * 4.0f, float(i % 7), float(i / 256) * 4.0f);
        object->GetTransform().SetTranslation(at, kGlobalSpace);
    }
}

}  // namespace

static void BM_GrowthSceneCreate(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        Scene* scene = nullptr;
        Measured([&] {
            scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
            FillScene(scene, count);
        });
        state.PauseTiming();
        scene->Release();
        state.ResumeTiming();
    }
    SetCounters(state);
}

// count mixed objects created through a scene that already exists; they are removed untimed.
static void BM_GrowthObjectCreate(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    for (auto _ : state) {
        Measured([&] { FillScene(scene, count); });
        state.PauseTiming();
        scene->RemoveAllObjects();
        state.ResumeTiming();
    }
    scene->Release();
    SetCounters(state);
}

// A scene filled with count mixed objects (untimed), then emptied by empty.
template <typename Empty>
void RunFilledSceneEmptied(benchmark::State& state, Empty empty) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        FillScene(scene, count);
        state.ResumeTiming();
        Measured([&] { empty(scene); });
    }
    scene->Release();
    SetCounters(state);
}

// The objects released through their scene, which lets go of all of them at once.
static void BM_GrowthObjectRelease(benchmark::State& state) {
    RunFilledSceneEmptied(state, [](Scene* scene) { scene->RemoveAllObjects(); });
}

static void BM_GrowthSceneClear(benchmark::State& state) {
    RunFilledSceneEmptied(state, [](Scene* scene) { scene->Clear(); });
}

// Every other object of a filled scene made temporary, then the temporary ones removed.
static void BM_GrowthRemoveTemporaries(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        FillScene(scene, count);
        for (u32 i = 0; i < count; i += 2) {
            Object* object = scene->GetObjectAt(i);
            object->SetFlags(object->GetFlags() | Object::kFlagTemporary);
        }
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(scene->RemoveAllTemporaryObjects()); });
    }
    scene->Release();
    SetCounters(state);
}

// Shapes scattered over 2000 x 200 x 2000 units, added one by one and then filed by a sector tree
// built over them.
static void BM_GrowthSectorShapes(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        Scene* scene = nullptr;
        Measured([&] {
            scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
            for (u32 i = 0; i < count; ++i) {
                Object* shape = scene->CreateObject(Object::kTypeShape);
                shape->GetTransform().SetTranslation(Vector3(place(random), place(random) * 0.1f, place(random)),
                                                     kGlobalSpace);
                shape->Update(true);
            }
            benchmark::DoNotOptimize(scene->GetSectorManager()->Sectorize());
        });
        state.PauseTiming();
        scene->Release();
        state.ResumeTiming();
    }
    SetCounters(state);
}

// A group record of count children loaded into a fresh object, then the group released.
static void BM_GrowthGroupLoadRelease(benchmark::State& state) {
    QuietKernel kernel;
    ObjectFactory* factory = kernel->GetObjectFactory();
    const u32 count = static_cast<u32>(state.range(0));
    Object* group = Velmora::Bench::MakeGroup(factory, count, true);
    File file;
    // Opened for writing into memory only: never closed, so nothing reaches the disk.
    file.OpenForSave("/tmp/velmora_growthbench_record", true, 1 << 20);
    group->Save(file);
    group->Release();
    for (auto _ : state) {
        Measured([&] {
            file.SetPosition(0);
            Object* loaded = factory->CreateObject(Object::kTypeDummy, 0);
            benchmark::DoNotOptimize(loaded->Load(file));
            loaded->Release();
        });
    }
    SetCounters(state);
}

// The record of a group of count children saved into a stream reserved for a quarter of it.
static void BM_GrowthSavePastReserve(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Object* group = Velmora::Bench::MakeGroup(kernel->GetObjectFactory(), count, true);
    u32 size = 0;
    {
        File sizing;
        sizing.OpenForSave("/tmp/velmora_growthbench_record", true, 1 << 20);
        group->Save(sizing);
        size = sizing.GetStream().GetSize();
    }
    for (auto _ : state) {
        Measured([&] {
            File file;
            file.OpenForSave("/tmp/velmora_growthbench_record", true, size / 4);
            group->Save(file);
            benchmark::DoNotOptimize(file.GetStream().GetData());
        });
    }
    group->Release();
    state.counters["bytes"] = double(size);
    SetCounters(state);
}

// A scene of count mixed objects saved to its file and loaded back.
static void RunSceneFile(benchmark::State& state, bool save) {
    QuietKernel kernel;
    BenchFolder folder;
    mkdir((folder.Path() + "/Scenes").c_str(), 0700);
    kernel->SetWorkPath(String(folder.Path().c_str()));
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->SetName(String("Growth"));
    FillScene(scene, count);
    scene->Save(String());
    for (auto _ : state) {
        if (save) {
            Measured([&] { benchmark::DoNotOptimize(scene->Save(String())); });
        } else {
            state.PauseTiming();
            scene->Clear();
            state.ResumeTiming();
            Measured([&] { benchmark::DoNotOptimize(scene->Load(false)); });
        }
    }
    if (scene->GetObjectCount() != count) state.SkipWithError("the scene did not load whole");
    scene->Release();
    SetCounters(state);
}

static void BM_GrowthSceneSave(benchmark::State& state) { RunSceneFile(state, true); }
static void BM_GrowthSceneLoad(benchmark::State& state) { RunSceneFile(state, false); }

// A localisation file of one language whose category holds count keys in random order.
static void BM_GrowthLocalizationLoad(benchmark::State& state) {
    QuietKernel kernel;
    BenchFolder folder;
    const u32 count = static_cast<u32>(state.range(0));
    const std::string path = folder.Path() + "/strings.xml";
    {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Localization>\n"
            "<S Ref=\"Short_Language_Description_1\">US</S>\n"
            "<S Ref=\"Long_Language_Description_1\">English</S>\n<L><C Cat=\"Texts\">\n";
        std::mt19937 random(7);
        for (u32 i = 0; i < count; ++i) {
            const std::string key = "Key" + std::to_string(random()) + "_" + std::to_string(i);
            xml += "<S Ref=\"" + key + "\">Text of " + key + "</S>\n";
        }
        xml += "</C></L>\n</Localization>\n";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(xml.data(), 1, xml.size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        Measured([&] {
            Localization texts;
            texts.Load(String(path.c_str()));
            benchmark::DoNotOptimize(texts.GetLanguageCount());
        });
    }
    SetCounters(state);
}

// count pieces of 16 bytes appended one by one.
static void BM_GrowthStringAppend(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    const String piece("0123456789abcdef");
    for (auto _ : state) {
        Measured([&] {
            String text;
            for (u32 i = 0; i < count; ++i) text += piece;
            benchmark::DoNotOptimize(text.GetBuffer());
        });
    }
    SetCounters(state);
}

// A resource with nothing to load: only its place in the factory's lists is measured.
class PendingResource : public Resource {
public:
    PendingResource() : Resource(kTypeSound) {}
    static PendingResource* Make() {
        PendingResource* resource = nullptr;
        if (!Alloc(resource, false, "PendingResource", __LINE__, Memory::kCategoryResources)) return nullptr;
        return new (resource) PendingResource();
    }
    // A resource named name, marked as registered by name.
    static PendingResource* MakePersistent(const String& name) {
        PendingResource* resource = Make();
        resource->SetName(name);
        resource->iFlags |= kFlagPersistent;
        return resource;
    }
    void Release() override { ReleaseObject(this); }
    bool Load() override { return true; }
    bool Reload() override { return true; }
    bool Save(const String&) override { return true; }
};

// A scene of count objects, each linking a resource of its own: the search for the resources the
// scene refers to, as a scene save makes it, lists count distinct references.
static void BM_GrowthReferencedResources(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    FillScene(scene, count);
    for (u32 i = 0; i < count; ++i) {
        PendingResource* resource = PendingResource::MakePersistent(String(("Linked/Sound" + std::to_string(i)).c_str()));
        scene->GetObjectAt(i)->AddLinkedResource(resource);
        resource->Release();
    }
    for (auto _ : state) {
        Measured([&] {
            ResourceRefList references;
            scene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, references, false, true, true);
            if (references.GetCount() != count) state.SkipWithError("a reference was lost or listed twice");
        });
    }
    scene->Release();
    SetCounters(state);
}

// count resources put on the load-pending list one by one (each also offered a second time, as
// a resource asked for twice before it loads is), then taken off again untimed, newest first.
static void BM_GrowthLoadPendingAdd(benchmark::State& state) {
    QuietKernel kernel;
    ResourceFactory* factory = kernel->GetResourceFactory();
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<Resource*> resources(count);
    for (Resource*& resource : resources) resource = PendingResource::Make();
    for (auto _ : state) {
        Measured([&] {
            for (Resource* resource : resources) factory->AddLoadPendingResource(resource);
            for (Resource* resource : resources) factory->AddLoadPendingResource(resource);
        });
        state.PauseTiming();
        if (factory->GetLoadPendingResourceCount() != count) state.SkipWithError("the list lost or repeated one");
        for (u32 i = count; i-- > 0;) factory->RemoveLoadPendingResource(resources[i]);
        state.ResumeTiming();
    }
    for (Resource* resource : resources) resource->Release();
    SetCounters(state);
}

// count temporary resources listed by the factory, then released oldest first, each leaving the
// list as it goes.
static void BM_GrowthTemporaryResourceRelease(benchmark::State& state) {
    QuietKernel kernel;
    ResourceFactory* factory = kernel->GetResourceFactory();
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<Resource*> resources(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (Resource*& resource : resources) {
            resource = PendingResource::Make();
            factory->AddTemporaryResource(resource);
        }
        state.ResumeTiming();
        Measured([&] {
            for (Resource* resource : resources) resource->Release();
        });
    }
    if (factory->GetLoadedTemporaryResourceCount() != 0) state.SkipWithError("a released resource stayed listed");
    SetCounters(state);
}

// count resources on the processing list, every one finished: one flush takes them all off.
static void BM_GrowthProcessingFlush(benchmark::State& state) {
    QuietKernel kernel;
    ResourceFactory* factory = kernel->GetResourceFactory();
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<Resource*> resources(count);
    for (Resource*& resource : resources) resource = PendingResource::Make();
    for (auto _ : state) {
        state.PauseTiming();
        for (Resource* resource : resources) factory->AddProcessingResource(resource);
        state.ResumeTiming();
        Measured([&] { factory->FlushProcessingResources(); });
    }
    if (factory->GetProcessingResourceCount() != 0) state.SkipWithError("a finished resource stayed listed");
    for (Resource* resource : resources) resource->Release();
    SetCounters(state);
}

// count named resources registered one by one in shuffled name order, as loads register them,
// then released oldest first, each leaving the table as it goes.
static void BM_GrowthPersistentResources(benchmark::State& state) {
    QuietKernel kernel;
    ResourceFactory* factory = kernel->GetResourceFactory();
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<String> names(count);
    std::mt19937 random(11);
    for (u32 i = 0; i < count; ++i)
        names[i] = String(("Sound" + std::to_string(random()) + "_" + std::to_string(i)).c_str());
    std::vector<Resource*> resources(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (u32 i = 0; i < count; ++i) resources[i] = PendingResource::MakePersistent(names[i]);
        state.ResumeTiming();
        Measured([&] {
            for (Resource* resource : resources) factory->AddPersistantResource(resource);
            for (Resource* resource : resources) resource->Release();
        });
    }
    if (factory->GetLoadedPersistantResourceCount() != 0) state.SkipWithError("a released resource stayed listed");
    SetCounters(state);
}

// count temporary resources listed under names of their own (untimed), then count lookups of
// names none of them bears, as a game asks again and again whether a resource it names is loaded:
// 256 names in turn, so that what grows with the size is the number of temporary resources alone.
static void BM_GrowthTemporaryResourceMiss(benchmark::State& state) {
    QuietKernel kernel;
    ResourceFactory* factory = kernel->GetResourceFactory();
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<Resource*> resources(count);
    std::vector<String> missing(256);
    for (u32 i = 0; i < count; ++i) {
        resources[i] = PendingResource::Make();
        resources[i]->SetName(String(("Chunk " + std::to_string(i)).c_str()));
        factory->AddTemporaryResource(resources[i]);
    }
    for (u32 i = 0; i < missing.size(); ++i) missing[i] = String(("Missing " + std::to_string(i)).c_str());
    u32 found = 0;
    for (auto _ : state) {
        Measured([&] {
            for (u32 i = 0; i < count; ++i)
                found += factory->IsResourceLoaded(Resource::kTypeSound, missing[i % missing.size()], String());
        });
    }
    if (found != 0 || !factory->IsResourceLoaded(Resource::kTypeSound, resources[count - 1]->GetName(), String()))
        state.SkipWithError("the lookups do not answer as the lists hold");
    for (Resource* resource : resources) resource->Release();
    SetCounters(state);
}

// A game file body listing count additional resources and count additional models, loaded.
static void BM_GrowthGameFileLists(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Game* game = kernel->GetGameFactory()->CreateEmptyGame();
    for (u32 i = 0; i < count; ++i) {
        game->AddAdditionalResourceReference(Resource::kTypeTexture,
                                             String(("Textures/T" + std::to_string(i)).c_str()));
        game->AddAdditionalObjectModelReference(String(("Models/M" + std::to_string(i)).c_str()));
    }
    File file;
    // Opened for writing into memory only: never closed, so nothing reaches the disk.
    file.OpenForSave("/tmp/velmora_growthbench_game", true, 1 << 20);
    game->Save(file);
    for (auto _ : state) {
        Measured([&] {
            file.SetPosition(0);
            benchmark::DoNotOptimize(game->Load(file, Game::kFileVersion));
        });
    }
    if (game->GetAdditionalResourceReferences().GetCount() != count ||
        game->GetAdditionalObjectModelReferences().GetCount() != count)
        state.SkipWithError("the lists do not load whole");
    game->Release();
    SetCounters(state);
}

// The named resources' access pattern without the engine: count names added to a standard
// unordered map and removed again in the same order. Its ratios are what random access into a
// table that outgrows the processor's caches costs on this machine, against which the rows above
// are read.
static void BM_GrowthStandardHashMap(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<std::string> names(count);
    std::mt19937 random(11);
    for (u32 i = 0; i < count; ++i) names[i] = "Sound" + std::to_string(random()) + "_" + std::to_string(i);
    for (auto _ : state) {
        Measured([&] {
            std::unordered_map<std::string, u32> map;
            for (u32 i = 0; i < count; ++i) map.emplace(names[i], i);
            for (const std::string& name : names) map.erase(name);
            benchmark::DoNotOptimize(map.size());
        });
    }
    SetCounters(state);
}

#define VELMORA_GROWTH(name) BENCHMARK(name)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond)

VELMORA_GROWTH(BM_GrowthSceneCreate);
// At every doubling, so that the end of the object factory's pool (8192 objects) lies between two
// sizes of its own.
#define VELMORA_GROWTH_DOUBLING(name) \
    BENCHMARK(name)->RangeMultiplier(2)->Range(1 << 12, 1 << 16)->Unit(benchmark::kMillisecond)
VELMORA_GROWTH_DOUBLING(BM_GrowthObjectCreate);
VELMORA_GROWTH_DOUBLING(BM_GrowthObjectRelease);
VELMORA_GROWTH(BM_GrowthSceneClear);
VELMORA_GROWTH(BM_GrowthRemoveTemporaries);
VELMORA_GROWTH(BM_GrowthSectorShapes);
VELMORA_GROWTH(BM_GrowthGroupLoadRelease);
VELMORA_GROWTH(BM_GrowthSavePastReserve);
VELMORA_GROWTH(BM_GrowthSceneSave);
VELMORA_GROWTH(BM_GrowthSceneLoad);
BENCHMARK(BM_GrowthLocalizationLoad)
    ->Arg(1 << 10)
    ->Arg(1 << 13)
    ->Arg(50000)
    ->Arg(1 << 16)
    ->Unit(benchmark::kMillisecond);
VELMORA_GROWTH(BM_GrowthStringAppend);
VELMORA_GROWTH(BM_GrowthReferencedResources);
VELMORA_GROWTH(BM_GrowthLoadPendingAdd);
VELMORA_GROWTH(BM_GrowthTemporaryResourceRelease);
VELMORA_GROWTH(BM_GrowthPersistentResources);
VELMORA_GROWTH(BM_GrowthProcessingFlush);
VELMORA_GROWTH(BM_GrowthStandardHashMap);
// At 4k and 32k.
#define VELMORA_GROWTH_4K_32K(name) BENCHMARK(name)->Arg(1 << 12)->Arg(1 << 15)->Unit(benchmark::kMillisecond)
VELMORA_GROWTH_4K_32K(BM_GrowthTemporaryResourceMiss);
VELMORA_GROWTH_4K_32K(BM_GrowthGameFileLists);

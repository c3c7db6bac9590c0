// Growth of the scene's object tags at 1k, 8k and 64k tagged objects: a scene whose every object
// carries a random tag, loaded from its file, copied into another scene, and its objects removed
// in one go (the tags dropped with them). Then scenes of 32k and 64k objects of which few (one in
// 1000) or many (one in 10) carry a tag, saved and reloaded.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::QuietKernel;
using Velmora::Bench::SetCounters;

namespace {

// Adds count objects to the scene, each tagged with twelve random letters (fixed seed), so that
// tag order and object address order have nothing in common.
void FillTaggedScene(Scene* scene, u32 count, u32 extraFlags) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (u32 i = 0; i < count; ++i) {
        Object* object = scene->CreateObject(Object::kTypeDummy);
        object->SetFlags(object->GetFlags() | extraFlags);
        char tag[13] = {};
        for (u32 c = 0; c < 12; ++c) tag[c] = static_cast<char>(letter(random));
        scene->AddObjectTag(String(tag), object->GetID());
    }
}

// Adds count objects to the scene, the last of every spacing tagged "Tag<n>" (count / spacing tags).
void FillSparselyTaggedScene(Scene* scene, u32 count, u32 spacing) {
    for (u32 i = 0; i < count; ++i) {
        Object* object = scene->CreateObject(Object::kTypeDummy);
        if ((i + 1) % spacing == 0)
            scene->AddObjectTag(String(("Tag" + std::to_string(i / spacing)).c_str()), object->GetID());
    }
}

// A scene file of tagged objects in a temporary work folder, removed at the end: every object
// tagged at random, or one in every spacing tagged in turn.
class TaggedSceneFile {
public:
    TaggedSceneFile(QuietKernel& kernel, u32 count, u32 spacing = 0) {
        char name[] = "/tmp/velmora-tagbench-XXXXXX";
        sFolder = mkdtemp(name);
        mkdir((sFolder + "/Scenes").c_str(), 0700);
        kernel->SetWorkPath(String(sFolder.c_str()));
        Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        scene->SetName(String("Tags"));
        if (spacing) {
            FillSparselyTaggedScene(scene, count, spacing);
        } else {
            FillTaggedScene(scene, count, 0);
        }
        scene->Save(String());
        scene->Release();
    }
    ~TaggedSceneFile() {
        std::remove((sFolder + "/Scenes/Tags.scn").c_str());
        rmdir((sFolder + "/Scenes").c_str());
        rmdir(sFolder.c_str());
    }

private:
    std::string sFolder;
};

}  // namespace

// The scene file loaded again and again into a scene cleared before each load (untimed), with
// tagCount tags filed while it loads.
static void RunTaggedSceneLoad(benchmark::State& state, u32 spacing, u32 tagCount) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    TaggedSceneFile file(kernel, count, spacing);
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->SetName(String("Tags"));
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(scene->Load(false)); });
    }
    if (scene->GetObjectCount() != count || scene->GetObjectTagCount() != tagCount)
        state.SkipWithError("the scene or its tags did not load whole");
    scene->Release();
    SetCounters(state);
}

// The scene file loaded, its tags filed while it loads.
static void BM_GrowthSceneTags(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunTaggedSceneLoad(state, 0, count);
}

// Scenes of plain objects with a tag on one object in 1000 (few), and on one in 10 (many).
static void BM_GrowthSceneFewTagsReload(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunTaggedSceneLoad(state, 1000, count / 1000);
}
static void BM_GrowthSceneManyTagsReload(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunTaggedSceneLoad(state, 10, count / 10);
}

// A scene of tagged objects copied into another one, which tags the copies.
static void BM_GrowthSceneTagsCopy(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* source = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    Scene* copy = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    FillTaggedScene(source, count, 0);
    for (auto _ : state) {
        state.PauseTiming();
        copy->Clear();
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(copy->Copy(*source)); });
    }
    if (copy->GetObjectTagCount() != count) state.SkipWithError("the tags were not copied whole");
    copy->Release();
    source->Release();
    SetCounters(state);
}

// Temporary tagged objects removed together, their tags with them.
static void BM_GrowthSceneTagsRemove(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        FillTaggedScene(scene, count, Object::kFlagTemporary);
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(scene->RemoveAllTemporaryObjects()); });
    }
    if (scene->GetObjectTagCount() != 0) state.SkipWithError("tags were left behind");
    scene->Release();
    SetCounters(state);
}

BENCHMARK(BM_GrowthSceneTags)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthSceneTagsCopy)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthSceneTagsRemove)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthSceneFewTagsReload)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthSceneManyTagsReload)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

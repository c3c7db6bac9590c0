// Scene file loading: a scene of 10,000 objects (lights and plain objects spread over a grid, a
// few tags, a sector tree) saved once, packed, and loaded from the pack again and again.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using Velmora::Tools::PackWriter;

namespace {
// Builds a scene once, saves it through the engine, moves the file's bytes into a compressed pack
// and times loading it from there. MakeSceneFile returns the bytes and deletes the loose file, so
// the timed loads have only the pack to read. The work path must be set before it is called, and
// the scene name, the file path and the pack entry must all agree on "Bench" for the load to find
// its data.
constexpr u32 kObjectCount = 10000;

void Quiet(int, const char*) {}

// Saves the bench scene under the work path and returns the file's bytes; the file is removed.
std::string MakeSceneFile(Kernel* kernel, const std::string& folder) {
    // The work folder is newly made and empty, so the folder for the scene file is created here
    // before saving.
    mkdir((folder + "/Scenes").c_str(), 0700);
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->SetName(String("Bench"));
    for (u32 i = 0; i < kObjectCount; ++i) {
        Object* object = scene->CreateObject(i % 4 == 0 ? Object::kTypeLight : Object::kTypeDummy);
        // A 100 x 100 grid, 4 apart, from 0 to 396 on both axes: object 205 stands at (20, 0, 8).
        object->GetTransform().SetTranslation(Vector3(float(i % 100) * 4.0f, 0.0f, float(i / 100) * 4.0f),
                                              kGlobalSpace);
        object->Update(true);
        // Ten tags in all, from Tag0 to Tag9000.
        if (i % 1000 == 0) scene->AddObjectTag(String(("Tag" + std::to_string(i)).c_str()), object->GetID());
    }
    // Runs once all objects are in place and before the save, so that the sector tree covers them
    // all and goes into the file.
    scene->GetSectorManager()->Sectorize();
    scene->Save(String());
    scene->Release();
    const std::string path = folder + "/Scenes/Bench.scn";
    std::string bytes;
    // If the file cannot be opened, the result stays empty and the object count checked after the
    // timed loop shows it.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t read;
        while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, read);
        std::fclose(file);
    }
    std::remove(path.c_str());
    return bytes;
}
}  // namespace

static void BM_SceneLoadFromPack(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    Log::SetMessageCallback(Quiet);
    // A writable array, because mkdtemp replaces the X characters in place.
    char folderName[] = "/tmp/velmora-scenebench-XXXXXX";
    const std::string folder = mkdtemp(folderName);
    kernel->SetWorkPath(String(folder.c_str()));
    const std::string bytes = MakeSceneFile(kernel, folder);

    PackWriter::Options options;
    options.eStorage = PackWriter::kStorageCompressed;
    PackWriter writer(options);
    writer.AddEntry(String("Scenes/Bench.scn"), reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()));
    const std::string packPath = folder + "/bench.ypk";
    writer.WriteToFile(String(packPath.c_str()));
    PakFile* pak = nullptr;
    Alloc(pak, true, "SceneFileBench", __LINE__, 0);
    pak->LoadPakFile(String(packPath.c_str()), false, nullptr, String(), 0, false);
    pak->SetUsePakSystem(true);
    kernel->GetFileManager()->AddPakFile(pak);

    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->SetName(String("Bench"));
    for (auto _ : state) {
        // Empties the scene so that objects do not add up from one load to the next; its cost is
        // part of the measured time.
        scene->Clear();
        benchmark::DoNotOptimize(scene->Load(false));
    }
    // Checks the last load only.
    if (scene->GetObjectCount() != kObjectCount) state.SkipWithError("the scene did not load whole");
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.counters["file_bytes"] = double(bytes.size());
    scene->Release();
    kernel->Shutdown();
    Log::Init();
    // rmdir removes only empty folders, so the pack and the inner folder must go before the outer
    // one.
    std::remove(packPath.c_str());
    rmdir((folder + "/Scenes").c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_SceneLoadFromPack)->Unit(benchmark::kMillisecond);

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/SceneFileFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"
#include "tests/support/TestResource.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakePack;
using Velmora::Test::ObjectRecordFields;
using Velmora::Test::RecordBytes;
using Velmora::Test::SceneFileFields;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using Velmora::Test::TestResource;
using Velmora::Test::ToString;
using Velmora::Tools::PackWriter;

namespace {

typedef std::vector<std::pair<u8, std::string>> References;

// A model file of the current format listing the references, around a plain default object.
std::string ModelFile(const References& references) {
    RecordBytes r;
    r.Str("WbX").U32(0).U8(6).U8(0).U16(0);
    r.Begin().U32(static_cast<u32>(references.size()));
    for (const auto& reference : references) r.U8(reference.first).Str(reference.second);
    r.End();
    r.U32(0).Section(Velmora::Test::WriteObjectRecord(ObjectRecordFields()));
    return ToString(r);
}

std::string ResourceFile(const std::string& body) {
    return Velmora::Test::ResourceFileBytes("WbX", TestResource::kVersion, body);
}

std::string ResourcePath(Resource::Type type, const std::string& name) {
    return std::string("Resources/") + ResourceFactory::GetResourceTypeFolder(type) + name + "." +
           ResourceFactory::GetResourceTypeExtension(type, 0);
}

// One step of preloading: its result and the number of resources held after it.
struct Step {
    float fProgress;
    u32 iHeld;
};

class ScenePreloadingTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetWorkPath(String(oFolder.GetPath().c_str()));
        ResourceFactory* factory = kernel->GetResourceFactory();
        factory->SetCreateFunction(Resource::kTypeTexture, TestResource::Create<Resource::kTypeTexture>);
        factory->SetCreateFunction(Resource::kTypeAnimClip, TestResource::Create<Resource::kTypeAnimClip>);
        factory->SetCreateFunction(Resource::kTypeSound, TestResource::Create<Resource::kTypeSound>);
        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        pScene->SetName(String("Level"));
        TestResource::iLoadCount = 0;
    }
    void TearDown() override {
        pScene->Release();
        KernelTestFixture::TearDown();
    }
    // The scene file and the resource files, on disk or in one pack.
    void WriteFiles(const References& references, bool inPack, const std::vector<TestEntry>& extra = {}) {
        SceneFileFields fields;
        fields.aResources = references;
        std::vector<TestEntry> entries = extra;
        entries.push_back({"Scenes/Level.scn", ToString(Velmora::Test::WriteSceneFile(fields))});
        for (const auto& reference : references)
            entries.push_back({ResourcePath(static_cast<Resource::Type>(reference.first), reference.second),
                               ResourceFile(reference.second)});
        if (!inPack) {
            for (const TestEntry& entry : entries) oFolder.WriteFile(entry.sName, entry.sContent);
            return;
        }
        const std::string path = oFolder.WriteFile("level.ypk", MakePack(PackWriter::Options(), entries));
        PakFile* pak = nullptr;
        ASSERT_TRUE(Alloc(pak, true, "ScenePreloadingTest", __LINE__, 0));
        ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
        pak->SetUsePakSystem(true);
        Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    }
    // Steps once per frame until the progress reaches 1 or -1 (or a minute passes).
    std::vector<Step> RunPreloading() {
        std::vector<Step> steps;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            const float progress = pScene->StepPreloading();
            steps.push_back({progress, pScene->GetPreloadedResourceCount()});
            if (progress >= 0.0f) {
                EXPECT_FLOAT_EQ(pScene->GetPreloadingStatus(), progress);
            }
            if (progress == 1.0f || progress < 0.0f) break;
            Kernel::GetInstance()->GetFileManager()->Update();
            usleep(1000);
        }
        return steps;
    }
    // Every step creates at most limit resources, and the progress follows the held count.
    static void ExpectSteps(const std::vector<Step>& steps, u32 total, u32 limit) {
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().fProgress, 1.0f);
        EXPECT_EQ(steps.back().iHeld, total);
        u32 held = 0;
        for (const Step& step : steps) {
            EXPECT_LE(step.iHeld - held, limit);
            held = step.iHeld;
            if (step.fProgress == 0.0f || step.fProgress == 1.0f) continue;
            const float share = static_cast<float>(step.iHeld) / static_cast<float>(total);
            EXPECT_FLOAT_EQ(step.fProgress, share < 0.01f ? 0.01f : share);
        }
    }

    TemporaryFolder oFolder;
    Scene* pScene = nullptr;
};

const References kClips = {{9, "Walk"}, {9, "Run"}, {9, "Jump"}};

// From disk, one resource per step: 0 while the scene file is fetched, then 0.01, 1/3, 2/3, 1;
// the load that follows uses the held resources and prints the statistics.
TEST_F(ScenePreloadingTest, FromDiskOneResourcePerStep) {
    WriteFiles(kClips, false);
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_EQ(pScene->GetPreloadingStatus(), 0.0f);
    const std::vector<Step> steps = RunPreloading();
    ExpectSteps(steps, 3, 1);
    bool sawFirst = false;
    for (const Step& step : steps) sawFirst |= step.fProgress == 0.01f;
    EXPECT_TRUE(sawFirst);
    EXPECT_EQ(TestResource::iLoadCount, 3);

    LogRecorder log;
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_EQ(TestResource::iLoadCount, 3);
    EXPECT_EQ(pScene->GetPreloadedResourceCount(), 0u);
    EXPECT_EQ(pScene->GetPreloadingStatus(), 1.0f);
    const std::vector<std::string>& lines = log.Get();
    auto at = std::find(lines.begin(), lines.end(), "3:Preloading statistics:");
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 3);
    EXPECT_TRUE(Velmora::Test::MatchesWithNumbers(*(at + 1), "3:- AnimClips:         3 files, #.# seconds"))
        << *(at + 1);
    EXPECT_TRUE(Velmora::Test::MatchesWithNumbers(*(at + 2), "3:- Total:             3 files, #.# seconds"))
        << *(at + 2);
}

// A step size of 0 behaves as 1.
TEST_F(ScenePreloadingTest, StepSizeZeroActsAsOne) {
    WriteFiles(kClips, false);
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 0));
    ExpectSteps(RunPreloading(), 3, 1);
}

// From a pack, textures included (they have several extensions: the pack's entry decides); after
// a texture no other resource is created in the same step.
TEST_F(ScenePreloadingTest, FromAPackTexturesEndTheirStep) {
    const References references = {{9, "Walk"}, {1, "Sky"}, {9, "Run"}, {1, "Ground"}};
    WriteFiles(references, true);
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 4));
    const std::vector<Step> steps = RunPreloading();
    ExpectSteps(steps, 4, 4);
    // The textures have the largest priority value: they are fetched and created first, one a step.
    std::vector<u32> increments;
    u32 held = 0;
    for (const Step& step : steps) {
        if (step.iHeld != held) increments.push_back(step.iHeld - held);
        held = step.iHeld;
    }
    ASSERT_GE(increments.size(), 2u);
    EXPECT_EQ(increments[0], 1u);
    EXPECT_EQ(increments[1], 1u);
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_EQ(TestResource::iLoadCount, 4);
}

// Models are fetched first; the resources they reference join the list once; Load takes the
// models and keeps them until preloading is stopped for good.
TEST_F(ScenePreloadingTest, ModelsAddTheirResourcesAndAreHeld) {
    WriteFiles(kClips, true,
               {{"Models/Tree.mdo", ModelFile({{9, "Walk"}, {9, "Leaf"}})},
                {ResourcePath(Resource::kTypeAnimClip, "Leaf"), ResourceFile("Leaf")}});
    Array<String, 0> models;
    models.Add(String("Tree"));
    ASSERT_TRUE(pScene->StartPreloading(models, 2));
    const std::vector<Step> steps = RunPreloading();
    ExpectSteps(steps, 4, 2);
    ASSERT_TRUE(pScene->Load(false));
    ObjectModelFactory* factory = Kernel::GetInstance()->GetObjectModelFactory();
    EXPECT_EQ(pScene->GetHeldModelCount(), 1u);
    EXPECT_EQ(factory->GetObjectModelCount(), 1u);
    pScene->StopPreloading(true);
    EXPECT_EQ(pScene->GetHeldModelCount(), 0u);
    EXPECT_EQ(factory->GetObjectModelCount(), 0u);
}

// The refusals, a missing scene file and a stop half-way.
// A resource of a type no one knows, in the scene's list: preloading says so and goes on.
TEST_F(ScenePreloadingTest, AnUnknownTypeInTheListIsNamedAsSuch) {
    WriteFiles({{9, "Walk"}, {99, "Odd"}}, false);
    Warnings().clear();
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 1));
    const std::vector<Step> steps = RunPreloading();
    EXPECT_EQ(steps.back().fProgress, 1.0f);
    EXPECT_EQ(steps.back().iHeld, 1u);
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings()[0], "Unknown resource type");
}

TEST_F(ScenePreloadingTest, RefusalsAndFailures) {
    Scene* unnamed = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    unnamed->SetName(String());
    EXPECT_FALSE(unnamed->StartPreloading(Array<String, 0>(), 1));
    unnamed->Release();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Trying to preload a scene with an empty file name");

    // A name that would leave the work folder is not fetched.
    pScene->SetName(String("../Level"));
    EXPECT_FALSE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_EQ(pScene->GetPreloadingStatus(), 1.0f);
    pScene->SetName(String("Level"));

    // No scene file: the fetch fails and preloading stops.
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_FALSE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_EQ(Warnings().back(), "Trying to preload a scene that is already preloading");
    const std::vector<Step> steps = RunPreloading();
    EXPECT_EQ(steps.back().fProgress, -1.0f);
    // The failure stays what a script polling the status reads, until preloading starts again.
    EXPECT_EQ(pScene->GetPreloadingStatus(), -1.0f);
    EXPECT_EQ(pScene->StepPreloading(), -1.0f);

    WriteFiles(kClips, false);
    ASSERT_TRUE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_EQ(pScene->GetPreloadingStatus(), 0.0f);
    pScene->StepPreloading();
    pScene->StopPreloading(true);
    EXPECT_EQ(pScene->GetPreloadedResourceCount(), 0u);
    EXPECT_EQ(pScene->GetPreloadingStatus(), 1.0f);
    ASSERT_TRUE(pScene->Load(false));
    EXPECT_FALSE(pScene->StartPreloading(Array<String, 0>(), 1));
    EXPECT_EQ(Warnings().back(), "Trying to preload a scene that is already loaded");
}

}  // namespace

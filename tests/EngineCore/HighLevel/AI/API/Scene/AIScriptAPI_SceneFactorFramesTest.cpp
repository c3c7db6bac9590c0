// The "scene" package's frame time factors in the scene's frames: an animations factor of 0
// freezes an animated object's clip while a falling body of the same scene keeps falling, and a
// particles factor of 2 gives an emitter twice the age of one in a scene at factor 1 after the
// same frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneDynamics.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/SceneDynamicsFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AIScriptAPI_SceneFactorFramesTest : public SceneDynamicsFixture {
protected:
    void SetUp() override {
        SceneDynamicsFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        // A clip moving its "Root" channel from x 0 to x 10 over ten frames.
        ::Velmora::Test::AnimClipFile clip;
        clip.Add(AnimClip::ComputeChannelKey(String("Root")), "Root")
            .Add(1, ::Velmora::Test::Vector3Record({{0, {0, 0, 0}}, {10, {10, 0, 0}}}));
        oFolder.WriteFile("Resources/AnimClips/Walk.ani", ::Velmora::Test::FileText(clip.Write(6)));
        ::Velmora::Test::AnimBankFile bank;
        bank.aEntries = {{0, "Walk"}};
        oFolder.WriteFile("Resources/AnimBanks/Knight.anb", ::Velmora::Test::FileText(bank.Write(2)));
    }
    void TearDown() override {
        for (Scene* scene : aScenes) scene->Release();
        if (pSystem) pSystem->Release();
        SceneDynamicsFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // An object of the scene playing the bank through its "Root" channel.
    AnimController* AddWalker(Scene& scene) {
        Object* object = scene.CreateObject(Object::kTypeDummy);
        EXPECT_NE(object, nullptr);
        if (!object || !object->CreateAnimController()) return nullptr;
        Resource* bank = Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypeAnimBank,
                                                                                  String("Knight"), String(), false);
        EXPECT_NE(bank, nullptr);
        AnimController* controller = object->GetAnimController();
        controller->SetAnimBank(static_cast<AnimBank*>(bank));
        if (bank) bank->Release();
        controller->SetObjectChannel(String("Root"));
        return controller;
    }
    // An sfx object of the scene with an emitter of the test's particle system, updated at once.
    GFXParticleSystemInstance* AddEmitter(Scene& scene) {
        if (!pSystem) {
            EXPECT_TRUE(GFXParticleSystem::Create(&pSystem));
            if (!pSystem) return nullptr;
            pSystem->SetSystemUseSynchronousUpdate(true);
        }
        Object* object = scene.CreateObject(Object::kTypeSfx);
        EXPECT_NE(object, nullptr);
        if (!object) return nullptr;
        return static_cast<ObjectSfxAttributes*>(object->GetAttributes(Object::kTypeSfx))
            ->CreateParticleEmitter(pSystem);
    }
    Scene* AddScene() {
        aScenes.push_back(NewScene());
        return aScenes.back();
    }
    static void RunFrames(Scene& scene, u32 first, u32 count) {
        for (u32 frame = first; frame < first + count; ++frame) scene.RunOneFrame(kFrame, frame);
    }

    ::Velmora::Test::TemporaryFolder oFolder;
    GFXParticleSystem* pSystem = nullptr;
    std::vector<Scene*> aScenes;
};

TEST_F(AIScriptAPI_SceneFactorFramesTest, AnimationsFactorZeroFreezesClipsWhileBodiesFall) {
    AnimController* walker = AddWalker(*pScene);
    ASSERT_NE(walker, nullptr);
    DYNController* box = AddBox(Vector3(0, 10, 0), Vector3(1, 1, 1));
    RunFrames(*pScene, 1, 6);
    const float cursor = walker->GetLayer(0).fCursor;
    EXPECT_GT(cursor, 0.0f) << "the clip plays at factor 1";
    ASSERT_NE(box->GetODEBody(), nullptr);
    const float height = BodyPosition(box).y;
    EXPECT_LT(height, 10.0f);

    AIScriptAPISceneDynamics::AnimationsFrameTimeFactor::Set(pScene, 0.0f);
    RunFrames(*pScene, 7, 6);
    EXPECT_EQ(walker->GetLayer(0).fCursor, cursor);
    EXPECT_LT(BodyPosition(box).y, height - 0.01f) << "the body falls on";
}

TEST_F(AIScriptAPI_SceneFactorFramesTest, ParticlesFactorTwoDoublesAnEmittersAge) {
    Scene* doubled = AddScene();
    ASSERT_NE(doubled, nullptr);
    GFXParticleSystemInstance* normal = AddEmitter(*pScene);
    GFXParticleSystemInstance* fast = AddEmitter(*doubled);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(fast, nullptr);
    AIScriptAPISceneDynamics::ParticlesFrameTimeFactor::Set(doubled, 2.0f);
    RunFrames(*pScene, 1, 10);
    RunFrames(*doubled, 1, 10);
    EXPECT_GT(normal->GetElapsedTime(), 0.0f);
    EXPECT_NEAR(fast->GetElapsedTime(), 2.0f * normal->GetElapsedTime(), 1e-6f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora

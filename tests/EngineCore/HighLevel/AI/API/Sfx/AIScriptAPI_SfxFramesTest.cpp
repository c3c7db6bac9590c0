// The "sfx" package's rows on an emitter that runs: the Props scene's particle system "Sparkler"
// (its file written with the particle file writer and loaded by name) updated on the particle
// updater thread while scripts stop, start, pause and tune it between frames and read its live
// particles back: a restart after a stop, a pause that continues, the max count, the kill box and
// a generation rate of 0. Built under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/EngineCore/HighLevel/AI/API/Sfx/SfxScriptFixture.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/ParticleFileWriter.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SfxFramesTest {

constexpr float kFrameTime = 1.0f / 30.0f;

class AIScriptAPI_SfxFramesTest : public SfxScriptFixture {
protected:
    void SetUp() override {
        SfxScriptFixture::SetUp();
        GFXRenderable::SetClock([] { return 0.0f; });
        GFXParticleSystemInstance::bParticlesEnabled = 1;
        GFXParticleSystemInstance::iParticlesMaxCountLimit = GFXParticleSystemInstance::kMaxCountLimit;
        oFolder.WriteFile(std::string("Resources/Particles/") + DemoProps::SparklerSystemName() + ".par",
                          AsString(ParticleFile(GFXParticleSystem::kVersion, DemoProps::SparklerSettings(), "")));
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        pSparkler = static_cast<GFXParticleSystem*>(kernel->GetResourceFactory()->GetResource(
            Resource::kTypeParticleSystem, String(DemoProps::SparklerSystemName()), String(), false));
        ASSERT_NE(pSparkler, nullptr);
        ASSERT_FALSE(pSparkler->HasFlag(GFXParticleSystem::kFlagSynchronousUpdate));
        Object* fountain = Add("fountain", Object::kTypeSfx);
        pEmitter = SfxOf(fountain)->CreateParticleEmitter(pSparkler);
        ASSERT_NE(pEmitter, nullptr);
    }
    void TearDown() override {
        // Every update handed over has run before the emitter goes.
        if (GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater()) updater->Flush();
        if (pSparkler) pSparkler->Release();
        Kernel::GetInstance()->SetWorkPath(String(""));
        GFXRenderable::SetClock(nullptr);
        SfxScriptFixture::TearDown();
    }
    // Frames of the scene: its objects run, the emitter publishes the update it handed over on the
    // frame before and hands the next one to the updater thread, which runs it while the test goes
    // on (scripts included) until the next frame waits for it.
    void Frames(u32 count) {
        for (u32 i = 0; i < count; ++i) {
            Kernel::GetInstance()->GetParticleSystemUpdater()->Flush();
            pScene->RunOneFrame(kFrameTime, iFrame++);
            ++GFXParticleSystemInstance::iFrameIndex;
        }
    }
    // Statements with S the script package and f the fountain.
    std::string Script(const std::string& statements) {
        return Run("local S, f = sfx, obj ( 'fountain' ) " + statements);
    }
    u32 Alive() {
        return static_cast<u32>(std::stoul(Script("trace = S.getParticleEmitterAliveParticleCountAt ( f, 0 )")));
    }

    TemporaryFolder oFolder;
    GFXParticleSystem* pSparkler = nullptr;
    GFXParticleSystemInstance* pEmitter = nullptr;
    u32 iFrame = 1;
};

TEST_F(AIScriptAPI_SfxFramesTest, StopThenStartRestartsAndPauseThenStartContinues) {
    Frames(20);
    ASSERT_GT(Alive(), 16u);
    EXPECT_EQ(Script("S.stopParticleEmitterAt ( f, 0 ) trace = S.getParticleEmitterAliveParticleCountAt ( f, 0 )"),
              "0");
    Frames(5);
    EXPECT_EQ(Alive(), 0u);  // frozen
    Script("S.startParticleEmitterAt ( f, 0 )");
    Frames(1);  // the restart: time 0 and the burst of 16 to come
    EXPECT_EQ(pEmitter->GetElapsedTime(), 0.0f);
    Frames(3);
    EXPECT_GE(Alive(), 16u);
    EXPECT_NEAR(pEmitter->GetElapsedTime(), 3 * kFrameTime, 1e-5f);

    Frames(10);
    Script("S.pauseParticleEmitterAt ( f, 0 )");
    const float paused = pEmitter->GetElapsedTime();
    Frames(1);  // the update handed over before the pause still emits
    const u32 before = Alive();
    Frames(5);
    EXPECT_LE(Alive(), before);  // no new particles while paused
    Script("S.playParticleEmitterAt ( f, 0 )");
    Frames(5);
    EXPECT_NEAR(pEmitter->GetElapsedTime(), paused + 11 * kFrameTime, 1e-4f);  // no restart
    EXPECT_GT(Alive(), 0u);
}

TEST_F(AIScriptAPI_SfxFramesTest, AMaxCountOfFiveKeepsAtMostFiveAlive) {
    Frames(10);
    Script("S.setParticleEmitterMaxCountLimitAt ( f, 0, 5 )");
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_LE(Alive(), 5u) << i;
    }
    ASSERT_GT(Alive(), 0u);
    // The last live particle reads back; the count and -1 name none.
    EXPECT_EQ(Script("local n = S.getParticleEmitterAliveParticleCountAt ( f, 0 )"
                     " trace = showAll ( S.getParticleEmitterAliveParticleSizeAt ( f, 0, n - 1 ) ~= nil,"
                     " S.getParticleEmitterAliveParticlePositionAt ( f, 0, n - 1 ) ~= nil ) .. '|' .."
                     " showAll ( S.getParticleEmitterAliveParticlePositionAt ( f, 0, n ) ) .. '|' .."
                     " showAll ( S.getParticleEmitterAliveParticleSizeAt ( f, 0, n ),"
                     " S.getParticleEmitterAliveParticleSizeAt ( f, 0, -1 ) )"),
              "true,true|nil,nil,nil|nil,nil");
}

// The update tests the box before it moves a particle: what it publishes lies inside the box or
// left it on that last step, so it dies on the next one. Sparkler's particles keep their velocity
// (no gravity, no friction), which tells the step each one made.
TEST_F(AIScriptAPI_SfxFramesTest, WithTheKillBoxInUseNoLiveParticleOutlivesItsStepOutside) {
    Script(
        "S.setParticleEmitterKillBoxAt ( f, 0, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5 )"
        " S.setParticleEmitterUseKillBoxAt ( f, 0, true )");
    const Box box(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    const auto inside = [&](const Vector3& p, float margin) {
        return p.x >= box.min.x - margin && p.y >= box.min.y - margin && p.z >= box.min.z - margin &&
               p.x <= box.max.x + margin && p.y <= box.max.y + margin && p.z <= box.max.z + margin;
    };
    u32 seen = 0;
    float step = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        for (u32 p = 0; p < pEmitter->GetParticleCount(); ++p) {
            const GFXParticle& particle = pEmitter->GetParticles()[p];
            EXPECT_TRUE(inside(particle.vPosition - particle.vVelocity * kFrameTime, 1e-4f)) << i << " " << p;
            step = std::max(step, particle.vVelocity.GetLength() * kFrameTime);
        }
        // The positions the rows read are the ones published.
        const std::string far = Script(
            "local out = 0\n"
            "for p = 0, S.getParticleEmitterAliveParticleCountAt ( f, 0 ) - 1 do\n"
            " local x, y, z = S.getParticleEmitterAliveParticlePositionAt ( f, 0, p )\n"
            " local m = " +
            std::to_string(0.5f + step + 1e-4f) +
            "\n"
            " if x < -m or y < -m or z < -m or x > m or y > m or z > m then out = out + 1 end\n"
            "end\n"
            "trace = out");
        EXPECT_EQ(far, "0") << i;
        seen += pEmitter->GetParticleCount();
    }
    ASSERT_GT(seen, 0u);
    ASSERT_GT(step, 0.0f);
    ASSERT_LT(step, 0.25f);
    // Without the box they fly on, beyond it.
    Script("S.setParticleEmitterUseKillBoxAt ( f, 0, false )");
    Frames(30);
    bool beyond = false;
    for (u32 p = 0; p < pEmitter->GetParticleCount(); ++p)
        beyond = beyond || !inside(pEmitter->GetParticles()[p].vPosition, step);
    EXPECT_TRUE(beyond);
}

TEST_F(AIScriptAPI_SfxFramesTest, AGenerationRateOfZeroEmitsNothingNew) {
    Frames(6);
    Script("S.setParticleEmitterGenerationRateAt ( f, 0, 0 )");
    Frames(2);  // the update handed over before the change still emits
    u32 last = Alive();
    ASSERT_GT(last, 0u);
    for (int i = 0; i < 80; ++i) {
        Frames(1);
        const u32 alive = Alive();
        ASSERT_LE(alive, last) << i;
        last = alive;
    }
    EXPECT_EQ(last, 0u);  // all died after their 2 s
    // Particles past the live count read as nothing.
    EXPECT_EQ(Script("trace = showAll ( S.getParticleEmitterAliveParticlePositionAt ( f, 0, 0 ) ) .. '|' .."
                     " tostring ( S.getParticleEmitterAliveParticleSizeAt ( f, 0, 0 ) )"),
              "nil,nil,nil|nil");
}

}  // namespace SfxFramesTest

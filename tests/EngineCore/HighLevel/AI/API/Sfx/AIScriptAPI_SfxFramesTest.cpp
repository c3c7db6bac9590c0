// The "sfx" package's rows on an emitter that runs: the Props scene's particle system "Sparkler"
// (its file written with the particle file writer and loaded by name) updated on the particle
// updater thread while scripts stop, start, pause and tune it between frames and read its live
// particles back: a restart after a stop, a pause that continues, the max count, the kill box and
// a generation rate of 0; and force fields that scripts add to the fountain's two emitters: where
// they land, that they move the particles as fields added by the engine do, and adding and
// removing them every frame while the updater runs. Built under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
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
        pFountain = Add("fountain", Object::kTypeSfx);
        pEmitter = SfxOf(pFountain)->CreateParticleEmitter(pSparkler);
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

    // The fields that every emitter of the fountain holds, counting those waiting to be attached
    // and not those waiting to be detached; -1 when two emitters differ.
    int AttachedEverywhere() {
        Kernel::GetInstance()->GetParticleSystemUpdater()->Flush();
        const ObjectSfxAttributes* sfx = SfxOf(pFountain);
        int count = -1;
        for (u32 e = 0; e < sfx->GetParticleEmitterCount(); ++e) {
            const GFXParticleSystemInstance* emitter = sfx->GetParticleEmitterAt(e);
            const int held = static_cast<int>(emitter->GetFieldCount() + emitter->GetFieldToAddCount() -
                                              emitter->GetFieldToRemoveCount());
            if (e != 0 && held != count) return -1;
            count = held;
        }
        return count;
    }

    TemporaryFolder oFolder;
    Object* pFountain = nullptr;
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

TEST_F(AIScriptAPI_SfxFramesTest, AVortexAddedByAScriptReachesBothEmittersAfterTheNextFrameAndLeavesBoth) {
    ASSERT_NE(SfxOf(pFountain)->CreateParticleEmitter(pSparkler), nullptr);
    Frames(5);
    // The updater may hold the emitters now: the field waits in their pending lists.
    EXPECT_EQ(Script("trace = showAll ( S.addParticleVortexField ( f ), S.getParticleVortexFieldStrength ( f, 0 ) )"),
              "true,1");
    Frames(1);
    Kernel::GetInstance()->GetParticleSystemUpdater()->Flush();
    const ObjectSfxAttributes* sfx = SfxOf(pFountain);
    for (u32 e = 0; e < 2; ++e) {
        const GFXParticleSystemInstance* emitter = sfx->GetParticleEmitterAt(e);
        ASSERT_EQ(emitter->GetFieldCount(), 1u) << e;
        EXPECT_EQ(emitter->GetFieldToAddCount(), 0u) << e;
        EXPECT_EQ(emitter->GetFieldAt(0), static_cast<const GFXParticleField*>(sfx->GetParticleVortexFieldAt(0))) << e;
    }
    Script("S.removeParticleVortexField ( f, 0 )");
    Frames(1);
    Kernel::GetInstance()->GetParticleSystemUpdater()->Flush();
    for (u32 e = 0; e < 2; ++e) {
        EXPECT_EQ(sfx->GetParticleEmitterAt(e)->GetFieldCount(), 0u) << e;
        EXPECT_EQ(sfx->GetParticleEmitterAt(e)->GetFieldToRemoveCount(), 0u) << e;
    }
    EXPECT_EQ(Script("trace = tostring ( S.getParticleVortexFieldStrength ( f, 0 ) )"), "nil");
}

// Steps run on the main thread from one random seed: fields that a script adds and tunes move
// the particles of both emitters exactly as the same fields added through the attribute do, and
// not as no field does.
TEST_F(AIScriptAPI_SfxFramesTest, ParticlePathsUnderScriptFieldsEqualThoseUnderFieldsAddedByTheEngine) {
    pSparkler->SetSystemUseSynchronousUpdate(true);
    ObjectSfxAttributes* sfx = SfxOf(pFountain);
    enum class Fields { kNone, kScript, kEngine };
    const auto paths = [&](Fields fields) {
        sfx->DestroyAllParticleEmitters();
        EXPECT_NE(sfx->CreateParticleEmitter(pSparkler), nullptr);
        EXPECT_NE(sfx->CreateParticleEmitter(pSparkler), nullptr);
        if (fields == Fields::kScript) {
            Script(
                "S.addParticleVortexField ( f ) S.setParticleVortexFieldStrength ( f, 0, 3 )"
                " S.setParticleVortexFieldOrbitalSpeed ( f, 0, 4 ) S.setParticleVortexFieldRadialPullDamping ( f, 0, "
                "0.5 )"
                " S.setParticleVortexFieldPosition ( f, 0, 0, 1, 0, 2 )"
                " S.addParticleTurbulenceField ( f ) S.setParticleTurbulenceFieldFrequency ( f, 0, 2 )"
                " S.addParticleAttractorField ( f, sfx.kShapeTypePoint ) S.setParticleAttractorFieldStrength ( f, 0, 2 "
                ")"
                " S.setParticleAttractorFieldPointPosition ( f, 0, 1, 2, 0, 2 )");
        } else if (fields == Fields::kEngine) {
            sfx->AddParticleVortexField();
            sfx->SetParticleVortexFieldStrength(0, 3.0f);
            sfx->SetParticleVortexFieldOrbitalSpeed(0, 4.0f);
            sfx->SetParticleVortexFieldRadialPullDamping(0, 0.5f);
            sfx->SetParticleVortexFieldLocalPosition(0, Vector3(0.0f, 1.0f, 0.0f));
            sfx->AddParticleTurbulenceField();
            sfx->SetParticleTurbulenceFieldFrequency(0, 2.0f);
            sfx->AddParticleAttractorField(GFXParticleAttractorField::kShapeTypePoint);
            sfx->SetParticleAttractorFieldStrength(0, 2.0f);
            sfx->SetParticleAttractorFieldLocalPointPosition(0, Vector3(1.0f, 2.0f, 0.0f));
        }
        Math::SetRandomSeed(20261217);
        std::vector<Vector3> points;
        for (int i = 0; i < 40; ++i) {
            sfx->OnObjectRunOneFrame(kFrameTime);
            ++GFXParticleSystemInstance::iFrameIndex;
            for (u32 e = 0; e < 2; ++e) {
                const GFXParticleSystemInstance* emitter = sfx->GetParticleEmitterAt(e);
                for (u32 p = 0; p < emitter->GetParticleCount(); ++p)
                    points.push_back(emitter->GetParticles()[p].vPosition);
            }
        }
        sfx->RemoveAllParticleAttractorFields();
        sfx->RemoveAllParticleVortexFields();
        sfx->RemoveAllParticleTurbulenceFields();
        return points;
    };
    const std::vector<Vector3> script = paths(Fields::kScript);
    const std::vector<Vector3> engine = paths(Fields::kEngine);
    const std::vector<Vector3> none = paths(Fields::kNone);
    ASSERT_GT(script.size(), 100u);
    EXPECT_TRUE(script == engine);
    EXPECT_FALSE(script == none);
    pEmitter = nullptr;
}

// With the updater thread running the fountain's two emitters, scripts add, tune and remove
// fields every frame; every emitter ends up holding exactly the object's fields.
TEST_F(AIScriptAPI_SfxFramesTest, AddingAndRemovingFieldsEveryFrameWhileTheUpdaterRuns) {
    ASSERT_NE(SfxOf(pFountain)->CreateParticleEmitter(pSparkler), nullptr);
    ASSERT_TRUE(RunCommand("frameNumber = 0"));
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        Script(
            "frameNumber = frameNumber + 1\n"
            "S.addParticleVortexField ( f ) S.addParticleTurbulenceField ( f ) S.addParticleAttractorField ( f, 0 )\n"
            "S.setParticleVortexFieldStrength ( f, 0, frameNumber % 5 )\n"
            "S.setParticleAttractorFieldPointPosition ( f, 0, 0, frameNumber % 3, 0, 2 )\n"
            "S.removeParticleTurbulenceField ( f, 0 )\n"
            "if frameNumber % 4 == 0 then S.removeAllParticleVortexFields ( f ) else S.removeParticleVortexField ( f, "
            "0 ) end\n"
            "if frameNumber % 7 == 0 then S.removeAllParticleAttractorFields ( f ) end");
    }
    Frames(2);
    const ObjectSfxAttributes* sfx = SfxOf(pFountain);
    const u32 fields = sfx->GetParticleAttractorFieldCount() + sfx->GetParticleVortexFieldCount() +
                       sfx->GetParticleTurbulenceFieldCount();
    // 200 frames leave the attractors added since the last multiple of 7 (196): 4 of them.
    EXPECT_EQ(Script("trace = showAll ( S.getParticleAttractorFieldCount ( f ) )"), "4");
    EXPECT_EQ(AttachedEverywhere(), static_cast<int>(fields));
    EXPECT_GT(Alive(), 0u);
}

}  // namespace SfxFramesTest

// Force fields on an emitter: one entry and one reference per field, the changes made while an
// update runs kept aside until the next frame flushes them, updates reading the fields as they
// were at hand-over, and the forces reaching the particles.
#include <gtest/gtest.h>

#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVortexField.h"
#include "tests/support/ParticleUpdaterFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::ParticleUpdaterHold;

typedef ParticleUpdaterFixture ParticleEmitterFieldsTest;

bool HasField(const GFXParticleSystemInstance& emitter, const GFXParticleField* field) {
    for (u32 i = 0; i < emitter.GetFieldCount(); ++i) {
        if (emitter.GetFieldAt(i) == field) return true;
    }
    return false;
}

TEST_F(ParticleEmitterFieldsTest, AnIdleEmitterHoldsEachFieldOnceWithOneReference) {
    GFXParticleVortexField* field = NewField<GFXParticleVortexField>();
    {
        GFXParticleSystemInstance emitter;
        emitter.AddField(field);
        emitter.AddField(field);
        EXPECT_EQ(emitter.GetFieldCount(), 1u);
        EXPECT_EQ(field->GetRefCount(), 2u);
        emitter.RemoveField(field);
        EXPECT_EQ(emitter.GetFieldCount(), 0u);
        EXPECT_EQ(field->GetRefCount(), 1u);
        emitter.RemoveField(field);  // not there: nothing happens
        emitter.AddField(nullptr);
        EXPECT_EQ(field->GetRefCount(), 1u);
        emitter.AddField(field);
    }
    // The emitter gave its reference back when it went.
    EXPECT_EQ(field->GetRefCount(), 1u);
    field->Release();
}

// An update that finished before the next frame leaves its pending changes waiting: an add or a
// remove made then must meet them, or a removed field would stay attached for good.
TEST_F(ParticleEmitterFieldsTest, ChangesAfterTheUpdateFinishedMeetThePendingOnes) {
    GFXParticleVortexField* late = NewField<GFXParticleVortexField>();
    GFXParticleTurbulenceField* gone = NewField<GFXParticleTurbulenceField>();
    {
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        emitter.AddField(gone);
        Run(emitter, 2, 0.1f);
        pUpdater->Flush();
        {
            ParticleUpdaterHold hold;
            emitter.RunOneFrame(0.1f, false, nullptr);
            ASSERT_TRUE(IsUpdating(emitter));
            emitter.AddField(late);
            emitter.RemoveField(gone);
        }
        pUpdater->Flush();  // finished, not yet published
        emitter.RemoveField(late);
        emitter.AddField(gone);
        EXPECT_EQ(emitter.GetFieldToAddCount() + emitter.GetFieldToRemoveCount(), 0u);
        EXPECT_EQ(late->GetRefCount(), 1u);
        emitter.RunOneFrame(0.1f, false, nullptr);
        pUpdater->Flush();
        EXPECT_FALSE(HasField(emitter, late));
        EXPECT_TRUE(HasField(emitter, gone));
        EXPECT_EQ(gone->GetRefCount(), 2u);
    }
    EXPECT_EQ(late->GetRefCount(), 1u);
    EXPECT_EQ(gone->GetRefCount(), 1u);
    late->Release();
    gone->Release();
}

TEST_F(ParticleEmitterFieldsTest, ChangesWhileAnUpdateRunsWaitForTheNextFrame) {
    GFXParticleAttractorField* kept = NewField<GFXParticleAttractorField>(0);
    GFXParticleAttractorField* back = NewField<GFXParticleAttractorField>(0);
    GFXParticleVortexField* passing = NewField<GFXParticleVortexField>();
    GFXParticleVortexField* late = NewField<GFXParticleVortexField>();
    GFXParticleTurbulenceField* gone = NewField<GFXParticleTurbulenceField>();
    {
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        for (GFXParticleField* field : {static_cast<GFXParticleField*>(kept), static_cast<GFXParticleField*>(back),
                                        static_cast<GFXParticleField*>(gone)})
            emitter.AddField(field);
        Run(emitter, 2, 0.1f);
        pUpdater->Flush();
        {
            ParticleUpdaterHold hold;
            emitter.RunOneFrame(0.1f, false, nullptr);
            ASSERT_TRUE(IsUpdating(emitter));

            // Removed, then added back before the flush: still active with its one reference.
            emitter.RemoveField(back);
            EXPECT_EQ(emitter.GetFieldToRemoveCount(), 1u);
            emitter.AddField(back);
            EXPECT_EQ(emitter.GetFieldToRemoveCount(), 0u);
            EXPECT_EQ(back->GetRefCount(), 2u);

            // Added, then removed before the flush: the reference taken at the add is given back.
            emitter.AddField(passing);
            EXPECT_EQ(emitter.GetFieldToAddCount(), 1u);
            EXPECT_EQ(passing->GetRefCount(), 2u);
            emitter.RemoveField(passing);
            EXPECT_EQ(emitter.GetFieldToAddCount(), 0u);
            EXPECT_EQ(passing->GetRefCount(), 1u);

            // The active list stays as the update found it.
            emitter.AddField(late);
            emitter.AddField(kept);
            emitter.RemoveField(gone);
            EXPECT_EQ(emitter.GetFieldCount(), 3u);
            EXPECT_TRUE(HasField(emitter, gone));
            EXPECT_FALSE(HasField(emitter, late));
            EXPECT_EQ(gone->GetRefCount(), 2u);
        }
        pUpdater->Flush();
        emitter.RunOneFrame(0.1f, false, nullptr);
        EXPECT_EQ(emitter.GetFieldCount(), 3u);
        EXPECT_TRUE(HasField(emitter, kept));
        EXPECT_TRUE(HasField(emitter, back));
        EXPECT_TRUE(HasField(emitter, late));
        EXPECT_EQ(emitter.GetFieldToAddCount() + emitter.GetFieldToRemoveCount(), 0u);
        // One reference from the owner, one from the emitter; the second add of a present field
        // gave its extra reference back.
        for (GFXParticleField* field : {static_cast<GFXParticleField*>(kept), static_cast<GFXParticleField*>(back),
                                        static_cast<GFXParticleField*>(late)})
            EXPECT_EQ(field->GetRefCount(), 2u);
        EXPECT_EQ(gone->GetRefCount(), 1u);
    }
    for (GFXParticleField* field : {static_cast<GFXParticleField*>(kept), static_cast<GFXParticleField*>(back),
                                    static_cast<GFXParticleField*>(passing), static_cast<GFXParticleField*>(late),
                                    static_cast<GFXParticleField*>(gone)}) {
        EXPECT_EQ(field->GetRefCount(), 1u);
        field->Release();
    }
}

TEST_F(ParticleEmitterFieldsTest, AnUpdateReadsTheFieldsAsTheyWereAtHandOver) {
    MakePlain();
    pSystem->SetParticleMaxCount(1);
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleInitialSpeed(0.0f);
    GFXParticleAttractorField* attractor = NewField<GFXParticleAttractorField>(0);
    attractor->aWorldVectors[0] = Vector3(1, 0, 0);
    {
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        emitter.AddField(attractor);
        Run(emitter, 2, 0.1f);
        pUpdater->Flush();
        {
            ParticleUpdaterHold hold;
            emitter.RunOneFrame(0.1f, false, nullptr);
            ASSERT_EQ(emitter.GetParticleCount(), 1);
            // Born at rest at the origin: (1, 0, 0) x 0.1 / 2.
            EXPECT_FLOAT_EQ(emitter.GetParticles()[0].vVelocity.x, 0.05f);
            // What the owner writes for the next frame does not reach the update now out.
            attractor->fStrength = 1000.0f;
            attractor->aWorldVectors[0] = Vector3(-5, 0, 0);
        }
        pUpdater->Flush();
        emitter.RunOneFrame(0.1f, false, nullptr);
        const float x = emitter.GetParticles()[0].vVelocity.x;
        EXPECT_GT(x, 0.05f);
        EXPECT_LT(x, 0.15f);
    }
    attractor->Release();
}

TEST_F(ParticleEmitterFieldsTest, AParticleOnTheVortexAxisOnlyFallsAlongIt) {
    MakePlain();
    pSystem->SetSystemUseSynchronousUpdate(true);
    pSystem->SetParticleMaxCount(1);
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleInitialSpeed(0.0f);
    GFXParticleVortexField* vortex = NewField<GFXParticleVortexField>();
    vortex->vWorldPosition = Vector3(0, -2, 0);
    vortex->fStrength = 2.0f;
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    emitter.AddField(vortex);
    Run(emitter, 2, 0.1f);
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    const GFXParticle& particle = emitter.GetParticles()[0];
    EXPECT_EQ(particle.vVelocity.x, 0.0f);
    EXPECT_EQ(particle.vVelocity.z, 0.0f);
    // D = 4 from the centre: 1 / (0.05 x 4 + 1) x strength 2 x 0.1.
    EXPECT_FLOAT_EQ(particle.vVelocity.y, 0.2f / 1.2f);

    // Switched off, the field leaves the next particles alone.
    vortex->iFlags = 0;
    emitter.Reinit(nullptr);
    Run(emitter, 2, 0.1f);
    EXPECT_EQ(emitter.GetParticles()[0].vVelocity, Vector3(0, 0, 0));
    emitter.RemoveAllFields();
    EXPECT_EQ(vortex->GetRefCount(), 1u);
    vortex->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora

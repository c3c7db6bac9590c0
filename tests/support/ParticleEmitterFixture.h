// Test fixture for particle emitters: a started kernel with a work folder, a clock the test sets
// for the emitters' drawing times, a fixed random seed, the class-wide emitter settings at their
// defaults, and synchronous particle systems made to measure.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

class ParticleEmitterFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        Now() = 0.0f;
        GFXRenderable::SetClock([] { return Now(); });
        Math::SetRandomSeed(1234);
        GFXParticleSystemInstance::bParticlesEnabled = 1;
        GFXParticleSystemInstance::bRotationsEnabled = 1;
        GFXParticleSystemInstance::iParticlesMaxCountLimit = GFXParticleSystemInstance::kMaxCountLimit;
        GFXParticleSystemInstance::iFrameIndex = 0;
        ASSERT_TRUE(GFXParticleSystem::Create(&pSystem));
        pSystem->SetSystemUseSynchronousUpdate(true);
    }
    void TearDown() override {
        if (pSystem) pSystem->Release();
        GFXRenderable::SetClock(nullptr);
        GFXParticleSystemInstance::bParticlesEnabled = 1;
        GFXParticleSystemInstance::bRotationsEnabled = 1;
        GFXParticleSystemInstance::iParticlesMaxCountLimit = GFXParticleSystemInstance::kMaxCountLimit;
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // Seconds of the emitters' drawing clock.
    static float& Now() {
        static float now = 0.0f;
        return now;
    }
    // Runs frames of dt; the last frame's result.
    static bool Run(GFXParticleSystemInstance& emitter, u32 frames, float dt, bool force = false) {
        bool result = false;
        for (u32 i = 0; i < frames; ++i) result = emitter.RunOneFrame(dt, force, nullptr);
        return result;
    }
    // A system whose particles do not vary: no random spreads, no burst unless asked.
    void MakePlain() {
        pSystem->SetParticleInitialSpeedRandom(0.0f);
        pSystem->SetParticleLifeTimeRandom(0.0f);
        pSystem->SetParticleGravityRandom(0.0f);
        pSystem->SetParticleRotationSpeedRandom(0.0f);
        pSystem->SetParticleScaleRandom(0.0f);
        pSystem->SetParticleCustomForceRandom(0.0f);
        pSystem->SetParticleInitialyAlive(0.0f);
        pSystem->SetParticleGenerationRate(0.0f);
        // A small delay keeps the start of emission from being drawn at random.
        pSystem->SetParticleGenerationInitialDelay(1e-4f);
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXParticleSystem* pSystem = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora

// The particle updater under load, for ThreadSanitizer: emitters made and destroyed, fields added
// to and removed from them, their owner moving and writing the fields' next values, and scripts
// changing the emitters' settings, all while the worker runs the updates handed over on earlier
// frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVortexField.h"
#include "tests/support/ParticleUpdaterFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef ParticleUpdaterFixture ParticleUpdaterStressTest;

TEST_F(ParticleUpdaterStressTest, EmittersAndFieldsChangeWhileUpdatesRun) {
    pSystem->SetParticleMaxCount(256);
    pSystem->SetParticleGenerationRate(1.0f);
    std::vector<GFXParticleField*> fields;
    for (u32 i = 0; i < 2; ++i) {
        fields.push_back(NewField<GFXParticleAttractorField>(0));
        fields.push_back(NewField<GFXParticleVortexField>());
        fields.push_back(NewField<GFXParticleTurbulenceField>());
    }
    Transform owner;
    std::vector<std::unique_ptr<GFXParticleSystemInstance>> emitters;
    u32 made = 0, destroyed = 0, shown = 0;
    for (u32 frame = 0; frame < 600; ++frame) {
        if (frame % 2 == 0 && emitters.size() < 24) {
            emitters.emplace_back(new GFXParticleSystemInstance());
            emitters.back()->SetParticleSystem(pSystem);
            emitters.back()->SetTransform(&owner);
            emitters.back()->AddField(fields[frame % fields.size()]);
            ++made;
        }
        if (frame % 7 == 3 && !emitters.empty()) {
            // Destroyed whether or not its update is out.
            emitters.erase(emitters.begin() + frame % emitters.size());
            ++destroyed;
        }
        for (u32 i = 0; i < emitters.size(); ++i) {
            GFXParticleField* field = fields[(frame + i) % fields.size()];
            if ((frame + i) % 3 == 0)
                emitters[i]->AddField(field);
            else if ((frame + i) % 5 == 0)
                emitters[i]->RemoveField(field);
        }
        // The owner places its fields for the frame, as the sfx attributes do.
        const float t = frame * 0.05f;
        for (GFXParticleField* field : fields) {
            field->fStrength = 1.0f + std::sin(t);
            if (field->iKind == GFXParticleField::kKindAttractor)
                static_cast<GFXParticleAttractorField*>(field)->aWorldVectors[0] = Vector3(std::cos(t), 0, std::sin(t));
            else if (field->iKind == GFXParticleField::kKindVortex)
                static_cast<GFXParticleVortexField*>(field)->vWorldPosition = Vector3(0, std::sin(t), 0);
            else
                static_cast<GFXParticleTurbulenceField*>(field)->vWorldPosition = Vector3(t, 0, 0);
        }
        // The owner moves and scripts change what the next updates read.
        owner.SetTranslation(Vector3(std::sin(t), t, 0.0f), kParentSpace);
        owner.SetRotation(Quaternion(0.0f, std::sin(t * 0.5f), 0.0f, std::cos(t * 0.5f)), kParentSpace);
        GFXParticleSystemInstance::bRotationsEnabled = frame % 2;
        for (u32 i = 0; i < emitters.size(); ++i) {
            GFXParticleSystemInstance& emitter = *emitters[i];
            emitter.SetPosition(Vector3(0.0f, std::cos(t), 0.0f));
            emitter.SetGenerationRateFactor(0.5f + 0.5f * std::sin(t + i));
            emitter.SetInitialSpeedFactor(1.0f + std::cos(t));
            emitter.SetUseKillBox((frame + i) % 2 == 0);
            emitter.SetKillBox(Box(Vector3(-5.0f - t, -5.0f, -5.0f), Vector3(5.0f + t, 5.0f, 5.0f)));
            emitter.SetUseCustomForce((frame + i) % 3 == 0);
            emitter.SetCustomForce(Vector3(0.0f, std::sin(t), 0.0f));
        }
        for (auto& emitter : emitters) {
            emitter->RunOneFrame(0.016f, false, nullptr);
            if (emitter->HasState(GFXParticleSystemInstance::kStateFrontRefreshed)) ++shown;
        }
        // Frames a little apart, so that updates finish between some of them and not others.
        std::this_thread::sleep_for(std::chrono::microseconds(frame % 3 == 0 ? 300 : 0));
    }
    EXPECT_GT(made, 50u);
    EXPECT_GT(destroyed, 50u);
    EXPECT_GT(shown, 0u);
    pUpdater->Flush();
    emitters.clear();
    for (GFXParticleField* field : fields) {
        EXPECT_EQ(field->GetRefCount(), 1u);
        field->Release();
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora

// What the sfx package's benchmarks stand on: a quiet kernel running a game, an sfx object of it
// with a temporary handle in the game's table, and a particle system for its emitters.
#pragma once

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "bench/GrowthCase.h"

namespace Velmora {
namespace Bench {

class BenchSfxObject {
public:
    BenchSfxObject() {
        using namespace EngineCore;
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        AIStack* stack = oKernel->GetCurrentAIStack();
        pObject = oKernel->GetObjectFactory()->CreateObject(Object::kTypeSfx, 1);
        if (!stack || !pObject || !GFXParticleSystem::Create(&pSystem)) return;
        iHandle = stack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    }
    ~BenchSfxObject() {
        if (pObject) pObject->Release();
        if (pSystem) pSystem->Release();
        oKernel->SetCurrentGame(nullptr);
    }
    // 0 when the game, the object or the particle system could not be made.
    EngineCore::u32 GetHandle() const { return iHandle; }
    EngineCore::Object* GetObject() const { return pObject; }
    EngineCore::GFXParticleSystem* GetSystem() const { return pSystem; }
    EngineCore::ObjectSfxAttributes* GetSfx() const {
        return static_cast<EngineCore::ObjectSfxAttributes*>(pObject->GetAttributes(EngineCore::Object::kTypeSfx));
    }

private:
    QuietKernel oKernel;
    EngineCore::Object* pObject = nullptr;
    EngineCore::GFXParticleSystem* pSystem = nullptr;
    EngineCore::u32 iHandle = 0;
};

}  // namespace Bench
}  // namespace Velmora

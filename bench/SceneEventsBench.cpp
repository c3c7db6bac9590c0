// Events to every AI object of a scene: the scene package's sendEventToAllObjects with "*" to 1,000
// objects running the benchmarks' model "Bench" (whose handler "onEnterFrame" matches), against the same 1,000
// messages pushed on the message manager directly; both empty the queue after each round, so the
// difference is the package's walk (the AI objects sorted by identifier and the handler looked up
// per instance).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchAIModel.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kSceneAgentCount = 1000;

class NoEventArguments final : public AIScriptAPISceneEventArguments {
public:
    void Push(MessageManager&) const override {}
};

// A started kernel with a current game and a scene of kSceneAgentCount runtime objects running
// "Bench".
class SceneAgents {
public:
    SceneAgents() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        char folderName[] = "/tmp/velmora-sceneevents-XXXXXX";
        sFolder = mkdtemp(folderName);
        kernel->SetWorkPath(String(sFolder.c_str()));
        pModel = Velmora::Bench::LoadBenchModel(sFolder, pScript);
        pGame = Game::Create();
        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        if (!pModel || !pGame || !pScene) return;
        kernel->SetCurrentGame(pGame);
        for (u32 i = 0; i < kSceneAgentCount; ++i) {
            Object* object = pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
            if (!object || !object->CreateAIController()) return;
            object->GetAIController()->AddAIInstance(pModel);
            pScene->AddObject(object);
            aAgents.push_back(object);
        }
    }
    ~SceneAgents() {
        if (pScene) pScene->Release();
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        if (pModel) pModel->Release();
        if (pScript) pScript->Release();
        Kernel::GetInstance()->SetWorkPath(String());
        std::error_code error;
        std::filesystem::remove_all(sFolder, error);
        Kernel::GetInstance()->Shutdown();
    }
    bool IsReady() const { return aAgents.size() == kSceneAgentCount; }
    MessageManager* GetMessages() const { return pGame->GetMessageManager(); }
    Scene* GetScene() const { return pScene; }
    const std::vector<Object*>& GetAgents() const { return aAgents; }

private:
    std::string sFolder;
    Resource* pScript = nullptr;
    AIModel* pModel = nullptr;
    Game* pGame = nullptr;
    Scene* pScene = nullptr;
    std::vector<Object*> aAgents;
};

}  // namespace

static void BM_SceneEventsToAllObjectsWildcard(benchmark::State& state) {
    SceneAgents world;
    if (!world.IsReady()) {
        state.SkipWithError("no model, game or scene");
        return;
    }
    const NoEventArguments none;
    for (auto _ : state) {
        AIScriptAPIScene::SendEventToAllObjects(world.GetScene(), StringView("*", 1), StringView("onEnterFrame", 12), none);
        world.GetMessages()->Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSceneAgentCount);
}
BENCHMARK(BM_SceneEventsToAllObjectsWildcard)->Unit(benchmark::kMicrosecond);

static void BM_SceneEventsPushedDirectly(benchmark::State& state) {
    SceneAgents world;
    if (!world.IsReady()) {
        state.SkipWithError("no model, game or scene");
        return;
    }
    MessageManager* messages = world.GetMessages();
    for (auto _ : state) {
        for (Object* agent : world.GetAgents()) {
            messages->PushMessageArgument("onEnterFrame");
            messages->SendAIMessage(agent, "Bench", MessageManager::ObjectEvent);
        }
        messages->Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSceneAgentCount);
}
BENCHMARK(BM_SceneEventsPushedDirectly)->Unit(benchmark::kMicrosecond);

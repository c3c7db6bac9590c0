// Events to every AI object of a scene: the scene package's sendEventToAllObjects with "*" to 1,000
// objects running the benchmarks' model "Bench" (whose handler "onEnterFrame" matches), against the same 1,000
// messages pushed on the message manager directly; both empty the queue after each round, so the
// difference is the package's walk (the AI objects sorted by identifier and the handler looked up
// per instance).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchAIModel.h"
#include "bench/BenchAgentWorld.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kSceneAgentCount = 1000;

class NoEventArguments final : public AIScriptAPISceneEventArguments {
public:
    void Push(MessageManager&) const override {}
};

// A started kernel with a current game and a scene of kSceneAgentCount runtime objects running
// "Bench".
class SceneAgents : public Velmora::Bench::AgentWorld {
public:
    SceneAgents() : AgentWorld("sceneevents") {
        Resource* script = nullptr;
        AIModel* model = Velmora::Bench::LoadBenchModel(GetFolder(), script);
        Adopt(model, script);
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        if (!pScene || !AddAgents(kSceneAgentCount, nullptr)) return;
        for (Object* agent : GetAgents()) pScene->AddObject(agent);
    }
    ~SceneAgents() override {
        if (pScene) pScene->Release();
    }
    Scene* GetScene() const { return pScene; }

private:
    Scene* pScene = nullptr;
};

}  // namespace

static void BM_SceneEventsToAllObjectsWildcard(benchmark::State& state) {
    SceneAgents world;
    if (!world.ReadyOrSkip(state)) return;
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
    if (!world.ReadyOrSkip(state)) return;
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

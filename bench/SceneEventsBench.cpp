// Events to every AI object of a scene: the scene package's sendEventToAllObjects with "*" to 1,000
// objects running the model "Ping" (whose handler "onPing" matches), against the same 1,000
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
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kSceneAgentCount = 1000;

class NoEventArguments final : public AIScriptAPISceneEventArguments {
public:
    void Push(MessageManager&) const override {}
};

// A started kernel with a current game and a scene of kSceneAgentCount runtime objects running
// "Ping", whose one handler is "onPing".
class SceneAgents {
public:
    SceneAgents() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        char folderName[] = "/tmp/velmora-sceneevents-XXXXXX";
        sFolder = mkdtemp(folderName);
        kernel->SetWorkPath(String(sFolder.c_str()));
        if (WriteModel())
            pModel = kernel->GetResourceFactory()->GetResource(Resource::kTypeAIModel, String("Ping"), String(), false);
        pGame = Game::Create();
        pScene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        if (!pModel || !pGame || !pScene) return;
        kernel->SetCurrentGame(pGame);
        for (u32 i = 0; i < kSceneAgentCount; ++i) {
            Object* object = pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
            if (!object || !object->CreateAIController()) return;
            object->GetAIController()->AddAIInstance(static_cast<AIModel*>(pModel));
            pScene->AddObject(object);
            aAgents.push_back(object);
        }
    }
    ~SceneAgents() {
        if (pScene) pScene->Release();
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        if (pModel) pModel->Release();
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
    bool WriteModel() const {
        File file;
        const std::string folder = sFolder + "/Resources/AIModels";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !file.OpenForSave((folder + "/Ping.aim").c_str(), true, 256)) return false;
        file << String("WbX") << static_cast<u8>(AIModel::kFileVersion) << 0u << 0u << 0u << 0u << String() << 1u;
        file.BeginWriteSection();
        file << String("onPing") << static_cast<u8>(0);
        file.EndWriteSection();
        return file.Close();
    }

    std::string sFolder;
    Resource* pModel = nullptr;
    Game* pGame = nullptr;
    Scene* pScene = nullptr;
    std::vector<Object*> aAgents;
};

}  // namespace

static void BM_SceneEventToAllObjectsWildcard(benchmark::State& state) {
    SceneAgents world;
    if (!world.IsReady()) {
        state.SkipWithError("no model, game or scene");
        return;
    }
    const NoEventArguments none;
    for (auto _ : state) {
        AIScriptAPIScene::SendEventToAllObjects(world.GetScene(), StringView("*", 1), StringView("onPing", 6), none);
        world.GetMessages()->Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSceneAgentCount);
}
BENCHMARK(BM_SceneEventToAllObjectsWildcard)->Unit(benchmark::kMicrosecond);

static void BM_SceneEventPushedDirectly(benchmark::State& state) {
    SceneAgents world;
    if (!world.IsReady()) {
        state.SkipWithError("no model, game or scene");
        return;
    }
    MessageManager* messages = world.GetMessages();
    for (auto _ : state) {
        for (Object* agent : world.GetAgents()) {
            messages->PushMessageArgument("onPing");
            messages->SendAIMessage(agent, "Ping", MessageManager::ObjectEvent);
        }
        messages->Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSceneAgentCount);
}
BENCHMARK(BM_SceneEventPushedDirectly)->Unit(benchmark::kMicrosecond);

// What the message and event benchmarks stand on: a started runtime kernel working in a scratch
// folder, with a current game whose runtime objects ("agents") each run one AI model; a benchmark
// derives its world from it and adds what it needs besides.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace Bench {

class AgentWorld {
public:
    // Starts the kernel in a new scratch folder under /tmp named after the benchmark and makes a game
    // the current one.
    explicit AgentWorld(const char* benchName) {
        using namespace EngineCore;
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        std::string folderName = std::string("/tmp/velmora-") + benchName + "-XXXXXX";
        if (mkdtemp(&folderName[0])) sFolder = folderName;
        kernel->SetWorkPath(String(sFolder.c_str()));
        pGame = Game::Create();
        if (pGame) kernel->SetCurrentGame(pGame);
    }
    virtual ~AgentWorld() {
        using namespace EngineCore;
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        if (pModel) pModel->Release();
        if (pScript) pScript->Release();
        Kernel::GetInstance()->SetWorkPath(String());
        std::error_code error;
        if (!sFolder.empty()) std::filesystem::remove_all(sFolder, error);
        Kernel::GetInstance()->Shutdown();
    }
    AgentWorld(const AgentWorld&) = delete;
    AgentWorld& operator=(const AgentWorld&) = delete;

    // Takes the model the agents run and its handler's script, both released with the world (either
    // may be null).
    void Adopt(EngineCore::AIModel* model, EngineCore::Resource* script) {
        pModel = model;
        pScript = script;
    }
    // Makes count runtime objects of the object model (none when null), each running the adopted
    // model; false when there is no game or model, or an agent cannot be made.
    bool AddAgents(EngineCore::u32 count, EngineCore::ObjectModel* objectModel) {
        using namespace EngineCore;
        if (!pGame || !pModel) return false;
        for (u32 i = 0; i < count; ++i) {
            Object* object = pGame->CreateRuntimeObject(objectModel, Object::kRuntimeIDFlag);
            if (!object || !object->CreateAIController()) return false;
            object->GetAIController()->AddAIInstance(pModel);
            aAgents.push_back(object);
        }
        bReady = true;
        return true;
    }

    // Whether every agent was made; when not, the benchmark is skipped with that error.
    bool ReadyOrSkip(benchmark::State& state) const {
        if (!bReady) state.SkipWithError("the agents or what they stand on could not be made");
        return bReady;
    }

    // The scratch folder, the kernel's work folder; empty when it could not be made.
    const std::string& GetFolder() const { return sFolder; }
    EngineCore::Game* GetGame() const { return pGame; }
    EngineCore::MessageManager* GetMessages() const { return pGame->GetMessageManager(); }
    // Runtime objects of the game, which holds them.
    const std::vector<EngineCore::Object*>& GetAgents() const { return aAgents; }

private:
    std::string sFolder;
    EngineCore::Game* pGame = nullptr;
    EngineCore::AIModel* pModel = nullptr;
    EngineCore::Resource* pScript = nullptr;
    std::vector<EngineCore::Object*> aAgents;
    bool bReady = false;
};

}  // namespace Bench
}  // namespace Velmora

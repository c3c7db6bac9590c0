// The QMBIN benchmarks' world: the kernel started, a game with its default user 1, and a game
// manager and a network manager around it, whose QMBIN connection manager starts reset.
#pragma once

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"

struct BenchQMBINClient {
    BenchQMBINClient() {
        using namespace Velmora::EngineCore;
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pGame = Game::Create();
        oGames.InitGame(pGame, "");
        pGame->CreatePlayer(1, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        oNetwork.Init(Kernel::GetInstance(), &oGames);
        oGames.Init(&oNetwork);
        pManager = oNetwork.GetQMBINConnectionManager();
        pManager->Reset();
    }
    ~BenchQMBINClient() {
        oGames.InitGame(nullptr, "");
        pGame->Release();
    }
    BenchQMBINClient(const BenchQMBINClient&) = delete;
    BenchQMBINClient& operator=(const BenchQMBINClient&) = delete;

    Velmora::ClientCore::GameManager oGames;
    Velmora::ClientCore::NetworkManager oNetwork;
    Velmora::EngineCore::Game* pGame = nullptr;
    Velmora::ClientCore::QMBINConnectionManager* pManager = nullptr;
};

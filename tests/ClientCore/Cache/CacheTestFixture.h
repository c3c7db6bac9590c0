// A started kernel whose work path is the test's folder, with a network manager and a cache
// manager linked to it as the client engine links them, and a frame loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// A network manager and a cache manager for the game "Game", linked to the kernel as the client
// engine links them.
inline void StartClientCache(std::unique_ptr<ClientCore::NetworkManager>& network,
                             std::unique_ptr<ClientCore::CacheManager>& cache) {
    network.reset(new ClientCore::NetworkManager());
    network->Init(EngineCore::Kernel::GetInstance(), nullptr);
    network->SetIdleTimeOut(5);
    network->SetClientType(1);
    cache.reset(new ClientCore::CacheManager());
    cache->Init(network.get(), EngineCore::Kernel::GetInstance());
    cache->InitGame(EngineCore::String("Game"));
}

// Runs client frames (network, then file manager) until done answers true; false on time-out.
inline bool RunClientFramesUntil(ClientCore::NetworkManager& network, const std::function<bool()>& done,
                                 double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        network.RunOneFrame();
        EngineCore::Kernel::GetInstance()->GetFileManager()->Update();
        usleep(1000);
    }
    return true;
}

class CacheTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EngineCore::Kernel::GetInstance()->Init(EngineCore::Kernel::kModeRuntime));
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String((oFolder.GetPath() + "/").c_str()));
        Warnings().clear();
        EngineCore::Log::SetWarningCallback(RecordWarning);
        StartClientCache(pNetwork, pCache);
    }
    void TearDown() override {
        pCache.reset();
        pNetwork.reset();
        EngineCore::Log::SetWarningCallback(nullptr);
        EngineCore::Kernel::GetInstance()->Shutdown();
        EngineCore::Log::Init();
    }

    std::string CachePath() const { return pCache->GetCachePath().GetText(); }
    std::string LocalPath(const char* name) const { return pCache->GetCacheFileLocalPath(EngineCore::String(name)).GetText(); }
    float Status(const char* name) { return pCache->GetCacheFileProgress(EngineCore::String(name), true); }
    // The status once the file manager has done what making the file available asked of it.
    float SettledStatus(const char* name) {
        float status = -1.0f;
        RunFramesUntil([&] { return (status = Status(name)) != 0.99f; }, 10.0);
        return status;
    }
    // Runs client frames (network, then file manager) until done answers true; false on time-out.
    bool RunFramesUntil(const std::function<bool()>& done, double seconds = 60.0) {
        return RunClientFramesUntil(*pNetwork, done, seconds);
    }
    bool Transferring() const {
        const ClientCore::HTTPConnectionManager* http = pNetwork->GetHTTPConnectionManager();
        return http->GetRequestInProgressCount() + http->GetRequestInQueueCount() > 0;
    }
    // A new run of the player over the same folder: a new game entry, nothing known.
    void NewRun() { pCache->SetGameKey(EngineCore::String("Game")); }
    // The bytes the file layer serves under name, or "<not opened>".
    static std::string ReadThroughFileLayer(const char* name) {
        EngineCore::File file;
        if (!file.OpenForLoad(name)) return "<not opened>";
        const std::string bytes(reinterpret_cast<const char*>(file.GetStream().GetData()), file.GetStream().GetSize());
        file.Close();
        return bytes;
    }

    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }

    TemporaryFolder oFolder;
    std::unique_ptr<ClientCore::NetworkManager> pNetwork;
    std::unique_ptr<ClientCore::CacheManager> pCache;

private:
    static void RecordWarning(int, const char* text) { Warnings().push_back(text); }
};

}  // namespace Test
}  // namespace Velmora

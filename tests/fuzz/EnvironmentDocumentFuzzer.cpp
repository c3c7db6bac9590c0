// Fuzz target of the network-environment and users' environment documents. Input: the document
// text. It is processed whole as the answer of a login, with a game whose users are 0 and 5; its
// root (when named "VE") or the root's first "VE" child is loaded into the user it names. Each
// user's environment without its nil variables is saved, loaded into a fresh game and saved again:
// the two documents must be the same bytes.
#include <cstdint>
#include <string>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;

namespace {

// The environment of the game's user as a saved document; "" when there is none.
std::string Saved(Game* game, u32 id) {
    GamePlayer* user = game->GetPlayer(id);
    Buffer out;
    if (!user || !MessageBuilder::BuildGamePlayerEnvironmentSave_XML(user, user->GetEnvironment().sName, &out))
        return std::string();
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// Loads a saved document into a new game's user of that id and saves it again.
std::string SavedAgain(const std::string& document, u32 id) {
    Game* game = Game::Create();
    if (!game) return std::string();
    std::string again;
    XMLObject parsed;
    if (game->CreatePlayer(id, 0, 0) && parsed.CreateFromString(document.c_str()) &&
        MessageBuilder::GamePlayerEnvironmentLoad(parsed.GetDocument().RootElement(), game))
        again = Saved(game, id);
    else
        __builtin_trap();
    game->Release();
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    Velmora::Fuzz::KernelScope kernel;
    Game* game = Game::Create();
    if (!game) return 0;
    {
        GameManager games;
        NetworkManager* network = NetworkManager::GetNewNetworkManager();
        if (network && network->Init(Kernel::GetInstance(), &games)) {
            games.Init(network);
            // The hand-over starts the game afresh: the users come after it.
            games.InitGame(game, "");
            game->CreatePlayer(0, 0, 0);
            game->CreatePlayer(5, 0, 0);
            network->GetNetworkInfos()->iNetworkStatus = NetworkInfos::kNetworkPending;
            MessageBuilder::ProcessXML(reinterpret_cast<const char*>(data), static_cast<unsigned>(size), 0, true, "",
                                       nullptr, network);
            const XMLNode* root = games.GetPendingDocument().GetDocument().RootElement();
            const XMLNode* environment = root && root->GetName() == "VE" ? root : root ? root->GetChild("VE") : nullptr;
            if (environment && MessageBuilder::GamePlayerEnvironmentLoad(environment, game)) {
                for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
                    // Nil variables are not read back, and an empty environment reads back as one
                    // nil variable: only the others must come back as they were.
                    GamePlayer* user = game->GetPlayerAt(i);
                    for (u32 v = user->GetEnvironmentVariableCount(); v-- > 0;) {
                        const String& name = user->GetEnvironmentVariableNameAt(v);
                        if (user->GetEnvironmentVariable(name)->GetType() == AIVariable::kTypeNil)
                            user->RemoveEnvironmentVariableAt(v);
                    }
                    if (user->GetEnvironmentVariableCount() == 0) continue;
                    const u32 id = user->GetID();
                    const std::string first = Saved(game, id);
                    if (!first.empty() && SavedAgain(first, id) != first) __builtin_trap();
                }
            }
            games.InitGame(nullptr, "");
        }
        if (network) Free(network);
    }
    game->Release();
    return 0;
}

// The fixture of the "hud" package's tests: the script package and its native twins exposed
// over fresh users (the current user 0, a second local user 5 and a distant user 7), and a run of
// statements through either twin that gives back the trace they leave.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/support/NativeTwinHarness.h"

namespace HUDPackageTest {

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

const u32 kOtherLocalUser = 5;
const u32 kDistantUser = 7;

class AIScriptAPI_HUDTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_HUD::oInstance);
        Expose(AIScriptAPI_Application::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"hud"})));
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
        // A font the factory finds by name.
        pFont =
            Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeFont, String("Sans"));
        ASSERT_NE(pFont, nullptr);
        MakeUsers();
    }
    void TearDown() override {
        if (pGame) pGame->DestroyAllPlayers();
        if (pFont) pFont->Release();
        NativeTwinHarness::TearDown();
    }

    void MakeUsers() {
        pGame->DestroyAllPlayers();
        for (u32 id : {pGame->GetDefaultPlayerID(), kOtherLocalUser, kDistantUser})
            ASSERT_NE(pGame->CreatePlayer(id, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
        pGame->GetPlayer(kDistantUser)->SetLocal(false);
    }
    HUDTree& Tree(u32 id) const { return *pGame->GetPlayer(id)->GetHUDTree(); }
    HUDTree& CurrentTree() const { return Tree(pGame->GetDefaultPlayerID()); }

    // The statements with H the twin package, u the current user, o the other local user and d the
    // distant one; the trace they leave.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run(
            "local H = twins.hud local u, o, d = application.getCurrentUser ( ), application.getUser ( 5 ), "
            "application.getUser ( 7 ) " +
            statements);
    }

    Game* pGame = nullptr;
    Resource* pFont = nullptr;
};

struct Case {
    const char* szStatements;
    const char* szTrace;
};

}  // namespace HUDPackageTest

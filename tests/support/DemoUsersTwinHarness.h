// The twin harness on the demo pack's game with its users: the scenes "Arena" and "Stage"
// referenced, the current user 0 in "Arena" running "Hero", a second local user and a distant one;
// and the way the users' package tests run both twins on the same state and compare them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/DemoPack.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace Test {

class DemoUsersTwinHarness : public NativeTwinHarness {
public:
    static constexpr EngineCore::u32 kOtherLocalUser = 5;
    static constexpr EngineCore::u32 kDistantUser = 7;

protected:
    // Mounts the demo pack (tracked under owner) with the packages already exposed, and makes the
    // users.
    void SetUpDemoUsers(const char* owner) {
        using namespace EngineCore;
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, owner));
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_TRUE(pGame->AddReferencedScene("Arena", 0));
        ASSERT_TRUE(pGame->AddReferencedScene("Stage", 0));
        pHero = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
            Resource::kTypeAIModel, String("Hero"), String(), false));
        ASSERT_NE(pHero, nullptr);
        MakeUsers();
    }
    void TearDown() override {
        if (pGame) pGame->DestroyAllPlayers();
        if (pHero) pHero->Release();
        EngineCore::Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        NativeTwinHarness::TearDown();
    }

    // The current user 0 in "Arena" running "Hero", the second local user and the distant one: with
    // bPlaceAllUsers, the second in "Arena" and the distant one in "Stage", the message queue emptied
    // first; else no other scene loaded or preloading.
    void MakeUsers() {
        using namespace EngineCore;
        pGame->DestroyAllPlayers();
        pGame->UnloadAllReferencedScenes();
        if (bPlaceAllUsers) pGame->GetMessageManager()->Reset();
        GamePlayer* current = pGame->CreatePlayer(0, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        ASSERT_NE(current, nullptr);
        GamePlayer* other = pGame->CreatePlayer(kOtherLocalUser, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        ASSERT_NE(other, nullptr);
        GamePlayer* distant = pGame->CreatePlayer(kDistantUser, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        ASSERT_NE(distant, nullptr);
        current->GetAIController()->AddAIInstance(pHero);
        ASSERT_TRUE(AIScriptAPIUsers::SetScene(*current, StringView("Arena", 5)));
        if (bPlaceAllUsers) {
            ASSERT_TRUE(AIScriptAPIUsers::SetScene(*other, StringView("Arena", 5)));
            ASSERT_TRUE(AIScriptAPIUsers::SetScene(*distant, StringView("Stage", 5)));
        }
        distant->SetLocal(false);
    }

    // The lines of the scripting category: what the package itself logs.
    static std::vector<std::string> ScriptingLines(const TwinOutcome& outcome) {
        std::vector<std::string> lines;
        for (const std::string& line : outcome.aLines)
            if (line.compare(1, 3, ":5:") == 0) lines.push_back(line);
        return lines;
    }

    // Both twins, each on the state setup makes; they must agree. The script twin's outcome.
    TwinOutcome Separately(const std::function<void()>& setup, const std::string& function,
                           const std::string& arguments, const std::string& prelude = "") {
        setup();
        const TwinOutcome script = RunScript(function, arguments, prelude);
        setup();
        const TwinOutcome native = RunNative(function, arguments, prelude);
        EXPECT_EQ(script.sResults, native.sResults) << function << " (" << arguments << ")";
        EXPECT_EQ(ScriptingLines(script), ScriptingLines(native)) << function << " (" << arguments << ")";
        return script;
    }

    EngineCore::Game* pGame = nullptr;
    EngineCore::AIModel* pHero = nullptr;
    bool bPlaceAllUsers = false;
};

}  // namespace Test
}  // namespace Velmora

// The demo game played in the test's process under the player's loop, headless: the client started
// in a scratch work folder and data home, the loop's off-screen surface of the asked size, and the
// demo pack handed to it as the play client's data pack.
#pragma once

#include <gtest/gtest.h>

#include "ClientCore/API/KVEClient.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

class PlayerDemoSession : public ::testing::Test {
protected:
    // The pack loads in the frames that follow.
    void OpenDemo(int width, int height) {
        ASSERT_TRUE(KVEClient_Init((oFolder / "work").c_str()));
        ASSERT_TRUE(oLoop.OpenHeadless(width, height));
        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        KVEClient_SetFullscreen(false);
    }
    void TearDown() override { KVEClient_Shutdown(); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(oLoop.Tick());
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", oFolder.GetPath().c_str()};
    Player::Linux::PlayerLoop oLoop;
};

}  // namespace Test
}  // namespace Velmora

#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineCore/LowLevel/Core/Plugins/StaticPluginRegistry.h"

using namespace Velmora::EngineCore;

namespace {

// The registry is process-wide and has no way back to empty: the filling runs in a child process
// so the fakes never reach the game tests that share this program.
void FillTheRegistry() {
    ASSERT_EQ(GetStaticallyLinkedPluginCount(), 0u);
    EXPECT_EQ(GetStaticallyLinkedPluginAt(0), nullptr);
    EXPECT_EQ(GetStaticallyLinkedPluginNameAt(0), nullptr);

    static char plugins[kMaxStaticallyLinkedPlugins + 1];
    static const char* const kNames[] = {"Net", "Audio"};
    for (u32 i = 0; i < kMaxStaticallyLinkedPlugins; ++i)
        ASSERT_TRUE(RegisterStaticallyLinkedPlugin(reinterpret_cast<KVEX::Plugin*>(&plugins[i]), kNames[i % 2]));
    EXPECT_FALSE(RegisterStaticallyLinkedPlugin(reinterpret_cast<KVEX::Plugin*>(&plugins[64]), "Extra"));

    EXPECT_EQ(GetStaticallyLinkedPluginCount(), 64u);
    EXPECT_EQ(GetStaticallyLinkedPluginAt(0), reinterpret_cast<KVEX::Plugin*>(&plugins[0]));
    EXPECT_EQ(GetStaticallyLinkedPluginAt(63), reinterpret_cast<KVEX::Plugin*>(&plugins[63]));
    // Names are kept, not copied.
    EXPECT_EQ(GetStaticallyLinkedPluginNameAt(1), kNames[1]);
    EXPECT_EQ(GetStaticallyLinkedPluginAt(64), nullptr);
    EXPECT_EQ(GetStaticallyLinkedPluginNameAt(64), nullptr);
    EXPECT_EQ(GetStaticallyLinkedPluginAt(0xFFFFFFFFu), nullptr);
}

TEST(StaticPluginRegistryTest, SixtyFourPluginsAreKeptInOrderAndTheNextIsRefused) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            FillTheRegistry();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

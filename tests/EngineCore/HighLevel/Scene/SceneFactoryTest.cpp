/*
 * Checks how the kernel's scene factory hands out, lists and forgets scenes, and the text it logs
 * about them. Its lists hold no reference of their own, so a test has to release a scene once for
 * every call that returned it, and the last release takes the scene off its list. The dump test
 * captures log lines through a callback into one shared vector, which is cleared before each
 * recording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneFactoryTest : public KernelTestFixture {
protected:
    SceneFactory* Factory() const { return Kernel::GetInstance()->GetSceneFactory(); }
};

// The log callback is a plain function without a context argument, so it writes to static storage;
// lines stay there until the next clear.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
void RecordMessage(int, const char* text) { Messages().push_back(text); }

TEST_F(SceneFactoryTest, GetSceneSharesOneScenePerNameAndProfile) {
    ASSERT_NE(Factory(), nullptr);
    EXPECT_TRUE(Factory()->GetSceneFolder() == String("Scenes/"));
    Scene* first = Factory()->GetScene("Level1", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(first->GetSceneID(), Crc32::Compute("Level1"));
    EXPECT_TRUE(first->GetFlags() & Scene::kFlagPersistent);
    EXPECT_EQ(Factory()->GetScene("Level1", ""), first);
    EXPECT_EQ(Factory()->GetScene("Level1", ""), first);
    // Three GetScene calls gave three references to one scene, which is why three releases follow
    // below.
    EXPECT_EQ(first->GetRefCount(), 3u);
    EXPECT_EQ(Factory()->GetPersistentSceneCount(), 1u);

    // A second persistent scene of the same name and profile is refused.
    EXPECT_EQ(Factory()->CreatePersistantScene("Level1", ""), nullptr);
    EXPECT_EQ(Factory()->GetPersistentSceneCount(), 1u);

    // A temporary scene is found by name with any profile.
    const String name("Lobby");
    Scene* lobby = Factory()->CreateTemporaryScene(&name);
    // A temporary scene has ID 0, where a persistent one has the CRC-32 of its name.
    EXPECT_EQ(lobby->GetSceneID(), 0u);
    EXPECT_EQ(Factory()->GetScene("Lobby", "expert"), lobby);
    EXPECT_EQ(lobby->GetRefCount(), 2u);

    // Scenes leave the lists when they are destroyed.
    for (int i = 0; i < 3; ++i) first->Release();
    lobby->Release();
    lobby->Release();
    EXPECT_EQ(Factory()->GetPersistentSceneCount(), 0u);
    EXPECT_EQ(Factory()->GetTemporarySceneCount(), 0u);
}

TEST_F(SceneFactoryTest, TemporaryNamesCountFromZeroAndRemoveSceneFindsListedScenesOnly) {
    Scene* a = Factory()->CreateTemporaryScene(nullptr);
    Scene* b = Factory()->CreateTemporaryScene(nullptr);
    EXPECT_TRUE(a->GetName() == String("Temporary scene 0"));
    EXPECT_TRUE(b->GetName() == String("Temporary scene 1"));
    EXPECT_TRUE(Factory()->RemoveScene(a));
    // The first call took the scene off the list without destroying it, so the second finds
    // nothing and b alone is counted; a still needs its release.
    EXPECT_FALSE(Factory()->RemoveScene(a));
    EXPECT_EQ(Factory()->GetTemporarySceneCount(), 1u);
    a->Release();
    b->Release();
}

TEST_F(SceneFactoryTest, DumpListsScenesAndTheirReferences) {
    Scene* named = Factory()->GetScene("Town", "");
    Scene* unnamed = Factory()->CreateTemporaryScene(nullptr);
    // An empty name is printed as 'Unknown'.
    unnamed->SetName("");
    Messages().clear();
    Log::SetMessageCallback(RecordMessage);
    Factory()->DumpContent();
    Log::SetMessageCallback(nullptr);
    const std::vector<std::string> expected = {
        "========================", "Dumping Scene Factory :", "========================", "Scenes (1) :",
        "    -> 'Town' (1)",       "Temporary Scenes (1) :",  "    -> 'Unknown' (1)",      "========================"};
    EXPECT_EQ(Messages(), expected);
    named->Release();
    unnamed->Release();

    Messages().clear();
    Log::SetMessageCallback(RecordMessage);
    Factory()->DumpContent();
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(Messages()[3], "Scenes (0) :");
    EXPECT_EQ(Messages()[4], "Temporary Scenes (0) :");
    // Three title lines, two counts and the closing rule make 6 lines when both lists are empty.
    EXPECT_EQ(Messages().size(), 6u);
}

}  // namespace

/*
 * Checks the state a game user keeps for itself while it belongs to no game: flags, viewport,
 * cameras and objects, sound settings, environment variables and the environment's name. The
 * fixture makes a lone user for each test and gives it back afterwards. Many checks count
 * references or compare the whole flag word, so they depend on the exact order of the calls before
 * them. One test goes further and runs the kernel's sound device on a test backend to follow
 * recorded sound into the buffer meant for the network.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"

using namespace Velmora::EngineCore;

namespace {

class GamePlayerTest : public GameUserTest {
protected:
    void TearDown() override {
        // Null if the base SetUp stopped early, since TearDown runs even then. The user is
        // released before the base fixture is torn down.
        if (pUser) pUser->Release();
        GameUserTest::TearDown();
    }
    void SetUp() override {
        GameUserTest::SetUp();
        pUser = NewLoneUser();
        ASSERT_NE(pUser, nullptr);
    }
    GamePlayer* pUser = nullptr;
};

TEST_F(GamePlayerTest, NewUser) {
    // Compares the whole word, so a new flag that is on by default must be added here.
    EXPECT_EQ(pUser->GetFlags(), u32(GamePlayer::kFlagRenderingEnabled));
    EXPECT_TRUE(pUser->IsLocal());
    EXPECT_EQ(pUser->GetID(), GamePlayer::kInvalidID);
    EXPECT_EQ(pUser->GetSceneID(), 0u);
    EXPECT_EQ(pUser->GetGame(), nullptr);
    ASSERT_NE(pUser->GetAIController(), nullptr);
    EXPECT_EQ(pUser->GetAIController()->GetOwnerUser(), pUser);
    // The controller belongs to the user itself, so it has no owner object.
    EXPECT_EQ(pUser->GetAIController()->GetOwnerObject(), nullptr);
    EXPECT_EQ(pUser->GetRenderPriority(), 127);
    EXPECT_EQ(pUser->GetDisplay(), 0);
    EXPECT_EQ(pUser->GetClearMode(), 0);
    EXPECT_EQ(pUser->GetSoundSourceReferenceDistance(), 1.0f);
    EXPECT_EQ(pUser->GetSoundSourceRolloffFactor(), 1.0f);
    EXPECT_EQ(pUser->GetScenePreloadingStatus(), -1.0f);
    const GamePlayer::Environment& environment = pUser->GetEnvironment();
    EXPECT_STREQ(environment.sName.GetText(), "Default");
    EXPECT_EQ(environment.iStatus, 0u);
    EXPECT_EQ(environment.iSaveResult, 0);
    EXPECT_EQ(environment.iLoadResult, 0);
    EXPECT_EQ(environment.iDeleteResult, 0);
    EXPECT_EQ(pUser->GetEnvironmentVariableCount(), 0u);
}

TEST_F(GamePlayerTest, ViewportAndRenderingFlag) {
    const GamePlayer::Viewport half = {0.5f, 0.25f, 0.5f, 0.75f};
    pUser->SetViewport(&half);
    EXPECT_EQ(pUser->GetViewport().fLeft, 0.5f);
    EXPECT_EQ(pUser->GetViewport().fHeight, 0.75f);
    // Null is a valid argument and means the full view: origin 0, 0 and size 1, 1.
    pUser->SetViewport(nullptr);
    const GamePlayer::Viewport& full = pUser->GetViewport();
    EXPECT_EQ(full.fLeft, 0.0f);
    EXPECT_EQ(full.fTop, 0.0f);
    EXPECT_EQ(full.fWidth, 1.0f);
    EXPECT_EQ(full.fHeight, 1.0f);

    pUser->SetRenderingEnabled(false);
    EXPECT_FALSE(pUser->IsRenderingEnabled());
    pUser->SetLocal(false);
    // With rendering off, the distant flag is all that remains. Being local has no bit of its own;
    // it is the absence of this one.
    EXPECT_EQ(pUser->GetFlags(), u32(GamePlayer::kFlagDistant));
}

TEST_F(GamePlayerTest, SoundSourceDistancesNeverNegative) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fGiven;
        float fStored;
    } cases[] = {{-2.0f, 0.0f}, {-0.0f, 0.0f}, {nan, 0.0f}, {0.5f, 0.5f}, {1e30f, 1e30f}};
    for (const auto& c : cases) {
        pUser->SetSoundSourceRolloffFactor(c.fGiven);
        pUser->SetSoundSourceReferenceDistance(c.fGiven);
        EXPECT_EQ(pUser->GetSoundSourceRolloffFactor(), c.fStored) << c.fGiven;
        EXPECT_EQ(pUser->GetSoundSourceReferenceDistance(), c.fStored) << c.fGiven;
        // Needed besides the comparison above: -0.0f equals 0.0f, so only the sign bit tells
        // whether the negative zero was really replaced.
        EXPECT_FALSE(std::signbit(pUser->GetSoundSourceRolloffFactor())) << c.fGiven;
    }
}

TEST_F(GamePlayerTest, CamerasKeepOnlyCameraObjects) {
    Object* camera = NewObject(Object::kTypeCamera, 0x80000001);
    Object* other = NewObject(Object::kTypeCamera, 0x80000002);
    Object* dummy = NewObject(Object::kTypeDummy, 0x80000003);
    // Clears the active flag, so that finding it set further down proves SetActiveCamera set it.
    camera->SetState(0);

    pUser->SetMainCamera(camera);
    EXPECT_EQ(pUser->GetMainCamera(), camera);
    // One reference is the test's and one the user's.
    EXPECT_EQ(camera->GetReferenceCount(), 2u);
    EXPECT_TRUE(camera->GetFlags() & Object::kFlagTemporary);
    // Any other object, or null, leaves the user without a main camera.
    pUser->SetMainCamera(dummy);
    EXPECT_EQ(pUser->GetMainCamera(), nullptr);
    EXPECT_EQ(camera->GetReferenceCount(), 1u);
    // A refused object is left as it was: no reference taken and no temporary flag set.
    EXPECT_EQ(dummy->GetReferenceCount(), 1u);
    EXPECT_FALSE(dummy->GetFlags() & Object::kFlagTemporary);

    pUser->SetActiveCamera(camera);
    EXPECT_EQ(pUser->GetActiveCamera(), camera);
    EXPECT_TRUE(camera->GetState() & Object::kStateActive);
    // The same camera again, while the user holds its only reference, keeps it alive.
    camera->Release();
    // The user now holds the only reference. If the setter released the old camera before taking
    // the new one, it would destroy the very object it is about to store.
    pUser->SetActiveCamera(camera);
    ASSERT_EQ(pUser->GetActiveCamera(), camera);
    EXPECT_EQ(camera->GetReferenceCount(), 1u);
    // Refusing the dummy still drops the camera held before. That was its last reference, so the
    // camera pointer must not be used after this line.
    pUser->SetActiveCamera(dummy);
    EXPECT_EQ(pUser->GetActiveCamera(), nullptr);

    // The main object takes any object and makes it temporary.
    pUser->SetMainObject(dummy);
    EXPECT_EQ(pUser->GetMainObject(), dummy);
    EXPECT_TRUE(dummy->GetFlags() & Object::kFlagTemporary);
    pUser->SetMainObject(other);
    // Replacing the main object gives back the user's reference to the old one, leaving the
    // test's.
    EXPECT_EQ(dummy->GetReferenceCount(), 1u);
    pUser->SetSoundSourceObject(other);
    // Three holders: the test, the main object slot and the sound source slot. Each slot counts
    // for itself even when both hold the same object.
    EXPECT_EQ(other->GetReferenceCount(), 3u);
    dummy->Release();
    other->Release();
    // The user's release gives back the rest.
}

// The changed flag may only go up when the list really changes. Each step therefore clears the
// flag first and then looks at it after one call.
TEST_F(GamePlayerTest, SoundDiffusionList) {
    EXPECT_TRUE(pUser->AddUserToSoundDiffusionList(4));
    EXPECT_TRUE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);
    pUser->ClearSoundDiffusionListChanged();
    // A listed user is listed once, and the list did not change.
    EXPECT_TRUE(pUser->AddUserToSoundDiffusionList(4));
    EXPECT_FALSE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);
    EXPECT_EQ(pUser->GetSoundDiffusionList().GetCount(), 1u);
    pUser->RemoveUserFromSoundDiffusionList(9);
    EXPECT_FALSE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);

    // The list now holds 4 and 2. Removing 4 below must leave 2 at index 0, with no gap.
    EXPECT_TRUE(pUser->AddUserToSoundDiffusionList(2));
    pUser->ClearSoundDiffusionListChanged();
    pUser->RemoveUserFromSoundDiffusionList(4);
    EXPECT_TRUE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);
    ASSERT_EQ(pUser->GetSoundDiffusionList().GetCount(), 1u);
    EXPECT_EQ(pUser->GetSoundDiffusionList()[0], 2u);
    pUser->ClearSoundDiffusionListChanged();
    pUser->EmptySoundDiffusionList();
    EXPECT_TRUE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);
    pUser->ClearSoundDiffusionListChanged();
    // Emptying a list that is already empty is no change, so the flag stays down.
    pUser->EmptySoundDiffusionList();
    EXPECT_FALSE(pUser->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged);
}

TEST_F(GamePlayerTest, DiffusionRecordingIsFlushedForTheNetworkEachFrame) {
    Velmora::Test::StreamAudioBackend backend;
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->SetBackend(&backend));
    ASSERT_TRUE(device->Init());
    Buffer sent;
    u8 channels = 0;
    u16 frequency = 0;
    // Nothing is being recorded yet, so there is no stream to flush and the call reports false.
    EXPECT_FALSE(pUser->FlushSoundDiffusionCaptureStream(sent, channels, frequency));

    ASSERT_TRUE(device->EnableAudioCapture(true));
    ASSERT_TRUE(device->StartRecordingAsStream());
    const std::string captured = Velmora::Test::PCMBytes(Velmora::Test::Tone(440, 11025, 8000, 2048));
    // Runs until the buffer holds 1000 bytes. The limit of 5000 turns, each sleeping at least 1
    // ms, makes a silent stream fail after some seconds instead of hanging.
    for (int frame = 0; frame < 5000 && sent.GetSize() < 1000; ++frame) {
        backend.QueueCapture(captured);
        device->Update(Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // While recording, the flush must succeed on each turn, even when less than the wanted
        // amount has come together.
        ASSERT_TRUE(pUser->FlushSoundDiffusionCaptureStream(sent, channels, frequency));
    }
    ASSERT_GE(sent.GetSize(), 1000u);
    // The data must begin with the ADPCM header, since a receiver needs it to decode what follows.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.GetData()), 4), Velmora::Test::ADPCMHeader(0, 0));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(frequency, 11025);
    // The device belongs to the kernel but the backend is local to this test, so the device is
    // shut down before the backend goes out of scope.
    device->Shutdown();
}

TEST_F(GamePlayerTest, EnvironmentVariables) {
    AIVariable* score = pUser->AddEnvironmentVariable(String("score"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetType(), AIVariable::kTypeNil);
    score->SetNumberValue(12.0f);
    // Adding an existing name gives the existing variable.
    EXPECT_EQ(pUser->AddEnvironmentVariable(String("score"))->GetNumberValue(), 12.0f);

    AIVariable name;
    name.SetStringValue(String("Ada"));
    AIVariable* stored = pUser->SetEnvironmentVariable(String("name"), name);
    ASSERT_NE(stored, nullptr);
    // Changes the source after storing it: the stored variable must hold its own copy and still
    // read Ada.
    name.SetStringValue(String("changed"));
    EXPECT_STREQ(stored->GetStringValue(), "Ada");
    AIVariable flag;
    flag.SetBooleanValue(true);
    pUser->SetEnvironmentVariable(String("level"), flag);
    EXPECT_EQ(pUser->GetEnvironmentVariableCount(), 3u);

    // Key order: shorter names first.
    EXPECT_STREQ(pUser->GetEnvironmentVariableNameAt(0).GetText(), "name");
    // Index 0 is "name", with 4 letters against 5 in "level" and "score". The next two calls, with
    // an index past the end and an unknown name, must do nothing. Removing "score" then takes the
    // count from 3 to 1.
    pUser->RemoveEnvironmentVariableAt(0);
    pUser->RemoveEnvironmentVariableAt(7);
    pUser->RemoveEnvironmentVariable(String("missing"));
    EXPECT_EQ(pUser->GetEnvironmentVariable(String("name")), nullptr);
    pUser->RemoveEnvironmentVariable(String("score"));
    ASSERT_EQ(pUser->GetEnvironmentVariableCount(), 1u);
    EXPECT_TRUE(pUser->GetEnvironmentVariable(String("level"))->GetBooleanValue());
    pUser->RemoveAllEnvironmentVariables();
    EXPECT_EQ(pUser->GetEnvironmentVariableCount(), 0u);
}

TEST_F(GamePlayerTest, EnvironmentNamesArePlainFileNames) {
    String withNul;
    // The length is given because the text holds a zero byte: a plain C string would end after
    // "ab" and pass as a valid name.
    withNul.AddData(5, "ab\0cd");
    // Refused: a name that is no plain entry of the saves folder (".." itself, a separator, a
    // control character, nothing) or a hidden one. Dots inside a name are no parent folder.
    const String refused[] = {String(""),          String(".."),   String("../save"),     String("a/.."),
                              String("../a"),      String("a/b"),  String("/etc/passwd"), String("a\\b"),
                              String("tab\there"), String("\x01"), String("del\x7F"),     withNul,
                              String(".hidden"),   String("."),    String("...")};
    for (const String& name : refused) {
        EXPECT_FALSE(GamePlayer::IsValidEnvironmentName(name)) << name.GetText();
        // Cleared after the validity check, so the single warning counted below belongs to
        // SetEnvironmentName.
        Warnings().clear();
        EXPECT_FALSE(pUser->SetEnvironmentName(name)) << name.GetText();
        EXPECT_EQ(Warnings().size(), 1u) << name.GetText();
        EXPECT_STREQ(pUser->GetEnvironment().sName.GetText(), "Default");
    }
    // Spaces, inner or trailing dots and letters beyond ASCII are allowed. Their bytes above 0x7F
    // must not be mistaken for control characters.
    const char* accepted[] = {"Default", "save 2", "save..1", "a..b", "level.sav", "end.", "Ünïcode"};
    for (const char* name : accepted) {
        EXPECT_TRUE(pUser->SetEnvironmentName(String(name))) << name;
        EXPECT_STREQ(pUser->GetEnvironment().sName.GetText(), name);
    }
}

}  // namespace

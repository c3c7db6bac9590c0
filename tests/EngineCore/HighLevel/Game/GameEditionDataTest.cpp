// The editing record of a game file: its test script commands, their serialised form and the
// implicit resources of the game's extra object models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameEditionData.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

// Checks the editing record from three sides: the command list edited by index, the bytes that
// list is saved as, and the resource references rebuilt from a game's additional object models.
// Commands() copies the list into plain strings, so that one comparison covers both content and
// order. The first test needs nothing but the record and the second a file in memory. The last one
// writes a model file under a temporary work path, attaches a game to the record and reads the
// outcome from the log and the record.
std::vector<std::string> Commands(const GameEditionData& data) {
    std::vector<std::string> out;
    for (u32 i = 0; i < data.GetTestScriptCommandCount(); ++i) out.push_back(data.GetTestScriptCommandAt(i).GetText());
    return out;
}

class GameEditionDataTest : public KernelTestFixture {};

TEST_F(GameEditionDataTest, CommandsAreInsertedAndRemovedByIndex) {
    GameEditionData data;
    EXPECT_TRUE(data.AddTestScriptCommand("b"));
    EXPECT_TRUE(data.InsertTestScriptCommandAt(0, "a"));
    // An index equal to the count appends: the list holds a and b here, so 2 is accepted.
    // Inserting at 2 again puts c before d, while 9 lies past the end and is refused.
    EXPECT_TRUE(data.InsertTestScriptCommandAt(2, "d"));
    EXPECT_TRUE(data.InsertTestScriptCommandAt(2, "c"));
    EXPECT_FALSE(data.InsertTestScriptCommandAt(9, "x"));
    EXPECT_EQ(Commands(data), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Index 4 equals the count, so nothing is removed; index 1 then takes out b.
    data.RemoveTestScriptCommandAt(4);
    data.RemoveTestScriptCommandAt(1);
    EXPECT_EQ(Commands(data), (std::vector<std::string>{"a", "c", "d"}));
    data.RemoveAllTestScriptCommands();
    EXPECT_EQ(data.GetTestScriptCommandCount(), 0u);
}

TEST_F(GameEditionDataTest, RecordRoundTripsAndHoldsAtMost255Commands) {
    GameEditionData data;
    // The last 45 of the 300 additions are refused, and a full list refuses insertions too.
    for (u32 i = 0; i < 300; ++i) data.AddTestScriptCommand(String(std::to_string(i).c_str()));
    EXPECT_EQ(data.GetTestScriptCommandCount(), 255u);
    EXPECT_FALSE(data.InsertTestScriptCommandAt(0, "over"));

    MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(data.Save(file.Get()));
    const std::vector<u8> bytes = file.Contents();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 1);
    // The count takes a single byte, and 255 is the most it can hold.
    EXPECT_EQ(bytes[1], 255);
    file.Rewind();
    GameEditionData loaded;
    ASSERT_TRUE(loaded.Load(file.Get()));
    EXPECT_EQ(Commands(loaded), Commands(data));

    // A record cut short gives empty commands, never more than its count.
    file.Load(RecordBytes().U8(1).U8(3).Str("run").Get());
    GameEditionData cut;
    cut.Load(file.Get());
    EXPECT_EQ(Commands(cut), (std::vector<std::string>{"run", "", ""}));
}

TEST_F(GameEditionDataTest, ImplicitReferencesComeFromTheExtraModelFiles) {
    Velmora::Test::TemporaryFolder folder;
    Kernel* kernel = Kernel::GetInstance();
    kernel->SetWorkPath(String(folder.GetPath().c_str()));
    // An object model file of version 6 listing two resources, one of them twice.
    const RecordBytes model = RecordBytes()
                                  .Str("WbX")
                                  .U32(0)
                                  .U8(6)
                                  .U8(0)
                                  .U16(0)
                                  .Section(RecordBytes().U32(3).U8(1).Str("Wall").U8(12).Str("Boom").U8(1).Str("Wall"));
    // The folder comes from the factory, so the file lands where the rebuild looks for it below
    // the work path.
    const std::string modelFolder = kernel->GetObjectModelFactory()->GetModelFolder().GetText();
    folder.WriteFile(modelFolder + "Crate.mdo", Velmora::Test::AsText(model));

    GameEditionData data;
    // Without a game there are no models to go through, so the list stays empty.
    data.RebuildImplicitResourcesReferences();
    EXPECT_EQ(data.GetImplicitResourceReferenceCount(), 0u);

    Game* game = Game::Create();
    game->AddAdditionalObjectModelReference("Crate");
    // This model has no file. The rebuild passes over it and still gathers what Crate lists.
    game->AddAdditionalObjectModelReference("Missing");
    data.SetGame(game);
    Velmora::Test::LogRecorder log;
    data.RebuildImplicitResourcesReferences();
    EXPECT_TRUE(log.Has("6:Rebuilt implicit resources references (2)"));
    EXPECT_TRUE(data.HasImplicitResourceReference(Resource::kTypeTexture, "Wall"));
    EXPECT_TRUE(data.HasImplicitResourceReference(Resource::kTypeSound, "Boom"));
    // A reference matches by type and name together, and Wall is listed as a texture only.
    EXPECT_FALSE(data.HasImplicitResourceReference(Resource::kTypeSound, "Wall"));
    game->Release();
    kernel->SetWorkPath(String(""));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora

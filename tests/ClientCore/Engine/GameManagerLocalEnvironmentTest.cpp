// Users' environments in local files: what the game's callbacks write and read, where older saves
// are found, the variables' statuses, and damaged files and names refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/ClientCore/Engine/EnvironmentTestSupport.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::Test;
using Velmora::ClientCore::NetworkManager;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::Kernel;

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class LocalEnvironmentTest : public EnvironmentTest {};

// Through the game's own save and load: the file python reads is version 2 with the two entries in
// table order, and it reads back with every status ready.
TEST_F(LocalEnvironmentTest, SaveWritesWhatPythonReadsAndLoadsItBack) {
    SetNumber(pUser, "n", 1.0f);
    SetText(pUser, "s", "");
    ASSERT_TRUE(pUser->SetEnvironmentName("Profile"));
    LogRecorder log;
    ASSERT_TRUE(pUser->SaveEnvironment(false));
    EXPECT_TRUE(log.Has("102:Wrote local player environment " + SavePath("Profile") + "."));
    EXPECT_EQ(DumpFile(SavePath("Profile")), R"(v2 count2 b'n\x00':1:1.0 b's\x00':2:b'\x00')");

    SetStatus(pUser, "n", 3);
    SetNumber(pUser, "stale", 4.0f);
    ASSERT_TRUE(pUser->LoadEnvironment("Profile"));
    EXPECT_EQ(Describe(pUser), "n=1#0 s=''#0");
    EXPECT_EQ(pUser->GetEnvironment().iLoadResult, 1);
    EXPECT_TRUE(log.Has("102:Loaded local player environment " + SavePath("Profile") + "."));
}

TEST_F(LocalEnvironmentTest, EmptyEnvironmentSaveDeletesTheFile) {
    SetNumber(pUser, "n", 2.0f);
    ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    ASSERT_TRUE(Exists(SavePath("Profile")));
    pUser->RemoveAllEnvironmentVariables();
    EXPECT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    EXPECT_FALSE(Exists(SavePath("Profile")));
    // Nothing to delete is a success all the same.
    EXPECT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
}

TEST_F(LocalEnvironmentTest, VersionOneFilesHoldXmlDocuments) {
    const struct {
        const char* sDocument;
        const char* sLoaded;
    } cases[] = {
        {R"(<VE><V t="1" n="a">2.5</V><V t="2" n="b">x&amp;y</V><V t="3" n="c">true</V></VE>)",
         "a=2.5#0 b='x&y'#0 c=true#0"},
        {R"(<R><Other/><VE><V t="1" n="a">1</V><V t="1" n="a">9</V></VE></R>)", "a=1#0"},
        {R"(<Environnement><Var type="STRING" name="t">v</Var></Environnement>)", "t='v'#0"},
        {R"(<R><Environnement><V t="1" n="e">3</V></Environnement><VE><V t="1" n="v">4</V></VE></R>)", "v=4#0"},
        // No variable list, or text that does not parse: a loaded environment without variables.
        {R"(<R><V t="1" n="a">1</V></R>)", "__Dummy__=type0#0"},
        {"<VE><V t=", "__Dummy__=type0#0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sDocument);
        oFolder.WriteFile("Saves/Old.qms", PackFile(1, c.sDocument));
        EXPECT_TRUE(oManager.GetGamePlayerEnvironment(pUser, "Old"));
        EXPECT_EQ(Describe(pUser), c.sLoaded);
    }
}

TEST_F(LocalEnvironmentTest, FileWithoutVariablesGivesTheDummyVariable) {
    for (const std::string& content : {U32(0), std::string()}) {
        oFolder.WriteFile("Saves/Empty.qms", PackFile(2, content));
        SetNumber(pUser, "gone", 1.0f);
        EXPECT_TRUE(oManager.GetGamePlayerEnvironment(pUser, "Empty"));
        EXPECT_EQ(Describe(pUser), "__Dummy__=type0#0");
        EXPECT_EQ(oManager.GetEnvironmentTable().GetCount(), 0u);
    }
}

// Each place older versions saved to is read when the saves folder has no file; the next save
// goes to the saves folder and leaves the old file alone.
TEST_F(LocalEnvironmentTest, OlderSavesAreReadAndTheNextSaveGoesToTheSavesFolder) {
    const std::string work = oFolder / "work/";
    Kernel::GetInstance()->SetWorkPath(String(work.c_str()));
    const std::string key = oManager.GetGameKeyText().GetText();
    const std::string keyFolder = "data/Quellmark/.save/" + std::string(oManager.GetKeyFileName().GetText()) + "0/";
    NetworkManager network;
    oManager.Init(&network);
    network.SetClientType(1);
    const std::string places[] = {
        "work//.saves/" + key + "/Profile.qms",
        "data/Quellmark/.saves/" + key + "/Profile.qms",
        keyFolder + "Profile.qms",
        keyFolder + "0/Profile.qms",
        "data/Quellmark/.save/other/Profile.qms",
    };
    const std::string file = PackFile(2, U32(1) + NumberEntry("old", 7.0f));
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        const std::string path = oFolder / place;
        oFolder.WriteFile(place, file);
        LogRecorder log;
        ASSERT_TRUE(oManager.GetGamePlayerEnvironment(pUser, "Profile"));
        EXPECT_EQ(Describe(pUser), "old=7#0");
        EXPECT_TRUE(log.Has("102:Loaded local player environment " + path + "."));
        ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
        EXPECT_EQ(TemporaryFolder::ReadFile(path), file);
        EXPECT_EQ(TemporaryFolder::ReadFile(SavePath("Profile")), file);
        ASSERT_EQ(std::remove(SavePath("Profile").c_str()), 0);
        ASSERT_EQ(std::remove(path.c_str()), 0);
    }
    // Any folder of the old saves is looked at only for a client of a network.
    oFolder.WriteFile(places[4], file);
    network.SetClientType(0);
    LogRecorder log;
    EXPECT_FALSE(oManager.GetGamePlayerEnvironment(pUser, "Profile"));
    EXPECT_EQ(Describe(pUser), "");
    EXPECT_TRUE(
        log.Has("102:Failed to load local player environment " + oFolder / (keyFolder + "0/Profile.qms") + "."));
    oManager.Init(nullptr);
    Kernel::GetInstance()->SetWorkPath(String());
}

// The current user's variables that a pattern names are marked loading, then ready when the file
// had them and none when it did not; the others are left alone.
TEST_F(LocalEnvironmentTest, PatternLoadMarksTheMatchingVariables) {
    oFolder.WriteFile("Saves/Game.qms", PackFile(2, U32(2) + NumberEntry("score1", 9.0f) + NumberEntry("lives", 3.0f)));
    SetNumber(pUser, "score1", 1.0f);
    SetNumber(pUser, "score2", 2.0f);
    SetNumber(pUser, "Score3", 2.0f);
    SetNumber(pUser, "other", 5.0f);
    SetStatus(pUser, "other", 3);
    ASSERT_TRUE(pUser->SetEnvironmentName("Game"));
    EXPECT_TRUE(pUser->LoadEnvironmentVariable("score*"));
    EXPECT_EQ(Describe(pUser), "other=5#3 Score3=2#0 score1=9#0 score2=2#1");
    // A name without '*' is itself alone.
    EXPECT_TRUE(pUser->LoadEnvironmentVariable("score"));
    EXPECT_EQ(Describe(pUser), "other=5#3 Score3=2#0 score1=9#0 score2=2#1");
    // No file: every requested variable is none.
    EXPECT_FALSE(oManager.GetGamePlayerEnvironmentVariable(pUser, "Missing", "*1"));
    EXPECT_EQ(Describe(pUser), "other=5#3 Score3=2#0 score1=9#1 score2=2#1");
}

TEST_F(LocalEnvironmentTest, VariableSaveMergesIntoTheFile) {
    oFolder.WriteFile("Saves/Game.qms", PackFile(2, U32(2) + NumberEntry("a", 1.0f) + NumberEntry("b", 2.0f)));
    SetNumber(pUser, "b", 5.0f);
    SetNumber(pUser, "c", 7.0f);
    SetNumber(pUser, "d", 8.0f);
    SetStatus(pUser, "c", 2);
    SetStatus(pUser, "d", 2);
    ASSERT_TRUE(pUser->SetEnvironmentName("Game"));
    EXPECT_TRUE(pUser->SaveEnvironmentVariable("c"));
    EXPECT_EQ(DumpFile(SavePath("Game")), "v2 count3 b'a\\x00':1:1.0 b'b\\x00':1:2.0 b'c\\x00':1:7.0");
    EXPECT_EQ(Describe(pUser), "b=5#0 c=7#0 d=8#2");
    // Without a file the merge starts from nothing; nothing matching still writes the count.
    EXPECT_TRUE(oManager.SendGamePlayerEnvironmentVariable(pUser, "Fresh", "none*"));
    EXPECT_EQ(DumpFile(SavePath("Fresh")), "v2 count0");
    EXPECT_FALSE(oManager.SendGamePlayerEnvironmentVariable(nullptr, "Fresh", "*"));
}

TEST_F(LocalEnvironmentTest, DeleteRemovesTheFileUnlessADataServerIsNamed) {
    SetNumber(pUser, "n", 1.0f);
    ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    NetworkManager network;
    ASSERT_TRUE(network.Init(Kernel::GetInstance(), &oManager));
    oManager.Init(&network);
    ASSERT_FALSE(
        Velmora::ClientCore::MessageBuilder::RunXML(R"(<Env><N><DS u="http://127.0.0.1:9/"/></N></Env>)", &network));
    EXPECT_FALSE(pUser->DeleteEnvironment("Profile"));
    EXPECT_TRUE(Exists(SavePath("Profile")));
    oManager.Init(nullptr);

    LogRecorder log;
    EXPECT_TRUE(pUser->DeleteEnvironment("Profile"));
    EXPECT_FALSE(Exists(SavePath("Profile")));
    EXPECT_TRUE(log.Has("102:Deleted local player environment " + SavePath("Profile") + "."));
    EXPECT_FALSE(pUser->DeleteEnvironment("Profile"));
    Velmora::EngineCore::Array<String, 0> names;
    names.Add(String("kept"));
    EXPECT_FALSE(oManager.FindGamePlayerEnvironments(pUser, names));
    EXPECT_EQ(names.GetCount(), 1u);
}

// Damaged files are refused with one warning and leave the environment table as it was; a size
// field of 4 GiB is never allocated.
TEST_F(LocalEnvironmentTest, DamagedFilesAreRefused) {
    const std::string good = PackFile(2, U32(1) + NumberEntry("kept", 1.0f));
    const std::string content = U32(2) + NumberEntry("a", 1.0f) + NumberEntry("b", 2.0f);
    const std::string whole = PackFile(2, content);
    const struct {
        const char* sWhat;
        std::string sFile;
    } cases[] = {
        {"empty", ""},
        {"header only", whole.substr(0, 5)},
        {"cut in the header", whole.substr(0, 3)},
        {"cut in the stream", whole.substr(0, whole.size() - 4)},
        {"not zlib", std::string("\2\12\0\0\0", 5) + "not a zlib stream"},
        {"size too small", PackFile(2, content, content.size() - 1)},
        {"size too large", PackFile(2, content, content.size() + 1)},
        {"size of 4 GiB", PackFile(2, content, 0xFFFFFFFFll)},
        {"size beyond the stream's reach", PackFile(2, "x", 100000)},
        {"name past the end", PackFile(2, U32(1) + U32(1000) + "abc")},
        {"string past the end", PackFile(2, U32(1) + Name("s") + '\2' + U32(50) + "short")},
        {"number cut", PackFile(2, U32(1) + Name("n") + '\1' + "\1\2")},
        {"count cut", PackFile(2, "\1\0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        oFolder.WriteFile("Saves/Env.qms", good);
        ASSERT_TRUE(oManager.LoadPlayerEnvironmentFromFile("Env"));
        oFolder.WriteFile("Saves/Env.qms", c.sFile);
        LogRecorder log;
        LargestAllocation largest;
        EXPECT_FALSE(oManager.LoadPlayerEnvironmentFromFile("Env"));
        EXPECT_LT(largest.Get(), 1u << 20);
        EXPECT_EQ(log.Get(),
                  std::vector<std::string>{"102:Corrupted local player environment " + SavePath("Env") + "."});
        ASSERT_EQ(oManager.GetEnvironmentTable().GetCount(), 1u);
        EXPECT_STREQ(oManager.GetEnvironmentTable().GetKeyAt(0).GetText(), "kept");
    }
    // A count promising more entries than the content holds ends with the content.
    oFolder.WriteFile("Saves/Env.qms", PackFile(2, U32(5) + NumberEntry("only", 4.0f)));
    EXPECT_TRUE(oManager.GetGamePlayerEnvironment(pUser, "Env"));
    EXPECT_EQ(Describe(pUser), "only=4#0");
}

// What the reader would refuse is never written: an environment beyond the largest content a save
// may hold is refused and the file keeps the last save. A variable save does not rewrite a file that
// is there but cannot be read (it would keep that variable alone); without a file it makes one.
TEST_F(LocalEnvironmentTest, ASaveTheReaderWouldRefuseLeavesTheFileAsItWas) {
    const std::string old = PackFile(2, U32(1) + NumberEntry("old", 7.0f));
    oFolder.WriteFile("Saves/Profile.qms", old);
    const std::string text(65u << 20, 'x');
    SetText(pUser, "huge", text.c_str());
    // The count, the name's count, name and type, the text's count, text and NUL.
    const size_t content = 4 + 4 + 5 + 1 + 4 + text.size() + 1;
    {
        LogRecorder log;
        EXPECT_FALSE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
        EXPECT_EQ(log.Get(), std::vector<std::string>{"102:Refusing to write local player environment " +
                                                      SavePath("Profile") + ": its " + std::to_string(content) +
                                                      " bytes are more than the 67108864 a save may hold."});
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(SavePath("Profile")), old);
    pUser->RemoveAllEnvironmentVariables();

    const std::string damaged = old.substr(0, old.size() - 4);
    oFolder.WriteFile("Saves/Profile.qms", damaged);
    SetNumber(pUser, "score", 3.0f);
    SetStatus(pUser, "score", 0);
    {
        LogRecorder log;
        EXPECT_FALSE(oManager.SendGamePlayerEnvironmentVariable(pUser, "Profile", "score"));
        EXPECT_TRUE(log.Has("102:Refusing to rewrite local player environment " + SavePath("Profile") +
                            ": it cannot be read."));
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(SavePath("Profile")), damaged);
    EXPECT_EQ(Describe(pUser), "score=3#0");
    ASSERT_EQ(std::remove(SavePath("Profile").c_str()), 0);
    EXPECT_TRUE(oManager.SendGamePlayerEnvironmentVariable(pUser, "Profile", "score"));
    EXPECT_EQ(DumpFile(SavePath("Profile")), "v2 count1 b'score\\x00':1:3.0");
}

// Only regular files are read as saves: a pipe named like one is passed over with a warning and is
// never opened (opening it would wait for a writer for ever), and the next place is looked at.
TEST_F(LocalEnvironmentTest, APipeNamedLikeASaveIsNotOpened) {
    const std::string pipe = SavePath("Profile");
    oFolder.WriteFile("Saves/.keep", "");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Should the player open the pipe, a writer comes (so that the test ends) and says so.
    std::atomic<bool> stop(false), opened(false);
    std::thread writer([&] {
        while (!stop) {
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const std::string work = oFolder / "work/";
    Kernel::GetInstance()->SetWorkPath(String(work.c_str()));
    const std::string older = "work//.saves/" + std::string(oManager.GetGameKeyText().GetText()) + "/Profile.qms";
    oFolder.WriteFile(older, PackFile(2, U32(1) + NumberEntry("old", 7.0f)));
    {
        LogRecorder log;
        EXPECT_TRUE(oManager.GetGamePlayerEnvironment(pUser, "Profile"));
        EXPECT_EQ(Describe(pUser), "old=7#0");
        EXPECT_EQ(log.Get(), (std::vector<std::string>{
                                 "102:Local player environment " + pipe + " is not a regular file: it is not read.",
                                 "102:Loaded local player environment " + oFolder / older + "."}));
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(opened);
    Kernel::GetInstance()->SetWorkPath(String());
}

// Names become file names in the saves folder: anything that could reach elsewhere is refused.
TEST_F(LocalEnvironmentTest, OnlyPlainFileNamesAreUsed) {
    oFolder.WriteFile("x.qms", PackFile(2, U32(0)));
    oFolder.WriteFile("Saves/.hidden.qms", PackFile(2, U32(0)));
    Buffer content;
    content.AddData(4, "\0\0\0\0");
    for (const char* name : {"../x", "a/b", ".hidden", "a\\b", ".."}) {
        SCOPED_TRACE(name);
        LogRecorder log;
        EXPECT_FALSE(oManager.LoadPlayerEnvironmentFromFile(name));
        EXPECT_FALSE(oManager.SavePreBuildPlayerEnvironmentToFile(name, content));
        EXPECT_FALSE(oManager.DeleteGamePlayerEnvironment(pUser, name));
        EXPECT_FALSE(oManager.SaveGamePlayerFile(pUser, name, content));
        ASSERT_EQ(log.Get().size(), 4u);
        EXPECT_EQ(log.Get()[0].find("102:Refusing"), 0u) << log.Get()[0];
    }
    EXPECT_TRUE(Exists(oFolder / "x.qms"));
    EXPECT_TRUE(Exists(oFolder / "Saves/.hidden.qms"));
    // The user's own name is checked by the same rule when it is set.
    EXPECT_FALSE(pUser->SetEnvironmentName(".hidden"));
    // Dots inside a name are part of the file's name.
    SetNumber(pUser, "n", 1.0f);
    ASSERT_TRUE(pUser->SetEnvironmentName("save..1"));
    ASSERT_TRUE(pUser->SaveEnvironment(false));
    EXPECT_TRUE(Exists(SavePath("save..1")));
}

TEST_F(LocalEnvironmentTest, UserFilesGoToTheSavesFolderWithoutADataServer) {
    Buffer data;
    data.AddData(5, "shot\0");
    LogRecorder log;
    EXPECT_TRUE(pGame->GetPlayerFileSaveCallback()(pUser, "picture.tga", data));
    EXPECT_EQ(TemporaryFolder::ReadFile(SavesFolder() + "/picture.tga"), std::string("shot\0", 5));
    EXPECT_TRUE(log.Has("102:Write local GamePlayerFile " + SavesFolder() + "/picture.tga."));
}

}  // namespace

// The "cache" script package over the client's real download cache, whose callbacks the cache
// manager installs, fed by a Python peer on 127.0.0.1: downloads watched over frames, the
// properties and text of what arrived, pause, resume, cancel, upload and removal as a script
// sees them, hostile names that must reach no file beside the cache, and a plug-in's memory made
// into a cache file and copied back through the native entries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;

namespace {

const std::string kCourier = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/cache/";

// The lines the model's log is made of: every scripting line (a script error too), and the warnings
// about file names.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepMessage(int category, const char* text) {
    if (category == EngineCore::Log::kCategoryScripting)
        LogLines().push_back("M:" + std::to_string(category) + ":" + text);
}
void KeepWarning(int category, const char* text) {
    if (category == EngineCore::Log::kCategoryScripting || category == EngineCore::Log::kCategoryDebug)
        LogLines().push_back("W:" + std::to_string(category) + ":" + text);
}
void KeepError(int category, const char* text) { LogLines().push_back("E:" + std::to_string(category) + ":" + text); }

class CacheScriptPackageTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        Expose(EngineCore::AIScriptAPI_Cache::oInstance);
        StartClientCache(pNetwork, pCache);
        pServer.reset(new ScriptedServer("cache_server.py", {oServed.GetPath()}, oRecords));
        ASSERT_NE(pServer->GetPort(), 0);
    }
    void TearDown() override {
        pServer.reset();
        pCache.reset();
        pNetwork.reset();
        ScriptHarness::TearDown();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(pServer->GetPort()) + "/" + path;
    }
    // The script's value of a Lua expression, as tostring shows it.
    std::string Eval(const std::string& expression) { return Run("trace = tostring ( " + expression + " )"); }
    std::string Status(const std::string& name) { return Eval("cache.getFileStatus ( '" + name + "' )"); }
    bool RunFramesUntil(const std::function<bool()>& done, double seconds = 60.0) {
        return RunClientFramesUntil(*pNetwork, done, seconds);
    }
    // Part of the file has arrived, not all of it.
    bool Receiving(const std::string& name) {
        return Eval("cache.getFileStatus ( '" + name + "' ) > 0 and cache.getFileStatus ( '" + name + "' ) < 1") ==
               "true";
    }
    bool Complete(const std::string& name) {
        return RunFramesUntil([&] { return Status(name) == "1"; });
    }
    std::string Records() const { return TemporaryFolder::ReadFile(oRecords / "record.log"); }

    TemporaryFolder oServed;
    TemporaryFolder oRecords;
    std::unique_ptr<ClientCore::NetworkManager> pNetwork;
    std::unique_ptr<ClientCore::CacheManager> pCache;
    std::unique_ptr<ScriptedServer> pServer;
};

TEST_F(CacheScriptPackageTest, DownloadedFilesGiveTheirPropertiesTextAndUpload) {
    std::vector<unsigned char> tga;
    ASSERT_TRUE(RunTool("convert -size 37x21 xc:red tga:-", {}, tga));
    const std::string picture = oServed.WriteFile("picture.tga", std::string(tga.begin(), tga.end()));
    oServed.WriteFile("nul.txt", std::string("first line\nab\0cd", 16));

    Run("cache.addFile ( 'picture.tga', '" + Url("picture.tga") + "' ) cache.addFile ( 'nul.txt', '" + Url("nul.txt") +
        "', 'X-Test: 1' )");
    ASSERT_TRUE(Complete("picture.tga"));
    ASSERT_TRUE(Complete("nul.txt"));
    struct stat info;
    ASSERT_EQ(stat(picture.c_str(), &info), 0);
    EXPECT_EQ(Eval("cache.getFileProperty ( 'picture.tga', cache.kPropertyWidth )"), "37");
    EXPECT_EQ(Eval("cache.getFileProperty ( 'picture.tga', cache.kPropertyHeight )"), "21");
    EXPECT_EQ(Eval("cache.getFileProperty ( 'picture.tga', cache.kPropertySize )"), std::to_string(info.st_size));
    EXPECT_EQ(Eval("cache.getFileProperty ( 'nul.txt', cache.kPropertyWidth )"), "nil");
    EXPECT_EQ(Eval("#cache.getFileContentAsString ( 'nul.txt' )"), "16");
    // The optional header goes with the request as its values.
    EXPECT_NE(Records().find("POST /nul.txt X-Test: 1\n"), std::string::npos) << Records();

    // Uploaded whole: the peer checks the SHA-1 of what it receives.
    std::string sha1;
    ASSERT_TRUE(RunToolText("sha1sum " + picture + " | cut -c1-40", sha1));
    EXPECT_EQ(Eval("cache.sendFile ( 'picture.tga', '" + Url("upload?sha1=" + sha1) + "' )"), "true");
    ASSERT_TRUE(RunFramesUntil([&] { return Eval("cache.getFileSendStatus ( 'picture.tga' )") == "1"; }));
    EXPECT_NE(Records().find("POST /upload ok picture.tga\n"), std::string::npos) << Records();

    // A complete file survives a cancel; a removed one is gone.
    Run("cache.cancelFileReceiving ( 'picture.tga' )");
    EXPECT_EQ(Status("picture.tga"), "1");
    Run("cache.removeFile ( 'picture.tga' )");
    EXPECT_EQ(Status("picture.tga"), "-1");
    EXPECT_EQ(Eval("cache.getFileProperty ( 'picture.tga', cache.kPropertySize )"), "nil");
}

TEST_F(CacheScriptPackageTest, PausedDownloadsFinishAfterResumeAndCancelledOnesAreGone) {
    const std::string text(4000, 'p');
    oServed.WriteFile("paused.txt", text);
    oServed.WriteFile("cancelled.txt", text);
    Run("cache.addFile ( 'paused.txt', '" + Url("slow/paused.txt") + "' ) cache.addFile ( 'cancelled.txt', '" +
        Url("slow/cancelled.txt") + "' )");
    // Paused part way: the rest does not arrive while it stays paused.
    ASSERT_TRUE(RunFramesUntil([&] { return Receiving("paused.txt"); }));
    Run("cache.pauseFileReceiving ( 'paused.txt' )");
    // Cancelled while its slow reply is being sent.
    ASSERT_TRUE(RunFramesUntil([&] { return Receiving("cancelled.txt"); }));
    Run("cache.cancelFileReceiving ( 'cancelled.txt' )");
    EXPECT_EQ(Status("cancelled.txt"), "-1");
    RunFramesUntil([] { return false; }, 4.0);
    EXPECT_TRUE(Receiving("paused.txt")) << Status("paused.txt");
    EXPECT_EQ(Status("cancelled.txt"), "-1");

    Run("cache.resumeFileReceiving ( 'paused.txt' )");
    ASSERT_TRUE(Complete("paused.txt"));
    EXPECT_EQ(Eval("#cache.getFileContentAsString ( 'paused.txt' )"), "4000");
    EXPECT_EQ(Status("cancelled.txt"), "-1");
    EXPECT_EQ(Eval("cache.getFileContentAsString ( 'cancelled.txt' )"), "");
}

TEST_F(CacheScriptPackageTest, HostileNamesOpenNothingBesideTheCache) {
    // Files beside the cache folder (the work folder's "Cache") that the names would reach when
    // read against the cache folder or one of its subfolders.
    ASSERT_EQ(std::string(pCache->GetCachePath().GetText()), oFolder / "Cache/");
    oFolder.WriteFile("x.txt", "sentinel");
    oFolder.WriteFile("b.txt", "sentinel");
    oFolder.WriteFile("Cache/C:x.txt", "sentinel");
    std::string climb;
    for (int i = 0; i < 3331; ++i) climb += "../";
    const std::string names[] = {
        "'/etc/passwd'",       "'../x.txt'", "'a/../../b.txt'", "'C:x.txt'", "'" + std::string(9996, 'a') + ".txt'",
        "'" + climb + "x.txt'"};
    for (const std::string& name : names) {
        const std::string n = name;
        const std::string rows = "cache.addFile ( " + n + ", '" + Url("x.txt") + "', 'h' ) cache.addStreamFile ( " + n +
                                 ", '" + Url("x.txt") + "' ) cache.pauseFileReceiving ( " + n +
                                 " ) cache.resumeFileReceiving ( " + n + " ) cache.cancelFileReceiving ( " + n +
                                 " ) cache.removeFile ( " + n + " ) trace = tostring ( cache.getFileStatus ( " + n +
                                 " ) ) .. ' ' .. tostring ( cache.sendFile ( " + n + ", '" + Url("upload") +
                                 "' ) ) .. ' ' .. tostring ( cache.getFileSendStatus ( " + n +
                                 " ) ) .. ' ' .. tostring ( cache.getFileProperty ( " + n +
                                 ", 1 ) ) .. ' ' .. tostring ( cache.getFileProperty ( " + n +
                                 ", 6 ) ) .. ' [' .. cache.getFileContentAsString ( " + n + " ) .. ']'";
        const std::string outcome = Run(rows);
        // The long plain name is a valid one: its download is asked for and fails (the peer has no
        // such file), nothing else.
        EXPECT_TRUE(outcome == "-1 false -1 nil nil []" || outcome == "0 false -1 nil nil []")
            << name << ": " << outcome;
    }
    RunFramesUntil([&] { return !pNetwork->GetHTTPConnectionManager()->GetRequestInProgressCount(); }, 5.0);
    EXPECT_EQ(Records().find("upload"), std::string::npos) << Records();
}

// A plug-in's bytes made into a file of the client's cache, then read back whole into its memory.
TEST_F(CacheScriptPackageTest, PluginMemoryBecomesACacheFileAndComesBack) {
    using EngineCore::AINativeAPI;
    const auto* table = static_cast<const AINativeAPI*>(EngineCore::Kernel::GetInstance()->GetNativeAPI());
    ASSERT_NE(table, nullptr);
    const auto entry = [&](const char* key) {
        return table->GetSlot(EngineCore::FindAINativeAPISlot(EngineCore::AINativeAPIHash(key)));
    };
    const auto address = [](const void* pointer) {
        KVEX::AIVariable value = {};
        value.iTag = KVEX::AIVariable::kTagHandle;
        value.iBits = static_cast<EngineCore::u64>(reinterpret_cast<uintptr_t>(pointer));
        return value;
    };
    const std::string bytes("made by a plug-in\0with a zero", 30);
    KVEX::AIVariable create[3] = {{}, address(bytes.data()), {}};
    create[0].SetStringValue("made.txt");
    create[2].SetNumberValue(30.0f);
    KVEX::AIVariable ok = {};
    ASSERT_NE(entry("cache.createFile"), nullptr);
    ASSERT_EQ(entry("cache.createFile")(3, create, &ok), 1);
    EXPECT_TRUE(ok.GetBooleanValue());
    EXPECT_EQ(Status("made.txt"), "1");
    EXPECT_EQ(Eval("#cache.getFileContentAsString ( 'made.txt' )"), "30");

    std::string room(40, '#');
    KVEX::AIVariable copy[3] = {create[0], address(&room[0]), {}};
    copy[2].SetNumberValue(40.0f);
    ASSERT_EQ(entry("cache.copyFileContent")(3, copy, &ok), 1);
    EXPECT_TRUE(ok.GetBooleanValue());
    EXPECT_EQ(room, bytes + std::string(10, '#'));
}

// The model "Courier" as its Lua 5.0 chunks, served by the peer from the model's folder: what it
// logs over the frames is the folder's expected log.
TEST_F(CacheScriptPackageTest, CourierModelLogsItsExpectedLines) {
    TemporaryFolder records;
    ScriptedServer server("cache_server.py", {kCourier + "served"}, records);
    ASSERT_NE(server.GetPort(), 0);
    EngineCore::AIInstance* courier = MakeInstance(
        "Courier", {{"onFetch", "", TemporaryFolder::ReadFile(kCourier + "Courier_Handler_onFetch.lub")},
                    {"onEnterFrame", "", TemporaryFolder::ReadFile(kCourier + "Courier_Handler_onEnterFrame.lub")}});
    ASSERT_NE(courier, nullptr);
    LogLines().clear();
    EngineCore::Log::SetMessageCallback(KeepMessage);
    EngineCore::Log::SetWarningCallback(KeepWarning);
    EngineCore::Log::SetErrorCallback(KeepError);
    EngineCore::AIVariable base;
    base.SetStringValue(EngineCore::String(("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/").c_str()));
    EXPECT_TRUE(courier->CallHandler("onFetch", 1, &base));
    const bool delivered = RunFramesUntil([&] {
        return !courier->CallHandler("onEnterFrame", 0, nullptr) ||
               (!LogLines().empty() && LogLines().back().find("delivered") != std::string::npos);
    });
    EngineCore::Log::SetMessageCallback(nullptr);
    EngineCore::Log::SetWarningCallback(nullptr);
    EngineCore::Log::SetErrorCallback(nullptr);
    EXPECT_TRUE(delivered);
    std::vector<std::string> expected;
    std::istringstream lines(TemporaryFolder::ReadFile(kCourier + "cache.expected"));
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    EXPECT_EQ(LogLines(), expected);
}

}  // namespace

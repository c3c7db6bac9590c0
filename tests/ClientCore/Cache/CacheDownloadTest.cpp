// Downloads into a real cache folder from Python servers on 127.0.0.1: the file server of the
// standard library, and the scripted peer where the timing of the bytes matters.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ClientCore/Cache/CacheManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::File;
using Velmora::EngineCore::String;

namespace {

// Runs whole transfers through the cache against a local Python server and checks what reaches
// memory, the cache folder and the file layer. A test puts files in oServed or scripts the
// server's answers, starts a request, and runs frames until a condition holds, mostly that no
// transfer is left. Files on disk begin with a cache header that gives its own size, so content is
// compared from behind it. The file server's log shows which requests were really made, while
// scripted sleeps hold a transfer half done long enough to read, pause or fail it.
String S(const std::string& text) { return String(text.c_str()); }

// The header size is a 16-bit number, low byte first, at offsets 8 and 9: bytes 0x2C 0x01 give 44
// + 256 = 300. The casts keep bytes from 0x80 up from turning negative. A file too short to hold
// the field gives 0, which the waiting loop of the test without a length reads as "no header yet".
unsigned HeaderSizeOf(const std::string& bytes) {
    return bytes.size() < 10 ? 0 : static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
}

std::string Lines(const std::string& path) { return TemporaryFolder::ReadFile(path); }

class CacheDownloadTest : public CacheTestFixture {
protected:
    // Only starts the request and runs no frames, so a test can step in while bytes are still
    // arriving.
    void Request(const char* name, const std::string& url, bool stream = false, bool updatePack = false) {
        pCache->SendFileRequest(String(name), S(url), String(), String(), nullptr, nullptr, nullptr, stream, updatePack);
    }
    // Requests name and waits for the transfer and what making the file available takes.
    float Download(const char* name, const std::string& url, bool updatePack = false) {
        Request(name, url, false, updatePack);
        RunFramesUntil([&] { return !Transferring(); });
        return SettledStatus(name);
    }
    // Looks the entry up by name at each call. The tests use the result without a null check, so
    // call it only for a name already requested.
    CacheEntry* Entry(const char* name) { return pCache->GetGameEntry()->GetCacheFile(String(name)); }

    TemporaryFolder oServed;
    // The servers write here what they were asked: record.log from the file server, record.0,
    // record.1 and so on from the scripted one.
    TemporaryFolder oRecords;
};

class CacheFileServerTest : public CacheDownloadTest {
protected:
    void SetUp() override {
        CacheDownloadTest::SetUp();
        pServer.reset(new ScriptedServer("file_server.py", {oServed.GetPath()}, oRecords));
        // Port 0 means the server did not come up; stopping here keeps the tests from requesting a
        // useless URL.
        ASSERT_NE(pServer->GetPort(), 0);
    }
    void TearDown() override {
        // The server goes first, while the folders it was given still exist.
        pServer.reset();
        CacheDownloadTest::TearDown();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(pServer->GetPort()) + "/" + path;
    }
    // Holds one line per request in order of arrival, so comparing the whole text checks both the
    // number and the order of requests.
    std::string Log() const { return Lines(oRecords / "record.log"); }

    std::unique_ptr<ScriptedServer> pServer;
};

TEST_F(CacheFileServerTest, APackLandsBehindItsHeaderAndOpensThroughTheFileLayer) {
    const std::string pack = MakePack(Velmora::Tools::PackWriter::Options(), {{"Docs/inside.txt", "inside the pack"}});
    oServed.WriteFile("Data.ypk", pack);
    ASSERT_FLOAT_EQ(Download("Data.ypk", Url("Data.ypk")), 1.0f);

    const std::string onDisk = TemporaryFolder::ReadFile(LocalPath("Data.ypk"));
    ASSERT_EQ(onDisk.substr(0, 4), "QMC2");
    // The size is read from the file itself and then held against what the cache reports, so the
    // two sources check each other.
    const unsigned headerSize = HeaderSizeOf(onDisk);
    EXPECT_EQ(pCache->GetCacheFileHeaderSize(String("Data.ypk")), headerSize);
    EXPECT_EQ(onDisk.substr(headerSize), pack);
    // A fresh entry reads the header back from disk, so nothing the cache still holds in memory
    // can help it pass.
    CacheEntry check;
    EXPECT_TRUE(check.LoadCacheHTTPHeader(S(LocalPath("Data.ypk"))));
    // The length is kept as the text after the colon of the server's header line, leading space
    // included.
    EXPECT_EQ(std::string(check.sContentLength.GetText()), " " + std::to_string(pack.size()));
    // Opened at the header's offset, and mounted under the pack's name.
    EXPECT_EQ(ReadThroughFileLayer("Data.ypk"), pack);
    EXPECT_EQ(ReadThroughFileLayer("Data/Docs/inside.txt"), "inside the pack");
}

TEST_F(CacheFileServerTest, ASecondRunRevalidatesOrTrustsTheCachedCopy) {
    const std::string pack = MakePack(Velmora::Tools::PackWriter::Options(), {{"a.txt", "a"}});
    oServed.WriteFile("Data.ypk", pack);
    oServed.WriteFile("Docs/a.txt", "plain file");
    const char* names[] = {"Data.ypk", "Docs/a.txt"};
    for (const char* name : names) ASSERT_FLOAT_EQ(Download(name, Url(name)), 1.0f) << name;
    ASSERT_EQ(Log(), "GET /Data.ypk\nGET /Docs/a.txt\n");
    // Taken before the second run, to show later that the cached files were neither replaced nor
    // rewritten.
    struct stat before[2];
    for (int i = 0; i < 2; ++i) ASSERT_EQ(stat(LocalPath(names[i]).c_str(), &before[i]), 0);

    // With revalidation the server is asked, and its first answer ends the transfer.
    NewRun();
    for (const char* name : names) {
        Request(name, Url(name));
        ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
        EXPECT_FLOAT_EQ(SettledStatus(name), 1.0f) << name;
        // The server was asked, as the log below shows, but not one body byte was counted: the
        // transfer ended on the header.
        EXPECT_EQ(Entry(name)->iReceived, 0u) << name;
    }
    EXPECT_EQ(Log(), "GET /Data.ypk\nGET /Docs/a.txt\nGET /Data.ypk\nGET /Docs/a.txt\n");
    for (int i = 0; i < 2; ++i) {
        struct stat after;
        ASSERT_EQ(stat(LocalPath(names[i]).c_str(), &after), 0);
        // An unchanged inode rules out a new file put in place of the old one; the modification
        // time rules out writing into the same file.
        EXPECT_EQ(after.st_ino, before[i].st_ino) << names[i];
        EXPECT_EQ(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << names[i];
    }
    EXPECT_EQ(ReadThroughFileLayer("Docs/a.txt"), "plain file");

    // Without it the copy is used as it is; a finished pack is not asked for again.
    NewRun();
    pCache->UseW3CValidation(false);
    Request("Data.ypk", Url("Data.ypk"));
    // No frame has run since the request, so the request itself must have decided not to start a
    // transfer.
    EXPECT_FALSE(Transferring());
    EXPECT_FLOAT_EQ(SettledStatus("Data.ypk"), 1.0f);
    EXPECT_EQ(Log(), "GET /Data.ypk\nGET /Docs/a.txt\nGET /Data.ypk\nGET /Docs/a.txt\n");
}

TEST_F(CacheFileServerTest, APackHoldingAGameLoadsOnlyAsAnUpdatePack) {
    oServed.WriteFile("Full.ypk", MakePack(Velmora::Tools::PackWriter::Options(),
                                           {{"Game.gam", "game"}, {"Docs/u.txt", "from the update"}}));
    // The download itself can succeed, but a pack with Game.gam inside is refused without the
    // update flag and ends as failed.
    EXPECT_FLOAT_EQ(Download("Full.ypk", Url("Full.ypk")), -2.0f);
    EXPECT_EQ(ReadThroughFileLayer("Full/Docs/u.txt"), "<not opened>");
    // A failed download may be asked for again.
    EXPECT_FLOAT_EQ(Download("Full.ypk", Url("Full.ypk"), true), 1.0f);
    EXPECT_EQ(ReadThroughFileLayer("Full/Docs/u.txt"), "from the update");
    // The same pack stored as Patch.s01 is accepted without the flag, so the name under which it
    // is cached matters, not the URL.
    EXPECT_FLOAT_EQ(Download("Patch.s01", Url("Full.ypk")), 1.0f);
}

TEST_F(CacheFileServerTest, MissingFilesFailAndRequestingAgainFetchesAgain) {
    // The cache name and the URL path are independent: Docs/none.txt is asked for as none.txt.
    EXPECT_FLOAT_EQ(Download("Docs/none.txt", Url("none.txt")), -2.0f);
    oServed.WriteFile("Docs/b.txt", "first");
    pCache->UseW3CValidation(false);
    ASSERT_FLOAT_EQ(Download("Docs/b.txt", Url("Docs/b.txt")), 1.0f);
    oServed.WriteFile("Docs/b.txt", "second version");
    // Even with validation off, a finished plain file is fetched again, unlike the finished pack
    // in the test above.
    ASSERT_FLOAT_EQ(Download("Docs/b.txt", Url("Docs/b.txt")), 1.0f);
    EXPECT_EQ(ReadThroughFileLayer("Docs/b.txt"), "second version");
    EXPECT_EQ(Log(), "GET /none.txt\nGET /Docs/b.txt\nGET /Docs/b.txt\n");
}

// Scripted answers, where the timing of the bytes matters.
class CacheScriptedTest : public CacheDownloadTest {
protected:
    // Takes the server as an argument because each test starts its own with its own script.
    std::string Url(const ScriptedServer& server, const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/" + path;
    }
};

TEST_F(CacheScriptedTest, AStreamIsReadWhileItArrives) {
    // Each inner list is the script of one connection, in order. In the raw string \r\n stays as
    // written and becomes line ends only when the JSON is read. The sleep leaves 1.5 seconds in
    // which exactly 5 of 10 bytes have arrived.
    ScriptedServer server(R"({"connections": [[["request"],
        ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nfirst"], ["sleep", 1.5], ["send", "secnd"]]]})",
                          oRecords);
    Request("Movies/m.ogv", Url(server, "m.ogv"), true);
    ASSERT_TRUE(RunFramesUntil([&] { return Entry("Movies/m.ogv")->iReceived == 5; }));
    String name("Movies/m.ogv");
    Buffer target;
    float ratio = 0.0f;
    unsigned offset = 1, size = 0;
    ASSERT_TRUE(CacheManager::CacheOpenFile(name, &target, &ratio, offset, size, pCache.get()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), target.GetSize()), "first");
    // Confirms that the read above really happened in the middle of the transfer.
    EXPECT_TRUE(Transferring());
    // A whole-file reader is refused until the end.
    float whole = 1.0f;
    // The ratio passed in says how much the reader needs: 0 accepted the five bytes above, 1 is
    // refused while five are missing.
    EXPECT_FALSE(CacheManager::CacheOpenFile(name, &target, &whole, offset, size, pCache.get()));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    ratio = 0.0f;
    ASSERT_TRUE(CacheManager::CacheOpenFile(name, &target, &ratio, offset, size, pCache.get()));
    // The earlier read did not use up its five bytes; this one gets all ten from the start.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), target.GetSize()), "firstsecnd");
    EXPECT_EQ(size, 10u);
    // A stream is served from memory and leaves no file in the cache folder.
    EXPECT_FALSE(Velmora::EngineCore::FileUtils::FileExists(S(LocalPath("Movies/m.ogv"))));
}

TEST_F(CacheScriptedTest, AStreamNobodyReadsCountsButKeepsNothing) {
    ScriptedServer server(R"({"connections": [[["request"],
        ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nfirst"], ["sleep", 1.0], ["send", "secnd"]]]})",
                          oRecords);
    Request("Movies/m.ogv", Url(server, "m.ogv"), true);
    ASSERT_TRUE(RunFramesUntil([&] { return Entry("Movies/m.ogv")->iReceived == 5; }));
    String name("Movies/m.ogv");
    Buffer target;
    float ratio = 0.0f;
    unsigned offset = 1, size = 0;
    ASSERT_TRUE(CacheManager::CacheOpenFile(name, &target, &ratio, offset, size, pCache.get()));
    // Opened and closed at once, the stream has no reader left when the second half arrives.
    ASSERT_TRUE(CacheManager::CacheCloseFile(name, pCache.get()));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    EXPECT_EQ(Entry("Movies/m.ogv")->iReceived, 10u);
    // The first five bytes are gone as well, although the count above went on to 10 and the status
    // still ends at 1.
    EXPECT_EQ(Entry("Movies/m.ogv")->GetBufferedSize(), 0u);
    EXPECT_FLOAT_EQ(Status("Movies/m.ogv"), 1.0f);
}

TEST_F(CacheScriptedTest, APausedDownloadContinuesOnlyFromWhereItStopped) {
    const struct {
        const char* what;
        const char* answer;
    } cases[] = {
        {"206 continues", R"(HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n56789)"},
        {"200 restarts", R"(HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789)"},
    };
    for (const auto& c : cases) {
        // A record folder for each case makes Request(1) below the second request of this case and
        // not of an earlier one.
        TemporaryFolder records;
        ScriptedServer server(std::string(R"({"connections": [[["request"],
            ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234"], ["sleep", 1.0], ["send", "56789"]],
            [["request"], ["send", ")") + c.answer + R"("]]]})",
                              records);
        // The case text becomes part of the file name, so the second case does not start from the
        // first one's cached file.
        const std::string name = std::string("Docs/") + c.what;
        Request(name.c_str(), Url(server, "p.txt"));
        ASSERT_TRUE(RunFramesUntil([&] { return Entry(name.c_str())->iReceived == 5; })) << c.what;
        pCache->PauseFile(S(name));
        // The pause takes effect at the next data call, which keeps nothing.
        RunFramesUntil([] { return false; }, 1.5);
        EXPECT_EQ(Entry(name.c_str())->iReceived, 5u) << c.what;
        EXPECT_LT(Status(name.c_str()), 1.0f) << c.what;
        pCache->ResumeFile(S(name));
        ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); })) << c.what;
        EXPECT_FLOAT_EQ(SettledStatus(name.c_str()), 1.0f) << c.what;
        const std::string onDisk = TemporaryFolder::ReadFile(LocalPath(name.c_str()));
        // The 200 answer sends all ten bytes again. Added to the five kept they would give
        // 012340123456789, so the kept part must have been dropped; the 206 answer is appended.
        EXPECT_EQ(onDisk.substr(HeaderSizeOf(onDisk)), "0123456789") << c.what;
        // Both cases ask for the same range; only the server's answer decides between continuing
        // and restarting.
        EXPECT_NE(server.Request(1).find("Range: bytes=5-"), std::string::npos) << c.what;
        EXPECT_EQ(ReadThroughFileLayer(name.c_str()), "0123456789") << c.what;
    }
}

TEST_F(CacheScriptedTest, APartOfTheContentFromElsewhereFailsTheDownload) {
    // Five bytes are held but the second answer starts at offset 3. Appending it would give
    // 012343456789, so the transfer has to fail instead.
    ScriptedServer server(R"({"connections": [[["request"],
        ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234"], ["sleep", 1.0], ["send", "56789"]],
        [["request"], ["send",
         "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 3-9/10\r\nContent-Length: 7\r\n\r\n3456789"]]]})",
                          oRecords);
    Request("Docs/p.txt", Url(server, "p.txt"));
    ASSERT_TRUE(RunFramesUntil([&] { return Entry("Docs/p.txt")->iReceived == 5; }));
    pCache->PauseFile(String("Docs/p.txt"));
    RunFramesUntil([] { return false; }, 1.5);
    pCache->ResumeFile(String("Docs/p.txt"));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    EXPECT_FLOAT_EQ(Status("Docs/p.txt"), -2.0f);
    EXPECT_EQ(ReadThroughFileLayer("Docs/p.txt"), "<not opened>");
}

// A server that stalls before the announced length fails the download, which is never taken as
// whole; resuming it asks for the rest behind the bytes kept.
TEST_F(CacheScriptedTest, AStalledDownloadFailsAndResumesToTheWholeFile) {
    // Shorter than the scripted sleep of 3, so the time-out strikes while the server is still
    // silent and before the script ends.
    pNetwork->SetIdleTimeOut(2);
    // The first connection sends 60000 x 10 = 600000 of 1500000 bytes and stalls; the second sends
    // the other 90000 x 10 = 900000.
    ScriptedServer server(R"({"connections": [[["request"],
        ["send", "HTTP/1.0 200 OK\r\nContent-Length: 1500000\r\n\r\n"], ["repeat", "abcdefghij", 60000], ["sleep", 3]],
        [["request"], ["send",
         "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 600000-1499999/1500000\r\nContent-Length: 900000\r\n\r\n"],
         ["repeat", "abcdefghij", 90000]]]})",
                          oRecords);
    const char* name = "Docs/big.bin";
    Request(name, Url(server, "big.bin"));
    float status = 0.0f;
    ASSERT_TRUE(RunFramesUntil([&] {
        status = Status(name);
        // Checked on every frame, so even a brief report of success before the failure is caught.
        EXPECT_LT(status, 1.0f);
        return status == -2.0f;
    }));
    // The bytes received before the stall are kept, and their number is where the next request
    // starts.
    EXPECT_EQ(Entry(name)->iResumeFrom, 600000u);
    EXPECT_EQ(ReadThroughFileLayer(name), "<not opened>");
    // Still failed once the transfer is gone.
    RunFramesUntil([&] { return !Transferring(); });
    EXPECT_FLOAT_EQ(Status(name), -2.0f);

    // Here ResumeFile picks up a failed download, where the tests above use it after a pause.
    pCache->ResumeFile(S(name));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    EXPECT_FLOAT_EQ(SettledStatus(name), 1.0f);
    // The line end right after the dash shows that the range is open: everything from 600000 on.
    EXPECT_NE(server.Request(1).find("Range: bytes=600000-\r\n"), std::string::npos) << server.Request(1);
    std::string whole;
    for (int i = 0; i < 150000; ++i) whole += "abcdefghij";
    const std::string onDisk = TemporaryFolder::ReadFile(LocalPath(name));
    // Compared inside EXPECT_TRUE so that a mismatch prints the size on disk and not two texts of
    // 1.5 million bytes.
    EXPECT_TRUE(onDisk.substr(HeaderSizeOf(onDisk)) == whole) << onDisk.size();
    EXPECT_TRUE(ReadThroughFileLayer(name) == whole);
}

TEST_F(CacheScriptedTest, WithoutALengthTheHeaderSaysZeroUntilTheFileIsWhole) {
    // 40000 x 8 = 320000 bytes come before the sleep and four after it. With no Content-Length,
    // the end of the connection is the only sign that the file is whole.
    ScriptedServer server(R"({"connections": [[["request"], ["send", "HTTP/1.0 200 OK\r\n\r\n"],
        ["repeat", "abcdefgh", 40000], ["sleep", 1.5], ["send", "tail"]]]})",
                          oRecords);
    Request("Docs/n.txt", Url(server, "n.txt"));
    const std::string path = LocalPath("Docs/n.txt");
    // Everything but the tail has arrived and the header is on disk; how much of the body is
    // written by then depends on how the bytes were cut into reads.
    ASSERT_TRUE(RunFramesUntil([&] {
        const std::string onDisk = TemporaryFolder::ReadFile(path);
        // A size other than 0 shows that the header has been started, the next condition that it
        // is there in full.
        return Entry("Docs/n.txt")->iReceived >= 320000 && HeaderSizeOf(onDisk) != 0 &&
               onDisk.size() >= HeaderSizeOf(onDisk);
    }));
    // Makes sure the checks on the partial file run while the tail is still held back.
    ASSERT_TRUE(Transferring());
    CacheEntry partial;
    // Loading is refused while the length reads "0", so a file cut off at this point would not
    // pass for a complete one.
    EXPECT_FALSE(partial.LoadCacheHTTPHeader(S(path)));
    EXPECT_EQ(std::string(partial.sContentLength.GetText()), "0");
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    // Without a length the ratio stays 0 until the last write, the header's, is done.
    EXPECT_TRUE(RunFramesUntil([&] { return Status("Docs/n.txt") == 1.0f; }));
    CacheEntry whole;
    EXPECT_TRUE(whole.LoadCacheHTTPHeader(S(path)));
    // The cache's own count, 320000 + 4, now replaces the zero. It has no leading space, unlike a
    // length taken from a server's header.
    EXPECT_EQ(std::string(whole.sContentLength.GetText()), "320004");
    const std::string content = ReadThroughFileLayer("Docs/n.txt");
    EXPECT_EQ(content.size(), 320004u);
    // The end of the last "abcdefgh" followed directly by the tail shows that nothing was lost or
    // added at the join.
    EXPECT_EQ(content.substr(content.size() - 6), "ghtail");
}

TEST_F(CacheScriptedTest, UploadsReachTheServerAsAFileOrAFormValue) {
    ScriptedServer server(R"({"connections": [
        [["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]],
        [["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]]]})",
                          oRecords);
    // Holds bytes outside ASCII, and a line end with two dashes, which is how a multipart boundary
    // begins; the content must not be cut there. The size leaves out only the closing zero.
    static const char kFileData[] = "binary \x01\x02\xff & = data\r\n--";
    const std::string fileData(kFileData, sizeof(kFileData) - 1);
    Buffer bytes;
    bytes.AddData(static_cast<unsigned>(fileData.size()), fileData.data());
    ASSERT_TRUE(pCache->CreateCacheFile(String("Docs/up.txt"), bytes));
    ASSERT_TRUE(pCache->SendCacheFile(String("Docs/up.txt"), S(Url(server, "upload"))));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    EXPECT_FLOAT_EQ(pCache->GetSendCacheFileProgress(String("Docs/up.txt")), 1.0f);

    // Space, &, =, + and % all have a meaning in form encoding, and 0xE9 is outside ASCII, so the
    // value survives only if it is escaped correctly.
    static const char kFormData[] = "a b&c=d/\xe9+%";
    const std::string formData(kFormData, sizeof(kFormData) - 1);
    Buffer form;
    form.AddData(static_cast<unsigned>(formData.size()), formData.data());
    // A name under Velmora@@Cache@@Temp is sent as the form value QMContent, while the Docs file
    // above goes out as a multipart file with its name.
    ASSERT_TRUE(pCache->CreateCacheFile(String("Velmora@@Cache@@Temp/q.txt"), form));
    ASSERT_TRUE(pCache->SendCacheFile(String("Velmora@@Cache@@Temp/q.txt"), S(Url(server, "form"))));
    ASSERT_TRUE(RunFramesUntil([&] { return !Transferring(); }));
    EXPECT_FLOAT_EQ(pCache->GetSendCacheFileProgress(String("Velmora@@Cache@@Temp/q.txt")), 1.0f);

    // Python reads both requests: the multipart file and the form value.
    std::string parsed;
    // The first request loses its request line before parsing, since the mail parser expects
    // headers only. Latin-1 maps each byte to one character and back, so the form value returns
    // unchanged, and hex lets both be compared as plain text.
    ASSERT_TRUE(RunToolText(
        "python3 -c '"
        "import sys, email.parser, urllib.parse\n"
        "def body(path):\n"
        "    data = open(path, \"rb\").read()\n"
        "    head, _, rest = data.partition(b\"\\r\\n\\r\\n\")\n"
        "    return head, rest\n"
        "head, rest = body(sys.argv[1])\n"
        "message = email.parser.BytesParser().parsebytes(head.split(b\"\\r\\n\", 1)[1] + b\"\\r\\n\\r\\n\" + rest)\n"
        "part = message.get_payload()[0]\n"
        "print(part.get_filename(), part.get_payload(decode=True).hex())\n"
        "head, rest = body(sys.argv[2])\n"
        "print(urllib.parse.parse_qs(rest.decode(\"ascii\"), encoding=\"latin-1\")[\"QMContent\"][0].encode(\"latin-1\").hex())\n"
        "' " + (oRecords / "record.0") + " " + (oRecords / "record.1"),
        parsed));
    // Gives lower-case digits like Python's hex(). Reading each character as unsigned keeps the
    // table index in range: 0xFF becomes "ff".
    auto hex = [](const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            const char digits[] = "0123456789abcdef";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    // The multipart file keeps only its last name part, up.txt without Docs/.
    EXPECT_EQ(parsed, "up.txt " + hex(fileData) + "\n" + hex(formData));
}

}  // namespace

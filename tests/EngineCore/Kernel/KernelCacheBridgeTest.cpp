/*
 * Drives the kernel's cache and pack install calls and checks what reaches the host's callbacks.
 * Plain functions stand in for the host and write each call as one line into a Calls object, so a
 * test compares a whole sequence at once. Names pass through BuildCompleteFileNameForCaching,
 * which adds the resource folder or refuses the name with an empty result; packs go by their URI
 * instead. The callbacks hold a pointer into the fixture, so they are removed before it goes away.
 * The last tests read properties from real files in a temporary work folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::RunTool;
using Velmora::Test::TemporaryFolder;

namespace {

const char* const kInvalidNameWarning = "1:Cache : invalid file name ( '%s' ) : format must be 'filename.ext'";

// Swaps the two characters of "%s" for the name, which gives the line the log should hold for that
// name.
std::string InvalidNameWarning(const std::string& name) {
    std::string line(kInvalidNameWarning);
    return line.replace(line.find("%s"), 2, name);
}

// The explicit length of 7 counts a, the NUL, b and ".tga". Passing the text as a C string would
// stop at the NUL and lose the part this name is meant to test.
String WithNul() {
    String name("x");
    name.AddData(7, "a\0b.tga");
    return name;
}

// Every cache and network callback records its call as one line in the user data it was given.
struct Calls {
    // Reaches the callbacks through their void* argument, so tests can change the answers between
    // calls: fStatus is what FileStatus returns, and bResult is what Create, Delete and Send
    // return.
    std::vector<std::string> lines;
    float fStatus = 0.5f;
    bool bResult = true;
};

// The bars keep empty fields visible: without a header the line reads "add name|uri||whole".
void AddFile(const String& name, const String& uri, const String& header, bool stream, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("add ") + name.GetText() + "|" + uri.GetText() + "|" +
                                               header.GetText() + "|" + (stream ? "stream" : "whole"));
}
float FileStatus(const String& name, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("status ") + name.GetText());
    return static_cast<Calls*>(user)->fStatus;
}
// The fixed 0.25 differs from the default receive status of 0.5, so a kernel call wired to the
// wrong one of the two callbacks is noticed.
float SendStatus(const String& name, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("send-status ") + name.GetText());
    return 0.25f;
}
void Pause(const String& name, void* user) { static_cast<Calls*>(user)->lines.push_back(std::string("pause ") + name.GetText()); }
void Resume(const String& name, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("resume ") + name.GetText());
}
// Records the size of the content, not its bytes.
bool Create(const String& name, const Buffer& content, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("create ") + name.GetText() + " " +
                                               std::to_string(content.GetSize()));
    return static_cast<Calls*>(user)->bResult;
}
bool Delete(const String& name, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("delete ") + name.GetText());
    return static_cast<Calls*>(user)->bResult;
}
bool Send(const String& name, const String& uri, void* user) {
    static_cast<Calls*>(user)->lines.push_back(std::string("send ") + name.GetText() + "|" + uri.GetText());
    return static_cast<Calls*>(user)->bResult;
}
void Clear(void* user) { static_cast<Calls*>(user)->lines.push_back("clear"); }

class CacheBridge : public KernelTestFixture {
protected:
    // Not part of SetUp, because one test needs the kernel without callbacks. Each callback gets
    // the same Calls object, which keeps the calls in their overall order.
    void InstallCallbacks() {
        kernel->SetCacheAddFileCallback(AddFile, &calls);
        kernel->SetCacheGetFileStatusCallback(FileStatus, &calls);
        kernel->SetCachePauseFileReceiveCallback(Pause, &calls);
        kernel->SetCacheResumeFileReceiveCallback(Resume, &calls);
        kernel->SetCacheGetFileSendStatusCallback(SendStatus, &calls);
        kernel->SetCacheCreateFileCallback(Create, &calls);
        kernel->SetCacheDeleteFileCallback(Delete, &calls);
        kernel->SetCacheSendFileCallback(Send, &calls);
        kernel->SetCacheClearCallback(Clear, &calls);
    }
    // The kernel comes from GetInstance() and is not owned by the fixture, while calls dies with
    // it. A callback left installed would write through a dangling pointer in a later test. This
    // runs before the base class tears down, while the kernel can still be used.
    void TearDown() override {
        kernel->SetCacheAddFileCallback(nullptr, nullptr);
        kernel->SetCacheGetFileStatusCallback(nullptr, nullptr);
        kernel->SetCachePauseFileReceiveCallback(nullptr, nullptr);
        kernel->SetCacheResumeFileReceiveCallback(nullptr, nullptr);
        kernel->SetCacheGetFileSendStatusCallback(nullptr, nullptr);
        kernel->SetCacheCreateFileCallback(nullptr, nullptr);
        kernel->SetCacheDeleteFileCallback(nullptr, nullptr);
        kernel->SetCacheSendFileCallback(nullptr, nullptr);
        kernel->SetCacheClearCallback(nullptr, nullptr);
        KernelTestFixture::TearDown();
    }
    Kernel* kernel = Kernel::GetInstance();
    Calls calls;
};

TEST_F(CacheBridge, CacheNames) {
    const std::string movies = std::string("Resources/") + ResourceFactory::GetResourceTypeFolder(Resource::kTypeMovie);
    struct Case {
        String name;
        std::string expected;
    };
    // The letter case of an extension does not matter for finding the folder, but the name keeps
    // it: "ab.TGA" goes to Resources/Textures/ab.TGA. In "photo.jpeg" the fourth character from
    // the end is j, so there is no dot where one is required. "x.b/." does have a dot there, but
    // dropping its "." part leaves "x.b", which is too short.
    const Case cases[] = {
        {String("a.png"), "a.png"},  // no resource type: unchanged
        {String("ab.TGA"), "Resources/Textures/ab.TGA"},
        {String("level.SCN"), "Scenes/level.SCN"},
        {String("game.ypk"), "game.ypk"},
        {String("Car.MDO"), "Models/Car.MDO"},
        {String("cars/red.mdo"), "Models/cars/red.mdo"},
        {String("intro.ogg"), movies + "intro.ogg"},
        {String("dir/./pic.jpg"), "Resources/Textures/dir/pic.jpg"},
        {String("Velmora@@Cache@@Temp1234"), "Velmora@@Cache@@Temp1234"},  // no extension needed
        {String("Velmora@@Cache@@Tempdir/./9.bin"), "Velmora@@Cache@@Tempdir/9.bin"},
        {String("Velmora@@Cache@@Temp/17.xml"), "Velmora@@Cache@@Temp/17.xml"},
        {String("Velmora@@Cache@@Temp/etc/passwd"), "Velmora@@Cache@@Temp/etc/passwd"},  // still under the key
        // Too short or no dot four characters from the end.
        {String("abc"), ""},
        {String(".tga"), ""},
        {String("photo.jpeg"), ""},
        // Too short once its "." parts are dropped.
        {String("q.//."), ""},
        {String("x.b/."), ""},
        // Names that could leave the cache.
        {String("../up.tga"), ""},
        {String("a/../../up.tga"), ""},
        {String("/etc/x.tga"), ""},
        {String("a\\b.tga"), ""},
        {String("c:x.tga"), ""},
        {WithNul(), ""},
        {String("Velmora@@Cache@@Temp/../../x"), ""},
        {String("Velmora@@Cache@@Temp//etc/passwd"), ""},
        {String("Velmora@@Cache@@Temp/"), ""},
        {String("Velmora@@Cache@@Temp"), ""},
    };
    LogRecorder log;
    for (const Case& c : cases) {
        // Cleared for each name, so the count below belongs to this name alone: a refusal logs
        // exactly one line.
        log.Clear();
        EXPECT_EQ(Kernel::BuildCompleteFileNameForCaching(c.name).GetText(), c.expected) << c.name.GetText();
        if (c.expected.empty()) {
            EXPECT_EQ(log.Get().size(), 1u) << c.name.GetText();
        }
    }
    log.Clear();
    // The result is dropped on purpose; the loop checked it already, and this call is made for the
    // exact text of its warning.
    Kernel::BuildCompleteFileNameForCaching(String("photo.jpeg"));
    EXPECT_EQ(log.Get(), std::vector<std::string>{InvalidNameWarning("photo.jpeg")});
}

TEST_F(CacheBridge, MicrophoneRecordingBecomesACachedMusic) {
    InstallCallbacks();
    // Has to outlive the device's use of it, which is why the device is shut down before the end
    // of the test.
    Velmora::Test::StreamAudioBackend backend;
    SNDDevice* device = kernel->GetSNDDevice();
    ASSERT_TRUE(device->SetBackend(&backend));
    ASSERT_TRUE(device->Init());
    ASSERT_TRUE(device->EnableAudioCapture(true));
    ASSERT_TRUE(device->StartRecordingAsMusic("take1"));
    // Queued before Update, the one call between starting and stopping in which the device can
    // pick up the captured sound.
    backend.QueueCapture(Velmora::Test::PCMBytes(Velmora::Test::Tone(440, 11025, 8000, 11025)));
    device->Update(Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
    device->StopRecording();
    device->Shutdown();
    const std::string musics = std::string("Resources/") + ResourceFactory::GetResourceTypeFolder(Resource::kTypeMusic);
    ASSERT_EQ(calls.lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The byte count after the name is left open. The recording was started as plain "take1"; the
    // music folder and ".mus" were added on the way to the cache.
    EXPECT_EQ(calls.lines[0].rfind("create " + musics + "take1.mus ", 0), 0u) << calls.lines[0];
}

// InstallCallbacks is not called here. The two cache status calls answer -1, the operations with a
// result answer false, and the installation status is 0 instead of -1.
TEST_F(CacheBridge, WithoutCallbacksOperationsGiveTheirDefaults) {
    LogRecorder log;
    kernel->AddCacheFile(String("a.tga"), String("http://x"), String(), true);
    kernel->PauseCacheFileReceive(String("a.tga"));
    kernel->ResumeCacheFileReceive(String("a.tga"));
    EXPECT_EQ(kernel->GetCacheFileStatus(String("a.tga")), -1.0f);
    EXPECT_EQ(kernel->GetCacheFileSendStatus(String("a.tga")), -1.0f);
    EXPECT_FALSE(kernel->DeleteCacheFile(String("a.tga")));
    EXPECT_FALSE(kernel->CreateCacheFile(String("a.tga"), Buffer()));
    EXPECT_FALSE(kernel->SendCacheFile(String("a.tga"), String("http://x")));
    kernel->ClearCache();
    kernel->Install(String("http://x/game.ypk"));
    EXPECT_FALSE(kernel->IsInstalled(String("http://x/game.ypk")));
    EXPECT_EQ(kernel->GetInstallationStatus(String("http://x/game.ypk")), 0.0f);
    const std::string cache = "0:Cache system not available...", install = "0:Pack install system not available...";
    // Nine cache calls give four lines, so some of them fall back to their default silently. The
    // three install calls give three lines, which follow the cache ones.
    EXPECT_EQ(log.Get(), (std::vector<std::string>{cache, cache, cache, cache, install, install, install}));
}

TEST_F(CacheBridge, ForwardsCacheNamesAndResults) {
    InstallCallbacks();
    Buffer content;
    content.AddData(3, reinterpret_cast<const u8*>("abc"));
    // The three additions separate the two conditions for streaming: a movie that asks for it
    // streams, a texture that asks for it does not, and neither does a movie that does not ask.
    // The upper-case extension still counts as a movie.
    kernel->AddCacheFile(String("intro.OGG"), String("http://x/i"), String("Range: 0-"), true);
    kernel->AddCacheFile(String("a.tga"), String("http://x/a"), String(), true);  // only movies stream
    kernel->AddCacheFile(String("b.ogg"), String("http://x/b"), String(), false);
    kernel->PauseCacheFileReceive(String("a.tga"));
    kernel->ResumeCacheFileReceive(String("a.tga"));
    EXPECT_EQ(kernel->GetCacheFileStatus(String("a.tga")), 0.5f);
    EXPECT_EQ(kernel->GetCacheFileSendStatus(String("a.tga")), 0.25f);
    EXPECT_TRUE(kernel->CreateCacheFile(String("a.tga"), content));
    EXPECT_TRUE(kernel->SendCacheFile(String("a.tga"), String("http://x/up")));
    // Cancelling asks for the status first and deletes only what is incomplete. At 0.5 it gives a
    // "status" line and then a "delete" line; at 1.0 it gives the "status" line alone.
    kernel->CancelCacheFileReceive(String("a.tga"));  // incomplete: deleted
    calls.fStatus = 1.0f;
    kernel->CancelCacheFileReceive(String("b.tga"));  // complete: kept
    // Turns the callback's answer to false, to show that DeleteCacheFile passes it on and does not
    // report success merely because a callback exists.
    calls.bResult = false;
    EXPECT_FALSE(kernel->DeleteCacheFile(String("a.tga")));
    kernel->ClearCache();
    const std::string movies = std::string("Resources/") + ResourceFactory::GetResourceTypeFolder(Resource::kTypeMovie);
    // The list is compared in full, so an extra call fails the test too. Above all, no "delete"
    // line for b.tga may follow its "status" line.
    EXPECT_EQ(calls.lines,
              (std::vector<std::string>{"add " + movies + "intro.OGG|http://x/i|Range: 0-|stream",
                                        "add Resources/Textures/a.tga|http://x/a||whole",
                                        "add " + movies + "b.ogg|http://x/b||whole",
                                        "pause Resources/Textures/a.tga", "resume Resources/Textures/a.tga",
                                        "status Resources/Textures/a.tga", "send-status Resources/Textures/a.tga",
                                        "create Resources/Textures/a.tga 3",
                                        "send Resources/Textures/a.tga|http://x/up",
                                        "status Resources/Textures/a.tga", "delete Resources/Textures/a.tga",
                                        "status Resources/Textures/b.tga", "delete Resources/Textures/a.tga",
                                        "clear"}));
}

TEST_F(CacheBridge, RefusedNamesNeverReachTheCache) {
    InstallCallbacks();
    LogRecorder log;
    // One name for each kind of refusal: too short, climbing out of the cache, and holding a NUL.
    for (const String& name : {String("abc"), String("../../home/x.tga"), WithNul()}) {
        kernel->AddCacheFile(name, String("http://x"), String(), false);
        kernel->PauseCacheFileReceive(name);
        kernel->ResumeCacheFileReceive(name);
        // The installed callback would answer 0.5, so -1 shows that it was not asked.
        EXPECT_EQ(kernel->GetCacheFileStatus(name), -1.0f);
        EXPECT_EQ(kernel->GetCacheFileSendStatus(name), -1.0f);
        EXPECT_FALSE(kernel->DeleteCacheFile(name));
        EXPECT_FALSE(kernel->CreateCacheFile(name, Buffer()));
        EXPECT_FALSE(kernel->SendCacheFile(name, String("http://x")));
        // Returns nothing to check, so the empty list of calls after the loop is what shows that
        // it asked for no status and deleted nothing.
        kernel->CancelCacheFileReceive(name);
    }
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_TRUE(log.Has(InvalidNameWarning("abc")));
}

TEST_F(CacheBridge, PacksInstallUnderTheirURI) {
    InstallCallbacks();
    // The ".." and the query would not survive as a cache name. They are here to show that the URI
    // reaches the callbacks exactly as given.
    const String uri("http://x/games/../game.ypk?v=2");
    kernel->Install(uri);
    // Just below complete must not count as installed; 1.0 does.
    calls.fStatus = 0.99f;
    EXPECT_FALSE(kernel->IsInstalled(uri));
    EXPECT_FLOAT_EQ(kernel->GetInstallationStatus(uri), 0.99f);
    calls.fStatus = 1.0f;
    EXPECT_TRUE(kernel->IsInstalled(uri));
    // A negative status is passed on as it is, not raised to 0.
    calls.fStatus = -1.0f;
    EXPECT_EQ(kernel->GetInstallationStatus(uri), -1.0f);
    const std::string status = std::string("status ") + uri.GetText();
    // The added entry has an empty name, the URI, an empty header and no streaming. The four
    // status lines come from two calls each of IsInstalled and GetInstallationStatus, which
    // therefore ask once per call and remember nothing.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{std::string("add |") + uri.GetText() + "||whole", status, status,
                                                     status, status}));
}

// Textures made by ImageMagick (and a DDZ packed from its DDS with zlib) in a work folder.
class CacheFileProperties : public CacheBridge {
protected:
    void SetUp() override {
        CacheBridge::SetUp();
        // Comes after the base class has set itself up. From here on, the cache name
        // Resources/Textures/pic.tga leads to the file that Write puts below the folder.
        kernel->SetWorkPath(String(folder.GetPath().c_str()));
    }
    // By default keep is the largest size_t, so the smaller of the two sizes is the full length. A
    // smaller keep writes just the first bytes and gives a truncated file.
    void Write(const std::string& name, const std::vector<unsigned char>& bytes, size_t keep = std::string::npos) {
        folder.WriteFile("Resources/Textures/" + name,
                         std::string(bytes.begin(), bytes.begin() + std::min(keep, bytes.size())));
    }
    TemporaryFolder folder;
};

TEST_F(CacheFileProperties, TextureSizesFromTheirHeaders) {
    const std::vector<unsigned char> none;
    std::vector<unsigned char> tga, jpg, dds, ddz;
    ASSERT_TRUE(RunTool("convert -size 37x21 xc:red tga:-", none, tga));
    ASSERT_TRUE(RunTool("convert -size 41x23 plasma: -quality 80 jpg:-", none, jpg));
    ASSERT_TRUE(RunTool("convert -size 32x16 xc:blue -define dds:compression=none dds:-", none, dds));
    // Changes the first four bytes to "DDZ " and keeps the rest of the 128-byte DDS header
    // uncompressed, so the size fields stay at their DDS positions. Only the pixels after it are
    // compressed.
    ASSERT_TRUE(RunTool("python3 -c \"import sys, zlib; d = sys.stdin.buffer.read(); "
                        "sys.stdout.buffer.write(b'DDZ ' + d[4:128] + zlib.compress(d[128:], 9))\"",
                        dds, ddz));
    struct Case {
        const char* szName;
        const std::vector<unsigned char>& bytes;
        float fWidth, fHeight;
        size_t iTruncated;  // a cut inside the size fields
    };
    // A TGA holds its width in bytes 12 and 13 and its height in 14 and 15. Cutting at 14 keeps
    // the width whole, yet the width query must still fail. In the DDZ the width takes bytes 16 to
    // 19, so a cut at 18 splits it.
    const Case cases[] = {{"pic.tga", tga, 37, 21, 14},
                          {"PHOTO.JPG", jpg, 41, 23, 12},
                          {"box.dds", dds, 32, 16, 60},
                          {"box.ddz", ddz, 32, 16, 18}};
    for (const Case& c : cases) {
        Write(c.szName, c.bytes);
        // Starts at -1, which no picture has, so a call that returns true without writing a result
        // is caught.
        float width = -1, height = -1;
        ASSERT_TRUE(kernel->GetCacheFileProperty(String(c.szName), Kernel::kFilePropertyWidth, width)) << c.szName;
        ASSERT_TRUE(kernel->GetCacheFileProperty(String(c.szName), Kernel::kFilePropertyHeight, height));
        EXPECT_EQ(width, c.fWidth) << c.szName;
        EXPECT_EQ(height, c.fHeight) << c.szName;

        // Writes the same name again, shorter, so a size remembered from the first reading would
        // show up as a wrong success.
        Write(c.szName, c.bytes, c.iTruncated);
        EXPECT_FALSE(kernel->GetCacheFileProperty(String(c.szName), Kernel::kFilePropertyWidth, width)) << c.szName;
    }
}

TEST_F(CacheFileProperties, SizesAndRefusals) {
    Write("a.tga", std::vector<unsigned char>(1234, 7));
    Write("a.png", std::vector<unsigned char>(20, 7));
    // Lies in the work folder, outside Resources/Textures, and is 18 bytes long.
    // "../../secret.tga" would lead from the texture folder to this real file, so its refusal is
    // due to the name and not to a missing file.
    folder.WriteFile("secret.tga", std::string(18, '\0'));
    float value = -1;
    EXPECT_TRUE(kernel->GetCacheFileProperty(String("a.tga"), Kernel::kFilePropertySize, value));
    EXPECT_EQ(value, 1234.0f);
    EXPECT_FALSE(kernel->GetCacheFileProperty(String("missing.tga"), Kernel::kFilePropertySize, value));
    EXPECT_FALSE(kernel->GetCacheFileProperty(String("a.png"), Kernel::kFilePropertyWidth, value));
    // The size of a.tga was read just above, so the file is there and these refusals turn on the
    // property number. The cast lets plain numbers through to the call.
    for (u32 property : {0u, 3u, 4u, 5u, 7u})
        EXPECT_FALSE(kernel->GetCacheFileProperty(String("a.tga"), static_cast<Kernel::FileProperty>(property), value));
    LogRecorder log;
    for (const char* hostile : {"../../secret.tga", "../../../secret.tga", "x/../../../secret.tga"}) {
        EXPECT_FALSE(kernel->GetCacheFileProperty(String(hostile), Kernel::kFilePropertyWidth, value)) << hostile;
        EXPECT_FALSE(kernel->GetCacheFileProperty(String(hostile), Kernel::kFilePropertySize, value)) << hostile;
    }
    EXPECT_FALSE(kernel->GetCacheFileProperty(String("abc"), Kernel::kFilePropertySize, value));
    EXPECT_TRUE(log.Has(InvalidNameWarning("abc")));
    // The single success in this test set 1234. A failing call must leave the caller's variable
    // alone, so one that writes 0 before it returns false would be caught here.
    EXPECT_EQ(value, 1234.0f);  // untouched by every failure
}

}  // namespace

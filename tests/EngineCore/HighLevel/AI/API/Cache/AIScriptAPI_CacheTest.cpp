// The "cache" package and its native twins, with no cache installed and with recording cache
// callbacks: what each row asks of the cache, what it gives back, its warnings, refused and hostile
// names, and the properties and content of files the file layer finds below the work folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace CacheTwinTest {

// Log lines are compared whole. Where a row expects this one, the missing cache is reported before
// the name is looked at: without a cache, getFileStatus ( 'readme' ) logs this line and not the
// invalid name.
const char* const kNoCache = "W:0:Cache system not available...";

std::string InvalidName(const std::string& name) {
    return "W:1:Cache : invalid file name ( '" + name + "' ) : format must be 'filename.ext'";
}

// Each callback writes one line of what it was asked. A file whose name holds "done" is complete.
std::vector<std::string>& Calls() {
    // The callbacks are plain functions that get no user data, so the record has to be static. It
    // outlives a test, which is why SetUp and Twins empty it. Assigning the returned reference to
    // a vector takes a copy that later clearing leaves alone.
    static std::vector<std::string> calls;
    return calls;
}
void AddFile(const String& name, const String& uri, const String& header, bool stream, void*) {
    Calls().push_back(std::string("add ") + name.GetText() + "|" + uri.GetText() + "|" + header.GetText() + "|" +
                      (stream ? "stream" : "whole"));
}
float FileStatus(const String& name, void*) {
    Calls().push_back(std::string("status ") + name.GetText());
    return std::strstr(name.GetText(), "done") ? 1.0f : 0.5f;
}
// Differs from both values of FileStatus, so a row that asked for the wrong status would show in
// its result as well as in its call line.
float SendStatus(const String& name, void*) {
    Calls().push_back(std::string("send-status ") + name.GetText());
    return 0.25f;
}
void Pause(const String& name, void*) { Calls().push_back(std::string("pause ") + name.GetText()); }
void Resume(const String& name, void*) { Calls().push_back(std::string("resume ") + name.GetText()); }
bool Delete(const String& name, void*) {
    Calls().push_back(std::string("delete ") + name.GetText());
    return true;
}
// The true given back here is what cache.sendFile returns in the cached run; with no callback the
// same row returns false.
bool Send(const String& name, const String& uri, void*) {
    Calls().push_back(std::string("send ") + name.GetText() + "|" + uri.GetText());
    return true;
}
void Clear(void*) { Calls().push_back("clear"); }
// The content is raw bytes with a size and need not end in a zero byte, so the string is built
// from pointer and length. It is copied during the call, which leaves nothing pointing into the
// buffer afterwards.
bool Create(const String& name, const Buffer& content, void*) {
    Calls().push_back(std::string("create ") + name.GetText() + "|" +
                      std::string(reinterpret_cast<const char*>(content.GetData()), content.GetSize()));
    return true;
}

// The kernel is a single shared instance, so what is set here lasts beyond a test until it is set
// back to null. With null callbacks the rows behave as with no cache. A new cache callback needs
// its line here, or neither state covers it.
void InstallCallbacks(bool install) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->SetCacheAddFileCallback(install ? AddFile : nullptr, nullptr);
    kernel->SetCacheGetFileStatusCallback(install ? FileStatus : nullptr, nullptr);
    kernel->SetCachePauseFileReceiveCallback(install ? Pause : nullptr, nullptr);
    kernel->SetCacheResumeFileReceiveCallback(install ? Resume : nullptr, nullptr);
    kernel->SetCacheGetFileSendStatusCallback(install ? SendStatus : nullptr, nullptr);
    kernel->SetCacheDeleteFileCallback(install ? Delete : nullptr, nullptr);
    kernel->SetCacheSendFileCallback(install ? Send : nullptr, nullptr);
    kernel->SetCacheClearCallback(install ? Clear : nullptr, nullptr);
    kernel->SetCacheCreateFileCallback(install ? Create : nullptr, nullptr);
}

class AIScriptAPI_CacheTest : public NativeTwinHarness {
protected:
    // Installs no callbacks: a test starts without a cache and asks for one itself. The plug-in
    // test relies on this when it expects its first createFile to fail.
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Cache::oInstance);
        Calls().clear();
    }
    // The callbacks go first, while the harness is still up, so that nothing done in its own
    // teardown is recorded and the next test starts without a cache.
    void TearDown() override {
        InstallCallbacks(false);
        NativeTwinHarness::TearDown();
    }
    // Both twins: their outcomes checked equal, and the cache asked the same by each; the script
    // twin's outcome and calls.
    TwinOutcome Twins(const std::string& function, const std::string& arguments, std::vector<std::string>& calls) {
        // Each twin starts from an empty record; otherwise the native twin's calls would be
        // appended to the script twin's and the comparison below would fail.
        Calls().clear();
        const TwinOutcome script = RunScript(function, arguments);
        calls = Calls();
        Calls().clear();
        const TwinOutcome native = RunNative(function, arguments);
        // A mismatch is reported but does not stop the test, so the caller still checks the script
        // twin's outcome against its table and one run shows all the failing rows.
        EXPECT_EQ(native, script) << function << " ( " << arguments << " )";
        EXPECT_EQ(Calls(), calls) << function << " ( " << arguments << " )";
        return script;
    }
};

// Results are written as their count, a colon, then type=value for each: "0:" is a call that
// returned nothing, "1: number=-1" a single number. A row that returns nothing therefore differs
// from one that returns nil.
struct RowCase {
    const char* szFunction;
    const char* szArguments;
    // Without a cache: results and log lines.
    const char* szBare;
    std::vector<std::string> aBareLines;
    // With the recording cache: results, log lines and calls.
    const char* szCached;
    std::vector<std::string> aCachedLines;
    // Expected in the cached run only; without a cache the test demands that nothing was recorded.
    // The order counts, as in status before delete.
    std::vector<std::string> aCalls;
};

TEST_F(AIScriptAPI_CacheTest, EachRowIsOneCacheOperation) {
    // The rows fix which check comes first and which names pass. A name without an extension
    // ('readme') or with a four-letter one ('picture.jpeg') is refused before the cache is asked.
    // Property queries check the name even without a cache, since they read files and not the
    // cache. Adding, sending, removing and emptying without a cache log nothing, while the status,
    // pause, resume and cancel rows warn. Property number 3 gives nil with no warning.
    const RowCase cases[] = {
        {"cache.addFile",
         "'notes.txt', 'http://h/n', 'X-Key: 1'",
         "0:",
         {},
         "0:",
         {},
         {"add notes.txt|http://h/n|X-Key: 1|whole"}},
        // Two arguments or a nil header: no header.
        {"cache.addFile", "'notes.txt', 'http://h/n'", "0:", {}, "0:", {}, {"add notes.txt|http://h/n||whole"}},
        {"cache.addFile", "'notes.txt', 'http://h/n', nil", "0:", {}, "0:", {}, {"add notes.txt|http://h/n||whole"}},
        // A picture is not streamed: as addFile without a header; a movie is.
        {"cache.addStreamFile",
         "'picture.tga', 'u'",
         "0:",
         {},
         "0:",
         {},
         {"add Resources/Textures/picture.tga|u||whole"}},
        {"cache.addStreamFile", "'intro.ogg', 'u'", "0:", {}, "0:", {}, {"add Resources/Movies/intro.ogg|u||stream"}},
        {"cache.getFileStatus", "'notes.txt'", "1: number=-1", {kNoCache}, "1: number=0.5", {}, {"status notes.txt"}},
        {"cache.getFileStatus", "'readme'", "1: number=-1", {kNoCache}, "1: number=-1", {InvalidName("readme")}, {}},
        {"cache.getFileStatus",
         "'picture.jpeg'",
         "1: number=-1",
         {kNoCache},
         "1: number=-1",
         {InvalidName("picture.jpeg")},
         {}},
        {"cache.getFileStatus", "nil", "1: number=-1", {kNoCache}, "1: number=-1", {InvalidName("")}, {}},
        {"cache.pauseFileReceiving", "'notes.txt'", "0:", {kNoCache}, "0:", {}, {"pause notes.txt"}},
        {"cache.resumeFileReceiving", "'notes.txt'", "0:", {kNoCache}, "0:", {}, {"resume notes.txt"}},
        {"cache.resumeFileReceiving", "'readme'", "0:", {kNoCache}, "0:", {InvalidName("readme")}, {}},
        // A complete file stays; one still coming is removed.
        {"cache.cancelFileReceiving", "'done.txt'", "0:", {kNoCache}, "0:", {}, {"status done.txt"}},
        {"cache.cancelFileReceiving",
         "'notes.txt'",
         "0:",
         {kNoCache},
         "0:",
         {},
         {"status notes.txt", "delete notes.txt"}},
        {"cache.sendFile",
         "'notes.txt', 'http://h/up'",
         "1: boolean=false",
         {},
         "1: boolean=true",
         {},
         {"send notes.txt|http://h/up"}},
        {"cache.sendFile", "'readme', 'u'", "1: boolean=false", {}, "1: boolean=false", {InvalidName("readme")}, {}},
        {"cache.getFileSendStatus",
         "'notes.txt'",
         "1: number=-1",
         {kNoCache},
         "1: number=0.25",
         {},
         {"send-status notes.txt"}},
        {"cache.removeFile", "'notes.txt'", "0:", {}, "0:", {}, {"delete notes.txt"}},
        {"cache.empty", "", "0:", {}, "0:", {}, {"clear"}},
        {"cache.getFileProperty", "'notes.txt', 3", "1: nil=nil", {}, "1: nil=nil", {}, {}},
        {"cache.getFileProperty",
         "'readme', cache.kPropertySize",
         "1: nil=nil",
         {InvalidName("readme")},
         "1: nil=nil",
         {InvalidName("readme")},
         {}},
        {"cache.getFileContentAsString", "'missing.txt'", "1: string=", {}, "1: string=", {}, {}},
    };
    // The table runs completely without a cache first and then with one. The callbacks keep no
    // state besides the record, so the order of the rows does not matter.
    for (bool cached : {false, true}) {
        InstallCallbacks(cached);
        for (const RowCase& c : cases) {
            std::vector<std::string> calls;
            const TwinOutcome outcome = Twins(c.szFunction, c.szArguments, calls);
            // Labels a failure with the call and the cache state, since the same row runs in both.
            const std::string what = std::string(c.szFunction) + " ( " + c.szArguments + (cached ? " ) cached" : " )");
            EXPECT_EQ(outcome.sResults, cached ? c.szCached : c.szBare) << what;
            EXPECT_EQ(outcome.aLines, cached ? c.aCachedLines : c.aBareLines) << what;
            EXPECT_EQ(calls, cached ? c.aCalls : std::vector<std::string>()) << what;
        }
    }
}

TEST_F(AIScriptAPI_CacheTest, PropertiesAndContentOfFilesTheFileLayerFinds) {
    // 5 wide, 3 high and 3 bytes a pixel, 45 bytes in all. Width and height differ, so a row that
    // swapped them would fail.
    const u8 pixels[5 * 3 * 3] = {};
    oFolder.WriteFile("Resources/Textures/picture.tga", "");  // makes the folder
    ASSERT_TRUE(
        ImageUtils::WriteTGA((oFolder / "Resources/Textures/picture.tga").c_str(), 5, 3, 3, pixels, false, false));
    // The expected size is read back from the written file, header included, so the rows do not
    // depend on how WriteTGA lays the file out.
    const std::string tga = TemporaryFolder::ReadFile(oFolder / "Resources/Textures/picture.tga");
    oFolder.WriteFile("data.xml", "<a/>");
    // The explicit length 6 keeps the bytes after the zero: built from the literal alone, the
    // string would end at "ab".
    oFolder.WriteFile("nul.txt", std::string("ab\0cd\n", 6));
    // 'PICTURE.tga' finds the lower-case file, so the case of a name does not matter here. A
    // property of 6.9 gives the size just as kPropertySize does: the fraction is dropped, not
    // rounded up. The content of nul.txt shows as "ab" because the outcome's text ends at the zero
    // byte; the checks after the loop look at the rest.
    const struct {
        const char* szFunction;
        const char* szArguments;
        std::string sResults;
    } cases[] = {
        {"cache.getFileProperty", "'picture.tga', cache.kPropertyWidth", "1: number=5"},
        {"cache.getFileProperty", "'PICTURE.tga', 2", "1: number=3"},
        {"cache.getFileProperty", "'picture.tga', cache.kPropertySize", "1: number=" + std::to_string(tga.size())},
        {"cache.getFileProperty", "'picture.tga', 6.9", "1: number=" + std::to_string(tga.size())},
        {"cache.getFileProperty", "'picture.tga', 3", "1: nil=nil"},
        {"cache.getFileProperty", "'data.xml', 1", "1: nil=nil"},
        {"cache.getFileContentAsString", "'nul.txt'", "1: string=ab"},
    };
    // The expectations are the same with and without callbacks: these rows are answered from the
    // files on disk, not by the cache.
    for (bool cached : {false, true}) {
        InstallCallbacks(cached);
        for (const auto& c : cases) {
            std::vector<std::string> calls;
            EXPECT_EQ(Twins(c.szFunction, c.szArguments, calls).sResults, c.sResults) << c.szFunction << c.szArguments;
        }
    }
    // Every byte of the content, those after a zero byte too.
    EXPECT_EQ(Run("trace = '' .. #cache.getFileContentAsString ( 'nul.txt' )"), "6");
    // Calls the native directly, because the harness's text form of a result cannot show bytes
    // after a zero.
    KVEX::AIVariable name, result;
    name.SetStringValue("nul.txt");
    ASSERT_EQ(FindNative("cache.getFileContentAsString")(1, &name, &result), 1);
    // Must hold before szString is read below, hence an assertion that ends the test.
    ASSERT_EQ(result.iTag, KVEX::AIVariable::kTagString);
    // Seven bytes are compared: the six of the file and the zero that must follow them, so that
    // native code can also read the result as a C string.
    EXPECT_EQ(std::string(result.szString, 7), std::string("ab\0cd\n\0", 7));
}

TEST_F(AIScriptAPI_CacheTest, HostileNamesReachNoFileAndNoCache) {
    // Files that a name escaping the work folder, or read as given, would find.
    Kernel::GetInstance()->SetWorkPath(String((oFolder / "work/").c_str()));
    // The work folder is now work/, so x.txt and b.txt lie one level above it: '../x.txt' would
    // reach the first and 'a/../../b.txt' the second. If one were read, the result would be the
    // text "sentinel" or its size 8, and neither is among the accepted results.
    oFolder.WriteFile("work/C:x.txt", "sentinel");
    oFolder.WriteFile("x.txt", "sentinel");
    oFolder.WriteFile("b.txt", "sentinel");
    InstallCallbacks(true);
    // Each row holds NAME once, to be replaced by a quoted name. The other arguments are single
    // letters without a colon, slash or dots, so they cannot trip the checks on the recorded
    // lines.
    const std::string rows[] = {
        "addFile ( NAME, 'u', 'h' )",  "addStreamFile ( NAME, 'u' )",  "getFileStatus ( NAME )",
        "pauseFileReceiving ( NAME )", "resumeFileReceiving ( NAME )", "cancelFileReceiving ( NAME )",
        "sendFile ( NAME, 'u' )",      "getFileSendStatus ( NAME )",   "removeFile ( NAME )",
        "getFileProperty ( NAME, 1 )", "getFileProperty ( NAME, 6 )",  "getFileContentAsString ( NAME )"};
    std::string climb;
    // 3000 steps up, 9000 characters: far deeper than the work folder lies, so a climb that was
    // followed would end at the root.
    for (int i = 0; i < 3000; ++i) climb += "/..";
    // The long name is 9996 letters plus ".txt", 10000 characters. The backslashes are escaped
    // twice, once for C++ and once for the script, so the script sees ..\x.txt.
    const std::string hostile[] = {"'/etc/passwd'",         "'../x.txt'",
                                   "'a/../../b.txt'",       "'C:x.txt'",
                                   "'" + climb + "/x.txt'", "'" + std::string(9996, 'a') + ".txt'",
                                   "'..\\\\x.txt'"};
    for (const std::string& name : hostile) {
        for (const std::string& row : rows) {
            std::string call = row;
            // Only the first NAME is replaced. A row without it would make replace throw, as find
            // would return npos.
            call.replace(call.find("NAME"), 4, name);
            Calls().clear();
            const std::string results = Run("trace = show ( cache." + call + " )");
            // The callbacks' own answers (0.5, 0.25 and true) are accepted too: a call may still
            // reach the cache, provided that the name it passes on is harmless, which the loop
            // below checks.
            EXPECT_TRUE(results == "0:" || results == "1: nil=nil" || results == "1: string=" ||
                        results == "1: number=-1" || results == "1: boolean=false" || results == "1: number=0.5" ||
                        results == "1: number=0.25" || results == "1: boolean=true")
                << call << " gave " << results;
            // A recorded line is the operation, a space and then the name, so " /" means an
            // absolute name. A call that never reached the cache recorded nothing and passes.
            for (const std::string& line : Calls())
                EXPECT_TRUE(line.find("..") == std::string::npos && line.find(" /") == std::string::npos &&
                            line.find(':') == std::string::npos)
                    << call << " asked " << line;
        }
    }
}

// Plug-in memory: the whole content of a file the file layer finds copied in, only with exactly a
// string and a raw address (and a number for the optional room); a cache file made from it.
TEST_F(AIScriptAPI_CacheTest, PluginsCopyFilesIntoTheirMemoryAndCreateCacheFiles) {
    oFolder.WriteFile("data.bin", "hello");
    oFolder.WriteFile("empty.txt", "");
    // Eight bytes for a file of five: after a copy the last three must still be 'x', which shows
    // that neither a terminator nor anything else is written past the content.
    std::string room(8, 'x');
    const std::string into = AddressOf(&room[0]);
    // A room below the file's size copies nothing at all, not a part: 4 for the five bytes of
    // "hello" leaves the x's untouched. A room of -1 is refused, not taken as a huge unsigned
    // size.
    const struct {
        const char* szCase;
        std::string sArguments;
        const char* szResult;
        const char* szRoom;
    } copies[] = {
        {"the whole file", "'data.bin', " + into, "true", "helloxxx"},
        {"a room of exactly its size", "'data.bin', " + into + ", 5", "true", "helloxxx"},
        {"a nil room counts as none", "'data.bin', " + into + ", nil", "true", "helloxxx"},
        {"a room too small", "'data.bin', " + into + ", 4", "false", "xxxxxxxx"},
        {"a room of -1", "'data.bin', " + into + ", -1", "false", "xxxxxxxx"},
        {"a room given as text", "'data.bin', " + into + ", '8'", "false", "xxxxxxxx"},
        {"an empty file", "'empty.txt', " + into, "false", "xxxxxxxx"},
        {"no such file", "'none.bin', " + into, "false", "xxxxxxxx"},
        {"a name given as a number", "5, " + into, "false", "xxxxxxxx"},
        {"an address given as a number", "'data.bin', " + std::to_string(reinterpret_cast<uintptr_t>(&room[0])),
         "false", "xxxxxxxx"},
        {"address 0", "'data.bin', address ( 0 )", "false", "xxxxxxxx"},
    };
    for (const auto& c : copies) {
        // Refills in place. The length stays 8, so the string does not reallocate and the address
        // already written into the arguments stays valid.
        room.assign(8, 'x');
        EXPECT_EQ(Run("trace = tostring ( native ( 'cache.copyFileContent', " + c.sArguments + " ) )"), c.szResult)
            << c.szCase;
        EXPECT_EQ(room, c.szRoom) << c.szCase;
    }

    // Must live to the end of the test, since the scripts below hold its raw address. It is longer
    // than the sizes asked for, so a copy of too many bytes would show in the recorded content.
    const std::string data = "abcdef";
    const std::string from = AddressOf(data.data());
    // Left open on purpose: each use adds the arguments and the closing " ) )".
    const std::string create = "trace = tostring ( native ( 'cache.createFile', ";
    // Without a cache the file cannot be made.
    EXPECT_EQ(Run(create + "'made.dat', " + from + ", 3 ) )"), "false");
    InstallCallbacks(true);
    Calls().clear();
    // A size of 3.9 is cut to 3, so the cache gets "abc". After creating the file the native asks
    // for its status, and the 0.5 it gets still yields true.
    EXPECT_EQ(Run(create + "'made.dat', " + from + ", 3.9 ) )"), "true");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"create made.dat|abc", "status made.dat"}));
    // Exact tags and a size of at least one byte; the kernel refuses names that are not short.
    const std::string refused[] = {"'made.dat', " + from + ", 0.5",
                                   "'made.dat', " + from + ", '3'",
                                   "'made.dat', 3, 3",
                                   "7, " + from + ", 3",
                                   "'made.dat', address ( 0 ), 3",
                                   "'../made.dat', " + from + ", 3",
                                   "'a/made.dat', " + from + ", 3"};
    Calls().clear();
    for (const std::string& arguments : refused) EXPECT_EQ(Run(create + arguments + " ) )"), "false") << arguments;
    // The record is not cleared between the refused calls, so this one check covers them all.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

}  // namespace CacheTwinTest

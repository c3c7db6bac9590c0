/*
 * Checks how a CacheEntry sorts names into kinds, reports transfer ratios and decides whether a
 * cached file can be used. The header tests write real files into a temporary folder and use
 * CacheHTTPHeaderBytes as a second encoder, so a mistake shared by the entry's own writer and
 * reader still shows. Loading tests a file against itself; CheckCacheHeader then weighs the stored
 * values against a server's response. Where a table needs an entry, each row gets a fresh one, so
 * no row depends on the one before.
 */
#include "ClientCore/Cache/CacheEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ClientCore/Cache/CacheFileBytes.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::String;

namespace {

// The leading blank matters: header values are stored as the text right after the colon, blanks
// included.
const char kLastModified[] = " Tue, 01 Dec 2026 10:00:00 GMT";

// Goes through c_str(), so the text ends at its first zero byte; no value passed here contains
// one.
String EntryString(const std::string& text) { return String(text.c_str()); }

TEST(CacheEntryKinds, NameDecidesTheKind) {
    const struct {
        const char* name;
        CacheEntry::Kind kind;
    } cases[] = {
        {"Game.ypk", CacheEntry::kKindPack},
        {"Game.s01", CacheEntry::kKindUpdatePack},
        {"Velmora@@Cache@@Temp/a.txt", CacheEntry::kKindTemporary},
        // The suffix tests come first.
        {"Velmora@@Cache@@Temp/a.ypk", CacheEntry::kKindPack},
        {"Velmora@@Cache@@Temp/a.s12", CacheEntry::kKindUpdatePack},
        {"Game.s1", CacheEntry::kKindFile},
        {"Game.s01.txt", CacheEntry::kKindFile},
        {"Game.YPK", CacheEntry::kKindFile},
        {"Resources/Textures/a.tga", CacheEntry::kKindFile},
    };
    // The rows fix the match as case-sensitive and anchored at the end: "Game.s01" is an update
    // pack, while "Game.s1" has one digit too few and "Game.s01.txt" goes on after the digits.
    for (const auto& c : cases) EXPECT_EQ(CacheEntry::KindOfName(String(c.name)), c.kind) << c.name;
}

// Negative ratios are states, not amounts: -1 for canceled or not started, -2 for failed. The
// first row has both flags set, so canceled must win over complete. Without the complete flag the
// ratio stops at 0.99, even for 150 of 100 bytes, so that 1.0 can only mean a finished entry; 0 of
// 0 must give 0 and not a division by zero.
TEST(CacheEntryProgress, RatioFollowsTheEntryState) {
    const struct {
        unsigned flags;
        unsigned received;
        unsigned expected;
        float ratio;
    } cases[] = {
        {CacheEntry::kFlagCanceled | CacheEntry::kFlagComplete, 5, 5, -1.0f},
        {0, CacheEntry::kNotStarted, 0, -1.0f},
        {CacheEntry::kFlagComplete, CacheEntry::kFailed, CacheEntry::kFailed, -2.0f},
        {0, 0, 0, 0.0f},
        {0, 25, 100, 0.25f},
        {0, 100, 100, 0.99f},
        {0, 150, 100, 0.99f},
        {CacheEntry::kFlagComplete, 100, 100, 1.0f},
    };
    for (const auto& c : cases) {
        CacheEntry entry;
        entry.iFlags = c.flags;
        entry.iReceived = c.received;
        entry.iExpected = c.expected;
        EXPECT_FLOAT_EQ(entry.GetProgressRatio(false), c.ratio) << c.flags << " " << c.received << "/" << c.expected;
    }
}

TEST(CacheEntryProgress, SendRatioFollowsTheUpload) {
    const struct {
        bool done;
        unsigned sent;
        unsigned total;
        float ratio;
    } cases[] = {
        {true, 0, 0, 1.0f},          {false, CacheEntry::kFailed, 10, -2.0f}, {false, CacheEntry::kNotStarted, 0, -1.0f},
        {false, 0, 0, 0.0f},         {false, 50, 200, 0.25f},                 {false, 200, 200, 0.99f},
    };
    for (const auto& c : cases) {
        CacheEntry entry;
        // The total is a field of its own, set before SetSendProgress, which only takes the bytes
        // sent and the done flag. 50 of 200 then reads as 0.25, and 200 of 200 stays at 0.99 until
        // done is true.
        entry.iSendTotal = c.total;
        entry.SetSendProgress(c.sent, c.done);
        EXPECT_FLOAT_EQ(entry.GetSendProgressRatio(), c.ratio) << c.sent << "/" << c.total;
    }
}

TEST(CacheEntryHeaders, ReadsBackTheHeaderItBuilds) {
    TemporaryFolder folder;
    CacheEntry written;
    written.sName = "Resources/Textures/a.tga";
    written.sLastModified = kLastModified;
    // 300 bytes are kept as their length modulo 256.
    written.sEntityTag = EntryString(std::string(300, 'e'));
    written.sContentLength = " 5";
    Velmora::EngineCore::Buffer header;
    // The day has different bytes in its upper and lower half, so the test can tell what is
    // written from what is kept: all 32 bits go into the file, but loading leaves only the low 16,
    // 0x0105.
    written.BuildCacheHTTPHeader(0x12340105, header);
    const std::string bytes(reinterpret_cast<const char*>(header.GetData()), header.GetSize());
    EXPECT_EQ(bytes, CacheHTTPHeaderBytes(0x12340105, "Resources/Textures/a.tga", kLastModified,
                                          std::string(300, 'e'), " 5"));
    // "hello" is five bytes long to agree with the stored " 5"; with another length the load below
    // would be refused.
    const std::string path = folder.WriteFile("file", bytes + "hello");

    CacheEntry read;
    ASSERT_TRUE(read.LoadCacheHTTPHeader(EntryString(path)));
    EXPECT_EQ(read.iHeaderSize, header.GetSize());
    EXPECT_EQ(std::string(read.sLastModified.GetText()), kLastModified);
    // 300 modulo 256 is 44, so only the first 44 characters of the tag are written and come back.
    EXPECT_EQ(std::string(read.sEntityTag.GetText()), std::string(44, 'e'));
    EXPECT_EQ(std::string(read.sContentLength.GetText()), " 5");
    EXPECT_EQ(read.iHeaderDay, 0x0105u);
}

TEST(CacheEntryHeaders, DamagedOrIncompleteFilesAreNotCached) {
    // This header is 50 bytes long: 10 fixed bytes, strings of 2, 31, 4 and 2 bytes with their
    // length bytes, and the line feed. The damaged variants below each change a single byte of it.
    const std::string good = CacheHTTPHeaderBytes(40, "n", kLastModified, "\"t\"", "5");
    // The 300 extra bytes make the file longer than the claimed 255, so a file shorter than its
    // header is not the reason for the refusal.
    std::string bigSize = good + std::string(300, 'x');
    // Offset 8 is the low byte of the header size, after the four tag bytes and the four day
    // bytes.
    bigSize[8] = static_cast<char>(255);
    std::string noLineFeed = good + "hello";
    noLineFeed[good.size() - 1] = 'X';
    std::string longString = good + "hello";
    // Offset 10 holds the name's length byte and offset 11 the name "n", which puts the next
    // length byte at 12.
    longString[11 + 1] = static_cast<char>(200);  // the Last-Modified length byte runs past the header
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
        unsigned day;
    } cases[] = {
        {"length matches", good + "hello", true, 40},
        {"blanks before the length", CacheHTTPHeaderBytes(40, "n", "", "", "   5") + "hello", true, 40},
        {"no length: no size check, day unread", CacheHTTPHeaderBytes(40, "n", kLastModified, "", "") + "abc", true, 7},
        {"content shorter than its length", good + "hell", false, 7},
        {"content longer than its length", good + "hello!", false, 7},
        {"file shorter than its header", good.substr(0, good.size() - 3), false, 7},
        {"header size 255", bigSize, false, 7},
        {"no final line feed", noLineFeed, false, 7},
        {"a length byte past the header", longString, false, 7},
        {"another tag", "QMC3" + good.substr(4) + "hello", false, 7},
        {"empty file", "", false, 7},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.WriteFile("file", c.bytes);
        CacheEntry entry;
        // A preset that no row stores in its file: if 7 is still there after the load, the day was
        // not taken over. This is so for each refused file and also for the accepted one without a
        // length.
        entry.iHeaderDay = 7;
        EXPECT_EQ(entry.LoadCacheHTTPHeader(EntryString(path)), c.valid) << c.what;
        EXPECT_EQ(entry.iHeaderDay, c.day) << c.what;
    }
}

TEST(CacheEntryHeaders, EngineHeaderIsTheFourLetterTag) {
    TemporaryFolder folder;
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {{"YEC2content", true}, {"YEC2", true}, {"QMC2content", false}, {"YEC", false}, {"", false}};
    for (const auto& c : cases) {
        CacheEntry entry;
        EXPECT_EQ(entry.LoadCacheEngineHeader(EntryString(folder.WriteFile("f", c.bytes))), c.valid) << c.bytes;
        // The header size is 4 even when the load fails, so it says nothing about whether the tag
        // was found.
        EXPECT_EQ(entry.iHeaderSize, 4u);
    }
    // Local files without a header, and memory-only entries, need none.
    CacheEntry local;
    local.SetFlags(CacheEntry::kFlagNoHeader);
    // The path names no file, so success here shows that the flag alone settles the result.
    EXPECT_TRUE(local.LoadCacheEngineHeader(EntryString(folder / "missing")));
    EXPECT_TRUE(local.LoadCacheHTTPHeader(EntryString(folder / "missing")));
}

TEST(CacheEntryHeaders, ResponseValidatorsDecideWhetherTheCopyIsCurrent) {
    // No blank follows the colon because kLastModified brings its own.
    const std::string sameModified = std::string("Last-Modified:") + kLastModified + "\r\n";
    const struct {
        const char* what;
        const char* storedTag;
        std::string content;
        std::string response;
        bool current;
    } cases[] = {
        {"same validators", "", "hello", "HTTP/1.0 200 OK\r\n" + sameModified + "Content-Length: 5\r\n\r\n", true},
        {"field names in any case", "", "hello",
         std::string("HTTP/1.0 200 OK\r\nlast-modified:") + kLastModified + "\r\ncontent-length: 5\r\n\r\n", true},
        {"newer copy", "", "hello",
         "HTTP/1.0 200 OK\r\nLast-Modified: Wed, 02 Dec 2026 10:00:00 GMT\r\nContent-Length: 5\r\n\r\n", false},
        {"other length", "", "hello", "HTTP/1.0 200 OK\r\n" + sameModified + "Content-Length: 6\r\n\r\n", false},
        {"no length", "", "hello", "HTTP/1.0 200 OK\r\n" + sameModified + "\r\n", false},
        {"cached file cut short", "", "hell", "HTTP/1.0 200 OK\r\n" + sameModified + "Content-Length: 5\r\n\r\n",
         false},
        {"partial: validators alone", "", "hello",
         "HTTP/1.0 206 Partial Content\r\n" + sameModified + "Content-Length: 2\r\n\r\n", true},
        {"partial, newer", "", "hello",
         "HTTP/1.0 206 Partial Content\r\nLast-Modified: Wed, 02 Dec 2026 10:00:00 GMT\r\n\r\n", false},
        {"entity tag changed", "\"abc\"", "hello",
         "HTTP/1.0 200 OK\r\n" + sameModified + "ETag: \"abd\"\r\nContent-Length: 5\r\n\r\n", false},
        {"entity tag kept", "\"abc\"", "hello",
         "HTTP/1.0 200 OK\r\n" + sameModified + "ETag: \"abc\"\r\nContent-Length: 5\r\n\r\n", true},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        // A stored tag needs the blank that follows "ETag:" in a response, or equal tags would
        // compare as different.
        const std::string storedTag = c.storedTag[0] ? std::string(" ") + c.storedTag : "";
        const std::string header = CacheHTTPHeaderBytes(3, "n", kLastModified, storedTag, " 5");
        CacheEntry entry;
        entry.sLocalPath = EntryString(folder.WriteFile("f", header + c.content));
        // Only the row with the four-byte content may fail to load, since its header promises
        // five.
        ASSERT_TRUE(entry.LoadCacheHTTPHeader(entry.sLocalPath) || c.content.size() != 5) << c.what;
        // The fields are set by hand so that the cut-short row, whose load is refused, enters the
        // check with the same stored values as the others. Its refusal must then come from the
        // size of the file on disk.
        entry.iHeaderSize = static_cast<Velmora::EngineCore::u16>(header.size());
        entry.sLastModified = kLastModified;
        entry.sEntityTag = EntryString(storedTag);
        entry.sContentLength = " 5";
        // With a 200 answer the length has to match as well, and a missing one counts as a
        // mismatch. With 206 the length describes only the part sent, so "Content-Length: 2" does
        // not make the five-byte copy outdated.
        EXPECT_EQ(entry.CheckCacheHeader(EntryString(c.response)), c.current) << c.what;
        // The flag records that a check took place, not its outcome, so it is expected for
        // outdated copies too.
        EXPECT_TRUE(entry.HasFlag(CacheEntry::kFlagHeaderChecked));
    }
}

TEST(CacheEntryHeaders, CheckKeepsTheNewValuesInTheirOwnForm) {
    CacheEntry entry;
    // The entry has nothing stored, so the copy is not current, yet the response's values must
    // replace the empty fields. They keep each blank after the colon, which lets a later
    // comparison work on the raw text.
    EXPECT_FALSE(entry.CheckCacheHeader(
        String("HTTP/1.0 200 OK\r\nLast-Modified:  Thu, 03 Dec 2026 10:00:00 GMT\r\nETag: W/\"x\"\r\n"
               "Content-Length:   12\r\n\r\n")));
    EXPECT_STREQ(entry.sLastModified.GetText(), "  Thu, 03 Dec 2026 10:00:00 GMT");
    EXPECT_STREQ(entry.sEntityTag.GetText(), " W/\"x\"");
    EXPECT_STREQ(entry.sContentLength.GetText(), "   12");
    // Nothing stored and no validators in the answer: a copy is current only with a length.
    CacheEntry bare;
    bare.sLocalPath = "/nonexistent/file";
    EXPECT_FALSE(bare.CheckCacheHeader(String("HTTP/1.0 206 Partial Content\r\n\r\n")));
    EXPECT_TRUE(bare.CheckCacheHeader(String()));
}

}  // namespace

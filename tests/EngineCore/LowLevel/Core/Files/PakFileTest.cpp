/*
 * Checks the pack file reader PakFile against packs that MakePack builds from a set of options and
 * a list of entries. A typical test writes the pack to a temporary folder or hands it over as a
 * Buffer, loads it, switches reads on and compares what comes back with the entries it started
 * from. Damage tests change the pack between building and loading, either byte by byte or through
 * EditDirectory, which passes the directory to a callback. The fixture gathers PakFile's warnings
 * in one global list and resets the Kernel's work path, so no test depends on the state another
 * one left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::PakFormat;
using Velmora::Test::EditableOptions;
using Velmora::Test::Contents;
using Velmora::Test::EditDirectory;
using Velmora::Test::LargestAllocation;
using Velmora::Test::MakePack;
using Velmora::Test::NoiseBytes;
using Velmora::Test::RecordFields;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using Velmora::Tools::PackWriter;

namespace {

// Global because the warning callback is a plain function pointer and cannot carry a fixture. It
// grows through a whole test, so the expected counts are running totals unless the test clears it
// itself.
std::vector<std::string> gPakWarnings;
void OnPakWarning(int, const char* text) { gPakWarnings.push_back(text); }

Buffer ToBuffer(const std::string& bytes) {
    Buffer buffer;
    buffer.AddData(static_cast<u32>(bytes.size()), bytes.data());
    return buffer;
}

// For packs that are loaded as written or damaged byte by byte. Tests that go through
// EditDirectory start from EditableOptions instead.
PackWriter::Options Options(u32 version, u8 compression = kCompressionZLIB) {
    PackWriter::Options options;
    options.iVersion = version;
    options.iCompression = compression;
    return options;
}

class PakFileTest : public ::testing::Test {
protected:
    // Clears the list before installing the callback, so a test sees only its own warnings.
    void SetUp() override {
        gPakWarnings.clear();
        Log::SetWarningCallback(OnPakWarning);
    }
    // Both settings belong to the process, not to the fixture. A work path left behind would
    // change how later tests resolve names, since PakFile strips it from entry names and retries
    // pack paths below it.
    void TearDown() override {
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // Returns the full path of the written file. Writing the same name again replaces the content,
    // which the loops rely on: each pass declares its PakFile inside the loop body, so the old
    // reader is gone before its file is rewritten.
    std::string Write(const std::string& name, const std::string& bytes) { return oFolder.WriteFile(name, bytes); }
    // Loads the pack file at path and switches reads on.
    static bool Load(PakFile& pak, const std::string& path, u32 base = 0, bool variant = false, bool memory = false) {
        // A failed load returns before reads are switched on. The name pointer is null because
        // only the round trip test asks for the game's name.
        if (!pak.LoadPakFile(String(path.c_str()), variant, nullptr, String("gam"), base, memory)) return false;
        pak.SetUsePakSystem(true);
        return true;
    }
    // Reads a whole entry, which is what offset 0 with length 0 asks for. Failure gives a marker
    // text rather than an empty string, because an empty entry legitimately reads as "". No test
    // entry may therefore contain "<failed>" as its content.
    static std::string Open(PakFile& pak, const char* name) {
        Buffer out;
        u32 size = 0;
        if (!pak.OpenFile(String(name), &out, size, 0, 0)) return "<failed>";
        return Contents(out);
    }
    // gtest builds a new fixture for each test, so file names such as pack.ypk can recur between
    // tests without clashing.
    TemporaryFolder oFolder;
};

// The order matters. Tests drop the empty file with pop_back, so it must stay last, and
// DamagedPacksFailCleanly shortens the entry at index 1. The mix covers text that compresses well,
// noise that does not, a short entry and an empty one.
const std::vector<TestEntry> kSampleEntries = {
    {"Games/Demo.gam", "game file"},
    {"Scenes/level.scn", std::string(50000, 'x') + "end"},
    {"Sounds/noise.raw", NoiseBytes(10000, 1)},
    {"Sounds/short.raw", NoiseBytes(100, 2)},
    {"empty.txt", ""},
};

TEST_F(PakFileTest, EveryVersionCompressionAndStorageRoundTrips) {
    struct Case {
        u32 iVersion;
        u8 iCompression;
        PackWriter::Storage eStorage;
    };
    std::vector<Case> cases;
    for (u32 version = 0; version <= 9; ++version) {
        for (u8 compression : {kCompressionZLIB, kCompressionLZMA}) {
            // The UCL versions do not let the pack choose between zlib and LZMA, so they run once
            // instead of twice.
            if (version <= kLastVersionWithUCL && compression == kCompressionLZMA) continue;
            cases.push_back({version, compression, PackWriter::kStorageAuto});
            // Raw storage can be requested only from the version that stores entries separately.
            // Earlier versions get the automatic choice alone.
            if (version >= kFirstVersionWithSeparateEntries) cases.push_back({version, compression, PackWriter::kStorageRaw});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.iVersion << " compression " << int(c.iCompression)
                                        << " storage " << int(c.eStorage));
        PackWriter::Options options = Options(c.iVersion, c.iCompression);
        options.eStorage = c.eStorage;
        // The pack begins 7 bytes into the file. Every load and check has to be given the same
        // base, and the check with base 0 further down proves that the base is really used.
        options.iBaseOffset = 7;
        std::vector<TestEntry> entries = kSampleEntries;
        // An LZMA pack of version 3 has no form for an empty file.
        if (c.iVersion == 3 && c.iCompression == kCompressionLZMA) entries.pop_back();
        const std::string bytes = MakePack(options, entries);
        ASSERT_FALSE(bytes.empty());
        const std::string path = Write("pack.ypk", bytes);
        EXPECT_TRUE(PakFile::IsValid(String(path.c_str()), false, 7, true));
        EXPECT_TRUE(PakFile::IsValid(String(path.c_str()), false, 7, false));
        EXPECT_FALSE(PakFile::IsValid(String(path.c_str()), false, 0, false));

        // Three ways to the same data: reading from the file on demand, from the file with the
        // memory flag set, and from a Buffer that never touches the disk. All must serve identical
        // entries.
        PakFile fromPath, inMemory, fromBuffer;
        // Used in both directions: it goes in as the folder to search and comes back as the name
        // of the .gam file found there, without folder or extension. "Games/" and the entry
        // Games/Demo.gam give "Demo".
        String gameName("Games/");
        ASSERT_TRUE(fromPath.LoadPakFile(String(path.c_str()), false, &gameName, String("gam"), 7, false));
        EXPECT_STREQ(gameName.GetText(), "Demo");
        fromPath.SetUsePakSystem(true);
        ASSERT_TRUE(Load(inMemory, path, 7, false, true));
        ASSERT_TRUE(fromBuffer.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 7));
        fromBuffer.SetUsePakSystem(true);
        for (PakFile* pak : {&fromPath, &inMemory, &fromBuffer}) {
            EXPECT_EQ(pak->GetEntries().GetCount(), entries.size());
            for (const TestEntry& entry : entries) EXPECT_EQ(Open(*pak, entry.sName.c_str()), entry.sContent) << entry.sName;
        }
    }
    EXPECT_TRUE(gPakWarnings.empty());
}

TEST_F(PakFileTest, ScramblingPhases) {
    // One entry with a 13-character name: a directory of 35 bytes, data start 60, data offset 0.
    const std::string content(3000, 'a');
    for (u32 version : {3u, 4u}) {
        const std::string bytes = MakePack(Options(version), {{"thirteen.char", content}});
        // Pins the layout the next checks build on: 25 bytes of header and 35 of directory put the
        // first stored byte at 60.
        ASSERT_EQ(ReadU32(reinterpret_cast<const u8*>(&bytes[kDataStartOffset])), 60u);
        // The two versions start the four-byte key at different places. The 35 directory bytes
        // leave a remainder of 3 when divided by 4, which matches the key byte expected for
        // version 3, while version 4 begins the entry at key byte 0. Changing the name's length
        // would upset this arithmetic.
        const u8 key3 = static_cast<u8>(bytes[kKeyOffset + 3]);
        const u8 key0 = static_cast<u8>(bytes[kKeyOffset]);
        // A zlib stream at level 9 starts with 0x78 0xDA.
        EXPECT_EQ(static_cast<u8>(bytes[60]) ^ (version == 3 ? key3 : key0), 0x78) << version;
    }
    // Raw entries: only their first 4096 bytes are scrambled.
    const std::string noise = NoiseBytes(10000, 3);
    // Noise is used so that each stored byte can be compared directly with its source. The second
    // entry starts at data offset 10000, right behind the first.
    const std::string bytes = MakePack(Options(6), {{"n", noise, PackWriter::kStorageRaw}, {"s", noise.substr(0, 100), PackWriter::kStorageRaw}});
    const u32 dataStart = ReadU32(reinterpret_cast<const u8*>(&bytes[kDataStartOffset]));
    EXPECT_EQ(bytes.substr(dataStart + 4096, 10000 - 4096), noise.substr(4096));
    for (u32 i = 0; i < 4096; ++i) {
        ASSERT_EQ(static_cast<u8>(bytes[dataStart + i] ^ bytes[kKeyOffset + i % 4]), static_cast<u8>(noise[i])) << i;
    }
    // The 4096-byte limit counts from the start of each entry, not from the start of the data.
    // This entry lies well beyond data offset 4096 and is scrambled all the same, again from key
    // byte 0.
    for (u32 i = 0; i < 100; ++i) {
        ASSERT_EQ(static_cast<u8>(bytes[dataStart + 10000 + i] ^ bytes[kKeyOffset + i % 4]), static_cast<u8>(noise[i]));
    }
}

TEST_F(PakFileTest, DirectoryCheckHeaderAndVariant) {
    for (u32 version : {1u, 2u, 6u}) {
        PackWriter::Options options = Options(version);
        // The spare bytes belong to no record, so changing one leaves every record readable. A
        // rejection can then only come from the key check.
        options.iSpareDirectoryBytes = 4;
        std::string bytes = MakePack(options, {{"a.txt", "alpha"}});
        const u32 dataStart = ReadU32(reinterpret_cast<const u8*>(&bytes[kDataStartOffset]));
        bytes[dataStart - 1] ^= 1;  // a spare directory byte: the key no longer matches
        PakFile pak;
        // The directory is checked against the key from version 2 on. Version 1 still loads with
        // the changed byte, and IsValid agrees with LoadPakFile in each case.
        EXPECT_EQ(pak.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0), version < 2) << version;
        EXPECT_EQ(PakFile::IsValid(String(Write("bad.ypk", bytes).c_str()), false, 0, true), version < 2) << version;
    }
    std::string bytes = MakePack(Options(6), {{"a.txt", "alpha"}});
    for (u32 i = 5; i < 13; ++i) bytes[i] = static_cast<char>(0xA5 + i);  // never examined
    PakFile ok;
    EXPECT_TRUE(ok.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
    // The buffer has just loaded with bytes 5 to 12 overwritten, so the refusal that follows is
    // due to this byte alone.
    bytes[1] = 9;
    PakFile bad;
    EXPECT_FALSE(bad.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
    EXPECT_FALSE(PakFile::IsValid(String(Write("len.ypk", bytes).c_str()), false, 0, false));

    PackWriter::Options options = Options(6);
    options.bVariant = true;
    const std::string variant = Write("variant.ypk", MakePack(options, {{"a.txt", "alpha"}}));
    PakFile plain, asVariant;
    // The caller has to say that a pack is of the variant kind. Opened as a plain pack it is
    // refused by both the load and the check.
    EXPECT_FALSE(plain.LoadPakFile(String(variant.c_str()), false, nullptr, String(), 0, false));
    EXPECT_TRUE(asVariant.LoadPakFile(String(variant.c_str()), true, nullptr, String(), 0, false));
    EXPECT_FALSE(PakFile::IsValid(String(variant.c_str()), false, 0, true));
    EXPECT_TRUE(PakFile::IsValid(String(variant.c_str()), true, 0, true));
}

TEST_F(PakFileTest, ContentIdentityAndDuplicateNames) {
    for (u32 version : {5u, 6u}) {
        // b shares a's bytes; c gets a's CRC with other bytes.
        std::string bytes = MakePack(EditableOptions(version), {{"a", "same"}, {"b", "same"}, {"c", "other"}, {"d", "more"}});
        // Offsets are relative to the fixed fields that follow a record's name: the CRC is at +12,
        // and version 6 has a further 16-bit field at +16. The name ends directly before the
        // fields, so -1 is its last character. Versions 5 and 6 check the directory key, so the
        // load below also depends on EditDirectory leaving a matching key behind.
        EditDirectory(bytes, 0, false, [version](std::vector<u8>& directory) {
            WriteU32(&directory[RecordFields(directory, 2) + 12], ReadU32(&directory[RecordFields(directory, 0) + 12]));
            if (version >= 6) WriteU16(&directory[RecordFields(directory, 2) + 16], 0);
            directory[RecordFields(directory, 3) - 1] = 'a';  // d is renamed a
        });
        PakFile pak;
        ASSERT_TRUE(pak.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
        pak.SetUsePakSystem(true);
        // Four records give three entries, because the second record named a is dropped without
        // failing the load.
        EXPECT_EQ(pak.GetEntries().GetCount(), 3u);
        EXPECT_EQ(Open(pak, "a"), "same");  // the first of two records named a
        EXPECT_NE(pak.GetCRCFile(String("a")), 0u);
        // GetCRCFile serves as a content identity: equal bytes give equal values. Since c claims
        // a's CRC but holds other bytes, it gets 0, the value for no identity, so that it cannot
        // be mistaken for a.
        EXPECT_EQ(pak.GetCRCFile(String("b")), pak.GetCRCFile(String("a")));
        EXPECT_EQ(pak.GetCRCFile(String("c")), 0u);
        // With reads switched off, the loaded entries stay out of reach: no CRC is reported and no
        // file opens.
        pak.SetUsePakSystem(false);
        EXPECT_EQ(pak.GetCRCFile(String("a")), 0u);
        EXPECT_EQ(Open(pak, "a"), "<failed>");
    }
}

TEST_F(PakFileTest, NameLookupRules) {
    const std::string path = Write("pack.ypk", MakePack(Options(6), {{"Games/Demo.gam", "demo"}}));
    PakFile pak;
    ASSERT_TRUE(Load(pak, path));
    // Backslashes become slashes and exactly one trailing slash is dropped. With two trailing
    // slashes one remains, so the name no longer matches.
    EXPECT_EQ(Open(pak, "Games\\Demo.gam/"), "demo");
    EXPECT_EQ(Open(pak, "Games/Demo.gam//"), "<failed>");
    Kernel::GetInstance()->SetWorkPath(String("/Apps/G"));
    // The work path is cut from the front of a name, together with the slash after it, before the
    // lookup. GetLengthFile follows the same rule.
    EXPECT_EQ(Open(pak, "/Apps/G/Games/Demo.gam"), "demo");
    u32 storedSize = 0, size = 0;
    EXPECT_TRUE(pak.GetLengthFile(String("/Apps/G/Games/Demo.gam"), storedSize, size));
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(pak.GetLengthFile(String("Games/Other.gam"), storedSize, size));
    String name("a\\b/");
    PakFile::ConvertToValidFileName(name);
    EXPECT_STREQ(name.GetText(), "a/b");
}

TEST_F(PakFileTest, RangeReads) {
    const std::string noise = NoiseBytes(10000, 4);
    // Version 5 is the first of the two to honour ranges. Version 4 ignores offset and length and
    // returns the whole entry.
    for (u32 version : {4u, 5u}) {
        const std::string path = Write("pack.ypk", MakePack(Options(version), {{"raw", noise, PackWriter::kStorageRaw},
                                                                              {"packed", std::string(9000, 'p')}}));
        PakFile pak;
        ASSERT_TRUE(Load(pak, path));
        Buffer out;
        u32 size = 0;
        ASSERT_TRUE(pak.OpenFile(String("raw"), &out, size, 0, 100));
        // The reported size is that of the whole entry, even though only 100 bytes were asked for.
        EXPECT_EQ(size, 10000u);
        if (version == 4) {  // no ranges: the whole entry
            EXPECT_EQ(Contents(out), noise);
            continue;
        }
        EXPECT_EQ(Contents(out), noise.substr(0, 100));
        // Range reads append to the buffer, so out holds bytes 0 to 199 after this call.
        ASSERT_TRUE(pak.OpenFile(String("raw"), &out, size, 100, 100));
        EXPECT_EQ(Contents(out), noise.substr(0, 200));
        // The range crosses the end of the scrambled part: bytes 4090 to 4095 need the key and
        // 4096 to 4109 do not. It also starts in the middle of the key, as 4090 % 4 is 2.
        ASSERT_TRUE(pak.OpenFile(String("raw"), &out, size, 4090, 20));
        // A range that runs past the end is cut short: of the 50 bytes requested, only the last 10
        // exist. Together out now holds 200 + 20 + 10 = 230 bytes.
        ASSERT_TRUE(pak.OpenFile(String("raw"), &out, size, 9990, 50));
        EXPECT_EQ(Contents(out), noise.substr(0, 200) + noise.substr(4090, 20) + noise.substr(9990));
        // An offset equal to the size is already out of range. A length of 0 means the whole entry
        // only together with offset 0, so the next call fails too.
        EXPECT_FALSE(pak.OpenFile(String("raw"), &out, size, 10000, 10));
        EXPECT_FALSE(pak.OpenFile(String("raw"), &out, size, 10, 0));
        // A compressed entry has no ranges: it comes whole from offset 0, and not at all beyond.
        ASSERT_TRUE(pak.OpenFile(String("packed"), &out, size, 0, 100));
        // Nothing of the 230 bytes from the raw entry is left in out, unlike between the range
        // reads above.
        EXPECT_EQ(Contents(out), std::string(9000, 'p'));
        EXPECT_FALSE(pak.OpenFile(String("packed"), &out, size, 100, 100));
    }
}

TEST_F(PakFileTest, StaticOpenFile) {
    const std::string content(20000, 'z');
    const std::string path = Write("pack.ypk", MakePack(Options(6), {{"f.bin", content}}));
    PakFile pak;
    ASSERT_TRUE(Load(pak, path));
    u32 storedSize = 0, size = 0;
    ASSERT_TRUE(pak.GetLengthFile(String("f.bin"), storedSize, size));
    Buffer work, out;
    // StaticOpenFile works within what the caller reserved: work must hold the stored bytes and
    // out the unpacked ones. GetLengthFile supplies both numbers. Here work is one byte short,
    // which must fail and also empty out, so no stale content can pass for a result.
    out.Reserve(size);
    work.Reserve(storedSize - 1);
    out.AddData(3, "old");
    EXPECT_FALSE(pak.StaticOpenFile(StaticString<1024>("f.bin"), &work, &out, 0, 0));
    EXPECT_EQ(out.GetSize(), 0u);
    work.Reserve(storedSize);
    ASSERT_TRUE(pak.StaticOpenFile(StaticString<1024>("f.bin"), &work, &out, 0, 0));
    EXPECT_EQ(Contents(out), content);
    // A name too long for the shared name buffer is not found, whatever the last name was.
    Kernel::GetInstance()->SetWorkPath(String("/w"));
    // 3 + 1020 gives 1023 characters, just under the 1024 of the StaticString, so the overlong
    // name reaches the lookup. The read after it shows that the failed lookup does not disturb the
    // next one.
    const std::string longName = "/w/" + std::string(1020, 'n');
    EXPECT_FALSE(pak.StaticOpenFile(StaticString<1024>(longName.c_str()), &work, &out, 0, 0));
    EXPECT_TRUE(pak.StaticOpenFile(StaticString<1024>("/w/f.bin"), &work, &out, 0, 0));
}

// LZMA entries written without an end marker, their size kept in the record only, open whole and
// through the static path; so does an empty raw entry.
TEST_F(PakFileTest, LZMAEntriesWithoutAnEndMarkerAndEmptyRawEntries) {
    // Both entries end in something the compressor can shrink only in part or must finish exactly:
    // a tail after a long run, and noise followed by a run.
    const std::vector<TestEntry> entries = {{"a.txt", std::string(5000, 'a') + "tail"},
                                            {"b.bin", NoiseBytes(3000, 4) + std::string(3000, 'b')}};
    for (u32 version : {3u, 6u}) {
        SCOPED_TRACE(version);
        PackWriter::Options options = Options(version, kCompressionLZMA);
        options.bLZMAEndMarker = false;
        // From version 4 on, compression is forced so that no entry falls back to raw storage.
        // Version 3 has no storage choice per entry and keeps the automatic setting.
        options.eStorage = version >= 4 ? PackWriter::kStorageCompressed : PackWriter::kStorageAuto;
        const std::string path = Write("pack.ypk", MakePack(options, entries));
        PakFile pak;
        ASSERT_TRUE(Load(pak, path));
        for (const TestEntry& entry : entries) {
            EXPECT_EQ(Open(pak, entry.sName.c_str()), entry.sContent) << entry.sName;
            u32 storedSize = 0, size = 0;
            ASSERT_TRUE(pak.GetLengthFile(String(entry.sName.c_str()), storedSize, size));
            // Proves that the entry really was compressed; a raw entry would pass the content
            // checks without touching the LZMA decoder.
            EXPECT_LT(storedSize, size);
            Buffer work, out;
            work.Reserve(storedSize);
            out.Reserve(size);
            ASSERT_TRUE(pak.StaticOpenFile(StaticString<1024>(entry.sName.c_str()), &work, &out, 0, 0)) << entry.sName;
            EXPECT_EQ(Contents(out), entry.sContent);
        }
    }
    EXPECT_TRUE(gPakWarnings.empty());

    const std::string path = Write("pack.ypk", MakePack(Options(6), {{"empty", "", PackWriter::kStorageRaw}}));
    PakFile pak;
    ASSERT_TRUE(Load(pak, path));
    Buffer work, out;
    out.AddData(3, "old");
    // With no stored bytes, work needs no reservation. Success must still clear the old content of
    // out, while offset 1 lies beyond the end and fails.
    EXPECT_TRUE(pak.StaticOpenFile(StaticString<1024>("empty"), &work, &out, 0, 0));
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_FALSE(pak.StaticOpenFile(StaticString<1024>("empty"), &work, &out, 1, 0));
}

TEST_F(PakFileTest, DamagedEntriesWarnAndFail) {
    // A flipped stored byte: the CRC check fails.
    std::string bytes = MakePack(Options(6), {{"a", std::string(5000, 'a')}});
    // The last byte of the pack belongs to the only entry's stored data. Loading does not verify
    // entry data, so the damage shows up when the entry is opened.
    bytes.back() ^= 0x40;
    PakFile pak;
    ASSERT_TRUE(pak.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
    pak.SetUsePakSystem(true);
    Buffer out;
    out.AddData(4, "keep");
    u32 size = 7;
    EXPECT_FALSE(pak.OpenFile(String("a"), &out, size, 0, 0));
    // A failed read leaves the caller's size untouched.
    EXPECT_EQ(size, 7u);
    ASSERT_EQ(gPakWarnings.size(), 1u);
    // Searching backwards from position 0 is a test for a prefix. The rest of the message holds
    // CRC values and is not compared.
    EXPECT_EQ(gPakWarnings[0].rfind("PakFile::OpenFile : Open file CRC Check failed (0x", 0), 0u) << gPakWarnings[0];

    // Compression code 2 of version 3: the pack loads, no entry decodes.
    bytes = MakePack(Options(3), {{"a", std::string(5000, 'a')}});
    // The first byte holds the version in its low four bits and the compression code in its high
    // four: 3 | 2 << 4 is 0x23.
    bytes[0] = static_cast<char>(3 | 2 << 4);
    PakFile code2;
    ASSERT_TRUE(code2.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
    code2.SetUsePakSystem(true);
    EXPECT_EQ(Open(code2, "a"), "<failed>");
    ASSERT_EQ(gPakWarnings.size(), 2u);
    EXPECT_EQ(gPakWarnings[1], "PakFile::OpenFile : decompression failed, file has been corrupted");

    // A recorded size that the stream does not decode to is a decompression failure too.
    bytes = MakePack(EditableOptions(6), {{"a", std::string(5000, 'a')}});
    // Sets the unpacked size at +8 to 4000 while the stream still yields 5000 bytes. The stored
    // bytes are unchanged, so this is reported as a decompression failure and not as a CRC
    // mismatch.
    EditDirectory(bytes, 0, false, [](std::vector<u8>& directory) { WriteU32(&directory[RecordFields(directory, 0) + 8], 4000); });
    PakFile shorter;
    ASSERT_TRUE(shorter.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
    shorter.SetUsePakSystem(true);
    EXPECT_EQ(Open(shorter, "a"), "<failed>");
    EXPECT_EQ(gPakWarnings.size(), 3u);
}

// A recorded size that the stored bytes cannot decode to is damage: it is never allocated.
TEST_F(PakFileTest, SizesTheStoredBytesCannotDeliverAreNotAllocated) {
    // Fits an unsigned 32-bit field but exceeds the signed maximum of 2147483647, so it also
    // exercises sizes that a signed type would turn negative.
    const u32 kClaimed = 3600000000u;
    struct Case {
        const char* szWhat;
        PackWriter::Options oOptions;
        std::string sContent;
    };
    PackWriter::Options lzma = EditableOptions(6);
    lzma.iCompression = kCompressionLZMA;
    const Case cases[] = {
        // 204 bytes: 25 of header, 27 of directory, 152 stored (raw, as noise does not compress).
        {"raw noise, version 6", EditableOptions(6), NoiseBytes(152, 5)},
        {"zlib, version 3", EditableOptions(3), std::string(100000, 'z')},
        {"LZMA, version 6", lzma, std::string(100000, 'z')},
        // UCL codes can claim any size: the file manager's reservation reads them first.
        {"UCL, version 2", EditableOptions(2), std::string(100000, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        std::string bytes = MakePack(c.oOptions, {{"a", c.sContent}});
        EditDirectory(bytes, 0, false, [&](std::vector<u8>& d) { WriteU32(&d[RecordFields(d, 0) + 8], kClaimed); });
        if (std::string(c.szWhat) == "raw noise, version 6") {
            EXPECT_EQ(bytes.size(), 204u);
        }
        for (bool memory : {false, true}) {
            PakFile pak;
            ASSERT_TRUE(Load(pak, Write("claims.ypk", bytes), 0, false, memory));
            // Only warnings from the reads below are of interest, not those of earlier passes.
            gPakWarnings.clear();
            Buffer out;
            u32 size = 0, stored = 0;
            {
                // The block limits the measurement to the two calls that see the claimed size. The
                // limit of 1 MiB leaves room for real work buffers, yet is more than 3000 times
                // smaller than the claim.
                LargestAllocation largest;
                EXPECT_FALSE(pak.OpenFile(String("a"), &out, size, 0, 0));
                EXPECT_FALSE(pak.GetLengthFile(String("a"), stored, size));
                EXPECT_LT(largest.Get(), 1u << 20);
            }
            ASSERT_FALSE(gPakWarnings.empty());
            EXPECT_EQ(gPakWarnings.back(), "PakFile::OpenFile : decompression failed, file has been corrupted");
        }
    }
}

// An entry of the UCL versions with no stored bytes (and the CRC of nothing, 0) is damage.
TEST_F(PakFileTest, EmptyStoredBytesOfUCLEntries) {
    for (u32 version : {1u, 2u}) {
        std::string bytes = MakePack(EditableOptions(version), {{"a", "some content"}, {"b", "more"}});
        EditDirectory(bytes, 0, false, [](std::vector<u8>& d) {
            // Clears the stored size at +4 and the CRC at +12. Because the CRC of no bytes is 0,
            // the CRC check passes and the empty stream itself has to be recognised as damage.
            WriteU32(&d[RecordFields(d, 0) + 4], 0);
            WriteU32(&d[RecordFields(d, 0) + 12], 0);
        });
        PakFile pak;
        ASSERT_TRUE(pak.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
        pak.SetUsePakSystem(true);
        gPakWarnings.clear();
        EXPECT_EQ(Open(pak, "a"), "<failed>");
        EXPECT_EQ(gPakWarnings,
                  std::vector<std::string>{"PakFile::OpenFile : decompression failed, file has been corrupted"});
        u32 stored = 0, size = 0;
        EXPECT_FALSE(pak.GetLengthFile(String("a"), stored, size));
        // The damage stays with its entry: the neighbour still opens.
        EXPECT_EQ(Open(pak, "b"), "more");
    }
}

TEST_F(PakFileTest, RecordsOutsideTheDirectoryOrThePack) {
    const std::vector<TestEntry> entries = {{"one", "1111"}, {"two", "2222"}, {"three", "3333"}};
    struct Case {
        const char* szWhat;
        std::function<void(std::vector<u8>&)> fEdit;
        u32 iEntriesLeft;
    };
    // The name length is a 32-bit value in front of the name, so for "three" it sits at 4 + 5 = 9
    // bytes before the fields. The offset 0xFFFFFFF0 wraps to a small number once 16 or more is
    // added, and the data start is at least 25, so a plain 32-bit sum would appear to lie inside
    // the pack. The last number is how many entries precede the bad record.
    const Case cases[] = {
        {"third name too long", [](std::vector<u8>& d) { WriteU32(&d[RecordFields(d, 2) - 9], 200); }, 2},
        {"offset overflows", [](std::vector<u8>& d) { WriteU32(&d[RecordFields(d, 1)], 0xFFFFFFF0u); }, 1},
        {"stored size overflows", [](std::vector<u8>& d) { WriteU32(&d[RecordFields(d, 0) + 4], 0xFFFFFFFFu); }, 0},
        {"past the end", [](std::vector<u8>& d) { WriteU32(&d[RecordFields(d, 2) + 4], 30); }, 2},
        {"huge count", [](std::vector<u8>&) {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        std::string bytes = MakePack(EditableOptions(6), entries);
        EditDirectory(bytes, 0, false, c.fEdit);
        // The count lives in the header, outside the directory that the callbacks edit. The three
        // real records are read before the walk runs out of directory.
        if (std::string(c.szWhat) == "huge count") WriteU32(reinterpret_cast<u8*>(&bytes[kEntryCountOffset]), 0xFFFFFFFFu);
        PakFile fromBuffer, fromPath;
        EXPECT_FALSE(fromBuffer.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0));
        const std::string path = Write("bad.ypk", bytes);
        EXPECT_FALSE(fromPath.LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
        // Records are taken in order until the first bad one. The load reports failure but keeps
        // the entries read before it.
        EXPECT_EQ(fromPath.GetEntries().GetCount(), c.iEntriesLeft);
        EXPECT_FALSE(PakFile::IsValid(String(path.c_str()), false, 0, false));
    }
}

TEST_F(PakFileTest, ValidationOfLargeAndSpecialDirectories) {
    // About 860 KB of directory: the walk needs two chunks and one record straddles them.
    std::vector<TestEntry> entries;
    for (u32 i = 0; i < 12000; ++i) {
        char name[64];
        // Each name has 51 characters. With its 4-byte length that is 55 bytes, so 12000 records
        // take at least 660000 bytes, more than the 0x80000 (524288) of the first chunk.
        std::snprintf(name, sizeof(name), "Resources/Meshes/some/deeper/folder/mesh_%06u.msh", i);
        entries.push_back({name, std::string(name) + "!", PackWriter::kStorageRaw});
    }
    std::string bytes = MakePack(Options(6), entries);
    const std::string path = Write("big.ypk", bytes);
    EXPECT_TRUE(PakFile::IsValid(String(path.c_str()), false, 0, true));
    // A damaged entry and a damaged record beyond the first chunk are both found.
    std::string damaged = bytes;
    // Hits the stored data of the last entry. The last argument of IsValid decides whether entry
    // contents are verified, so the check without it passes and the one with it fails.
    damaged[damaged.size() - 3] ^= 1;
    EXPECT_TRUE(PakFile::IsValid(String(Write("d1.ypk", damaged).c_str()), false, 0, false));
    EXPECT_FALSE(PakFile::IsValid(String(Write("d2.ypk", damaged).c_str()), false, 0, true));
    damaged = bytes;
    // Lands 1000 bytes into the second chunk. The directory key covers it, so even the check
    // without entry contents fails.
    damaged[kHeaderSize + 0x80000 + 1000] ^= 1;
    EXPECT_FALSE(PakFile::IsValid(String(Write("d3.ypk", damaged).c_str()), false, 0, false));

    // Two deep validations at once share nothing.
    bool results[2] = {false, false};
    // Each thread writes its own array element, and the results are read only after both joins, so
    // no lock is needed.
    std::thread first([&] { results[0] = PakFile::IsValid(String(path.c_str()), false, 0, true); });
    std::thread second([&] { results[1] = PakFile::IsValid(String(path.c_str()), false, 0, true); });
    first.join();
    second.join();
    EXPECT_TRUE(results[0] && results[1]);

    // Spare bytes after the last record are covered by the key; an empty pack is valid.
    PackWriter::Options spare = Options(6);
    spare.iSpareDirectoryBytes = 10;
    EXPECT_TRUE(PakFile::IsValid(String(Write("spare.ypk", MakePack(spare, {{"a", "b"}})).c_str()), false, 0, true));
    const std::string empty = Write("empty.ypk", MakePack(Options(6), {}));
    EXPECT_TRUE(PakFile::IsValid(String(empty.c_str()), false, 0, true));
    PakFile emptyPak;
    EXPECT_TRUE(emptyPak.LoadPakFile(String(empty.c_str()), false, nullptr, String(), 0, true));

    // A path that cannot be opened is tried again below the work path.
    Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
    // Relies on spare.ypk having been written above: the bare name is found only through the work
    // path. A path into a folder that does not exist fails on both attempts.
    EXPECT_TRUE(PakFile::IsValid(String("spare.ypk"), false, 0, false));
    EXPECT_FALSE(PakFile::IsValid(String((oFolder / "nothing/spare.ypk").c_str()), false, 0, false));
    EXPECT_FALSE(PakFile::IsValid(String(""), false, 0, false));
}

// Flips and truncations at many positions of real packs: every load, check and read either
// fails cleanly or serves exactly the stored content.
TEST_F(PakFileTest, DamagedPacksFailCleanly) {
    std::vector<TestEntry> entries = kSampleEntries;
    // Shortens the level to 6000 x characters, which keeps the number of damaged variants and the
    // time per read small.
    entries[1].sContent.resize(6000);
    entries.pop_back();  // no empty file: version 3 LZMA packs cannot hold one
    struct Kind {
        u32 iVersion;
        u8 iCompression;
    };
    for (const Kind kind : {Kind{1, 0}, Kind{2, 0}, Kind{3, 1}, Kind{5, 0}, Kind{6, 1}}) {
        const std::string pack = MakePack(Options(kind.iVersion, kind.iCompression), entries);
        std::vector<std::string> variants;
        // The first 200 bytes, which begin with the header and directory, are damaged one by one
        // with a single flipped bit. Beyond them every 151st byte is inverted. Positions divisible
        // by 3 also give a truncated pack, starting with an empty file at 0.
        for (size_t at = 0; at < pack.size(); at += (at < 200 ? 1 : 151)) {
            std::string flipped = pack;
            flipped[at] ^= static_cast<char>(at < 200 ? 1 << (at % 8) : 0xFF);
            variants.push_back(flipped);
            if (at % 3 == 0) variants.push_back(pack.substr(0, at));
        }
        for (const std::string& bytes : variants) {
            const std::string path = Write("fuzz.ypk", bytes);
            // The result is ignored because some flips hit bytes that are not checked. The call
            // only has to return cleanly.
            PakFile::IsValid(String(path.c_str()), false, 0, true);
            PakFile fromPath, fromBuffer;
            const bool loaded = fromPath.LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false);
            fromBuffer.LoadPakFile(ToBuffer(bytes), false, nullptr, String(), 0);
            if (!loaded) continue;
            fromPath.SetUsePakSystem(true);
            fromBuffer.SetUsePakSystem(true);
            for (PakFile* pak : {&fromPath, &fromBuffer}) {
                for (const TestEntry& entry : entries) {
                    const std::string got = Open(*pak, entry.sName.c_str());
                    // A read may fail, but a read that succeeds must return the exact content. If
                    // only the buffer load failed, its reads have to give the marker as well.
                    if (got != "<failed>") {
                        ASSERT_EQ(got, entry.sContent) << kind.iVersion << " " << entry.sName;
                    }
                    Buffer range;
                    u32 size = 0;
                    // Starts inside the scrambled part and runs past the end of the short entries.
                    // Neither result nor content is compared here.
                    pak->OpenFile(String(entry.sName.c_str()), &range, size, 3, 5000);
                }
            }
        }
    }
    // Whatever the damage, PakFile may report it only through these two messages.
    for (const std::string& warning : gPakWarnings) {
        EXPECT_TRUE(warning == "PakFile::OpenFile : decompression failed, file has been corrupted" ||
                    warning.rfind("PakFile::OpenFile : Open file CRC Check failed", 0) == 0)
            << warning;
    }
}

}  // namespace

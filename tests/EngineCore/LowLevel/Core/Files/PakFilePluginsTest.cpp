/*
 * Loads small packs through PakFile and checks what becomes of the plug-ins inside them. Tests
 * build entries and a signed manifest, pass them through the fixture's Load, and then look in
 * three places: the files under Out(), the pack's table as seen through InTable, and the log. A
 * verified plug-in is written out and its entries leave the table, while a refused one stays in
 * the table and writes nothing. The trust store path and the two extraction switches outlive a
 * PakFile, so the fixture sets and restores them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PluginSigning.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using Velmora::Test::BuildManifest;
using Velmora::Test::Contents;
using Velmora::Test::EntryKey;
using Velmora::Test::LogRecorder;
using Velmora::Test::MakePack;
using Velmora::Test::Manifest;
using Velmora::Test::ManifestDigest;
using Velmora::Test::ManifestRecord;
using Velmora::Test::ManifestText;
using Velmora::Test::NoiseBytes;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using Velmora::Test::TestSigner;
using Velmora::Tools::PackWriter;

namespace {

// These serve both as entry names in the pack and, put after Out(), as places on disk. The folder
// holding the manifest is the plug-in's folder.
const std::string kManifestName = "Plugins/Net/Contents/Manifest.xml";
const std::string kLinuxLibrary = "Plugins/Net/Contents/Linux/libNet.so";
const std::string kReadme = "Plugins/Net/Contents/Resources/Net.txt";

// The files of a plug-in for three platforms, and a static library that is never laid out.
std::vector<TestEntry> NetFiles() {
    // The order matters: tests refer to the library as index 0 and the text file as index 4, or as
    // 1 and 5 once a manifest is put in front.
    return {
        {kLinuxLibrary, TemporaryFolder::ReadFile(VELMORA_TEST_PLUGIN_LIBRARY)},
        {"Plugins/Net/Contents/Linux/libNet.a", "!<arch>\n"},
        {"Plugins/Net/Contents/Mac/Net.bundle", "Mach-O bundle"},
        {"Plugins/Net/Contents/Windows/Net.dll", "MZ library"},
        {kReadme, NoiseBytes(70000, 3)},
    };
}

// Keeps the order, the first list in front, which tests that use entries by index rely on.
std::vector<TestEntry> Concat(std::vector<TestEntry> a, const std::vector<TestEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A game file's engine header: tag length, tag, version and game identifier.
std::string GameFile(const char* tag, unsigned version, unsigned identifier) {
    // The length is given explicitly because the literal holds zero bytes at which a plain C
    // string would end. The header takes 4 + 3 + 1 + 4 = 12 bytes, numbers low byte first: the
    // identifier 0x1234ABCD is written as CD AB 34 12.
    std::string bytes("\x03\0\0\0", 4);
    bytes += tag;
    bytes += static_cast<char>(version);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((identifier >> (8 * i)) & 0xFF);
    return bytes + "rest of the game";
}

// The ways a pack can be loaded: from a path, from a path with the pack held in memory, or from a
// buffer the caller filled.
enum LoadForm { kFromFile, kFromFileIntoMemory, kFromBuffer };

// Each test gets a new fixture, and so a folder and signer of its own. What it cannot own is the
// static state of CodeSigning and PakFile, which TearDown puts back so that no test depends on the
// one before it.
class PakFilePluginsTest : public ::testing::Test {
protected:
    void SetUp() override { CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str())); }
    void TearDown() override {
        CodeSigning::SetTrustStorePath(String());
        PakFile::EnablePluginsExtraction(true);
        PakFile::EnableExternalPlugins(false);
    }

    // The fixture does not create this folder, so its mere existence proves that a load wrote
    // something. The closing slash lets names be appended directly.
    std::string Out() const { return oFolder / "out/"; }
    std::string Target(const std::string& name) const { return Out() + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Target(name)); }

    // Loads the pack of entries with the plug-in folder Out() and switches reads on; returns the
    // folder the load gave back.
    std::string Load(PakFile& pak, const std::vector<TestEntry>& entries, LoadForm form = kFromFile,
                     bool variant = false) {
        // The plug-in folder goes in as Out() and is rewritten by the load, so the string returned
        // shows where the pack's plug-ins belong, or is empty if it has none.
        PackWriter::Options options;
        options.bVariant = variant;
        const std::string bytes = MakePack(options, entries);
        String gameName("Games/");
        String pluginDir(Out().c_str());
        bool loaded;
        if (form == kFromBuffer) {
            // The buffer is destroyed at the end of this block, before the tests read from the
            // pack, so reads must not go on needing it.
            Buffer source;
            source.AddData(static_cast<u32>(bytes.size()), bytes.data());
            loaded = pak.LoadPakFile(source, variant, &gameName, String("gam"), 0, &pluginDir);
        } else {
            const std::string path = oFolder.WriteFile("pack.ypk", bytes);
            loaded = pak.LoadPakFile(String(path.c_str()), variant, &gameName, String("gam"), 0,
                                     form == kFromFileIntoMemory, &pluginDir);
        }
        // An ASSERT would have to return from the function without a value, which one that returns
        // a string cannot do.
        EXPECT_TRUE(loaded);
        pak.SetUsePakSystem(true);
        return pluginDir.GetText();
    }
    // Looks an entry up by reading it, so a true result also means that its contents can still be
    // had.
    static bool InTable(PakFile& pak, const std::string& name) {
        Buffer out;
        u32 size = 0;
        return pak.OpenFile(String(name.c_str()), &out, size, 0, 0);
    }
    // A plug-in signed by the test leaf over all its files, with its manifest.
    std::vector<TestEntry> SignedNet(bool variant = false, const std::string& name = "leaf") const {
        // The one name picks both the certificate and the key, so the two match. The manifest
        // comes first and the files follow at indexes 1 to 5. The variant flag must be the one the
        // pack is built with, or the signature does not verify.
        const std::vector<TestEntry> files = NetFiles();
        return Concat({{kManifestName, oSigner.SignedManifest(name, name, files, variant)}}, files);
    }

    TestSigner oSigner{VELMORA_TEST_CERTIFICATES};
    TemporaryFolder oFolder;
};

TEST_F(PakFilePluginsTest, AVerifiedPluginLaysOutItsFilesForThisPlatformByteForByte) {
    for (const LoadForm form : {kFromFile, kFromFileIntoMemory, kFromBuffer}) {
        SCOPED_TRACE(form);
        // The three passes share one folder. Files left from the pass before would hide an
        // extraction that did nothing.
        std::filesystem::remove_all(Out());
        const std::vector<TestEntry> entries = Concat(SignedNet(), {{"Games/Demo.txt", "not a plug-in"}});
        LogRecorder log;
        PakFile pak;
        // There is no game file in this pack, so no identifier comes between the folder and
        // "Plugins/".
        EXPECT_EQ(Load(pak, entries, form), Out() + "Plugins/");

        EXPECT_EQ(TemporaryFolder::ReadFile(Target(kLinuxLibrary)), entries[1].sContent);
        EXPECT_EQ(TemporaryFolder::ReadFile(Target(kReadme)), entries[5].sContent);
        EXPECT_EQ(TemporaryFolder::ReadFile(Target(kManifestName)), entries[0].sContent);
        EXPECT_FALSE(Exists("Plugins/Net/Contents/Linux/libNet.a"));
        EXPECT_FALSE(Exists("Plugins/Net/Contents/Mac"));
        EXPECT_FALSE(Exists("Plugins/Net/Contents/Windows"));
        // The last entry is the game's text file and is left out of this loop. The others leave
        // the table even if they were not written, such as the static library and the files for
        // Mac and Windows.
        for (size_t i = 0; i + 1 < entries.size(); ++i) EXPECT_FALSE(InTable(pak, entries[i].sName)) << i;
        EXPECT_TRUE(InTable(pak, "Games/Demo.txt"));

        std::vector<std::string> expected;
        for (const std::string& name : {kManifestName, kLinuxLibrary, kReadme})
            expected.push_back("0:Extracted native plug-in file: " + Target(name));
        std::vector<std::string> lines = log.Get();
        // Both lists are sorted because the order of extraction is not part of the promise.
        // Comparing them whole also shows that skipped files are passed over in silence.
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
    }
    // The library the pack carried is the one that loads.
    SharedLibrary library;
    // The files on disk are those of the last pass, loaded from a buffer.
    ASSERT_TRUE(library.Open(String(Target(kLinuxLibrary).c_str())));
    typedef int (*Answer)();
    const Answer answer = reinterpret_cast<Answer>(library.GetSymbol(String("VelmoraTestPluginAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
}

TEST_F(PakFilePluginsTest, RefusedPluginsWriteNothingAndStayInTheTable) {
    const std::vector<TestEntry> files = NetFiles();
    std::vector<TestEntry> tampered = files;
    // Flips one bit after the manifest was signed over the untouched files; the length and every
    // other byte stay the same.
    tampered[0].sContent[100] ^= 1;
    // Here the manifest is signed over six files while the pack carries five, so a signed name has
    // no entry to match.
    std::vector<TestEntry> withGone = files;
    withGone.push_back({"Plugins/Net/Contents/Linux/libGone.so", "gone"});

    Manifest unsignedManifest;
    unsignedManifest.sText = ManifestText(oSigner.Certificate("leaf"), false);
    // Copied once the text and its certificate are in place, so what differs in these manifests is
    // their records, not the certificate.
    Manifest typeSevenOnly = unsignedManifest;
    typeSevenOnly.iRecordCount = 1;
    typeSevenOnly.aRecords.push_back({7, {EntryKey(kLinuxLibrary)}, std::string(128, 'x')});
    Manifest emptySignature = unsignedManifest;
    emptySignature.bLengthPrefixed = true;
    emptySignature.sText = ManifestText(oSigner.Certificate("leaf"), true);
    emptySignature.iRecordCount = 1;
    // A record with an empty signature counts as unsigned, which gives a different warning from a
    // signature that fails to verify.
    emptySignature.aRecords.push_back({3, {EntryKey(kLinuxLibrary)}, ""});

    // The manifest and the files are kept apart so that what was signed and what is packed can
    // differ. An empty reason means that none is looked for.
    struct Case {
        const char* sWhat;
        std::string sManifest;
        std::vector<TestEntry> aFiles;
        std::string sWarning;  // the step's warning, if any
        std::string sReason;   // the certificate check's, if any
    };
    const std::string badSignature = "0:Failed to open plugin : cannot validate signature.";
    const std::string badCertificate = "0:Failed to open plugin : cannot validate certificate.";
    const std::string notSigned = "0:Native plug-in Plugins/Net/Contents is not signed: its files are not extracted";
    // Certificate and signature are told apart. With the leaf's certificate and the stranger's key
    // the certificate is good and the signature fails; with both from the stranger the signature
    // matches but the certificate leads to another root.
    const Case cases[] = {
        {"a file changed after signing", oSigner.SignedManifest("leaf", "leaf", files, false), tampered, badSignature,
         ""},
        {"signed by another key", oSigner.SignedManifest("leaf", "stranger", files, false), files, badSignature, ""},
        {"signed for a variant pack", oSigner.SignedManifest("leaf", "leaf", files, true), files, badSignature, ""},
        {"a signed file missing", oSigner.SignedManifest("leaf", "leaf", withGone, false), files,
         "0:Failed to open plugin : a signed file is missing", ""},
        {"a certificate of another root", oSigner.SignedManifest("stranger", "stranger", files, false), files,
         badCertificate, "1:unable to get local issuer certificate"},
        {"a self-signed certificate", oSigner.SignedManifest("selfsigned", "selfsigned", files, false), files,
         badCertificate, "1:self-signed certificate"},
        {"no records", BuildManifest(unsignedManifest).substr(0, unsignedManifest.sText.size() + 12), files, notSigned,
         ""},
        {"a record count and no record", BuildManifest(unsignedManifest), files, notSigned, ""},
        {"no record of the verified type", BuildManifest(typeSevenOnly), files, notSigned, ""},
        {"an empty signature", BuildManifest(emptySignature), files, notSigned, ""},
        {"no certificate", "<manifest></manifest>\n" + std::string(4, '\0'), files, notSigned, ""},
        {"no end marker", "<manifest><name>Net</name></manifes", files,
         "0:Native plug-in is invalid: cannot find manifest end marker", ""},
        {"the end marker first", "</manifest>\n" + std::string(4, '\0'), files,
         "0:Native plug-in is invalid: cannot find manifest end marker", ""},
    };
    for (const Case& c : cases) {
        LogRecorder log;
        PakFile pak;
        // The folder is named even though the plug-in is refused: what comes back says where
        // plug-ins would be, not that they are there.
        EXPECT_EQ(Load(pak, Concat({{kManifestName, c.sManifest}}, c.aFiles)), Out() + "Plugins/") << c.sWhat;
        EXPECT_TRUE(InTable(pak, kManifestName)) << c.sWhat;
        EXPECT_TRUE(InTable(pak, kLinuxLibrary)) << c.sWhat;
        EXPECT_FALSE(std::filesystem::exists(Out())) << c.sWhat;
        // A failed signature check also logs OpenSSL's error queue, in category 1.
        std::vector<std::string> stepLines;
        for (const std::string& line : log.Get()) {
            // Searching backwards from position 0 can match at the very start and nowhere else,
            // which makes this a test for the prefix.
            if (line.rfind("0:", 0) == 0) stepLines.push_back(line);
        }
        // The whole list is compared, so a refusal has to give exactly its one warning and no
        // second one from a later step.
        EXPECT_EQ(stepLines, c.sWarning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sWarning})
            << c.sWhat;
        if (!c.sReason.empty()) {
            EXPECT_TRUE(log.Has(c.sReason)) << c.sWhat;
        }
    }
}

TEST_F(PakFilePluginsTest, WithoutATrustStoreThePluginsStayInThePackUnchecked) {
    // Takes back the path that SetUp gave. Without a store there is nothing to check a certificate
    // against, so the plug-in is neither laid out nor reported as invalid.
    CodeSigning::SetTrustStorePath(String());
    LogRecorder log;
    PakFile pak;
    EXPECT_EQ(Load(pak, SignedNet()), Out() + "Plugins/");
    EXPECT_TRUE(InTable(pak, kManifestName));
    EXPECT_TRUE(InTable(pak, kLinuxLibrary));
    EXPECT_FALSE(std::filesystem::exists(Out()));
    // The game says why when it is asked for the plug-in; OpenSSL's reasons would only mislead.
    EXPECT_EQ(log.Get(), std::vector<std::string>());
}

TEST_F(PakFilePluginsTest, CertificatesMayHaveExpiredAndSignaturesMayBeLengthPrefixed) {
    const std::vector<TestEntry> files = NetFiles();
    // Two records, the first of another type and each over part of the files.
    Manifest manifest;
    manifest.sText = ManifestText(oSigner.Certificate("expired"), true);
    manifest.bLengthPrefixed = true;
    // One record of another type and the two signed ones added in the loop.
    manifest.iRecordCount = 3;
    manifest.aRecords.push_back({9, {EntryKey(kReadme)}, "ignored"});
    // Computed before the signed records are added and used to sign both, so it must not depend on
    // them.
    const std::string digest = ManifestDigest(manifest);
    // Indexes into the file list: the first record covers 0 and 4, the second 1, 2 and 3. Together
    // they cover all five, each file once.
    for (const std::vector<size_t>& part : {std::vector<size_t>{0, 4}, std::vector<size_t>{1, 2, 3}}) {
        ManifestRecord record;
        std::vector<std::string> contents;
        for (size_t i : part) {
            // Keys and contents are collected in the same order, because the signature is made
            // over the contents one after another and the reader has only the keys to find them
            // by.
            record.aKeys.push_back(EntryKey(files[i].sName));
            contents.push_back(files[i].sContent);
        }
        Buffer signature;
        const std::string raw = oSigner.Sign("expired", TestSigner::SignedData(digest, contents));
        signature.AddData(static_cast<u32>(raw.size()), raw.data());
        // Masking changes the signature in place and comes after signing: the manifest stores the
        // masked form, and the digest needed to undo it can be computed again by the reader.
        PluginManifest::MaskSignature(signature, String(digest.c_str()));
        record.sSignature = Contents(signature);
        manifest.aRecords.push_back(record);
    }
    PakFile pak;
    Load(pak, Concat({{kManifestName, BuildManifest(manifest)}}, files));
    EXPECT_EQ(TemporaryFolder::ReadFile(Target(kLinuxLibrary)), files[0].sContent);
    EXPECT_EQ(TemporaryFolder::ReadFile(Target(kReadme)), files[4].sContent);
}

TEST_F(PakFilePluginsTest, OnlySignedFilesInsideThePluginFolderAreWritten) {
    // Both files are signed, so the second is held back by its path alone. From
    // Plugins/Net/Contents three steps up reach the output folder and the fourth leaves it, which
    // would put escape.so directly in the test's own folder.
    const std::vector<TestEntry> files = {
        {kLinuxLibrary, "library"},
        {"Plugins/Net/Contents/../../../../escape.so", "escaping"},
    };
    const std::vector<TestEntry> entries =
        Concat({{kManifestName, oSigner.SignedManifest("leaf", "leaf", files, false)},
                {"Plugins/Net/Contents/Linux/libExtra.so", "not signed"}},
               files);
    LogRecorder log;
    PakFile pak;
    Load(pak, entries);
    // Refusal here is by file: the unsigned and the escaping one are skipped while the proper one
    // is still written.
    EXPECT_EQ(TemporaryFolder::ReadFile(Target(kLinuxLibrary)), "library");
    EXPECT_FALSE(Exists("Plugins/Net/Contents/Linux/libExtra.so"));
    EXPECT_FALSE(std::filesystem::exists(oFolder / "escape.so"));
    EXPECT_FALSE(std::filesystem::exists(oFolder.GetPath() + "/../escape.so"));
    EXPECT_TRUE(log.Has("0:Native plug-in file is not signed: Plugins/Net/Contents/Linux/libExtra.so"));
    EXPECT_TRUE(
        log.Has("0:Native plug-in file would leave the plug-in folder: Plugins/Net/Contents/../../../../escape.so"));
    // The skipped files leave the table as well, so the game cannot read them from the pack
    // either.
    for (const TestEntry& entry : entries) EXPECT_FALSE(InTable(pak, entry.sName)) << entry.sName;
}

TEST_F(PakFilePluginsTest, TheGameFileNamesTheFolderOfItsPlugins) {
    struct Case {
        std::string sGame;
        bool bVariant;
        std::string sFolder;
    };
    // The folder is the identifier in small hex digits without padding: 255 gives "ff/" and
    // 0x1234ABCD gives "1234abcd/". It stays out for an identifier of 0, version 15, an unknown
    // tag, a variant pack, or 11 bytes, one short of the full header.
    const Case cases[] = {
        {GameFile("WbX", 16, 255), false, "ff/"}, {GameFile("WbP", 20, 0x1234ABCD), false, "1234abcd/"},
        {GameFile("WbX", 16, 0), false, ""},      {GameFile("WbX", 15, 255), false, ""},
        {GameFile("WbZ", 16, 255), false, ""},    {GameFile("WbX", 16, 255).substr(0, 11), false, ""},
        {GameFile("WbX", 16, 255), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sFolder + (c.bVariant ? " variant" : ""));
        std::filesystem::remove_all(Out());
        PakFile pak;
        // The plug-in is signed for the same kind of pack that is built. Otherwise the signature
        // would fail in the variant case, and nothing would be laid out to look for.
        const std::string folder =
            Load(pak, Concat(SignedNet(c.bVariant), {{"Games/Demo.gam", c.sGame}}), kFromFile, c.bVariant);
        EXPECT_EQ(folder, Out() + c.sFolder + "Plugins/");
        EXPECT_TRUE(Exists(c.sFolder + kLinuxLibrary));
    }
}

TEST_F(PakFilePluginsTest, UnlessExtractionIsOnAndExternalPluginsOffFilesAreOnlyNamed) {
    struct Case {
        bool bExtract;
        bool bExternal;
    };
    // The fourth combination, extraction on and external plug-ins off, is what the other tests run
    // with.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.bExtract) + std::to_string(c.bExternal));
        PakFile::EnablePluginsExtraction(c.bExtract);
        PakFile::EnableExternalPlugins(c.bExternal);
        EXPECT_EQ(PakFile::PluginsExtractionEnabled(), c.bExtract);
        EXPECT_EQ(PakFile::ExternalPluginsEnabled(), c.bExternal);
        LogRecorder log;
        PakFile pak;
        // No game folder either: the game file is not read.
        const std::vector<TestEntry> entries = Concat(SignedNet(), {{"Games/Demo.gam", GameFile("WbX", 16, 255)}});
        // The game file's identifier would have added "ff/" to this path; its absence shows that
        // the file was not consulted.
        EXPECT_EQ(Load(pak, entries), Out() + "Plugins/");
        EXPECT_FALSE(std::filesystem::exists(Out()));
        std::vector<std::string> lines;
        for (const std::string& line : log.Get())
            if (line.rfind("0:", 0) == 0) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        // The same three files that an extraction would write are named, with their full targets,
        // so whoever supplies them knows where they must go.
        std::vector<std::string> expected;
        for (const std::string& name : {kManifestName, kLinuxLibrary, kReadme})
            expected.push_back("0:Expecting native plug-in file: " + Target(name));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        // The entries leave the table although nothing was written: the files are now expected
        // from outside the pack.
        EXPECT_FALSE(InTable(pak, kManifestName));
        EXPECT_FALSE(InTable(pak, kLinuxLibrary));
    }
}

TEST_F(PakFilePluginsTest, APackWithoutPluginsEmptiesTheFolder) {
    PakFile pak;
    // A file under "Plugins/" does not make a plug-in by itself. Without a manifest it remains an
    // ordinary entry, and the folder comes back empty.
    EXPECT_EQ(Load(pak, {{"Games/Demo.gam", GameFile("WbX", 16, 255)}, {"Plugins/Net/readme.txt", "no manifest"}}), "");
    EXPECT_TRUE(InTable(pak, "Plugins/Net/readme.txt"));
    // Without a folder to fill, the step does not run at all.
    PakFile other;
    const std::string path = oFolder.WriteFile("other.ypk", MakePack(PackWriter::Options(), SignedNet()));
    // No plug-in folder is passed here, so even a properly signed plug-in stays in the pack.
    ASSERT_TRUE(other.LoadPakFile(String(path.c_str()), false, nullptr, String("gam"), 0, false));
    other.SetUsePakSystem(true);
    EXPECT_TRUE(InTable(other, kLinuxLibrary));
}

TEST_F(PakFilePluginsTest, APluginWhoseFolderPrefixesAnotherLeavesItsEntries) {
    // Plugins/Net is the start of Plugins/NetTools; each plug-in keeps its own files.
    const std::vector<TestEntry> netFiles = {{"Plugins/Net/Linux/libNet.so", "net"}};
    const std::vector<TestEntry> toolFiles = {{"Plugins/NetTools/Linux/libNetTools.so", "tools"}};
    const std::vector<TestEntry> entries = {
        {"Plugins/Net/Manifest.xml", oSigner.SignedManifest("leaf", "leaf", netFiles, false)},
        netFiles[0],
        {"Plugins/NetTools/Manifest.xml", oSigner.SignedManifest("leaf", "leaf", toolFiles, false)},
        toolFiles[0],
    };
    LogRecorder log;
    PakFile pak;
    Load(pak, entries);
    EXPECT_TRUE(Exists("Plugins/Net/Linux/libNet.so"));
    EXPECT_TRUE(Exists("Plugins/NetTools/Linux/libNetTools.so"));
    for (const TestEntry& entry : entries) EXPECT_FALSE(InTable(pak, entry.sName)) << entry.sName;
    // Had the first plug-in claimed the second one's library, it would have found it missing from
    // its own signed files and logged this line.
    EXPECT_FALSE(log.Has("0:Native plug-in file is not signed: Plugins/NetTools/Linux/libNetTools.so"));
}

TEST_F(PakFilePluginsTest, LaidOutEntriesLeaveTheTableAndEveryOtherEntryStays) {
    // Many game files whose keys fall between the plug-in's: the removal must take exactly the
    // plug-in's entries, whatever their places in the table.
    std::vector<TestEntry> games;
    for (int i = 0; i < 200; ++i)
        games.push_back({"Games/Level" + std::to_string(i) + ".txt", "level " + std::to_string(i)});
    const std::vector<TestEntry> plugin = SignedNet();
    PakFile pak;
    Load(pak, Concat(games, plugin));
    // Exactly the 200 game files are left, so the removal took neither too few entries nor too
    // many.
    EXPECT_EQ(pak.GetEntries().GetCount(), games.size());
    for (const TestEntry& entry : plugin) EXPECT_FALSE(InTable(pak, entry.sName)) << entry.sName;
    for (const TestEntry& entry : games) {
        Buffer out;
        u32 size = 0;
        // Each remaining file is read back as well, since a count alone would not show an entry
        // that now leads to another's data.
        ASSERT_TRUE(pak.OpenFile(String(entry.sName.c_str()), &out, size, 0, 0)) << entry.sName;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), size), entry.sContent);
    }
}

TEST_F(PakFilePluginsTest, DamagedRecordsNeverVerify) {
    const std::vector<TestEntry> files = NetFiles();
    const std::string good = oSigner.SignedManifest("leaf", "leaf", files, false);
    // The end marker is 11 characters, followed by one more byte and the four bytes of the record
    // count, so 16 past its start is where the first record begins.
    const size_t records = good.find("</manifest>") + 16;
    std::string hugeCount = good;
    // Sets all 32 bits of the record count, which then claims far more records than the manifest
    // holds.
    hugeCount.replace(records - 4, 4, "\xff\xff\xff\xff");
    std::string hugeKeyCount = good;
    // Skips the first four bytes of the record to reach its key count. A reader that trusted this
    // number would run past the end of the data.
    hugeKeyCount.replace(records + 4, 4, "\xff\xff\xff\xff");
    // One byte less at the end leaves the last signature shorter than the length it should have.
    std::string shortSignature = good.substr(0, good.size() - 1);
    for (const std::string& manifest : {hugeKeyCount, shortSignature}) {
        PakFile pak;
        LogRecorder log;
        Load(pak, Concat({{kManifestName, manifest}}, files));
        EXPECT_FALSE(std::filesystem::exists(Out()));
        EXPECT_TRUE(InTable(pak, kLinuxLibrary));
    }
    // The record count only bounds the walk: the one record there is still verifies.
    PakFile pak;
    // The walk stops where the data ends, whatever the count says, and the record read up to then
    // is enough to lay out the plug-in.
    Load(pak, Concat({{kManifestName, hugeCount}}, files));
    EXPECT_TRUE(Exists(kLinuxLibrary));
}

}  // namespace

// PakFilePlugins: manifests, signatures and the layout of verified plug-in files on disk.
#include "EngineCore/LowLevel/Core/Files/PakFilePlugins.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char kManifestPrefix[] = "Plugins";
const char kManifestSuffix[] = "Manifest.xml";
const char kPluginsFolder[] = "Plugins/";
// The game factory's folder of game files, and their extension.
const char kGameFolder[] = "Games/";
const char kGameExtension[] = ".gam";

// The engine file header of a game file: a u32 tag length, the tag, a u8 version and, from version
// 16 on, the u32 game identifier (0 for none).
constexpr u32 kGameTagLength = 3;
constexpr u32 kGameHeaderSize = 4 + kGameTagLength + 1 + 4;
constexpr u32 kFirstVersionWithGameIdentifier = 16;
const char* const kGameTags[] = {"WbX", "WbI", "WbP"};

// The platform whose files are written, and the platforms whose "Contents/" folders are passed over.
const char kPlatform[] = "Linux";
const char* const kPlatforms[] = {"Windows", "WinRT", "WinCE",     "Mac",     "Linux", "XB360", "Symbian",
                                  "iOS",     "Wii",   "Angstrom",  "Android", "PSP",   "Palm",  "PS3",
                                  "PSVita",  "NaCl",  "Marmalade", "3DS",     "Bada",  "Brew"};

bool IsPassedOver(const String& target) {
    if (target.EndsBy(String(".a")) || target.EndsBy(String(".jar"))) return true;
    for (const char* platform : kPlatforms) {
        if (std::strcmp(platform, kPlatform) == 0) continue;
        String folder("Contents/");
        folder += platform;
        folder += '/';
        if (std::strstr(target.GetText(), folder.GetText())) return true;
    }
    return false;
}

bool SameBytes(const Buffer& a, const Buffer& b) {
    return a.GetSize() == b.GetSize() && (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

}  // namespace

PakFilePlugins::PakFilePlugins(PakFile& pak, bool variant, bool write, const String& pluginDir)
    : oPak(pak), bVariant(variant), bWrite(write), sPluginDir(pluginDir) {}

bool PakFilePlugins::IsManifestName(const char* name, u32 length) {
    const u32 prefix = sizeof(kManifestPrefix) - 1;
    const u32 suffix = sizeof(kManifestSuffix) - 1;
    return length >= prefix && length >= suffix && std::memcmp(name, kManifestPrefix, prefix) == 0 &&
           std::memcmp(name + length - suffix, kManifestSuffix, suffix) == 0;
}

void PakFilePlugins::Run(PakFile& pak, const Array<u32, 0>& manifests, bool variant, const String* gameName,
                         String& pluginDir) {
    if (manifests.GetCount() == 0) {
        pluginDir.Empty();
        return;
    }
    // Without a trust store no signature can verify: the plug-ins stay in the pack, and the game
    // says why when it is asked for one.
    const bool checked = !CodeSigning::GetTrustStorePath().IsEmpty();
    pak.aRefusedPluginFolders.RemoveAll();
    const bool wasServing = pak.bUsePakSystem;
    pak.bUsePakSystem = true;
    // Targets and the returned folder are joined the same way, whether or not the folder given
    // ends with '/'.
    const u32 length = pluginDir.GetCharCount();
    if (length > 0 && pluginDir.GetText()[length - 1] != '/') pluginDir += '/';
    const bool write = PakFile::PluginsExtractionEnabled() && !PakFile::ExternalPluginsEnabled();
    PakFilePlugins step(pak, variant, write, pluginDir);
    if (write && !variant && gameName && !gameName->IsEmpty()) step.AppendGameFolder(*gameName, pluginDir);
    for (u32 i = 0; checked && i < manifests.GetCount(); ++i) step.HandlePlugin(manifests[i]);
    pluginDir += kPluginsFolder;
    pak.bUsePakSystem = wasServing;
}

bool PakFilePlugins::ReadEntry(const PakFile::PakFileEntry& entry, Buffer& out) {
    Buffer work;
    u32 size = 0;
    oPak.ReadStoredBytes(entry, 0, entry.iStoredSize, work);
    return oPak.DecodeWholeEntry(entry, work, out, size, true, true);
}

void PakFilePlugins::AppendGameFolder(const String& gameName, String& pluginDir) {
    String name(kGameFolder);
    name += gameName;
    name += kGameExtension;
    const PakFile::PakFileEntry* entry = oPak.FindEntry(name);
    Buffer game;
    if (!entry || !ReadEntry(*entry, game) || game.GetSize() < kGameHeaderSize) return;
    const u8* bytes = game.GetData();
    if (PakFormat::ReadU32(bytes) != kGameTagLength) return;
    bool knownTag = false;
    for (const char* tag : kGameTags) knownTag = knownTag || std::memcmp(bytes + 4, tag, kGameTagLength) == 0;
    const u32 version = bytes[4 + kGameTagLength];
    const u32 identifier = PakFormat::ReadU32(bytes + 4 + kGameTagLength + 1);
    if (!knownTag || version < kFirstVersionWithGameIdentifier || identifier == 0) return;
    pluginDir += String(identifier, 16);
    pluginDir += '/';
}

void PakFilePlugins::HandlePlugin(u32 manifestKey) {
    // A manifest that lay in the folder of a plug-in handled before is gone with it; an entry kept
    // under the same key in its place is no manifest.
    const PakFile::PakFileEntry* entry = oPak.FindEntryByKey(manifestKey);
    if (!entry || !IsManifestName(entry->sName.GetText(), entry->sName.GetCharCount())) return;
    const String name = entry->sName;
    const char* slash = std::strrchr(name.GetText(), '/');
    if (!slash) {
        Log::WarningF(Log::kCategoryNone, "Native plug-in manifest lies in no folder: %s", name.GetText());
        return;
    }
    const String folder = name.Left(static_cast<u32>(slash - name.GetText()));
    Buffer content;
    if (!ReadEntry(*entry, content)) {
        Log::WarningF(Log::kCategoryNone, "Failed to open native plug-in file: %s", name.GetText());
    } else if (IsSigned(folder, content)) {
        LayOut(folder, manifestKey, content);
        return;
    }
    // The warning said why: the game, finding no manifest there, adds none of its own.
    String refused(sPluginDir);
    refused += folder;
    refused += '/';
    oPak.aRefusedPluginFolders.Add(refused);
}

bool PakFilePlugins::IsSigned(const String& folder, const Buffer& content) {
    PluginManifest manifest;
    const PluginManifest::Layout layout = manifest.Parse(content.GetData(), content.GetSize());
    if (layout == PluginManifest::kNoEndMarker) {
        Log::Warning(Log::kCategoryNone, "Native plug-in is invalid: cannot find manifest end marker");
        return false;
    }
    // Only signed plug-ins are laid out: one without records, certificate or a checked signature
    // is passed over.
    if (layout == PluginManifest::kUnsigned || manifest.GetCertificate().IsEmpty()) {
        WarnUnsigned(folder);
        return false;
    }
    hVerified.RemoveAll(false);
    bool signedRecord = false;
    PluginManifest::Record record;
    while (manifest.NextRecord(record)) {
        if (record.iType != PluginManifest::kVerifiedRecordType || record.iKeyCount == 0) continue;
        if (!record.bSignatureInside) {
            WarnUnsigned(folder);
            return false;
        }
        if (!VerifyRecord(manifest, record, folder)) return false;
        signedRecord = true;
    }
    if (!signedRecord) WarnUnsigned(folder);
    return signedRecord;
}

void PakFilePlugins::WarnUnsigned(const String& folder) {
    Log::WarningF(Log::kCategoryNone, "Native plug-in %s is not signed: its files are not extracted", folder.GetText());
}

bool PakFilePlugins::VerifyRecord(const PluginManifest& manifest, const PluginManifest::Record& record,
                                  const String& folder) {
    const String& digest = manifest.GetDigest();
    Buffer signedData;
    if (!signedData.AddData(digest.GetCharCount(), digest.GetText())) return false;
    IntegerHashTable<String, 0> covered;
    for (u32 i = 0; i < record.iKeyCount; ++i) {
        const u32 key = PakFormat::ReadU32(record.pKeys + 4 * i);
        u32 index;
        if (covered.SearchIndex(key, index)) {
            const String& known = covered.GetValueAt(index);
            if (!signedData.AddData(known.GetCharCount(), known.GetText())) return false;
            continue;
        }
        const PakFile::PakFileEntry* entry = oPak.FindEntryByKey(key);
        if (!entry) {
            Log::Warning(Log::kCategoryNone, "Failed to open plugin : a signed file is missing");
            return false;
        }
        Buffer file;
        if (!ReadEntry(*entry, file)) continue;
        const String fileDigest = Sha1::Compute(file.GetSize(), file.GetData());
        if (!signedData.AddData(fileDigest.GetCharCount(), fileDigest.GetText())) return false;
        covered.Add(key, fileDigest);
    }
    Buffer signature;
    if (!signature.AddData(record.iSignatureSize, record.pSignature)) return false;
    if (!bVariant) PluginManifest::MaskSignature(signature, digest);
    // An empty signature vouches for nothing: the plug-in counts as unsigned.
    if (signature.GetSize() == 0) {
        WarnUnsigned(folder);
        return false;
    }
    const String& certificate = manifest.GetCertificate();
    if (!CodeSigning::ValidateCertificate(certificate, true, false)) {
        Log::Warning(Log::kCategoryNone, "Failed to open plugin : cannot validate certificate.");
        return false;
    }
    if (!CodeSigning::ValidateSignature(certificate, signature, signedData)) {
        Log::Warning(Log::kCategoryNone, "Failed to open plugin : cannot validate signature.");
        return false;
    }
    for (u32 i = 0; i < covered.GetCount(); ++i) hVerified.Add(covered.GetKeyAt(i), covered.GetValueAt(i));
    return true;
}

bool PakFilePlugins::IsVerified(u32 key, const Buffer& content, u32 manifestKey, const Buffer& manifestContent) const {
    // The manifest's text is what the signatures' digest covers, and its records were checked.
    if (key == manifestKey && SameBytes(content, manifestContent)) return true;
    u32 index;
    return hVerified.SearchIndex(key, index) &&
           Sha1::Compute(content.GetSize(), content.GetData()) == hVerified.GetValueAt(index);
}

void PakFilePlugins::LayOut(const String& folder, u32 manifestKey, const Buffer& manifestContent) {
    const PakFile::EntryTable& entries = oPak.oEntries;
    // The folder ends at its "/": Plugins/Net does not take the entries of Plugins/NetTools, which
    // its records do not sign and which would otherwise be lost to both plug-ins.
    String prefix(folder);
    prefix += '/';
    Array<u32, 0> keys;
    for (u32 i = 0; i < entries.GetCount(); ++i) {
        if (entries.GetValueAt(i).sName.BeginsBy(prefix) && keys.Add(entries.GetKeyAt(i)) == kInvalidIndex) return;
    }
    for (u32 i = 0; i < keys.GetCount(); ++i) {
        u32 index;
        if (!entries.SearchIndex(keys[i], index)) continue;
        const PakFile::PakFileEntry& entry = entries.GetValueAt(index);
        Buffer content;
        if (!ReadEntry(entry, content)) continue;
        String target;
        if (!FileUtils::ConfinePath(sPluginDir, entry.sName, target)) {
            Log::WarningF(Log::kCategoryNone, "Native plug-in file would leave the plug-in folder: %s",
                          entry.sName.GetText());
            continue;
        }
        if (IsPassedOver(target)) continue;
        if (!IsVerified(keys[i], content, manifestKey, manifestContent)) {
            Log::WarningF(Log::kCategoryNone, "Native plug-in file is not signed: %s", entry.sName.GetText());
            continue;
        }
        if (!bWrite) {
            Log::MessageF(Log::kCategoryNone, "Expecting native plug-in file: %s", target.GetText());
            continue;
        }
        const u32 folderLength = static_cast<u32>(std::strrchr(target.GetText(), '/') - target.GetText());
        if (FileUtils::CreateDirectory(FileUtils::kPoolCacheAndConfiguration, target.Left(folderLength)) &&
            FileUtils::WriteFileSafely(target, content.GetData(), content.GetSize()))
            Log::MessageF(Log::kCategoryNone, "Extracted native plug-in file: %s", target.GetText());
        else
            Log::WarningF(Log::kCategoryNone, "Failed to extract native plug-in file: %s", target.GetText());
    }
    // The keys were gathered in table order, so one walk removes them all.
    oPak.oEntries.RemoveMany(keys.GetCount(), keys.GetItems());
}

}  // namespace EngineCore
}  // namespace Velmora

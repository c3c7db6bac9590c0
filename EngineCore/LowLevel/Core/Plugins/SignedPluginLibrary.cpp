// SignedPluginLibrary: the manifest's signed records checked again against the files on disk.
#include "EngineCore/LowLevel/Core/Plugins/SignedPluginLibrary.h"

#include <filesystem>
#include <system_error>

#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Files/PluginManifest.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Opens a native plug-in library only when a signed record of its folder's manifest covers it.
// Open reads the manifest and the library into memory; IsCovered validates the certificate,
// digests the folder's files and looks for a record that names the library and whose signature
// holds; the same library bytes then go to the loader. Files are matched by key instead of by
// name: this CRC-32 of the entry name, over the length KeyedNameLength gives, is compared with the
// keys in the records.
u32 EntryKey(const String& name) {
    return Crc32::Compute(PakFormat::KeyedNameLength(reinterpret_cast<const u8*>(name.GetText()), name.GetCharCount()),
                          name.GetText(), 0);
}

// Entry key -> SHA-1 text of every file in the folder (the library's from the bytes given).
bool DigestFolder(const String& folder, const String& entryFolder, const String& libraryEntry, const Buffer& library,
                  IntegerHashTable<String, 0>& out) {
    // Added ahead of the walk, which skips keys already present: the library's digest is thus that
    // of the bytes to be loaded, not of a second read from disk.
    if (!out.Add(EntryKey(libraryEntry), Sha1::Compute(library.GetSize(), library.GetData()))) return false;
    std::error_code error;
    const std::filesystem::path root(folder.GetText());
    // Faults in opening or advancing the walk are put in error instead of being thrown, and end
    // the loop. Files not reached have no digest, so a record that names one fails in
    // RecordVerifies.
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        String name(entryFolder);
        // The relative path is joined with forward slashes and no separator is added, so
        // entryFolder must end with its own. With "Plugins/Demo/", the file bin/a.so becomes
        // "Plugins/Demo/bin/a.so".
        name += it->path().lexically_relative(root).generic_string().c_str();
        const u32 key = EntryKey(name);
        u32 index;
        if (out.SearchIndex(key, index)) continue;
        Buffer content;
        if (!FileUtils::LoadFileBuffer(FileUtils::kPoolEngine, String(it->path().c_str()), content)) continue;
        out.Add(key, Sha1::Compute(content.GetSize(), content.GetData()));
    }
    return true;
}

bool RecordVerifies(const PluginManifest& manifest, const PluginManifest::Record& record,
                    const IntegerHashTable<String, 0>& digests) {
    const String& digest = manifest.GetDigest();
    // Rebuilds the signed text: the manifest's digest, then the SHA-1 text of each file in the
    // order of the record's keys. For keys A, B it is digest + SHA-1(A) + SHA-1(B); another order
    // would not verify.
    Buffer signedData;
    if (!signedData.AddData(digest.GetCharCount(), digest.GetText())) return false;
    for (u32 i = 0; i < record.iKeyCount; ++i) {
        u32 index;
        // Keys are packed four bytes apart, the third one at byte 8. A named file that is absent
        // or unreadable fails the whole record.
        if (!digests.SearchIndex(PakFormat::ReadU32(record.pKeys + 4 * i), index)) return false;
        const String& file = digests.GetValueAt(index);
        if (!signedData.AddData(file.GetCharCount(), file.GetText())) return false;
    }
    // Packs other than variant packs store the signature masked; the folder does not tell which.
    // Both forms are tried quietly: the caller reports the outcome.
    for (int masked = 1; masked >= 0; --masked) {
        // Filled from the record on each pass, because masking changes the buffer in place and the
        // second pass needs the stored bytes.
        Buffer signature;
        if (!signature.AddData(record.iSignatureSize, record.pSignature) || signature.GetSize() == 0) return false;
        if (masked) PluginManifest::MaskSignature(signature, digest);
        if (CodeSigning::CheckSignature(manifest.GetCertificate(), signature, signedData)) return true;
    }
    return false;
}

}  // namespace

bool SignedPluginLibrary::IsCovered(const Buffer& manifestBytes, const String& folder, const String& entryFolder,
                                    const String& libraryEntry, const Buffer& library) {
    PluginManifest manifest;
    if (manifest.Parse(manifestBytes.GetData(), manifestBytes.GetSize()) != PluginManifest::kWithRecords ||
        manifest.GetCertificate().IsEmpty())
        return false;
    // An expired certificate is accepted, a self-signed one outside the trust store is not.
    // RecordVerifies relies on this step, as it only shows that the certificate's key made the
    // signature.
    if (!CodeSigning::ValidateCertificate(manifest.GetCertificate(), true, false)) return false;
    IntegerHashTable<String, 0> digests;
    if (!DigestFolder(folder, entryFolder, libraryEntry, library, digests)) return false;
    const u32 libraryKey = EntryKey(libraryEntry);
    PluginManifest::Record record;
    while (manifest.NextRecord(record)) {
        // Only records of the verified type that carry their signature inside can vouch for the
        // library; others are passed over.
        if (record.iType != PluginManifest::kVerifiedRecordType || !record.bSignatureInside) continue;
        bool coversLibrary = false;
        for (u32 i = 0; i < record.iKeyCount; ++i) coversLibrary |= PakFormat::ReadU32(record.pKeys + 4 * i) == libraryKey;
        // One record that holds is enough, and one that fails does not end the search. Since a
        // record signs all its files together, a change to any of them makes it fail even if the
        // library is intact.
        if (coversLibrary && RecordVerifies(manifest, record, digests)) return true;
    }
    return false;
}

bool SignedPluginLibrary::Open(SharedLibrary& out, const String& folder, const String& entryFolder,
                               const String& library) {
    // The names are appended as they are, so folder must end with a separator.
    String manifestPath(folder);
    manifestPath += "Manifest.xml";
    String libraryPath(folder);
    libraryPath += library;
    String libraryEntry(entryFolder);
    libraryEntry += library;
    Buffer manifest;
    Buffer image;
    if (!FileUtils::LoadFileBuffer(FileUtils::kPoolEngine, manifestPath, manifest) ||
        !FileUtils::LoadFileBuffer(FileUtils::kPoolEngine, libraryPath, image)) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not read native plugin file : %s", libraryPath.GetText());
        return false;
    }
    if (!IsCovered(manifest, folder, entryFolder, libraryEntry, image)) {
        Log::WarningF(Log::kCategoryLoadSave, "Native plugin file is not signed : %s", libraryPath.GetText());
        return false;
    }
    // The checked buffer itself is handed over, so a file replaced on disk meanwhile has no
    // effect. The earlier returns leave out untouched, with the library it may already hold still
    // open; OpenImage closes that one first.
    return out.OpenImage(image.GetData(), image.GetSize(), library);
}

}  // namespace EngineCore
}  // namespace Velmora

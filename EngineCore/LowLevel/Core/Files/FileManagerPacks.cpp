// FileManager: the pack list and its newest-first walk on the main thread.
#include "EngineCore/LowLevel/Core/Files/FileManager.h"

#include "EngineCore/LowLevel/Core/Files/PakFile.h"

namespace Velmora {
namespace EngineCore {

// Keeps the list of packs and answers lookups by asking them from the last added to the first, so
// a newer pack overrides an older one. AddPakFile and the single-pack removals change the list
// while holding both oPakFileListMutex and oPakFileListWorkerMutex, so holding either one is
// enough to walk it: the lookups here take the first, the worker's preload walk the second. The
// open, CRC and size queries share WalkPacks and differ only in the callback that decides whether
// a pack has answered.
void FileManager::AddPakFile(PakFile* pak) {
    if (!pak) return;
    {
        Thread::ScopedLock list(oPakFileListMutex);
        Thread::ScopedLock worker(oPakFileListWorkerMutex);
        aPakFiles.Add(pak);
    }
    // Runs after both list locks are released, because the worker takes oPakFileListWorkerMutex
    // while it holds oPreloadMutex. Files preloaded earlier may have a newer version in the pack
    // just added.
    DropPreloadedFiles();
}

void FileManager::RemovePakFile(PakFile* pak) {
    Thread::ScopedLock list(oPakFileListMutex);
    Thread::ScopedLock worker(oPakFileListWorkerMutex);
    const u32 index = aPakFiles.Find(pak);
    // An unknown pack is ignored, so a pack that was already taken out can ask for its removal
    // again.
    if (index != kInvalidIndex) aPakFiles.RemoveAt(index);
}

void FileManager::RemovePakFileAt(u32 index) {
    Thread::ScopedLock list(oPakFileListMutex);
    Thread::ScopedLock worker(oPakFileListWorkerMutex);
    if (index < aPakFiles.GetCount()) aPakFiles.RemoveAt(index);
}

void FileManager::RemoveAllPakFile() {
    while (aPakFiles.GetCount() > 0) {
        PakFile* pak = aPakFiles[0];
        // Taken out here as well as by the pack itself, so that a pack closing through another
        // manager cannot keep this loop going.
        RemovePakFileAt(0);
        // Freed only once it is out of the list and the locks are released, so a walk cannot reach
        // a pack that is being destroyed.
        Free(pak);
    }
    aPakFiles.RemoveAll(true);
}

bool FileManager::IsPluginFolderRefused(const String& folder) {
    Thread::ScopedLock list(oPakFileListMutex);
    for (u32 i = 0; i < aPakFiles.GetCount(); ++i) {
        if (aPakFiles[i]->IsPluginFolderRefused(folder)) return true;
    }
    return false;
}

// The caller holds oPakFileListMutex. On success lookup holds the name under which the pack
// answered.
template <typename Ask>
bool FileManager::WalkPacks(const String& name, String& lookup, Ask ask) {
    lookup = name;
    // The index is tested before it is decremented: three packs are visited as 2, 1, 0, and an
    // empty list ends at once.
    for (u32 i = aPakFiles.GetCount(); i-- > 0;) {
        PakFile* pak = aPakFiles[i];
        const String& friendly = pak->GetFriendlyName();
        if (!friendly.IsEmpty()) {
            String folder = friendly;
            folder += '/';
            // A pack with a friendly name is asked only for paths containing that folder. For
            // "town", "maps/town/a.txt" matches at 5 and is cut at 5 + 4 + 1 = 10, leaving
            // "a.txt".
            if (name.FindFirst(folder.GetText()) == kInvalidIndex) continue;
            const u32 at = lookup.FindFirst(friendly.GetText());
            if (at != kInvalidIndex) lookup = lookup.Mid(at + friendly.GetCharCount() + 1, kInvalidIndex);
        }
        if (ask(*pak, lookup)) return true;
    }
    return false;
}

bool FileManager::OpenFileInPackFile(String& name, Buffer* out, u32& size, char**, u32 offset, u32 length) {
    if (aPakFiles.GetCount() == 0) return false;
    return ReadFromPacks(name, out, size, offset, length);
}

bool FileManager::ReadFromPacks(String& name, Buffer* out, u32& size, u32 offset, u32 length) {
    Thread::ScopedLock list(oPakFileListMutex);
    String lookup;
    const bool found = WalkPacks(name, lookup, [&](PakFile& pak, const String& entry) {
        return pak.OpenFile(entry, out, size, offset, length);
    });
    // The caller's name changes only on success, which is why RefillStream passes a copy of the
    // path.
    if (found) name = lookup;
    return found;
}

u32 FileManager::GetCRCInPackFile(const String& name) {
    if (aPakFiles.GetCount() == 0) return 0;
    Thread::ScopedLock list(oPakFileListMutex);
    String lookup;
    u32 crc = 0;
    WalkPacks(name, lookup, [&crc](PakFile& pak, const String& entry) {
        crc = pak.GetCRCFile(entry);
        // A CRC of 0 counts as no answer, so the walk goes on to older packs.
        return crc != 0;
    });
    return crc;
}

u32 FileManager::GetSizeInPackFile(const String& name) {
    if (aPakFiles.GetCount() == 0) return 0;
    Thread::ScopedLock list(oPakFileListMutex);
    String lookup;
    u32 size = 0;
    WalkPacks(name, lookup, [&size](PakFile& pak, const String& entry) {
        u32 storedSize = 0;
        return pak.GetLengthFile(entry, storedSize, size);
    });
    return size;
}

}  // namespace EngineCore
}  // namespace Velmora

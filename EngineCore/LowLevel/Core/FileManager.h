// The engine's file service, reached through the kernel. It owns the list of open packs, which
// File::OpenForLoad and the CRC queries search newest first.
#pragma once

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"

namespace Velmora {
namespace EngineCore {

class PakFile;

class FileManager {
public:
    FileManager();
    // Deletes the packs it holds.
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Takes ownership of a loaded pack (made with Alloc, category 0); later packs are searched first.
    void AddPakFile(PakFile* pak);
    // Takes the pack out of the list without deleting it.
    void RemovePakFile(PakFile* pak);
    void RemovePakFileAt(u32 index);
    void RemoveAllPakFile();
    u32 GetPakFileCount() const { return aPakFiles.GetCount(); }
    // No bound check: the caller keeps the index below the count.
    PakFile* GetPakFileAt(u32 index) { return aPakFiles[index]; }
    const PakFile* GetPakFileAt(u32 index) const { return aPakFiles[index]; }

    // Reads name from the newest pack that has it (a whole entry, or a range of a raw entry); on
    // success name becomes the entry's name inside that pack. reserved is not used.
    bool OpenFileInPackFile(String& name, Buffer* out, u32& size, char** reserved, u32 offset, u32 length);
    // The CRC the newest pack that records one gives for name; 0 when none does.
    u32 GetCRCInPackFile(const String& name);
    // The size of name in the newest pack that has it; 0 when none has it.
    u32 GetSizeInPackFile(const String& name);

    // Taken by PakFile around each raw read of pack bytes, innermost of all the locks.
    Thread::Mutex& GetPakFileReadMutex() { return oPakFileReadMutex; }

private:
    // Asks the packs, newest first, routing name through their friendly names, until ask(pack,
    // lookup name) answers true; returns the answering pack's lookup name through lookup.
    template <typename Ask>
    bool WalkPacks(const String& name, String& lookup, Ask ask);

    Array<PakFile*, Memory::kCategoryCache> aPakFiles;
    // Changes of aPakFiles hold both list locks, the main-thread one first.
    Thread::Mutex oPakFileListMutex;
    Thread::Mutex oPakFileListWorkerMutex;
    Thread::Mutex oPakFileReadMutex;
};

}  // namespace EngineCore
}  // namespace Velmora

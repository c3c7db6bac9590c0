// The client's download cache: the cache folder, the running game's entry with its file entries,
// the transfers that fill and empty them, and the callbacks through which the kernel, the file
// layer and the HTTP layer reach it.
#pragma once

#include "ClientCore/Cache/CacheEntry.h"
#include "ClientCore/Network/HTTP/HTTPRequest.h"

namespace Velmora {
namespace EngineCore {
class Kernel;
}

namespace ClientCore {

class NetworkManager;

class CacheManager {
public:
    CacheManager();
    // Removes every callback it installed, then destroys the game entry.
    ~CacheManager();
    CacheManager(const CacheManager&) = delete;
    CacheManager& operator=(const CacheManager&) = delete;

    // Installs the kernel's cache callbacks (with a kernel) and the file layer's open and close.
    void Init(NetworkManager* network, EngineCore::Kernel* kernel);
    void InitGame(const String& gameKey);
    void SetGameKey(const String& gameKey);
    const String& GetGameKey() const { return sGameKey; }
    CacheGameEntry* GetGameEntry() const { return pGameEntry; }

    void SetCachePath(const String& path);
    const String& GetCachePath() const { return sCachePath; }
    void SetUserCachePath(const String& path);
    void SetClearCacheOnQuit(bool clear) { bClearCacheOnQuit = clear; }
    bool GetClearCacheOnQuit() const { return bClearCacheOnQuit; }
    void UseW3CValidation(bool use) { bW3CValidation = use; }
    bool IsUsingW3CValidation() const { return bW3CValidation; }
    void LoadIncomingPack(bool load) { bLoadIncomingPack = load; }
    void LockCacheAccess(bool lock);
    // The day of the year written into the headers (0 to 365).
    int GetToday() const { return iToday; }
    void SetToday(int day) { iToday = day; }

    // A file written on day is too old after 31 days, with one wrap at the year's end.
    bool IsTooOld(int day) const;
    String GetCacheFileLocalPath(const String& name) const;
    u32 GetCacheFileHeaderSize(const String& name) const;
    float GetCacheFileProgress(const String& name, bool load);
    float GetSendCacheFileProgress(const String& name) const;
    CacheEntry* AddNewFileEntry(const String& name);
    void SendFileRequest(const String& name, const String& url, const String& headers, const String& postValues,
                         HTTPRequest::DataCallback callback, void* userData1, void* userData2, bool stream,
                         bool updatePack);
    void PauseFile(const String& name);
    // Lifts a pause; a download that failed cut short goes on from the bytes it kept.
    void ResumeFile(const String& name);
    bool CreateCacheFile(const String& name, const Buffer& data);
    bool SendCacheFile(const String& name, const String& destination);
    bool RemoveCacheFile(const String& name);
    void CleanCurrentCache(bool all);
    void CleanCache(bool all);
    bool IsCacheFileValid(const String& path) const;
    int GetCurrentCacheSize() const;
    void DumpCacheContent() const;

    // The entry of a name: a name below the kernel's work path is known by the rest.
    CacheFileEntry* FindEntry(const String& name) const;
    // Whether a local file may be read or written: inside the network manager's local roots.
    bool IsLocalPathAllowed(const String& path) const;
    // Whether an address is local (neither http, https nor ftp) and names no existing file, the
    // work folders tried: a request of it would wait for ever.
    bool IsMissingLocalFile(const String& url) const;

    // Kernel callbacks.
    static void CacheAddFile(const String& name, const String& url, const String& postValues, bool stream,
                             void* manager);
    static bool CacheRemoveFile(const String& name, void* manager);
    static void CachePauseFile(const String& name, void* manager);
    static void CacheResumeFile(const String& name, void* manager);
    static float CacheGetFileStatus(const String& name, void* manager);
    static float CacheSendFileStatus(const String& name, void* manager);
    static bool CacheCreateFile(const String& name, const Buffer& data, void* manager);
    static bool CacheSendFile(const String& name, const String& destination, void* manager);
    static void CacheClear(void* manager);
    // File-layer callbacks.
    static bool CacheOpenFile(String& name, Buffer* target, float* ratio, u32& headerSize, u32& size, void* manager);
    static bool CacheCloseFile(const String& name, void* manager);
    // HTTP callbacks: the entry is the first user data, the manager the second.
    static unsigned CacheProcessFile(const char* data, unsigned size, unsigned total, bool complete, const char* header,
                                     void* entry, void* manager);
    static unsigned CacheProcessPackFile(const char* data, unsigned size, unsigned total, bool complete,
                                         const char* header, void* entry, void* manager);
    static unsigned CacheSendProcessFile(const char* data, unsigned size, unsigned total, bool complete,
                                         const char* header, void* entry, void* manager);
    static bool CacheIsFilePaused(void* entry, void* manager);
    static bool CacheCanceledFile(void* entry, void* manager);

private:
    void CreateCacheFolder();
    // Adds to the game entry's table; false when the name is present already.
    bool AddEntry(const String& name, CacheFileEntry* entry);
    void InstallCallbacks(bool install);
    // The entry's transfer state and files forgotten, its buffers dropped and its file deleted.
    void ResetEntry(CacheEntry& entry, bool removed);
    // The bytes of a complete cached file, after its header.
    bool ReadCachedContent(const CacheEntry& entry, Buffer& out) const;
    bool SaveToLocalDestination(CacheEntry& entry, const String& destination, const Buffer& data);
    // A local address: the existing file it names (with the work folders tried), else "".
    String ResolveLocalAddress(const String& url) const;
    void RequestLocalFile(CacheEntry& entry, const String& url);
    // Asks for the rest of a failed download that was cut short, from the bytes it kept.
    void ResumeCutShort(CacheEntry& entry);
    void RequestOverHTTP(CacheEntry& entry, bool hasName, const String& url, const String& headers,
                         const String& postValues, bool stream);
    static unsigned ProcessData(const char* data, unsigned size, unsigned total, bool complete, const char* header,
                                void* entry, void* manager, bool pack);

    NetworkManager* pNetworkManager;
    EngineCore::Kernel* pKernel;
    CacheGameEntry* pGameEntry;
    String sCachePath;
    String sGameKey;
    String sUserCachePath;
    bool bFolderCreated;
    bool bW3CValidation;
    bool bClearCacheOnQuit;
    EngineCore::Thread::Mutex oAccessLock;
    int iToday;
    bool bLoadIncomingPack;
    bool bCallbacksInstalled;
};

}  // namespace ClientCore
}  // namespace Velmora

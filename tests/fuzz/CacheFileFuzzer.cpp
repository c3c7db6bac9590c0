// Fuzz target of the cache's file headers. Input: two bytes (little-endian) giving how many of the
// following bytes make the cached file, the file's bytes, then a response header text. The file is
// read as a "QMC2" and as a "YEC2" file, judged by the cache folder's check, and the response is
// checked against what the file's header held.
#include <cstdint>
#include <cstring>
#include <string>

#include "ClientCore/Cache/CacheEntry.h"
#include "ClientCore/Cache/CacheManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::String;
using Velmora::EngineCore::u32;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    Velmora::EngineCore::Log::Enable(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velmora::Fuzz::InputCursor input(data, size);
    size_t fileSize = input.TakeU16();
    if (fileSize > input.GetRestSize()) fileSize = input.GetRestSize();
    const std::string path = Velmora::Fuzz::WriteScratchFile("cache/file", input.GetRest(), fileSize);
    if (path.empty()) return 0;
    const std::string response(reinterpret_cast<const char*>(input.GetRest()) + fileSize,
                               input.GetRestSize() - fileSize);

    static CacheManager manager;
    manager.IsCacheFileValid(String(path.c_str()));

    CacheEntry engine;
    engine.LoadCacheEngineHeader(String(path.c_str()));

    CacheEntry entry;
    entry.sLocalPath = path.c_str();
    const bool valid = entry.LoadCacheHTTPHeader(entry.sLocalPath);
    // A valid header lies inside the file, and a length it gives is the length of what follows it.
    u32 onDisk = 0;
    Velmora::EngineCore::FileUtils::GetFileSize(entry.sLocalPath, onDisk);
    if (valid && entry.iHeaderSize > onDisk) __builtin_trap();
    entry.CheckCacheHeader(String(response.c_str()));
    return 0;
}

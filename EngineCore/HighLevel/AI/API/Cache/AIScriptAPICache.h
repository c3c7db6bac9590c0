// The operations of the "cache" package, free of Lua so that its native bindings call them too.
// Each is one kernel cache operation: the kernel turns the script's short name ("name.ext") into
// the cache's name, refusing malformed names and names that could leave the cache, and calls the
// callback the host's cache installed; without one the operation does nothing or fails.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPICache {
public:
    enum Property : u32 { kPropertyWidth = 1, kPropertyHeight = 2, kPropertySize = 6 };

    // Asks the cache to download the file from uri, header sent with the request ("" for none).
    static void AddFile(StringView name, StringView uri, StringView header);
    // The same, received as a stream when the name is a movie's; any other file as AddFile.
    static void AddStreamFile(StringView name, StringView uri);
    // Receive and send progress: 0 to 1 (1 complete), negative when not transferring or failed,
    // -1 without a cache or for a refused name.
    static float GetFileStatus(StringView name);
    static float GetFileSendStatus(StringView name);
    static void PauseFileReceiving(StringView name);
    static void ResumeFileReceiving(StringView name);
    // Removes the file unless it is complete.
    static void CancelFileReceiving(StringView name);
    // Whether the cache took the upload of the cached file to uri.
    static bool SendFile(StringView name, StringView uri);
    static void RemoveFile(StringView name);
    // Empties the current game's cache.
    static void Empty();
    // Width and height (of a tga, jpg, dds or ddz texture) or size in bytes; false when the
    // property has no value for the file.
    static bool GetFileProperty(StringView name, u32 property, float& value);
    // The whole content of the cached file, zero bytes included, followed by one terminating zero
    // byte that is not content; empty when it cannot be opened. When the cache's name does not
    // open, the name itself is tried through the file layer (preloaded files, packs, the cache,
    // the work folder), but only a relative name that stays below where it is looked up: absolute
    // names, ".." parts, backslashes and drive prefixes give nothing.
    static void GetFileContentAsString(StringView name, Buffer& content);

    // For plug-ins (AIScriptAPICacheBulk.cpp). The whole file, opened through the engine's file
    // layer (preloaded files, packs, the host's cache, the disk), copied to buffer; false, nothing
    // written, for no buffer, a file that does not open, an empty one, or one of more than
    // maxBytes bytes.
    static bool CopyFileContent(StringView name, void* buffer, u64 maxBytes);
    // A cache file made by the host's cache from size bytes at data; true when the cache then
    // reports it with a status above 0. Only a plain "name.ext" is taken: a plug-in's file never
    // goes into a folder of the cache, even one the kernel would keep inside it.
    static bool CreateFile(StringView name, const void* data, u32 size);
};

}  // namespace EngineCore
}  // namespace Velmora

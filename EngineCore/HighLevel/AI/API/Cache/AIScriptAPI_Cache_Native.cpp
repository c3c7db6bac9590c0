// The "cache" package's native bindings, each one call of AIScriptAPICache as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPICache.h"
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.h"

namespace Velmora {
namespace EngineCore {

int KVEX_AIScriptAPI_cache_addFile(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::AddFile>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_addStreamFile(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::AddStreamFile>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_getFileStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::GetFileStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_pauseFileReceiving(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::PauseFileReceiving>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_resumeFileReceiving(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::ResumeFileReceiving>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_cancelFileReceiving(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::CancelFileReceiving>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_sendFile(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::SendFile>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_getFileSendStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::GetFileSendStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_removeFile(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::RemoveFile>(argc, args, results);
}
int KVEX_AIScriptAPI_cache_empty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICache::Empty>(argc, args, results);
}

int KVEX_AIScriptAPI_cache_getFileProperty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    float value = 0.0f;
    if (!AIScriptAPICache::GetFileProperty(ReadNativeText(argc, args, 0), ReadNativeInteger(argc, args, 1), value))
        return WriteNativeNil(results[0]);
    return WriteNativeNumber(results[0], value);
}

// The pool copy keeps every byte; a native reader that stops at a zero byte sees less of it.
int KVEX_AIScriptAPI_cache_getFileContentAsString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    Buffer content;
    AIScriptAPICache::GetFileContentAsString(ReadNativeText(argc, args, 0), content);
    if (content.GetSize() == 0) return WriteNativeString(results[0], "");
    results[0].SetNilValue();
    results[0].iTag = KVEX::AIVariable::kTagString;
    results[0].szString = KVEX::AIVariable::GetStringPoolBufferAndCopy(
        content.GetSize(), reinterpret_cast<const char*>(content.GetData()));
    return 1;
}

namespace {
// Whether the argument at index has exactly that tag (a missing one has none).
bool HasNativeTag(int argc, const KVEX::AIVariable* args, int index, u8 tag) {
    return index < argc && args[index].iTag == tag;
}
}  // namespace

// Native alone: exactly a string name and a raw buffer address (tag 0x80). An optional third
// number, the buffer's size in bytes, refuses larger files; without it the plug-in vouches for
// the room. Any other third value refuses the call.
int KVEX_AIStack_Callback_cache_copyFileContent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    u64 maxBytes = ~u64(0);
    bool valid = HasNativeTag(argc, args, 0, KVEX::AIVariable::kTagString) &&
                 HasNativeTag(argc, args, 1, KVEX::AIVariable::kTagHandle);
    if (argc >= 3 && args[2].iTag != KVEX::AIVariable::kTagNil) {
        const float size = args[2].fNumber;
        valid = valid && args[2].iTag == KVEX::AIVariable::kTagNumber && size >= 0.0f;
        maxBytes = valid && size < 18446744073709551616.0f ? static_cast<u64>(size) : maxBytes;
    }
    const bool ok = valid && AIScriptAPICache::CopyFileContent(ReadNativeText(argc, args, 0),
                                                               ReadNativePointer(argc, args, 1), maxBytes);
    return WriteNativeBoolean(results[0], ok);
}

// Native alone: exactly a string name, a raw data address (tag 0x80) and a number of bytes above 0.
int KVEX_AIStack_Callback_cache_createFile(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const bool valid = HasNativeTag(argc, args, 0, KVEX::AIVariable::kTagString) &&
                       HasNativeTag(argc, args, 1, KVEX::AIVariable::kTagHandle) &&
                       HasNativeTag(argc, args, 2, KVEX::AIVariable::kTagNumber) && args[2].fNumber >= 1.0f &&
                       args[2].fNumber < 4294967296.0f;
    const bool ok =
        valid && AIScriptAPICache::CreateFile(ReadNativeText(argc, args, 0), ReadNativePointer(argc, args, 1),
                                              static_cast<u32>(args[2].fNumber));
    return WriteNativeBoolean(results[0], ok);
}

}  // namespace EngineCore
}  // namespace Velmora

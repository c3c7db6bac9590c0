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

}  // namespace EngineCore
}  // namespace Velmora

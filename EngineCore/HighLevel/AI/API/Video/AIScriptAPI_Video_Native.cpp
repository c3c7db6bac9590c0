// The "video" package's native bindings, each over AIScriptAPIVideo as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPIVideo.h"
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.h"

namespace Velmora {
namespace EngineCore {

namespace {
using V = AIScriptAPIVideo;
}  // namespace

// These functions are thin adapters: the template argument names the AIScriptAPIVideo operation,
// argc, args and results pass through unchanged, and the binding's int goes straight back to the
// caller. A change in capture behaviour belongs in the operation, so that the script twin gets it
// too. The names must match the rows of the .def file, which declares them through the package
// header.
int KVEX_AIScriptAPI_video_getCaptureDeviceCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::GetCaptureDeviceCount>(argc, args, results);
}
int KVEX_AIScriptAPI_video_getCaptureDeviceNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::GetCaptureDeviceNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_video_setActiveCaptureDevice(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::SetActiveCaptureDevice>(argc, args, results);
}
// No argument is looked at here; reading the arguments is left to the binding template and judging
// them to the operation.
int KVEX_AIScriptAPI_video_startCaptureToPixelMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::StartCaptureToPixelMap>(argc, args, results);
}
int KVEX_AIScriptAPI_video_stopCapture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::StopCapture>(argc, args, results);
}
int KVEX_AIScriptAPI_video_getCaptureWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::GetCaptureWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_video_getCaptureHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::GetCaptureHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_video_getCaptureHorizontalFlip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::GetCaptureHorizontalFlip>(argc, args, results);
}
// Width, height, rate and flip are set by separate calls, and nothing at this level checks one
// against another.
int KVEX_AIScriptAPI_video_setCaptureWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::SetCaptureWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_video_setCaptureHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::SetCaptureHeight>(argc, args, results);
}
// Unlike the width, the height and the flip, the rate has no matching getter among these bindings.
int KVEX_AIScriptAPI_video_setCaptureRate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::SetCaptureRate>(argc, args, results);
}
int KVEX_AIScriptAPI_video_setCaptureHorizontalFlip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&V::SetCaptureHorizontalFlip>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora

// The "video" package: its tables and bindings, each one call of AIScriptAPIVideo.
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPIVideo.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Binds the operations of AIScriptAPIVideo to Lua as the package named "video". The function table
// comes from the .def rows, and each binding hands its Lua state to the AIScriptAPIBinding
// template with one operation, so no arguments are read by hand here.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Holds the end row alone: the package has no constants, yet the constructor still takes a table.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

using V = AIScriptAPIVideo;
}  // namespace

// Constexpr and defined before oInstance, so the instance can be built as a constant.
constexpr AIScriptAPI_Video::AIScriptAPI_Video() : AIScriptAPIPackage("video", kFunctions, kConstants) {}

// Other code uses this object, as the constructor is private.
const AIScriptAPI_Video AIScriptAPI_Video::oInstance;

// The template takes arguments and result from the operation's signature, so a changed signature
// in AIScriptAPIVideo also changes what scripts must pass.
int AIScriptAPI_video_getCaptureDeviceCount(lua_State* state) { return AIScriptAPIBinding<&V::GetCaptureDeviceCount>(state); }
int AIScriptAPI_video_getCaptureDeviceNameAt(lua_State* state) { return AIScriptAPIBinding<&V::GetCaptureDeviceNameAt>(state); }
int AIScriptAPI_video_setActiveCaptureDevice(lua_State* state) { return AIScriptAPIBinding<&V::SetActiveCaptureDevice>(state); }
int AIScriptAPI_video_startCaptureToPixelMap(lua_State* state) { return AIScriptAPIBinding<&V::StartCaptureToPixelMap>(state); }
int AIScriptAPI_video_stopCapture(lua_State* state) { return AIScriptAPIBinding<&V::StopCapture>(state); }
int AIScriptAPI_video_getCaptureWidth(lua_State* state) { return AIScriptAPIBinding<&V::GetCaptureWidth>(state); }
int AIScriptAPI_video_getCaptureHeight(lua_State* state) { return AIScriptAPIBinding<&V::GetCaptureHeight>(state); }
int AIScriptAPI_video_getCaptureHorizontalFlip(lua_State* state) { return AIScriptAPIBinding<&V::GetCaptureHorizontalFlip>(state); }
int AIScriptAPI_video_setCaptureWidth(lua_State* state) { return AIScriptAPIBinding<&V::SetCaptureWidth>(state); }
int AIScriptAPI_video_setCaptureHeight(lua_State* state) { return AIScriptAPIBinding<&V::SetCaptureHeight>(state); }
int AIScriptAPI_video_setCaptureRate(lua_State* state) { return AIScriptAPIBinding<&V::SetCaptureRate>(state); }
int AIScriptAPI_video_setCaptureHorizontalFlip(lua_State* state) { return AIScriptAPIBinding<&V::SetCaptureHorizontalFlip>(state); }

}  // namespace EngineCore
}  // namespace Velmora

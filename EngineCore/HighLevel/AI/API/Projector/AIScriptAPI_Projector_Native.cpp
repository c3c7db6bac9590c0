// The "projector" package's native bindings, each one call of AIScriptAPIProjector as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPIProjector.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.h"

namespace Velmora {
namespace EngineCore {

// Gives native plug-ins the same projector operations that scripts have. Each function forwards
// the argument count, the argument array and the result array to AIScriptAPINativeBinding, and
// returns what it returns as the number of results. The operation is chosen at compile time, so
// its C++ signature decides what a plug-in must pass. No handle reader is specialised here, unlike
// for pixel maps: these operations take a plain Object* and check for the projector bit
// themselves.
int KVEX_AIScriptAPI_projector_setColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetColor>(argc, args, results);
}
// GetColor returns one Vector3; the binding template, not this function, decides how it is laid
// out in results.
int KVEX_AIScriptAPI_projector_getColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetColor>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_setOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_getOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetOpacity>(argc, args, results);
}
// The plug-in passes degrees, as a script does; the conversion to radians happens inside the
// operation, so it must not be repeated here.
int KVEX_AIScriptAPI_projector_setFieldOfView(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetFieldOfView>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_getFieldOfView(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetFieldOfView>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_setMinClipDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetMinClipDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_getMinClipDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetMinClipDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_setMaxClipDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetMaxClipDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_getMaxClipDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetMaxClipDistance>(argc, args, results);
}
// The name and the kind travel as separate arguments, and a name that finds nothing leaves the old
// map in place without reporting it.
int KVEX_AIScriptAPI_projector_setMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetMap>(argc, args, results);
}
// Like pause and stop below, this does nothing unless the current map is a movie, so setMap with a
// movie has to come first.
int KVEX_AIScriptAPI_projector_playMapMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::PlayMapMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_pauseMapMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::PauseMapMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_stopMapMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::StopMapMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_setClipMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::SetClipMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_projector_getClipMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIProjector::GetClipMaskBit>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora

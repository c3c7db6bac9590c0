// The "music" script package: a scene's musics played by index with a crossfade, paused, resumed,
// stopped, their volume and playback progress, and a music resource played by name.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Music : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Music oInstance;

private:
    constexpr AIScriptAPI_Music();
};

// The bindings, one per row (AIScriptAPI_Music.def); the operations are AIScriptAPIMusic's. The
// first argument is a scene handle; a handle of another kind counts as an invalid one.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.def"

// The native twins (AIScriptAPI_Music_Native.cpp). enableSpectrumAnalyzer and getSpectrumLevel
// have native bindings that no identifier reaches: native code compiled into the program calls
// them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.def"
int KVEX_AIScriptAPI_music_enableSpectrumAnalyzer(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_music_getSpectrumLevel(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora

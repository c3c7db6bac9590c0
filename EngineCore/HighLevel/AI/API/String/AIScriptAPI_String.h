// The "string" script package: measuring, searching, cutting and splitting texts (into a script
// table), case and number conversion, digests, HTML, URL, Base64 and UTF-8 encodings and a format
// function, with nine functions of Lua's own string library under their Lua names.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_String : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_String oInstance;

private:
    constexpr AIScriptAPI_String();
};

// The bindings, one per row (AIScriptAPI_String.def); the operations are AIScriptAPIString's,
// AIScriptAPIStringFormat's and, for the hidden rows, Lua's (AIScriptAPIStringLibrary). A text
// argument that is neither a string nor a number is a missing text, which reads as the empty one
// except that contains finds a missing pattern everywhere (but a missing text with an empty
// pattern holds nothing), toNumber gives nil, findFirstMatching -1 and 0. tResult of explode must
// be a table handle.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.def"

// The native twins (AIScriptAPI_String_Native.cpp) of the 25 visible rows; the hidden rows have
// none. A native text argument that is no string reads as the empty text (a number as its "%g"
// text), so contains of a missing text with an empty pattern is true; format's conversions past
// the caller's count read 0 or no text. Texts come back in the native string pool.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.def"

}  // namespace EngineCore
}  // namespace Velmora

// The "xml" script package: XML documents held by the engine (an XML AI variable, an element or
// value of a container, or a temporary document made by newInstance), their elements and
// attributes, reached through document, element and attribute handles; loading from texts and
// XML resources, printing, and exchanges with servers through the download cache.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_XML : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_XML oInstance;

private:
    constexpr AIScriptAPI_XML();
};

// The bindings, one per row (AIScriptAPI_XML.def). Handle kinds are checked: hXML must be a
// document handle, hXMLElement and hChild an element handle or a document handle (which then
// stands for its document node), hXMLAttribute an attribute handle; any other handle counts as a
// bad one (setters and removers do nothing, getters give "", 0 or nil, statuses -1, bOK false).
// Nodes and attributes removed, and the trees of documents emptied or rebuilt, stay readable
// through the handles of the current script call, detached, until its handles are cleared.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.def"

// The native twins (AIScriptAPI_XML_Native.cpp) of every row, with the same kind checks and the
// same results; texts come back in the native string pool, and newInstance's document is freed at
// the end of the outermost call as the script twin's is.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.def"

}  // namespace EngineCore
}  // namespace Velmora

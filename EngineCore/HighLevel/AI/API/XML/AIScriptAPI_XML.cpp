// The "xml" package: its table and bindings, over AIScriptAPIXML.
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPIXML.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes the XML operations to Lua. The table lists the functions, and each call goes through the
// shared binding template, which reads the arguments from the Lua stack, runs the AIScriptAPIXML
// operation and pushes its result. The argument readers below teach that template about document,
// element and attribute handles, and they must stand before the first binding that uses them. Two
// functions are written by hand because their result or their argument doesn't fit the template.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package offers no constants, so the table holds nothing but its end marker.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// A document handle (kind 12).
template <>
struct AIScriptAPIArgument<XMLObject*> {
    XMLObject* pValue;
    // The kind mask has a single bit, so an element or attribute handle is not taken for a
    // document. The index is a Lua stack position, starting at 1.
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<XMLObject*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleXMLObject)))) {}
    XMLObject* Get() const { return pValue; }
};

// An element handle, or a document handle standing for its document node.
template <>
struct AIScriptAPIArgument<XMLNode*> {
    // Stays null when the constructor returns early or when neither kind matches, which the
    // operations treat as a bad handle.
    XMLNode* pValue = nullptr;
    AIScriptAPIArgument(lua_State* state, int index) {
        // The whole entry is read, not just its pointer, because two kinds are accepted and the
        // kind decides how the untyped object pointer must be cast.
        const Handle* handle = ReadHandleEntry(state, index);
        if (!handle || !handle->pObject) return;
        // Other bits may share the field with the kind, so they are masked off before the
        // comparison.
        const u32 kind = handle->iKind & AIStack::kHandleKindMask;
        if (kind == AIStack::kHandleXMLElement) pValue = static_cast<XMLNode*>(handle->pObject);
        // An XMLObject is not itself a node, so its document's address is taken instead. Asking a
        // document handle for its child count therefore counts the top-level nodes.
        if (kind == AIStack::kHandleXMLObject) pValue = &static_cast<XMLObject*>(handle->pObject)->GetDocument();
    }
    XMLNode* Get() const { return pValue; }
};

template <>
struct AIScriptAPIArgument<XMLAttr*> {
    XMLAttr* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<XMLAttr*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleXMLAttribute)))) {
    }
    XMLAttr* Get() const { return pValue; }
};

// As a constexpr constructor over two static tables, it lets the instance below be built at
// compile time, before dynamic initialisation runs. Its definition must come before that instance.
constexpr AIScriptAPI_XML::AIScriptAPI_XML() : AIScriptAPIPackage("xml", kFunctions, kConstants) {}

const AIScriptAPI_XML AIScriptAPI_XML::oInstance;

int AIScriptAPI_xml_newInstance(lua_State* state) {
    // Written by hand because the operation returns a bare u32, the same type as a child count, so
    // the type alone does not mark it as a handle.
    const u32 handle = AIScriptAPIXML::NewInstance();
    // A 0 means there was no game, no memory or no handle. The script still gets one result, nil,
    // so an assignment from the call stays well formed.
    if (!handle) {
        lua_pushnil(state);
        return 1;
    }
    AIStack::PushTemporaryHandle(state, handle);
    return 1;
}

// A name not given (neither a string nor a number) finds the first child of any name.
int AIScriptAPI_xml_getElementFirstChildWithName(lua_State* state) {
    const AIScriptAPIArgument<XMLNode*> node(state, 1);
    // This object has to live until the operation returns, as the pointer passed below comes from
    // it.
    const TextArgument name(state, 2);
    // An empty string that was given is passed on as a name; only a missing one turns into null.
    return AIScriptAPIPushResult(state, AIScriptAPIXML::GetElementFirstChildWithName(
                                            node.Get(), name.IsGiven() ? name.Get().GetText() : nullptr));
}

// From here on the bindings only name their operation, so the order of the script arguments is the
// order of that operation's parameters.
int AIScriptAPI_xml_getRootElement(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetRootElement>(state);
}
// The operation returns void, so the script has no result to test.
int AIScriptAPI_xml_empty(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIXML::Empty>(state); }
int AIScriptAPI_xml_toString(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIXML::ToString>(state); }
int AIScriptAPI_xml_createFromString(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::CreateFromString>(state);
}
int AIScriptAPI_xml_send(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIXML::Send>(state); }
// True means only that the download was started. The script has to poll getReceiveStatus, as the
// document keeps its old content until then.
int AIScriptAPI_xml_receive(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIXML::Receive>(state); }
int AIScriptAPI_xml_getSendStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetSendStatus>(state);
}
// More than a query: the call that first sees the download complete also replaces the document's
// tree, so elements fetched before it are detached.
int AIScriptAPI_xml_getReceiveStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetReceiveStatus>(state);
}
// The destination comes first and the source second.
int AIScriptAPI_xml_copy(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIXML::Copy>(state); }
int AIScriptAPI_xml_getElementName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementName>(state);
}
int AIScriptAPI_xml_setElementName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::SetElementName>(state);
}
int AIScriptAPI_xml_getElementValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementValue>(state);
}
int AIScriptAPI_xml_setElementValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::SetElementValue>(state);
}
int AIScriptAPI_xml_getElementChildCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementChildCount>(state);
}
int AIScriptAPI_xml_getElementChildAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementChildAt>(state);
}
int AIScriptAPI_xml_getElementAttributeCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementAttributeCount>(state);
}
int AIScriptAPI_xml_getElementAttributeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementAttributeAt>(state);
}
int AIScriptAPI_xml_getElementAttributeWithName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementAttributeWithName>(state);
}
int AIScriptAPI_xml_getElementParent(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementParent>(state);
}
int AIScriptAPI_xml_getElementFirstChild(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementFirstChild>(state);
}
int AIScriptAPI_xml_getElementNextSibling(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementNextSibling>(state);
}
// The generic binding is enough here, unlike for the first child, because the operation takes a
// StringView and treats an empty name as any name.
int AIScriptAPI_xml_getElementNextSiblingWithName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetElementNextSiblingWithName>(state);
}
int AIScriptAPI_xml_appendElementChild(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::AppendElementChild>(state);
}
int AIScriptAPI_xml_insertElementChildAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::InsertElementChildAt>(state);
}
// The returned handle is for the copy that was added; later changes to the child that was passed
// in do not show in it.
int AIScriptAPI_xml_appendElementChildElement(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::AppendElementChildElement>(state);
}
// The arguments are the parent, the index and then the element to copy.
int AIScriptAPI_xml_insertElementChildElementAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::InsertElementChildElementAt>(state);
}
int AIScriptAPI_xml_removeElementChildAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::RemoveElementChildAt>(state);
}
// Does nothing, without any sign to the script, when the second element is not a direct child of
// the first.
int AIScriptAPI_xml_removeElementChild(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::RemoveElementChild>(state);
}
int AIScriptAPI_xml_appendElementAttribute(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::AppendElementAttribute>(state);
}
int AIScriptAPI_xml_removeElementAttributeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::RemoveElementAttributeAt>(state);
}
int AIScriptAPI_xml_removeElementAttribute(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::RemoveElementAttribute>(state);
}
int AIScriptAPI_xml_getAttributeName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetAttributeName>(state);
}
int AIScriptAPI_xml_setAttributeName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::SetAttributeName>(state);
}
int AIScriptAPI_xml_getAttributeValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::GetAttributeValue>(state);
}
int AIScriptAPI_xml_setAttributeValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::SetAttributeValue>(state);
}
// False can mean an unknown resource or one that did not load; only in the second case has the old
// content gone.
int AIScriptAPI_xml_createFromResource(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIXML::CreateFromResource>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
